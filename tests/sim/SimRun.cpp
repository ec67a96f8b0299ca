// SimRun.cpp - playing operations against the dlopen'd module and the model,
// and the checks after every operation.
//
// Index:
//   Records and accounts     the host's side of an operation, built from the tables
//   CRunner::Impl            the host kit, the views, reading both grids
//   Step                     one operation against both, then Check
//   Check                    rows, combos, host calls, files, a faulted file's bytes
//
// The grids are read as the host kit reads them: the view's control 1001 is
// found in the module's handle map (with the module's state current) and read
// through the kit's interface; the module's row and button classes are read by
// their layout only.
#include "SimRun.h"
#include "SimTexts.h"

#include "ModuleScratch.h"
#include "RecordingHost.h"

#include <objbase.h>
#include <xtpkit.h>

#include "../../grid/DatRecItems.h"
#include "../../grid/DatReportRecord.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

#ifndef VT_MODULE_PATH
// The build can override this path with its own definition. It has to stay a plain string literal,
// because Load joins it to the text of its error message at compile time.
#define VT_MODULE_PATH "VantorTradeView.so"
#endif

namespace sim {

namespace {

// 2026-12-22 10:15:00 in Taipei: the clock at the start of every run.
const int kStart = kFixedNow;
// Set times of the task pool, a minute apart, before the start.
const int kSetBase = kStart - 3600;

// The rows and buttons are objects the module made, and the functions marked with this cast them
// to classes compiled into this program from the headers. The casts rest on layout alone, so the
// sanitizer's check of the dynamic type is turned off there, and the module must be built from
// matching headers.
#define NO_VPTR_CHECK __attribute__((no_sanitize("vptr")))

// pRecord must be a non-null CDatReportRecord; nothing is checked here. The ID comes back as a
// copy, so a caller can keep it across a push that rebuilds the rows and compare it afterwards.
NO_VPTR_CHECK std::string TaskIDOf(CXTPReportRecord* pRecord)
{
	return (LPCTSTR) static_cast<CDatReportRecord*>(pRecord)->m_strTaskID;
}

// Gives null when the item has no button list or the list is shorter than nButton + 1, and callers
// test for that. The item must be a CDatRecItemButtonText, which is why callers take it from
// column 1 or 2.
NO_VPTR_CHECK CItemButton* ButtonOf(CXTPReportRecordItem* pItem, int nButton)
{
	CPtrArray* pList = static_cast<CDatRecItemButtonText*>(pItem)->m_pButtons;
	return pList != nullptr && nButton < pList->GetSize() ? (CItemButton*)pList->GetAt(nButton) : nullptr;
}

// The names sort differently from the IDs: by name the order is A2, A3, A1. Case 2 lists the three
// accounts in ID order and the default case in name order, while cases 0 and 1 hold the same pair
// both ways round, so an account order taken from the wrong key shows up. Case 4 is a host without
// accounts.
std::vector<MAccount> AccountVariant(int n)
{
	const MAccount a1{ 1, "A1", "Zeta", "z1", "z2" };
	const MAccount a2{ 2, "A2", "Beta", "b1", "b2" };
	const MAccount a3{ 1, "A3", "Mu", "m1", "m2" };
	switch (n)
	{
	case 0: return { a1, a2 };
	case 1: return { a2, a1 };
	case 2: return { a1, a2, a3 };
	case 3: return { a3 };
	case 4: return {};
	default: return { a2, a3, a1 };
	}
}

// The same pick gives the same record each time, so the module and the model can be fed from one
// list. ID and rule ID depend on nTask alone: picking a task again with another status or time
// yields a changed version of the same task, not a new one.
MRec MakeRec(const RecPick& pick)
{
	MRec r;
	std::string strID = "T" + std::to_string(pick.nTask);
	r.strTaskID = strID;
	r.strRuleID = "R-" + strID;
	r.nStatus = kStatuses[pick.nStatus];
	r.strStatus = "S" + std::to_string(r.nStatus);
	r.strAccTradeID = kRecAccounts[pick.nAcc];
	r.nAccType = kAccTypes[pick.nKind];
	// Texts the files must escape, some with a Big5 character, an unassigned
	// pair or a lone lead byte at the end.
	r.strAccount = "acc'" + r.strAccTradeID + "&";
	// The suffixes can add up. Task 3 gets the first one, task 5 the second, and task 11 both,
	// since 11 % 4 = 3 and 11 % 6 = 5.
	if (pick.nTask % 4 == 3)
		r.strAccount += "\xA4\x40";
	if (pick.nTask % 6 == 5)
		r.strAccount += "\xA3\xC0x";
	// Task 10 matches neither condition above (10 % 4 = 2, 10 % 6 = 4), so this byte is the last
	// one of the text and has no second byte after it.
	if (pick.nTask == 10)
		r.strAccount += "\xA4";
	// With nTime = 5 the set time is 3600 - 300 = 3300 seconds, or 55 minutes, before the start of
	// the run. Two picks with the same nTime tie on set time.
	r.nSetTime = kSetBase + 60 * pick.nTime;
	r.strProd1 = kProdPairs[pick.nProd][0];
	r.strProd2 = kProdPairs[pick.nProd][1];
	r.strRawSetting = "set<" + strID + ">" + std::to_string(r.nStatus);
	r.strRawRule = "rule\"" + strID + "\"";
	r.nSendCount = pick.nTime;
	return r;
}

// Each call allocates a record that the caller must either delete, as PushReal does, or hand over,
// as the remove operation does. A field added to MRec has to be copied here too, or the module is
// fed less than the model.
CTaskRecord* NewRecord(const MRec& r)
{
	CTaskRecord* p = new CTaskRecord;
	p->strTaskID = r.strTaskID.c_str();
	p->strRuleID = r.strRuleID.c_str();
	p->nStatus = r.nStatus;
	p->strStatus = r.strStatus.c_str();
	p->strAccount = r.strAccount.c_str();
	p->strAccTradeID = r.strAccTradeID.c_str();
	p->nAccType = r.nAccType;
	p->nSetTime = r.nSetTime;
	p->strTouchProdID = r.strTaskID.c_str();   // the history grid shows it in column 6
	p->m_strProd1 = r.strProd1.c_str();
	p->m_strProd2 = r.strProd2.c_str();
	p->strRawSettingData = r.strRawSetting.c_str();
	p->strRawRuleData = r.strRawRule.c_str();
	p->nSendCount = r.nSendCount;
	p->nHisSaveTime = r.nHisSaveTime;
	return p;
}

// Formats in the local zone, so the zone must be set before it is used. Date and time are
// separated by a line break: the start of the run gives "2026/12/22", a break, then "10:15:00".
std::string TimeText(int t)
{
	time_t tt = t;
	struct tm tmLocal;
	::localtime_r(&tt, &tmLocal);
	char sz[64];
	strftime(sz, sizeof(sz), "%Y/%m/%d\n%H:%M:%S", &tmLocal);
	return sz;
}

// Turns each line break into a backslash and an n, so a row stays on one line in a failure report.
// The loop cannot meet its own output again, because the replacement holds no line break.
std::string Escaped(std::string str)
{
	for (size_t i = 0; i < str.size(); i++)
		if (str[i] == '\n')
			str.replace(i, 1, "\\n");
	return str;
}

// Host calls that Step compares with the model, by name; calls the host kit records under another
// name are passed over. A name added here obliges the model to append the same call at the same
// place in the order, otherwise each step that makes it fails.
const char* const s_apszChecked[] = { "RegisterSink", "UnregisterSink", "StartTasks", "StopTasks", "DeleteTasks",
                                      "PrepareStartTasks", "ApplyTaskRule", "RequestTaskRecs", "LookupProduct",
                                      "CheckAccountRight", "GetAccounts", "IsReady", "Box", "CheckData",
                                      "LoadTaskRecs" };

}  // namespace

// ---------------------------------------------------------------------------

struct CRunner::Impl
{
	bool bVerbose = false;
	CRecordingHost host;
	CModel model;
	CModuleScratch scratch;   // the zone, COM, the clock and the program folder
	fs::path dir;             // the scratch's folder while a run is on
	ITradeView* apView[2] = { nullptr, nullptr };
	// The sink a view registered during its Get, or null when it registered none or is not up.
	// PushReal sends nothing without one.
	ITradeViewSink* apSink[2] = { nullptr, nullptr };
	HWND ahView[2] = { nullptr, nullptr };
	// The module's MFC state, found at a view's first Get and dropped when the module is unloaded.
	// Code that looks up or reads the module's windows makes it current first.
	AFX_MODULE_STATE* pState = nullptr;
	int nViewHeight = 300;
	// Service settings for a later Get. They reach the host and the model together, and not before
	// both views are down, so a change made while a view is up has no effect on it or on a second
	// view.
	bool bNextTrade = true, bNextUser = true;
	// Index of the file operation that is to fail in the next step, or -1 for none. Step resets it
	// as soon as it has armed the fault.
	int nFaultPending = -1;
	size_t nCallsSeen = 0;
	std::vector<MRec> aryBoxPush;    // pushed by the host while the step's first box is up
	int nBoxPushView = 0;            // to this view
	UINT nMenuAnswer = 0;
	std::vector<MRec> aryMenuPush;   // pushed by the host while the select menu is up
	std::string strHostError;        // what the host's answerers saw wrong

	// Stands in for the user at a message box. The box is recorded among the host calls with its
	// text as argument, so its place between the other calls is compared as well, and the answer
	// is OK.
	static int AnswerBox(HWND, const char* pszText, const char* pszCaption, UINT, void* pCtx)
	{
		Impl* p = (Impl*)pCtx;
		p->host.m_aryCalls.push_back(HostCall{ "Box", { pszText } });
		if (pszCaption == nullptr || strcmp(pszCaption, kTextCaption) != 0)
			p->strHostError = "message box caption [" + std::string(pszCaption ? pszCaption : "<null>") + "]";
		if (!p->aryBoxPush.empty())
		{
			// The list is emptied before the push. If the push itself brings up another box, this
			// function runs again, finds nothing to push and does not recurse any further.
			std::vector<MRec> ary;
			ary.swap(p->aryBoxPush);
			p->PushReal(p->nBoxPushView, CModel::ArrivalType(p->nBoxPushView), ary);
		}
		return IDOK;
	}

	// Stands in for the user at the select menu and returns the command chosen, 0 meaning that it
	// was closed without a choice. Taking the records out of aryMenuPush also tells the menu
	// operation that the menu really came up.
	static UINT AnswerMenu(HMENU hMenu, UINT, int, int, HWND, void* pCtx)
	{
		Impl* p = (Impl*)pCtx;
		char sz0[64] = { 0 }, sz1[64] = { 0 };
		::GetMenuString(hMenu, 0, sz0, sizeof(sz0), MF_BYPOSITION);
		::GetMenuString(hMenu, 1, sz1, sizeof(sz1), MF_BYPOSITION);
		// The menu must hold exactly these two commands, in this order and with these texts. A
		// difference is noted in strHostError, which fails the step at its end.
		if (::GetMenuItemCount(hMenu) != 2 || ::GetMenuItemID(hMenu, 0) != 2022 || ::GetMenuItemID(hMenu, 1) != 2023 ||
		    strcmp(sz0, kTextSelectAll) != 0 || strcmp(sz1, kTextClearAll) != 0)
			p->strHostError = "the select menu's items";
		if (!p->aryMenuPush.empty())
		{
			std::vector<MRec> ary;
			ary.swap(p->aryMenuPush);
			p->PushReal(0, CModel::ArrivalType(0), ary);
		}
		return p->nMenuAnswer;
	}

	// Brings the host kit in line with the model each time, at the start of a run and again after
	// the module was unloaded, so both go on from the same accounts, right and user. dir must be
	// set before the call.
	bool Load(std::string& strError)
	{
		if (!host.Load(VT_MODULE_PATH, dir.string()))
		{
			strError = "cannot load the module " VT_MODULE_PATH;
			return false;
		}
		host.m_strUserID = model.m_strHostUser;
		host.m_bReady = model.m_bReady;
		host.m_nAccountRight = model.m_nRight;
		host.m_aryAccounts.clear();
		for (const MAccount& a : model.m_aryHostAccounts)
			host.m_aryAccounts.push_back({ a.nKind, a.strID, a.strName, a.strRight1, a.strRight2 });
		host.m_mapProducts.clear();
		// The answers are taken from HostProduct, which the model uses too, so the two sides
		// cannot drift apart. A further typed text that the host should know has to be listed here
		// as well.
		for (const char* psz : { "2330", "tsmc", "2317", "ab" })
		{
			std::string strID, strDisplay;
			HostProduct(psz, strID, strDisplay);
			host.m_mapProducts[psz] = { strID, strDisplay };
		}
		return true;
	}

	void PushReal(int nView, int nType, const std::vector<MRec>& aryRecs)
	{
		// A view without a sink cannot be reached by a push, so nothing is sent.
		if (apSink[nView] == nullptr)
			return;
		std::vector<CTaskRecord*> ary;
		for (const MRec& r : aryRecs)
			ary.push_back(NewRecord(r));
		// The records stay the runner's and are deleted as soon as the push returns, so the view
		// must by then have copied what it wants to keep.
		host.Push(nType, ary, apSink[nView]);
		for (CTaskRecord* p : ary)
			delete p;
	}

	CXTPReportControl* Grid(int nView) const
	{
		if (ahView[nView] == nullptr)
			return nullptr;
		// FromHandlePermanent searches the handle map of the current module state. Without this
		// switch it would look in the program's own map, where the module's grid is not found.
		AFX_MAINTAIN_STATE2 state(pState);
		return DYNAMIC_DOWNCAST(CXTPReportControl, CWnd::FromHandlePermanent(::GetDlgItem(ahView[nView], 1001)));
	}

	void Pump() { host.Pump(); }

	// Runs fn on a clock that starts a second before midnight and moves on a
	// second at every reading; the clock stands still again where it got to.
	template <typename Fn> void AcrossMidnight(Fn fn)
	{
		// The model is put at 23:59:59 before fn runs, so whatever it saves inside fn carries the
		// day that is ending. The module's first clock reading gives that day too, while its
		// second already gives the next one: a save that read the clock twice would show a stamp
		// of two days.
		model.m_nNow = CModel::LastSecondOfDay(model.m_nNow);
		::VtSetAdvancingTime(model.m_nNow, 1);
		fn();
		// The model takes over the time the clock has reached, since how far it moved depends on
		// how often the module read it. Later steps then start from one time on both sides.
		model.m_nNow = ::VtGetCurrentTime();
		::VtSetCurrentTime(model.m_nNow);
	}

	// Mouse input at a point of a window, through the host's top-level window.
	void Mouse(HWND hWnd, POINT pt, UINT nMsg)
	{
		::MapWindowPoints(hWnd, host.GetWindow(), &pt, 1);
		::VtInjectMouse(host.GetWindow(), nMsg, pt.x, pt.y, nMsg == WM_LBUTTONDOWN ? MK_LBUTTON : 0);
		// The loop runs after each single event, so the view has handled it before the caller
		// sends the next one or pushes records in between.
		Pump();
	}

	void Click(HWND hWnd, POINT pt)
	{
		Mouse(hWnd, pt, WM_LBUTTONDOWN);
		Mouse(hWnd, pt, WM_LBUTTONUP);
	}

	// Whether a point of a window can be clicked: inside the window's client
	// area and inside the view that holds it.
	bool Visible(HWND hWnd, POINT pt, int nView) const
	{
		RECT rc;
		::GetClientRect(hWnd, &rc);
		// The right and bottom edges are outside: in a client area 100 wide, x = 99 passes and x =
		// 100 does not.
		if (pt.x < rc.left || pt.x >= rc.right || pt.y < rc.top || pt.y >= rc.bottom)
			return false;
		// The point is mapped as a copy, because the caller goes on using it in the window's own
		// coordinates. With a view of height 0 no point passes the test below, so clicks there are
		// skipped for the module and the model alike.
		POINT ptView = pt;
		::MapWindowPoints(hWnd, ahView[nView], &ptView, 1);
		::GetClientRect(ahView[nView], &rc);
		return ptView.x >= rc.left && ptView.x < rc.right && ptView.y >= rc.top && ptView.y < rc.bottom;
	}

	// Clicks the middle of a control and tells whether the click could land. Callers pass the
	// operation on to the model only on true, which keeps both sides in step when a control is
	// missing or cut off. With bClick false it merely asks.
	bool ClickControl(int nView, int nID, bool bClick = true)
	{
		HWND hCtrl = ::GetDlgItem(ahView[nView], nID);
		if (hCtrl == nullptr)
			return false;
		RECT rc;
		::GetClientRect(hCtrl, &rc);
		POINT pt = { (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2 };
		if (!Visible(hCtrl, pt, nView))
			return false;
		if (bClick)
			Click(hCtrl, pt);
		return true;
	}

	// Where a grid row's item can be clicked, or false when the row is not on screen.
	bool RowItemRect(int nView, int nRow, int nColumn, CRect& rcItem)
	{
		CXTPReportControl* pGrid = Grid(nView);
		CXTPReportRow* pRow = pGrid->GetRows()->GetAt(nRow);
		CXTPReportColumn* pColumn = pGrid->GetColumns()->Find(nColumn);
		if (pRow == nullptr || pColumn == nullptr)
			return false;
		rcItem = pRow->GetItemRect(pColumn);
		// The row's full height has to lie within the report area, so a row scrolled half out of
		// it counts as not on screen. Across, it is enough that the middle of the cell can be
		// seen.
		CRect rcReport = pGrid->GetReportRectangle();
		return !rcItem.IsRectEmpty() && rcItem.top >= rcReport.top && rcItem.bottom <= rcReport.bottom &&
		       Visible(pGrid->GetSafeHwnd(), rcItem.CenterPoint(), nView);
	}

	int ComboCount(int nView) const
	{
		return (int)::SendMessage(::GetDlgItem(ahView[nView], 1002), CB_GETCOUNT, 0, 0);
	}

	void Place()
	{
		// The views sit one below the other, the history 300 pixels down. With heights of 300, 150
		// or 0 they touch at most, so a point in one is not covered by the other.
		for (int v = 0; v < 2; v++)
			if (ahView[v] != nullptr)
				::MoveWindow(ahView[v], 0, v * 300, 1000, nViewHeight, TRUE);
	}

	void Get(int nView, bool bNoServices = false)
	{
		if (apView[nView] != nullptr)
		{
			// A second Get returns the same object and changes nothing.
			ITradeView* p = nView == 0 ? host.GetTradeView(!bNoServices) : host.GetHisTradeView(!bNoServices);
			if (p != apView[nView])
				strHostError = "a second Get gave another view object";
			model.Get(nView, bNoServices);
			return;
		}
		// While one view is up the services stay as they are, for the host and the model alike,
		// and the second view gets the same ones.
		if (apView[0] == nullptr && apView[1] == nullptr)
		{
			host.m_bHasTradeService = model.m_bTradeSvc = bNextTrade;
			host.m_bHasUserService = model.m_bUserSvc = bNextUser;
		}
		// The view's sink is known by being new: if the list is longer after the Get, its last
		// entry belongs to this view. The count therefore has to be taken before the call.
		size_t nSinks = host.m_arySinks.size();
		ITradeView* p = nView == 0 ? host.GetTradeView(!bNoServices) : host.GetHisTradeView(!bNoServices);
		model.Get(nView, bNoServices);
		if (p == nullptr)
		{
			strHostError = "Get gave no view object";
			return;
		}
		apView[nView] = p;
		apSink[nView] = host.m_arySinks.size() > nSinks ? host.m_arySinks.back() : nullptr;
		ahView[nView] = p->GetViewHwnd();
		// The first word of the object is its vtable pointer, which points into the module's
		// image. From that address the module's instance is found, and from the instance its MFC
		// state.
		pState = ::AfxGetModuleStateFor(::VtInstanceFromAddress(*(void**)p));
		::ShowWindow(ahView[nView], SW_SHOW);
		Place();
		Pump();
	}

	void Release(int nView, bool bDelete = false)
	{
		if (apView[nView] == nullptr)
			return;
		if (bDelete)
			delete apView[nView];   // the destructor does what Release does
		else
			apView[nView]->Release();
		// Cleared before the loop runs again, as the object and its window are gone. A push that
		// comes from a message handled in the Pump below then finds no sink and is dropped.
		apView[nView] = nullptr;
		apSink[nView] = nullptr;
		ahView[nView] = nullptr;
		model.Release(nView);
		Pump();
	}

	// ---- reading what the module shows

	NO_VPTR_CHECK std::vector<std::string> CurRows()
	{
		// A row reads like "T1 [x] +-++ S2 acc'A1&": task ID, check mark, the four buttons with +
		// for enabled, status text, account. Square brackets mean that the cell has a check box,
		// round ones that it has none. ModelCurRows must build exactly the same text, so change
		// the two together.
		std::vector<std::string> ary;
		CXTPReportControl* pGrid = Grid(0);
		if (pGrid == nullptr)
			return { "<no grid>" };
		AFX_MAINTAIN_STATE2 state(pState);
		for (int i = 0; i < pGrid->GetRows()->GetCount(); i++)
		{
			// A row without a record is given as a text of its own, which no model row matches, so
			// it fails the comparison instead of being read through a null pointer.
			CXTPReportRecord* pRecord = pGrid->GetRows()->GetAt(i)->GetRecord();
			if (pRecord == nullptr)
			{
				ary.push_back("<no record>");
				continue;
			}
			std::string str = TaskIDOf(pRecord);
			CXTPReportRecordItem* pCheck = pRecord->GetItem(0);
			str += pCheck != nullptr && pCheck->HasCheckbox() ? (pCheck->IsChecked() ? " [x]" : " [ ]")
			                                                   : (pCheck != nullptr && pCheck->IsChecked() ? " (x)" : " ( )");
			str += " ";
			for (int b = 0; b < 4; b++)
			{
				// Buttons 0 to 2 sit in column 1 and button 3 is the first one of column 2. A
				// missing button gives "?", which differs from both signs the model can write.
				CXTPReportRecordItem* pItem = pRecord->GetItem(b < 3 ? 1 : 2);
				CItemButton* pButton = pItem != nullptr ? ButtonOf(pItem, b < 3 ? b : 0) : nullptr;
				str += pButton == nullptr ? "?" : pButton->m_bEnabled ? "+" : "-";
			}
			CXTPReportRecordItem* pStatus = pRecord->GetItem(3);
			CXTPReportRecordItem* pAccount = pRecord->GetItem(4);
			str += " " + std::string(pStatus != nullptr ? (LPCTSTR)pStatus->GetCaption(nullptr) : "?");
			str += " " + std::string(pAccount != nullptr ? (LPCTSTR)pAccount->GetCaption(nullptr) : "?");
			ary.push_back(str);
		}
		return ary;
	}

	std::vector<std::string> ModelCurRows() const
	{
		// A button shows + when the task's status allows it and no click has disabled it since.
		// The check mark is written even for a status without a check box, so a mark left on such
		// a row is compared too.
		std::vector<std::string> ary;
		for (const MTask* p : model.m_cur.Rows())
		{
			std::string str = p->rec.strTaskID;
			str += CModel::HasCheckBox(p->rec.nStatus) ? (p->bChecked ? " [x]" : " [ ]") : (p->bChecked ? " (x)" : " ( )");
			str += " ";
			for (int b = 0; b < 4; b++)
				str += CModel::StatusEnables(p->rec.nStatus, b) && !p->abClickedOff[b] ? "+" : "-";
			str += " " + p->rec.strStatus + " " + p->rec.strAccount;
			ary.push_back(str);
		}
		return ary;
	}

	std::vector<std::string> HisRows()
	{
		// Reads the cells as they are drawn: column 6 for the task ID, which NewRecord puts there
		// by way of strTouchProdID, column 3 for the account and column 4 for the save time with
		// its line break.
		std::vector<std::string> ary;
		CXTPReportControl* pGrid = Grid(1);
		if (pGrid == nullptr)
			return { "<no grid>" };
		AFX_MAINTAIN_STATE2 state(pState);
		for (int i = 0; i < pGrid->GetRows()->GetCount(); i++)
			ary.push_back(DrawnCellText(pGrid, i, 6) + " " + DrawnCellText(pGrid, i, 3) + " " +
			              Escaped(DrawnCellText(pGrid, i, 4)));
		return ary;
	}

	std::vector<std::string> ModelHisRows() const
	{
		std::vector<std::string> ary;
		for (const MTask* p : model.m_his.Rows())
			ary.push_back(p->rec.strTaskID + " " + p->rec.strAccount + " " + Escaped(TimeText(p->rec.nHisSaveTime)));
		return ary;
	}

	// ---- files

	fs::path PathOf(const std::string& strKey) const
	{
		// "U1/TaskRecord.xml" becomes user/VTrade/U1/TaskRecord.xml under the run's folder. An
		// empty user gives a key that begins with the slash, and its file lies directly in VTrade.
		size_t nSlash = strKey.find('/');
		std::string strUser = strKey.substr(0, nSlash), strName = strKey.substr(nSlash + 1);
		fs::path p = dir / "user" / "VTrade";
		if (!strUser.empty())
			p /= strUser;
		return p / strName;
	}

	// Maps the path of each file below the user folder to its bytes, giving an empty map while
	// that folder does not exist. Step takes one before and one after a faulted save to compare
	// the raw contents.
	std::map<std::string, std::string> Snapshot() const
	{
		std::map<std::string, std::string> map;
		std::error_code ec;
		if (!fs::exists(dir / "user", ec))
			return map;
		for (const auto& e : fs::recursive_directory_iterator(dir / "user", ec))
			if (e.is_regular_file())
				map[e.path().string()] = ReadTestFile(e.path().string());
		return map;
	}

	std::string FileRecords(const std::string& strKey, bool bDay)
	{
		pugi::xml_document doc;
		// Naming the encoding keeps pugixml from guessing one and converting the text, so the Big5
		// bytes of the file reach the comparison as they were written.
		pugi::xml_parse_result result = doc.load_file(PathOf(strKey).c_str(), pugi::parse_default, pugi::encoding_utf8);
		if (!result)
			return std::string("<unparsable: ") + result.description() + ">";
		std::string str;
		// Records are read in file order, which makes their order part of the check. A missing
		// attribute reads as an empty text and so shows up as a difference.
		for (pugi::xml_node n : doc.child("Result").child("Data").children("TaskRecord"))
		{
			if (bDay)
				str += std::string(n.attribute("strTaskID").value()) + " st=" + n.attribute("nStatus").value() +
				       " acc=" + n.attribute("strAccTradeID").value() + "/" + n.attribute("nAccType").value() +
				       " name=" + n.attribute("strAccount").value() + " set=" + n.attribute("nSetTime").value() +
				       " his=" + n.attribute("nHisSaveTime").value() + " rule=" + n.attribute("strRawRuleData").value() +
				       "; ";
			else
				str += std::string(n.attribute("strRuleID").value()) + " " + n.attribute("strRawSettingData").value() +
				       " " + n.attribute("strRawRuleData").value() + "; ";
		}
		return str;
	}

	// Writes the model's records in the form FileRecords gives the module's. A field added to one
	// of them has to be added to the other at the same place.
	static std::string ModelRecords(const MFile& file, bool bDay)
	{
		std::string str;
		for (const MRec& r : file.aryRecs)
		{
			if (bDay)
				str += r.strTaskID + " st=" + std::to_string(r.nStatus) + " acc=" + r.strAccTradeID + "/" +
				       std::to_string(r.nAccType) + " name=" + r.strAccount + " set=" + std::to_string(r.nSetTime) +
				       " his=" + std::to_string(r.nHisSaveTime) + " rule=" + r.strRawRule + "; ";
			else
				str += r.strRuleID + " " + r.strRawSetting + " " + r.strRawRule + "; ";
		}
		return str;
	}

	// A save reads the clock once: the save date is the date of the save
	// time, and a day file's save date is the day it is named for.
	bool SaveStampAgrees(const std::string& strKey, bool bDay, std::string& strError) const
	{
		const std::string strText = ReadTestFile(PathOf(strKey).string());
		const std::string strTime = "<Result SaveTime='", strDate = "'>\n<Data SaveDate='";
		size_t nTime = strText.find(strTime);
		// Skips the save time, whose text is 15 characters long and begins with the date as eight
		// digits. When the first marker is missing, npos is passed on, so the test below gives
		// false and no position is used.
		size_t nDate = nTime == std::string::npos ? nTime : nTime + strTime.size() + 15;
		bool bAgrees = nDate != std::string::npos && strText.compare(nDate, strDate.size(), strDate) == 0;
		std::string strSaveDate = bAgrees ? strText.substr(nDate + strDate.size(), 8) : "";
		bAgrees = bAgrees && strText.compare(nTime + strTime.size(), 8, strSaveDate) == 0;
		// A day file's key ends like "20261222.xml", which is 12 characters, so the eight digits
		// of its day begin 12 from the end.
		if (bAgrees && bDay)
			bAgrees = strKey.compare(strKey.size() - 12, 8, strSaveDate) == 0;
		if (!bAgrees)
			strError = "file " + strKey + ": its save time and date disagree\n  " +
			           strText.substr(0, std::min<size_t>(strText.size(), 100));
		return bAgrees;
	}

	bool CheckFiles(std::string& strError)
	{
		// Every task file on disk is one the model knows, with its records.
		std::set<std::string> setOnDisk;
		std::error_code ec;
		if (fs::exists(dir / "user" / "VTrade", ec))
		{
			for (const auto& e : fs::recursive_directory_iterator(dir / "user" / "VTrade", ec))
			{
				if (!e.is_regular_file())
					continue;
				// Builds the key as the model does, "user/name", with nothing before the slash for
				// a file that lies directly in VTrade.
				fs::path rel = fs::relative(e.path(), dir / "user" / "VTrade");
				std::string strKey = rel.has_parent_path() ? rel.parent_path().string() + "/" + rel.filename().string()
				                                           : "/" + rel.filename().string();
				setOnDisk.insert(strKey);
			}
		}
		// This covers any regular file below VTrade, so a temporary file left behind by a failed
		// save is reported too. The loop after it looks the other way, for files the model expects
		// and the disk lacks.
		for (const std::string& strKey : setOnDisk)
			if (model.m_mapFiles.count(strKey) == 0)
			{
				strError = "file on disk that no save made: " + strKey;
				return false;
			}
		for (const auto& kv : model.m_mapFiles)
		{
			if (setOnDisk.count(kv.first) == 0)
			{
				strError = "file missing: " + kv.first;
				return false;
			}
			bool bDay = kv.first.find("/HisTaskRecord_") != std::string::npos;
			if (!SaveStampAgrees(kv.first, bDay, strError))
				return false;
			std::string strActual = FileRecords(kv.first, bDay), strExpected = ModelRecords(kv.second, bDay);
			if (strActual != strExpected)
			{
				strError = "file " + kv.first + "\n  module: " + strActual + "\n  model:  " + strExpected;
				return false;
			}
		}
		return true;
	}
};

// ---------------------------------------------------------------------------

CRunner::CRunner(bool bVerbose) : m_p(new Impl)
{
	m_p->bVerbose = bVerbose;
}

CRunner::~CRunner()
{
	Finish();
	delete m_p;
}

// The scratch is opened first, as it supplies the folder and the clock, and the answerers are in
// place before the module is loaded. If opening fails, dir stays empty and Finish has nothing to
// undo; if loading fails, dir is set and Finish cleans up.
bool CRunner::Start(std::string& strError)
{
	if (!m_p->scratch.Open("sim", kStart, strError))
		return false;
	m_p->dir = m_p->scratch.Dir();
	m_p->model.m_nNow = kStart;
	m_p->model.m_aryHostAccounts = AccountVariant(0);
	::VtSetMessageBoxAnswerer(&Impl::AnswerBox, m_p);
	::VtSetPopupMenuAnswerer(&Impl::AnswerMenu, m_p);
	return m_p->Load(strError);
}

// The order matters: views are released while their module is still loaded, the module goes next,
// and the answerers stay until then because a view's last save may still bring up a box. An empty
// dir marks a finished run, so a second call, such as the destructor's, does nothing.
void CRunner::Finish()
{
	if (m_p->dir.empty())
		return;
	for (int v = 0; v < 2; v++)
		if (m_p->apView[v] != nullptr && m_p->host.IsLoaded())
			m_p->apView[v]->Release();
	m_p->apView[0] = m_p->apView[1] = nullptr;
	m_p->host.Unload();
	::VtSetMessageBoxAnswerer(nullptr, nullptr);
	::VtSetPopupMenuAnswerer(nullptr, nullptr);
	::VtClearFileFaults();
	m_p->scratch.Close(m_p->host);
	m_p->dir.clear();
}

// Sums up the model's state, not the module's, for the verbose log and for the set of states a
// script reached. Statuses are gathered in a set: three rows with statuses 8, 2 and 8 read "rows=3
// st=2,8,", whatever their order.
std::string CRunner::StateKey() const
{
	const CModel& m = m_p->model;
	std::string str = "cur";
	if (m.m_cur.bAlive)
	{
		std::vector<const MTask*> aryRows = m.m_cur.Rows();
		std::set<int> setStatus;
		for (const MTask* p : aryRows)
			setStatus.insert(p->rec.nStatus);
		str += " rows=" + std::to_string(aryRows.size()) + " st=";
		for (int n : setStatus)
			str += std::to_string(n) + ",";
		str += " sel=" + std::to_string(m.m_cur.nSel) + (m.m_cur.strProdID.empty() ? "" : " stock=" + m.m_cur.strProdID);
	}
	else
		str += " none";
	str += " | his";
	if (m.m_his.bAlive)
		str += " rows=" + std::to_string(m.m_his.Rows().size()) + " sel=" + std::to_string(m.m_his.nSel);
	else
		str += " none";
	return str;
}

// Plays op on the module and on the model, runs the message loop, answers a request for tasks, and
// then compares calls, rows, combos and files. Where the input cannot reach the module, because a
// view is down or a control out of sight, the model is not told either. True means that nothing
// differed and strError is empty.
bool CRunner::Step(const Op& op, std::string& strError)
{
	Impl& s = *m_p;
	CModel& m = s.model;
	m_nOps++;
	m.BeginStep();
	s.strHostError.clear();
	// Marks where this step's calls begin in the host's running list, so that calls of earlier
	// steps are not compared again.
	size_t nCallsBefore = s.host.m_aryCalls.size();
	std::map<std::string, std::string> mapBefore;
	bool bFault = s.nFaultPending >= 0;
	if (bFault)
	{
		// The files are recorded before the fault is armed, to have the bytes that a failed save
		// must leave in place.
		mapBefore = s.Snapshot();
		// The fault operation's number picks from this table: 0 write, 1 fsync, 2 rename.
		// Reordering it changes what existing scripts test.
		static const VtFileOp s_aOps[] = { VT_FOP_WRITE, VT_FOP_FSYNC, VT_FOP_RENAME };
		::VtInjectFileFault(s_aOps[s.nFaultPending], 1, EIO);
		m.m_bFaultArmed = true;
		s.nFaultPending = -1;
	}
	std::vector<MRec> aryRecs;
	for (const RecPick& pick : op.recs)
		aryRecs.push_back(MakeRec(pick));
	if (op.kind == OP_BOOK)
		for (int k = 0; k < BookSize(op.b); k++)
			aryRecs.push_back(MakeRec(BookPick(k, op.c)));
	// The alternative outcome of a press and release with a push between them.
	bool bTwoWays = false;
	CModel modelFired;
	std::vector<std::string> aryExtraCalls, aryExtraExpected;

	switch (op.kind)
	{
	case OP_GET:
		s.Get(op.a, op.b != 0);
		break;
	case OP_RELEASE:
	{
		// Across midnight: the view's save takes one reading of the clock,
		// the first of the release, so it writes the day before midnight.
		// Not when both views are up: the release hands the finished tasks
		// to the history, which reads its day, stamps every arrival and
		// saves, each with a reading of its own.
		bool bHandOver = m.m_cur.bAlive && m.m_his.bAlive;
		if (op.c == 0 || s.apView[op.a] == nullptr || bHandOver)
		{
			s.Release(op.a, op.b != 0);
			break;
		}
		s.AcrossMidnight([&]() { s.Release(op.a, op.b != 0); });
		break;
	}
	case OP_PUSH:
		s.PushReal(op.a, op.b, aryRecs);
		m.Push(op.a, op.b, aryRecs);
		break;
	case OP_BOOK:
		s.PushReal(op.a, CModel::ArrivalType(op.a), aryRecs);
		m.Push(op.a, CModel::ArrivalType(op.a), aryRecs);
		break;
	case OP_REMOVE:
		if (s.ahView[op.b] != nullptr)
		{
			// The message identifies the task by its ID, so the rest of the record keeps its
			// defaults. Unlike the records of a push, this one must not be deleted here.
			MRec r;
			r.strTaskID = "T" + std::to_string(op.a);
			// The host gives the record up; the view frees it.
			::SendMessage(s.ahView[op.b], WM_REMOVE_TASKREC, 0, (LPARAM)NewRecord(r));
			m.Remove(op.b, r.strTaskID);
		}
		break;
	case OP_SETUSERID:
		if (s.apView[op.a] != nullptr)
		{
			CString str = kUsers[op.b];
			s.apView[op.a]->SetUserID(&str);
			m.SetUserID(op.a, kUsers[op.b]);
		}
		break;
	case OP_HOST:
		switch (op.a)
		{
		case HOST_ACCOUNTS:
			m.m_aryHostAccounts = AccountVariant(op.b);
			s.host.m_aryAccounts.clear();
			for (const MAccount& a : m.m_aryHostAccounts)
				s.host.m_aryAccounts.push_back({ a.nKind, a.strID, a.strName, a.strRight1, a.strRight2 });
			break;
		case HOST_READY: s.host.m_bReady = m.m_bReady = op.b != 0; break;
		case HOST_TRADESVC: s.bNextTrade = op.b != 0; break;
		case HOST_USERSVC: s.bNextUser = op.b != 0; break;
		case HOST_USER: s.host.m_strUserID = m.m_strHostUser = kUsers[op.b]; break;
		case HOST_RIGHT: s.host.m_nAccountRight = m.m_nRight = op.b; break;
		case HOST_CONVERT:
			// The model's flag and the host's converter are switched together. The converter must
			// put the same "conv:" in front of its input that the model expects, or the rule texts
			// in the files differ.
			m.m_bConvert = op.b != 0;
			s.host.m_fnConvertRawRuleData = nullptr;
			if (m.m_bConvert)
				s.host.m_fnConvertRawRuleData = [](CTaskRecord*, CString* pIn, CString* pOut) {
					*pOut = CString("conv:") + *pIn;
					return TRUE;
				};
			break;
		}
		break;
	case OP_RELOAD:
		if (s.apView[op.a] != nullptr)
		{
			// The posted 查詢 clicks run when the step's loop runs; a push
			// may come before it, and after a reload that saved a reload
			// that reads.
			bool bFirst = op.c == 2 || op.c == 3 ? false : op.b != 0;
			// c = 3: the reload's save runs across midnight (as a release's,
			// and not when the current view's reload hands tasks over).
			if (op.c == 3 && !(op.a == 0 && m.m_cur.bAlive && m.m_his.bAlive))
				s.AcrossMidnight([&]() {
					s.apView[op.a]->ReloadAccounts(bFirst);
					m.Reload(op.a, bFirst);
				});
			else
			{
				s.apView[op.a]->ReloadAccounts(bFirst);
				m.Reload(op.a, bFirst);
			}
			if (op.c == 1 || op.c == 2)
			{
				int nType = CModel::ArrivalType(op.a);
				s.PushReal(op.a, nType, aryRecs);
				m.Push(op.a, nType, aryRecs);
			}
			if (op.c == 2 && s.apView[op.a] != nullptr)
			{
				s.apView[op.a]->ReloadAccounts(TRUE);
				m.Reload(op.a, true);
			}
		}
		break;
	case OP_SELECT:
		if (s.apView[op.a] != nullptr && s.ComboCount(op.a) > 0)
		{
			// Setting the selection by message does not notify the parent, so the change notice is
			// sent by hand. The item number wraps round the count: item 7 in a combo of three
			// selects item 1.
			HWND hCombo = ::GetDlgItem(s.ahView[op.a], 1002);
			::SendMessage(hCombo, CB_SETCURSEL, op.b % s.ComboCount(op.a), 0);
			::SendMessage(s.ahView[op.a], WM_COMMAND, MAKEWPARAM(1002, CBN_SELCHANGE), (LPARAM)hCombo);
			m.Select(op.a, op.b % s.ComboCount(op.a));
		}
		break;
	case OP_QUERY:
		// Asks first whether the query button can be reached. Otherwise the edit would be given a
		// text that the model knows nothing of.
		if (s.apView[0] != nullptr && s.ClickControl(0, 1101, false))
		{
			// Into the edit (it selects its text), the text, then 查詢.
			s.ClickControl(0, 1105);
			::SetWindowText(::GetDlgItem(s.ahView[0], 1105), kStockTexts[op.a]);
			if (s.ClickControl(0, 1101))
				m.Query(kStockTexts[op.a]);
		}
		break;
	case OP_CLICK:
	{
		CXTPReportControl* pGrid = s.Grid(0);
		// Besides having nothing to click, an empty grid would make the modulo below divide by
		// zero.
		if (pGrid == nullptr || pGrid->GetRows()->GetCount() == 0)
			break;
		s.Pump();
		int nRow = op.a % pGrid->GetRows()->GetCount();
		int nColumn = op.b < 3 ? 1 : 2;
		CRect rcItem;
		if (!s.RowItemRect(0, nRow, nColumn, rcItem))
			break;
		CXTPReportRecord* pRecord = pGrid->GetRows()->GetAt(nRow)->GetRecord();
		CItemButton* pButton = pRecord != nullptr && pRecord->GetItem(nColumn) != nullptr
		                           ? ButtonOf(pRecord->GetItem(nColumn), op.b < 3 ? op.b : 0) : nullptr;
		if (pButton == nullptr)
			break;
		CRect rc = pButton->m_rcButton;
		// The click is skipped unless the whole button lies inside its cell, because at a clipped
		// or not yet placed button it would be unclear what the point hits.
		if (rc.IsRectEmpty() || rc.left < rcItem.left || rc.right > rcItem.right || rc.top < rcItem.top ||
		    rc.bottom > rcItem.bottom)
			break;
		HWND hGrid = pGrid->GetSafeHwnd();
		s.Mouse(hGrid, rc.CenterPoint(), WM_LBUTTONDOWN);
		if (op.c == 2)
		{
			// The press ends without a click: nothing fires on the release.
			::ReleaseCapture();
			s.Pump();
			s.Mouse(hGrid, rc.CenterPoint(), WM_LBUTTONUP);
		}
		else if (op.c == 1)
		{
			// Task and enabled state are noted before the push, which can change both. The ID is
			// kept as a text because the pointers in aryRows lead into the model's list, and the
			// push may move that.
			std::vector<const MTask*> aryRows = m.m_cur.Rows();
			std::string strPressed = nRow < (int)aryRows.size() ? aryRows[nRow]->rec.strTaskID : "";
			bool bEnabled = nRow < (int)aryRows.size() && m.ButtonEnabled(nRow, op.b);
			s.PushReal(0, 1, aryRecs);
			m.Push(0, 1, aryRecs);
			s.Pump();
			s.Mouse(hGrid, rc.CenterPoint(), WM_LBUTTONUP);
			// The release may fire the pressed button, on the task it was
			// pressed for, as long as its row was not refilled or removed;
			// or fire nothing, when the row under the point is no longer it.
			bool bRefilled = false;
			for (const MRec& r : aryRecs)
				bRefilled |= r.strTaskID == strPressed;
			// The pressed task is looked up again by its ID, since an arrival above it may have
			// moved it, say from row 2 to row 3.
			aryRows = m.m_cur.Rows();
			int nNow = -1;
			for (int i = 0; i < (int)aryRows.size(); i++)
				if (aryRows[i]->rec.strTaskID == strPressed)
					nNow = i;
			if (bEnabled && !bRefilled && nNow >= 0)
			{
				bTwoWays = true;
				// The copy is made after the push, so the two models differ in nothing but the
				// click. m remains the outcome in which the release fires nothing, and the
				// module's calls decide between them further down.
				modelFired = m;
				modelFired.Click(nNow, op.b);
			}
		}
		else if (op.c == 3)
		{
			// The release over another button fires nothing: only the pressed
			// button under the release fires, and 代入's cell is not 刪's.
			CRect rcOther, rcOtherItem;
			// The release goes to the next button of column 1: 0 to 1, 1 to 2 and 2 back to 0.
			// Button 3, in column 2, is released over button 0.
			CItemButton* pOther = op.b < 3 ? ButtonOf(pRecord->GetItem(1), (op.b + 1) % 3)
			                               : ButtonOf(pRecord->GetItem(1), 0);
			if (pOther != nullptr && s.RowItemRect(0, nRow, 1, rcOtherItem))
				rcOther = pOther->m_rcButton;
			if (rcOther.IsRectEmpty() || !rcOtherItem.PtInRect(rcOther.CenterPoint()))
			{
				// Without another button in reach the press is ended where it began, which makes
				// it a plain click, and the model is told so.
				s.Mouse(hGrid, rc.CenterPoint(), WM_LBUTTONUP);
				m.Click(nRow, op.b);
				break;
			}
			// The model gets no Click here, so any call the module makes on this release fails the
			// step.
			s.Mouse(hGrid, rcOther.CenterPoint(), WM_LBUTTONUP);
		}
		else
		{
			s.Mouse(hGrid, rc.CenterPoint(), WM_LBUTTONUP);
			m.Click(nRow, op.b);
		}
		break;
	}
	case OP_CHECK:
	{
		CXTPReportControl* pGrid = s.Grid(0);
		if (pGrid == nullptr || pGrid->GetRows()->GetCount() == 0)
			break;
		s.Pump();
		int nRow = op.a % pGrid->GetRows()->GetCount();
		CRect rcItem;
		if (!s.RowItemRect(0, nRow, 0, rcItem))
			break;
		CXTPReportRecord* pRecord = pGrid->GetRows()->GetAt(nRow)->GetRecord();
		CRect rc = pRecord != nullptr && pRecord->GetItem(0) != nullptr ? pRecord->GetItem(0)->GetCheckboxRect() : CRect();
		if (rc.IsRectEmpty() || !rcItem.PtInRect(rc.CenterPoint()))
			break;
		HWND hGrid = pGrid->GetSafeHwnd();
		CPoint pt = rc.CenterPoint();
		if (op.c == 0)
		{
			s.Click(hGrid, pt);
			m.CheckBox(nRow);
			break;
		}
		// A push between the press and the release: the release may toggle
		// the box it was pressed on, as long as that task's row was neither
		// refilled nor removed (its items are then new ones) and is still
		// the row under the point, at the same index; or toggle nothing (the
		// grid may drop a press when its rows are built again). Any other box
		// must stay as it was.
		std::string strPressed = TaskIDOf(pRecord);
		s.Mouse(hGrid, pt, WM_LBUTTONDOWN);
		s.PushReal(0, 1, aryRecs);
		m.Push(0, 1, aryRecs);
		s.Pump();
		bool bRefilled = false;
		for (const MRec& r : aryRecs)
			bRefilled |= r.strTaskID == strPressed;
		bool bSameRow = false;
		if (CXTPReportControl* pGridNow = s.Grid(0))
		{
			AFX_MAINTAIN_STATE2 state(s.pState);
			// Asks the grid which row lies under the point after the push, because rows may have
			// moved between the press and the release.
			CXTPReportRow* pRowNow = pGridNow->HitTest(pt);
			bSameRow = pRowNow != nullptr && pRowNow->GetIndex() == nRow && pRowNow->GetRecord() != nullptr &&
			           TaskIDOf(pRowNow->GetRecord()) == strPressed;
		}
		s.Mouse(hGrid, pt, WM_LBUTTONUP);
		std::vector<const MTask*> aryRows = m.m_cur.Rows();
		// In these cases the model is left alone. If the module toggles a box all the same, the
		// comparison of the rows at the end of the step shows it.
		if (bRefilled || !bSameRow || nRow >= (int)aryRows.size() || aryRows[nRow]->rec.strTaskID != strPressed)
			break;
		if (CXTPReportControl* pGridNow = s.Grid(0))
		{
			AFX_MAINTAIN_STATE2 state(s.pState);
			CXTPReportRow* pRowNow = nRow < pGridNow->GetRows()->GetCount() ? pGridNow->GetRows()->GetAt(nRow) : nullptr;
			CXTPReportRecordItem* pCheck = pRowNow != nullptr && pRowNow->GetRecord() != nullptr
			                                   ? pRowNow->GetRecord()->GetItem(0) : nullptr;
			// Either outcome is allowed for this one box, so the model follows the module: it
			// toggles when the two differ and stays when they agree. No other box is adjusted.
			if (pCheck != nullptr && (pCheck->IsChecked() != FALSE) != aryRows[nRow]->bChecked)
				m.CheckBox(nRow);
		}
		break;
	}
	case OP_HEADER:
	{
		CXTPReportControl* pGrid = s.Grid(0);
		if (pGrid == nullptr)
			break;
		s.Pump();
		CXTPReportColumn* pColumn = pGrid->GetColumns()->Find(0);
		CRect rc = pColumn != nullptr ? pColumn->GetRect() : CRect();
		if (rc.IsRectEmpty() || !s.Visible(pGrid->GetSafeHwnd(), rc.CenterPoint(), 0))
			break;
		HWND hGrid = pGrid->GetSafeHwnd();
		s.Mouse(hGrid, rc.CenterPoint(), WM_LBUTTONDOWN);
		if (op.c == 1)
		{
			// The header is not a row: a push between the press and the
			// release changes nothing of the click.
			s.PushReal(0, 1, aryRecs);
			m.Push(0, 1, aryRecs);
			s.Pump();
		}
		s.Mouse(hGrid, rc.CenterPoint(), WM_LBUTTONUP);
		m.Header();
		break;
	}
	case OP_MENU:
		if (s.apView[0] != nullptr)
		{
			s.nMenuAnswer = op.a == 0 ? 2022 : op.a == 1 ? 2023 : 0;
			s.aryMenuPush = aryRecs;
			bool bClicked = s.ClickControl(0, 1009);
			// An emptied list means that the menu came up and the records were pushed. The model
			// takes them before the choice, because they were in the grid when "select all" or
			// "clear all" was carried out.
			if (!aryRecs.empty() && s.aryMenuPush.empty())
				m.Push(0, CModel::ArrivalType(0), aryRecs);   // the menu was up
			s.aryMenuPush.clear();
			if (bClicked)
				m.Menu(op.a);
		}
		break;
	case OP_COMMAND:
		if (s.apView[0] != nullptr)
		{
			// The position in this table is also the number given to the model's Command, so the
			// order of the IDs must match what that function expects.
			static const int s_anIDs[] = { 1008, 1005, 1006, 1007 };
			// Both sides get the records in advance and use them if a box comes up. They are
			// cleared after the click, so a command that shows no box leaves nothing behind for a
			// later one.
			s.aryBoxPush = aryRecs;
			m.m_aryBoxPush = aryRecs;
			if (s.ClickControl(0, s_anIDs[op.a]))
				m.Command(op.a);
			s.aryBoxPush.clear();
			m.m_aryBoxPush.clear();
		}
		break;
	case OP_RANGE:
		if (s.apView[1] != nullptr && s.ClickControl(1, 1101, false))
		{
			auto Shift = [&](int nDays) { return CModel::LocalDate(m.m_nNow + nDays * 86400); };
			// Both dates start as today and the cases move them. Case 1 gives a range whose end
			// lies before its start, and case 5 one that lies wholly in the future.
			int nToday = Shift(0), nFrom = nToday, nTo = nToday;
			switch (op.a)
			{
			case 1: nTo = Shift(-1); break;
			case 2: nFrom = nTo = Shift(-1); break;
			case 3:
			{
				// Two months back: the earliest day the pickers allow.
				int y = nToday / 10000, mo = nToday / 100 % 100, d = nToday % 100;
				// From 20261222 this gives month 10 of the same year. From 20260131 it gives month
				// 11 of 2025, where day 31 is cut to 30, so the result is 20251130.
				if (mo > 2)
					mo -= 2;
				else
					y -= 1, mo += 10;
				static const int s_anDays[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
				// February gets its 29th day in leap years: from 20280430 the date becomes
				// 20280229.
				int nMax = s_anDays[mo - 1] + (mo == 2 && (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)));
				nFrom = y * 10000 + mo * 100 + std::min(d, nMax);
				break;
			}
			case 4: nFrom = Shift(-1); break;
			case 5: nFrom = Shift(1); nTo = Shift(2); break;
			}
			for (int i = 0; i < 2; i++)
			{
				int nDate = i == 0 ? nFrom : nTo;
				SYSTEMTIME st = {};
				st.wYear = (WORD)(nDate / 10000);
				st.wMonth = (WORD)(nDate / 100 % 100);
				st.wDay = (WORD)(nDate % 100);
				st.wHour = 9;
				::SendMessage(::GetDlgItem(s.ahView[1], i == 0 ? 1102 : 1103), DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&st);
			}
			// Set whether or not the query is clicked afterwards, because the pickers already show
			// these dates.
			m.m_his.nFrom = nFrom, m.m_his.nTo = nTo;
			if (op.c == 1)
			{
				// Records arrive after the pickers are set: the arrival shows today.
				s.PushReal(1, CModel::ArrivalType(1), aryRecs);
				m.Push(1, CModel::ArrivalType(1), aryRecs);
			}
			else if (op.c == 2)
			{
				s.aryBoxPush = aryRecs, s.nBoxPushView = 1;
				m.m_aryBoxPush = aryRecs, m.m_nBoxPushView = 1;
			}
			// The dates are read back from the model instead of taken from nFrom and nTo, as a
			// push after the pickers were set can have changed them.
			if (s.ClickControl(1, 1101))
				m.Range(m.m_his.nFrom, m.m_his.nTo);
			s.aryBoxPush.clear(), s.nBoxPushView = 0;
			m.m_aryBoxPush.clear(), m.m_nBoxPushView = 0;
		}
		break;
	case OP_HISCLICK:
	{
		CXTPReportControl* pGrid = s.Grid(1);
		if (pGrid == nullptr || pGrid->GetRows()->GetCount() == 0)
			break;
		s.Pump();
		int nRow = op.a % pGrid->GetRows()->GetCount();
		CRect rcItem;
		if (!s.RowItemRect(1, nRow, 1, rcItem))
			break;
		s.Click(pGrid->GetSafeHwnd(), CPoint(rcItem.left + 20, rcItem.CenterPoint().y));
		m.HisClick(nRow);
		break;
	}
	case OP_SCROLL:
	{
		// The model has no part in scrolling. The rows must compare equal afterwards, while later
		// clicks may reach other rows than before.
		CXTPReportControl* pGrid = s.Grid(op.a);
		if (pGrid == nullptr)
			break;
		static const int s_anCodes[] = { SB_LINEDOWN, SB_LINEUP, SB_BOTTOM, SB_TOP };
		::SendMessage(pGrid->GetSafeHwnd(), WM_VSCROLL, MAKEWPARAM(s_anCodes[op.b], 0), 0);
		break;
	}
	case OP_RESIZE:
		if (op.a < 3)
		{
			static const int s_anHeights[] = { 300, 150, 0 };
			s.nViewHeight = s_anHeights[op.a];
			s.Place();
		}
		else
		{
			// Drag a column's right edge in the header: the in-cell buttons
			// move with their columns.
			static const int s_anDrag[3][3] = { { 0, 1, 30 }, { 0, 2, -15 }, { 1, 1, 40 } };
			// Each entry holds the view, the column and the pixels to drag. Operation value 4, for
			// example, takes the second entry and makes column 2 of the current view 15 pixels
			// narrower.
			const int* p = s_anDrag[op.a - 3];
			CXTPReportControl* pGrid = s.Grid(p[0]);
			CXTPReportColumn* pColumn = pGrid != nullptr ? pGrid->GetColumns()->Find(p[1]) : nullptr;
			if (pColumn == nullptr)
				break;
			s.Pump();
			CRect rc = pColumn->GetRect();
			// A rectangle's right edge is no longer part of it, so the press goes one pixel
			// further left to land on the column's border.
			CPoint pt(rc.right - 1, rc.CenterPoint().y);
			if (rc.IsRectEmpty() || !s.Visible(pGrid->GetSafeHwnd(), pt, p[0]))
				break;
			HWND hGrid = pGrid->GetSafeHwnd();
			s.Mouse(hGrid, pt, WM_LBUTTONDOWN);
			POINT ptMove = { pt.x + p[2], pt.y };
			::MapWindowPoints(hGrid, s.host.GetWindow(), &ptMove, 1);
			::VtInjectMouse(s.host.GetWindow(), WM_MOUSEMOVE, ptMove.x, ptMove.y, MK_LBUTTON);
			s.Pump();
			s.Mouse(hGrid, CPoint(pt.x + p[2], pt.y), WM_LBUTTONUP);
		}
		break;
	case OP_CLOCK:
		// Each choice moves the time forward or, at 23:59:59, leaves it. The model's time is
		// changed first and the clock then set from it, so both sides date their saves alike.
		switch (op.a)
		{
		case 0: m.m_nNow += 1; break;
		case 1: m.m_nNow += 2400; break;
		case 2: m.m_nNow = CModel::LastSecondOfDay(m.m_nNow); break;   // to a second before midnight
		case 3: m.m_nNow += 86400; break;
		default: m.m_nNow += 30 * 86400; break;
		}
		::VtSetCurrentTime(m.m_nNow);
		break;
	case OP_FAULT:
		// Nothing is armed yet. The test at the top of Step has already run, so the fault takes
		// effect in the following step.
		s.nFaultPending = op.a;
		break;
	case OP_MODULE:
	{
		// The views must go before the module that holds their code. The files stay on disk and in
		// the model, so what the module reads after loading again is checked against what it saved
		// before.
		for (int v = 0; v < 2; v++)
			s.Release(v);
		s.host.Unload();
		s.pState = nullptr;
		std::string strLoadError;
		if (!s.Load(strLoadError))
		{
			strError = strLoadError;
			return false;
		}
		break;
	}
	case OP_CHECKDATA:
	{
		// Compares whether the answer is zero or not, not its exact value. No view has to be up
		// for this call.
		int n = s.host.CheckData(kUsers[op.a]);
		std::string strUser = std::string("'") + kUsers[op.a] + "'";
		aryExtraCalls.push_back("CheckData(" + strUser + ")=" + std::to_string(n != 0));
		aryExtraExpected.push_back("CheckData(" + strUser + ")=" + std::to_string(m.CheckData(kUsers[op.a])));
		break;
	}
	case OP_LOADRECS:
		if (s.apView[0] != nullptr)
		{
			CPtrArray ary;
			s.apView[0]->LoadTaskRecs(&ary);
			std::string str;
			for (int i = 0; i < ary.GetSize(); i++)
				str += std::string(i > 0 ? "," : "") + (LPCTSTR)((CTaskRecord*)ary[i])->strRuleID;
			aryExtraCalls.push_back("LoadTaskRecs(" + str + ")");
			str.clear();
			std::vector<std::string> aryLoaded = m.LoadRecs();
			for (size_t i = 0; i < aryLoaded.size(); i++)
				str += (i > 0 ? "," : "") + aryLoaded[i];
			aryExtraExpected.push_back("LoadTaskRecs(" + str + ")");
		}
		break;
	case OP_KEY:
		if (s.ahView[op.a] != nullptr)
		{
			// Enter or Escape in the view must neither press a button nor close it.
			CXTPReportControl* pGrid = s.Grid(op.a);
			::SetFocus(pGrid != nullptr ? pGrid->GetSafeHwnd() : s.ahView[op.a]);
			// The model is not told of the key, so the checks below demand that calls, rows and
			// windows are as if it had not been pressed.
			WPARAM vk = op.b == 0 ? VK_RETURN : VK_ESCAPE;
			::VtInjectKey(WM_KEYDOWN, vk);
			s.Pump();
			::VtInjectKey(WM_KEYUP, vk);
		}
		break;
	case OP_REFRESH:
		if (s.apView[op.a] != nullptr)
		{
			s.apView[op.a]->Refresh();
			m.Refresh(op.a);
		}
		break;
	default:
		break;
	}
	// Posted clicks run here for the module and in Dispatch for the model. Both must come before
	// the calls are gathered, or the calls those clicks make would be missed in this step.
	s.Pump();
	m.Dispatch();

	// The calls the module made into the host during the step.
	auto ActualCalls = [&]() {
		std::vector<std::string> ary;
		for (size_t i = nCallsBefore; i < s.host.m_aryCalls.size(); i++)
		{
			const HostCall& call = s.host.m_aryCalls[i];
			bool bChecked = false;
			for (const char* psz : s_apszChecked)
				bChecked |= call.strOp == psz;
			if (!bChecked)
				continue;
			// Arguments are joined by a bar, as in "DeleteTasks(T3)" for a single one. The model's
			// texts must use the same form.
			std::string str = call.strOp + "(";
			for (size_t k = 0; k < call.aryArgs.size(); k++)
				str += (k > 0 ? "|" : "") + call.aryArgs[k];
			ary.push_back(str + ")");
		}
		return ary;
	};
	if (bTwoWays)
	{
		std::vector<std::string> aryActual = ActualCalls();
		// The fired outcome is taken when it alone explains the module's calls. The choice has to
		// be made before the request below is looked at, as the pending flag is part of the model
		// that is kept.
		if (aryActual == modelFired.m_aryCalls && aryActual != m.m_aryCalls)
			m = modelFired;
	}
	// The host answers a request for its tasks.
	if (m.m_bRequestPending)
	{
		// The host's answer comes from the model's own list, so both sides receive the same tasks,
		// and it arrives within the step, so the rows compared below already include them.
		if (s.apSink[0] != nullptr)
			s.PushReal(0, 1, m.m_aryHostTasks);
		m.HostAnswer();
		s.Pump();
	}
	::VtClearFileFaults();
	// A fault that no save ran into is dropped on both sides, so it cannot hit a later step.
	m.m_bFaultArmed = false;

	// ---- checks
	std::ostringstream os;
	std::vector<std::string> aryActual = ActualCalls(), aryExpected = m.m_aryCalls;
	// Extra results go at the end of both lists, whatever the moment they were gathered, so they
	// do not disturb the order of the recorded calls.
	aryActual.insert(aryActual.end(), aryExtraCalls.begin(), aryExtraCalls.end());
	aryExpected.insert(aryExpected.end(), aryExtraExpected.begin(), aryExtraExpected.end());
	if (!s.strHostError.empty())
		os << "host: " << s.strHostError << "\n";
	if (aryActual != aryExpected)
	{
		os << "host calls differ\n  module:";
		for (const std::string& str : aryActual)
			os << " " << str;
		os << "\n  model: ";
		for (const std::string& str : aryExpected)
			os << " " << str;
		os << "\n";
	}
	for (int v = 0; v < 2; v++)
	{
		const MView& mv = v == 0 ? m.m_cur : m.m_his;
		// When the two sides disagree on whether a view is up, its rows and combo cannot be
		// compared, so the difference is noted and the loop goes on to the other view.
		if (mv.bAlive != (s.apView[v] != nullptr))
		{
			os << (v == 0 ? "current" : "history") << " view alive: module " << (s.apView[v] != nullptr) << ", model "
			   << mv.bAlive << "\n";
			continue;
		}
		if (!mv.bAlive)
			continue;
		if (!::IsWindow(s.ahView[v]) || !::IsWindowVisible(s.ahView[v]))
			os << (v == 0 ? "current" : "history") << " view window gone or hidden\n";
		std::vector<std::string> aryRows = v == 0 ? s.CurRows() : s.HisRows();
		std::vector<std::string> aryModel = v == 0 ? s.ModelCurRows() : s.ModelHisRows();
		if (aryRows != aryModel)
		{
			os << (v == 0 ? "current" : "history") << " rows differ\n  module:";
			for (const std::string& str : aryRows)
				os << " {" << str << "}";
			os << "\n  model: ";
			for (const std::string& str : aryModel)
				os << " {" << str << "}";
			os << "\n";
		}
		int nCount = s.ComboCount(v);
		int nSel = (int)::SendMessage(::GetDlgItem(s.ahView[v], 1002), CB_GETCURSEL, 0, 0);
		if (nCount != (int)mv.aryCombo.size() || nSel != mv.nSel)
			os << (v == 0 ? "current" : "history") << " combo: module " << nCount << " items, item " << nSel
			   << " selected; model " << mv.aryCombo.size() << ", " << mv.nSel << "\n";
	}
	std::string strFileError;
	if (!s.CheckFiles(strFileError))
		os << strFileError << "\n";
	if (bFault)
	{
		// The save the fault hit left its old file byte for byte, unless a later
		// save of the step wrote the same file.
		for (size_t i = 0; i < m.m_arySaves.size(); i++)
		{
			if (!m.m_arySaves[i].second)
				continue;
			bool bRewritten = false;
			for (size_t k = i + 1; k < m.m_arySaves.size(); k++)
				bRewritten |= m.m_arySaves[k].first == m.m_arySaves[i].first && !m.m_arySaves[k].second;
			std::string strPath = s.PathOf(m.m_arySaves[i].first).string();
			std::map<std::string, std::string> mapAfter = s.Snapshot();
			bool bBefore = mapBefore.count(strPath) != 0, bAfter = mapAfter.count(strPath) != 0;
			// Covers a file that was created, deleted or changed. If the fault hits the first save
			// of a day, the file was not there before and must not be there after.
			if (!bRewritten && (bBefore != bAfter || (bBefore && mapBefore[strPath] != mapAfter[strPath])))
				os << "the faulted save changed " << m.m_arySaves[i].first << "\n";
		}
	}
	strError = os.str();
	if (s.bVerbose)
		fprintf(stderr, "  %s\n", StateKey().c_str());
	return strError.empty();
}

// Plays the operations in a fresh run and stops at the first step that fails. pnFailedStep gets
// its index counted from 0, while the verbose log counts from 1; a run that cannot start reports 0
// as well. pStates collects the states reached after steps that passed, so a failing step adds
// none.
bool RunScript(const std::vector<Op>& aryOps, std::string& strError, size_t* pnFailedStep, bool bVerbose,
               std::set<std::string>* pStates)
{
	CRunner runner(bVerbose);
	if (!runner.Start(strError))
	{
		if (pnFailedStep != nullptr)
			*pnFailedStep = 0;
		return false;
	}
	for (size_t i = 0; i < aryOps.size(); i++)
	{
		if (bVerbose)
			fprintf(stderr, "%zu: %s\n", i + 1, OpText(aryOps[i]).c_str());
		if (!runner.Step(aryOps[i], strError))
		{
			if (pnFailedStep != nullptr)
				*pnFailedStep = i;
			runner.Finish();
			return false;
		}
		if (pStates != nullptr)
			pStates->insert(runner.StateKey());
	}
	runner.Finish();
	return true;
}

}  // namespace sim
