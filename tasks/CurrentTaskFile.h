// CurrentTaskFile.h - the current task file "TaskRecord.xml".
//
// The tasks the host holds are kept in the user folder in one file: the
// document of a task file (CTaskFileText::AppendDocumentHead) with one line
// for each task that is not finished, holding its rule ID, its raw setting
// data and its raw rule data as the host converts it for storing.
#pragma once

#include "TaskRecord.h"
#include "TaskFileLines.h"
#include "TaskRecordBlocks.h"

#include <afxcoll.h>
#include <afxstr.h>

#include <vector>

class CTaskFileText;
class CTaskFileTextSink;

// "TaskRecord.xml"
extern const char CURRENT_TASK_FILE_NAME[];

// Puts one record line into the text:
// "<TaskRecord strRuleID='%s' strRawSettingData='%s' strRawRuleData='%s' />\n"
// with the record's rule ID and setting data and the given rule data, each as
// GetXmlAttrText gives it.
void AppendCurrentTaskLine(CTaskFileText& text, const CTaskRecord* pRecord, const CString& strRuleData);
// The same line from the texts themselves.
void AppendCurrentTaskLine(CTaskFileText& text, const CString& strRuleID, const CString& strRawSettingData,
                           const CString& strRuleData);
// Asks the processor for the texts the task's line will read (the record
// itself at hand: PrefetchTaskRecord), ahead of writing it.
void PrefetchCurrentTaskLine(const CTaskRecord* p);

// Asks the processor for the task's status, which decides whether the task
// gets a line.
inline void PrefetchTaskStatus(const CTaskRecord* p)
{
	if (p != NULL)
		__builtin_prefetch(&p->nStatus);
}

// The record lines of a current task file, noted on the calling thread and
// built on several.
//
// The caller notes the tasks in file order, each with the rule data its
// line is to hold (Add, after the host has answered for the task).
// WriteDocument then hands the document to the sink: its head
// (CTaskFileText::AppendDocumentHead), the lines, built in ranges on the
// threads of AppendLinesInOrder (TaskFileLines.h) and handed on in order, and its tail; the
// bytes are those of AppendCurrentTaskLine for every task in turn. The
// workers only read the records and their texts; they are joined before
// WriteDocument returns or throws. The records noted with Add must stay as
// they are from their noting until then: a caller whose list may have
// changed meanwhile (a host that calls back into the view while it is
// asked) notes the tasks again with AddCopy instead.
class CCurrentTaskLines : public CTaskFileLines
{
public:
	void Reserve(INT_PTR nTasks) { m_aryLines.reserve((size_t)nTasks); }
	// The line of the task at that place of the task list, with its own raw
	// rule data.
	void Add(const CTaskRecord* pRecord, INT_PTR nListIndex) { m_aryLines.push_back(LINE{ pRecord, nListIndex, -1, -1 }); }
	// The same with the host's form of its rule data, taken out of
	// *pStrRuleData (left empty).
	void Add(const CTaskRecord* pRecord, INT_PTR nListIndex, CString* pStrRuleData)
	{
		m_aryHostForms.emplace_back(std::move(*pStrRuleData));
		m_aryLines.push_back(LINE{ pRecord, nListIndex, (INT_PTR)m_aryHostForms.size() - 1, -1 });
	}
	// The line of a task from its texts themselves (copies the caller took
	// before the host was asked for the task, and the rule data to write):
	// nothing of the record is read later, so a host that replaces or
	// removes it meanwhile leaves the line as it was.
	void AddCopy(const CString& strRuleID, const CString& strRawSettingData, const CString& strRuleData);
	size_t GetCount() const { return m_aryLines.size(); }
	void RemoveAll();

	// The whole document with these lines, to the sink in order.
	void WriteDocument(const CString& strSaveTime, const CString& strSaveDate, CTaskFileTextSink* pSink);

	void AppendRange(CTaskFileText& text, size_t nRange, size_t nFirst, size_t nEnd) override;

private:
	struct LINE
	{
		const CTaskRecord* pRecord;  // null for a line from copies
		INT_PTR nListIndex;
		INT_PTR nHostForm;  // the host's form of the rule data in m_aryHostForms, or -1: the task's own
		INT_PTR nCopy;      // the copies in m_aryCopies of a line without its record, or -1
	};
	struct COPY
	{
		CString strRuleID;
		CString strRawSettingData;
		CString strRawRuleData;
	};
	std::vector<LINE> m_aryLines;
	std::vector<CString> m_aryHostForms;
	std::vector<COPY> m_aryCopies;
};

// Reads a current task file into the array, whose records are those of the
// blocks (which own them). A file that cannot be read leaves both as they
// were (with the reader's trace line) and gives FALSE; otherwise the
// records are freed and replaced by the file's.
BOOL ReadCurrentTaskFile(const CString& strPath, CPtrArray* pAryTaskRec, CTaskRecordBlocks* pBlocks);
