// DayFilesAhead.cpp - reading a range's day files on worker threads.
#include "stdafx.h"
#include "DayFilesAhead.h"
#include "DayFileMemo.h"
#include "HistoryDayFile.h"
#include "TaskFileNodes.h"
#include "TaskFileLines.h"


#include <algorithm>

struct CDayFilesAhead::READ
{
	CString strPath;
	CTaskFileReadAhead reader;  // made here, on the calling thread
	bool bDone = false;         // the read is over (guarded by m_mutex)
	bool bTaken = false;
	// Written by the thread that makes the read, read by the calling thread
	// once bDone is seen.
	BOOL bRead = FALSE;
	BOOL bIdentity = FALSE;
	VT_FILE_IDENTITY idBefore = {};
	std::vector<CTaskRecord*> aryRead;
	int nFileLines = 0;
};

unsigned CDayFilesAhead::CountThreads()
{
	// The same count as the saves' line threads: the processors this process
	// may run on, at most 4.
	return (unsigned)GetTextThreadCount();
}

CDayFilesAhead::CDayFilesAhead(const std::vector<CString>& aryPaths, const std::vector<bool>& aryWanted,
                               CSpareRecords* pSpares)
	: m_pSpares(pSpares), m_nNext(0)
{
	m_aryReads.resize(aryPaths.size());
	for (size_t i = 0; i < aryPaths.size(); i++)
	{
		if (i >= aryWanted.size() || !aryWanted[i])
			continue;
		m_aryReads[i].reset(new READ);
		m_aryReads[i]->strPath = aryPaths[i];
		m_aryOrder.push_back(i);
	}
	// The calling thread is one of the threads; a read is never split.
	size_t nWorkers = std::min((size_t)CountThreads() - 1, m_aryOrder.size() > 0 ? m_aryOrder.size() - 1 : 0);
	for (size_t k = 0; k < nWorkers; k++)
	{
		try
		{
			m_aryThreads.emplace_back(&CDayFilesAhead::Work, this);
		}
		catch (...)
		{
			break;  // the reads left are made by the threads there are
		}
	}
}

CDayFilesAhead::~CDayFilesAhead()
{
	// No read is claimed from here on; those under way end.
	m_nNext.store(m_aryOrder.size());
	for (std::thread& t : m_aryThreads)
		t.join();
	for (const std::unique_ptr<READ>& pRead : m_aryReads)
	{
		if (pRead != nullptr && !pRead->bTaken)
			for (CTaskRecord* p : pRead->aryRead)
				delete p;
	}
}

void CDayFilesAhead::Work()
{
	while (RunNext())
		;
}

bool CDayFilesAhead::RunNext()
{
	size_t k = m_nNext.fetch_add(1);
	if (k >= m_aryOrder.size())
		return false;
	READ& read = *m_aryReads[m_aryOrder[k]];
	try
	{
		// As the view's own read: the identity first, a large file settled
		// so that the read can be remembered.
		read.bIdentity = ::VtGetFileIdentity(read.strPath, &read.idBefore);
		if (read.bIdentity)
			CDayFileMemo::SettleBeforeRead(read.strPath, &read.idBefore);
		DAYFILE_SPARES spares = { m_pSpares, (int)m_aryOrder[k] };
		read.bRead = ReadDayFileAhead(read.strPath, read.reader, &read.aryRead, &read.nFileLines, spares);
	}
	catch (...)
	{
		for (CTaskRecord* p : read.aryRead)
			delete p;
		read.aryRead.clear();
		read.bRead = FALSE;
	}
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		read.bDone = true;
	}
	m_cvDone.notify_all();
	return true;
}

BOOL CDayFilesAhead::Take(size_t i, std::vector<CTaskRecord*>* pAryRead, int* pnFileLines, VT_FILE_IDENTITY* pIdBefore,
                          BOOL* pbIdentity)
{
	if (i >= m_aryReads.size() || m_aryReads[i] == nullptr || m_aryReads[i]->bTaken)
		return FALSE;
	READ& read = *m_aryReads[i];
	for (;;)
	{
		{
			std::unique_lock<std::mutex> lock(m_mutex);
			if (read.bDone)
				break;
			if (m_nNext.load() >= m_aryOrder.size())
			{
				// Every read is claimed: this one is under way on a worker.
				m_cvDone.wait(lock, [&] { return read.bDone; });
				break;
			}
		}
		// Reads up to this one are not all claimed: this thread makes the
		// next one itself instead of waiting.
		RunNext();
	}
	read.bTaken = true;
	if (!read.bRead || !read.reader.Adopt(read.strPath))
	{
		for (CTaskRecord* p : read.aryRead)
			delete p;
		read.aryRead.clear();
		return FALSE;
	}
	pAryRead->swap(read.aryRead);
	*pnFileLines = read.nFileLines;
	*pIdBefore = read.idBefore;
	*pbIdentity = read.bIdentity;
	return TRUE;
}
