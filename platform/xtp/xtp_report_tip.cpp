// xtp_report_tip.cpp - tips for the grid's cut-off cells and header cells.
//
//   GetTipText ......... what does not fit at a point: the cell's text as the
//                        kit draws it (PrepareItemMetrics), or the caption
//   TrackTip ........... mouse moves: a new target hides the tip and starts
//                        the hover timer; leaving the grid hides it
//   ShowTip / HideTip .. the tip window: a captionless top-level popup that
//                        neither activates nor takes the mouse
//
// Call flow: WM_MOUSEMOVE -> TrackTip (timer kTipTimer, TrackMouseEvent for
// WM_MOUSELEAVE) -> WM_TIMER after m_nTipDelay -> ShowTip: GetTipText at the
// point; empty (the text fits) shows nothing.
#include "xtpreport.h"

#include <algorithm>

namespace {

const UINT_PTR kTipTimer = 0x5854;  // the grid's only timer
const char kTipClass[] = "VTReportTip";
const int kTipMaxWidth = 360;       // longer lines wrap
const int kTipPadX = 4, kTipPadY = 2;

// The tip window keeps its text as its window text and the font it draws
// with (the grid's text font, owned by the paint manager) in its user data.
LRESULT CALLBACK TipProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    switch (nMsg) {
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hDC = ::BeginPaint(hWnd, &ps);
        RECT rc;
        ::GetClientRect(hWnd, &rc);
        HBRUSH hBack = ::GetSysColorBrush(COLOR_INFOBK);
        ::FillRect(hDC, &rc, hBack);
        ::FrameRect(hDC, &rc, (HBRUSH)::GetStockObject(BLACK_BRUSH));
        char szText[4096];
        int nLen = ::GetWindowText(hWnd, szText, sizeof szText);
        HGDIOBJ hOld = ::SelectObject(hDC, (HGDIOBJ)::GetWindowLongPtr(hWnd, GWLP_USERDATA));
        ::SetBkMode(hDC, TRANSPARENT);
        ::SetTextColor(hDC, ::GetSysColor(COLOR_INFOTEXT));
        RECT rcText{rc.left + kTipPadX, rc.top + kTipPadY, rc.right - kTipPadX, rc.bottom - kTipPadY};
        ::DrawText(hDC, szText, nLen, &rcText, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_WORDBREAK);
        ::SelectObject(hDC, hOld);
        ::EndPaint(hWnd, &ps);
        return 0;
    }
    default:
        return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

void RegisterTipClass() {
    static bool s_bRegistered = false;
    if (s_bRegistered)
        return;
    WNDCLASSA wc{};
    wc.lpfnWndProc = TipProc;
    wc.hInstance = ::GetModuleHandle(nullptr);
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kTipClass;
    s_bRegistered = ::RegisterClass(&wc) != 0;
}

// The size text takes in a font: width, height (DT_CALCRECT), wrapped at
// nWrapWidth when it is above 0.
CSize MeasureText(CDC* pDC, const CString& strText, CFont* pFont, int nWrapWidth) {
    CFont* pOld = pDC->SelectObject(pFont);
    CRect rc(0, 0, nWrapWidth > 0 ? nWrapWidth : 0, 0);
    UINT nFormat = DT_CALCRECT | DT_NOPREFIX | DT_LEFT | (nWrapWidth > 0 ? DT_WORDBREAK : 0);
    pDC->DrawText(strText, &rc, nFormat);
    pDC->SelectObject(pOld);
    return CSize(rc.Width(), rc.Height());
}

}  // namespace

CXTPReportControl::TipTarget CXTPReportControl::TipTargetAt(CPoint point) {
    TipTarget target;
    if (m_bHeaderVisible && GetHeaderRectangle().PtInRect(point)) {
        target.pColumn = m_pHeader->HitTest(point);
        return target;
    }
    CXTPReportRow* pRow = HitTest(point);
    if (pRow == nullptr)
        return target;
    CXTPReportColumn* pColumn = nullptr;
    pRow->HitTest(point, nullptr, &pColumn);
    if (pColumn != nullptr) {
        target.nRow = pRow->GetIndex();
        target.pColumn = pColumn;
    }
    return target;
}

CString CXTPReportControl::GetTipText(CPoint point) {
    if (m_hWnd == nullptr)
        return CString();
    EnsureLayout();
    CClientDC dc(this);
    CXTPReportPaintManager* pm = m_pPaintManager;

    if (m_bHeaderVisible && GetHeaderRectangle().PtInRect(point)) {
        CXTPReportColumn* pColumn = m_pHeader->HitTest(point);
        if (pColumn == nullptr || pColumn->GetCaption().IsEmpty())
            return CString();
        // The caption's room as DrawColumnHeader gives it.
        CRect rcText(pColumn->GetRect());
        rcText.DeflateRect(pm->m_nTextPaddingX + pColumn->GetHeaderIndent(), 1, pm->m_nTextPaddingX, 1);
        if (m_pImageList != nullptr && pColumn->GetIconID() >= 0)
            rcText.left += 18;
        if (pColumn->IsSorted())
            rcText.right -= pm->DrawSortTriangle(nullptr, pColumn->GetRect(), TRUE);
        CSize sz = MeasureText(&dc, pColumn->GetCaption(), &pm->m_fontCaption, 0);
        return sz.cx > rcText.Width() || sz.cy > rcText.Height() ? pColumn->GetCaption() : CString();
    }

    CXTPReportRow* pRow = HitTest(point);
    if (pRow == nullptr)
        return CString();
    CRect rcItem;
    CXTPReportColumn* pColumn = nullptr;
    CXTPReportRecordItem* pItem = pRow->HitTest(point, &rcItem, &pColumn);
    if (pItem == nullptr || pColumn == nullptr)
        return CString();
    XTP_REPORTRECORDITEM_DRAWARGS args;
    args.pDC = &dc;
    args.pControl = this;
    args.pRow = pRow;
    args.pColumn = pColumn;
    args.pItem = pItem;
    args.rcItem = rcItem;
    args.nTextAlign = pColumn->GetAlignment();
    XTP_REPORTRECORDITEM_METRICS metrics;
    PrepareItemMetrics(&args, &metrics);
    if (metrics.strText.IsEmpty())
        return CString();
    // The text's room as the default Draw and DrawItemCaption give it.
    CRect rcText(rcItem);
    if (pItem->HasCheckbox())
        rcText.left += pm->DrawGlyph(nullptr, rcText, 2).cx + 4;
    rcText.DeflateRect(pm->m_nTextPaddingX, 1);
    if (rcText.Width() <= 0 || rcText.Height() <= 0)
        return metrics.strText;
    CFont* pFont = metrics.pFont != nullptr ? metrics.pFont : &pm->m_fontText;
    BOOL bWrap = (metrics.nColumnAlignment & DT_WORDBREAK) != 0;
    CSize sz = MeasureText(&dc, metrics.strText, pFont, bWrap ? rcText.Width() : 0);
    BOOL bCut = sz.cx > rcText.Width() || sz.cy > rcText.Height();
    return bCut ? metrics.strText : CString();
}

HWND CXTPReportControl::GetTipWindow() const {
    return m_hwndTip != nullptr && ::IsWindowVisible(m_hwndTip) ? m_hwndTip : nullptr;
}

void CXTPReportControl::TrackTip(CPoint point) {
    if (!m_bShowTips || m_hWnd == nullptr)
        return;
    if (!m_bTrackingLeave) {
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        m_bTrackingLeave = ::TrackMouseEvent(&tme);
    }
    TipTarget target = TipTargetAt(point);
    if (target == m_tipTarget && (GetTipWindow() != nullptr || m_bTipTimer))
        return;
    HideTip();
    m_tipTarget = target;
    m_ptTip = point;
    if (target.pColumn == nullptr)
        return;
    SetTimer(kTipTimer, m_nTipDelay, nullptr);
    m_bTipTimer = TRUE;
}

void CXTPReportControl::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kTipTimer) {
        Default();
        return;
    }
    KillTimer(kTipTimer);
    m_bTipTimer = FALSE;
    ShowTip();
}

void CXTPReportControl::OnMouseLeave() {
    m_bTrackingLeave = FALSE;
    HideTip();
    m_tipTarget = TipTarget();
}

void CXTPReportControl::ShowTip() {
    CString strText = GetTipText(m_ptTip);
    if (strText.IsEmpty())
        return;
    RegisterTipClass();
    if (m_hwndTip == nullptr || !::IsWindow(m_hwndTip))
        m_hwndTip = ::CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kTipClass, "", WS_POPUP, 0, 0,
                                     1, 1, ::GetAncestor(m_hWnd, GA_ROOT), nullptr, ::GetModuleHandle(nullptr), nullptr);
    if (m_hwndTip == nullptr)
        return;
    CFont* pFont = &m_pPaintManager->m_fontText;
    ::SetWindowText(m_hwndTip, strText);
    ::SetWindowLongPtr(m_hwndTip, GWLP_USERDATA, (LONG_PTR)pFont->GetSafeHandle());
    CSize sz;
    {
        CClientDC dc(this);
        sz = MeasureText(&dc, strText, pFont, 0);
        if (sz.cx > kTipMaxWidth)
            sz = MeasureText(&dc, strText, pFont, kTipMaxWidth);
    }
    // Below and right of the pointer, as tips show, kept on the screen.
    CPoint pt(m_ptTip);
    ClientToScreen(&pt);
    int cx = sz.cx + 2 * kTipPadX + 1, cy = sz.cy + 2 * kTipPadY;
    int x = pt.x + 2, y = pt.y + 20;
    int cxScreen = ::GetSystemMetrics(SM_CXSCREEN), cyScreen = ::GetSystemMetrics(SM_CYSCREEN);
    if (cxScreen > 0 && x + cx > cxScreen)
        x = std::max(0, cxScreen - cx);
    if (cyScreen > 0 && y + cy > cyScreen)
        y = std::max(0, (int)pt.y - cy - 2);
    ::SetWindowPos(m_hwndTip, HWND_TOPMOST, x, y, cx, cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::UpdateWindow(m_hwndTip);
}

void CXTPReportControl::HideTip() {
    if (m_bTipTimer && m_hWnd != nullptr)
        KillTimer(kTipTimer);
    m_bTipTimer = FALSE;
    if (m_hwndTip != nullptr && ::IsWindow(m_hwndTip) && ::IsWindowVisible(m_hwndTip))
        ::ShowWindow(m_hwndTip, SW_HIDE);
}
