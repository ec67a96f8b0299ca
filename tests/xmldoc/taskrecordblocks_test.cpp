// Task records made in blocks: every record made is destroyed exactly once,
// whichever way the blocks go (freed at once, block by block on two threads,
// handed to another object), and a record keeps its place and texts while
// more are made. A text every record shares counts one share per record
// alive, which shows how many are left.
#include "stdafx.h"
#include "TaskRecordBlocks.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

long SharesOf(const CString& str)
{
	return str.GetData()->nRefs.load();
}

// n records, record i with rule ID "R<i>" and the shared text as its raw
// rule data.
std::vector<CTaskRecord*> MakeRecords(CTaskRecordBlocks& blocks, int n, const CString& strShared)
{
	std::vector<CTaskRecord*> aryMade;
	CTaskRecord record;
	record.strRawRuleData = strShared;
	for (int i = 0; i < n; i++)
	{
		record.strRuleID.Format("R%d", i);
		record.nSendCount = i;
		aryMade.push_back(blocks.New(record));
	}
	return aryMade;
}

TEST(TaskRecordBlocks, EveryRecordKeepsItsPlaceAndIsFreedOnce)
{
	const CString strShared("shared rule data");
	// Around the size of a block.
	const int nBlock = (int)CTaskRecordBlocks::kBlockRecords;
	for (int n : { 0, 1, nBlock - 1, nBlock, nBlock + 1, 3 * nBlock + 7 })
	{
		SCOPED_TRACE(n);
		CTaskRecordBlocks blocks;
		std::vector<CTaskRecord*> aryMade = MakeRecords(blocks, n, strShared);
		EXPECT_EQ(blocks.GetCount(), (size_t)n);
		EXPECT_EQ(blocks.GetBlockCount(), (size_t)(n + nBlock - 1) / nBlock);
		EXPECT_EQ(SharesOf(strShared), 1 + n);
		for (int i = 0; i < n; i++)
		{
			CString strID;
			strID.Format("R%d", i);
			ASSERT_EQ(aryMade[i]->strRuleID, strID);
			ASSERT_EQ(aryMade[i]->nSendCount, i);
			ASSERT_EQ(aryMade[i]->strRawRuleData, strShared);
		}
		blocks.FreeAll();
		EXPECT_EQ(blocks.GetCount(), 0u);
		EXPECT_EQ(SharesOf(strShared), 1);
		// Emptied, the object makes records again.
		MakeRecords(blocks, 3, strShared);
		EXPECT_EQ(SharesOf(strShared), 4);
	}
	EXPECT_EQ(SharesOf(strShared), 1);
}

TEST(TaskRecordBlocks, BlocksFreedOnTwoThreadsAtOnce)
{
	const CString strShared("shared");
	CTaskRecordBlocks blocks;
	MakeRecords(blocks, (int)CTaskRecordBlocks::kBlockRecords * 7 + 9, strShared);
	const size_t nBlocks = blocks.GetBlockCount();
	ASSERT_EQ(nBlocks, 8u);
	std::thread other([&] {
		for (size_t i = 0; i < nBlocks; i += 2)
			blocks.FreeBlock(i);
	});
	for (size_t i = 1; i < nBlocks; i += 2)
		blocks.FreeBlock(i);
	other.join();
	EXPECT_EQ(SharesOf(strShared), 1);
	// A block freed already is left alone.
	blocks.FreeBlock(3);
	blocks.FreeAll();
	EXPECT_EQ(SharesOf(strShared), 1);
}

TEST(TaskRecordBlocks, MovedRecordsStayWhereTheyAre)
{
	const CString strOld("old"), strNew("new");
	CTaskRecordBlocks target;
	MakeRecords(target, 300, strOld);
	CTaskRecordBlocks source;
	std::vector<CTaskRecord*> aryMade = MakeRecords(source, 500, strNew);

	// Taking the other's records frees the target's own.
	target = std::move(source);
	EXPECT_EQ(SharesOf(strOld), 1);
	EXPECT_EQ(source.GetCount(), 0u);
	EXPECT_EQ(target.GetCount(), 500u);
	EXPECT_EQ(aryMade[499]->strRuleID, "R499");

	CTaskRecordBlocks moved(std::move(target));
	EXPECT_EQ(target.GetCount(), 0u);
	EXPECT_EQ(SharesOf(strNew), 501);
	moved.FreeAll();
	EXPECT_EQ(SharesOf(strNew), 1);
}

}  // namespace
