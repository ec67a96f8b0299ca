/*
 * Gives the grid tests a parent window that logs notifications, a grid inside it, and helpers for
 * input and pixels. Messages reach ParentProc, which appends a Notice to the one static
 * ParentState; tests set its answer and refuseFocus beforehand and read the notices afterwards.
 * That state is shared by the whole process, so GridTest::SetUp clears it before creating the
 * window and the grid.
 */
#include "xtp_test_util.h"

#include <cstring>

namespace xtptest {

int CCountedRecord::s_nAlive = 0;

ParentState& Parent() {
    static ParentState s_state;
    return s_state;
}

namespace {

LRESULT CALLBACK ParentProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY) {
        NMHDR* pHdr = reinterpret_cast<NMHDR*>(lParam);
        Notice n;
        n.idFrom = pHdr->idFrom;
        n.hwndFrom = pHdr->hwndFrom;
        n.code = (int)pHdr->code;
        if (n.code == XTP_NM_REPORT_FOCUS_CHANGING) {
            // The refusal goes back through bCancel in the sender's structure. The Notice keeps
            // null row, item and column pointers here, as it does for XTP_NM_REPORT_SELCHANGED.
            reinterpret_cast<XTP_NM_REPORTFOCUSCHANGING*>(lParam)->bCancel = Parent().refuseFocus;
        } else if (n.code != XTP_NM_REPORT_SELCHANGED) {
            // Any other code is taken to carry this structure; a code with a different one needs
            // its own branch above. The pointers are copied raw, so they hold only while the grid
            // keeps those objects.
            XTP_NM_REPORTRECORDITEM* pItem = reinterpret_cast<XTP_NM_REPORTRECORDITEM*>(lParam);
            n.pRow = pItem->pRow;
            n.pItem = pItem->pItem;
            n.pColumn = pItem->pColumn;
            n.nHyperlink = pItem->nHyperlink;
            n.pt = pItem->pt;
        }
        Parent().notices.push_back(n);
        return Parent().answer;
    }
    return ::DefWindowProc(hWnd, msg, wParam, lParam);
}

}  // namespace

HWND CreateParentWindow(int cx, int cy) {
    static bool s_registered = false;
    // A class name can be registered only once per process, while each test creates its own
    // window.
    if (!s_registered) {
        WNDCLASS wc;
        std::memset(&wc, 0, sizeof(wc));
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "VtXtpTestParent";
        ::RegisterClass(&wc);
        s_registered = true;
    }
    return ::CreateWindowEx(0, "VtXtpTestParent", "grid", WS_POPUP | WS_VISIBLE, 0, 0, cx, cy, nullptr, nullptr,
                            nullptr, nullptr);
}

CXTPReportRecord* MakeTextRecord(std::initializer_list<const char*> captions) {
    CXTPReportRecord* pRecord = new CXTPReportRecord();
    for (const char* p : captions)
        pRecord->AddItem(new CXTPReportRecordItemText(p));
    return pRecord;
}

std::vector<Notice> NoticesWithCode(int code) {
    std::vector<Notice> out;
    for (const Notice& n : Parent().notices)
        if (n.code == code)
            out.push_back(n);
    return out;
}

void Click(HWND hwndTop, int x, int y, WPARAM keys) {
    VtInjectMouse(hwndTop, WM_MOUSEMOVE, x, y, keys);
    VtInjectMouse(hwndTop, WM_LBUTTONDOWN, x, y, keys);
    VtInjectMouse(hwndTop, WM_LBUTTONUP, x, y, keys);
    VtPumpMessages();
}

COLORREF PixelAt(CWnd* pWnd, int x, int y) {
    VtPumpMessages();
    HDC hdc = ::GetDC(pWnd->GetSafeHwnd());
    COLORREF clr = ::GetPixel(hdc, x, y);
    ::ReleaseDC(pWnd->GetSafeHwnd(), hdc);
    return clr;
}

void GridTest::SetUp() {
    Parent() = ParentState();
    m_hwndParent = CreateParentWindow(kWidth, kHeight);
    ASSERT_NE(m_hwndParent, nullptr);
    m_pGrid = new CXTPReportControl();
    ASSERT_TRUE(m_pGrid->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, kWidth, kHeight),
                                CWnd::FromHandle(m_hwndParent), kGridID));
    // Keeps the columns at their given widths: 60 + 100 + 80 fill 240 of the 360 pixels.
    m_pGrid->GetReportHeader()->SetAutoColumnSizing(FALSE);
}

void GridTest::TearDown() {
    // The grid goes first, while its parent window still exists.
    delete m_pGrid;
    m_pGrid = nullptr;
    ::DestroyWindow(m_hwndParent);
    VtPumpMessages();
}

void GridTest::AddThreeColumns() {
    m_pGrid->AddColumn(new CXTPReportColumn(0, "A", 60));
    m_pGrid->AddColumn(new CXTPReportColumn(1, "B", 100));
    m_pGrid->AddColumn(new CXTPReportColumn(2, "C", 80));
}

void GridTest::AddTextRows(int n) {
    for (int i = 0; i < n; i++) {
        CXTPReportRecord* pRecord = new CXTPReportRecord();
        for (int j = 0; j < 3; j++) {
            CString s;
            s.Format("r%dc%d", i, j);
            pRecord->AddItem(new CXTPReportRecordItemText(s));
        }
        m_pGrid->AddRecord(pRecord);
    }
    m_pGrid->Populate();
    VtPumpMessages();
}

// The row is counted in displayed order, so after a sort it may differ from the record's index. An
// unknown row or column gives (-1, -1).
CPoint GridTest::CellCenter(int nRowIndex, int nColumnItemIndex) {
    CXTPReportRow* pRow = m_pGrid->GetRows()->GetAt(nRowIndex);
    CXTPReportColumn* pColumn = m_pGrid->GetColumns()->Find(nColumnItemIndex);
    if (pRow == nullptr || pColumn == nullptr)
        return CPoint(-1, -1);
    // Item rectangles come from the layout, which must be current before they are read.
    m_pGrid->EnsureLayout();
    CRect rc = pRow->GetItemRect(pColumn);
    return rc.CenterPoint();
}

}  // namespace xtptest
