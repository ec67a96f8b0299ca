// TaskRecordDisposal.h - deleting many task records off the caller's path.
//
// Deleting 100,000 records (a record and its strings each, spread over the
// heap) costs tens of milliseconds of cache misses and heap bookkeeping. A
// view that drops such a list while the trader waits (the loaded records on
// an account reload with flag 0) hands them over instead: a worker of the
// module deletes them while the caller goes on.
//
// The caller's own work comes first: the records are handed over at the end
// of the caller's scope (CTaskRecordsToDispose), and the module's heavy
// steps that follow (reading or writing the current task file) first wait
// for the worker. Deleting on another thread while this one allocates
// makes both wait on the heap's lock; after the caller has returned, the
// worker deletes while the host goes on with its own work.
//
// Ownership: the records handed over belong to the disposal from then on;
// nothing else may hold them (they are out of every list of the module).
// There is one worker for the whole module at a time; it ends when it has
// deleted everything handed over. WaitTaskRecordDisposal joins it: the
// current view calls it in its destructor and before it reads or writes its
// file, and the module calls it when it is unloaded (the destructor of a
// static object of TaskRecordDisposal.cpp), so no worker and no pending
// record outlives a view or the module. With one core, for a few records,
// or when no thread can be started, the records are deleted at once on the
// calling thread.
#pragma once

#include "TaskRecord.h"

#include <afxcoll.h>

#include <vector>

// Records taken out of a list, deleted when this goes away (also when an
// exception leaves the scope).
class CTaskRecordsToDispose
{
public:
	CTaskRecordsToDispose() = default;
	~CTaskRecordsToDispose();
	CTaskRecordsToDispose(const CTaskRecordsToDispose&) = delete;
	CTaskRecordsToDispose& operator=(const CTaskRecordsToDispose&) = delete;

	// Takes every record of the array (CTaskRecord*, owned; null entries
	// are skipped); the array is left empty. Without room to note them they
	// are deleted at once.
	void Take(CPtrArray* pAryTaskRec);

private:
	std::vector<CTaskRecord*> m_aryRecords;
};

// Returns when every record handed over so far is deleted and the worker
// has ended.
void WaitTaskRecordDisposal();
