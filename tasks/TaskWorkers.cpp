// TaskWorkers.cpp - the worker threads of TaskWorkers.h.
#include "stdafx.h"
#include "TaskWorkers.h"

#include <algorithm>
#include <system_error>

int GetTaskWorkerCount()
{
	unsigned int nCores = std::thread::hardware_concurrency();
	return nCores == 0 ? 1 : (int)std::min(nCores, 4u);
}

int CWorkerGroup::Start(int nThreads, const std::function<void()>& fn)
{
	int nStarted = 0;
	for (int i = 0; i < nThreads; i++)
	{
		try
		{
			m_aryThreads.emplace_back(fn);
			nStarted++;
		}
		catch (...)
		{
			// No thread (std::system_error) or no room for one: the work is
			// left to those that run and to the calling thread.
			break;
		}
	}
	return nStarted;
}

void CWorkerGroup::Join()
{
	for (std::thread& thread : m_aryThreads)
		if (thread.joinable())
			thread.join();
	m_aryThreads.clear();
}
