// Account reloads of the current view with a large book: the records a
// reload with flag 0 drops are deleted by a worker of the module beside the
// reload's save. Whatever the host does right after (a reload with flag 1,
// a push, another view, closing the view, unloading the module) must meet
// neither those records nor the worker; the sanitizer builds watch the
// memory and the threads.
#include "taskfile_fixture.h"

#include <dlfcn.h>

#include <algorithm>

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
// changes the list under the save: the file holds every task of the list
// as it stands after the push, each with its own data, and the save never
// reads a record that went (the sanitizer builds watch that). The host
// converts nothing, so each line holds the task's own rule data.
TEST_F(TaskFileTest, APushFromInsideTheRuleDataCallLosesNoTask)
{
	struct Case
	{
		const char* pszName;
		const char* pszAskedWhen;  // the push comes while this task is asked for
		const char* pszPushed;     // the task the push carries
		__time32_t nSetTime;       // its set time
	} aryCases[] = {
		{ "replaces a task already asked for", "T01000", "T02990", kNow - 2 * kBook + 2990 },
		{ "replaces a task not yet asked for", "T02990", "T01000", kNow - 2 * kBook + 1000 },
		{ "replaces the task being asked for", "T01000", "T01000", kNow - 2 * kBook + 1000 },
		{ "adds the newest task", "T01000", "N00001", kNow - 1 },
		{ "adds the oldest task", "T01000", "N00002", kNow - 2 * kBook - 1 },
	};
	for (const Case& c : aryCases)
	{
		SCOPED_TRACE(c.pszName);
		std::error_code ec;
		fs::remove(UserFile(), ec);
		const auto aryBook = MakeBook(kBook, "T");
		std::unique_ptr<CTaskRecord> pPushed(NewTestRecord(c.pszPushed, 1, c.nSetTime, "A1", 0));
		pPushed->strRawSettingData = "pushed";
		pPushed->strRawRuleData = "pushed rule";
		bool bPushed = false;
		m_host.m_fnConvertRawRuleData = [&](CTaskRecord* pRecord, CString*, CString*) -> BOOL {
			if (pRecord->strTaskID == c.pszAskedWhen && !bPushed)
			{
				bPushed = true;
				m_host.Push(1, { pPushed.get() });
			}
			return FALSE;
		};
		ViewPtr pView = OpenView();
		ASSERT_TRUE(pView);
		PushBook(m_host, aryBook);
		pView->ReloadAccounts(FALSE);
		m_host.m_fnConvertRawRuleData = nullptr;
		EXPECT_TRUE(bPushed);

		// The list after the push, newest first, as the view lists it.
		std::vector<std::pair<__time32_t, Rec>> aryList;
		for (const auto& p : aryBook)
			if (p->strTaskID != c.pszPushed)
				aryList.push_back({ p->nSetTime, { (LPCTSTR)p->strRuleID, (LPCTSTR)p->strRawSettingData, (LPCTSTR)p->strRawRuleData } });
		aryList.push_back({ pPushed->nSetTime, { (LPCTSTR)pPushed->strRuleID, "pushed", "pushed rule" } });
		std::stable_sort(aryList.begin(), aryList.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
		std::vector<Rec> aryExpected;
		for (const auto& e : aryList)
			aryExpected.push_back(e.second);
		pView->ReloadAccounts(TRUE);
		EXPECT_EQ(Loaded(pView.get()), aryExpected);
	}
}

}  // namespace
}  // namespace taskfile
