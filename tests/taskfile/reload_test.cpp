// Account reloads of the current view with a large book: the records a
// reload with flag 0 drops are deleted by a worker of the module after the
// reload has returned. Whatever the host does right after (a reload with
// flag 1, a push, another view, closing the view, unloading the module)
// must meet neither those records nor the worker; the sanitizer builds
// watch the memory and the threads.
#include "taskfile_fixture.h"

#include <dlfcn.h>

namespace taskfile {
namespace {

const int kBook = 3000;

// The book's tasks, task i set i seconds after the first: the view lists
// them newest first.
std::vector<std::unique_ptr<CTaskRecord>> MakeBook(int nCount, const char* pszPrefix)
{
	std::vector<std::unique_ptr<CTaskRecord>> aryBook;
	for (int i = 0; i < nCount; i++)
	{
		char sz[24];
		snprintf(sz, sizeof sz, "%s%05d", pszPrefix, i);
		aryBook.emplace_back(NewTestRecord(sz, 1, kNow - 2 * nCount + i, "A1", 0));
		aryBook.back()->strRawSettingData.Format("S%d", i);
		aryBook.back()->strRawRuleData.Format("D%d", i);
	}
	return aryBook;
}

void PushBook(CRecordingHost& host, const std::vector<std::unique_ptr<CTaskRecord>>& aryBook)
{
	std::vector<CTaskRecord*> aryLent;
	for (const auto& p : aryBook)
		aryLent.push_back(p.get());
	host.Push(6, aryLent);
}

// The records the file holds for a book pushed as it was made.
std::vector<Rec> Stored(const std::vector<std::unique_ptr<CTaskRecord>>& aryBook)
{
	std::vector<Rec> aryRecs;
	for (auto it = aryBook.rbegin(); it != aryBook.rend(); ++it)
		aryRecs.push_back({ (LPCTSTR)(*it)->strRuleID, (LPCTSTR)(*it)->strRawSettingData, (LPCTSTR)(*it)->strRawRuleData });
	return aryRecs;
}

TEST_F(TaskFileTest, WhatTheHostDoesRightAfterAReloadMeetsNoDroppedRecord)
{
	const auto aryBook = MakeBook(kBook, "T");
	const std::vector<Rec> aryStored = Stored(aryBook);

	// A file of the whole book is loaded when the view opens.
	{
		ViewPtr pView = OpenView();
		ASSERT_TRUE(pView);
		PushBook(m_host, aryBook);
	}
	ViewPtr pView = OpenView();
	ASSERT_TRUE(pView);
	ASSERT_EQ(Loaded(pView.get()).size(), (size_t)kBook);

	// Flag 0 drops the loaded records and saves the list; flag 1 at once
	// reads the file just written.
	PushBook(m_host, aryBook);
	pView->ReloadAccounts(FALSE);
	pView->ReloadAccounts(TRUE);
	EXPECT_EQ(Loaded(pView.get()), aryStored);

	// A push, and the history view opened, while the records of a second
	// drop may still be going; the next reload's save holds the push.
	pView->ReloadAccounts(FALSE);
	const auto aryMore = MakeBook(1, "N");
	PushBook(m_host, aryMore);
	ViewPtr pHis(m_host.GetHisTradeView());
	ASSERT_TRUE(pHis);
	pView->ReloadAccounts(TRUE);
	PushBook(m_host, aryBook);
	pView->ReloadAccounts(FALSE);
	pView->ReloadAccounts(TRUE);
	std::vector<Rec> aryWithMore = aryStored;
	aryWithMore.insert(aryWithMore.begin(), Stored(aryMore).front());
	EXPECT_EQ(Loaded(pView.get()), aryWithMore);
	pHis.reset();

	// The view closed, and the module unloaded, right after a drop.
	pView->ReloadAccounts(FALSE);
	pView.reset();
	m_host.Unload();
	void* hLeft = ::dlopen(VT_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
	EXPECT_EQ(hLeft, nullptr);
	if (hLeft != nullptr)
		::dlclose(hLeft);
	ASSERT_TRUE(m_host.Load(VT_MODULE_PATH, m_dir.string()));
	EXPECT_EQ(m_host.CheckData("A123456"), 1);
}

// A host that pushes into the view while the save asks it for rule data
// replaces a record that was already noted for the file: the save writes
// every other task and never reads the record that went.
TEST_F(TaskFileTest, APushFromInsideTheRuleDataCallCostsOnlyTheTaskItReplaced)
{
	const auto aryBook = MakeBook(kBook, "T");
	std::unique_ptr<CTaskRecord> pNew(NewTestRecord("T02990", 1, kNow - 2 * kBook + 2990, "A1", 0));
	m_host.m_fnConvertRawRuleData = [this, &pNew](CTaskRecord* pRecord, CString*, CString*) -> BOOL {
		if (pRecord->strTaskID == "T01000")
			m_host.Push(1, { pNew.get() });
		return FALSE;
	};
	ViewPtr pView = OpenView();
	ASSERT_TRUE(pView);
	PushBook(m_host, aryBook);
	pView->ReloadAccounts(FALSE);
	m_host.m_fnConvertRawRuleData = nullptr;

	std::vector<Rec> aryExpected = Stored(aryBook);
	aryExpected.erase(aryExpected.begin() + (kBook - 1 - 2990));
	pView->ReloadAccounts(TRUE);
	EXPECT_EQ(Loaded(pView.get()), aryExpected);
}

}  // namespace
}  // namespace taskfile
