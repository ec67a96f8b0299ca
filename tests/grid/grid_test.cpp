// The module's grid classes through real input (mouse messages dispatched
// by the platform at pixel points) and rendering (pixels of the surface).
#include "stdafx.h"
#include "DatReportCtrl.h"
#include "DatReportRecord.h"
#include "DatRecItems.h"
#include "MenuButton.h"
#include "ColorStatic.h"
#include "SelAllEdit.h"

#include <vt_surface.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A copy of one notification's fields, taken while it is handled, so a test can look at it after
// the click is over. nRow and nColumn are -1 when the notification carried no row or column.
struct Notify
{
	int nCode;
	int nRow;
	int nColumn;
	// Not owned. It dangles once the row is refilled, so only a test that leaves the items alone
	// may follow it.
	CXTPReportRecordItem* pItem;
	// For an ordinary button item this is (button ID, 0); for a virtual button item it is the real
	// mouse point.
	POINT pt;
};

// The grid's parent: records every notification and answers with m_lAnswer.
class CGridParent : public CWnd
{
public:
	std::vector<Notify> m_aryNotify;
	// Zero makes the grid only redraw after a button click; any other value makes it call Populate
	// again.
	LRESULT m_lAnswer = 0;
	// Copied into bCancel of each focus-changing notification, so TRUE keeps the focus from moving
	// to the pressed row.
	BOOL m_bRefuseFocus = FALSE;
	// Runs inside the grid's notification, as a host answering at once would.
	std::function<void(XTP_NM_REPORTRECORDITEM*)> m_fnOnButton;

	// Branches on the code before it casts, because lParam points to a different structure for
	// different codes. Focus changes are answered but not recorded, selection changes go to the
	// base class, and everything else is read as an XTP_NM_REPORTRECORDITEM. A further code with
	// another structure needs its own branch above that cast.
	BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
	{
		NMHDR* pHdr = (NMHDR*)lParam;
		if ((int)pHdr->code == XTP_NM_REPORT_FOCUS_CHANGING)
		{
			((XTP_NM_REPORTFOCUSCHANGING*)lParam)->bCancel = m_bRefuseFocus;
			*pResult = 0;
			return TRUE;
		}
		if ((int)pHdr->code == XTP_NM_REPORT_SELCHANGED)
			return CWnd::OnNotify(wParam, lParam, pResult);
		XTP_NM_REPORTRECORDITEM* p = (XTP_NM_REPORTRECORDITEM*)lParam;
		// Recorded before m_fnOnButton runs, since that callback may destroy the item and rebuild
		// the rows, after which the row index could no longer be read from p.
		m_aryNotify.push_back({ (int)p->hdr.code, p->pRow ? p->pRow->GetIndex() : -1,
		                        p->pColumn ? p->pColumn->GetItemIndex() : -1, p->pItem, p->pt });
		if ((int)p->hdr.code == NM_ITEMBUTTONCLICK && m_fnOnButton)
			m_fnOnButton(p);
		*pResult = m_lAnswer;
		return TRUE;
	}

	// The recorded codes in order of arrival, so one comparison checks which notifications came,
	// how many and in what sequence.
	std::vector<int> Codes() const
	{
		std::vector<int> aryCodes;
		for (const Notify& n : m_aryNotify)
			aryCodes.push_back(n.nCode);
		return aryCodes;
	}
};

// Counts repopulations, to tell a redraw from a rebuild.
class CCountingReport : public CDatReportCtrl
{
public:
	int m_nPopulate = 0;
	// Counts the fixture's own calls through Show as well, so a test has to compare the count
	// before and after a click rather than its absolute value.
	void Populate() override
	{
		m_nPopulate++;
		CDatReportCtrl::Populate();
	}
};

// Each ID is also the index of its caption, so it must lie in 0..3; ID 3 gives 代入. Every call
// builds a new list, because the pressed and enabled flags live in the buttons and rows must not
// share them.
CItemButtonList* Buttons(std::initializer_list<std::pair<int, BOOL>> buttons)
{
	static const char* s_aszCaptions[] = { "刪", "啟", "停", "代入" };
	CItemButtonList* pList = new CItemButtonList;
	for (auto [nID, bEnabled] : buttons)
		pList->Add(new CItemButton(nID, s_aszCaptions[nID], bEnabled));
	return pList;
}

// Runs the grid as a child of a borderless popup, both with their origin at (0, 0). The grid's
// client coordinates are therefore also those of the parent's surface, which lets a rectangle
// taken from a cell or button serve unchanged for injecting the mouse into the parent and for
// reading pixels back. A test adds rows, calls Show, and only then asks for rectangles.
class GridTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		LPCSTR lpszClass = AfxRegisterWndClass(0, NULL, (HBRUSH)(COLOR_BTNFACE + 1));
		ASSERT_TRUE(m_parent.CreateEx(0, lpszClass, "grid", WS_POPUP | WS_VISIBLE, 0, 0, 600, 300, NULL, 0));
		ASSERT_TRUE(m_grid.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 560, 260), &m_parent, 1001));
		// Keeps the widths below as given. The three 20-pixel buttons of column 1 need exactly its
		// 60 pixels, and several tests compute points from these widths.
		m_grid.GetReportHeader()->SetAutoColumnSizing(FALSE);
		const int aWidths[] = { 20, 60, 40, 120 };
		for (int i = 0; i < 4; i++)
			m_grid.AddColumn(new CXTPReportColumn(i, i == 3 ? "狀態" : "", aWidths[i], FALSE));
	}

	void TearDown() override
	{
		// The child goes first, while its parent window still exists.
		m_grid.DestroyWindow();
		m_parent.DestroyWindow();
	}

	// A row like the current view's: check box, 刪 啟 停, 代入, a text.
	CDatReportRecord* AddRow(const char* pszTaskID, BOOL bCheck = TRUE, BOOL bDelete = TRUE, BOOL bStart = TRUE,
	                         BOOL bStop = FALSE, const char* pszText = "等待中")
	{
		CDatReportRecord* pRecord = new CDatReportRecord;
		// The first colour is for rows with an even index, the second for odd ones; pixel tests
		// compare against these two values.
		pRecord->SetRowColors(RGB(255, 255, 255), RGB(200, 220, 240));
		// Without a check box an empty text takes its place, so the buttons stay in columns 1 and
		// 2 and the text in column 3.
		if (bCheck)
			pRecord->AddItem(new CDatRecItemCheck(FALSE, "", ""));
		else
			pRecord->AddItem(new CXTPReportRecordItemText(""));
		pRecord->AddItem(new CDatRecItemButtonText(Buttons({ { 0, bDelete }, { 1, bStart }, { 2, bStop } }), 20));
		pRecord->AddItem(new CDatRecItemButtonText(Buttons({ { 3, TRUE } }), 40));
		pRecord->AddItem(new CXTPReportRecordItemText(pszText));
		pRecord->m_strTaskID = pszTaskID;
		// TRUE adds the record as a new one and -1 puts it at the end. Rows are not built from the
		// records until Show.
		m_grid.InsertRecord(pRecord, TRUE, -1);
		return pRecord;
	}

	// Populate builds the rows from the records, and pumping lets the pending paint run. Call it
	// again after changing records or columns, before using Cell or ButtonCenter.
	void Show()
	{
		m_grid.Populate();
		::VtPumpMessages();
	}

	// Looks the item up afresh on each call, so it also finds the new item after a row was
	// refilled. The row number indexes the records, not the rows, which agree here as long as Show
	// follows each change. An item of another class gives NULL.
	CDatRecItemButtonText* ButtonItem(int nRow, int nColumn = 1)
	{
		return DYNAMIC_DOWNCAST(CDatRecItemButtonText, m_grid.GetRecords()->GetAt(nRow)->GetItem(nColumn));
	}

	CRect Cell(int nRow, int nColumn)
	{
		return m_grid.GetRows()->GetAt(nRow)->GetItemRect(m_grid.GetColumns()->Find(nColumn));
	}

	// nButton is the position in the item's list, not the ID. The two agree in column 1, but in
	// column 2 the button with ID 3 is at position 0.
	CPoint ButtonCenter(int nRow, int nButton, int nColumn = 1)
	{
		CRect rc = ButtonItem(nRow, nColumn)->m_pButtons->GetButton(nButton)->m_rcButton;
		return rc.CenterPoint();
	}

	// Pumps after every step, so the press is fully handled before the move or the release
	// arrives. The move is sent only when the two points differ.
	void Click(CPoint ptDown, CPoint ptUp)
	{
		::VtInjectMouse(m_parent.GetSafeHwnd(), WM_LBUTTONDOWN, ptDown.x, ptDown.y, MK_LBUTTON);
		::VtPumpMessages();
		if (ptUp != ptDown)
		{
			::VtInjectMouse(m_parent.GetSafeHwnd(), WM_MOUSEMOVE, ptUp.x, ptUp.y, MK_LBUTTON);
			::VtPumpMessages();
		}
		::VtInjectMouse(m_parent.GetSafeHwnd(), WM_LBUTTONUP, ptUp.x, ptUp.y, 0);
		::VtPumpMessages();
	}

	// Pumps first so that a repaint still pending is on the surface, and fetches the surface anew
	// for each read. The point is in the parent's coordinates.
	COLORREF Pixel(int x, int y)
	{
		::VtPumpMessages();
		const vt::Surface* pSurface = ::VtGetWindowSurface(m_parent.GetSafeHwnd());
		return vt::ColorFromPixel(pSurface->At(x, y));
	}

	CGridParent m_parent;
	CCountingReport m_grid;
};

// Covers both meanings of the second argument: TRUE takes in a new record, FALSE only puts back
// one the grid already holds.
TEST_F(GridTest, InsertRecordPlacesAndReseats)
{
	CDatReportRecord* pA = AddRow("A");
	CDatReportRecord* pB = new CDatReportRecord;
	pB->m_strTaskID = "B";
	EXPECT_TRUE(m_grid.InsertRecord(pB, TRUE, 0));
	EXPECT_EQ(m_grid.GetRecords()->GetAt(0), pB);
	EXPECT_EQ(m_grid.GetRecords()->GetAt(1), pA);

	CDatReportRecord* pC = new CDatReportRecord;
	// A record the grid does not hold cannot be re-seated. The refused record still belongs to the
	// test, which has to delete it.
	EXPECT_FALSE(m_grid.InsertRecord(pC, FALSE, -1));
	EXPECT_EQ(m_grid.GetRecords()->GetCount(), 2);
	delete pC;
	EXPECT_FALSE(m_grid.InsertRecord(NULL, TRUE, -1));

	// Re-seating keeps the object and its new items in place.
	pA->RemoveAllItems();
	pA->AddItem(new CXTPReportRecordItemText("new"));
	// A moved to index 1 when B was inserted at 0, so this is its own place; the count must stay
	// at 2.
	EXPECT_TRUE(m_grid.InsertRecord(pA, FALSE, 1));
	ASSERT_EQ(m_grid.GetRecords()->GetCount(), 2);
	EXPECT_EQ(m_grid.GetRecords()->GetAt(1), pA);
	EXPECT_EQ(pA->GetItemCount(), 1);
	EXPECT_STREQ((LPCTSTR)pA->GetItem(0)->GetCaption(NULL), "new");
}

TEST_F(GridTest, RowsAlternateEvenOddEven)
{
	AddRow("A");
	AddRow("B");
	AddRow("C");
	Show();
	for (int nRow = 0; nRow < 3; nRow++)
	{
		CRect rc = Cell(nRow, 3);
		// Three pixels in from the bottom right corner of the 120-pixel text column, well clear of
		// the short text at its other end.
		COLORREF clr = Pixel(rc.right - 3, rc.bottom - 3);
		EXPECT_EQ(clr, nRow % 2 == 0 ? RGB(255, 255, 255) : RGB(200, 220, 240)) << nRow;
	}
}

// Uses the second row and the second button, so that an index or ID left at zero would be noticed.
// The button notification must be the first one recorded, hence front().
TEST_F(GridTest, PressAndReleaseOnOneButtonFiresItWithItsID)
{
	AddRow("A");
	AddRow("B");
	Show();
	CPoint pt = ButtonCenter(1, 1);
	Click(pt, pt);
	ASSERT_FALSE(m_parent.m_aryNotify.empty());
	const Notify& n = m_parent.m_aryNotify.front();
	EXPECT_EQ(n.nCode, NM_ITEMBUTTONCLICK);
	EXPECT_EQ(n.nRow, 1);
	EXPECT_EQ(n.nColumn, 1);
	EXPECT_EQ(n.pt.x, 1);
	EXPECT_EQ(n.pt.y, 0);
	for (int i = 0; i < 3; i++)
		EXPECT_FALSE(ButtonItem(1)->m_pButtons->GetButton(i)->m_bPressed);
}

// Only the pressed button under the release fires: a press on 刪 released
// over 停 is no click of either.
TEST_F(GridTest, PressDeleteReleaseOverStopFiresNothing)
{
	// 停 is enabled here, unlike AddRow's default; otherwise it could stay silent merely because it
	// is disabled.
	AddRow("A", TRUE, TRUE, TRUE, TRUE);
	Show();
	Click(ButtonCenter(0, 0), ButtonCenter(0, 2));
	for (const Notify& n : m_parent.m_aryNotify)
		EXPECT_NE(n.nCode, NM_ITEMBUTTONCLICK);
	for (int i = 0; i < 3; i++)
		EXPECT_FALSE(ButtonItem(0)->m_pButtons->GetButton(i)->m_bPressed);
}

// The focus moves to another row while a button is held (a host push does
// that): the button-up releases every row, and a later click on 啟 of the
// first row fires 啟, not the 刪 pressed before.
TEST_F(GridTest, ButtonUpReleasesEveryRowAfterTheFocusMoved)
{
	AddRow("A");
	AddRow("B");
	Show();
	CPoint pt = ButtonCenter(0, 0);
	::VtInjectMouse(m_parent.GetSafeHwnd(), WM_LBUTTONDOWN, pt.x, pt.y, MK_LBUTTON);
	::VtPumpMessages();
	// Makes sure a press is really being held; without it the checks after the release would prove
	// nothing.
	ASSERT_TRUE(ButtonItem(0)->m_pButtons->GetButton(0)->m_bPressed);
	// A new first row takes the focus, as the view does for a pushed task.
	AddRow("N");
	// The new record was appended, giving A, B, N; taking index 2 out and inserting it at 0 gives
	// N, A, B. The pressed button of A is now in row 1, away from both the focused row and the row
	// under the mouse.
	m_grid.GetRecords()->InsertAt(0, m_grid.GetRecords()->TakeAt(2));
	Show();
	m_grid.SetFocusedRow(m_grid.GetRows()->GetAt(0));
	::VtInjectMouse(m_parent.GetSafeHwnd(), WM_LBUTTONUP, pt.x, pt.y, 0);
	::VtPumpMessages();
	for (int nRow = 0; nRow < 3; nRow++)
		for (int i = 0; i < 3; i++)
			EXPECT_FALSE(ButtonItem(nRow)->m_pButtons->GetButton(i)->m_bPressed) << nRow << " " << i;

	// Drops what the first press and release sent, so that only the next click is judged.
	m_parent.m_aryNotify.clear();
	// Row 1 is A after the move, and position 1 is 啟. Collecting all fired IDs and expecting
	// exactly { 1 } catches a stray 刪 as well as a double 啟.
	Click(ButtonCenter(1, 1), ButtonCenter(1, 1));
	std::vector<LONG> aryFired;
	for (const Notify& n : m_parent.m_aryNotify)
		if (n.nCode == NM_ITEMBUTTONCLICK)
			aryFired.push_back(n.pt.x);
	EXPECT_EQ(aryFired, std::vector<LONG>({ 1 }));
}

// Capture taken away while a button is held ends the press in every row,
// and the button draws raised again.
TEST_F(GridTest, CaptureLossReleasesTheHeldButton)
{
	AddRow("A");
	Show();
	CPoint pt = ButtonCenter(0, 0);
	::VtInjectMouse(m_parent.GetSafeHwnd(), WM_LBUTTONDOWN, pt.x, pt.y, MK_LBUTTON);
	::VtPumpMessages();
	ASSERT_TRUE(ButtonItem(0)->m_pButtons->GetButton(0)->m_bPressed);
	// Only the window that holds the capture is told when it is lost, so the step below has an
	// effect on the grid only if this holds. No button-up is injected in this test: the loss alone
	// must end the press.
	ASSERT_EQ(::GetCapture(), m_grid.GetSafeHwnd());
	::SetCapture(m_parent.GetSafeHwnd());
	::ReleaseCapture();
	::VtPumpMessages();
	EXPECT_FALSE(ButtonItem(0)->m_pButtons->GetButton(0)->m_bPressed);
	CRect rc = ButtonItem(0)->m_pButtons->GetButton(0)->m_rcButton;
	EXPECT_EQ(Pixel(rc.left, rc.top + 1), ::GetSysColor(COLOR_BTNFACE));
}

TEST_F(GridTest, DragOffTheRowStillReleasesAndRedraws)
{
	AddRow("A");
	AddRow("B");
	Show();
	CPoint ptDown = ButtonCenter(0, 0);
	::VtInjectMouse(m_parent.GetSafeHwnd(), WM_LBUTTONDOWN, ptDown.x, ptDown.y, MK_LBUTTON);
	::VtPumpMessages();
	EXPECT_TRUE(ButtonItem(0)->m_pButtons->GetButton(0)->m_bPressed);
	// The button draws sunken while held: its top-left edge is the dark shadow.
	CRect rc = ButtonItem(0)->m_pButtons->GetButton(0)->m_rcButton;
	EXPECT_EQ(Pixel(rc.left, rc.top + 1), ::GetSysColor(COLOR_3DDKSHADOW));

	// A cell in another row and another column, so the release hits neither the pressed button nor
	// its row.
	CRect rcOther = Cell(1, 3);
	::VtInjectMouse(m_parent.GetSafeHwnd(), WM_MOUSEMOVE, rcOther.left + 5, rcOther.top + 5, MK_LBUTTON);
	::VtInjectMouse(m_parent.GetSafeHwnd(), WM_LBUTTONUP, rcOther.left + 5, rcOther.top + 5, 0);
	::VtPumpMessages();
	EXPECT_FALSE(ButtonItem(0)->m_pButtons->GetButton(0)->m_bPressed);
	EXPECT_EQ(Pixel(rc.left, rc.top + 1), ::GetSysColor(COLOR_BTNFACE));
	for (const Notify& n : m_parent.m_aryNotify)
		EXPECT_NE(n.nCode, NM_ITEMBUTTONCLICK);
}

// The parent cancels the focus change that the press on row 1 causes. The press must then not
// reach the button, and the release must not turn into a click.
TEST_F(GridTest, PressOnARowThatDoesNotTakeTheFocusSendsNoPress)
{
	AddRow("A");
	AddRow("B");
	Show();
	m_parent.m_bRefuseFocus = TRUE;
	CPoint pt = ButtonCenter(1, 0);
	::VtInjectMouse(m_parent.GetSafeHwnd(), WM_LBUTTONDOWN, pt.x, pt.y, MK_LBUTTON);
	::VtPumpMessages();
	EXPECT_FALSE(ButtonItem(1)->m_pButtons->GetButton(0)->m_bPressed);
	::VtInjectMouse(m_parent.GetSafeHwnd(), WM_LBUTTONUP, pt.x, pt.y, 0);
	::VtPumpMessages();
	for (const Notify& n : m_parent.m_aryNotify)
		EXPECT_NE(n.nCode, NM_ITEMBUTTONCLICK);
}

TEST_F(GridTest, DisabledButtonDrawsRaisedGreyAndNeverFires)
{
	AddRow("A", TRUE, FALSE, FALSE, FALSE);
	Show();
	CPoint pt = ButtonCenter(0, 0);
	::VtInjectMouse(m_parent.GetSafeHwnd(), WM_LBUTTONDOWN, pt.x, pt.y, MK_LBUTTON);
	::VtPumpMessages();
	CRect rc = ButtonItem(0)->m_pButtons->GetButton(0)->m_rcButton;
	// Raised: outer top-left edge in the button face, inner in the window colour.
	EXPECT_EQ(Pixel(rc.left + 1, rc.top + 1), ::GetSysColor(COLOR_WINDOW));
	// The caption is grey: some pixel of the button is the grey-text colour.
	bool bGrey = false;
	// The scan stays two pixels inside the button on each side, so the edge lines cannot be taken
	// for the caption.
	for (int y = rc.top + 2; y < rc.bottom - 2; y++)
		for (int x = rc.left + 2; x < rc.right - 2; x++)
			bGrey |= Pixel(x, y) == ::GetSysColor(COLOR_GRAYTEXT);
	EXPECT_TRUE(bGrey);
	::VtInjectMouse(m_parent.GetSafeHwnd(), WM_LBUTTONUP, pt.x, pt.y, 0);
	::VtPumpMessages();
	for (const Notify& n : m_parent.m_aryNotify)
		EXPECT_NE(n.nCode, NM_ITEMBUTTONCLICK);
}

// Both answers are tried on the same grid, and the difference of m_nPopulate is compared because
// Show has already raised it. A non-zero answer must repopulate exactly once.
TEST_F(GridTest, AnswerZeroOnlyRedrawsAnswerNonZeroRepopulates)
{
	AddRow("A");
	Show();
	for (LRESULT lAnswer : { (LRESULT)0, (LRESULT)1 })
	{
		m_parent.m_lAnswer = lAnswer;
		int nBefore = m_grid.m_nPopulate;
		CPoint pt = ButtonCenter(0, 0);
		Click(pt, pt);
		EXPECT_EQ(m_grid.m_nPopulate - nBefore, lAnswer != 0 ? 1 : 0) << lAnswer;
	}
}

TEST_F(GridTest, ARowRefilledInsideItsButtonsNotificationIsSafe)
{
	// The view's answer may refill the row at once (a host that reports the
	// new state inside its command): the clicked item is destroyed while its
	// click is running.
	CDatReportRecord* pRecord = AddRow("A");
	Show();
	// Captures the local record by reference, which holds because the callback runs only inside
	// Click below. It empties the record, fills the same four columns again, re-seats the record
	// at its index and rebuilds the rows, all before OnNotify returns to the grid.
	m_parent.m_fnOnButton = [&](XTP_NM_REPORTRECORDITEM*) {
		pRecord->RemoveAllItems();
		pRecord->AddItem(new CDatRecItemCheck(FALSE, "", ""));
		pRecord->AddItem(new CDatRecItemButtonText(Buttons({ { 0, FALSE }, { 1, FALSE }, { 2, TRUE } }), 20));
		pRecord->AddItem(new CDatRecItemButtonText(Buttons({ { 3, TRUE } }), 40));
		pRecord->AddItem(new CXTPReportRecordItemText("執行中"));
		m_grid.InsertRecord(pRecord, FALSE, 0);
		m_grid.Populate();
	};
	CPoint pt = ButtonCenter(0, 1);
	Click(pt, pt);
	// Exactly one: the button's own notification. Nothing further may be sent for the item that no
	// longer exists.
	ASSERT_EQ(m_parent.Codes().size(), 1u);
	// ButtonItem fetches the replacement here, where 停 is enabled and 啟 is not, the reverse of the
	// row that was clicked.
	EXPECT_TRUE(ButtonItem(0)->m_pButtons->GetButton(2)->m_bEnabled);
	EXPECT_FALSE(ButtonItem(0)->m_pButtons->GetButton(1)->m_bPressed);
}

TEST_F(GridTest, ThirdButtonIsClippedAtTheCellEdge)
{
	// Three buttons of 20 pixels need 60, so in a cell of 50 the third spans 40 to 60 and sticks
	// out by 10. Column 2 is hidden so that the text column, which has no buttons, comes next.
	m_grid.GetColumns()->Find(1)->SetWidth(50);
	m_grid.GetColumns()->Find(2)->SetVisible(FALSE);
	AddRow("A", TRUE, TRUE, TRUE, TRUE);
	Show();
	CRect rcCell = Cell(0, 1);
	CRect rcThird = ButtonItem(0)->m_pButtons->GetButton(2)->m_rcButton;
	// The stored rectangle keeps the full button width; only the drawing is cut at the cell.
	ASSERT_GT(rcThird.right, rcCell.right);
	// The third button's dark bottom edge runs up to the cell's right edge
	// and no further: past it the next cell's background shows.
	int y = rcThird.bottom - 1;
	// A rectangle's right side is exclusive, so right - 1 is the last pixel inside the cell.
	EXPECT_EQ(Pixel(rcCell.right - 1, y), ::GetSysColor(COLOR_3DDKSHADOW));
	EXPECT_EQ(Pixel(rcCell.right + 1, y), RGB(255, 255, 255));
}

TEST_F(GridTest, ButtonBandIsFullHeightForOneLineAndNarrowedForTwo)
{
	AddRow("A", TRUE, TRUE, TRUE, FALSE, "一行");
	AddRow("B", TRUE, TRUE, TRUE, FALSE, "第一行\n第二行");
	Show();
	CClientDC dc(&m_grid);
	CFont* pOld = dc.SelectObject(&m_grid.GetPaintManager()->m_fontText);
	// Height of one text line in the grid's own text font. The old font is selected back before
	// the DC goes away.
	int h = dc.GetTextExtent("國").cy;
	dc.SelectObject(pOld);

	for (int nRow = 0; nRow < 2; nRow++)
	{
		CRect rcCell = Cell(nRow, 1);
		CRect rcButton = ButtonItem(nRow)->m_pButtons->GetButton(0)->m_rcButton;
		// Integer division counts the whole lines that fit: with h = 12, a row 18 high counts as
		// one line and a row 30 high as two.
		if (rcCell.Height() / h == 1)
		{
			EXPECT_EQ(rcButton.top, rcCell.top) << nRow;
			EXPECT_EQ(rcButton.bottom, rcCell.bottom) << nRow;
		}
		else
		{
			// Leaves a centred band of about h + 4 pixels. With h = 12 and a cell 30 high, g = (30
			// - 12 - 4) / 2 = 7, so the button is 16 high.
			int g = (rcCell.Height() - h - 4) / 2;
			EXPECT_EQ(rcButton.top, rcCell.top + g) << nRow;
			EXPECT_EQ(rcButton.bottom, rcCell.bottom - g) << nRow;
			// Above the band the row background shows.
			EXPECT_EQ(Pixel(rcButton.left + 5, rcCell.top + 1), RGB(200, 220, 240)) << nRow;
		}
	}
	// Proves that the second row really grew to two lines, without which the narrowed case would
	// never have been checked.
	EXPECT_GE(Cell(1, 1).Height() / h, 2);
}

TEST_F(GridTest, CheckBoxCentredWithoutTextAtTheLeftWithText)
{
	CDatReportRecord* pRecord = new CDatReportRecord;
	pRecord->AddItem(new CDatRecItemCheck(FALSE, "", ""));
	pRecord->AddItem(new CXTPReportRecordItemText(""));
	pRecord->AddItem(new CXTPReportRecordItemText(""));
	pRecord->AddItem(new CDatRecItemCheck(TRUE, "文字", ""));
	m_grid.InsertRecord(pRecord, TRUE, -1);
	Show();

	// With a NULL DC nothing is drawn and only the glyph's size comes back.
	int w = m_grid.GetPaintManager()->DrawGlyph(NULL, CRect(0, 0, 20, 20), 2).cx;
	CRect rcCell0 = Cell(0, 0);
	CRect rcBox0 = pRecord->GetItem(0)->GetCheckboxRect();
	// For a cell from 0 to 20 and a box 13 wide this gives 10 - 6 - 1 = 3, and a right side of 16.
	EXPECT_EQ(rcBox0.left, (rcCell0.left + rcCell0.right) / 2 - w / 2 - 1);
	EXPECT_EQ(rcBox0.right, rcBox0.left + w);

	CRect rcCell3 = Cell(0, 3);
	CRect rcBox3 = pRecord->GetItem(3)->GetCheckboxRect();
	EXPECT_EQ(rcBox3.left, rcCell3.left + 2);
	// With a caption the stored rectangle is one pixel narrower than the box: for w = 13 it runs
	// from 2 to 14, measured from the cell's left side.
	EXPECT_EQ(rcBox3.right, rcCell3.left + w + 2 - 1);
}

// The text of a check item with a caption starts two pixels after the box
// the item drew; without a caption the cell is left as it was.
TEST_F(GridTest, CheckBoxTextStartsTwoPixelsAfterTheBox)
{
	AddRow("A");
	Show();
	CClientDC dcClient(&m_grid);
	int w = m_grid.GetPaintManager()->DrawGlyph(NULL, CRect(0, 0, 20, 20), 2).cx;
	for (const char* pszCaption : { "文字", "" })
	{
		SCOPED_TRACE(pszCaption);
		// A free-standing item in no record. Its arguments borrow row 0 and column 0 of the grid,
		// which is why a row has to be added and shown first.
		CDatRecItemCheck item(FALSE, pszCaption, "");
		XTP_REPORTRECORDITEM_DRAWARGS args;
		args.pControl = &m_grid;
		args.pDC = &dcClient;
		args.pRow = m_grid.GetRows()->GetAt(0);
		args.pColumn = m_grid.GetColumns()->Find(0);
		args.pItem = &item;
		CRect rcCell(100, 10, 160, 30);
		args.rcItem = rcCell;
		CRect rc = rcCell;
		// Changes rc in place: its left side moves to where the text may start. For w = 13 and a
		// caption it goes from 100 to 115, and the box's rectangle ends at 114.
		item.DrawCheckBox(&args, rc);
		EXPECT_EQ(rc.left, *pszCaption != 0 ? rcCell.left + w + 2 : rcCell.left);
		EXPECT_EQ(rc.right, rcCell.right);
		EXPECT_EQ(item.GetCheckboxRect().right, *pszCaption != 0 ? rc.left - 1 : item.GetCheckboxRect().left + w);
	}
}

// Both button items draw with their own font: 新細明體, 12 pixels high,
// normal weight, character set 0.
TEST_F(GridTest, ButtonItemsHaveTheirOwnMingFontOfHeight12)
{
	CDatRecItemButtonText item(Buttons({ { 0, TRUE } }), 20);
	CDatVirtualRecItemButtonText virtualItem(Buttons({ { 3, TRUE } }), 40);
	// The virtual item has two font members, and both must be set up the same way.
	for (CFont* pFont : { &item.m_font, &virtualItem.m_font, &virtualItem.m_fontVirtual })
	{
		LOGFONT lf = {};
		ASSERT_NE(pFont->GetSafeHandle(), nullptr);
		ASSERT_NE(pFont->GetLogFont(&lf), 0);
		// A positive height asks GDI for a cell 12 pixels high; -12 would mean the character
		// height instead.
		EXPECT_EQ(lf.lfHeight, 12);
		EXPECT_EQ(lf.lfWidth, 0);
		EXPECT_EQ(lf.lfWeight, 400);
		EXPECT_EQ(lf.lfItalic, 0);
		EXPECT_EQ(lf.lfUnderline, 0);
		EXPECT_EQ(lf.lfCharSet, 0);
		EXPECT_STREQ(lf.lfFaceName, "新細明體");
	}
	EXPECT_EQ(item.m_nButtonWidth, 20);
	EXPECT_EQ(virtualItem.m_nVirtualButtonWidth, 40);
	// The value while no row is pressed.
	EXPECT_EQ(virtualItem.m_ptPressed, CPoint(-1, -1));
}

TEST_F(GridTest, ClickBesideTheBoxSendsOnlyClickInsideTogglesAndSendsBoth)
{
	CDatReportRecord* pRecord = AddRow("A");
	pRecord->GetItem(3)->SetCaption("");
	// In the default 20 pixels there is little room beside the box. At 60 the centred box leaves
	// space at the left for a click that misses it, and its rectangle is read only after Show has
	// laid it out.
	m_grid.GetColumns()->Find(0)->SetWidth(60);
	Show();
	CXTPReportRecordItem* pCheck = pRecord->GetItem(0);
	CRect rcBox = pCheck->GetCheckboxRect();
	CRect rcCell = Cell(0, 0);

	m_parent.m_aryNotify.clear();
	Click(CPoint(rcCell.left + 1, rcCell.CenterPoint().y), CPoint(rcCell.left + 1, rcCell.CenterPoint().y));
	EXPECT_FALSE(pCheck->IsChecked());
	// The cast is needed because NM_CLICK is an unsigned constant too large for int, which braces
	// would reject as narrowing.
	EXPECT_EQ(m_parent.Codes(), std::vector<int>{ (int)NM_CLICK });

	m_parent.m_aryNotify.clear();
	Click(rcBox.CenterPoint(), rcBox.CenterPoint());
	EXPECT_TRUE(pCheck->IsChecked());
	// The order matters too: the check box reports its change first, then the ordinary click
	// follows.
	EXPECT_EQ(m_parent.Codes(), (std::vector<int>{ NM_ITEMCHECKCLICK, (int)NM_CLICK }));
}

TEST_F(GridTest, VirtualButtonPressesOneRowAndReportsTheRealPoint)
{
	// One record serves ten rows.
	CDatReportRecord* pVirtual = new CDatReportRecord;
	pVirtual->AddItem(new CDatRecItemCheck(FALSE, "", ""));
	pVirtual->AddItem(new CDatVirtualRecItemButtonText(Buttons({ { 3, TRUE } }), 40));
	pVirtual->AddItem(new CXTPReportRecordItemText(""));
	pVirtual->AddItem(new CXTPReportRecordItemText("歷史"));
	m_grid.GetColumns()->Find(1)->SetWidth(60);
	// All ten rows draw the same item objects, so a flag in the button alone could not tell which
	// row is pressed.
	m_grid.SetVirtualMode(pVirtual, 10);
	Show();

	CRect rcCell = Cell(5, 1);
	// 20 pixels in is the middle of the 40-pixel button; the column was widened to 60 to leave a
	// strip without a button.
	CPoint pt(rcCell.left + 20, rcCell.CenterPoint().y);
	::VtInjectMouse(m_parent.GetSafeHwnd(), WM_LBUTTONDOWN, pt.x, pt.y, MK_LBUTTON);
	::VtPumpMessages();
	// Sunken in row 5 only: the dark top-left edge there, raised elsewhere.
	CRect rcRow4 = Cell(4, 1);
	EXPECT_EQ(Pixel(rcCell.left, rcCell.top + 1), ::GetSysColor(COLOR_3DDKSHADOW));
	EXPECT_EQ(Pixel(rcRow4.left, rcRow4.top + 1), ::GetSysColor(COLOR_BTNFACE));
	std::string strPath = std::string(VT_TEST_OUTPUT_DIR) + "/grid_virtual_buttons.png";
	// Saved while the button is still held, so the picture shows row 5 sunken among raised ones.
	EXPECT_TRUE(::VtSaveWindowPng(m_parent.GetSafeHwnd(), strPath.c_str()));
	::VtInjectMouse(m_parent.GetSafeHwnd(), WM_LBUTTONUP, pt.x, pt.y, 0);
	::VtPumpMessages();

	ASSERT_FALSE(m_parent.m_aryNotify.empty());
	// A full copy, so that its item and point can feed the lookup below.
	Notify n = m_parent.m_aryNotify.front();
	EXPECT_EQ(n.nCode, NM_ITEMBUTTONCLICK);
	EXPECT_EQ(n.nRow, 5);
	EXPECT_EQ(n.pt.x, pt.x);
	EXPECT_EQ(n.pt.y, pt.y);

	// The view turns the real point into (ID, 0); beside the button: nothing.
	XTP_NM_REPORTRECORDITEM notify = {};
	// Only the item and the point are filled in; the lookup has to work without a row or column.
	// On a hit it overwrites pt with (ID, 0).
	notify.pItem = n.pItem;
	notify.pt = n.pt;
	CItemButton* pButton = CDatVirtualRecItemButtonText::FindClickedButton(&notify);
	ASSERT_NE(pButton, nullptr);
	EXPECT_EQ(notify.pt.x, 3);
	EXPECT_EQ(notify.pt.y, 0);
	// The point has to be set again because the hit replaced it. 50 pixels in is past the 40-pixel
	// button but still inside the 60-pixel cell.
	notify.pt = CPoint(rcCell.left + 50, pt.y);
	EXPECT_EQ(CDatVirtualRecItemButtonText::FindClickedButton(&notify), nullptr);
}

TEST_F(GridTest, PictureOfAGridWithButtonsAndCheckBoxes)
{
	AddRow("A", TRUE, TRUE, TRUE, FALSE, "等待中");
	AddRow("B", TRUE, FALSE, FALSE, TRUE, "執行中\n第二行");
	AddRow("C", FALSE, TRUE, FALSE, FALSE, "已完成");
	AddRow("D", FALSE, FALSE, FALSE, FALSE, "暫停");
	Show();
	// Checks only that the picture can be written; its content is for a person to look at.
	std::string strPath = std::string(VT_TEST_OUTPUT_DIR) + "/grid_buttons.png";
	EXPECT_TRUE(::VtSaveWindowPng(m_parent.GetSafeHwnd(), strPath.c_str()));
}

// --- Styled controls ---------------------------------------------------------

class StyledTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		LPCSTR lpszClass = AfxRegisterWndClass(0, NULL, (HBRUSH)(COLOR_BTNFACE + 1));
		ASSERT_TRUE(m_parent.CreateEx(0, lpszClass, "styled", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, NULL, 0));
	}
	void TearDown() override { m_parent.DestroyWindow(); }

	// Takes parent coordinates, so a test adds its control's position, such as 10, to a point
	// inside the control.
	COLORREF Pixel(int x, int y)
	{
		::VtPumpMessages();
		return vt::ColorFromPixel(::VtGetWindowSurface(m_parent.GetSafeHwnd())->At(x, y));
	}

	CGridParent m_parent;
};

TEST_F(StyledTest, MenuButtonCentresItsCaptionAndDrawsTheMark)
{
	// A local of the test, so it is destroyed before TearDown destroys the parent. The same goes
	// for the controls in the tests below.
	CMenuButton button;
	ASSERT_TRUE(button.Create("選取", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 70, 34), &m_parent, 1009));
	button.SetXButtonStyle(0x1010, TRUE);
	ASSERT_EQ(button.GetBorderGap(), 4);
	::VtPumpMessages();

	// The caption is centred in the 41 pixels between L + 4 and R - 15.
	CClientDC dc(&button);
	CFont* pFont = button.GetFont();
	// A button without a font of its own is measured with the DC's default font, and then there is
	// nothing to restore.
	CFont* pOld = pFont != NULL ? dc.SelectObject(pFont) : NULL;
	CSize sz = dc.GetTextExtent("選取");
	if (pOld != NULL)
		dc.SelectObject(pOld);
	CRect rc;
	button.GetClientRect(&rc);
	ASSERT_EQ(rc.Width(), 60);
	// The button is 60 wide, so the space runs from 4 to 45. A caption 24 pixels wide would start
	// at 4 + 17 / 2 = 12.
	EXPECT_EQ(button.GetTextPoint().x, 4 + (41 - sz.cx) / 2);
	EXPECT_EQ(button.GetTextPoint().y, (rc.Height() - sz.cy) / 2);

	// The mark: X = R - 9, Y = (T + B) / 2; stroke 5 is the top edge from
	// X - 4 to X + 3 at Y - 2, stroke 1 ends before (X + 3, Y - 3).
	int X = 10 + rc.right - 9;
	int Y = 10 + rc.Height() / 2;
	for (int x = X - 4; x < X + 4; x++)
		EXPECT_EQ(Pixel(x, Y - 2), RGB(0, 0, 0)) << x;
	// Each stroke starts on its first point and stops before its second.
	const POINT aFirst[] = { { X, Y + 3 }, { X, Y + 4 }, { X - 4, Y - 2 }, { X - 1, Y + 4 } };
	for (const POINT& pt : aFirst)
		EXPECT_EQ(Pixel(pt.x, pt.y), RGB(0, 0, 0)) << pt.x - X << "," << pt.y - Y;
	// LineTo does not draw its end point, so these pixels must keep the button's own colour.
	const POINT aSecond[] = { { X + 3, Y - 3 }, { X - 5, Y - 3 }, { X + 4, Y - 2 } };
	for (const POINT& pt : aSecond)
		EXPECT_NE(Pixel(pt.x, pt.y), RGB(0, 0, 0)) << pt.x - X << "," << pt.y - Y;
}

TEST_F(StyledTest, ColorStaticAnswersWithItsNormalColoursOnATransparentBackground)
{
	CColorStatic label;
	ASSERT_TRUE(label.Create("股票", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 30), &m_parent, 1104));
	label.m_clrText = RGB(200, 0, 0);
	label.m_clrBack = RGB(0, 0, 200);
	label.EnableWindow(FALSE);  // the disabled pair is never used
	HDC hdc = ::GetDC(label.GetSafeHwnd());
	// Asks the parent just as a static control does before it paints. The parent passes the
	// question back to the label, whose answer is the brush plus the colours and mode it set in
	// hdc.
	HBRUSH hbr = (HBRUSH)::SendMessage(m_parent.GetSafeHwnd(), WM_CTLCOLORSTATIC, (WPARAM)hdc, (LPARAM)label.GetSafeHwnd());
	// The null brush paints nothing, so the parent's background stays visible behind the text.
	EXPECT_EQ(hbr, (HBRUSH)::GetStockObject(NULL_BRUSH));
	EXPECT_EQ(::GetTextColor(hdc), RGB(200, 0, 0));
	EXPECT_EQ(::GetBkColor(hdc), RGB(0, 0, 200));
	EXPECT_EQ(::GetBkMode(hdc), TRANSPARENT);
	::ReleaseDC(label.GetSafeHwnd(), hdc);
}

TEST_F(StyledTest, SelAllEditSelectsAllOnTheFocusingClickOnly)
{
	CSelAllEdit edit;
	ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 150, 30), &m_parent, 1105));
	// Holds the focus at the start, so that the first click on the other edit is truly the one
	// that brings the focus in.
	CEdit other;
	ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(160, 10, 290, 30), &m_parent, 1106));
	edit.SetWindowText("2330");
	other.SetFocus();
	HWND hTop = m_parent.GetSafeHwnd();

	// The focusing click selects all, and dragging does not shrink it.
	::VtInjectMouse(hTop, WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
	::VtInjectMouse(hTop, WM_MOUSEMOVE, 40, 20, MK_LBUTTON);
	::VtInjectMouse(hTop, WM_LBUTTONUP, 40, 20, 0);
	::VtPumpMessages();
	// Starting from -1 shows up a GetSel that sets nothing. All of "2330" is the range 0 to 4, the
	// end being exclusive.
	int nStart = -1, nEnd = -1;
	edit.GetSel(nStart, nEnd);
	EXPECT_EQ(nStart, 0);
	EXPECT_EQ(nEnd, 4);

	// A second click places the caret.
	::VtInjectMouse(hTop, WM_LBUTTONDOWN, 140, 20, MK_LBUTTON);
	::VtInjectMouse(hTop, WM_LBUTTONUP, 140, 20, 0);
	::VtPumpMessages();
	edit.GetSel(nStart, nEnd);
	// Equal ends mean a bare caret: the edit already had the focus, so the click acts as in a
	// plain edit and drops the selection.
	EXPECT_EQ(nStart, nEnd);

	// Tabbing in, then clicking, still selects all.
	other.SetFocus();
	// The focus arrives without the mouse here, and the first click afterwards must still count as
	// the focusing one.
	edit.SetFocus();
	::VtInjectMouse(hTop, WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
	::VtInjectMouse(hTop, WM_LBUTTONUP, 20, 20, 0);
	::VtPumpMessages();
	edit.GetSel(nStart, nEnd);
	EXPECT_EQ(nStart, 0);
	EXPECT_EQ(nEnd, 4);
}

}  // namespace
