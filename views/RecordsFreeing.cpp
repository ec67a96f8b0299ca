// RecordsFreeing.cpp - the thread that frees a read's old records.
#include "stdafx.h"
#include "RecordsFreeing.h"
#include "DayFilesAhead.h"

#include <mutex>
#include <thread>

namespace
{

// Fewer records than this are freed at once: a thread costs more.
const size_t kFreeOnThreadFrom = 1024;
// The cores the process may use for a thread freeing records to pay.
const unsigned kFreeOnThreadCores = 3;

void FreeNow(std::vector<CTaskRecord*>& aryRecords)
{
	for (CTaskRecord* p : aryRecords)
		delete p;
	aryRecords.clear();
}

class CRecordFrees
{
public:
	~CRecordFrees() { Join(); }

	void Later(std::vector<CTaskRecord*>&& aryRecords)
	{
		// On two cores both are busy with the read and then with the host:
		// a thread freeing meanwhile would slow them down by more than it
		// takes off. The records are freed at once, and the read reuses
		// their memory.
		if (CDayFilesAhead::CountThreads() < kFreeOnThreadCores)
		{
			FreeNow(aryRecords);
			return;
		}
		std::lock_guard<std::mutex> lock(m_mutex);
		try
		{
			if (m_aryAside.empty())
				m_aryAside.swap(aryRecords);
			else
				m_aryAside.insert(m_aryAside.end(), aryRecords.begin(), aryRecords.end());
		}
		catch (...)
		{
			FreeNow(aryRecords);
		}
		aryRecords.clear();
	}

	void Start()
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		if (m_aryAside.empty())
			return;
		if (m_thread.joinable())
			m_thread.join();
		if (m_aryAside.size() >= kFreeOnThreadFrom)
		{
			std::vector<CTaskRecord*>* pBatch = NULL;
			try
			{
				pBatch = new std::vector<CTaskRecord*>();
				pBatch->swap(m_aryAside);
				m_thread = std::thread([pBatch] {
					FreeNow(*pBatch);
					delete pBatch;
				});
				return;
			}
			catch (...)
			{
				if (pBatch != NULL)
				{
					FreeNow(*pBatch);
					delete pBatch;
				}
			}
		}
		FreeNow(m_aryAside);
	}

	void Join()
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		if (m_thread.joinable())
			m_thread.join();
		FreeNow(m_aryAside);
	}

private:
	std::mutex m_mutex;
	std::vector<CTaskRecord*> m_aryAside;  // put aside, not yet handed to a thread
	std::thread m_thread;                  // freeing the last batch, or none
};

CRecordFrees s_recordFrees;

}  // namespace

void FreeRecordsLater(std::vector<CTaskRecord*>&& aryRecords)
{
	s_recordFrees.Later(std::move(aryRecords));
}

void StartRecordFrees()
{
	s_recordFrees.Start();
}

void JoinRecordFrees()
{
	s_recordFrees.Join();
}

CRecordsFreedAlongside::CRecordsFreedAlongside(CTaskRecordBlocks&& blocks)
	: m_blocks(std::move(blocks)), m_nNextBlock(0)
{
	if (CDayFilesAhead::CountThreads() > 1 && m_blocks.GetCount() >= kFreeOnThreadFrom)
	{
		try
		{
			m_thread = std::thread([this] { FreeBlocks(); });
			return;
		}
		catch (...)
		{
		}
	}
	FreeBlocks();
}

CRecordsFreedAlongside::~CRecordsFreedAlongside()
{
	FreeBlocks();
	if (m_thread.joinable())
		m_thread.join();
	m_blocks.FreeAll();
}

void CRecordsFreedAlongside::FreeBlocks() noexcept
{
	const size_t nBlocks = m_blocks.GetBlockCount();
	for (size_t i = m_nNextBlock.fetch_add(1); i < nBlocks; i = m_nNextBlock.fetch_add(1))
		m_blocks.FreeBlock(i);
}
