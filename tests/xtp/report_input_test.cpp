// The grid under real input: clicks focus rows and reach items, keys move the
// focused row and keep it in view, the wheel and the scroll bar scroll, the
// header resizes columns and reports clicks, and notifications carry every
// field to the parent.
#include "xtp_test_util.h"

using namespace xtptest;

namespace {

// Records every hook call the control makes on an item.
class CRecordingItem : public CXTPReportRecordItemText {
public:
    explicit CRecordingItem(LPCTSTR text) : CXTPReportRecordItemText(text) {}
    int nClicks = 0;
    XTP_REPORTRECORDITEM_CLICKARGS lastClick;
    std::vector<UINT> moveFlags;
    void OnClick(XTP_REPORTRECORDITEM_CLICKARGS* pArgs) override {
        nClicks++;
        // The arguments are copied by value because the test reads them after the click has been
        // handled, when the caller's structure may be gone.
        lastClick = *pArgs;
        // The base implementation is what sends NM_CLICK to the parent. Without this call the item
        // would record the click but no notice would arrive.
        CXTPReportRecordItemText::OnClick(pArgs);
    }
    void OnMouseMove(UINT nFlags, CPoint point) override {
        moveFlags.push_back(nFlags);
        CXTPReportRecordItemText::OnMouseMove(nFlags, point);
    }
};

// The way a derived grid adds a press protocol: its own message map chained
// to the kit's, the kit's handler first, then the focused row's item.
class CPressGrid : public CXTPReportControl {
public:
    std::vector<CXTPReportRecordItem*> pressed;
    int nReleases = 0;

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point) {
        // The kit's handler moves the focus, so it has to run first. Otherwise a first press on a
        // row would find it still unfocused and be dropped below.
        CXTPReportControl::OnLButtonDown(nFlags, point);
        CXTPReportRow* pRow = HitTest(point);
        // There is no row under the header or below the last row, and a row may stay unfocused
        // when the parent refuses the focus. Neither counts as a press.
        if (pRow == nullptr || !pRow->IsFocused())
            return;
        if (CXTPReportRecordItem* pItem = pRow->HitTest(point, nullptr, nullptr)) {
            pressed.push_back(pItem);
            // The press travels through the item's mouse-move hook, marked by 0x8000. Ordinary
            // moves must not carry that bit, or an item could not tell the two apart.
            pItem->OnMouseMove(0x8000, point);
        }
    }
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point) {
        CXTPReportControl::OnLButtonUp(nFlags, point);
        // Row indexes are unique, so a release adds at most one, and only while the focused row is
        // among the screen rows. The release point itself is not looked at.
        CXTPReportRows* pScreen = GetScreenRows();
        for (int i = 0; i < pScreen->GetCount(); i++)
            if (pScreen->GetAt(i)->GetIndex() == GetFocusedRowIndex())
                nReleases++;
    }
    DECLARE_MESSAGE_MAP()
};

// Messages not listed here pass on to the kit's map. The two listed ones reach the kit only
// through the explicit base calls in the handlers.
BEGIN_MESSAGE_MAP(CPressGrid, CXTPReportControl)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

}  // namespace

TEST_F(GridTest, HitTestsFindRowItemAndHeaderColumn) {
    AddThreeColumns();
    AddTextRows(4);
    CRect rcHeader = m_pGrid->GetHeaderRectangle();
    ASSERT_GT(rcHeader.Height(), 0);

    CPoint pt = CellCenter(2, 1);
    CXTPReportRow* pRow = m_pGrid->HitTest(pt);
    ASSERT_NE(pRow, nullptr);
    EXPECT_EQ(pRow->GetIndex(), 2);
    CRect rcItem;
    CXTPReportColumn* pColumn = nullptr;
    CXTPReportRecordItem* pItem = pRow->HitTest(pt, &rcItem, &pColumn);
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem, pRow->GetRecord()->GetItem(1));
    EXPECT_EQ(pColumn->GetItemIndex(), 1);
    // The three columns span 0 to 60, 60 to 160 and 160 to 240, so the cell in the middle column
    // must report 60 and 160.
    EXPECT_EQ(rcItem.left, 60);
    EXPECT_EQ(rcItem.right, 160);
    EXPECT_EQ(rcItem.top, pRow->GetRect().top);
    EXPECT_TRUE(rcItem.PtInRect(pt));

    struct HeaderCase {
        int x, y;
        int expectedItem;  // -1: no column
    } cases[] = {
        {5, rcHeader.top + 2, 0},           {59, rcHeader.CenterPoint().y, 0},
        {60, rcHeader.CenterPoint().y, 1},  {239, rcHeader.bottom - 1, 2},
        {240, rcHeader.CenterPoint().y, -1}, {30, rcHeader.bottom + 2, -1},
    };
    // Right edges are exclusive: x 59 is still column 0 but 60 is column 1, and 239 is column 2
    // but 240 is none. A point below the header misses whatever its x.
    for (const HeaderCase& c : cases) {
        CXTPReportColumn* pHit = m_pGrid->GetReportHeader()->HitTest(CPoint(c.x, c.y));
        EXPECT_EQ(pHit ? pHit->GetItemIndex() : -1, c.expectedItem) << c.x << "," << c.y;
    }
    // Past the last column and below the last row there is no row or item.
    EXPECT_EQ(pRow->HitTest(CPoint(300, pt.y)), nullptr);
    EXPECT_EQ(m_pGrid->HitTest(CPoint(10, kHeight - 2)), nullptr);
    // The grid's own hit test knows rows only. A point in the header gives null here and has to be
    // put to the header's hit test instead.
    EXPECT_EQ(m_pGrid->HitTest(CPoint(10, rcHeader.CenterPoint().y)), nullptr);
}

TEST_F(GridTest, FrozenColumnsStayWhileTheRestScrolls) {
    // The frozen column takes 50 pixels and the five others 100 each, 550 in all, which must
    // exceed the client width for any scrolling to happen.
    m_pGrid->AddColumn(new CXTPReportColumn(0, "", 50));
    for (int i = 1; i < 6; i++)
        m_pGrid->AddColumn(new CXTPReportColumn(i, "x", 100));
    m_pGrid->SetFreezeColumnsCount(1);
    AddTextRows(3);
    m_pGrid->SetHScrollPos(70);
    EXPECT_EQ(m_pGrid->GetHScrollPos(), 70);
    int y = CellCenter(0, 0).y;
    CXTPReportRow* pRow = m_pGrid->HitTest(CPoint(10, y));
    CXTPReportColumn* pColumn = nullptr;
    // x 10 is the frozen column; x 55 is column 1 scrolled by 70 (its span 50 - 70 .. 150 - 70 = -20 .. 80).
    pRow->HitTest(CPoint(10, y), nullptr, &pColumn);
    EXPECT_EQ(pColumn->GetItemIndex(), 0);
    pRow->HitTest(CPoint(55, y), nullptr, &pColumn);
    EXPECT_EQ(pColumn->GetItemIndex(), 1);
    // Column 2 spans 150 to 250 unscrolled, which an offset of 70 moves to 80 to 180, so x 85 is
    // just inside it.
    pRow->HitTest(CPoint(85, y), nullptr, &pColumn);
    EXPECT_EQ(pColumn->GetItemIndex(), 2);
    // Scrolling stops where the last column meets the right edge; the
    // scroll bar and the arrow keys move it too.
    m_pGrid->SetHScrollPos(100000);
    // An offset far too large is clamped to the part of the 550 pixels that does not fit. The
    // frozen column counts towards that total.
    EXPECT_EQ(m_pGrid->GetHScrollPos(), 50 + 500 - kWidth);
    EXPECT_EQ(m_pGrid->GetScrollPos(SB_HORZ), 50 + 500 - kWidth);
    m_pGrid->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LEFT, 0), 0);
    EXPECT_EQ(m_pGrid->GetHScrollPos(), 0);
    m_pGrid->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0);
    // SB_LEFT has just put the offset back to 0, so this value is the length of one step. The
    // arrow key must add the same step again.
    int nLine = m_pGrid->GetHScrollPos();
    EXPECT_GT(nLine, 0);
    m_pGrid->SetFocus();
    VtInjectKey(WM_KEYDOWN, VK_RIGHT);
    VtPumpMessages();
    EXPECT_EQ(m_pGrid->GetHScrollPos(), 2 * nLine);
}

TEST_F(GridTest, AutomaticColumnSizingFillsTheWidth) {
    m_pGrid->GetReportHeader()->SetAutoColumnSizing(TRUE);
    // FALSE switches automatic sizing off for this column, so it keeps 20 pixels and B and C share
    // the rest as 100 to 300. A client width of 320 would give them 75 and 225.
    m_pGrid->AddColumn(new CXTPReportColumn(0, "A", 20, FALSE));
    m_pGrid->AddColumn(new CXTPReportColumn(1, "B", 100));
    m_pGrid->AddColumn(new CXTPReportColumn(2, "C", 300));
    AddTextRows(2);
    CRect rcClient;
    m_pGrid->GetClientRect(&rcClient);
    CXTPReportColumns* pColumns = m_pGrid->GetColumns();
    EXPECT_EQ(pColumns->GetAt(0)->GetDrawWidth(), 20);
    EXPECT_EQ(pColumns->GetAt(0)->GetDrawWidth() + pColumns->GetAt(1)->GetDrawWidth() + pColumns->GetAt(2)->GetDrawWidth(),
              rcClient.Width());
    // Widths are whole pixels. One pixel of rounding in B changes three times B by 3, hence the
    // tolerance.
    EXPECT_NEAR(pColumns->GetAt(2)->GetDrawWidth(), 3 * pColumns->GetAt(1)->GetDrawWidth(), 3);
    EXPECT_EQ(m_pGrid->GetHScrollPos(), 0);
}

TEST_F(GridTest, ClickFocusesTheRowAndReachesTheItem) {
    AddThreeColumns();
    CRecordingItem* pItems[3];
    for (int i = 0; i < 3; i++) {
        CXTPReportRecord* pRecord = new CXTPReportRecord();
        pRecord->AddItem(new CXTPReportRecordItemText("a"));
        // AddItem returns the base type, and the cast is valid because it hands back the item just
        // passed in. The record owns the item, so pItems only borrows it.
        pItems[i] = static_cast<CRecordingItem*>(pRecord->AddItem(new CRecordingItem("b")));
        m_pGrid->AddRecord(pRecord);
    }
    m_pGrid->Populate();
    VtPumpMessages();

    CPoint pt = CellCenter(1, 1);
    Click(m_hwndParent, pt.x, pt.y);
    EXPECT_EQ(m_pGrid->GetFocusedRowIndex(), 1);
    EXPECT_TRUE(m_pGrid->GetRows()->GetAt(1)->IsFocused());
    EXPECT_TRUE(m_pGrid->GetRows()->GetAt(1)->IsSelected());
    EXPECT_EQ(::GetFocus(), m_pGrid->GetSafeHwnd());
    ASSERT_EQ(pItems[1]->nClicks, 1);
    EXPECT_EQ(pItems[1]->lastClick.pRow, m_pGrid->GetRows()->GetAt(1));
    EXPECT_EQ(pItems[1]->lastClick.pColumn->GetItemIndex(), 1);
    // The point given to Click in parent coordinates comes back unchanged as the grid's client
    // point, so in this fixture the two systems coincide and no mapping is needed.
    EXPECT_EQ(pItems[1]->lastClick.ptClient, pt);
    EXPECT_TRUE(pItems[1]->lastClick.rcItem.PtInRect(pt));
    // The default item click reaches the parent as NM_CLICK with everything.
    std::vector<Notice> clicks = NoticesWithCode(NM_CLICK);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].idFrom, kGridID);
    EXPECT_EQ(clicks[0].hwndFrom, m_pGrid->GetSafeHwnd());
    EXPECT_EQ(clicks[0].pItem, pItems[1]);
    EXPECT_EQ(clicks[0].pRow, m_pGrid->GetRows()->GetAt(1));
    EXPECT_EQ(clicks[0].pt.x, pt.x);
    EXPECT_EQ(clicks[0].pt.y, pt.y);
    // Mouse moves over the item reach its hook with key flags, never the press codes.
    ASSERT_FALSE(pItems[1]->moveFlags.empty());
    // The mask 0xC000 includes 0x8000, the code CPressGrid sends through this same hook.
    for (UINT f : pItems[1]->moveFlags)
        EXPECT_EQ(f & 0xC000u, 0u);

    // Button-down on one row and button-up on another: focus moves, no click.
    CPoint down = CellCenter(0, 1), up = CellCenter(2, 1);
    VtInjectMouse(m_hwndParent, WM_LBUTTONDOWN, down.x, down.y);
    VtInjectMouse(m_hwndParent, WM_MOUSEMOVE, up.x, up.y, MK_LBUTTON);
    VtInjectMouse(m_hwndParent, WM_LBUTTONUP, up.x, up.y);
    VtPumpMessages();
    // Row 1 had the focus before. Row 0 now shows that the button going down moves the focus,
    // since the release was on row 2.
    EXPECT_EQ(m_pGrid->GetFocusedRowIndex(), 0);
    EXPECT_EQ(pItems[0]->nClicks, 0);
    EXPECT_EQ(pItems[2]->nClicks, 0);

    // A parent that refuses the focus keeps it where it was.
    Parent().refuseFocus = TRUE;
    // Both halves of this click land on row 2, which would normally take the focus, so staying on
    // row 0 comes from the parent's refusal.
    Click(m_hwndParent, up.x, up.y);
    EXPECT_EQ(m_pGrid->GetFocusedRowIndex(), 0);
}

namespace {
// A click handler that throws its own record away, as a view's command
// handler may when the host answers at once.
class CSelfRemovingItem : public CXTPReportRecordItemText {
public:
    CSelfRemovingItem() : CXTPReportRecordItemText("remove me") {}
    void OnClick(XTP_REPORTRECORDITEM_CLICKARGS* pArgs) override {
        // The control pointer is copied out first because RemoveAt destroys the record and this
        // item with it. After that call the handler may use locals but no member of the item.
        CXTPReportControl* pControl = pArgs->pControl;
        // The index is taken from the record, not the row: the two differ as soon as a filtered
        // record stands earlier in the collection.
        pControl->GetRecords()->RemoveAt(pArgs->pRow->GetRecord()->GetIndex());
        pControl->Populate();
    }
};
}  // namespace

TEST_F(GridTest, ClickHandlerMayRebuildTheGrid) {
    AddThreeColumns();
    for (int i = 0; i < 3; i++) {
        CXTPReportRecord* pRecord = MakeTextRecord({"a"});
        // The text item is index 0, so this one becomes index 1 and sits under the second column,
        // where the test clicks.
        pRecord->AddItem(new CSelfRemovingItem());
        m_pGrid->AddRecord(pRecord);
    }
    m_pGrid->Populate();
    VtPumpMessages();
    CPoint pt = CellCenter(1, 1);
    Click(m_hwndParent, pt.x, pt.y);
    EXPECT_EQ(m_pGrid->GetRows()->GetCount(), 2);
    // The focused record is gone, and the focus does not pass to a neighbouring row.
    EXPECT_EQ(m_pGrid->GetFocusedRowIndex(), -1);
    // The grid keeps working on the rebuilt rows.
    pt = CellCenter(0, 1);
    Click(m_hwndParent, pt.x, pt.y);
    EXPECT_EQ(m_pGrid->GetRows()->GetCount(), 1);
}

TEST_F(GridTest, DerivedGridSeesTheKitFocusBeforeItsOwnHandler) {
    delete m_pGrid;
    CPressGrid* pGrid = new CPressGrid();
    // The fixture's helpers work through m_pGrid, so it has to point to the new grid before
    // columns and rows are added.
    m_pGrid = pGrid;
    ASSERT_TRUE(pGrid->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), CWnd::FromHandle(m_hwndParent),
                              kGridID));
    AddThreeColumns();
    AddTextRows(3);
    CPoint pt = CellCenter(2, 2);
    Click(m_hwndParent, pt.x, pt.y);
    ASSERT_EQ(pGrid->pressed.size(), 1u);
    EXPECT_EQ(pGrid->pressed[0], pGrid->GetRows()->GetAt(2)->GetRecord()->GetItem(2));
    EXPECT_EQ(pGrid->nReleases, 1);
    // A click on the header reaches no row.
    Click(m_hwndParent, 10, m_pGrid->GetHeaderRectangle().CenterPoint().y);
    // The kit's hit test returns null over the header, so the derived handler leaves before
    // recording anything.
    EXPECT_EQ(pGrid->pressed.size(), 1u);
}

TEST_F(GridTest, KeysMoveTheFocusedRowAndKeepItVisible) {
    AddThreeColumns();
    AddTextRows(100);
    m_pGrid->SetFocus();
    m_pGrid->SetFocusedRow(m_pGrid->GetRows()->GetAt(0));
    // Counts the rows that end inside the body. A last row cut off by the bottom edge is left out,
    // because the page keys move by whole visible rows.
    int nFit = 0;
    CXTPReportRows* pScreen = m_pGrid->GetScreenRows();
    CRect rcBody = m_pGrid->GetReportRectangle();
    for (int i = 0; i < pScreen->GetCount(); i++)
        if (pScreen->GetAt(i)->GetRect().bottom <= rcBody.bottom)
            nFit++;
    ASSERT_GT(nFit, 3);

    auto press = [&](UINT vk) {
        VtInjectKey(WM_KEYDOWN, vk);
        VtInjectKey(WM_KEYUP, vk);
        VtPumpMessages();
        return m_pGrid->GetFocusedRowIndex();
    };
    auto fullyVisible = [&](int nIndex) {
        CRect rc = m_pGrid->GetRows()->GetAt(nIndex)->GetRect();
        (void)m_pGrid->GetScreenRows();
        // The rectangle is read again after GetScreenRows, so any layout that call does for a new
        // top row is included.
        rc = m_pGrid->GetRows()->GetAt(nIndex)->GetRect();
        return !rc.IsRectEmpty() && rc.top >= rcBody.top && rc.bottom <= rcBody.bottom;
    };
    EXPECT_EQ(press(VK_DOWN), 1);
    EXPECT_EQ(press(VK_UP), 0);
    // Up on the first row stays there and does not wrap round to the last.
    EXPECT_EQ(press(VK_UP), 0);
    // The first Page Down goes to the last fully visible row without scrolling, and the next moves
    // nFit - 1 rows further. With nFit 10 the focus goes to 9 and then 18, the old bottom row
    // staying in view.
    EXPECT_EQ(press(VK_NEXT), nFit - 1);
    EXPECT_EQ(m_pGrid->GetTopRowIndex(), 0);
    EXPECT_EQ(press(VK_NEXT), 2 * (nFit - 1));
    EXPECT_TRUE(fullyVisible(2 * (nFit - 1)));
    EXPECT_EQ(press(VK_END), 99);
    EXPECT_TRUE(fullyVisible(99));
    // Scrolling goes just far enough to put row 99 at the bottom: with nFit 10 the top row is 90.
    // Page Up then goes to that top row first, the mirror of Page Down.
    EXPECT_EQ(m_pGrid->GetTopRowIndex(), 100 - nFit);
    EXPECT_EQ(press(VK_PRIOR), 100 - nFit);
    EXPECT_EQ(press(VK_HOME), 0);
    EXPECT_EQ(m_pGrid->GetTopRowIndex(), 0);
    EXPECT_TRUE(m_pGrid->GetRows()->GetAt(0)->IsSelected());
    EXPECT_EQ(m_pGrid->GetSelectedRowsCount(), 1);
}

TEST_F(GridTest, WheelAndScrollBarScrollByRows) {
    AddThreeColumns();
    AddTextRows(60);
    m_pGrid->SetFocus();
    // The wheel distance is a signed value in the high word. The cast through short keeps the
    // negative sign, which means scrolling down; one notch is three rows here.
    VtInjectMouse(m_hwndParent, WM_MOUSEWHEEL, 50, 100, MAKEWPARAM(0, (WORD)(short)-WHEEL_DELTA));
    VtPumpMessages();
    EXPECT_EQ(m_pGrid->GetTopRowIndex(), 3);
    EXPECT_EQ(m_pGrid->GetScrollPos(SB_VERT), 3);
    EXPECT_EQ(m_pGrid->GetScreenRows()->GetAt(0)->GetIndex(), 3);

    // Two notches up would be six rows, but the top row is only 3, so the position stops at 0.
    VtInjectMouse(m_hwndParent, WM_MOUSEWHEEL, 50, 100, MAKEWPARAM(0, (WORD)(short)(2 * WHEEL_DELTA)));
    VtPumpMessages();
    EXPECT_EQ(m_pGrid->GetTopRowIndex(), 0);

    m_pGrid->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(m_pGrid->GetTopRowIndex(), 1);
    m_pGrid->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    int nTop = m_pGrid->GetTopRowIndex();
    SCROLLINFO si;
    std::memset(&si, 0, sizeof(si));
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    ASSERT_TRUE(m_pGrid->GetScrollInfo(SB_VERT, &si));
    EXPECT_EQ(si.nMax, 59);
    EXPECT_EQ(si.nPos, nTop);
    // The page is the number of rows that fit, which makes nMax - nPage + 1 the furthest position.
    // With nTop 50 the page is 10, and 59 - 10 + 1 gives 50 again.
    EXPECT_EQ((int)si.nPage, 60 - nTop);
    // The last row ends inside the client area.
    CXTPReportRows* pScreen = m_pGrid->GetScreenRows();
    EXPECT_EQ(pScreen->GetAt(pScreen->GetCount() - 1)->GetIndex(), 59);
    EXPECT_LE(pScreen->GetAt(pScreen->GetCount() - 1)->GetRect().bottom, m_pGrid->GetReportRectangle().bottom);
}

TEST_F(GridTest, HeaderEdgeDragResizesAndHeaderClickIsReported) {
    AddThreeColumns();
    AddTextRows(2);
    CXTPReportColumn* pFirst = m_pGrid->GetColumns()->GetAt(0);
    int y = m_pGrid->GetHeaderRectangle().CenterPoint().y;
    // x 60 is the border between the first two columns, so the press takes hold of the edge.
    // Dragging it to 90 widens the first column from 60 to 90.
    VtInjectMouse(m_hwndParent, WM_LBUTTONDOWN, 60, y);
    VtInjectMouse(m_hwndParent, WM_MOUSEMOVE, 75, y, MK_LBUTTON);
    // The pointer leaves the header here with the button still held. The resize must go on and
    // follow x alone.
    VtInjectMouse(m_hwndParent, WM_MOUSEMOVE, 90, y + 40, MK_LBUTTON);
    VtInjectMouse(m_hwndParent, WM_LBUTTONUP, 90, y + 40);
    VtPumpMessages();
    EXPECT_EQ(pFirst->GetWidth(), 90);
    EXPECT_TRUE(NoticesWithCode(NM_CLICK).empty());
    // The second column now starts at 90.
    CRect rcItem;
    m_pGrid->GetRows()->GetAt(0)->HitTest(CellCenter(0, 1), &rcItem);
    EXPECT_EQ(rcItem.left, 90);
    // Dragging never goes below the column's minimum width.
    pFirst->SetMinWidth(20);
    VtInjectMouse(m_hwndParent, WM_LBUTTONDOWN, 90, y);
    VtInjectMouse(m_hwndParent, WM_MOUSEMOVE, 0, y, MK_LBUTTON);
    VtInjectMouse(m_hwndParent, WM_LBUTTONUP, 0, y);
    VtPumpMessages();
    // Dragging to x 0 asks for a width of 0, and the minimum of 20 holds.
    EXPECT_EQ(pFirst->GetWidth(), 20);

    // A click in a header cell (away from its edges) reaches the parent as
    // NM_CLICK with the column and the point; the header hit test there
    // names that column.
    Click(m_hwndParent, 100, y);
    // The first column is now 20 wide and the second still 100, so x 100 lies in the span 20 to
    // 120, well away from either edge.
    std::vector<Notice> clicks = NoticesWithCode(NM_CLICK);
    ASSERT_EQ(clicks.size(), 1u);
    // A null row and item are how the parent tells a header click from a click on a cell, as both
    // arrive as NM_CLICK.
    EXPECT_EQ(clicks[0].pRow, nullptr);
    EXPECT_EQ(clicks[0].pItem, nullptr);
    ASSERT_NE(clicks[0].pColumn, nullptr);
    EXPECT_EQ(clicks[0].pColumn->GetItemIndex(), 1);
    EXPECT_EQ(m_pGrid->GetReportHeader()->HitTest(clicks[0].pt), clicks[0].pColumn);
    EXPECT_EQ(clicks[0].pColumn->GetControl(), m_pGrid);
    EXPECT_TRUE(clicks[0].pColumn->GetControl()->IsKindOf(RUNTIME_CLASS(CXTPReportControl)));
}

TEST_F(GridTest, HeaderDragMovesOrHidesAColumnUnlessSwitchedOff) {
    AddThreeColumns();
    AddTextRows(1);
    int y = m_pGrid->GetHeaderRectangle().CenterPoint().y;
    // One whole drag starting in the header. A y1 of y keeps it inside the header, and a larger
    // one drops the column below it.
    auto drag = [&](int x0, int x1, int y1) {
        VtInjectMouse(m_hwndParent, WM_LBUTTONDOWN, x0, y);
        VtInjectMouse(m_hwndParent, WM_MOUSEMOVE, x1, y1, MK_LBUTTON);
        VtInjectMouse(m_hwndParent, WM_LBUTTONUP, x1, y1);
        VtPumpMessages();
    };
    m_pGrid->GetReportHeader()->m_bAllowColumnReorder = FALSE;
    m_pGrid->GetReportHeader()->m_bAllowColumnRemove = FALSE;
    // With both flags off, the drag to x 200, inside the third column, must not reorder, and the
    // drop 100 pixels below must not hide.
    drag(20, 200, y);
    drag(20, 20, y + 100);
    EXPECT_EQ(m_pGrid->GetColumns()->GetAt(0)->GetItemIndex(), 0);
    EXPECT_TRUE(m_pGrid->GetColumns()->GetAt(0)->IsVisible());

    m_pGrid->GetReportHeader()->m_bAllowColumnReorder = TRUE;
    drag(20, 200, y);
    // GetAt goes by position and GetItemIndex by identity, so the dragged column keeps index 0
    // while standing last.
    EXPECT_EQ(m_pGrid->GetColumns()->GetAt(2)->GetItemIndex(), 0);
    m_pGrid->GetReportHeader()->m_bAllowColumnRemove = TRUE;
    drag(20, 20, y + 100);
    // After the move column 1 stands first, so it is the one dragged out from x 20. Find still
    // returns it, since hiding leaves a column in the collection.
    EXPECT_FALSE(m_pGrid->GetColumns()->Find(1)->IsVisible());
    EXPECT_TRUE(NoticesWithCode(NM_CLICK).empty());
}

TEST_F(GridTest, SendMessageToParentCarriesEveryFieldAndReturnsTheAnswer) {
    AddThreeColumns();
    AddTextRows(2);
    CXTPReportRow* pRow = m_pGrid->GetRows()->GetAt(1);
    CXTPReportColumn* pColumn = m_pGrid->GetColumns()->GetAt(2);
    CXTPReportRecordItem* pItem = pRow->GetRecord()->GetItem(2);
    // The y of 0 is a real coordinate and must arrive as such. A missing point is reported as -1,
    // so the parent can tell the two apart.
    CPoint pt(3, 0);
    // What the parent's handler returns must come back unchanged as the result of
    // SendMessageToParent.
    Parent().answer = 7;
    LRESULT lr = m_pGrid->SendMessageToParent(pRow, pItem, pColumn, 0x560, &pt, -1);
    EXPECT_EQ(lr, 7);
    std::vector<Notice> got = NoticesWithCode(0x560);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].idFrom, kGridID);
    EXPECT_EQ(got[0].hwndFrom, m_pGrid->GetSafeHwnd());
    EXPECT_EQ(got[0].pRow, pRow);
    EXPECT_EQ(got[0].pItem, pItem);
    EXPECT_EQ(got[0].pColumn, pColumn);
    EXPECT_EQ(got[0].nHyperlink, -1);
    EXPECT_EQ(got[0].pt.x, 3);
    EXPECT_EQ(got[0].pt.y, 0);
    // Without a point the notification says so; without a window nothing is sent.
    m_pGrid->SendMessageToParent(nullptr, nullptr, nullptr, 0x561, nullptr, 5);
    ASSERT_EQ(NoticesWithCode(0x561).size(), 1u);
    EXPECT_EQ(NoticesWithCode(0x561)[0].pt.x, -1);
    EXPECT_EQ(NoticesWithCode(0x561)[0].nHyperlink, 5);
    CXTPReportControl windowless;
    // The parent would have answered 7, so 0 shows that a control with no window returns without
    // asking anyone.
    EXPECT_EQ(windowless.SendMessageToParent(nullptr, nullptr, nullptr, 0x562, &pt), 0);
}

TEST_F(GridTest, CheckBoxClickTogglesOnlyInsideTheBoxAndWhenEditingIsAllowed) {
    AddThreeColumns();
    CXTPReportRecord* pRecord = new CXTPReportRecord();
    CXTPReportRecordItem* pCheck = pRecord->AddItem(new CXTPReportRecordItemText("text"));
    pCheck->SetHasCheckbox(TRUE);
    m_pGrid->AddRecord(pRecord);
    m_pGrid->Populate();
    VtPumpMessages();  // draws, which places the box
    CRect rcBox = pCheck->GetCheckboxRect();
    ASSERT_FALSE(rcBox.IsRectEmpty());
    CRect rcCell = m_pGrid->GetRows()->GetAt(0)->GetItemRect(m_pGrid->GetColumns()->GetAt(0));
    EXPECT_EQ(rcBox.left, rcCell.left + 2);
    // With a null device context DrawGlyph serves to measure: the width it returns is the one the
    // box must have.
    EXPECT_EQ(rcBox.Width(), m_pGrid->GetPaintManager()->DrawGlyph(nullptr, rcCell, 2).cx);

    CPoint inBox = rcBox.CenterPoint();
    Click(m_hwndParent, inBox.x, inBox.y);
    EXPECT_TRUE(pCheck->IsChecked());
    ASSERT_EQ(Parent().notices.size() >= 2, true);
    // Other notices may arrive during the same click, so only these two codes are kept, in order
    // of arrival. The toggle has to come before the click, so that a click handler sees the new
    // state.
    std::vector<Notice> item;
    for (const Notice& n : Parent().notices)
        if (n.code == XTP_NM_REPORT_CHECKED || n.code == (int)NM_CLICK)
            item.push_back(n);
    ASSERT_EQ(item.size(), 2u);
    EXPECT_EQ(item[0].code, XTP_NM_REPORT_CHECKED);
    EXPECT_EQ(item[1].code, NM_CLICK);
    EXPECT_EQ(item[0].pItem, pCheck);

    Parent().notices.clear();
    // Five pixels from the right edge is the same cell but outside the box: the parent still gets
    // its click and the check stays.
    Click(m_hwndParent, rcCell.right - 5, inBox.y);
    EXPECT_TRUE(pCheck->IsChecked());
    EXPECT_TRUE(NoticesWithCode(XTP_NM_REPORT_CHECKED).empty());
    EXPECT_EQ(NoticesWithCode(NM_CLICK).size(), 1u);

    // Editing is refused first by the whole control and then by the single item. Either one is
    // enough to stop the toggle, so the box keeps its check from the first click.
    m_pGrid->AllowEdit(FALSE);
    Click(m_hwndParent, inBox.x, inBox.y);
    EXPECT_TRUE(pCheck->IsChecked());
    m_pGrid->AllowEdit(TRUE);
    pCheck->SetEditable(FALSE);
    Click(m_hwndParent, inBox.x, inBox.y);
    EXPECT_TRUE(pCheck->IsChecked());
}

// Populate leaves the bars' range for later; whoever reads the bars first,
// the control or anyone with the window handle, finds what an immediate
// update gives: the range of the new rows and the top row clamped to it.
TEST_F(GridTest, ScrollBarsReadAfterPopulateShowTheNewRows) {
    AddThreeColumns();
    AddTextRows(60);
    VtPumpMessages();
    m_pGrid->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    // At the bottom of the range the top row is 60 less the rows that fit, so the page size
    // follows from it.
    int nFit = 60 - m_pGrid->GetTopRowIndex();
    ASSERT_GT(nFit, 1);
    ASSERT_LT(nFit, 40);

    CXTPReportRecords* pRecords = m_pGrid->GetRecords();
    // The records behind move up after each removal, so index 0 ten times removes the first ten
    // and leaves fifty.
    for (int i = 0; i < 10; i++)
        pRecords->RemoveAt(0);
    m_pGrid->Populate();
    SCROLLINFO si;
    std::memset(&si, 0, sizeof(si));
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    // The bar is read through the window handle before any other call to the control, so the
    // pending range must be brought up to date by the read itself.
    ASSERT_TRUE(::GetScrollInfo(m_pGrid->GetSafeHwnd(), SB_VERT, &si));
    EXPECT_EQ(si.nMax, 49);
    EXPECT_EQ((int)si.nPage, nFit);
    // The old top row, 60 - nFit, lies past the new end and is clamped. With nFit 10 it goes from
    // 50 to 40.
    EXPECT_EQ(si.nPos, 50 - nFit);
    EXPECT_EQ(m_pGrid->GetTopRowIndex(), 50 - nFit);

    for (int i = 0; i < 5; i++)
        pRecords->InsertAt(0, MakeTextRecord({"top"}));
    m_pGrid->Populate();
    // The top row is kept as an index, not tied to a record: five records inserted above leave it
    // as it was, while the range grows to 54.
    EXPECT_EQ(m_pGrid->GetTopRowIndex(), 50 - nFit);
    EXPECT_EQ(::GetScrollPos(m_pGrid->GetSafeHwnd(), SB_VERT), 50 - nFit);
    int nMin = -1, nMax = -1;
    ::GetScrollRange(m_pGrid->GetSafeHwnd(), SB_VERT, &nMin, &nMax);
    EXPECT_EQ(nMax, 54);
    // The last rows are on screen at the end of the range.
    m_pGrid->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    CXTPReportRows* pScreen = m_pGrid->GetScreenRows();
    EXPECT_EQ(pScreen->GetAt(pScreen->GetCount() - 1)->GetIndex(), 54);
    // With 55 rows the bottom is five rows further than before, so the longer range can really be
    // reached.
    EXPECT_EQ(m_pGrid->GetTopRowIndex(), 55 - nFit);
}
