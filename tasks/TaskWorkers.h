// TaskWorkers.h - threads of the module's own for work that only computes.
//
// Everything a host or a test can see (host calls, trace lines, windows,
// the task lists) stays on the thread that called the module. A worker only
// reads what it is handed and builds or frees memory that nothing else uses
// meanwhile. Who starts a group of workers joins it before the call that
// started it returns (CWorkerGroup's destructor joins, also when an
// exception leaves the caller); work handed off the caller's path is joined
// before the module can be unloaded (see TaskRecordDisposal.h).
//
// Thread-safety of what workers touch: CString buffers are counted
// atomically and a buffer a string holds is never changed through another
// string; the platform's small-block lists are per thread (a block freed on
// a worker joins the worker's list, given back to malloc when it ends); the
// code page tables and the attribute tables of TaskFileText.cpp are
// function statics, built once under the compiler's guard.
#pragma once

#include <functional>
#include <thread>
#include <vector>

// The threads to share a piece of work, the calling thread included:
// min(std::thread::hardware_concurrency(), 4), and 1 (everything on the
// calling thread) when the count is not known.
int GetTaskWorkerCount();

class CWorkerGroup
{
public:
	CWorkerGroup() = default;
	~CWorkerGroup() { Join(); }
	CWorkerGroup(const CWorkerGroup&) = delete;
	CWorkerGroup& operator=(const CWorkerGroup&) = delete;

	// Starts up to nThreads threads, each running fn once; a thread that
	// cannot be started is left out. Returns how many run. fn must not
	// throw (it runs where nothing can catch).
	int Start(int nThreads, const std::function<void()>& fn);
	// Waits until every started thread has ended.
	void Join();

private:
	std::vector<std::thread> m_aryThreads;
};
