// Both views showing the demo terminal's book (a few hundred tasks under three
// accounts, two months of history day files) meet nothing the platform leaves
// unported: the FIXME channel stays silent from loading the module, through
// the push of the book, the history range, painting, a resize and a sort, to
// unloading it.
#include "DemoMarket.h"
#include "RecordingHost.h"

#include <afxwin.h>
#include <objbase.h>
#include <xtpreport.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs once per reported message. pContext is the vector given to VtSetFixmeHook, and push_back
// copies the text into a std::string, so nothing depends on pszWhat outliving the call.
void CollectFixme(const char* pszWhat, void* pContext)
{
	static_cast<std::vector<std::string>*>(pContext)->push_back(pszWhat);
}

// Finds the view's grid by its control ID and returns it as an MFC object, or NULL when no
// permanent CWnd or no report control stands behind the handle. The callers assert on that.
CXTPReportControl* GridOf(ITradeView* pView)
{
	HWND hGrid = ::GetDlgItem(pView->GetViewHwnd(), 1001);
	// MFC keeps its handle maps per module state. The view's first word is its vtable pointer, an
	// address inside the module that built the view, so it leads to that module's state. Without
	// the switch, FromHandlePermanent would search the test program's own map.
	AFX_MAINTAIN_STATE2 state(::AfxGetModuleStateFor(::VtInstanceFromAddress(*(void**)pView)));
	return DYNAMIC_DOWNCAST(CXTPReportControl, CWnd::FromHandlePermanent(hGrid));
}

TEST(DemoBook, BothViewsShowItWithoutMeetingAnythingUnported)
{
	std::vector<std::string> aryFixme;
	// Hooked before the module is loaded, so messages from its loading are collected too.
	VT_FIXME_HOOK pfnOld = ::VtSetFixmeHook(&CollectFixme, &aryFixme);
	::CoInitialize(NULL);
	char szTemplate[] = "/tmp/vt-demo-fixme-XXXXXX";
	fs::path dir = ::mkdtemp(szTemplate);
	::VtSetCurrentTime(1797905700);   // 2026-12-22 10:15:00 in Taipei
	{
		CDemoMarket market(1);
		CRecordingHost host;
		ASSERT_TRUE(host.Load(VT_MODULE_PATH, dir.string()));
		for (const DemoAccount& a : DemoAccounts())
			host.m_aryAccounts.push_back({ 1, a.strID, a.strID + " " + a.strName, "", "" });
		const __time32_t nNow = ::VtGetCurrentTime();
		const fs::path userFolder = dir / "user" / "VTrade" / host.m_strUserID;
		fs::create_directories(userFolder);
		ASSERT_GT(WriteDemoHistory(market, userFolder.string(), nNow, 60), 0);

		ITradeView* pCurrent = host.GetTradeView();
		ASSERT_NE(pCurrent, nullptr);
		ASSERT_FALSE(host.m_arySinks.empty());
		// Taken between the two Get calls, so the last sink is still the one present after the
		// current view was made and before the history view was asked for.
		ITradeViewSink* pSink = host.m_arySinks.back();
		ITradeView* pHistory = host.GetHisTradeView();
		ASSERT_NE(pHistory, nullptr);

		std::vector<DemoRule> aryRules = MakeDemoBook(market, 300, nNow);
		// aryOwned owns the records and aryBook only points at them. Growing aryOwned moves the
		// unique_ptrs, not the records, so the raw pointers stay valid.
		std::vector<std::unique_ptr<CTaskRecord>> aryOwned;
		std::vector<CTaskRecord*> aryBook;
		for (size_t i = 0; i < aryRules.size(); i++)
		{
			std::string strName;
			for (const DemoAccount& a : DemoAccounts())
				if (a.strID == aryRules[i].strAccount)
					strName = a.strName;
			aryOwned.emplace_back(NewDemoTask(aryRules[i], market, aryRules[i].nSetTime, strName));
			// Three tasks in every ten are marked as running: i = 0, 1, 2, then 10, 11, 12 and so
			// on, 90 out of 300.
			if (i % 10 < 3)
			{
				aryOwned.back()->nStatus = 1;
				aryOwned.back()->strStatus = "監控中";
			}
			aryBook.push_back(aryOwned.back().get());
		}

		// Shown, and their set-up's queries answered, before the book comes.
		HWND hMain = host.GetWindow();
		::MoveWindow(hMain, 0, 0, 1280, 800, TRUE);
		::MoveWindow(pCurrent->GetViewHwnd(), 0, 0, 1280, 400, TRUE);
		::MoveWindow(pHistory->GetViewHwnd(), 0, 400, 1280, 400, TRUE);
		::ShowWindow(pCurrent->GetViewHwnd(), SW_SHOW);
		::ShowWindow(pHistory->GetViewHwnd(), SW_SHOW);
		::ShowWindow(hMain, SW_SHOW);
		// Pumps until a round handles nothing. The limit of 50 keeps a view that goes on posting
		// messages from hanging the test.
		for (int i = 0; i < 50 && host.Pump() > 0; i++)
		{
		}
		host.Push(6, aryBook, pSink);
		host.Pump();
		// The history's widest range, as a trader picks it.
		HWND hRange = ::GetDlgItem(pHistory->GetViewHwnd(), 1002);
		ASSERT_NE(hRange, nullptr);
		// The last entry has index count - 1. CB_SETCURSEL sends no notification to the parent, so
		// the CBN_SELCHANGE a user's pick would cause is sent by hand.
		int nRanges = (int)::SendMessage(hRange, CB_GETCOUNT, 0, 0);
		::SendMessage(hRange, CB_SETCURSEL, nRanges - 1, 0);
		::SendMessage(pHistory->GetViewHwnd(), WM_COMMAND, MAKEWPARAM(1002, CBN_SELCHANGE), (LPARAM)hRange);
		host.Pump();
		::RedrawWindow(hMain, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);

		CXTPReportControl* pCurrentGrid = GridOf(pCurrent);
		CXTPReportControl* pHistoryGrid = GridOf(pHistory);
		ASSERT_NE(pCurrentGrid, nullptr);
		ASSERT_NE(pHistoryGrid, nullptr);
		EXPECT_EQ(pCurrentGrid->GetRows()->GetCount(), (int)aryBook.size());
		EXPECT_GT(pHistoryGrid->GetRows()->GetCount(), 0);

		// Smaller, sorted by a column, and painted again.
		::MoveWindow(pCurrent->GetViewHwnd(), 0, 0, 700, 300, TRUE);
		::MoveWindow(pHistory->GetViewHwnd(), 0, 300, 700, 300, TRUE);
		{
			// Direct calls into the grid run MFC code of the module, so they need its state. The
			// braces restore the test's state before the next pump.
			AFX_MAINTAIN_STATE2 state(::AfxGetModuleStateFor(::VtInstanceFromAddress(*(void**)pCurrent)));
			pCurrentGrid->SetSortColumn(pCurrentGrid->GetColumns()->GetAt(3), TRUE);
			pCurrentGrid->Populate();
		}
		host.Pump();
		::RedrawWindow(hMain, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);

		// The views' code lives in the module, so they are released before it is unloaded.
		pCurrent->Release();
		pHistory->Release();
		host.Unload();
	}
	::VtUseSystemClock();
	fs::remove_all(dir);
	::CoUninitialize();
	::VtSetFixmeHook(pfnOld, nullptr);
	// The streamed part is evaluated only when the expectation fails, so front() is not called on
	// an empty vector.
	EXPECT_TRUE(aryFixme.empty()) << "first: " << aryFixme.front();
}

}  // namespace
