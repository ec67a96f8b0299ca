// Invalidation and the paint cycle: WM_PAINT order, clipping of children by
// exact pixels, update regions, erase with the class brush, the frame.
#include "wincore_fixture.h"

using namespace wct;

namespace {

class Paint : public WinTest {
protected:
    const vt::Surface& Surf(HWND top) {
        const vt::Surface* s = VtGetWindowSurface(top);
        EXPECT_TRUE(s);
        return *s;
    }
    // Counts the pixels of one colour inside a surface rectangle.
    int Count(HWND top, RECT r, COLORREF c) {
        const vt::Surface& s = Surf(top);
        int n = 0;
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++)
                if (s.At(x, y) == Px(c)) n++;
        return n;
    }
};

const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0);

// Fills the client area through a DC of its own (GetDC), as a WM_PAINT
// handler does before the default paint.
void FillClientThroughDC(HWND h, COLORREF c) {
    HDC dc = GetDC(h);
    RECT rc;
    GetClientRect(h, &rc);
    HBRUSH br = CreateSolidBrush(c);
    FillRect(dc, &rc, br);
    DeleteObject(br);
    ReleaseDC(h, dc);
}

}  // namespace

TEST_F(Paint, ParentsPaintBeforeChildrenAndChildrenStayOnTop) {
    std::vector<HWND> order;
    SetNextHandler(FillOnPaint(kRed, &order));
    HWND top = Create(WS_POPUP, 0, 0, 100, 80);
    SetNextHandler(FillOnPaint(kBlue, &order));
    HWND kid = Create(WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, top, 1);
    ShowWindow(top, SW_SHOWNA);
    Pump();
    EXPECT_EQ(order, (std::vector<HWND>{top, kid}));
    const vt::Surface& s = Surf(top);
    ASSERT_EQ(s.width, 100);
    EXPECT_EQ(s.At(9, 20), Px(kRed));
    EXPECT_EQ(s.At(10, 20), Px(kBlue));
    EXPECT_EQ(s.At(39, 59), Px(kBlue));
    EXPECT_EQ(s.At(40, 59), Px(kRed));
    EXPECT_EQ(s.At(39, 60), Px(kRed));
    EXPECT_EQ(Count(top, RECT{0, 0, 100, 80}, kBlue), 30 * 40);
    // Invalidating the parent (no WS_CLIPCHILDREN) repaints the child over it.
    order.clear();
    InvalidateRect(top, nullptr, TRUE);
    Pump();
    EXPECT_EQ(order, (std::vector<HWND>{top, kid}));
    EXPECT_EQ(Count(top, RECT{0, 0, 100, 80}, kBlue), 30 * 40);
    // Invalidating the child alone does not repaint the parent.
    order.clear();
    InvalidateRect(kid, nullptr, TRUE);
    Pump();
    EXPECT_EQ(order, (std::vector<HWND>{kid}));
}

TEST_F(Paint, ChildIsClippedByItsParentsClientAreaAndClipChildren) {
    SetNextHandler(FillOnPaint(kRed));
    HWND top = Create(WS_POPUP | WS_CLIPCHILDREN, 0, 0, 100, 80);
    SetNextHandler(FillOnPaint(kGreen));
    HWND mid = Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 50, 40, 40, 30, top, 1);
    SetNextHandler(FillOnPaint(kBlue));
    HWND kid = Create(WS_CHILD | WS_VISIBLE, 30, 20, 100, 100, mid, 2);  // sticks out of mid
    ShowWindow(top, SW_SHOWNA);
    Pump();
    // kid shows only inside mid's client area: x 80..90, y 60..70.
    EXPECT_EQ(Count(top, RECT{0, 0, 100, 80}, kBlue), 10 * 10);
    EXPECT_EQ(Count(top, RECT{0, 0, 100, 80}, kGreen), 40 * 30 - 10 * 10);
    EXPECT_EQ(Count(top, RECT{0, 0, 100, 80}, kRed), 100 * 80 - 40 * 30);
    // With WS_CLIPCHILDREN the parent's repaint leaves the children alone.
    std::vector<HWND> order;
    Handlers()[kid] = FillOnPaint(kBlue, &order);
    Handlers()[top] = FillOnPaint(kRed, &order);
    InvalidateRect(top, nullptr, TRUE);
    Pump();
    EXPECT_EQ(order, (std::vector<HWND>{top}));
    EXPECT_EQ(Count(top, RECT{0, 0, 100, 80}, kBlue), 10 * 10);
}

TEST_F(Paint, ClipSiblingsKeepsTheHigherSibling) {
    SetNextHandler(FillOnPaint(kRed));
    HWND top = Create(WS_POPUP, 0, 0, 100, 100);
    SetNextHandler(FillOnPaint(kBlue));
    HWND first = Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 50, 50, top, 1);
    SetNextHandler(FillOnPaint(kGreen));
    HWND second = Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 25, 25, 50, 50, top, 2);
    (void)first;
    (void)second;
    ShowWindow(top, SW_SHOWNA);
    Pump();
    // first is higher in the z-order (created first): it keeps the overlap.
    EXPECT_EQ(Count(top, RECT{0, 0, 100, 100}, kBlue), 50 * 50);
    EXPECT_EQ(Count(top, RECT{0, 0, 100, 100}, kGreen), 50 * 50 - 25 * 25);
}

TEST_F(Paint, UpdateRegionAccumulatesAndBeginPaintClipsToIt) {
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Pump();
    EXPECT_FALSE(GetUpdateRect(top, nullptr, FALSE));
    RECT a{10, 10, 20, 20}, b{50, 60, 70, 65};
    InvalidateRect(top, &a, FALSE);
    InvalidateRect(top, &b, FALSE);
    RECT u;
    EXPECT_TRUE(GetUpdateRect(top, &u, FALSE));
    EXPECT_EQ(u.left, 10);
    EXPECT_EQ(u.bottom, 65);
    RECT paint{};
    bool erased = true;
    Handlers()[top] = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        paint = ps.rcPaint;
        erased = ps.fErase;
        RECT all{0, 0, 100, 100};
        HBRUSH br = CreateSolidBrush(kRed);
        FillRect(dc, &all, br);  // only the update region changes
        DeleteObject(br);
        EndPaint(h, &ps);
        *r = 0;
        return true;
    };
    Pump();
    EXPECT_EQ(paint.left, 10);
    EXPECT_EQ(paint.right, 70);
    EXPECT_FALSE(erased) << "no erase was asked for";
    EXPECT_EQ(Count(top, RECT{0, 0, 100, 100}, kRed), 10 * 10 + 20 * 5);
    EXPECT_FALSE(GetUpdateRect(top, nullptr, FALSE));
    // A validated part is not painted.
    InvalidateRect(top, nullptr, FALSE);
    RECT keep{0, 0, 100, 50};
    ValidateRect(top, &keep);
    EXPECT_TRUE(GetUpdateRect(top, &u, FALSE));
    EXPECT_EQ(u.top, 50);
}

TEST_F(Paint, EraseUsesTheClassBrushAndSystemColours) {
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 40, 30);  // class brush COLOR_WINDOW + 1
    std::vector<UINT> seen;
    Handlers()[top] = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_ERASEBKGND || m == WM_PAINT || m == WM_NCPAINT) seen.push_back(m);
        return false;
    };
    Pump();
    EXPECT_EQ(Count(top, RECT{0, 0, 40, 30}, GetSysColor(COLOR_WINDOW)), 40 * 30);
    seen.clear();
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND})) << "painted before RedrawWindow returns";
}

TEST_F(Paint, FramesAreDrawnInTheNonClientArea) {
    HWND top = Create(WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0, 60, 40);
    HWND edge = Create(WS_CHILD | WS_VISIBLE, 10, 10, 30, 20, top, 1, WS_EX_CLIENTEDGE);
    Pump();
    const vt::Surface& s = Surf(top);
    EXPECT_EQ(s.At(0, 0), Px(GetSysColor(COLOR_WINDOWFRAME)));
    EXPECT_EQ(s.At(59, 39), Px(GetSysColor(COLOR_WINDOWFRAME)));
    // The sunken edge: shadow outside on the top-left, highlight on the bottom-right.
    RECT er;
    GetWindowRect(edge, &er);
    EXPECT_EQ(s.At(er.left, er.top + 5), Px(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(s.At(er.right - 1, er.top + 5), Px(GetSysColor(COLOR_BTNHIGHLIGHT)));
    EXPECT_EQ(s.At(er.left + 2, er.top + 2), Px(GetSysColor(COLOR_WINDOW))) << "client starts inside the edge";
    std::string out = std::string(VT_TEST_OUTPUT_DIR) + "/wincore_frames.png";
    EXPECT_TRUE(VtSaveWindowPng(top, out.c_str()));
}

TEST_F(Paint, HiddenWindowsDoNotPaintAndResizingResizesTheSurface) {
    std::vector<HWND> order;
    SetNextHandler(FillOnPaint(kRed, &order));
    HWND top = Create(WS_POPUP, 0, 0, 50, 50);
    Pump();
    EXPECT_TRUE(order.empty());
    ShowWindow(top, SW_SHOWNA);
    SetWindowPos(top, nullptr, 0, 0, 80, 60, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_EQ(Surf(top).width, 80);
    EXPECT_EQ(Surf(top).height, 60);
    EXPECT_EQ(Count(top, RECT{0, 0, 80, 60}, kRed), 80 * 60);
}

TEST_F(Paint, GetDcDrawsAtTheClientOriginWithinTheVisiblePart) {
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND a = Create(WS_CHILD | WS_VISIBLE, 90, 90, 30, 30, top, 1, WS_EX_STATICEDGE);
    Pump();
    HDC dc = GetDC(a);
    ASSERT_TRUE(dc);
    RECT all{0, 0, 50, 50};
    HBRUSH br = CreateSolidBrush(kGreen);
    FillRect(dc, &all, br);
    DeleteObject(br);
    ReleaseDC(a, dc);
    EXPECT_EQ(Count(top, RECT{0, 0, 100, 100}, kGreen), 9 * 9) << "client 91..100 inside the top-level";
    HDC wdc = GetWindowDC(a);
    EXPECT_EQ(WindowFromDC(wdc), a);
    ReleaseDC(a, wdc);
}

TEST_F(Paint, ScrollWindowMovesChildrenAndRepaints) {
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND a = Create(WS_CHILD | WS_VISIBLE, 10, 10, 10, 10, top, 1);
    Pump();
    ScrollWindow(top, 0, -5, nullptr, nullptr);
    RECT r;
    GetWindowRect(a, &r);
    EXPECT_EQ(r.top, 5);
    EXPECT_TRUE(GetUpdateRect(top, nullptr, FALSE));
}

TEST_F(Paint, CaptionAndScrollBarsAreDrawnInTheFrame) {
    HWND top = Create(WS_OVERLAPPED | WS_SYSMENU | WS_VISIBLE, 0, 0, 220, 160, nullptr, 0, 0, nullptr, "視窗 Caption");
    HWND list = Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 10, 10, 150, 100, top, 1, WS_EX_CLIENTEDGE);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 25, 50, 0};
    SetScrollInfo(list, SB_VERT, &si, TRUE);
    Pump();
    ASSERT_EQ(GetActiveWindow(), top);
    const vt::Surface& s = Surf(top);
    EXPECT_EQ(s.At(30, 3 + 5), Px(GetSysColor(COLOR_ACTIVECAPTION))) << "caption bar";
    RECT lr;
    GetWindowRect(list, &lr);
    // Vertical bar of the list: its shaft is 100 - 4 - 16 - 32 = 48 px; a 25 % page makes a 12 px thumb.
    int bx = lr.right - 2 - 8;
    int shaftTop = lr.top + 2 + 16;
    int thumbTop = shaftTop + (48 - 12) * 50 / 75;
    EXPECT_EQ(s.At(bx, thumbTop + 6), Px(GetSysColor(COLOR_BTNFACE))) << "thumb face";
    EXPECT_NE(s.At(bx, shaftTop + 2), Px(GetSysColor(COLOR_BTNFACE))) << "shaft is lighter than the face";
    std::string out = std::string(VT_TEST_OUTPUT_DIR) + "/wincore_caption_scrollbars.png";
    EXPECT_TRUE(VtSaveWindowPng(top, out.c_str()));
}

// A window that is shown is erased right away, so a WM_PAINT handler that
// draws through GetDC before the default processing (which begins and ends
// the paint) keeps what it drew.
TEST_F(Paint, ShowingAWindowErasesItBeforeItsPaint) {
    HWND top = Create(WS_POPUP, 0, 0, 100, 80);
    SetNextHandler([](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m != WM_PAINT) return false;
        FillClientThroughDC(h, kGreen);
        return false;  // the default processing validates
    });
    HWND kid = Create(WS_CHILD, 10, 10, 40, 30, top, 1);
    ShowWindow(top, SW_SHOWNA);
    ShowWindow(kid, SW_SHOW);
    Pump();
    EXPECT_EQ(Count(top, RECT{10, 10, 50, 40}, kGreen), 40 * 30);
}

// A parent without WS_CLIPCHILDREN that fills its client through its own DC
// before the default paint (as the task views do) covers its children: they
// paint again afterwards, frames included, and the parent's fill stands
// around them; a child move erases the uncovered part of the parent at once,
// not inside the parent's next BeginPaint.
TEST_F(Paint, WhatAParentPaintsOverItsChildrenTheyPaintAgain) {
    std::vector<HWND> order;
    SetNextHandler([&order](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_ERASEBKGND) order.push_back(nullptr);  // the parent's erase
        if (m != WM_PAINT) return false;
        order.push_back(h);
        FillClientThroughDC(h, kGreen);
        return false;  // the default paint follows
    });
    HWND top = Create(WS_POPUP, 0, 0, 120, 100);
    SetNextHandler(FillOnPaint(kBlue, &order));
    HWND kid = Create(WS_CHILD | WS_VISIBLE, 10, 10, 40, 30, top, 1, WS_EX_STATICEDGE);
    ShowWindow(top, SW_SHOWNA);
    Pump();
    RECT rcKid;
    GetClientRect(kid, &rcKid);
    int nKidClient = (rcKid.right - rcKid.left) * (rcKid.bottom - rcKid.top);
    EXPECT_EQ(Count(top, RECT{10, 10, 50, 40}, kBlue), nKidClient);
    EXPECT_EQ(Count(top, RECT{10, 10, 50, 40}, kGreen), 0) << "the child's frame is drawn again too";

    // The parent repaints a strip only: the child, painted over by the
    // parent's whole-client fill, paints again.
    order.clear();
    RECT strip{0, 90, 120, 100};
    InvalidateRect(top, &strip, TRUE);
    Pump();
    EXPECT_EQ(Count(top, RECT{10, 10, 50, 40}, kBlue), nKidClient);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), kid);

    // Moving the child: the parent erases right away, its paint then fills
    // green and nothing erases over that fill.
    order.clear();
    SetWindowPos(kid, nullptr, 60, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    auto erase = std::find(order.begin(), order.end(), nullptr);
    EXPECT_NE(erase, order.end()) << "erased during the move";
    order.clear();
    Pump();
    EXPECT_EQ(std::find(order.begin(), order.end(), nullptr), order.end()) << "no erase inside the paint";
    EXPECT_EQ(Count(top, RECT{10, 10, 50, 40}, kGreen), 40 * 30);
    EXPECT_EQ(Count(top, RECT{60, 50, 100, 80}, kBlue), nKidClient);
}
