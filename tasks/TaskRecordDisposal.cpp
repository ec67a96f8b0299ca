// TaskRecordDisposal.cpp - the module's worker that deletes task records.
#include "stdafx.h"
#include "TaskRecordDisposal.h"
#include "TaskRecord.h"
#include "TaskWorkers.h"

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Fewer records than this are deleted at once: a thread costs more.
const size_t kDisposeOnWorkerFrom = 256;

void DeleteRecords(const std::vector<CTaskRecord*>& aryRecords)
{
	for (CTaskRecord* pRecord : aryRecords)
		delete pRecord;
}

class CTaskRecordDisposal
{
public:
	~CTaskRecordDisposal() { Wait(); }

	void Dispose(std::vector<CTaskRecord*>&& aryRecords)
	{
		std::unique_lock<std::mutex> lock(m_mutex);
		try
		{
			m_queue.push_back(std::move(aryRecords));
		}
		catch (...)
		{
			lock.unlock();
			DeleteRecords(aryRecords);
			return;
		}
		if (m_bRunning)
			return;
		// The last worker has ended (or none ran yet): its thread object is
		// joined before a new one takes its place.
		if (m_thread.joinable())
			m_thread.join();
		try
		{
			m_thread = std::thread(&CTaskRecordDisposal::Run, this);
			m_bRunning = true;
		}
		catch (...)
		{
			std::vector<CTaskRecord*> aryInline = std::move(m_queue.back());
			m_queue.pop_back();
			lock.unlock();
			DeleteRecords(aryInline);
		}
	}

	void Wait()
	{
		std::thread thread;
		{
			std::lock_guard<std::mutex> lock(m_mutex);
			thread = std::move(m_thread);
		}
		if (thread.joinable())
			thread.join();
	}

private:
	// Deletes the batches in the order they came until none is left.
	void Run()
	{
		std::unique_lock<std::mutex> lock(m_mutex);
		while (!m_queue.empty())
		{
			std::vector<CTaskRecord*> aryBatch = std::move(m_queue.front());
			m_queue.pop_front();
			lock.unlock();
			DeleteRecords(aryBatch);
			lock.lock();
		}
		m_bRunning = false;
	}

	std::mutex m_mutex;
	std::deque<std::vector<CTaskRecord*>> m_queue;  // batches not yet taken by the worker
	bool m_bRunning = false;                        // the worker is running (or about to)
	std::thread m_thread;                           // the worker, joinable until joined
};

// Destroyed when the module is unloaded: its destructor joins the worker.
CTaskRecordDisposal s_disposal;

}  // namespace

void CTaskRecordsToDispose::Take(CPtrArray* pAryTaskRec)
{
	if (pAryTaskRec == NULL)
		return;
	const INT_PTR nCount = pAryTaskRec->GetSize();
	void* const* pData = pAryTaskRec->GetData();
	try
	{
		m_aryRecords.reserve(m_aryRecords.size() + (size_t)nCount);
	}
	catch (...)
	{
		for (INT_PTR i = 0; i < nCount; i++)
			delete (CTaskRecord*)pData[i];
		pAryTaskRec->SetSize(0);
		return;
	}
	for (INT_PTR i = 0; i < nCount; i++)
		if (pData[i] != NULL)
			m_aryRecords.push_back((CTaskRecord*)pData[i]);
	pAryTaskRec->SetSize(0);
}

CTaskRecordsToDispose::~CTaskRecordsToDispose()
{
	if (m_aryRecords.size() < kDisposeOnWorkerFrom || GetTaskWorkerCount() < 2)
		DeleteRecords(m_aryRecords);
	else
		s_disposal.Dispose(std::move(m_aryRecords));
}

void WaitTaskRecordDisposal()
{
	s_disposal.Wait();
}
