// The current-task view through the module's real boundary: the host kit
// loads the module with dlopen, pushes tasks through the registered sink and
// clicks the dialog and the grid at pixel points; the host's records show
// which commands the view sent.
//
// The grid is read from its window: the view's control 1001 is looked up in
// the module's handle map (with the module's state current) and read through
// the kit's interface; the module's own row and item classes are read by
// their layout only (their headers), never by calling into the module.
#include "ModuleFixture.h"

#include <objbase.h>
#include <xtpkit.h>
#include <vt_surface.h>

#include "../../grid/DatRecItems.h"
#include "../../grid/DatReportRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <set>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// 2026-12-22 10:15:00 in Taipei: the fixture's clock.
const __time32_t kNow = kFixedNow;
// The update type of an ordinary push from the host.
const int kPush = 1;

struct Task
{
	const char* pszID;
	int nStatus = 0;
	__time32_t nSetTime = kNow - 3600;
	const char* pszAcc = "A1";
	int nAccType = 0;     // kind 1, as account A1
	const char* pszProd1 = "";
	const char* pszProd2 = "";
};

std::unique_ptr<CTaskRecord> MakeRecord(const Task& t)
{
	std::unique_ptr<CTaskRecord> p(NewTestRecord(t.pszID, t.nStatus, t.nSetTime, t.pszAcc, t.nAccType));
	p->m_strProd1 = t.pszProd1;
	p->m_strProd2 = t.pszProd2;
	return p;
}

// The module's row and button classes are read by their layout alone: the
// test does not link the module, so their type information is not at hand
// for the sanitizer's checks of casts and member access.
#define NO_VPTR_CHECK __attribute__((no_sanitize("vptr")))

NO_VPTR_CHECK std::string TaskIDOf(CXTPReportRecord* pRecord)
{
	return (LPCTSTR) static_cast<CDatReportRecord*>(pRecord)->m_strTaskID;
}

NO_VPTR_CHECK std::pair<COLORREF, COLORREF> RowColorsOf(CXTPReportRecord* pRecord)
{
	CDatReportRecord* p = static_cast<CDatReportRecord*>(pRecord);
	return { p->m_clrEvenRow, p->m_clrOddRow };
}

NO_VPTR_CHECK CItemButton* ButtonOf(CXTPReportRecordItem* pItem, int nButton)
{
	CPtrArray* pList = static_cast<CDatRecItemButtonText*>(pItem)->m_pButtons;
	return (CItemButton*)pList->GetAt(nButton);
}

struct BoxCall
{
	std::string strText;
	std::string strCaption;
	UINT uType;
	HWND hOwner;
	size_t nHostCallsBefore;   // how many host calls had been made when the box came up
};

struct MenuCall
{
	std::vector<std::pair<UINT, std::string>> aryItems;
	UINT uFlags;
	int x;
	int y;
	HWND hOwner;
};

class CurViewTest : public ModuleFixture
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(ModuleFixture::SetUp());
		m_host.m_aryAccounts = { { 1, "A1", "帳號一", "r1", "r2" }, { 2, "A2", "帳號二", "r3", "r4" } };
		::VtSetMessageBoxAnswerer(&CurViewTest::AnswerBox, this);
		::VtSetPopupMenuAnswerer(&CurViewTest::AnswerMenu, this);
	}

	void TearDown() override
	{
		if (m_pView != nullptr)
			m_pView->Release();
		m_pView = nullptr;
		::VtSetMessageBoxAnswerer(nullptr, nullptr);
		::VtSetPopupMenuAnswerer(nullptr, nullptr);
		ModuleFixture::TearDown();
	}

	static int AnswerBox(HWND hOwner, const char* pszText, const char* pszCaption, UINT uType, void* pCtx)
	{
		CurViewTest* pThis = (CurViewTest*)pCtx;
		pThis->m_aryBoxes.push_back({ pszText, pszCaption != nullptr ? pszCaption : "", uType, hOwner,
		                              pThis->m_host.m_aryCalls.size() });
		if (pThis->m_fnDuringBox)
			pThis->m_fnDuringBox();
		return IDOK;
	}

	static UINT AnswerMenu(HMENU hMenu, UINT uFlags, int x, int y, HWND hOwner, void* pCtx)
	{
		CurViewTest* pThis = (CurViewTest*)pCtx;
		MenuCall call{ {}, uFlags, x, y, hOwner };
		for (int i = 0; i < ::GetMenuItemCount(hMenu); i++)
		{
			char szText[64] = { 0 };
			::GetMenuString(hMenu, i, szText, sizeof(szText), MF_BYPOSITION);
			call.aryItems.emplace_back(::GetMenuItemID(hMenu, i), szText);
		}
		pThis->m_aryMenus.push_back(call);
		return pThis->m_nMenuAnswer;
	}

	// Creates the view, shows it and runs the query that its set-up posted.
	void Open()
	{
		m_pView = m_host.GetTradeView();
		ASSERT_NE(m_pView, nullptr);
		m_hView = m_pView->GetViewHwnd();
		ASSERT_TRUE(::IsWindow(m_hView));
		::ShowWindow(m_hView, SW_SHOW);
		m_host.Pump();
		// The view object's table of operations lies in the module.
		m_pModuleState = ::AfxGetModuleStateFor(::VtInstanceFromAddress(*(void**)m_pView));
		ASSERT_NE(Grid(), nullptr);
	}

	void Close()
	{
		m_pView->Release();
		m_pView = nullptr;
	}

	CXTPReportControl* Grid() const
	{
		AFX_MAINTAIN_STATE2 state(m_pModuleState);
		return DYNAMIC_DOWNCAST(CXTPReportControl, CWnd::FromHandlePermanent(::GetDlgItem(m_hView, 1001)));
	}

	int Push(std::initializer_list<Task> tasks, int nType = kPush) { return Push(std::vector<Task>(tasks), nType); }
	int Push(const std::vector<Task>& tasks, int nType = kPush)
	{
		std::vector<std::unique_ptr<CTaskRecord>> aryOwned;
		std::vector<CTaskRecord*> aryRecords;
		for (const Task& t : tasks)
		{
			aryOwned.push_back(MakeRecord(t));
			aryRecords.push_back(aryOwned.back().get());
		}
		// The records are lent: they die right after the call.
		return m_host.Push(nType, aryRecords);
	}

	int RowCount() const { return Grid()->GetRows()->GetCount(); }

	CXTPReportRecord* RowRecord(int nRow) const
	{
		return Grid()->GetRows()->GetAt(nRow)->GetRecord();
	}

	// Task IDs of the rows, top to bottom.
	std::vector<std::string> Rows() const
	{
		std::vector<std::string> aryIDs;
		for (int i = 0; i < RowCount(); i++)
			aryIDs.push_back(TaskIDOf(RowRecord(i)));
		return aryIDs;
	}

	std::string Cell(int nRow, int nColumn) const
	{
		CXTPReportRecordItem* pItem = RowRecord(nRow)->GetItem(nColumn);
		return pItem != nullptr ? (LPCTSTR)pItem->GetCaption(nullptr) : "<none>";
	}

	std::vector<bool> Checked() const
	{
		std::vector<bool> ary;
		for (int i = 0; i < RowCount(); i++)
			ary.push_back(RowRecord(i)->GetItem(0)->IsChecked());
		return ary;
	}

	CItemButton* Button(int nRow, int nColumn, int nButton) const
	{
		CXTPReportRecordItem* pItem = RowRecord(nRow)->GetItem(nColumn);
		EXPECT_STREQ(pItem->GetRuntimeClass()->m_lpszClassName, "CDatRecItemButtonText");
		return ButtonOf(pItem, nButton);
	}

	// "+" for an enabled button, "-" for a disabled one: 刪 啟 停 then 代入.
	std::string ButtonStates(int nRow) const
	{
		std::string str;
		for (int i = 0; i < 3; i++)
			str += Button(nRow, 1, i)->m_bEnabled ? "+" : "-";
		return str + (Button(nRow, 2, 0)->m_bEnabled ? "+" : "-");
	}

	// Input at points of the host's top-level window.
	void ClickHost(POINT pt)
	{
		::VtInjectMouse(m_host.GetWindow(), WM_LBUTTONDOWN, pt.x, pt.y, MK_LBUTTON);
		m_host.Pump();
		::VtInjectMouse(m_host.GetWindow(), WM_LBUTTONUP, pt.x, pt.y, 0);
		m_host.Pump();
	}

	void ClickIn(HWND hWnd, POINT pt)
	{
		::MapWindowPoints(hWnd, m_host.GetWindow(), &pt, 1);
		ClickHost(pt);
	}

	HWND GridHwnd() const { return ::GetDlgItem(m_hView, 1001); }

	// A real click on an in-cell button; the buttons know their places once drawn.
	void ClickButton(int nRow, int nColumn, int nButton)
	{
		m_host.Pump();
		CRect rc = Button(nRow, nColumn, nButton)->m_rcButton;
		ASSERT_FALSE(rc.IsRectEmpty());
		ClickIn(GridHwnd(), rc.CenterPoint());
	}

	void ClickCheckBox(int nRow)
	{
		m_host.Pump();
		CRect rc = RowRecord(nRow)->GetItem(0)->GetCheckboxRect();
		ASSERT_FALSE(rc.IsRectEmpty());
		ClickIn(GridHwnd(), rc.CenterPoint());
	}

	void ClickHeader(int nColumn)
	{
		m_host.Pump();
		CRect rc = Grid()->GetColumns()->Find(nColumn)->GetRect();
		ASSERT_FALSE(rc.IsRectEmpty());
		ClickIn(GridHwnd(), rc.CenterPoint());
	}

	void ClickControl(int nID)
	{
		HWND hCtrl = ::GetDlgItem(m_hView, nID);
		ASSERT_NE(hCtrl, nullptr);
		CRect rc;
		::GetClientRect(hCtrl, &rc);
		ClickIn(hCtrl, rc.CenterPoint());
	}

	// Selects an account the way the combo reports a choice to its dialog.
	void SelectAccount(int nIndex)
	{
		HWND hCombo = ::GetDlgItem(m_hView, 1002);
		::SendMessage(hCombo, CB_SETCURSEL, nIndex, 0);
		::SendMessage(m_hView, WM_COMMAND, MAKEWPARAM(1002, CBN_SELCHANGE), (LPARAM)hCombo);
	}

	std::vector<std::string> ComboItems() const
	{
		HWND hCombo = ::GetDlgItem(m_hView, 1002);
		std::vector<std::string> ary;
		int nCount = (int)::SendMessage(hCombo, CB_GETCOUNT, 0, 0);
		for (int i = 0; i < nCount; i++)
		{
			char szText[300] = { 0 };
			::SendMessage(hCombo, CB_GETLBTEXT, i, (LPARAM)szText);
			ary.push_back(szText);
		}
		return ary;
	}

	void Query(const char* pszStock)
	{
		::SetWindowText(::GetDlgItem(m_hView, 1105), pszStock);
		ClickControl(1101);
	}

	std::string StockText() const
	{
		char szText[100] = { 0 };
		::GetWindowText(::GetDlgItem(m_hView, 1105), szText, sizeof(szText));
		return szText;
	}

	// The host calls among the commands, in order, with their arguments.
	std::vector<std::string> Commands() const
	{
		static const char* s_aszCommands[] = { "StartTasks", "StopTasks", "DeleteTasks", "PrepareStartTasks",
		                                       "ApplyTaskRule", "CheckAccountRight" };
		std::vector<std::string> ary;
		for (const HostCall& call : m_host.m_aryCalls)
		{
			for (const char* psz : s_aszCommands)
			{
				if (call.strOp != psz)
					continue;
				std::string str = call.strOp + "(";
				for (size_t i = 0; i < call.aryArgs.size(); i++)
					str += (i > 0 ? "|" : "") + call.aryArgs[i];
				ary.push_back(str + ")");
			}
		}
		return ary;
	}

	bool Logged(const std::string& strLine) const
	{
		for (const auto& line : m_host.m_aryLog)
			if (line.second == strLine)
				return true;
		return false;
	}

	fs::path UserFolder() const { return m_dir / "user" / "VTrade" / m_host.m_strUserID; }

	ITradeView* m_pView = nullptr;
	HWND m_hView = nullptr;
	AFX_MODULE_STATE* m_pModuleState = nullptr;
	std::vector<BoxCall> m_aryBoxes;
	std::vector<MenuCall> m_aryMenus;
	UINT m_nMenuAnswer = 0;
	std::function<void()> m_fnDuringBox;   // what the host does while a box is up
};

using Ids = std::vector<std::string>;
using Calls = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Task list order and the grid in step

TEST_F(CurViewTest, NewestFirstEqualTimesLaterArrivalFirstAndTheFocusFollows)
{
	Open();
	EXPECT_EQ(m_host.CountCalls("RequestTaskRecs"), 1u);

	struct Step { Task task; Ids rows; int nFocused; };
	const Step aSteps[] = {
		{ { "A", 0, 100 }, { "A" }, 0 },
		{ { "B", 0, 300 }, { "B", "A" }, 0 },
		{ { "C", 0, 200 }, { "B", "C", "A" }, 1 },
		{ { "D", 0, 200 }, { "B", "D", "C", "A" }, 1 },   // same time as C, arrives later
		{ { "E", 0, 50 }, { "B", "D", "C", "A", "E" }, 4 },
		{ { "F", 0, 300 }, { "F", "B", "D", "C", "A", "E" }, 0 },
	};
	for (const Step& s : aSteps)
	{
		SCOPED_TRACE(s.task.pszID);
		EXPECT_EQ(Push({ s.task }), 1);
		EXPECT_EQ(Rows(), s.rows);
		EXPECT_EQ(Grid()->GetFocusedRowIndex(), s.nFocused);
	}
}

TEST_F(CurViewTest, AnUpdateReplacesTheTaskInPlaceEvenWhenItsTimeChanged)
{
	Open();
	Push({ { "A", 0, 300 }, { "B", 0, 200 }, { "C", 0, 100 } });
	CXTPReportRecord* pRow = RowRecord(1);
	Grid()->SetFocusedRow(Grid()->GetRows()->GetAt(2));

	Task b{ "B", 1, 400 };
	std::unique_ptr<CTaskRecord> pB = MakeRecord(b);
	pB->strStatus = "執行中";
	pB->nSendCount = 3;
	m_host.Push(kPush, { pB.get() });

	EXPECT_EQ(Rows(), (Ids{ "A", "B", "C" }));
	EXPECT_EQ(RowRecord(1), pRow);                  // the same row, refilled
	EXPECT_EQ(Cell(1, 3), "執行中");
	EXPECT_EQ(Cell(1, 14), "3");
	EXPECT_EQ(ButtonStates(1), "--++");             // now executing
	EXPECT_EQ(Grid()->GetFocusedRowIndex(), 2);     // refilling does not move the focus

	// The list kept B in its place too: a new task at time 250 goes before
	// the first task that is not later, which is C, not B (now 400).
	Push({ { "N", 0, 250 } });
	EXPECT_EQ(Rows(), (Ids{ "A", "B", "N", "C" }));
}

TEST_F(CurViewTest, TasksFilteredOutKeepTheirPlaceInTheListWithoutARow)
{
	Open();
	// Account 9 is not one of the host's accounts.
	Push({ { "X", 0, 300, "9" }, { "V1", 0, 100 }, { "V2", 0, 200 } });
	EXPECT_EQ(Rows(), (Ids{ "V2", "V1" }));
	Push({ { "V3", 0, 400 }, { "V4", 0, 250 } });
	EXPECT_EQ(Rows(), (Ids{ "V3", "V4", "V2", "V1" }));

	// An update of the hidden task replaces its record and makes no row:
	// it is finished now, which 刪除已完成 finds in the list.
	Push({ { "X", 8, 300, "9" } });
	EXPECT_EQ(Rows(), (Ids{ "V3", "V4", "V2", "V1" }));
	ClickControl(1007);
	EXPECT_EQ(Commands(), (Calls{ "DeleteTasks(X)" }));
}

// An update that moves a shown task to an account that is not chosen takes
// its row out (two pushes, and twice in one batch); choosing its account
// shows it again with its new state.
TEST_F(CurViewTest, AnUpdateUnderAnotherAccountTakesTheRowOut)
{
	Open();
	SelectAccount(1);  // A1
	Push({ { "K", 0, 300 }, { "T", 0, 200 } });
	ASSERT_EQ(Rows(), (Ids{ "K", "T" }));

	Push({ { "T", 1, 200, "A2", 1 } });
	m_host.Pump();
	EXPECT_EQ(Rows(), (Ids{ "K" }));

	Push({ { "U", 0, 100 }, { "U", 1, 100, "A1", 4 } });
	m_host.Pump();
	EXPECT_EQ(Rows(), (Ids{ "K" }));

	SelectAccount(2);  // A2
	EXPECT_EQ(Rows(), (Ids{ "T" }));
	EXPECT_EQ(ButtonStates(0), "--++");
	SelectAccount(0);
	EXPECT_EQ(Rows(), (Ids{ "K", "T", "U" }));
}

// Random pushes of new tasks, runs of updates of held ones (the view finds
// their rows by ID, by walking the rows or by its map of them), updates that
// move a task to another account, finished tasks taken out, account changes
// and a sort by a column, checked after every step against a model of the
// list: newest first, a task of equal time in front, an update in place, a
// row for every task the chosen account shows, in list order (once the grid
// is sorted, the same rows in any order).
TEST_F(CurViewTest, RowsStayInStepWithTheListThroughRandomPushesUpdatesAndFilters)
{
	struct MTask { std::string strID; __time32_t nSetTime; bool bA2; int nVersion; bool bRow; };
	std::vector<MTask> aryList;
	int nAccount = 0;  // combo item: 0 all, 1 A1, 2 A2
	auto fnShown = [&](const MTask& t) { return nAccount == 0 || (nAccount == 2) == t.bA2; };
	auto fnPush = [&](MTask& t, int nType) {
		std::unique_ptr<CTaskRecord> p(NewTestRecord(t.strID.c_str(), 0, t.nSetTime, t.bA2 ? "A2" : "A1", t.bA2 ? 1 : 0));
		p->nSendCount = t.nVersion;
		m_host.Push(nType, { p.get() });
	};

	Open();
	std::mt19937 rng(20261222);
	int nSerial = 0;
	bool bSorted = false;
	for (int nStep = 0; nStep < 400; nStep++)
	{
		SCOPED_TRACE(nStep);
		int nOp = (int)(rng() % 20);
		if (aryList.empty() || nOp < 6)
		{
			MTask t{ "N" + std::to_string(nSerial++), kNow - (__time32_t)(rng() % 40), rng() % 3 == 0, 0, false };
			t.bRow = fnShown(t);
			size_t nPos = 0;
			while (nPos < aryList.size() && aryList[nPos].nSetTime > t.nSetTime)
				nPos++;
			aryList.insert(aryList.begin() + (std::ptrdiff_t)nPos, t);
			fnPush(aryList[nPos], kPush);
		}
		else if (nOp < 14)
		{
			// A run of updates, last task first: the rows do not change.
			for (size_t i = aryList.size(); i-- > 0;)
			{
				if (rng() % 2 == 0)
					continue;
				aryList[i].nVersion++;
				fnPush(aryList[i], kPush);
			}
		}
		else if (nOp < 16)
		{
			MTask& t = aryList[rng() % aryList.size()];
			t.bA2 = !t.bA2;
			t.nVersion++;
			t.bRow = t.bRow && fnShown(t);  // a hidden task is not shown by an update
			fnPush(t, kPush);
		}
		else if (nOp < 18)
		{
			size_t i = rng() % aryList.size();
			fnPush(aryList[i], TASKREC_UPDATE_FINISHED);
			aryList.erase(aryList.begin() + (std::ptrdiff_t)i);
		}
		else if (nOp < 19 || nStep < 300)
		{
			nAccount = (int)(rng() % 3);
			SelectAccount(nAccount);
			for (MTask& t : aryList)
				t.bRow = fnShown(t);
		}
		else
		{
			ClickHeader(14);  // by 已送出; a second click reverses
			bSorted = true;
		}
		m_host.Pump();

		std::vector<std::string> aryWant, aryShown;
		for (const MTask& t : aryList)
			if (t.bRow)
				aryWant.push_back(t.strID + ":" + std::to_string(t.nVersion));
		for (int i = 0; i < RowCount(); i++)
			aryShown.push_back(TaskIDOf(RowRecord(i)) + ":" + Cell(i, 14));
		if (bSorted)
		{
			std::sort(aryWant.begin(), aryWant.end());
			std::sort(aryShown.begin(), aryShown.end());
		}
		ASSERT_EQ(aryShown, aryWant);
	}
	EXPECT_TRUE(bSorted);
}

// Once the trader has sorted the view by a header click, pushes of new
// tasks, updates of held ones and finished tasks keep the rows where a sort
// made afresh puts them: after every push the rows, the focused task and
// the checked-row selection are read, the header is clicked twice (the
// other direction, then back, each a sort of all rows) and must show the
// same.
TEST_F(CurViewTest, PushesIntoASortedViewGiveTheRowsOfAFreshSort)
{
	struct MTask { std::string strID; __time32_t nSetTime; int nVersion; };
	std::vector<MTask> aryList;
	auto fnPush = [&](const MTask& t, int nType) {
		std::unique_ptr<CTaskRecord> p(NewTestRecord(t.strID.c_str(), 0, t.nSetTime, "A1", 0));
		p->nSendCount = t.nVersion;
		m_host.Push(nType, { p.get() });
	};
	auto fnState = [&] {
		std::string s;
		for (int i = 0; i < RowCount(); i++)
			s += TaskIDOf(RowRecord(i)) + (Grid()->GetRows()->GetAt(i)->IsSelected() ? "*" : "") + " ";
		CXTPReportRow* pFocused = Grid()->GetFocusedRow();
		return s + "focus " + (pFocused != nullptr ? TaskIDOf(pFocused->GetRecord()) : "-");
	};

	Open();
	std::mt19937 rng(20261225);
	int nSerial = 0;
	for (int i = 0; i < 30; i++)
	{
		aryList.push_back({ "B" + std::to_string(nSerial++), kNow - (__time32_t)(rng() % 20), (int)(rng() % 5) });
		fnPush(aryList.back(), kPush);
	}
	m_host.Pump();
	int nColumn = 5;  // 設定時間: times to the second, many equal
	ClickHeader(nColumn);
	for (int nStep = 0; nStep < 120; nStep++)
	{
		SCOPED_TRACE(nStep);
		int nOp = (int)(rng() % 10);
		if (nOp < 4)
		{
			aryList.push_back({ "N" + std::to_string(nSerial++), kNow - (__time32_t)(rng() % 20), (int)(rng() % 5) });
			fnPush(aryList.back(), kPush);
		}
		else if (nOp < 8)
		{
			MTask& t = aryList[rng() % aryList.size()];
			t.nVersion = (int)(rng() % 5);
			fnPush(t, kPush);
		}
		else if (nOp < 9 && aryList.size() > 2)
		{
			size_t i = rng() % aryList.size();
			fnPush(aryList[i], TASKREC_UPDATE_FINISHED);
			aryList.erase(aryList.begin() + (std::ptrdiff_t)i);
		}
		else
		{
			nColumn = nColumn == 5 ? 14 : 5;  // 已送出: changed by the updates
			ClickHeader(nColumn);
		}
		m_host.Pump();
		ASSERT_EQ(RowCount(), (int)aryList.size());
		std::string strPushed = fnState();
		ClickHeader(nColumn);
		ClickHeader(nColumn);
		m_host.Pump();
		ASSERT_EQ(fnState(), strPushed);
	}
}

TEST_F(CurViewTest, RemoveTaskRecMessageRemovesTheTaskAndFreesTheRecord)
{
	Open();
	Push({ { "A", 0, 300 }, { "B", 0, 200 }, { "C", 8, 100 } });

	// The host gives the record up with the message; the view frees it.
	CTaskRecord* pGone = NewTestRecord("B", 0, 0);
	EXPECT_EQ(::SendMessage(m_hView, WM_REMOVE_TASKREC, 0, (LPARAM)pGone), 1);
	EXPECT_EQ(Rows(), (Ids{ "A", "C" }));

	CTaskRecord* pUnknown = NewTestRecord("NOPE", 0, 0);
	EXPECT_EQ(::SendMessage(m_hView, WM_REMOVE_TASKREC, 0, (LPARAM)pUnknown), 1);
	EXPECT_EQ(Rows(), (Ids{ "A", "C" }));
	EXPECT_EQ(::SendMessage(m_hView, WM_REMOVE_TASKREC, 0, 0), 1);

	// B is gone from the list as well: pushing it again makes a new row at
	// its place by time.
	Push({ { "B", 0, 200 } });
	EXPECT_EQ(Rows(), (Ids{ "A", "B", "C" }));
	EXPECT_EQ(m_host.CountCalls("DeleteTasks"), 0u);
}

TEST_F(CurViewTest, UpdateTypeFiveRemovesTheTasksAndANullArrayIsTraced)
{
	Open();
	Push({ { "A", 0, 300 }, { "B", 0, 200 } });
	Push({ { "B" }, { "NOPE" } }, TASKREC_UPDATE_FINISHED);
	EXPECT_EQ(Rows(), (Ids{ "A" }));

	m_host.m_aryLog.clear();
	CPtrArray* pNull = nullptr;
	EXPECT_EQ(m_host.m_arySinks.back()->UpdateTaskRecs(kPush, pNull), 0);
	EXPECT_TRUE(Logged("CTaskViewBase::UpdateTaskRecs pAry == NULL"));
}

// A batch of finished tasks takes each given task once, ignores IDs it does
// not hold, takes tasks that have no row from the list only, and leaves the
// rest in their order, rows and list (the list as the task file shows it).
TEST_F(CurViewTest, AFinishedBatchTakesEachGivenTaskOnceAndKeepsTheRestInOrder)
{
	struct CASE
	{
		const char* pszCase;
		std::vector<int> aryGiven;  // tasks given, by number; -1: an ID no task has
	};
	const CASE aCases[] = {
		{ "a few (one by one)", { 5, 0, 5, 17, 12, 39, 24, 3, -1, 31, 31, 20 } },
		{ "many (in one pass)", { 5, 0, 5, 17, 12, 39, 24, 3, -1, 31, 31, 20, 1, 2, 4, 7, 9, 11, 13, 38, 37, 36, 6, 6, 8 } },
	};
	std::vector<std::string> aryIDs;
	for (int i = 0; i < 40; i++)
		aryIDs.push_back("T" + std::to_string(i));
	for (const CASE& c : aCases)
	{
		SCOPED_TRACE(c.pszCase);
		std::error_code ec;
		fs::remove(UserFolder() / "TaskRecord.xml", ec);  // the first case's file
		Open();
		std::vector<Task> aryTasks;
		for (int i = 0; i < 40; i++)  // T3, T10, T17, ... have no row
			aryTasks.push_back({ aryIDs[(size_t)i].c_str(), 0, (__time32_t)(5000 - 10 * i), i % 7 == 3 ? "9" : "A1" });
		Push(aryTasks);

		std::vector<Task> aryGone;
		std::set<int> setGone;
		for (int i : c.aryGiven)
		{
			aryGone.push_back({ i < 0 ? "NOPE" : aryIDs[(size_t)i].c_str() });
			setGone.insert(i);
		}
		Push(aryGone, TASKREC_UPDATE_FINISHED);

		Ids aryRows, aryList;
		for (int i = 0; i < 40; i++)
		{
			if (setGone.count(i))
				continue;
			aryList.push_back(aryIDs[(size_t)i]);
			if (i % 7 != 3)
				aryRows.push_back(aryIDs[(size_t)i]);
		}
		EXPECT_EQ(Rows(), aryRows);

		Close();
		std::string strText = ReadTestFile(UserFolder() / "TaskRecord.xml");
		Ids aryInFile;
		for (size_t nAt = strText.find("strRuleID='R-"); nAt != std::string::npos;
		     nAt = strText.find("strRuleID='R-", nAt + 1))
			aryInFile.push_back(strText.substr(nAt + 13, strText.find('\'', nAt + 13) - nAt - 13));
		EXPECT_EQ(aryInFile, aryList);
	}
}

// ---------------------------------------------------------------------------
// Rows by status

TEST_F(CurViewTest, RowsFollowTheStatus)
{
	struct Case { int nStatus; bool bCheckBox; const char* pszButtons; };
	const Case aCases[] = {
		{ 0, true, "++-+" },  { 1, true, "--++" },   { 4, true, "--++" },  { 5, true, "--++" },
		{ 12, true, "--++" }, { 2, false, "---+" },  { 16, false, "---+" }, { 8, false, "+--+" },
		{ 32, true, "++-+" },
	};
	Open();
	for (const Case& c : aCases)
	{
		SCOPED_TRACE(c.nStatus);
		std::string strID = "S" + std::to_string(c.nStatus);
		Push({ { strID.c_str(), c.nStatus, kNow } });
		ASSERT_EQ(Rows().front(), strID);
		CXTPReportRecordItem* pCheck = RowRecord(0)->GetItem(0);
		EXPECT_EQ(pCheck->HasCheckbox() != FALSE, c.bCheckBox);
		EXPECT_FALSE(pCheck->IsChecked());
		EXPECT_STREQ(pCheck->GetRuntimeClass()->m_lpszClassName,
		             c.bCheckBox ? "CDatRecItemCheck" : "CXTPReportRecordItemText");
		EXPECT_EQ(ButtonStates(0), c.pszButtons);
	}
	// A picture of every kind of row, for a person to look at.
	EXPECT_TRUE(::VtSaveWindowPng(m_hView, VT_TEST_OUTPUT_DIR "/curview_rows_by_status.png"));
}

TEST_F(CurViewTest, CellsShowTheTaskAndTheSetTimeOnTwoLines)
{
	Open();
	Task t{ "T1", 0, 1797837005 };  // 2026-12-21 15:10:05 in Taipei
	std::unique_ptr<CTaskRecord> p = MakeRecord(t);
	p->strStatus = "等待中";
	p->strAccount = "帳號一";
	p->strTouchProdID = "2330";
	p->strTYPE = "觸價";
	p->strTouchCond = ">=600";
	p->strTouchAct = "買進";
	p->strOrderProdID = "2317";
	p->strOrderCond = "市價";
	p->strPursuePrice = "2";
	p->strSeperate = "1/5";
	p->nSendCount = 7;
	m_host.Push(kPush, { p.get() });

	ASSERT_EQ(RowCount(), 1);
	const char* aszExpected[] = { "", "", "", "等待中", "帳號一", "2026/12/21\n15:10:05", "2330", "觸價", ">=600",
	                              "買進", "2317", "市價", "2", "1/5", "7" };
	ASSERT_EQ(RowRecord(0)->GetItemCount(), 15);
	for (int i = 0; i < 15; i++)
		EXPECT_EQ(Cell(0, i), aszExpected[i]) << "column " << i;
	EXPECT_EQ(Button(0, 1, 0)->m_strCaption, CString("刪"));
	EXPECT_EQ(Button(0, 1, 1)->m_strCaption, CString("啟"));
	EXPECT_EQ(Button(0, 1, 2)->m_strCaption, CString("停"));
	EXPECT_EQ(Button(0, 2, 0)->m_strCaption, CString("代入"));
	EXPECT_EQ(Button(0, 2, 0)->m_nID, 3);

	// Two-digit month, day and hour on the 24-hour clock.
	Push({ { "EARLY", 0, 1767553445 } });  // 2026-01-05 03:04:05 in Taipei
	EXPECT_EQ(Cell(1, 5), "2026/01/05\n03:04:05");
}

TEST_F(CurViewTest, ColumnsRowColoursAndBackgroundComeFromTheTableAndTheHost)
{
	m_host.m_mapColors = { { 4, RGB(10, 200, 30) }, { 47, RGB(250, 250, 240) }, { 46, RGB(220, 230, 250) } };
	Open();
	Calls aryColors;
	for (const HostCall& call : m_host.m_aryCalls)
		if (call.strOp == "GetColor")
			aryColors.push_back(call.aryArgs[0]);
	EXPECT_EQ(aryColors, (Calls{ "4", "47", "46" }));

	struct Column { const char* pszCaption; int nWidth; };
	const Column aColumns[] = {
		{ "", 20 },          { "", 60 },        { "", 40 },       { "狀態", 120 },
		{ "帳號", 150 },     { "設定時間", 120 }, { "觸發商品", 120 }, { "類型", 120 },
		{ "觸發條件", 120 }, { "觸發後", 120 },   { "交易商品", 120 }, { "交易條件", 120 },
		{ "追價（檔）", 120 }, { "拆單（數量/筆）", 120 }, { "已送出", 120 },
	};
	CXTPReportColumns* pColumns = Grid()->GetColumns();
	ASSERT_EQ(pColumns->GetCount(), 15);
	for (int i = 0; i < 15; i++)
	{
		SCOPED_TRACE(i);
		CXTPReportColumn* pColumn = pColumns->GetAt(i);
		EXPECT_EQ(pColumn->GetItemIndex(), i);
		EXPECT_EQ(pColumn->GetCaption(), CString(aColumns[i].pszCaption));
		EXPECT_EQ(pColumn->GetWidth(), aColumns[i].nWidth);
		EXPECT_TRUE(pColumn->IsVisible());
		EXPECT_EQ(pColumn->GetAlignment() & DT_WORDBREAK, DT_WORDBREAK);
	}

	Push({ { "A", 0, 300 }, { "B", 0, 200 } });
	for (int i = 0; i < 2; i++)
		EXPECT_EQ(RowColorsOf(RowRecord(i)), std::make_pair(RGB(250, 250, 240), RGB(220, 230, 250)));

	// The dialog's own background, left of the account combo.
	m_host.Pump();
	POINT pt = { 2, 2 };
	::MapWindowPoints(m_hView, m_host.GetWindow(), &pt, 1);
	const vt::Surface* pSurface = ::VtGetWindowSurface(m_host.GetWindow());
	ASSERT_NE(pSurface, nullptr);
	EXPECT_EQ(vt::ColorFromPixel(pSurface->At(pt.x, pt.y)), RGB(10, 200, 30));
}

TEST_F(CurViewTest, ARefilledRowStartsUncheckedAndAnAccountChangeRebuildsAllRows)
{
	Open();
	Push({ { "A", 0, 300 }, { "B", 0, 200 }, { "C", 1, 100 } });
	ClickCheckBox(0);
	ClickCheckBox(2);
	ASSERT_EQ(Checked(), (std::vector<bool>{ true, false, true }));
	Push({ { "C", 0, 100 } });
	EXPECT_EQ(Checked(), (std::vector<bool>{ true, false, false }));

	// Rebuilt rows are appended one by one: the focus ends on the first.
	Grid()->SetFocusedRow(Grid()->GetRows()->GetAt(2));
	SelectAccount(0);
	EXPECT_EQ(Rows(), (Ids{ "A", "B", "C" }));
	EXPECT_EQ(Checked(), (std::vector<bool>(3, false)));
	EXPECT_EQ(Grid()->GetFocusedRowIndex(), 0);
}

// ---------------------------------------------------------------------------
// In-cell buttons, clicked

TEST_F(CurViewTest, InCellButtonsSendTheirCommands)
{
	struct Case
	{
		const char* pszName;
		int nStatus;
		int nColumn;
		int nButton;
		Calls calls;
		bool bDisabledAfter;
	};
	const Case aCases[] = {
		{ "delete", 0, 1, 0, { "DeleteTasks(T)" }, true },
		{ "start", 0, 1, 1,
		  { "CheckAccountRight(r1|r2|A1|1|1)", "PrepareStartTasks(T)", "StartTasks(T)" }, true },
		{ "stop", 1, 1, 2, { "StopTasks(T)" }, true },
		{ "apply", 0, 2, 0, { "ApplyTaskRule(T|rule-T|setting-T)" }, false },
		{ "delete finished", 8, 1, 0, { "DeleteTasks(T)" }, true },
	};
	Open();
	for (const Case& c : aCases)
	{
		SCOPED_TRACE(c.pszName);
		Task t{ "T", c.nStatus, kNow };
		std::unique_ptr<CTaskRecord> p = MakeRecord(t);
		p->strRawRuleData = "rule-T";
		p->strRawSettingData = "setting-T";
		m_host.Push(kPush, { p.get() });
		m_host.ClearRecords();

		ClickButton(0, c.nColumn, c.nButton);
		EXPECT_EQ(Commands(), c.calls);
		EXPECT_EQ(Button(0, c.nColumn, c.nButton)->m_bEnabled == FALSE, c.bDisabledAfter);
		EXPECT_TRUE(m_aryBoxes.empty());
		Push({ { "T" } }, TASKREC_UPDATE_FINISHED);
	}
}

// A host push between the press and the release of an in-cell button moves
// the focus to the new row; the press must not stay behind in the old row,
// where a later click on another button would fire the pressed one.
TEST_F(CurViewTest, APushDuringAPressLeavesNoButtonPressed)
{
	Open();
	Push({ { "A", 0, kNow - 60 } });
	m_host.Pump();
	CPoint ptDelete = CRect(Button(0, 1, 0)->m_rcButton).CenterPoint();
	::MapWindowPoints(GridHwnd(), m_host.GetWindow(), &ptDelete, 1);
	::VtInjectMouse(m_host.GetWindow(), WM_LBUTTONDOWN, ptDelete.x, ptDelete.y, MK_LBUTTON);
	m_host.Pump();
	ASSERT_TRUE(Button(0, 1, 0)->m_bPressed);

	Push({ { "N", 0, kNow } });   // row 0 now, and focused
	::VtInjectMouse(m_host.GetWindow(), WM_LBUTTONUP, ptDelete.x, ptDelete.y, 0);
	m_host.Pump();
	ASSERT_EQ(Rows(), (Ids{ "N", "A" }));
	for (int nRow = 0; nRow < 2; nRow++)
		for (int i = 0; i < 3; i++)
			EXPECT_FALSE(Button(nRow, 1, i)->m_bPressed) << nRow << " " << i;

	m_host.ClearRecords();
	ClickButton(1, 1, 2);   // 停 of a waiting task: disabled
	EXPECT_TRUE(Commands().empty());
	ClickButton(1, 1, 1);   // 啟
	EXPECT_EQ(Commands(), (Calls{ "CheckAccountRight(r1|r2|A1|1|1)", "PrepareStartTasks(A)", "StartTasks(A)" }));
}

TEST_F(CurViewTest, DisabledInCellButtonsSendNothing)
{
	Open();
	Push({ { "RUN", 1, kNow }, { "DONE", 16, kNow - 1 } });
	m_host.ClearRecords();
	ClickButton(0, 1, 0);  // 刪 of an executing task
	ClickButton(0, 1, 1);  // 啟 of an executing task
	ClickButton(1, 1, 2);  // 停 of a finished task
	EXPECT_TRUE(Commands().empty());
	// The host's new state refills the row and brings the buttons back.
	ClickButton(0, 1, 2);
	EXPECT_EQ(Commands(), (Calls{ "StopTasks(RUN)" }));
	EXPECT_EQ(ButtonStates(0), "---+");
	Push({ { "RUN", 0, kNow } });
	EXPECT_EQ(ButtonStates(0), "++-+");
}

TEST_F(CurViewTest, StartRefusedByTheHostShowsMessage2025AndSendsNothing)
{
	// Two entries with the same ID: only the first is asked.
	m_host.m_aryAccounts = { { 1, "A1", "帳號一", "r1", "r2" }, { 1, "A1", "帳號一b", "x1", "x2" } };
	m_host.m_nAccountRight = 0;
	Open();
	Push({ { "T", 0, kNow } });
	m_host.ClearRecords();

	ClickButton(0, 1, 1);
	EXPECT_EQ(Commands(), (Calls{ "CheckAccountRight(r1|r2|A1|1|1)" }));
	ASSERT_EQ(m_aryBoxes.size(), 1u);
	EXPECT_EQ(m_aryBoxes[0].strText, "此筆資料之帳號已無權限，無法啟動");
	EXPECT_EQ(m_aryBoxes[0].strCaption, "訊息");
	EXPECT_EQ(m_aryBoxes[0].uType, 0x10030u);
	EXPECT_TRUE(Button(0, 1, 1)->m_bEnabled);

	// Any answer but exactly 1 refuses.
	m_host.m_nAccountRight = 2;
	ClickButton(0, 1, 1);
	EXPECT_EQ(m_aryBoxes.size(), 2u);
	EXPECT_EQ(m_host.CountCalls("StartTasks"), 0u);
}

TEST_F(CurViewTest, StartWithoutAMatchingAccountEntryShowsMessage2025)
{
	Open();
	Push({ { "T", 0, kNow } });
	// A reload that finds the host not ready empties the account list and
	// leaves the rows as they are.
	m_host.m_bReady = FALSE;
	m_pView->ReloadAccounts(TRUE);
	m_host.Pump();
	ASSERT_EQ(Rows(), (Ids{ "T" }));
	EXPECT_TRUE(ComboItems().empty());
	EXPECT_EQ(m_host.CountCalls("RequestTaskRecs"), 1u);   // no query this time
	m_host.ClearRecords();

	ClickButton(0, 1, 1);
	EXPECT_TRUE(Commands().empty());
	ASSERT_EQ(m_aryBoxes.size(), 1u);
	EXPECT_EQ(m_aryBoxes[0].strText, "此筆資料之帳號已無權限，無法啟動");
}

TEST_F(CurViewTest, StartOfATaskWithoutAccountIDAsksWithTheAllAccountsEntry)
{
	// An empty account ID is shown under all accounts and its lookup meets
	// the all-accounts entry first, whose texts are empty and kind 0.
	Open();
	Push({ { "T", 0, kNow, "" } });
	m_host.ClearRecords();
	ClickButton(0, 1, 1);
	EXPECT_EQ(Commands(), (Calls{ "CheckAccountRight(|||0|1)", "PrepareStartTasks(T)", "StartTasks(T)" }));
}

// ---------------------------------------------------------------------------
// The three commands on checked rows

TEST_F(CurViewTest, CommandsOnCheckedRowsLeaveOutTasksByStatusAndUncheckAfterwards)
{
	struct Case
	{
		const char* pszName;
		int nButton;
		std::vector<int> aryStatus;   // one task per status, checked, newest first
		Calls calls;
		std::vector<std::string> aryBoxes;
	};
	const Case aCases[] = {
		{ "start idle and running", 1008, { 0, 1, 32 }, { "PrepareStartTasks(T0,T2)", "StartTasks(T0,T2)" }, {} },
		{ "start only running", 1008, { 1, 4 }, { "PrepareStartTasks()", "StartTasks()" }, {} },
		{ "stop", 1005, { 0, 1, 4 }, { "StopTasks(T1,T2)" }, {} },
		{ "delete", 1006, { 1, 0 }, { "DeleteTasks(T1)" }, { "部分條件執行中, 無法刪除" } },
		{ "delete idle only", 1006, { 0, 32 }, { "DeleteTasks(T0,T1)" }, {} },
	};
	Open();
	for (const Case& c : aCases)
	{
		SCOPED_TRACE(c.pszName);
		for (size_t i = 0; i < c.aryStatus.size(); i++)
		{
			std::string strID = "T" + std::to_string(i);
			Push({ { strID.c_str(), c.aryStatus[i], (__time32_t)(kNow - (int)i) } });
		}
		for (size_t i = 0; i < c.aryStatus.size(); i++)
			ClickCheckBox((int)i);
		ASSERT_EQ(Checked(), std::vector<bool>(c.aryStatus.size(), true));
		m_host.ClearRecords();
		m_aryBoxes.clear();

		ClickControl(c.nButton);
		EXPECT_EQ(Commands(), c.calls);
		ASSERT_EQ(m_aryBoxes.size(), c.aryBoxes.size());
		for (size_t i = 0; i < c.aryBoxes.size(); i++)
		{
			EXPECT_EQ(m_aryBoxes[i].strText, c.aryBoxes[i]);
			// The command went out before the box.
			EXPECT_EQ(m_aryBoxes[i].nHostCallsBefore, m_host.m_aryCalls.size());
		}
		EXPECT_EQ(Checked(), std::vector<bool>(c.aryStatus.size(), false));

		std::vector<std::unique_ptr<CTaskRecord>> aryGone;
		std::vector<CTaskRecord*> ary;
		for (size_t i = 0; i < c.aryStatus.size(); i++)
		{
			aryGone.push_back(MakeRecord({ ("T" + std::to_string(i)).c_str() }));
			ary.push_back(aryGone.back().get());
		}
		m_host.Push(TASKREC_UPDATE_FINISHED, ary);
		ASSERT_EQ(RowCount(), 0);
	}
}

TEST_F(CurViewTest, HostPushesWhileTheDeleteMessageIsUpAreTakenAndRowsStillUnchecked)
{
	Open();
	Push({ { "RUN", 1, kNow }, { "IDLE", 0, kNow - 1 }, { "OTHER", 0, kNow - 2 } });
	ClickCheckBox(0);
	ClickCheckBox(1);
	ClickCheckBox(2);
	// The host reports the deleted tasks gone while the trader reads the box.
	m_fnDuringBox = [this]() { Push({ { "IDLE" }, { "OTHER" } }, TASKREC_UPDATE_FINISHED); };
	m_host.ClearRecords();
	ClickControl(1006);
	EXPECT_EQ(Commands(), (Calls{ "DeleteTasks(IDLE,OTHER)" }));
	ASSERT_EQ(m_aryBoxes.size(), 1u);
	EXPECT_EQ(m_aryBoxes[0].strText, "部分條件執行中, 無法刪除");
	EXPECT_EQ(Rows(), (Ids{ "RUN" }));
	EXPECT_EQ(Checked(), (std::vector<bool>{ false }));
}

TEST_F(CurViewTest, CommandsWithoutACheckedRowShowMessage2020AndSendNothing)
{
	Open();
	Push({ { "A", 0, kNow }, { "B", 1, kNow - 1 } });
	m_host.ClearRecords();
	for (int nButton : { 1008, 1005, 1006 })
	{
		SCOPED_TRACE(nButton);
		m_aryBoxes.clear();
		ClickControl(nButton);
		ASSERT_EQ(m_aryBoxes.size(), 1u);
		EXPECT_EQ(m_aryBoxes[0].strText, "請勾選條件");
		EXPECT_EQ(m_aryBoxes[0].strCaption, "訊息");
		EXPECT_EQ(m_aryBoxes[0].uType, 0x10030u);
		EXPECT_EQ(m_aryBoxes[0].hOwner, m_hView);
	}
	EXPECT_TRUE(Commands().empty());
}

// ---------------------------------------------------------------------------
// Select menu, header toggle, delete finished

TEST_F(CurViewTest, SelectMenuChecksAndUnchecksAllButFinishedRows)
{
	Open();
	Push({ { "IDLE", 0, kNow }, { "RUN", 1, kNow - 1 }, { "STOPPING", 2, kNow - 2 }, { "DONE", 8, kNow - 3 },
	       { "FAIL", 16, kNow - 4 } });

	m_nMenuAnswer = 2022;
	ClickControl(1009);
	ASSERT_EQ(m_aryMenus.size(), 1u);
	const MenuCall& menu = m_aryMenus[0];
	EXPECT_EQ(menu.aryItems, (std::vector<std::pair<UINT, std::string>>{ { 2022, "全部選取" }, { 2023, "全部取消" } }));
	EXPECT_EQ(menu.uFlags, 0x182u);
	EXPECT_EQ(menu.hOwner, m_hView);
	CRect rcButton;
	::GetWindowRect(::GetDlgItem(m_hView, 1009), &rcButton);
	EXPECT_EQ(menu.x, rcButton.left);
	EXPECT_EQ(menu.y, rcButton.bottom);
	// Status 2 has no box, but its item takes the checked state all the same.
	EXPECT_EQ(Checked(), (std::vector<bool>{ true, true, true, false, false }));

	// A cancelled menu changes nothing.
	m_nMenuAnswer = 0;
	ClickControl(1009);
	EXPECT_EQ(Checked(), (std::vector<bool>{ true, true, true, false, false }));

	m_nMenuAnswer = 2023;
	ClickControl(1009);
	EXPECT_EQ(Checked(), (std::vector<bool>(5, false)));
	EXPECT_EQ(m_aryMenus.size(), 3u);
	EXPECT_TRUE(Commands().empty());

	// A checked row without a box still goes into a following command.
	m_nMenuAnswer = 2022;
	ClickControl(1009);
	m_host.ClearRecords();
	ClickControl(1005);
	EXPECT_EQ(Commands(), (Calls{ "StopTasks(RUN,STOPPING)" }));
}

TEST_F(CurViewTest, CheckColumnHeaderTogglesAndTheMenuDoesNotChangeTheToggle)
{
	Open();
	Push({ { "A", 0, kNow }, { "B", 1, kNow - 1 }, { "C", 8, kNow - 2 } });
	const std::vector<bool> all{ true, true, false };
	const std::vector<bool> none(3, false);

	ClickHeader(0);
	EXPECT_EQ(Checked(), all);
	ClickHeader(0);
	EXPECT_EQ(Checked(), none);

	ClickHeader(0);                      // toggle: checked
	m_nMenuAnswer = 2023;
	ClickControl(1009);                  // the menu clears, the toggle stays
	EXPECT_EQ(Checked(), none);
	ClickHeader(0);                      // so the next header click unchecks
	EXPECT_EQ(Checked(), none);
	ClickHeader(0);
	EXPECT_EQ(Checked(), all);

	// Another column's header toggles nothing; a click on one box checks one row.
	ClickHeader(0);
	ClickHeader(3);
	EXPECT_EQ(Checked(), none);
	ClickCheckBox(1);
	EXPECT_EQ(Checked(), (std::vector<bool>{ false, true, false }));
}

TEST_F(CurViewTest, DeleteFinishedSendsTheFinishedTasksInListOrder)
{
	Open();
	ClickControl(1007);
	Push({ { "A", 0, 500 }, { "B", 1, 400 } });
	ClickControl(1007);
	EXPECT_EQ(m_host.CountCalls("DeleteTasks"), 0u);

	// Also the finished tasks filtered out of the grid.
	Push({ { "F16", 16, 300 }, { "F8", 8, 600 }, { "HID", 8, 450, "9" } });
	ClickControl(1007);
	EXPECT_EQ(Commands(), (Calls{ "DeleteTasks(F8,HID,F16)" }));
	EXPECT_TRUE(m_aryBoxes.empty());
}

// ---------------------------------------------------------------------------
// Account filter

TEST_F(CurViewTest, AccountFilterMatchesWholeIDsAndKinds)
{
	m_host.m_aryAccounts = { { 1, "1", "甲", "", "" }, { 2, "12", "乙", "", "" }, { 3, "345", "丙", "", "" } };
	Open();
	// In the host's order, not sorted.
	EXPECT_EQ(ComboItems(), (Ids{ "全部帳號", "甲", "乙", "丙" }));
	EXPECT_EQ(::SendMessage(::GetDlgItem(m_hView, 1002), CB_GETCURSEL, 0, 0), 0);

	struct Case { Task task; bool bAll; bool bFirst; };
	const Case aCases[] = {
		{ { "ID1", 0, 900, "1", 0 }, true, true },        // kind 1 matches 甲
		{ { "ID1K2", 0, 800, "1", 1 }, true, false },     // kind 2: not 甲's kind
		{ { "ID2", 0, 700, "2", 0 }, false, false },      // 2 is only part of 12
		{ { "ID34", 0, 700, "34", 0 }, false, false },    // the start of 345
		{ { "ID45", 0, 700, "45", 0 }, false, false },    // the end of 345
		{ { "ID12", 0, 600, "12", 2 }, true, false },
		{ { "T99", 0, 500, "1", 99 }, true, false },      // no kind: all accounts only
		{ { "EMPTY", 0, 400, "", 0 }, true, false },      // the all-accounts entry's empty ID
		{ { "ID5", 0, 300, "1", 5 }, true, true },        // 5 is kind 1 as well
	};
	const HostCall* pGet = m_host.LastCall("GetAccounts");
	ASSERT_NE(pGet, nullptr);
	EXPECT_EQ(pGet->aryArgs, (Calls{ "1", "1" }));
	Ids all, first;
	for (const Case& c : aCases)
	{
		Push({ c.task });
		if (c.bAll)
			all.push_back(c.task.pszID);
		if (c.bFirst)
			first.push_back(c.task.pszID);
	}
	EXPECT_EQ(Rows(), all);
	SelectAccount(1);
	EXPECT_EQ(Rows(), first);
	// A push while one account is chosen is filtered the same way.
	Push({ { "LATE1", 0, 1000, "1", 0 }, { "LATE12", 0, 1000, "12", 1 } });
	first.insert(first.begin(), "LATE1");
	EXPECT_EQ(Rows(), first);
	SelectAccount(2);
	EXPECT_EQ(Rows(), (Ids{ "LATE12", "ID12" }));
	SelectAccount(0);
	EXPECT_EQ(Rows().size(), all.size() + 2);
}

TEST_F(CurViewTest, WithoutATradeServiceThereAreNoAccountsNoQueryAndNoSaving)
{
	for (bool bWithServices : { true, false })
	{
		SCOPED_TRACE(bWithServices);
		m_host.m_bHasTradeService = false;
		m_pView = m_host.GetTradeView(bWithServices);
		ASSERT_NE(m_pView, nullptr);
		m_hView = m_pView->GetViewHwnd();
		m_host.Pump();
		m_pModuleState = ::AfxGetModuleStateFor(::VtInstanceFromAddress(*(void**)m_pView));
		EXPECT_TRUE(ComboItems().empty());
		EXPECT_EQ(m_host.CountCalls("RequestTaskRecs"), 0u);
		EXPECT_EQ(m_host.CountCalls("GetColor"), 0u);
		Push({ { "A", 0, 100 } });
		EXPECT_EQ(RowCount(), 0);
		m_pView->ReloadAccounts(TRUE);
		m_host.Pump();
		EXPECT_EQ(m_host.CountCalls("RequestTaskRecs"), 0u);
		Close();
		EXPECT_FALSE(fs::exists(UserFolder() / "TaskRecord.xml"));
		EXPECT_FALSE(fs::exists(m_dir / "user" / "VTrade" / "TaskRecord.xml"));
		m_host.ClearRecords();
	}
}

TEST_F(CurViewTest, AccountReloadsRebuildTheComboFromScratch)
{
	Open();
	EXPECT_EQ(ComboItems(), (Ids{ "全部帳號", "帳號一", "帳號二" }));
	SelectAccount(2);
	m_pView->ReloadAccounts(TRUE);
	m_pView->ReloadAccounts(TRUE);
	EXPECT_EQ(ComboItems(), (Ids{ "全部帳號", "帳號一", "帳號二" }));
	// Every reload ends on the all-accounts entry.
	EXPECT_EQ(::SendMessage(::GetDlgItem(m_hView, 1002), CB_GETCURSEL, 0, 0), 0);

	// The old account A2 is gone from the filter too.
	m_host.m_aryAccounts = { { 1, "A1", "帳號一", "r1", "r2" } };
	m_pView->ReloadAccounts(TRUE);
	m_host.Pump();
	EXPECT_EQ(ComboItems(), (Ids{ "全部帳號", "帳號一" }));
	Push({ { "ONE", 0, 200, "A1" }, { "TWO", 0, 100, "A2", 1 } });
	EXPECT_EQ(Rows(), (Ids{ "ONE" }));
}

TEST_F(CurViewTest, NoAccountsShowNoRowsButTheFileIsStillLoadedSavedAndQueried)
{
	WriteTestFile(UserFolder() / "TaskRecord.xml",
	          "<?xml version='1.0' encoding='big5'?>\n<Result SaveTime='20261222-101500'>\n<Data SaveDate='20261222'>\n"
	          "<TaskRecord strRuleID='R1' strRawSettingData='S1' strRawRuleData='D1' />\n</Data>\n</Result>");
	m_host.m_aryAccounts.clear();
	Open();
	EXPECT_TRUE(ComboItems().empty());
	EXPECT_EQ(m_host.CountCalls("RequestTaskRecs"), 1u);
	CPtrArray aryLoaded;
	m_pView->LoadTaskRecs(&aryLoaded);
	ASSERT_EQ(aryLoaded.GetSize(), 1);
	EXPECT_EQ(((CTaskRecord*)aryLoaded.GetAt(0))->strRuleID, CString("R1"));

	Push({ { "A", 0, 100, "" }, { "B", 0, 200, "A1" } });
	EXPECT_EQ(RowCount(), 0);

	fs::remove(UserFolder() / "TaskRecord.xml");
	m_pView->ReloadAccounts(FALSE);
	EXPECT_TRUE(fs::exists(UserFolder() / "TaskRecord.xml"));
	m_host.Pump();
	EXPECT_EQ(m_host.CountCalls("RequestTaskRecs"), 2u);
}

// ---------------------------------------------------------------------------
// Stock filter

TEST_F(CurViewTest, StockFilterComparesBothProductsIgnoringCase)
{
	m_host.m_mapProducts["txf"] = { "TXF", "台指期" };
	Open();
	Query("txf");
	EXPECT_EQ(StockText(), "台指期");
	const HostCall* pLookup = m_host.LastCall("LookupProduct");
	ASSERT_NE(pLookup, nullptr);
	EXPECT_EQ(pLookup->aryArgs[0], "txf");

	m_host.m_aryLog.clear();
	Push({ { "P1", 0, 900, "A1", 0, "TXF", "" },
	       { "P1LOW", 0, 800, "A1", 0, "txf", "" },
	       { "BOTH", 0, 700, "A1", 0, "Txf", "tXF" },
	       { "OTHER2", 0, 600, "A1", 0, "TXF", "MXF" },
	       { "ONLY2", 0, 500, "A1", 0, "MXF", "TXF" },
	       { "NONE", 0, 400, "A1", 0, "", "" } });
	EXPECT_EQ(Rows(), (Ids{ "P1", "P1LOW", "BOTH" }));
	EXPECT_TRUE(Logged("CViewTaskRecord::AddRecord Filter record m_strProdID:TXF pRec->m_strProd1:TXF pRec->m_strProd2:MXF"));
	EXPECT_TRUE(Logged("CViewTaskRecord::AddRecord Filter record m_strProdID:TXF pRec->m_strProd1:MXF pRec->m_strProd2:TXF"));
	EXPECT_TRUE(Logged("CViewTaskRecord::AddRecord Filter record m_strProdID:TXF pRec->m_strProd1: pRec->m_strProd2:"));

	// An account change rebuilds the rows with the same product.
	SelectAccount(0);
	EXPECT_EQ(Rows(), (Ids{ "P1", "P1LOW", "BOTH" }));
	// The query emptied the task list; an empty stock edit then shows all.
	Query("");
	Push({ { "P1", 0, 900, "A1", 0, "TXF", "" }, { "NONE", 0, 400, "A1", 0, "", "" } });
	EXPECT_EQ(Rows(), (Ids{ "P1", "NONE" }));
	EXPECT_EQ(m_host.CountCalls("LookupProduct"), 1u);
}

TEST_F(CurViewTest, StockFilterFoldsOnlyLettersNotTrailBytes)
{
	// 乙 is A4 41 and 兀 is A4 61: their trail bytes are the letters A and a.
	m_host.m_mapProducts["乙"] = { "乙", "" };
	Open();
	Query("乙");
	Push({ { "SAME", 0, 200, "A1", 0, "乙" }, { "OTHER", 0, 100, "A1", 0, "兀" } });
	EXPECT_EQ(Rows(), (Ids{ "SAME" }));
}

TEST_F(CurViewTest, StockLookupAnswersWithoutDisplayTextOrWithoutProduct)
{
	m_host.m_mapProducts["abc"] = { "ABC", "" };
	m_host.m_mapProducts["zzz"] = { "", "無此商品" };
	Open();

	// No display text: the typed text stays; the product filters.
	Query("abc");
	EXPECT_EQ(StockText(), "abc");
	Push({ { "ABC", 0, 200, "A1", 0, "ABC" }, { "X", 0, 100, "A1", 0, "X" } });
	EXPECT_EQ(Rows(), (Ids{ "ABC" }));

	// No product ID: no filter, the display text is shown.
	Query("zzz");
	EXPECT_EQ(StockText(), "無此商品");
	Push({ { "ABC", 0, 200, "A1", 0, "ABC" }, { "X", 0, 100, "A1", 0, "X" } });
	EXPECT_EQ(Rows(), (Ids{ "ABC", "X" }));

	// Text the host does not know: nothing comes back, nothing filters.
	Query("qq");
	EXPECT_EQ(StockText(), "qq");
	Push({ { "X", 0, 100, "A1", 0, "X" } });
	EXPECT_EQ(Rows(), (Ids{ "X" }));
}

// ---------------------------------------------------------------------------
// Hand-over to history, saving, keyboard and layout

TEST_F(CurViewTest, ReleaseMovesFinishedTasksToHistoryBeforeWritingTheTaskFile)
{
	ITradeView* pHis = m_host.GetHisTradeView();
	ASSERT_NE(pHis, nullptr);
	Open();
	m_host.Pump();
	Push({ { "T0", 0, 300 }, { "T8", 8, 200 }, { "T16", 16, 100 } }, kPush);
	m_host.ClearRecords();

	Close();
	// The history view took the finished tasks into today's file.
	std::string strHis = ReadTestFile(UserFolder() / "HisTaskRecord_20261222.xml");
	EXPECT_NE(strHis.find("R-T8"), std::string::npos);
	EXPECT_NE(strHis.find("R-T16"), std::string::npos);
	EXPECT_EQ(strHis.find("R-T0"), std::string::npos);
	std::string strCur = ReadTestFile(UserFolder() / "TaskRecord.xml");
	EXPECT_NE(strCur.find("strRuleID='R-T0'"), std::string::npos);
	EXPECT_EQ(strCur.find("R-T8"), std::string::npos);
	EXPECT_EQ(strCur.find("R-T16"), std::string::npos);
	// The current view's writer asked for the one task it wrote, after the
	// finished ones had left.
	std::vector<std::string> aryConverted;
	for (const HostCall& call : m_host.m_aryCalls)
		if (call.strOp == "ConvertRawRuleData")
			aryConverted.push_back(call.aryArgs[0]);
	EXPECT_EQ(aryConverted, (Ids{ "T0" }));
	pHis->Release();
}

TEST_F(CurViewTest, ReleaseOfTheHistoryViewAlsoMovesFinishedTasksOut)
{
	ITradeView* pHis = m_host.GetHisTradeView();
	ASSERT_NE(pHis, nullptr);
	Open();
	Push({ { "T0", 0, 300 }, { "T8", 8, 200 } }, kPush);
	pHis->Release();
	EXPECT_EQ(Rows(), (Ids{ "T0" }));
	m_host.ClearRecords();
	ClickControl(1007);
	EXPECT_EQ(m_host.CountCalls("DeleteTasks"), 0u);
}

TEST_F(CurViewTest, ReloadWithFlagZeroWritesOnceThenNothingUntilAReloadWithOne)
{
	ITradeView* pHis = m_host.GetHisTradeView();
	ASSERT_NE(pHis, nullptr);
	WriteTestFile(UserFolder() / "TaskRecord.xml",
	          "<?xml version='1.0' encoding='big5'?>\n<Result SaveTime='20261222-101500'>\n<Data SaveDate='20261222'>\n"
	          "<TaskRecord strRuleID='R1' strRawSettingData='S1' strRawRuleData='D1' />\n</Data>\n</Result>");
	Open();
	Push({ { "T0", 0, 300 }, { "T8", 8, 200 } }, kPush);
	fs::path file = UserFolder() / "TaskRecord.xml";

	m_pView->ReloadAccounts(FALSE);
	// The finished task went to history and out of the list before the write.
	EXPECT_NE(ReadTestFile(UserFolder() / "HisTaskRecord_20261222.xml").find("R-T8"), std::string::npos);
	std::string strText = ReadTestFile(file);
	EXPECT_NE(strText.find("R-T0"), std::string::npos);
	EXPECT_EQ(strText.find("R-T8"), std::string::npos);
	// The loaded records are dropped.
	CPtrArray aryLoaded;
	m_pView->LoadTaskRecs(&aryLoaded);
	EXPECT_EQ(aryLoaded.GetSize(), 0);

	fs::remove(file);
	m_host.Pump();
	pHis->Release();
	Close();
	EXPECT_FALSE(fs::exists(file));

	Open();
	m_pView->ReloadAccounts(FALSE);
	m_pView->ReloadAccounts(TRUE);
	fs::remove(file);
	Close();
	EXPECT_TRUE(fs::exists(file));
}

TEST_F(CurViewTest, EnterAndEscapeDoNotCloseTheViewNorPressAButton)
{
	Open();
	Push({ { "A", 0, kNow } });
	for (WPARAM vk : { (WPARAM)VK_RETURN, (WPARAM)VK_ESCAPE })
	{
		SCOPED_TRACE(vk);
		for (int nID : { 1006, 1105, 1001 })
		{
			::SetFocus(::GetDlgItem(m_hView, nID));
			::VtInjectKey(WM_KEYDOWN, vk);
			::VtInjectKey(WM_KEYUP, vk);
			m_host.Pump();
			EXPECT_TRUE(::IsWindow(m_hView));
			EXPECT_TRUE(::IsWindowVisible(m_hView));
		}
	}
	EXPECT_TRUE(m_aryBoxes.empty());
	EXPECT_TRUE(Commands().empty());
	EXPECT_EQ(m_pView->GetViewHwnd(), m_hView);
}

TEST_F(CurViewTest, ZeroHeightDoesNotMoveTheGridAndRestoringLaysItOut)
{
	Open();
	HWND hGrid = GridHwnd();
	auto GridRect = [&]() {
		CRect rc;
		::GetWindowRect(hGrid, &rc);
		::MapWindowPoints(NULL, m_hView, (POINT*)&rc, 2);
		return rc;
	};
	CRect rcClient;
	::GetClientRect(m_hView, &rcClient);
	CRect rcGrid = GridRect();
	EXPECT_EQ(rcGrid.left, 0);
	EXPECT_GT(rcGrid.top, 0);
	EXPECT_EQ(rcGrid.right, rcClient.right);
	EXPECT_EQ(rcGrid.bottom, rcClient.bottom);

	::SetWindowPos(m_hView, NULL, 0, 0, 800, 0, SWP_NOMOVE | SWP_NOZORDER);
	m_host.Pump();
	EXPECT_EQ(GridRect(), rcGrid);

	::SetWindowPos(m_hView, NULL, 0, 0, 800, 400, SWP_NOMOVE | SWP_NOZORDER);
	m_host.Pump();
	::GetClientRect(m_hView, &rcClient);
	CRect rcNew = GridRect();
	EXPECT_EQ(rcNew.left, 0);
	EXPECT_EQ(rcNew.top, rcGrid.top);
	EXPECT_EQ(rcNew.right, rcClient.right);
	EXPECT_EQ(rcNew.bottom, rcClient.bottom);
	EXPECT_GT(rcNew.Height(), rcGrid.Height());
}

}  // namespace
