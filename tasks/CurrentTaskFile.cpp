// CurrentTaskFile.cpp - the current task file's record line and its reader.
#include "stdafx.h"
#include "CurrentTaskFile.h"
#include "TaskFileNodes.h"
#include "TaskFileText.h"
#include "XmlAttrText.h"
#include "TraceSink.h"
#include "TaskWorkers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_set>

const char CURRENT_TASK_FILE_NAME[] = "TaskRecord.xml";

void AppendCurrentTaskLine(CTaskFileText& text, const CTaskRecord* pRecord, const CString& strRuleData)
{
	text.Append("<TaskRecord strRuleID='");
	text.AppendAttr(pRecord->strRuleID);
	text.Append("' strRawSettingData='");
	text.AppendAttr(pRecord->strRawSettingData);
	text.Append("' strRawRuleData='");
	text.AppendAttr(strRuleData);
	text.Append("' />\n");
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

void CCurrentTaskLines::KeepListed(const CPtrArray& aryTaskRec, INT_PTR nListSize)
{
	void* const* pData = aryTaskRec.GetData();
	const INT_PTR nCount = aryTaskRec.GetSize();
	bool bSame = nCount == nListSize;
	for (size_t i = 0; i < m_aryLines.size() && bSame; i++)
		bSame = m_aryLines[i].nListIndex < nCount && pData[m_aryLines[i].nListIndex] == m_aryLines[i].pRecord;
	if (bSame)
		return;
	std::unordered_set<const void*> setListed(pData, pData + nCount);
	m_aryLines.erase(std::remove_if(m_aryLines.begin(), m_aryLines.end(),
	                                [&setListed](const LINE& line) { return setListed.count(line.pRecord) == 0; }),
	                 m_aryLines.end());
}

void CCurrentTaskLines::Format(size_t nFirst, size_t nEnd, CTaskFileText& text) const
{
	// About the size of a line of short values; the text grows if need be.
	text.Reserve((nEnd - nFirst) * 128);
	for (size_t i = nFirst; i < nEnd; i++)
	{
		// The records and their texts lie scattered over the heap: each is
		// asked for a few lines ahead of its own.
		if (i + 8 < nEnd)
			PrefetchTaskRecord(m_aryLines[i + 8].pRecord);
		if (i + 4 < nEnd)
			PrefetchCurrentTaskLine(m_aryLines[i + 4].pRecord);
		const LINE& line = m_aryLines[i];
		AppendCurrentTaskLine(text, line.pRecord, line.bHostForm ? line.strRuleData : line.pRecord->strRawRuleData);
	}
}

namespace {

// The blocks of lines of one WriteTo, shared by its threads. A block is
// claimed by the thread that takes its number from nNext, formatted into
// its text and then marked done (or failed: the writing thread formats it
// again itself and meets the exception there).
struct LINE_BLOCKS
{
	enum { BLOCK_OPEN, BLOCK_DONE, BLOCK_FAILED };

	explicit LINE_BLOCKS(size_t nBlocks) : nCount(nBlocks), aryText(nBlocks), aryState(new std::atomic<int>[nBlocks])
	{
		for (size_t i = 0; i < nBlocks; i++)
			aryState[i].store(BLOCK_OPEN, std::memory_order_relaxed);
	}

	// The number of the next block nobody has claimed, or nCount.
	size_t Claim() { return bStop.load(std::memory_order_relaxed) ? nCount : std::min(nNext.fetch_add(1), nCount); }

	void Finish(size_t nBlock, int nState)
	{
		{
			std::lock_guard<std::mutex> lock(mutex);
			aryState[nBlock].store(nState, std::memory_order_release);
		}
		cvDone.notify_all();
	}

	const size_t nCount;
	std::vector<CString> aryText;              // a block's text once it is done
	std::unique_ptr<std::atomic<int>[]> aryState;
	std::atomic<size_t> nNext{ 0 };
	std::atomic<bool> bStop{ false };          // the writing thread has given up: claim nothing more
	std::mutex mutex;
	std::condition_variable cvDone;
};

}  // namespace

void CCurrentTaskLines::WriteDocument(const CString& strSaveTime, const CString& strSaveDate, CTaskFileTextSink* pSink)
{
	CTaskFileText head(pSink);
	head.AppendDocumentHead(strSaveTime, strSaveDate);
	head.Flush();
	WriteLines(pSink);
	CTaskFileText tail(pSink);
	tail.AppendDocumentTail();
	tail.Flush();
}

void CCurrentTaskLines::WriteLines(CTaskFileTextSink* pSink)
{
	const size_t nLines = m_aryLines.size();
	const size_t nBlocks = (nLines + BLOCK_LINES - 1) / BLOCK_LINES;
	LINE_BLOCKS blocks(nBlocks);
	auto fnFormat = [this, &blocks, nLines](size_t nBlock) {
		CTaskFileText text;
		Format(nBlock * BLOCK_LINES, std::min((nBlock + 1) * BLOCK_LINES, nLines), text);
		blocks.aryText[nBlock] = text.GetText();
	};

	// The workers take blocks in order while this thread hands the finished
	// ones on; it formats blocks itself whenever the next one to hand on is
	// not done and there is one left to claim. They are stopped and joined
	// before this returns, also when it throws (the group is destroyed
	// before the blocks).
	struct STOP_AND_JOIN
	{
		LINE_BLOCKS& blocks;
		CWorkerGroup group;
		~STOP_AND_JOIN()
		{
			blocks.bStop.store(true, std::memory_order_relaxed);
			group.Join();
		}
	} workers{ blocks, {} };
	int nWorkers = (int)std::min<size_t>((size_t)GetTaskWorkerCount(), nBlocks) - 1;
	if (nWorkers > 0)
	{
		workers.group.Start(nWorkers, [&blocks, &fnFormat] {
			for (size_t nBlock = blocks.Claim(); nBlock < blocks.nCount; nBlock = blocks.Claim())
			{
				int nState = LINE_BLOCKS::BLOCK_DONE;
				try
				{
					fnFormat(nBlock);
				}
				catch (...)
				{
					nState = LINE_BLOCKS::BLOCK_FAILED;
				}
				blocks.Finish(nBlock, nState);
			}
		});
	}

	for (size_t nBlock = 0; nBlock < nBlocks; nBlock++)
	{
		for (;;)
		{
			int nState = blocks.aryState[nBlock].load(std::memory_order_acquire);
			if (nState == LINE_BLOCKS::BLOCK_DONE)
				break;
			if (nState == LINE_BLOCKS::BLOCK_FAILED)
			{
				fnFormat(nBlock);
				break;
			}
			size_t nMine = blocks.Claim();
			if (nMine < nBlocks)
			{
				fnFormat(nMine);
				blocks.Finish(nMine, LINE_BLOCKS::BLOCK_DONE);
				continue;
			}
			std::unique_lock<std::mutex> lock(blocks.mutex);
			blocks.cvDone.wait(lock, [&] {
				return blocks.aryState[nBlock].load(std::memory_order_acquire) != LINE_BLOCKS::BLOCK_OPEN;
			});
		}
		CString& strText = blocks.aryText[nBlock];
		pSink->OnText((LPCTSTR)strText, (size_t)strText.GetLength());
		strText.Empty();
	}
}

// A current task file's record as it is read: the rule ID and both raw data
// (a value that cannot be read as text leaves the fields as far as they
// were read), kept as a new record in the array (with a trace line when it
// cannot be kept).
template <class FNTEXT> static void AddCurrentTask(FNTEXT fnText, CPtrArray* pAryTaskRec)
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
	CTaskRecord* pCopy = NULL;
	try
	{
		pCopy = new CTaskRecord(record);
		pAryTaskRec->Add(pCopy);
	}
	catch (...)
	{
		delete pCopy;
		TraceLine("CViewTaskRecord::LoadData new CTaskRecord Exception", 0);
	}
}

// The records of a file read straight from its bytes, kept aside until the
// read is known to have succeeded.
class CCurrentTaskReading : public CTaskFileSink
{
public:
	~CCurrentTaskReading() { Drop(); }

	void OnRecord(const VT_XML_ATTRIBUTE* pAttrs, UINT nCount) override
	{
		CTaskFileAttrs attrs(pAttrs, nCount);
		AddCurrentTask([&attrs](LPCTSTR lpszName, CString* pStr) { attrs.GetStringDef(lpszName, pStr, ""); },
		               &m_aryRead);
	}
	void Drop() override
	{
		for (int i = 0; i < m_aryRead.GetSize(); i++)
			delete (CTaskRecord*)m_aryRead.GetAt(i);
		m_aryRead.RemoveAll();
	}
	// Hands the records over to the array.
	void MoveTo(CPtrArray* pAryTaskRec)
	{
		pAryTaskRec->Append(m_aryRead);
		m_aryRead.RemoveAll();
	}

private:
	CPtrArray m_aryRead;
};

BOOL ReadCurrentTaskFile(const CString& strPath, CPtrArray* pAryTaskRec)
{
	if (pAryTaskRec == NULL)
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
	for (int i = 0; i < pAryTaskRec->GetSize(); i++)
		delete (CTaskRecord*)pAryTaskRec->GetAt(i);
	pAryTaskRec->RemoveAll();
	reading.MoveTo(pAryTaskRec);

	for (long i = 0; i < nodes.GetCount(); i++)
	{
		IXMLDOMNode* pNode = nodes.GetItem(i);
		if (pNode == NULL)
			continue;
		AddCurrentTask([pNode](LPCTSTR lpszName, CString* pStr) { GetAttrStringDef(pNode, lpszName, pStr, ""); },
		               pAryTaskRec);
		pNode->Release();
	}
	return TRUE;
}
