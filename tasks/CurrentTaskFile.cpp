// CurrentTaskFile.cpp - the current task file's record line and its reader.
#include "stdafx.h"
#include "CurrentTaskFile.h"
#include "TaskFileNodes.h"
#include "TaskFileText.h"
#include "XmlAttrText.h"
#include "TraceSink.h"


const char CURRENT_TASK_FILE_NAME[] = "TaskRecord.xml";

void AppendCurrentTaskLine(CTaskFileText& text, const CString& strRuleID, const CString& strRawSettingData,
                           const CString& strRuleData)
{
	text.Append("<TaskRecord strRuleID='");
	text.AppendAttr(strRuleID);
	text.Append("' strRawSettingData='");
	text.AppendAttr(strRawSettingData);
	text.Append("' strRawRuleData='");
	text.AppendAttr(strRuleData);
	text.Append("' />\n");
}

void AppendCurrentTaskLine(CTaskFileText& text, const CTaskRecord* pRecord, const CString& strRuleData)
{
	AppendCurrentTaskLine(text, pRecord->strRuleID, pRecord->strRawSettingData, strRuleData);
}

void PrefetchCurrentTaskLine(const CTaskRecord* p)
{
	if (p == NULL)
		return;
	// The line's texts, and the task ID the host's rule-data conversion is
	// handed with the task.
	__builtin_prefetch((LPCTSTR)p->strRuleID);
	__builtin_prefetch((LPCTSTR)p->strTaskID);
	__builtin_prefetch((LPCTSTR)p->strRawSettingData);
	__builtin_prefetch((LPCTSTR)p->strRawRuleData);
}

void CCurrentTaskLines::AddCopy(const CString& strRuleID, const CString& strRawSettingData, const CString& strRuleData)
{
	m_aryCopies.push_back(COPY{ strRuleID, strRawSettingData, strRuleData });
	m_aryLines.push_back(LINE{ NULL, -1, -1, (INT_PTR)m_aryCopies.size() - 1 });
}

void CCurrentTaskLines::RemoveAll()
{
	m_aryLines.clear();
	m_aryHostForms.clear();
	m_aryCopies.clear();
}

void CCurrentTaskLines::AppendRange(CTaskFileText& text, size_t, size_t nFirst, size_t nEnd)
{
	for (size_t i = nFirst; i < nEnd; i++)
	{
		// The records and their texts lie scattered over the heap: each is
		// asked for a few lines ahead of its own.
		if (i + 8 < nEnd)
			PrefetchTaskRecord(m_aryLines[i + 8].pRecord);
		if (i + 4 < nEnd)
			PrefetchCurrentTaskLine(m_aryLines[i + 4].pRecord);
		const LINE& line = m_aryLines[i];
		if (line.pRecord == NULL)
		{
			const COPY& copy = m_aryCopies[(size_t)line.nCopy];
			AppendCurrentTaskLine(text, copy.strRuleID, copy.strRawSettingData, copy.strRawRuleData);
			continue;
		}
		AppendCurrentTaskLine(text, line.pRecord,
		                      line.nHostForm >= 0 ? m_aryHostForms[(size_t)line.nHostForm] : line.pRecord->strRawRuleData);
	}
}

void CCurrentTaskLines::WriteDocument(const CString& strSaveTime, const CString& strSaveDate, CTaskFileTextSink* pSink)
{
	CTaskFileText doc(pSink);
	doc.AppendDocumentHead(strSaveTime, strSaveDate);
	AppendLinesInOrder(doc, m_aryLines.size(), *this, GetTextThreadCount());
	doc.AppendDocumentTail();
	doc.Flush();
}

// A current task file's record as it is read: the rule ID and both raw data
// (a value that cannot be read as text leaves the fields as far as they
// were read), kept as a new record of the blocks in the array (with a trace
// line when it cannot be kept).
template <class FNTEXT> static void AddCurrentTask(FNTEXT fnText, CPtrArray* pAryTaskRec, CTaskRecordBlocks* pBlocks)
{
	CTaskRecord record;
	try
	{
		fnText("strRuleID", &record.strRuleID);
		fnText("strRawSettingData", &record.strRawSettingData);
		fnText("strRawRuleData", &record.strRawRuleData);
	}
	catch (...)
	{
	}
	try
	{
		// A record made that the array cannot take goes with the blocks.
		pAryTaskRec->Add(pBlocks->New(record));
	}
	catch (...)
	{
		TraceLine("CViewTaskRecord::LoadData new CTaskRecord Exception", 0);
	}
}

// The value of one field of the records of a read, kept from record to
// record: tasks of one rule follow each other with the same raw data, and
// a value equal to the one before shares its buffer (one buffer to make and
// to free for the run).
class CRepeatedValue
{
public:
	// The attribute's value (empty when it is missing).
	void Get(CTaskFileAttrs& attrs, LPCTSTR lpszName, CString* pStr)
	{
		const VT_XML_ATTRIBUTE* pAttr = attrs.Find(lpszName);
		if (pAttr == NULL)
		{
			pStr->Empty();
			return;
		}
		if (pAttr->cbValue > 0 && (UINT)m_strLast.GetLength() == pAttr->cbValue &&
		    memcmp((LPCTSTR)m_strLast, pAttr->pszValue, pAttr->cbValue) == 0)
		{
			m_shares.Share(m_strLast, pStr);
			return;
		}
		try
		{
			*pStr = CString(pAttr->pszValue, (int)pAttr->cbValue);
		}
		catch (CMemoryException* e)
		{
			e->Delete();
			_com_issue_error(E_OUTOFMEMORY);
		}
		m_strLast = *pStr;
	}

private:
	CString m_strLast;
	CStringShares m_shares;  // the shares of m_strLast's buffer; given back before m_strLast goes
};

// The records of a file read straight from its bytes, kept aside until the
// read is known to have succeeded.
class CCurrentTaskReading : public CTaskFileSink
{
public:
	void OnRecord(const VT_XML_ATTRIBUTE* pAttrs, UINT nCount) override
	{
		CTaskFileAttrs attrs(pAttrs, nCount);
		AddCurrentTask(
		    [this, &attrs](LPCTSTR lpszName, CString* pStr) {
			    if (strcmp(lpszName, "strRawSettingData") == 0)
				    m_settingData.Get(attrs, lpszName, pStr);
			    else if (strcmp(lpszName, "strRawRuleData") == 0)
				    m_ruleData.Get(attrs, lpszName, pStr);
			    else
				    attrs.GetStringDef(lpszName, pStr, "");
		    },
		    &m_aryRead, &m_blocks);
	}
	void Drop() override
	{
		m_aryRead.RemoveAll();
		m_blocks.FreeAll();
	}
	// Hands the records over to the array and the blocks, whose records
	// they replace.
	void MoveTo(CPtrArray* pAryTaskRec, CTaskRecordBlocks* pBlocks)
	{
		pAryTaskRec->RemoveAll();
		*pBlocks = std::move(m_blocks);
		pAryTaskRec->Append(m_aryRead);
		m_aryRead.RemoveAll();
	}

private:
	CPtrArray m_aryRead;
	CTaskRecordBlocks m_blocks;  // the records of m_aryRead
	CRepeatedValue m_settingData;
	CRepeatedValue m_ruleData;
};

BOOL ReadCurrentTaskFile(const CString& strPath, CPtrArray* pAryTaskRec, CTaskRecordBlocks* pBlocks)
{
	if (pAryTaskRec == NULL || pBlocks == NULL)
		return FALSE;

	static const TASKFILE_TRACE_LINES s_lines =
	{
		"CViewTaskRecord::LoadData Load XML file Fail. Path=[%s]",
		"CViewTaskRecord::LoadData Load XML file Fail. Path=[%s]",
		"CViewTaskRecord::LoadData xmlDoc.GetRootNode Fail.",
		"CViewTaskRecord::LoadData selectNodes Fail. Nodes=[%s]",
		"CViewTaskRecord::LoadData selectNodes Count Fail. Nodes=[%s]",
		"CViewTaskRecord::LoadData File Too Large. Path=[%s]",
	};
	CCurrentTaskReading reading;
	CTaskFileNodes nodes;
	if (!nodes.Open(strPath, s_lines, &reading))
		return FALSE;

	// Up to here a failure leaves the array as it was.
	reading.MoveTo(pAryTaskRec, pBlocks);

	for (long i = 0; i < nodes.GetCount(); i++)
	{
		IXMLDOMNode* pNode = nodes.GetItem(i);
		if (pNode == NULL)
			continue;
		AddCurrentTask([pNode](LPCTSTR lpszName, CString* pStr) { GetAttrStringDef(pNode, lpszName, pStr, ""); },
		               pAryTaskRec, pBlocks);
		pNode->Release();
	}
	return TRUE;
}
