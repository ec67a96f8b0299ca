// RecordsFreeing.h - freeing a read's records off the trader's path.
//
// A new read of the history's range replaces tens of thousands of records,
// and freeing them costs a good part of the read. The old records are put
// aside (FreeRecordsLater) while the new ones are read, and handed to a
// thread of its own once that is done
// (StartRecordFrees), which only deletes them while the view paints and the
// trader looks at the rows. Freeing them while the new records are made
// would cost more than it saves: both would contend for the same heap. The
// records belong to no list any more and nothing points at them; their
// texts may share buffers with strings the calling thread still holds,
// whose counts change atomically.
//
// Ownership: a batch belongs to this unit from FreeRecordsLater on. Every
// thread it starts is joined by JoinRecordFrees, which also frees what is
// still put aside: both views call it when they are destroyed (the current
// view also before it reads its file), and the module calls it once more
// when it is unloaded (a static object's destructor), so that no thread
// outlives the module. A thread still freeing the last batch is joined
// before the next starts. With fewer than three cores (the work and the
// host use two), the records are freed at once on the calling thread, when
// they are put aside; a small batch, or one for which no thread can be
// started, is freed on the calling thread when the frees start.
//
// The current view's reload with flag 0 drops as many loaded records before
// its save, which waits on the host and on the disk: they are freed beside
// it and before the reload returns (CRecordsFreedAlongside, below).
#pragma once

#include "TaskRecord.h"
#include "TaskRecordBlocks.h"

#include <atomic>
#include <thread>
#include <vector>

// Puts the records aside to be freed (the caller gives them up).
void FreeRecordsLater(std::vector<CTaskRecord*>&& aryRecords);
// Frees what is put aside: on a thread of its own when it is much.
void StartRecordFrees();
// Frees what is put aside and waits for every thread freeing records.
void JoinRecordFrees();

// Frees records made in blocks on a thread of its own beside the caller's
// next work, for work that leaves a core idle much of its time (the save of
// an account reload waits on the host and on the disk). When the object
// goes, the calling thread frees the blocks the thread has not begun and
// waits for the one it is freeing: the caller's call returns only once the
// records are freed, and no thread outlives it. With one core, few
// records, or when no thread can be started, they are freed at once.
class CRecordsFreedAlongside
{
public:
	explicit CRecordsFreedAlongside(CTaskRecordBlocks&& blocks);
	~CRecordsFreedAlongside();

private:
	// Frees blocks not yet claimed by either thread.
	void FreeBlocks() noexcept;

	CTaskRecordBlocks m_blocks;        // the records to free
	std::atomic<size_t> m_nNextBlock;  // the first block no thread has claimed
	std::thread m_thread;

	CRecordsFreedAlongside(const CRecordsFreedAlongside&) = delete;
	CRecordsFreedAlongside& operator=(const CRecordsFreedAlongside&) = delete;
};
