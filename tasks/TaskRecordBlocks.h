// TaskRecordBlocks.h - task records made side by side and freed together.
//
// The records read from the current task file are only ever freed all at
// once: by the next read of the file, by the account reload that drops
// them, and with the view. Made side by side in blocks of a few hundred,
// they cost one allocation per block instead of one per record, and
// freeing them walks their memory in order instead of handing each record
// back to the heap.
//
// Ownership: the object owns every record it made, and destroys them when
// it is emptied (FreeAll), given another object's records or destroyed. A
// record it made must never be deleted on its own. Moving the object moves
// the records, which stay where they are. One thread uses an object at a
// time, but for FreeBlock: different blocks may be freed on different
// threads at once.
#pragma once

#include "TaskRecord.h"

#include <vector>

class CTaskRecordBlocks
{
public:
	// Just over 64 KB of records a block. Freeing a block that large makes
	// the heap gather the small buffers freed before it (the records'
	// texts) on the thread that frees, instead of on the next thread to ask
	// it for a large block. Below 128 KB, the size the heap maps on its own.
	static const size_t kBlockRecords = (64 * 1024 + sizeof(CTaskRecord) - 1) / sizeof(CTaskRecord);

	CTaskRecordBlocks() = default;
	CTaskRecordBlocks(CTaskRecordBlocks&& other) noexcept;
	// Frees what the object held, then takes the other's records.
	CTaskRecordBlocks& operator=(CTaskRecordBlocks&& other) noexcept;
	~CTaskRecordBlocks() { FreeAll(); }

	// A copy of the record, which the object owns. Throws what allocating
	// the room or copying the record throws; nothing is made then.
	CTaskRecord* New(const CTaskRecord& src);
	// Destroys every record made, and frees their room.
	void FreeAll() noexcept;
	// The same for the records of one block, by its place (below
	// GetBlockCount, which stays the same until FreeAll).
	void FreeBlock(size_t nBlock) noexcept;
	size_t GetBlockCount() const { return m_aryBlocks.size(); }
	size_t GetCount() const
	{
		return m_aryBlocks.empty() ? 0 : (m_aryBlocks.size() - 1) * kBlockRecords + m_nInLast;
	}

private:
	std::vector<CTaskRecord*> m_aryBlocks;  // the room of kBlockRecords records each; NULL once freed
	size_t m_nInLast = 0;                   // the records made in the last block

	CTaskRecordBlocks(const CTaskRecordBlocks&) = delete;
	CTaskRecordBlocks& operator=(const CTaskRecordBlocks&) = delete;
};
