// DayFilesAhead.h - the day files of a range read ahead on worker threads.
//
// The history view reads a range's day files one after the other, each
// merged into the task list at its turn. CDayFilesAhead reads the files on
// worker threads meanwhile, each worker whole files at a time, so that the
// view finds a file's records ready when it comes to the file; everything a
// host or a test can see stays with the view on the calling thread, at the
// point of the file's turn, as a read of the file there has it.
//
// Threads: min(hardware_concurrency, 4) in all, the calling thread one of
// them (it reads the next file nobody has claimed while it waits); with one
// core, or when no thread can be started, the calling thread makes each
// read itself when it takes it. Workers only read files and build records
// (ReadDayFileAhead: each file with its own shared texts, filling the
// spare records of the read it replaces first): no trace line, no
// clock, no memo, no table of outcomes. A read that would need any of those
// (a missing file, one that must be loaded whole, a record without a time,
// a record that cannot be made) is given up, and Take answers FALSE: the
// view then reads the file itself, at that point, with every side effect of
// that read. A read that is taken is adopted at that point
// (CTaskFileReadAhead::Adopt): it counts only if the file is still as it was
// read.
//
// Ownership: a read's records belong to this object until Take hands them
// over. The destructor, on the calling thread, stops the workers, joins
// every one of them and frees what was not taken: no thread outlives the
// object, which lives on the stack of the view's read of its range.
#pragma once

#include "TaskRecord.h"

#include <afxstr.h>

class CSpareRecords;

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CDayFilesAhead
{
public:
	// Starts reading the files whose entry in aryWanted is true; the
	// others are never asked for. On the calling thread. The read of path i
	// fills records of pSpares (which must outlive this object) first,
	// those of day i of its range.
	CDayFilesAhead(const std::vector<CString>& aryPaths, const std::vector<bool>& aryWanted,
	               CSpareRecords* pSpares = NULL);
	~CDayFilesAhead();

	// File i (in the order of the paths), on the calling thread at the
	// file's turn: TRUE with what ReadDayFile would give now (records the
	// caller owns and their largest line count) and the file's identity
	// taken before it was read (*pbIdentity: it could be taken). FALSE when
	// the caller must read the file itself.
	BOOL Take(size_t i, std::vector<CTaskRecord*>* pAryRead, int* pnFileLines, VT_FILE_IDENTITY* pIdBefore,
	          BOOL* pbIdentity);

	// The number of threads a range's reads use: min(cores, 4), at least 1
	// (the cores the process may run on).
	static unsigned CountThreads();

private:
	struct READ;
	void Work();
	// Claims and makes the next read not yet claimed; false when none is
	// left.
	bool RunNext();

	std::vector<std::unique_ptr<READ>> m_aryReads;  // per path; null when not wanted
	CSpareRecords* m_pSpares;                       // or NULL
	std::vector<size_t> m_aryOrder;                 // the wanted paths' indexes, in order
	std::atomic<size_t> m_nNext;                    // the next entry of m_aryOrder to claim
	std::mutex m_mutex;                             // guards READ::bDone
	std::condition_variable m_cvDone;
	std::vector<std::thread> m_aryThreads;

	CDayFilesAhead(const CDayFilesAhead&) = delete;
	CDayFilesAhead& operator=(const CDayFilesAhead&) = delete;
};
