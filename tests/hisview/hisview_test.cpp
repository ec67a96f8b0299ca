// The history view through the module's real boundary: the host kit loads
// the module with dlopen, pushes records through the view's sink, clicks the
// view's controls with real mouse input, and reads the day files on disk.
// Cell texts and row heights come from the grid the way the kit paints it:
// the rows of the view's grid and the virtual record's GetItemMetrics.
#include "ModuleFixture.h"

#include <objbase.h>
#include <xtpkit.h>
#include <vt_surface.h>

#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Day files are named and stamped in local time: the trader's zone, which
// the tests' main sets.

// 2026-12-22 10:15:00 in Taipei (a Tuesday): the fixture's clock.
const __time32_t kNow = kFixedNow;
const __time32_t kHour = 3600;
const __time32_t kDay = 24 * kHour;

// A day file as the view writes it, around the given record lines.
std::string DayXml(const std::string& strLines)
{
	return "<?xml version='1.0' encoding='big5'?>\n<Result SaveTime='20261201-000000'>\n<Data SaveDate='20261201'>\n" +
	       strLines + "</Data>\n</Result>";
}

// A short record line: the task ID doubles as the trigger product (column 6),
// by which the tests tell rows apart.
std::string Line(const char* pszID, __time32_t nHisSave, __time32_t nSet, const char* pszAcc = "A1",
                 const char* pszExtra = "nAccType='0'")
{
	std::ostringstream os;
	os << "<TaskRecord strTaskID='" << pszID << "' strTouchProdID='" << pszID << "' strAccTradeID='" << pszAcc
	   << "' nSetTime='" << nSet << "' " << pszExtra;
	if (nHisSave != 0)
		os << " nHisSaveTime='" << nHisSave << "'";
	os << " />\n";
	return os.str();
}

std::string LocalText(__time32_t t, const char* pszFormat)
{
	time_t tt = t;
	struct tm tmLocal;
	::localtime_r(&tt, &tmLocal);
	char sz[64];
	::strftime(sz, sizeof(sz), pszFormat, &tmLocal);
	return sz;
}

std::string DayName(__time32_t t)
{
	return "HisTaskRecord_" + LocalText(t, "%Y%m%d") + ".xml";
}

struct MessageBoxCall
{
	std::string strText;
	std::string strCaption;
	UINT uType;
};

int RecordMessageBox(HWND, const char* pszText, const char* pszCaption, UINT uType, void* pCtx)
{
	static_cast<std::vector<MessageBoxCall>*>(pCtx)->push_back({ pszText, pszCaption ? pszCaption : "", uType });
	return IDOK;
}

class HisViewTest : public ModuleFixture
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(ModuleFixture::SetUp());
		// Names whose sort order differs from the host's list order.
		m_host.m_aryAccounts = { { 1, "A1", "ZZ one", "r1", "r2" }, { 2, "A2", "BB two", "r3", "r4" } };
		::VtSetMessageBoxAnswerer(RecordMessageBox, &m_aryBoxes);
	}

	void TearDown() override
	{
		if (m_pView != nullptr)
			m_pView->Release();
		::VtSetMessageBoxAnswerer(nullptr, nullptr);
		ModuleFixture::TearDown();
	}

	// The history view, shown in the host's whole window, after its first
	// query has run; with bAllAccounts the combo shows all accounts.
	void Open(bool bAllAccounts = true)
	{
		m_pView = m_host.GetHisTradeView();
		ASSERT_NE(m_pView, nullptr);
		m_hView = m_pView->GetViewHwnd();
		::ShowWindow(m_hView, SW_SHOW);
		::MoveWindow(m_hView, 0, 0, 1000, 600, TRUE);
		m_host.Pump();
		if (bAllAccounts)
			ChooseAccount("全部帳號");
	}

	void Release()
	{
		m_pView->Release();
		m_pView = nullptr;
		m_hView = nullptr;
	}

	fs::path Folder() const { return m_dir / "user" / "VTrade" / "A123456"; }
	fs::path DayFile(__time32_t t) const { return Folder() / DayName(t); }
	std::string WindowsDayFile(__time32_t t) const
	{
		return ::VtUnixPathToWindows(m_dir.c_str()) + "\\user\\VTrade\\A123456\\" + DayName(t);
	}

	CXTPReportControl* Grid()
	{
		AFX_MANAGE_STATE(ModuleState());
		return DYNAMIC_DOWNCAST(CXTPReportControl, CWnd::FromHandlePermanent(::GetDlgItem(m_hView, 1001)));
	}

	int RowCount() { return Grid()->GetRows()->GetCount(); }

	// Heights are measured on demand through the virtual record, which finds
	// its view through the module's handle map.
	int RowHeight(int nRow)
	{
		AFX_MANAGE_STATE(ModuleState());
		return Grid()->GetRows()->GetAt(nRow)->GetHeight();
	}

	// The text the kit would draw in a cell: the virtual record's metrics.
	std::string Cell(int nColumn, int nRow)
	{
		AFX_MANAGE_STATE(ModuleState());
		return DrawnCellText(Grid(), nRow, nColumn);
	}

	// The task IDs of the rows, top to bottom (column 6 holds them).
	std::vector<std::string> Rows()
	{
		std::vector<std::string> aryIDs;
		for (int i = 0; i < RowCount(); i++)
			aryIDs.push_back(Cell(6, i));
		return aryIDs;
	}

	// The painted colours of a cell of the grid: how many pixels differ from
	// the colour at its bottom-right corner (the row's background), and that
	// colour.
	std::pair<int, COLORREF> CellPaint(int nColumn, int nRow)
	{
		m_host.Pump();
		CRect rc = Grid()->GetRows()->GetAt(nRow)->GetItemRect(Grid()->GetColumns()->Find(nColumn));
		::MapWindowPoints(Grid()->GetSafeHwnd(), m_host.GetWindow(), (POINT*)&rc, 2);
		const vt::Surface* pSurface = ::VtGetWindowSurface(m_host.GetWindow());
		COLORREF clrBack = vt::ColorFromPixel(pSurface->At(rc.right - 3, rc.bottom - 3));
		int nInk = 0;
		for (int y = rc.top + 1; y < rc.bottom - 1; y++)
			for (int x = rc.left + 1; x < rc.right - 1; x++)
				nInk += vt::ColorFromPixel(pSurface->At(x, y)) != clrBack;
		return { nInk, clrBack };
	}

	void SetPicker(int nID, int nDate)
	{
		SYSTEMTIME st = {};
		st.wYear = (WORD)(nDate / 10000);
		st.wMonth = (WORD)(nDate / 100 % 100);
		st.wDay = (WORD)(nDate % 100);
		st.wHour = 9;
		ASSERT_NE(::SendMessage(::GetDlgItem(m_hView, nID), DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&st), 0);
	}

	int Picker(int nID)
	{
		SYSTEMTIME st = {};
		::SendMessage(::GetDlgItem(m_hView, nID), DTM_GETSYSTEMTIME, 0, (LPARAM)&st);
		return st.wYear * 10000 + st.wMonth * 100 + st.wDay;
	}

	// A real click at a point of the view's client area.
	void ClickView(POINT pt)
	{
		::MapWindowPoints(m_hView, m_host.GetWindow(), &pt, 1);
		::VtInjectMouse(m_host.GetWindow(), WM_LBUTTONDOWN, pt.x, pt.y, MK_LBUTTON);
		m_host.Pump();
		::VtInjectMouse(m_host.GetWindow(), WM_LBUTTONUP, pt.x, pt.y, 0);
		m_host.Pump();
	}

	void ClickQuery()
	{
		RECT rc;
		HWND hButton = ::GetDlgItem(m_hView, 1101);
		::GetWindowRect(hButton, &rc);
		POINT pt = { (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2 };
		::ScreenToClient(m_hView, &pt);
		ClickView(pt);
	}

	void Query(int nFrom, int nTo)
	{
		SetPicker(1102, nFrom);
		SetPicker(1103, nTo);
		ClickQuery();
	}

	// Chooses a combo item the way a choice in the list ends: the selection,
	// then CBN_SELCHANGE to the view.
	void ChooseAccount(const char* pszName)
	{
		HWND hCombo = ::GetDlgItem(m_hView, 1002);
		int nItem = (int)::SendMessage(hCombo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)pszName);
		ASSERT_GE(nItem, 0) << pszName;
		::SendMessage(hCombo, CB_SETCURSEL, nItem, 0);
		::SendMessage(m_hView, WM_COMMAND, MAKEWPARAM(1002, CBN_SELCHANGE), (LPARAM)hCombo);
		m_host.Pump();
	}

	std::vector<std::string> TraceLines(const std::string& strPrefix) const
	{
		std::vector<std::string> aryLines;
		for (const auto& line : m_host.m_aryLog)
			if (line.second.compare(0, strPrefix.size(), strPrefix) == 0)
				aryLines.push_back(line.second);
		return aryLines;
	}

	// A save of the view (a reload with flag 0) that fails at the nth call
	// of the operation: one trace line, today's file still strKept, no
	// temporary left; saving is then turned on again.
	void FailOneSave(VtFileOp nOp, int nth, int nErr, const std::string& strKept)
	{
		m_host.m_aryLog.clear();
		::VtInjectFileFault(nOp, nth, nErr);
		m_pView->ReloadAccounts(FALSE);
		::VtClearFileFaults();
		EXPECT_EQ(TraceLines("CTaskViewBase::SaveFile Exception."), std::vector<std::string>({ "CTaskViewBase::SaveFile Exception." }));
		EXPECT_TRUE(ReadTestFile(DayFile(kNow)) == strKept) << "today's file changed";
		size_t nFiles = 0;
		for (const auto& entry : fs::directory_iterator(Folder()))
			nFiles += entry.is_regular_file();
		EXPECT_EQ(nFiles, 1u);
		m_pView->ReloadAccounts(TRUE);
		m_host.Pump();
	}

	// A record lent to the view; the test frees it.
	CTaskRecord* Rec(const char* pszID, __time32_t nSetTime, const char* pszAcc = "A1", int nAccType = 0)
	{
		CTaskRecord* pRecord = NewTestRecord(pszID, 8, nSetTime, pszAcc, nAccType);
		pRecord->strTouchProdID = pszID;
		m_aryOwned.emplace_back(pRecord);
		return pRecord;
	}

	ITradeView* m_pView = nullptr;
	HWND m_hView = nullptr;
	std::vector<MessageBoxCall> m_aryBoxes;
	std::vector<std::unique_ptr<CTaskRecord>> m_aryOwned;
};

// ---------------------------------------------------------------------------
// Day range

TEST_F(HisViewTest, PickersStartAtTodayWithTheEarliestDateTwoMonthsBack)
{
	struct Case
	{
		int nToday;
		int nEarliest;
	};
	const Case aCases[] = {
		{ 20240430, 20240229 },  // leap year: the last day of February
		{ 20250430, 20250228 },
		{ 20260331, 20260131 },
		{ 20260115, 20251115 },  // across the year
	};
	for (const Case& c : aCases)
	{
		SCOPED_TRACE(c.nToday);
		struct tm tmNoon = {};
		tmNoon.tm_year = c.nToday / 10000 - 1900;
		tmNoon.tm_mon = c.nToday / 100 % 100 - 1;
		tmNoon.tm_mday = c.nToday % 100;
		tmNoon.tm_hour = 12;
		tmNoon.tm_isdst = -1;
		::VtSetCurrentTime((__time32_t)::mktime(&tmNoon));
		Open();
		for (int nID : { 1102, 1103 })
		{
			EXPECT_EQ(Picker(nID), c.nToday) << nID;
			SYSTEMTIME aRange[2] = {};
			DWORD dwFlags = (DWORD)::SendMessage(::GetDlgItem(m_hView, nID), DTM_GETRANGE, 0, (LPARAM)aRange);
			EXPECT_EQ(dwFlags, (DWORD)GDTR_MIN) << nID;  // an earliest date and no latest one
			EXPECT_EQ(aRange[0].wYear * 10000 + aRange[0].wMonth * 100 + aRange[0].wDay, c.nEarliest) << nID;
		}
		Release();
	}
}

TEST_F(HisViewTest, QueryOfOneDayReadsThatDayAndAReversedRangeChangesNothing)
{
	WriteTestFile(DayFile(kNow - 2 * kDay), DayXml(Line("D20", kNow - 2 * kDay, kNow - 3 * kDay)));
	WriteTestFile(DayFile(kNow - kDay), DayXml(Line("D21", kNow - kDay, kNow - 3 * kDay)));
	Open();

	m_host.m_aryLog.clear();
	Query(20261221, 20261221);
	EXPECT_EQ(Rows(), std::vector<std::string>({ "D21" }));
	EXPECT_TRUE(TraceLines("CViewHisTaskRecord::LoadFileData").empty());
	EXPECT_TRUE(m_aryBoxes.empty());

	// To one day before from: message 2018, nothing read, nothing changed.
	SetPicker(1102, 20261221);
	SetPicker(1103, 20261220);
	ClickQuery();
	ASSERT_EQ(m_aryBoxes.size(), 1u);
	EXPECT_EQ(m_aryBoxes[0].strText, "輸入日期有誤, 請檢查日期是否正確");
	EXPECT_EQ(m_aryBoxes[0].strCaption, "訊息");
	EXPECT_EQ(m_aryBoxes[0].uType, (UINT)(MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND));
	EXPECT_EQ(Rows(), std::vector<std::string>({ "D21" }));
	EXPECT_EQ(Picker(1102), 20261221);
	EXPECT_EQ(Picker(1103), 20261220);
	EXPECT_TRUE(TraceLines("CViewHisTaskRecord::LoadFileData").empty());
}

// ---------------------------------------------------------------------------
// Day files

// A day file's records show newest first whatever order the file lists them
// in; records with equal record and set times keep the file's order.
TEST_F(HisViewTest, ADayFilesRecordsShowNewestFirstAndTiesKeepTheFilesOrder)
{
	const __time32_t t = kNow - kHour;
	const struct { const char* pszCase; std::string strLines; std::vector<std::string> aryRows; } aCases[] = {
		{ "newest first", Line("N3", t, t - 10) + Line("T1", t, t - 20) + Line("T2", t, t - 20) + Line("N1", t - 60, t),
		  { "N3", "T1", "T2", "N1" } },
		{ "oldest first", Line("N1", t - 60, t) + Line("T1", t, t - 20) + Line("T2", t, t - 20) + Line("N3", t, t - 10),
		  { "N3", "T1", "T2", "N1" } },
		{ "oldest first, all tied", Line("T1", t, t) + Line("T2", t, t) + Line("T3", t, t), { "T1", "T2", "T3" } },
		{ "mixed", Line("M2", t - 5, t) + Line("M1", t - 9, t) + Line("T1", t, t) + Line("M3", t - 1, t) + Line("T2", t, t),
		  { "T1", "T2", "M3", "M2", "M1" } },
	};
	for (const auto& c : aCases)
	{
		SCOPED_TRACE(c.pszCase);
		WriteTestFile(DayFile(kNow), DayXml(c.strLines));
		Open();
		EXPECT_EQ(Rows(), c.aryRows);
		Release();
	}
}

TEST_F(HisViewTest, ADayFileHoldsEveryFieldEscapedWithLocalTimeTexts)
{
	Open();
	CTaskRecord* pRecord = Rec("T&1", kNow - 5 * kHour - 7);
	pRecord->strRuleID = "R<1>";
	pRecord->nStatus = 16;
	pRecord->strStatus = "已完成";
	pRecord->strAccount = "帳號'一'";
	pRecord->strAccTradeID = "A1";
	pRecord->nAccType = 5;
	pRecord->strTYPE = "\"T\"";
	pRecord->strTouchCond = "a>b";
	pRecord->strTouchAct = "act";
	pRecord->strOrderProdID = "P2";
	pRecord->strOrderCond = "c<d";
	pRecord->strPursuePrice = "3";
	pRecord->strSeperate = "5/2";
	pRecord->nSendCount = 4;
	pRecord->strRawSettingData = "S&amp;";
	pRecord->strRawRuleData = "D'";
	pRecord->m_strProd1 = "not stored";
	m_host.Push(6, { pRecord });

	const std::string strExpected =
		"<?xml version='1.0' encoding='big5'?>\n<Result SaveTime='20261222-101500'>\n<Data SaveDate='20261222'>\n"
		"<TaskRecord strRuleID='R&lt;1&gt;' strTaskID='T&amp;1' nStatus='16' strStatus='已完成' "
		"strAccount='帳號&apos;一&apos;' strAccTradeID='A1' nAccType='5' nSetTime='1797887693' strTouchProdID='T&amp;1' "
		"strTYPE='&quot;T&quot;' strTouchCond='a&gt;b' strTouchAct='act' strOrderProdID='P2' strOrderCond='c&lt;d' "
		"strPursuePrice='3' strSeperate='5/2' nSendCount='4' strRawSettingData='S&amp;amp;' strRawRuleData='D&apos;' "
		"SetTimeFormat='20261222-051453' nHisSaveTime='1797905700' HisSaveFormat='20261222-101500' />\n"
		"</Data>\n</Result>";
	EXPECT_EQ(ReadTestFile(DayFile(kNow)), strExpected);

	// Read back, every text comes back unescaped.
	Release();
	Open();
	ASSERT_EQ(RowCount(), 1);
	EXPECT_EQ(Cell(3, 0), "帳號'一'");
	EXPECT_EQ(Cell(6, 0), "T&1");
	EXPECT_EQ(Cell(7, 0), "\"T\"");
	EXPECT_EQ(Cell(8, 0), "a>b");
	EXPECT_EQ(Cell(11, 0), "c<d");
}

TEST_F(HisViewTest, ARangeWithMissingDaysTracesEachAndShowsTheOthers)
{
	WriteTestFile(DayFile(kNow - 2 * kDay), DayXml(Line("M", kNow - 2 * kDay, kNow - 3 * kDay)));
	Open();
	m_host.m_aryLog.clear();
	Query(20261219, 20261221);
	EXPECT_EQ(Rows(), std::vector<std::string>({ "M" }));
	// The to date first, back to the from date.
	EXPECT_EQ(TraceLines("CViewHisTaskRecord::LoadFileData"),
	          std::vector<std::string>({
	              "CViewHisTaskRecord::LoadFileData LoadXml Fail. Path=[" + WindowsDayFile(kNow - kDay) + "]",
	              "CViewHisTaskRecord::LoadFileData LoadXml Fail. Path=[" + WindowsDayFile(kNow - 3 * kDay) + "]",
	          }));

	// An empty Data element: no records and no trace line.
	WriteTestFile(DayFile(kNow - kDay), DayXml(""));
	WriteTestFile(DayFile(kNow - 3 * kDay), DayXml(""));
	m_host.m_aryLog.clear();
	ClickQuery();
	EXPECT_EQ(Rows(), std::vector<std::string>({ "M" }));
	EXPECT_TRUE(m_host.m_aryLog.empty());
}

// A range's day files are read ahead on worker threads; whatever a file is,
// the rows, their order and the trace lines are those of reading the files
// one after the other, the to date first.
TEST_F(HisViewTest, ARangeOfMixedDayFilesReadsAsOneFileAfterAnother)
{
	auto fnWrite = [&](int nDaysBack, const std::string& strContent) {
		WriteTestFile(DayFile(kNow - nDaysBack * kDay), strContent);
	};
	fnWrite(0, "<?xml version='1.0' encoding='big5'?>\n<Result><Data>");  // today: cut short
	fnWrite(1, DayXml(Line("D1a", kNow - kDay + 2, kNow - 9 * kDay) + Line("Twice", kNow - kDay, kNow - 9 * kDay)));
	// 2 days back: missing.
	// Another layout: a DOCTYPE, which only the full parser reads.
	std::string strDoctype = DayXml(Line("D3", kNow - 3 * kDay, kNow - 9 * kDay));
	fnWrite(3, strDoctype.insert(strDoctype.find('\n') + 1, "<!DOCTYPE Result>\n"));
	// A record without its record time: the time of reading.
	fnWrite(4, DayXml(Line("D4", kNow - 4 * kDay, kNow - 9 * kDay) + Line("D4now", 0, kNow - 9 * kDay)));
	fnWrite(5, "<?xml version='1.0' encoding='big5'?>\n<Result><Other/></Result>");
	// UTF-8, comments and CR LF line ends, read straight from the bytes.
	fnWrite(6, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- x -->\r\n<Result>\r\n<Data>\r\n" +
	               Line("D6", kNow - 6 * kDay, kNow - 9 * kDay) + "</Data>\r\n</Result>\r\n");
	fs::create_directory(DayFile(kNow - 7 * kDay));  // not a file
	fnWrite(8, DayXml(""));
	fnWrite(9, DayXml(Line("Twice", kNow - 9 * kDay, kNow - 9 * kDay)));

	Open();
	::VtSetCurrentTime(kNow + 42);
	const std::vector<std::string> aryRows = { "D4now", "D1a", "Twice", "D3", "D4", "D6", "Twice" };
	const std::vector<std::string> aryTrace = {
		"CViewHisTaskRecord::LoadFileData LoadXml Fail. Path=[" + WindowsDayFile(kNow) + "]",
		"CViewHisTaskRecord::LoadFileData LoadXml Fail. Path=[" + WindowsDayFile(kNow - 2 * kDay) + "]",
		"CViewHisTaskRecord::LoadFileData selectSingleNode Fail. RootNode=[/Result/Data]",
		"CViewHisTaskRecord::LoadFileData LoadXml Fail. Path=[" + WindowsDayFile(kNow - 7 * kDay) + "]",
	};
	m_host.m_aryLog.clear();
	Query(20261213, 20261222);
	EXPECT_EQ(Rows(), aryRows);
	EXPECT_EQ(Cell(4, 0), "2026/12/22\n10:15:42");
	EXPECT_EQ(TraceLines("CViewHisTaskRecord::LoadFileData"), aryTrace);

	// Again, with the files the view has read now unchanged and one file
	// changed: the same rows (the changed one's) and the same trace lines.
	fnWrite(1, DayXml(Line("D1b", kNow - kDay + 1, kNow - 9 * kDay) + Line("Twice", kNow - kDay, kNow - 9 * kDay)));
	m_host.m_aryLog.clear();
	ClickQuery();
	std::vector<std::string> aryChanged = aryRows;
	aryChanged[1] = "D1b";
	EXPECT_EQ(Rows(), aryChanged);
	EXPECT_EQ(TraceLines("CViewHisTaskRecord::LoadFileData"), aryTrace);

	// An arrival (which shows today only) saves today's file, setting the
	// unreadable one aside first; the range then reads it with the others.
	m_host.Push(6, { Rec("New", kNow) });
	EXPECT_TRUE(fs::exists(Folder() / (DayName(kNow) + ".unreadable-20261222-101542")));
	m_host.m_aryLog.clear();
	Query(20261213, 20261222);
	std::vector<std::string> aryArrived = { "New" };
	aryArrived.insert(aryArrived.end(), aryChanged.begin(), aryChanged.end());
	EXPECT_EQ(Rows(), aryArrived);
	EXPECT_EQ(TraceLines("CViewHisTaskRecord::LoadFileData"),
	          std::vector<std::string>(aryTrace.begin() + 1, aryTrace.end()));
}

// The records of the last read are freed on a thread of their own once a new
// read replaces them (a large list), while the view goes on with the new
// ones; releasing the view waits for that.
TEST_F(HisViewTest, AReadOfALargeRangeAgainReplacesEveryRecord)
{
	auto fnDay = [&](int nDaysBack, const char* pszPrefix, int nCount) {
		std::string strLines;
		for (int i = 0; i < nCount; i++)
		{
			std::string strID = pszPrefix + std::to_string(i);
			strLines += Line(strID.c_str(), kNow - nDaysBack * kDay - i, kNow - 9 * kDay);
		}
		WriteTestFile(DayFile(kNow - nDaysBack * kDay), DayXml(strLines));
	};
	fnDay(1, "A", 1100);
	fnDay(2, "B", 300);
	Open();
	Query(20261220, 20261221);
	ASSERT_EQ(RowCount(), 1400);
	for (int nRound = 0; nRound < 3; nRound++)
	{
		fnDay(1, nRound % 2 ? "C" : "D", 1050);
		ClickQuery();
		ASSERT_EQ(RowCount(), 1350);
		EXPECT_EQ(Cell(6, 0), nRound % 2 ? "C0" : "D0");
		EXPECT_EQ(Cell(6, 1050), "B0");
		EXPECT_EQ(Cell(6, 1349), "B299");
	}
	Release();
}

// A new read fills the records of the read it replaces again: whatever they
// held before (longer or shorter texts, texts shared with other records,
// attributes the new file leaves out, more records or fewer than now), the
// rows and today's saved file are those of a fresh view reading the same
// files.
TEST_F(HisViewTest, ARereadGivesWhatAFreshViewReads)
{
	// Record i of a day in round r: every field, texts of lengths that
	// change from round to round, some shared by many records, some
	// escaped, a line feed, and attributes left out in some rounds.
	auto fnLine = [](int nRound, int nDaysBack, int i) {
		const __time32_t nHisSave = kNow - nDaysBack * kDay - i;
		std::string strID = "P" + std::to_string(nDaysBack) + "-" + std::to_string(nRound) + "-" + std::to_string(i);
		std::ostringstream os;
		os << "<TaskRecord strRuleID='R" << (nRound == 1 ? i % 3 : i) << std::string((size_t)(nRound * 7 % 5), 'x') << "'"
		   << " strTaskID='" << strID << "' nStatus='" << (i % 2 ? 8 : 16) << "'";
		if (nRound != 2 || i % 3 != 0)
			os << " strStatus='" << (i % 2 ? "已完成" : "已刪除") << std::string((size_t)nRound, '!') << "'";
		os << " strAccount='" << (nRound == 1 ? "台北 9800123 王小明 長名" : "台北 98") << i % 4 << "'"
		   << " strAccTradeID='A" << 1 + i % 2 << "' nAccType='0' nSetTime='" << nHisSave - 60 - i % 5 << "'"
		   << " strTouchProdID='" << strID << "' strTYPE='" << (nRound == 0 ? "觸價" : "T&amp;" + std::to_string(i % 7)) << "'"
		   << " strTouchCond='" << (nRound == 2 && i % 5 == 0 ? "量 &gt; 1000&#10;且 價 &lt; 2" : "成交價 >= 600.5") << "'";
		if (nRound != 1)
			os << " strTouchAct='買進 " << i % 3 << " 張'";
		os << " strOrderProdID='" << 2330 + i % (nRound + 2) << "' strOrderCond='市價" << std::string((size_t)(i % 4), ' ') << "ROD'"
		   << " strPursuePrice='" << i % 5 << "' strSeperate='" << 1 + i % 3 << "/" << 1 + i % 4 << "'"
		   << " nSendCount='" << i % 9 << "' strRawSettingData='" << std::string((size_t)(nRound == 0 ? 90 : 3), 's') << i
		   << "'";
		if (nRound != 2)
			os << " strRawRuleData='r=1&amp;k=" << i << ";t=許功蓋'";
		os << " SetTimeFormat='x' nHisSaveTime='" << nHisSave << "' HisSaveFormat='x' />\n";
		return os.str();
	};
	// Records per day (today, yesterday, the day before) in each round:
	// fewer than the round before, then more.
	const int aCounts[3][3] = { { 300, 200, 200 }, { 250, 260, 100 }, { 400, 330, 300 } };
	auto fnWrite = [&](int nRound) {
		for (int d = 0; d < 3; d++)
		{
			std::string strLines;
			for (int i = 0; i < aCounts[nRound][d]; i++)
				strLines += fnLine(nRound, d, i);
			WriteTestFile(DayFile(kNow - d * kDay), DayXml(strLines));
		}
	};
	// The visible cells of every row, and today's file as a save writes it
	// (today's input is written again afterwards).
	auto fnSeen = [&](std::vector<std::vector<std::string>>* pCells, std::string* pSaved) {
		pCells->clear();
		for (int r = 0; r < RowCount(); r++)
		{
			std::vector<std::string> aryRow;
			for (int c = 3; c <= 13; c++)
				aryRow.push_back(Cell(c, r));
			pCells->push_back(aryRow);
		}
		const std::string strInput = ReadTestFile(DayFile(kNow));
		m_pView->ReloadAccounts(FALSE);
		*pSaved = ReadTestFile(DayFile(kNow));
		WriteTestFile(DayFile(kNow), strInput);
		// Saving on again; the range is read once more.
		m_pView->ReloadAccounts(TRUE);
		m_host.Pump();
		ChooseAccount("全部帳號");
	};

	fnWrite(0);
	Open();
	Query(20261220, 20261222);
	ASSERT_EQ(RowCount(), 700);
	for (int nRound = 1; nRound < 3; nRound++)
	{
		SCOPED_TRACE(nRound);
		fnWrite(nRound);
		ClickQuery();
		std::vector<std::vector<std::string>> aryCells, aryFresh;
		std::string strSaved, strFresh;
		fnSeen(&aryCells, &strSaved);
		Release();
		Open();
		Query(20261220, 20261222);
		fnSeen(&aryFresh, &strFresh);
		ASSERT_EQ(aryCells.size(), (size_t)(aCounts[nRound][0] + aCounts[nRound][1] + aCounts[nRound][2]));
		EXPECT_TRUE(aryCells == aryFresh);
		EXPECT_TRUE(strSaved == strFresh);
		if (nRound == 2)
		{
			EXPECT_NE(strSaved.find("strTouchCond='量 &gt; 1000&#10;且 價 &lt; 2'"), std::string::npos);
		}
	}
}

TEST_F(HisViewTest, ABrokenDayFileGivesNoRecordsAndOneTraceLine)
{
	struct Case
	{
		const char* pszContent;
		std::string strTrace;
	};
	const Case aCases[] = {
		{ "<?xml version='1.0' encoding='big5'?>\n<Result><Data>", "LoadXml Fail. Path=[" },
		{ "<?xml version='1.0' encoding='big5'?>\n<Result><Other/></Result>",
		  "selectSingleNode Fail. RootNode=[/Result/Data]" },
		{ "<?xml version='1.0' encoding='big5'?>\n<Other><Data/></Other>",
		  "selectSingleNode Fail. RootNode=[/Result/Data]" },
	};
	Open();
	for (const Case& c : aCases)
	{
		SCOPED_TRACE(c.pszContent);
		WriteTestFile(DayFile(kNow - kDay), c.pszContent);
		WriteTestFile(DayFile(kNow - 2 * kDay), DayXml(Line("Good", kNow - 2 * kDay, kNow - 3 * kDay)));
		m_host.m_aryLog.clear();
		Query(20261220, 20261221);
		EXPECT_EQ(Rows(), std::vector<std::string>({ "Good" }));
		std::vector<std::string> aryTrace = TraceLines("CViewHisTaskRecord::LoadFileData ");
		ASSERT_EQ(aryTrace.size(), 1u);
		EXPECT_EQ(aryTrace[0].rfind("CViewHisTaskRecord::LoadFileData " + c.strTrace, 0), 0u) << aryTrace[0];
	}
}

TEST_F(HisViewTest, MissingAttributesTakeTheirDefaults)
{
	// No nAccType (99): a row only under all accounts. No nHisSaveTime: the
	// time of reading. The same task on two days: two rows, later first.
	WriteTestFile(DayFile(kNow - kDay),
	          DayXml(Line("NoType", kNow - kDay, kNow - 2 * kDay, "A1", "") +
	                 Line("NoSave", 0, kNow - 2 * kDay) + Line("Twice", kNow - kDay + 60, kNow - 2 * kDay)));
	WriteTestFile(DayFile(kNow - 2 * kDay), DayXml(Line("Twice", kNow - 2 * kDay, kNow - 2 * kDay)));
	Open();
	::VtSetCurrentTime(kNow + 42);
	Query(20261220, 20261221);
	EXPECT_EQ(Rows(), std::vector<std::string>({ "NoSave", "Twice", "NoType", "Twice" }));
	EXPECT_EQ(Cell(4, 0), "2026/12/22\n10:15:42");
	EXPECT_EQ(Cell(4, 1), "2026/12/21\n10:16:00");
	EXPECT_EQ(Cell(4, 3), "2026/12/20\n10:15:00");

	ChooseAccount("ZZ one");
	EXPECT_EQ(Rows(), std::vector<std::string>({ "NoSave", "Twice", "Twice" }));
}

TEST_F(HisViewTest, AnIntegerAttributeThatIsNotANumberSkipsItsElementOnly)
{
	WriteTestFile(DayFile(kNow - kDay),
	          DayXml(Line("Before", kNow - kDay + 2, kNow - 2 * kDay) +
	                 Line("Bad", kNow - kDay + 1, kNow - 2 * kDay, "A1", "nAccType='0' nStatus='abc'") +
	                 Line("After", kNow - kDay, kNow - 2 * kDay)));
	Open();
	m_host.m_aryLog.clear();
	Query(20261221, 20261221);
	EXPECT_EQ(Rows(), std::vector<std::string>({ "Before", "After" }));
	// The conversion error is thrown in the platform and caught by its type
	// in the module, whose own type information is local to it: the catch-all
	// (which traces an exception) is not reached.
	EXPECT_TRUE(TraceLines("CViewHisTaskRecord::LoadFileData").empty());
	// The host goes on: a push still reaches the view.
	m_host.Push(6, { Rec("New", kNow) });
	EXPECT_EQ(Rows(), std::vector<std::string>({ "New" }));
}

// Times in seconds have ten digits; a value beyond an int is refused like a
// text that is not a number.
TEST_F(HisViewTest, IntegerAttributesUpToTheLimitsOfAnInt)
{
	const struct { const char* pszID; const char* pszCount; const char* pszShown; } aCases[] = {
		{ "Max", "2147483647", "2147483647" },  { "Min", "-2147483648", "-2147483648" },
		{ "Zeros", "0000000007", "7" },         { "Over", "2147483648", NULL },
		{ "Under", "-2147483649", NULL },       { "Eleven", "00000000009", "9" },
	};
	std::string strLines;
	for (size_t i = 0; i < std::size(aCases); i++)
		strLines += Line(aCases[i].pszID, kNow - kDay - (__time32_t)i, kNow - 2 * kDay, "A1",
		                 (std::string("nAccType='0' nSendCount='") + aCases[i].pszCount + "'").c_str());
	WriteTestFile(DayFile(kNow - kDay), DayXml(strLines));
	Open();
	Query(20261221, 20261221);
	std::vector<std::string> aryShown, aryCounts;
	for (const auto& c : aCases)
	{
		if (c.pszShown != NULL)
		{
			aryShown.push_back(c.pszID);
			aryCounts.push_back(c.pszShown);
		}
	}
	ASSERT_EQ(Rows(), aryShown);
	for (size_t i = 0; i < aryCounts.size(); i++)
		EXPECT_EQ(Cell(14, (int)i), aryCounts[i]) << aryShown[i];
}

TEST_F(HisViewTest, ASaveWithoutRecordsOfTodayWritesAnEmptyDataElement)
{
	WriteTestFile(DayFile(kNow - kDay), DayXml(Line("Old", kNow - kDay, kNow - 2 * kDay)));
	Open();
	Query(20261221, 20261222);
	ASSERT_EQ(Rows(), std::vector<std::string>({ "Old" }));
	m_host.m_aryLog.clear();
	Release();
	EXPECT_TRUE(m_host.m_aryLog.empty());
	EXPECT_EQ(ReadTestFile(DayFile(kNow)),
	          "<?xml version='1.0' encoding='big5'?>\n<Result SaveTime='20261222-101500'>\n"
	          "<Data SaveDate='20261222'>\n</Data>\n</Result>");
}

// Today's file must survive saves made while the task list holds another
// range: its records are kept unless a record of today replaces them.
TEST_F(HisViewTest, TodaysStoredRecordsSurviveASaveOfAnotherRange)
{
	enum Action { RELEASE, RELOAD_0, PICK_TODAY_THEN_RELEASE };
	struct Case
	{
		const char* pszName;
		Action eAction;
	};
	for (const Case& c : { Case{ "release", RELEASE }, Case{ "reload 0", RELOAD_0 },
	                       // The pickers name today, but the list was read for yesterday.
	                       Case{ "pickers moved without a query", PICK_TODAY_THEN_RELEASE } })
	{
		SCOPED_TRACE(c.pszName);
		fs::remove_all(Folder());
		// Today: T1 (10:00) and X (09:00). Yesterday's file holds X again
		// without a record time, so reading it stamps it now: that record
		// of today replaces the stored X.
		WriteTestFile(DayFile(kNow), DayXml(Line("T1", kNow - 15 * 60, kNow - kDay) +
		                                Line("X", kNow - 75 * 60, kNow - kDay, "A1", "nAccType='0' strStatus='old'")));
		WriteTestFile(DayFile(kNow - kDay), DayXml(Line("X", 0, kNow - kDay, "A1", "nAccType='0' strStatus='new'") +
		                                       Line("Y", kNow - kDay, kNow - kDay)));
		Open();
		Query(20261221, 20261221);
		ASSERT_EQ(Rows(), std::vector<std::string>({ "X", "Y" }));
		if (c.eAction == PICK_TODAY_THEN_RELEASE)
			SetPicker(1103, 20261222);
		if (c.eAction == RELOAD_0)
			m_pView->ReloadAccounts(FALSE);
		else
			Release();

		std::string strText = ReadTestFile(DayFile(kNow));
		size_t nX = strText.find("strTaskID='X'");
		size_t nT1 = strText.find("strTaskID='T1'");
		ASSERT_NE(nX, std::string::npos) << strText;
		ASSERT_NE(nT1, std::string::npos) << strText;
		EXPECT_LT(nX, nT1);  // X now carries 10:15, T1 10:00
		EXPECT_NE(strText.find("strStatus='new'"), std::string::npos);
		EXPECT_EQ(strText.find("strStatus='old'"), std::string::npos);
		EXPECT_EQ(strText.find("strTaskID='Y'"), std::string::npos);
		EXPECT_EQ(strText.find("strTaskID='X'", nX + 1), std::string::npos);
		if (m_pView != nullptr)
			Release();
	}
}

// Today's stored records that a save keeps (the list shows another day)
// stay in their file order, save after save, also when their times tie.
TEST_F(HisViewTest, KeptRecordsOfTodayKeepTheirFileOrderAcrossSaves)
{
	WriteTestFile(DayFile(kNow), DayXml(Line("A", kNow - kHour, kNow - kDay) + Line("B", kNow - kHour, kNow - kDay) +
	                                    Line("C", kNow - kHour, kNow - kDay)));
	for (int nSave = 0; nSave < 2; nSave++)
	{
		SCOPED_TRACE(nSave);
		Open();
		Query(20261221, 20261221);
		Release();
		std::string strText = ReadTestFile(DayFile(kNow));
		size_t nA = strText.find("strTaskID='A'"), nB = strText.find("strTaskID='B'"), nC = strText.find("strTaskID='C'");
		ASSERT_NE(nC, std::string::npos) << strText;
		EXPECT_LT(nA, nB);
		EXPECT_LT(nB, nC);
	}
}

// A save that runs across midnight reads the clock once: today's records go
// into the file of the day they were chosen for, with that day's save date.
TEST_F(HisViewTest, ASaveAcrossMidnightTakesOneReadingOfTheClock)
{
	const __time32_t nLate = 1797955199;  // 2026-12-22 23:59:59
	::VtSetCurrentTime(nLate - 9);
	Open();
	m_host.Push(6, { Rec("Late", nLate - 60) });
	::VtSetAdvancingTime(nLate, 1);
	Release();
	::VtSetCurrentTime(nLate);
	std::string strText = ReadTestFile(DayFile(nLate));
	EXPECT_NE(strText.find("<Result SaveTime='20261222-235959'>\n<Data SaveDate='20261222'>\n<TaskRecord strRuleID='R-Late' "
	                       "strTaskID='Late'"),
	          std::string::npos)
		<< strText;
	EXPECT_FALSE(fs::exists(DayFile(nLate + 1)));
}

// A day's text goes to the disk in chunks while it is built: a large day
// reads back whole, and a write that fails halfway leaves the old file as it
// was, with no temporary beside it.
TEST_F(HisViewTest, ALargeDayIsSavedWholeOrNotAtAll)
{
	std::string strLines;
	std::vector<std::string> aryIDs;
	for (int i = 0; i < 3000; i++)
	{
		std::string strID = "L" + std::to_string(10000 + i);
		strLines += Line(strID.c_str(), kNow - kHour - i, kNow - kDay);
		aryIDs.push_back(strID);
	}
	WriteTestFile(DayFile(kNow), DayXml(strLines));
	Open();
	ASSERT_EQ(Rows(), aryIDs);
	m_pView->ReloadAccounts(FALSE);
	const std::string strSaved = ReadTestFile(DayFile(kNow));
	ASSERT_GT(strSaved.size(), (size_t)4 * 256 * 1024);  // several chunks
	ASSERT_EQ(strSaved.compare(strSaved.size() - 17, 17, "</Data>\n</Result>"), 0);
	Release();
	Open();
	EXPECT_EQ(Rows(), aryIDs);

	for (int nth : { 1, 3 })
	{
		SCOPED_TRACE(nth);
		FailOneSave(VT_FOP_WRITE, nth, ENOSPC, strSaved);
	}
	m_pView->ReloadAccounts(FALSE);
	EXPECT_EQ(ReadTestFile(DayFile(kNow)), strSaved);
}

// A record line with every field, as the view writes it: texts that need
// escaping, double-byte texts, a line feed, lengths that differ from line to
// line, and one value longer than the chunks the text is written in.
std::string FullLine(int i, __time32_t nHisSave)
{
	static const char* const aStatus[] = { "已完成", "&lt;x&gt;", "", "a&amp;b" };
	const __time32_t nSet = nHisSave - 3600 - i % 500;
	std::ostringstream os;
	os << "<TaskRecord strRuleID='R" << i % 7 << "' strTaskID='T" << i << "' nStatus='" << (i % 3) * 8
	   << "' strStatus='" << aStatus[i % 4] << "' strAccount='帳號&apos;" << i % 3 << "&apos;' strAccTradeID='A"
	   << 1 + i % 2 << "' nAccType='" << i % 7 << "' nSetTime='" << nSet << "' strTouchProdID='P" << i
	   << "' strTYPE='&quot;T&quot;' strTouchCond='a&gt;b&#10;c' strTouchAct='act' strOrderProdID='O"
	   << i % 11 << "' strOrderCond='" << std::string((size_t)(i % 53), 'c') << "' strPursuePrice='3' strSeperate='5/2' nSendCount='"
	   << i % 9 << "' strRawSettingData='" << (i == 4500 ? std::string(300 * 1024, 's') : std::string((size_t)(i % 97), 's'))
	   << "' strRawRuleData='D&apos;' SetTimeFormat='" << LocalText(nSet, "%Y%m%d-%H%M%S") << "' nHisSaveTime='"
	   << nHisSave << "' HisSaveFormat='" << LocalText(nHisSave, "%Y%m%d-%H%M%S") << "' />\n";
	return os.str();
}

// A large day's lines are built in ranges on several threads (ranges of
// 1,024 lines, from 4,096 lines on): around every split, and for a day of
// many records, the save gives the file's bytes back as they were.
TEST_F(HisViewTest, ASavedDayIsTheSameBytesForEveryRecordCount)
{
	for (int nRecords : { 0, 1, 4095, 4096, 4097, 5120, 5121, 12000 })
	{
		SCOPED_TRACE(nRecords);
		std::string strLines;
		for (int i = 0; i < nRecords; i++)
			strLines += FullLine(i, kNow - 10 - i);
		WriteTestFile(DayFile(kNow), DayXml(strLines));
		Open();
		m_pView->ReloadAccounts(FALSE);
		const std::string strExpected =
			"<?xml version='1.0' encoding='big5'?>\n<Result SaveTime='20261222-101500'>\n<Data SaveDate='20261222'>\n" +
			strLines + "</Data>\n</Result>";
		const std::string strSaved = ReadTestFile(DayFile(kNow));
		// Where they differ, rather than megabytes of text.
		size_t nAt = std::mismatch(strSaved.begin(), strSaved.end(), strExpected.begin(), strExpected.end()).first -
		             strSaved.begin();
		EXPECT_EQ(nAt, strExpected.size()) << strSaved.substr(nAt, 80);
		EXPECT_EQ(strSaved.size(), strExpected.size());
		m_pView->ReloadAccounts(TRUE);
		m_host.Pump();
		Release();
	}
}

// A day large enough to be written from several threads fails as a whole at
// any step of its write: the old file stays, one trace line, no temporary.
TEST_F(HisViewTest, ADayWrittenFromSeveralThreadsIsSavedWholeOrNotAtAll)
{
	std::string strLines;
	for (int i = 0; i < 6000; i++)
		strLines += FullLine(i, kNow - 10 - i);
	WriteTestFile(DayFile(kNow), DayXml(strLines));
	const std::string strOld = ReadTestFile(DayFile(kNow));
	Open();
	struct CASE
	{
		VtFileOp nOp;
		int nNth;
		int nErr;
	};
	const CASE aCases[] = {
		{ VT_FOP_WRITE, 1, ENOSPC }, { VT_FOP_WRITE, 2, ENOSPC }, { VT_FOP_WRITE, 12, EIO }, { VT_FOP_FSYNC, 1, EIO },
	};
	for (const CASE& c : aCases)
	{
		SCOPED_TRACE(testing::Message() << (int)c.nOp << " " << c.nNth);
		FailOneSave(c.nOp, c.nNth, c.nErr, strOld);
	}
	m_pView->ReloadAccounts(FALSE);
	const std::string strSaved = ReadTestFile(DayFile(kNow));
	EXPECT_EQ(strSaved.size(), strOld.size());
	EXPECT_EQ(strSaved.compare(strSaved.find("<TaskRecord"), std::string::npos, strOld, strOld.find("<TaskRecord"),
	                           std::string::npos),
	          0);
}

// ---------------------------------------------------------------------------
// Arriving records

TEST_F(HisViewTest, TypesFiveSixAndNineJumpToTodayMergeAndSave)
{
	WriteTestFile(DayFile(kNow), DayXml(Line("Stored", kNow - kHour, kNow - kDay)));
	for (int nType : { 5, 6, 9 })
	{
		SCOPED_TRACE(nType);
		Open();
		Query(20261220, 20261221);
		ASSERT_TRUE(Rows().empty());
		::VtSetCurrentTime(kNow + nType);
		EXPECT_EQ(m_host.Push(nType, { nullptr, Rec("New", kNow - kDay) }), 1);
		EXPECT_EQ(Picker(1102), 20261222);
		EXPECT_EQ(Picker(1103), 20261222);
		EXPECT_EQ(Rows(), std::vector<std::string>({ "New", "Stored" }));
		// The record time is the moment of arrival.
		EXPECT_EQ(Cell(4, 0), "2026/12/22\n10:15:0" + std::to_string(nType));
		std::string strText = ReadTestFile(DayFile(kNow));
		EXPECT_NE(strText.find("strTaskID='New'"), std::string::npos);
		EXPECT_NE(strText.find("nHisSaveTime='" + std::to_string(kNow + nType) + "'"), std::string::npos);
		EXPECT_NE(strText.find("strTaskID='Stored'"), std::string::npos);
		Release();
		::VtSetCurrentTime(kNow);
		WriteTestFile(DayFile(kNow), DayXml(Line("Stored", kNow - kHour, kNow - kDay)));
	}
}

TEST_F(HisViewTest, AfterMidnightArrivalsGoToTheNewDaysFileOnly)
{
	const __time32_t nLate = 1797955199;  // 2026-12-22 23:59:59
	::VtSetCurrentTime(nLate);
	Open();
	m_host.Push(6, { Rec("Late", nLate - 60) });
	const std::string strLateFile = ReadTestFile(DayFile(nLate));
	ASSERT_NE(strLateFile.find("strTaskID='Late'"), std::string::npos);

	::VtSetCurrentTime(nLate + 31);
	m_host.Push(6, { Rec("Early", nLate) });
	EXPECT_EQ(Picker(1102), 20261223);
	EXPECT_EQ(Picker(1103), 20261223);
	EXPECT_EQ(Rows(), std::vector<std::string>({ "Early" }));
	Release();
	EXPECT_EQ(ReadTestFile(DayFile(nLate)), strLateFile);  // the day is over: not written again
	std::string strText = ReadTestFile(DayFile(nLate + 31));
	EXPECT_NE(strText.find("strTaskID='Early'"), std::string::npos);
	EXPECT_EQ(strText.find("strTaskID='Late'"), std::string::npos);
}

TEST_F(HisViewTest, OtherUpdateTypesChangeNothing)
{
	WriteTestFile(DayFile(kNow - kDay), DayXml(Line("Old", kNow - kDay, kNow - 2 * kDay)));
	Open();
	Query(20261220, 20261221);
	ASSERT_EQ(Rows(), std::vector<std::string>({ "Old" }));
	for (int nType : { 7, 0, 1, 8, 10 })
	{
		SCOPED_TRACE(nType);
		EXPECT_EQ(m_host.Push(nType, { Rec("New", kNow) }), 1);
		EXPECT_EQ(Picker(1102), 20261220);
		EXPECT_EQ(Picker(1103), 20261221);
		EXPECT_EQ(Rows(), std::vector<std::string>({ "Old" }));
		EXPECT_FALSE(fs::exists(DayFile(kNow)));
	}
}

TEST_F(HisViewTest, ArrivalsOrderNewestFirstAndReplaceInPlace)
{
	Open();
	// One batch: equal record times, later set time first, and a new entry
	// ahead of an equal one (D ahead of B).
	m_host.Push(6, { Rec("A", kNow - 300), Rec("B", kNow - 100), Rec("C", kNow - 200), Rec("D", kNow - 100) });
	EXPECT_EQ(Rows(), std::vector<std::string>({ "D", "B", "C", "A" }));

	// A later arrival is row 0 whatever its set time.
	::VtSetCurrentTime(kNow + 60);
	m_host.Push(6, { Rec("E", kNow - 9000) });
	EXPECT_EQ(Rows(), std::vector<std::string>({ "E", "D", "B", "C", "A" }));

	// The same ID again replaces in place, with the later record time, in
	// the rows and in the file.
	::VtSetCurrentTime(kNow + 120);
	CTaskRecord* pAgain = Rec("C", kNow - 200);
	pAgain->strStatus = "second";
	m_host.Push(9, { pAgain });
	EXPECT_EQ(Rows(), std::vector<std::string>({ "E", "D", "B", "C", "A" }));
	EXPECT_EQ(Cell(2, 3), "second");
	EXPECT_EQ(Cell(4, 3), "2026/12/22\n10:17:00");
	std::string strText = ReadTestFile(DayFile(kNow));
	std::vector<size_t> aryPos;
	for (const char* pszID : { "E", "D", "B", "C", "A" })
		aryPos.push_back(strText.find(std::string("strTaskID='") + pszID + "'"));
	EXPECT_TRUE(std::is_sorted(aryPos.begin(), aryPos.end()));
	EXPECT_NE(strText.find("strStatus='second'"), std::string::npos);
	EXPECT_EQ(strText.find("strTaskID='C'", aryPos[3] + 1), std::string::npos);
}

// A large batch (the finished tasks handed over when the current view
// closes) against a model of the list: a task already held is replaced in
// place (and keeps a row only if it had one); a new one goes in front of
// the first record it goes ahead of (a later record time, or the same and a
// set time not earlier), else last, with a row if its account is shown.
// Today's file lists the list. Batches list their tasks mostly newest first, with ties, older ones
// in between, tasks already held and tasks of an account that has no row.
TEST_F(HisViewTest, ALargeBatchGoesWhereTheListOrderPutsEachTask)
{
	struct MREC
	{
		std::string strID;
		__time32_t nHis, nSet;
		bool bShown;
	};
	std::mt19937 rng(23);
	for (int nRound = 0; nRound < 8; nRound++)
	{
		SCOPED_TRACE(nRound);
		std::vector<MREC> aryModel;
		std::string strLines;
		for (int i = 0; i < 12; i++)
		{
			std::string strID = "K" + std::to_string(i);
			__time32_t nHis = kNow - kHour - 60 * i, nSet = kNow - kDay - 60 * (int)(rng() % 6);
			bool bShown = i % 4 != 3;
			strLines += Line(strID.c_str(), nHis, nSet, bShown ? "A1" : "9");
			aryModel.push_back({ strID, nHis, nSet, bShown });
		}
		std::vector<CTaskRecord*> aryBatch;
		__time32_t nSet = kNow - 100;
		int nCount = 20 + (int)(rng() % 40);
		for (int i = 0; i < nCount; i++)
		{
			int nKind = (int)(rng() % 10);
			if (nKind < 6)
				nSet -= (__time32_t)(rng() % 3) * 30;  // newest first, ties too
			std::string strID = nKind == 9 ? "K" + std::to_string(rng() % 12) : "N" + std::to_string(i % (nCount - 3));
			__time32_t nTime = nKind < 6 ? nSet : nKind < 8 ? nSet + (__time32_t)(rng() % 600) : kNow - kDay - 120;
			bool bShown = nKind != 7;
			aryBatch.push_back(Rec(strID.c_str(), nTime, bShown ? "A1" : "9"));

			MREC m{ strID, kNow, nTime, bShown };
			auto it = std::find_if(aryModel.begin(), aryModel.end(), [&](const MREC& x) { return x.strID == strID; });
			if (it != aryModel.end())
			{
				// A replacement refills the old record's row, if it had one.
				m.bShown = m.bShown && it->bShown;
				*it = m;
				continue;
			}
			it = std::find_if(aryModel.begin(), aryModel.end(), [&](const MREC& x) {
				return m.nHis > x.nHis || (m.nHis == x.nHis && m.nSet >= x.nSet);
			});
			aryModel.insert(it, m);
		}

		WriteTestFile(DayFile(kNow), DayXml(strLines));
		Open();
		EXPECT_EQ(m_host.Push(5, aryBatch), 1);
		std::vector<std::string> aryRows, aryList;
		for (const MREC& m : aryModel)
		{
			if (m.bShown)
				aryRows.push_back(m.strID);
			aryList.push_back(m.strID);
		}
		EXPECT_EQ(Rows(), aryRows);
		std::string strText = ReadTestFile(DayFile(kNow));
		std::vector<std::string> aryInFile;
		for (size_t nAt = strText.find("strTaskID='"); nAt != std::string::npos; nAt = strText.find("strTaskID='", nAt + 1))
			aryInFile.push_back(strText.substr(nAt + 11, strText.find('\'', nAt + 11) - nAt - 11));
		EXPECT_EQ(aryInFile, aryList);
		Release();
	}
}

TEST_F(HisViewTest, AnArrivalOfAnotherAccountIsKeptButShownOnlyUnderItsAccount)
{
	Open(false);
	// The sorted combo selected its first item: "BB two" (A2, kind 2).
	HWND hCombo = ::GetDlgItem(m_hView, 1002);
	char szText[64] = {};
	::SendMessage(hCombo, CB_GETLBTEXT, ::SendMessage(hCombo, CB_GETCURSEL, 0, 0), (LPARAM)szText);
	EXPECT_STREQ(szText, "BB two");
	ASSERT_EQ(::SendMessage(hCombo, CB_GETCOUNT, 0, 0), 3);
	::SendMessage(hCombo, CB_GETLBTEXT, 2, (LPARAM)szText);
	EXPECT_STREQ(szText, "全部帳號");

	m_host.Push(6, { Rec("Mine", kNow - 50, "A2", 2), Rec("Other", kNow - 10, "A1", 0) });
	EXPECT_EQ(Rows(), std::vector<std::string>({ "Mine" }));
	EXPECT_NE(ReadTestFile(DayFile(kNow)).find("strTaskID='Other'"), std::string::npos);

	// A second arrival of the hidden task replaces it and still has no row.
	::VtSetCurrentTime(kNow + 5);
	m_host.Push(6, { Rec("Other", kNow - 10, "A1", 0) });
	EXPECT_EQ(Rows(), std::vector<std::string>({ "Mine" }));

	ChooseAccount("ZZ one");
	EXPECT_EQ(Rows(), std::vector<std::string>({ "Other" }));
	ChooseAccount("全部帳號");
	EXPECT_EQ(Rows(), std::vector<std::string>({ "Other", "Mine" }));

	// A reload rebuilds the combo and selects the first item in sort order
	// again; the range is read again.
	m_pView->ReloadAccounts(TRUE);
	m_host.Pump();
	::SendMessage(hCombo, CB_GETLBTEXT, ::SendMessage(hCombo, CB_GETCURSEL, 0, 0), (LPARAM)szText);
	EXPECT_STREQ(szText, "BB two");
	EXPECT_EQ(::SendMessage(hCombo, CB_GETCOUNT, 0, 0), 3);
	EXPECT_EQ(Rows(), std::vector<std::string>({ "Mine" }));
}

// A task that arrives again under another account than the one chosen
// leaves the rows: the row list never keeps the record it replaced, which
// the replacement frees. Two pushes, and twice in one batch.
TEST_F(HisViewTest, AReplacementUnderAnotherAccountTakesItsRowOut)
{
	Open(false);  // "BB two" (A2, kind 2) is chosen
	m_host.Push(6, { Rec("Mine", kNow - 50, "A2", 2), Rec("T", kNow - 40, "A2", 2) });
	ASSERT_EQ(Rows(), std::vector<std::string>({ "T", "Mine" }));

	::VtSetCurrentTime(kNow + 5);
	m_host.Push(6, { Rec("T", kNow - 40, "A1", 0) });
	m_host.Pump();  // a paint reads every row
	EXPECT_EQ(Rows(), std::vector<std::string>({ "Mine" }));

	::VtSetCurrentTime(kNow + 10);
	m_host.Push(9, { Rec("U", kNow - 30, "A2", 2), Rec("U", kNow - 30, "A2", 4) });
	m_host.Pump();
	EXPECT_EQ(Rows(), std::vector<std::string>({ "Mine" }));

	// Both replacements are kept, and shown under their accounts.
	ChooseAccount("ZZ one");
	EXPECT_EQ(Rows(), std::vector<std::string>({ "T" }));
	ChooseAccount("全部帳號");
	EXPECT_EQ(Rows(), std::vector<std::string>({ "U", "T", "Mine" }));
	std::string strText = ReadTestFile(DayFile(kNow));
	EXPECT_NE(strText.find("strTaskID='U'"), std::string::npos);
	EXPECT_EQ(strText.find("strTaskID='U'", strText.find("strTaskID='U'") + 1), std::string::npos);
}

TEST_F(HisViewTest, FinishedTasksOfTheCurrentViewArriveOnItsRelease)
{
	Open();
	ITradeView* pCurrent = m_host.GetTradeView();
	ASSERT_NE(pCurrent, nullptr);
	ITradeViewSink* pCurrentSink = m_host.m_arySinks.back();
	m_host.Pump();
	CTaskRecord* pDone = Rec("Done", kNow - 100);
	CTaskRecord* pRunning = Rec("Running", kNow - 50);
	pRunning->nStatus = 1;
	m_host.Push(6, { pDone, pRunning }, pCurrentSink);
	ASSERT_TRUE(Rows().empty());

	::VtSetCurrentTime(kNow + 30);
	pCurrent->Release();
	EXPECT_EQ(Rows(), std::vector<std::string>({ "Done" }));
	EXPECT_EQ(Cell(4, 0), "2026/12/22\n10:15:30");
	std::string strText = ReadTestFile(DayFile(kNow));
	EXPECT_NE(strText.find("strTaskID='Done'"), std::string::npos);
	EXPECT_EQ(strText.find("strTaskID='Running'"), std::string::npos);

	// Releasing the history view hands them over too, before its save.
	pCurrent = m_host.GetTradeView();
	ASSERT_NE(pCurrent, nullptr);
	m_host.Pump();
	m_host.Push(6, { Rec("Done2", kNow - 10) }, m_host.m_arySinks.back());
	::VtSetCurrentTime(kNow + 40);
	Release();
	strText = ReadTestFile(DayFile(kNow));
	size_t nDone2 = strText.find("strTaskID='Done2'");
	ASSERT_NE(nDone2, std::string::npos);
	EXPECT_LT(nDone2, strText.find("strTaskID='Done'"));
	pCurrent->Release();
}

// ---------------------------------------------------------------------------
// Virtual mode

TEST_F(HisViewTest, CellTextsOfEveryColumn)
{
	Open();
	CTaskRecord* p = Rec("P1", 1794964500);  // 2026-11-18 09:15:00
	p->strStatus = "已觸發";
	p->strAccount = "帳號一";
	p->strTYPE = "type";
	p->strTouchCond = "touch";
	p->strTouchAct = "act";
	p->strOrderProdID = "P2";
	p->strOrderCond = "order";
	p->strPursuePrice = "1";
	p->strSeperate = "2/3";
	p->nSendCount = 3;
	m_host.Push(6, { p });
	ASSERT_EQ(RowCount(), 1);
	const std::vector<std::string> aryExpected = { "", "", "已觸發", "帳號一", "2026/12/22\n10:15:00",
	                                               "2026/11/18\n09:15:00", "P1", "type", "touch", "act", "P2",
	                                               "order", "1", "2/3", "3" };
	for (int nColumn = 0; nColumn < 15; nColumn++)
		EXPECT_EQ(Cell(nColumn, 0), aryExpected[nColumn]) << nColumn;
	EXPECT_EQ(Grid()->GetColumns()->Find(14)->IsVisible(), FALSE);

	// The kit's own paint draws those texts on the host's row colours
	// (even rows colour 47, odd rows colour 46).
	m_host.Push(6, { Rec("P0", kNow) });
	ASSERT_EQ(Rows(), std::vector<std::string>({ "P0", "P1" }));
	auto [nInk0, clrEven] = CellPaint(6, 0);
	auto [nInk1, clrOdd] = CellPaint(6, 1);
	EXPECT_GT(nInk0, 10);
	EXPECT_GT(nInk1, 10);
	EXPECT_EQ(clrEven, m_host.m_mapColors[47]);
	EXPECT_EQ(clrOdd, m_host.m_mapColors[46]);
}

// An empty text is one line; a text that ends in a line feed counts the
// empty line after it.
TEST_F(HisViewTest, LineCountsOfAnEmptyTextAndOfATrailingLineFeed)
{
	Open();
	CTaskRecord* pEmpty = Rec("A", kNow - 30);
	pEmpty->strAccount = "";
	pEmpty->strTouchCond = "";
	pEmpty->strOrderCond = "";
	m_host.Push(6, { pEmpty });
	const int nThree = RowHeight(0);

	CTaskRecord* pTrailing = Rec("B", kNow - 20);
	pTrailing->strOrderCond = "1\n2\n3\n";
	m_host.Push(6, { pTrailing });
	const int nTrailing = RowHeight(0);
	EXPECT_GT(nTrailing, nThree);

	CTaskRecord* pFour = Rec("C", kNow - 10);
	pFour->strAccount = "1\n2\n3\n4";
	m_host.Push(6, { pFour });
	EXPECT_EQ(RowHeight(0), nTrailing);
	EXPECT_EQ(RowHeight(2), nTrailing);
}

// The virtual record fills the metrics only for a cell: a draw call without
// a column leaves their text and colour (only the item's sizing caption is
// set), one without a row changes nothing at all.
TEST_F(HisViewTest, DrawCallsWithoutAColumnOrARowLeaveTheMetrics)
{
	m_host.m_mapColors[47] = RGB(250, 250, 240);
	Open();
	m_host.Push(6, { Rec("A", kNow - 30) });
	AFX_MANAGE_STATE(ModuleState());
	CXTPReportControl* pGrid = Grid();
	CXTPReportRow* pRow = pGrid->GetRows()->GetAt(0);
	CXTPReportRecord* pRecord = pRow->GetRecord();
	CXTPReportRecordItem* pItem = pRecord->GetItem(6);
	for (bool bRow : { true, false })
	{
		SCOPED_TRACE(bRow);
		pItem->SetCaption("before");
		XTP_REPORTRECORDITEM_DRAWARGS args;
		args.pControl = pGrid;
		args.pRow = bRow ? pRow : nullptr;
		args.pColumn = nullptr;
		args.pItem = pItem;
		XTP_REPORTRECORDITEM_METRICS metrics;
		metrics.strText = "kept";
		metrics.clrBackground = RGB(1, 2, 3);
		pRecord->GetItemMetrics(&args, &metrics);
		EXPECT_EQ(std::string((LPCTSTR)metrics.strText), "kept");
		EXPECT_EQ(metrics.clrBackground, RGB(1, 2, 3));
		EXPECT_EQ(std::string((LPCTSTR)pItem->GetCaption(nullptr)), bRow ? "國\n國\n國" : "before");
	}
}

TEST_F(HisViewTest, EveryRowIsAsTallAsTheLongestText)
{
	Open();
	m_host.Push(6, { Rec("A", kNow - 30), Rec("B", kNow - 20) });
	ASSERT_EQ(RowCount(), 2);
	const int nThree = RowHeight(0);
	EXPECT_EQ(RowHeight(1), nThree);

	CTaskRecord* pFour = Rec("C", kNow - 10);
	pFour->strAccount = "1\n2\n3\n4";
	m_host.Push(6, { pFour });
	const int nFour = RowHeight(0);
	EXPECT_GT(nFour, nThree);

	CTaskRecord* pFive = Rec("D", kNow - 5);
	pFive->strTouchCond = "1\n2\n3\n4\n5";
	m_host.Push(6, { pFive });
	ASSERT_EQ(RowCount(), 4);
	const int nFive = RowHeight(0);
	EXPECT_EQ(nFive - nFour, nFour - nThree);  // one line more each time
	for (int i = 0; i < 4; i++)
		EXPECT_EQ(RowHeight(i), nFive) << i;

	// The line feeds survive the day file: read back, the rows keep their
	// height and the cells their lines.
	std::string strText = ReadTestFile(DayFile(kNow));
	EXPECT_NE(strText.find("strTouchCond='1&#10;2&#10;3&#10;4&#10;5'"), std::string::npos);
	Release();
	Open();
	ASSERT_EQ(Rows(), std::vector<std::string>({ "D", "C", "B", "A" }));
	EXPECT_EQ(Cell(8, 0), "1\n2\n3\n4\n5");
	EXPECT_EQ(Cell(3, 1), "1\n2\n3\n4");
	for (int i = 0; i < 4; i++)
		EXPECT_EQ(RowHeight(i), nFive) << i;
}

TEST_F(HisViewTest, ApplyButtonOfRowFiveSendsThatRowsRecord)
{
	Open();
	std::vector<CTaskRecord*> aryRecords;
	for (int i = 0; i < 7; i++)
	{
		std::string strID = "R" + std::to_string(i);
		CTaskRecord* p = Rec(strID.c_str(), kNow - 100 * i);
		p->strRawRuleData = ("rule" + std::to_string(i)).c_str();
		p->strRawSettingData = ("set" + std::to_string(i)).c_str();
		aryRecords.push_back(p);
	}
	m_host.Push(6, aryRecords);
	m_host.Pump();
	ASSERT_EQ(RowCount(), 7);
	ASSERT_EQ(Cell(6, 5), "R5");

	CRect rcCell = Grid()->GetRows()->GetAt(5)->GetItemRect(Grid()->GetColumns()->Find(1));
	ASSERT_FALSE(rcCell.IsRectEmpty());
	CPoint pt = rcCell.CenterPoint();
	::MapWindowPoints(Grid()->GetSafeHwnd(), m_hView, &pt, 1);
	m_host.ClearRecords();
	ClickView(pt);
	ASSERT_EQ(m_host.CountCalls("ApplyTaskRule"), 1u);
	EXPECT_EQ(m_host.LastCall("ApplyTaskRule")->aryArgs, std::vector<std::string>({ "R5", "rule5", "set5" }));

	// Widen the column past the button: a click right of it sends nothing.
	{
		AFX_MANAGE_STATE(ModuleState());
		Grid()->GetColumns()->Find(1)->SetWidth(90);
		Grid()->Populate();
	}
	m_host.Pump();
	rcCell = Grid()->GetRows()->GetAt(5)->GetItemRect(Grid()->GetColumns()->Find(1));
	ASSERT_GE(rcCell.Width(), 80);
	pt = CPoint(rcCell.left + 70, rcCell.CenterPoint().y);
	::MapWindowPoints(Grid()->GetSafeHwnd(), m_hView, &pt, 1);
	m_host.ClearRecords();
	ClickView(pt);
	EXPECT_EQ(m_host.CountCalls("ApplyTaskRule"), 0u);
}

// Pushes between the press and the release of 代入 renew the grid's record
// and move the rows: the release fires nothing, and the next click hands over
// the record of the row it lands on.
TEST_F(HisViewTest, PushesDuringAPressOfApplyFireNothing)
{
	Open();
	std::vector<CTaskRecord*> aryRecords;
	for (int i = 0; i < 7; i++)
		aryRecords.push_back(Rec(("R" + std::to_string(i)).c_str(), kNow - 100 * i));
	m_host.Push(6, aryRecords);
	m_host.Pump();
	CRect rcCell = Grid()->GetRows()->GetAt(5)->GetItemRect(Grid()->GetColumns()->Find(1));
	CPoint pt = rcCell.CenterPoint();
	::MapWindowPoints(Grid()->GetSafeHwnd(), m_host.GetWindow(), &pt, 1);
	m_host.ClearRecords();

	::VtInjectMouse(m_host.GetWindow(), WM_LBUTTONDOWN, pt.x, pt.y, MK_LBUTTON);
	m_host.Pump();
	for (int i = 0; i < 2; i++)
	{
		::VtSetCurrentTime(kNow + 10 + i);
		m_host.Push(6, { Rec(("N" + std::to_string(i)).c_str(), kNow) });
		m_host.Pump();
	}
	::VtInjectMouse(m_host.GetWindow(), WM_LBUTTONUP, pt.x, pt.y, 0);
	m_host.Pump();
	EXPECT_EQ(m_host.CountCalls("ApplyTaskRule"), 0u);

	ASSERT_EQ(Cell(6, 5), "R3");
	::VtInjectMouse(m_host.GetWindow(), WM_LBUTTONDOWN, pt.x, pt.y, MK_LBUTTON);
	m_host.Pump();
	::VtInjectMouse(m_host.GetWindow(), WM_LBUTTONUP, pt.x, pt.y, 0);
	m_host.Pump();
	ASSERT_EQ(m_host.CountCalls("ApplyTaskRule"), 1u);
	EXPECT_EQ(m_host.LastCall("ApplyTaskRule")->aryArgs[0], "R3");
}

TEST_F(HisViewTest, RemovingATaskTakesItsRowAndFreesTheGivenRecord)
{
	Open();
	m_host.Push(6, { Rec("A", kNow - 30), Rec("B", kNow - 20), Rec("C", kNow - 10) });
	ASSERT_EQ(Rows(), std::vector<std::string>({ "C", "B", "A" }));

	// The host gives the record up with the message; the view frees it.
	::SendMessage(m_hView, WM_REMOVE_TASKREC, 0, (LPARAM)NewTestRecord("B", 8, 0));
	m_host.Pump();
	EXPECT_EQ(Rows(), std::vector<std::string>({ "C", "A" }));
	::SendMessage(m_hView, WM_REMOVE_TASKREC, 0, (LPARAM)NewTestRecord("unknown", 8, 0));
	m_host.Pump();
	EXPECT_EQ(Rows(), std::vector<std::string>({ "C", "A" }));

	// The removal touched the view only: an arrival reads today's file
	// again, which still holds B.
	m_host.Push(6, { Rec("D", kNow) });
	EXPECT_EQ(Rows(), std::vector<std::string>({ "D", "C", "B", "A" }));
}

TEST_F(HisViewTest, LoadTaskRecsLendsNothing)
{
	Open();
	m_host.Push(6, { Rec("A", kNow) });
	CPtrArray ary;
	int nMarker = 0;
	ary.Add(&nMarker);
	EXPECT_EQ(m_pView->LoadTaskRecs(&ary), 1);
	ASSERT_EQ(ary.GetSize(), 1);
	EXPECT_EQ(ary.GetAt(0), &nMarker);
}

}  // namespace

// ---------------------------------------------------------------------------
// Re-reads of unchanged files

// A day file that another program rewrites is read again, even when the new
// file has the same size, and whether the change comes right after the
// view's read or write (within the same tick of the file system's clock) or
// later.
TEST_F(HisViewTest, ADayFileChangedBehindTheViewIsReadAgain)
{
	const struct { const char* pszCase; int nPauseMs; } aCases[] = { { "at once", 0 }, { "later", 30 } };
	for (const auto& c : aCases)
	{
		SCOPED_TRACE(c.pszCase);
		WriteTestFile(DayFile(kNow), DayXml(Line("A1", kNow - kHour, kNow - kDay)));
		Open();
		ASSERT_EQ(Rows(), std::vector<std::string>({ "A1" }));

		// A rewrite after the view's read.
		::usleep(c.nPauseMs * 1000);
		WriteTestFile(DayFile(kNow), DayXml(Line("B1", kNow - kHour, kNow - kDay)));
		Query(20261222, 20261222);
		EXPECT_EQ(Rows(), std::vector<std::string>({ "B1" }));

		// A rewrite after the view's own save (an arrival).
		EXPECT_EQ(m_host.Push(5, { Rec("C1", kNow - kDay) }), 1);
		EXPECT_EQ(Rows(), std::vector<std::string>({ "C1", "B1" }));
		std::string strSaved = ReadTestFile(DayFile(kNow));
		std::string strForeign = strSaved;
		strForeign.replace(strForeign.find("strTaskID='C1'"), 14, "strTaskID='D1'");
		strForeign.replace(strForeign.find("strTouchProdID='C1'"), 19, "strTouchProdID='D1'");
		::usleep(c.nPauseMs * 1000);
		WriteTestFile(DayFile(kNow), strForeign);
		Query(20261222, 20261222);
		EXPECT_EQ(Rows(), std::vector<std::string>({ "D1", "B1" }));

		// Removed: the read fails as a read of a missing file does.
		fs::remove(DayFile(kNow));
		m_host.m_aryLog.clear();
		Query(20261222, 20261222);
		EXPECT_TRUE(Rows().empty());
		EXPECT_EQ(TraceLines("CViewHisTaskRecord::LoadFileData").size(), 1u);
		Release();
	}
}

// A large day file written just before the view reads it: its read is
// remembered only once the file system's clock has moved on from the write,
// so that a rewrite of the same size right after the read is still seen.
TEST_F(HisViewTest, ALargeDayFileRewrittenAtOnceAfterItsReadIsReadAgain)
{
	std::string strFiller;
	for (int i = 0; strFiller.size() < 4200 * 1024; i++)
	{
		char szID[16];
		snprintf(szID, sizeof szID, "F%06d", i);
		strFiller += Line(szID, kNow - 2 * kHour, kNow - kDay);
	}
	for (const char* pszNext : { "B1", "C1" })
	{
		SCOPED_TRACE(pszNext);
		WriteTestFile(DayFile(kNow), DayXml(Line("A1", kNow - kHour, kNow - kDay) + strFiller));
		Open();
		ASSERT_GT(RowCount(), 1000);
		ASSERT_EQ(Cell(6, 0), "A1");
		WriteTestFile(DayFile(kNow), DayXml(Line(pszNext, kNow - kHour, kNow - kDay) + strFiller));
		Query(20261222, 20261222);
		EXPECT_EQ(Cell(6, 0), pszNext);
		Release();
	}
}

// A query of days and files that have not changed since the view read them
// may keep what it read; with any one input changed it must show exactly
// what a new view shows when it reads the files itself.
TEST_F(HisViewTest, AQueryWithOneInputChangedShowsWhatAFullReadShows)
{
	auto fnWriteDays = [&](const char* pszExtraID) {
		std::string strToday = Line("T3", kNow - kHour, kNow - kDay, "A2") + Line("T2", kNow - 2 * kHour, kNow - kDay) +
		                       Line("T1", kNow - 2 * kHour, kNow - kDay, "A2");
		if (pszExtraID != NULL)
			strToday = Line(pszExtraID, kNow - kHour / 2, kNow - kDay) + strToday;
		WriteTestFile(DayFile(kNow), DayXml(strToday));
		WriteTestFile(DayFile(kNow - kDay),
		              DayXml(Line("Y2", kNow - kDay, kNow - 2 * kDay) + Line("Y1", kNow - kDay - kHour, kNow - 2 * kDay, "A2")));
	};
	// Every cell of every row.
	auto fnShown = [&] {
		std::vector<std::string> aryRows;
		for (int i = 0; i < RowCount(); i++)
		{
			std::string strRow;
			for (int nColumn = 2; nColumn <= 14; nColumn++)
				strRow += Cell(nColumn, i) + "|";
			aryRows.push_back(strRow);
		}
		return aryRows;
	};
	struct CASE
	{
		const char* pszCase;
		std::function<void()> fnChange;  // between the view's first query and its second
		int nFrom, nTo;
		const char* pszAccount;
	};
	const CASE aCases[] = {
		{ "nothing", [] {}, 20261221, 20261222, "全部帳號" },
		{ "a rewritten day file", [&] { fnWriteDays("N1"); }, 20261221, 20261222, "全部帳號" },
		{ "another account", [] {}, 20261221, 20261222, "ZZ one" },
		{ "another range", [] {}, 20261222, 20261222, "全部帳號" },
		{ "a push", [&] { EXPECT_EQ(m_host.Push(5, { Rec("P1", kNow - kDay) }), 1); }, 20261221, 20261222, "全部帳號" },
	};
	for (const CASE& c : aCases)
	{
		SCOPED_TRACE(c.pszCase);
		fnWriteDays(NULL);
		::usleep(30 * 1000);  // past the file system's clock tick of the writes
		Open();
		Query(20261221, 20261222);
		ASSERT_EQ(Rows(), std::vector<std::string>({ "T3", "T2", "T1", "Y2", "Y1" }));
		::usleep(30 * 1000);
		c.fnChange();
		::usleep(30 * 1000);
		ChooseAccount(c.pszAccount);
		Query(c.nFrom, c.nTo);
		std::vector<std::string> aryKept = fnShown();
		Release();

		Open();
		ChooseAccount(c.pszAccount);
		Query(c.nFrom, c.nTo);
		EXPECT_EQ(aryKept, fnShown());
		EXPECT_FALSE(aryKept.empty());
		Release();
	}
}

// After an arrival's save the view may take its list back as the next
// arrival's read of today; whatever the arrivals did to the list, the rows
// are then what a new view's read of the file shows.
TEST_F(HisViewTest, ArrivalAfterArrivalShowsWhatAFullReadShows)
{
	auto fnShown = [&] {
		std::vector<std::string> aryRows;
		for (int i = 0; i < RowCount(); i++)
		{
			std::string strRow = std::to_string(RowHeight(i)) + "|";
			for (int nColumn = 2; nColumn <= 14; nColumn++)
				strRow += Cell(nColumn, i) + "|";
			aryRows.push_back(strRow);
		}
		return aryRows;
	};
	auto fnTall = [&](const char* pszID, int nLines) {
		CTaskRecord* pRecord = Rec(pszID, kNow - kDay);
		for (int i = 1; i < nLines; i++)
			pRecord->strTouchCond += "\n條件";
		return pRecord;
	};
	struct CASE
	{
		const char* pszCase;
		std::function<std::vector<CTaskRecord*>()> fnArrivals;  // one arrival each
	};
	const CASE aCases[] = {
		{ "new tasks, the second tied with the first",
		  [&] { return std::vector<CTaskRecord*>({ Rec("N1", kNow - kDay), Rec("N2", kNow - kDay), Rec("N3", kNow - 2 * kDay) }); } },
		{ "a replacement that keeps an older place",
		  [&] { return std::vector<CTaskRecord*>({ Rec("T2", kNow - kDay), Rec("N1", kNow - kDay), Rec("N2", kNow - kDay) }); } },
		{ "a tall record replaced by a short one",
		  [&] { return std::vector<CTaskRecord*>({ fnTall("E1", 5), fnTall("E1", 1), Rec("N1", kNow - kDay) }); } },
		{ "a taller record",
		  [&] { return std::vector<CTaskRecord*>({ Rec("N1", kNow - kDay), fnTall("E1", 4), Rec("N2", kNow - kDay) }); } },
	};
	for (const CASE& c : aCases)
	{
		SCOPED_TRACE(c.pszCase);
		WriteTestFile(DayFile(kNow), DayXml(Line("T3", kNow - kHour, kNow - kDay, "A2") + Line("T2", kNow - 2 * kHour, kNow - kDay) +
		                                    Line("T1", kNow - 3 * kHour, kNow - kDay, "A2")));
		Open();
		for (CTaskRecord* pRecord : c.fnArrivals())
		{
			::usleep(10 * 1000);
			EXPECT_EQ(m_host.Push(5, { pRecord }), 1);
		}
		std::vector<std::string> aryKept = fnShown();
		Release();

		Open();
		EXPECT_EQ(aryKept, fnShown());
		EXPECT_GE(aryKept.size(), 5u);
		Release();
	}
}

// What a view takes from its own save is what a read of the file gives:
// values with line breaks, escaped characters, control characters and
// Chinese text come back the same either way.
TEST_F(HisViewTest, AnUnchangedFileGivesWhatAReadOfItGives)
{
	Open();
	CTaskRecord* pRecord = Rec("E1", kNow - kDay);
	pRecord->strTouchCond = "成交價 >= 600\n且 量 < 'x' & \"y\"";
	pRecord->strOrderCond = "a\tb\x01" "c\r\nd";
	pRecord->strAccount = "許功蓋";
	EXPECT_EQ(m_host.Push(5, { pRecord }), 1);
	::usleep(30 * 1000);
	Query(20261222, 20261222);
	std::vector<std::string> aryFromView;
	for (int nColumn = 2; nColumn <= 14; nColumn++)
		aryFromView.push_back(Cell(nColumn, 0));
	int nHeight = RowHeight(0);
	Release();

	// A new view reads the file itself.
	Open();
	for (int nColumn = 2; nColumn <= 14; nColumn++)
		EXPECT_EQ(Cell(nColumn, 0), aryFromView[(size_t)(nColumn - 2)]) << nColumn;
	EXPECT_EQ(RowHeight(0), nHeight);
	EXPECT_EQ(Cell(11, 0), "a\tb?c\r\nd");
}
