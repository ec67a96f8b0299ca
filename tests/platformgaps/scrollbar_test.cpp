// The "ScrollBar" control class: its SB_CTL state calls, the codes that
// clicks and keys send to the parent, its look and its alignment styles.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <vt_surface.h>

#include <string>
#include <vector>

namespace {

// Drives scroll bar controls with injected mouse and key input, then checks the scroll messages
// their parent receives, their SB_CTL state and their pixels. The parent's window procedure
// appends a record for each scroll message to a shared list, which tests clear before an action
// and compare after pumping messages. The dialog test at the end keeps its own list, because there
// a dialog procedure is the receiver.
struct Scroll {
    UINT msg;
    int code;
    int pos;
    HWND from;
    // Compares all four members, so a vector comparison also catches a wrong sender or an extra
    // message.
    bool operator==(const Scroll&) const = default;
};

// Lets a failed gtest comparison print readable records instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Scroll& s) {
    return os << (s.msg == WM_VSCROLL ? "WM_VSCROLL" : s.msg == WM_HSCROLL ? "WM_HSCROLL" : "?") << "(" << s.code
              << ", " << s.pos << ", " << (void*)s.from << ")";
}

// The parent: records WM_VSCROLL / WM_HSCROLL, moves the thumb where a drag
// leaves it, and colours the shaft when a brush is set.
std::vector<Scroll> g_scrolls;
// Non-null also switches on the parent's WM_CTLCOLORSCROLLBAR answer. The fixture deletes it, so a
// test that sets it must not.
HBRUSH g_shaftBrush = nullptr;

LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_VSCROLL || m == WM_HSCROLL) {
        HWND from = reinterpret_cast<HWND>(lp);
        // The position travels in the high 16 bits of wParam; the cast to short keeps its sign.
        g_scrolls.push_back({m, LOWORD(wp), (short)HIWORD(wp), from});
        // Only a finished drag is applied. Line and page codes leave the position alone, so the
        // tests see the thumb stay put after arrow and shaft clicks.
        if (LOWORD(wp) == SB_THUMBPOSITION) SetScrollPos(from, SB_CTL, (short)HIWORD(wp), TRUE);
        return 0;
    }
    if (m == WM_CTLCOLORSCROLLBAR && g_shaftBrush) return reinterpret_cast<LRESULT>(g_shaftBrush);
    return DefWindowProc(h, m, wp, lp);
}

// Gives each test a fresh borderless parent at the screen origin. Coordinates passed to the
// helpers are relative to that parent, not to the bar.
class ScrollBarControl : public ::testing::Test {
protected:
    HWND top = nullptr;
    void SetUp() override {
        // Runs once per process, since registering the same class name again would fail; later
        // tests reuse the stored result.
        static bool registered = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = ParentProc;
            wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
            wc.lpszClassName = "VtScrollParent";
            return RegisterClass(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        g_scrolls.clear();
        g_shaftBrush = nullptr;
        top = CreateWindowEx(0, "VtScrollParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
        ASSERT_TRUE(top);
    }
    void TearDown() override {
        // Comes first in case a failed assertion ended a test in the middle of a drag.
        ReleaseCapture();
        DestroyWindow(top);
        MSG m;
        // Discards leftover messages without dispatching them, so none reach the next test.
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        // Deleted after the window is gone, so no later paint can ask for it.
        if (g_shaftBrush) DeleteObject(g_shaftBrush);
        g_shaftBrush = nullptr;
    }
    HWND Bar(DWORD style, int x, int y, int cx, int cy, int id = 7) {
        return CreateWindowEx(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, top,
                              (HMENU)(INT_PTR)id, nullptr, nullptr);
    }
    // Queues press and release before pumping, so the button is not held down while messages run.
    // The bar is found from the point, not from a handle.
    void Click(int x, int y) {
        VtInjectMouse(top, WM_LBUTTONDOWN, x, y);
        VtInjectMouse(top, WM_LBUTTONUP, x, y);
        VtPumpMessages();
    }
    uint32_t Pixel(int x, int y) {
        // Lets pending paints finish, so a test can read a pixel right after changing state.
        VtPumpMessages();
        const vt::Surface* s = VtGetWindowSurface(top);
        // Marks a missing surface; it equals none of the pixel literals that tests expect.
        return s ? s->At(x, y) : 0xDEADBEEF;
    }
};

TEST_F(ScrollBarControl, StateCallsClampLikeAWindowsOwnBar) {
    HWND sb = Bar(SBS_VERT, 10, 10, 16, 116);
    ASSERT_TRUE(sb);
    int lo = -1, hi = -1;
    EXPECT_TRUE(GetScrollRange(sb, SB_CTL, &lo, &hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    EXPECT_EQ(GetScrollPos(sb, SB_CTL), 0);

    // The position is held to [nMin, nMax - nPage + 1]; the page to the range.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 200, 0};
    // The highest position is 99 - 10 + 1 = 90, so the requested 200 becomes 90, and the call
    // returns the position actually set.
    EXPECT_EQ(SetScrollInfo(sb, SB_CTL, &si, TRUE), 90);
    SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(sb, SB_CTL, &got));
    EXPECT_EQ(got.nMin, 0);
    EXPECT_EQ(got.nMax, 99);
    EXPECT_EQ(got.nPage, 10u);
    EXPECT_EQ(got.nPos, 90);
    EXPECT_EQ(got.nTrackPos, 90) << "not tracking: the track position is the position";
    // The range 0..99 holds 100 values, so a page of 500 is cut to 100. The highest position is
    // then 99 - 100 + 1 = 0, which pulls the position from 90 down to 0.
    si = SCROLLINFO{sizeof si, SIF_PAGE, 0, 0, 500, 0, 0};
    SetScrollInfo(sb, SB_CTL, &si, FALSE);
    got.fMask = SIF_PAGE | SIF_POS;
    GetScrollInfo(sb, SB_CTL, &got);
    EXPECT_EQ(got.nPage, 100u);
    EXPECT_EQ(got.nPos, 0);

    EXPECT_EQ(SetScrollPos(sb, SB_CTL, 50, TRUE), 0) << "returns the old position";
    si = SCROLLINFO{sizeof si, SIF_PAGE, 0, 0, 10, 0, 0};
    SetScrollInfo(sb, SB_CTL, &si, FALSE);
    // Shrinking the page does not bring back the 50 asked for earlier; this second call does, as
    // the limit is 90 again.
    EXPECT_EQ(SetScrollPos(sb, SB_CTL, 50, TRUE), 0) << "a page of 100 had held it at 0";
    // A range that moves the position answers the old one, otherwise 0.
    EXPECT_EQ(SendMessage(sb, SBM_SETRANGE, 0, 20), 50);
    // The page is still 10, so the new limit is 20 - 10 + 1 = 11.
    EXPECT_EQ(GetScrollPos(sb, SB_CTL), 11);
    // The limit rises to 30 - 10 + 1 = 21, so position 11 still fits and nothing moves.
    EXPECT_EQ(SendMessage(sb, SBM_SETRANGEREDRAW, 0, 30), 0);
    EXPECT_TRUE(SetScrollRange(sb, SB_CTL, 5, 60, TRUE));
    EXPECT_EQ(SendMessage(sb, SBM_GETRANGE, (WPARAM)&lo, (LPARAM)&hi), 0);
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, 60);

    EXPECT_TRUE(EnableScrollBar(sb, SB_CTL, ESB_DISABLE_UP));
    EXPECT_FALSE(EnableScrollBar(sb, SB_CTL, ESB_DISABLE_UP)) << "already in that state";
    // The dialog test below depends on this answer to get arrow keys.
    EXPECT_EQ(SendMessage(sb, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);

    EXPECT_TRUE(ShowScrollBar(sb, SB_CTL, FALSE));
    EXPECT_FALSE(IsWindowVisible(sb));

    DestroyWindow(sb);
    EXPECT_FALSE(GetScrollInfo(sb, SB_CTL, &got));
    EXPECT_FALSE(GetScrollRange(sb, SB_CTL, &lo, &hi));
    EXPECT_FALSE(SetScrollRange(sb, SB_CTL, 0, 5, FALSE));
}

// Vertical bar at (10,10)-(26,126): arrows y 10..26 and 110..126, shaft
// 26..110 (84 px). Range 0..99 with a page of 10: thumb 84 * 10 / 100 = 8 px.
// Horizontal bar at (40,150)-(156,166), the same along x.
TEST_F(ScrollBarControl, ClicksSendCodesToTheParentWithTheControlsHandle) {
    HWND v = Bar(SBS_VERT, 10, 10, 16, 116, 1);
    HWND hz = Bar(SBS_HORZ, 40, 150, 116, 16, 2);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(v, SB_CTL, &si, TRUE);
    SetScrollInfo(hz, SB_CTL, &si, TRUE);
    struct Case {
        int x, y;
        int pos;  // where the thumb is before the click
        HWND bar;
        UINT msg;
        int code;
    } cases[] = {
        {18, 15, 0, v, WM_VSCROLL, SB_LINEUP},         {18, 120, 0, v, WM_VSCROLL, SB_LINEDOWN},
        {18, 70, 0, v, WM_VSCROLL, SB_PAGEDOWN},       {18, 50, 45, v, WM_VSCROLL, SB_PAGEUP},
        {45, 158, 0, hz, WM_HSCROLL, SB_LINELEFT},     {150, 158, 0, hz, WM_HSCROLL, SB_LINERIGHT},
        {100, 158, 0, hz, WM_HSCROLL, SB_PAGERIGHT},   {60, 158, 45, hz, WM_HSCROLL, SB_PAGELEFT},
    };
    for (const Case& c : cases) {
        // At 0 the vertical thumb covers y 26..34, so a click at 70 is below it; at 45 it covers
        // 64..72, so 50 is above it.
        SetScrollPos(c.bar, SB_CTL, c.pos, TRUE);
        g_scrolls.clear();
        Click(c.x, c.y);
        // The position is 0 even with the thumb at 45: only the thumb codes carry one.
        EXPECT_EQ(g_scrolls, (std::vector<Scroll>{{c.msg, c.code, 0, c.bar}, {c.msg, SB_ENDSCROLL, 0, c.bar}}))
            << "click at " << c.x << "," << c.y;
    }

    // Position 45: thumb at 26 + 76 * 45 / 90 = 64..72. Dragging it 38 px
    // (half of the 76 px of travel) moves it to 90.
    SetScrollPos(v, SB_CTL, 45, TRUE);
    g_scrolls.clear();
    // y 68 lies within the thumb, so the press starts a drag rather than a page scroll.
    VtInjectMouse(top, WM_LBUTTONDOWN, 18, 68);
    VtInjectMouse(top, WM_MOUSEMOVE, 18, 68 + 38);
    VtPumpMessages();
    SCROLLINFO t{sizeof t, SIF_POS | SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(v, SB_CTL, &t);
    EXPECT_EQ(t.nTrackPos, 90);
    EXPECT_EQ(t.nPos, 45) << "the position moves only when the parent sets it";
    EXPECT_EQ(GetCapture(), v);
    // The release sends SB_THUMBPOSITION, and ParentProc answers it with SetScrollPos; that is why
    // the position reads 90 below.
    VtInjectMouse(top, WM_LBUTTONUP, 18, 68 + 38);
    VtPumpMessages();
    EXPECT_EQ(g_scrolls, (std::vector<Scroll>{{WM_VSCROLL, SB_THUMBTRACK, 90, v},
                                              {WM_VSCROLL, SB_THUMBPOSITION, 90, v},
                                              {WM_VSCROLL, SB_ENDSCROLL, 0, v}}));
    EXPECT_EQ(GetScrollPos(v, SB_CTL), 90);
    EXPECT_EQ(GetCapture(), nullptr);

    // Holding an arrow repeats its code until the release.
    g_scrolls.clear();
    VtInjectMouse(top, WM_LBUTTONDOWN, 18, 15);
    VtPumpMessages();
    MSG m;
    // Waits for the repeats to arrive as messages. The guard stops after 100 dispatches if they
    // bring too few codes.
    for (int guard = 0; g_scrolls.size() < 3 && guard < 100 && GetMessage(&m, nullptr, 0, 0); guard++)
        DispatchMessage(&m);
    VtInjectMouse(top, WM_LBUTTONUP, 18, 15);
    VtPumpMessages();
    EXPECT_EQ(g_scrolls, (std::vector<Scroll>{{WM_VSCROLL, SB_LINEUP, 0, v},
                                              {WM_VSCROLL, SB_LINEUP, 0, v},
                                              {WM_VSCROLL, SB_LINEUP, 0, v},
                                              {WM_VSCROLL, SB_ENDSCROLL, 0, v}}));

    // Nothing to scroll, a disabled arrow or a disabled control: no codes.
    EnableScrollBar(v, SB_CTL, ESB_DISABLE_UP);
    g_scrolls.clear();
    Click(18, 15);
    EXPECT_TRUE(g_scrolls.empty());
    // Undone before the next case, so that the disabled window alone accounts for the silence.
    EnableScrollBar(v, SB_CTL, ESB_ENABLE_BOTH);
    EnableWindow(v, FALSE);
    Click(18, 120);
    EXPECT_TRUE(g_scrolls.empty());
    EnableWindow(v, TRUE);
    SetScrollRange(v, SB_CTL, 0, 0, TRUE);
    Click(18, 120);
    EXPECT_TRUE(g_scrolls.empty());
}

TEST_F(ScrollBarControl, KeysScrollAFocusedControl) {
    HWND v = Bar(SBS_VERT | WS_TABSTOP, 10, 10, 16, 116);
    Click(18, 120);
    EXPECT_EQ(GetFocus(), v) << "a click focuses a tab-stop control";
    // A vertical bar treats left and right like up and down, so both pairs expect the same codes.
    struct {
        WPARAM vk;
        int code;
    } keys[] = {{VK_DOWN, SB_LINEDOWN}, {VK_RIGHT, SB_LINEDOWN}, {VK_UP, SB_LINEUP},  {VK_LEFT, SB_LINEUP},
                {VK_NEXT, SB_PAGEDOWN}, {VK_PRIOR, SB_PAGEUP},   {VK_HOME, SB_TOP}, {VK_END, SB_BOTTOM}};
    for (auto k : keys) {
        g_scrolls.clear();
        VtInjectKey(WM_KEYDOWN, k.vk);
        VtInjectKey(WM_KEYUP, k.vk);
        VtPumpMessages();
        EXPECT_EQ(g_scrolls, (std::vector<Scroll>{{WM_VSCROLL, k.code, 0, v}, {WM_VSCROLL, SB_ENDSCROLL, 0, v}}))
            << "key " << k.vk;
    }
    g_scrolls.clear();
    VtInjectKey(WM_KEYDOWN, 'A');
    VtPumpMessages();
    EXPECT_TRUE(g_scrolls.empty());

    // Covers x 40..56, so the click at (48,120) lands on its down arrow and not on the first bar.
    HWND plain = Bar(SBS_VERT, 40, 10, 16, 116, 8);
    Click(48, 120);
    EXPECT_EQ(GetFocus(), v) << "without WS_TABSTOP the click leaves the focus";
    DestroyWindow(plain);
}

TEST_F(ScrollBarControl, DrawsArrowsShaftAndThumb) {
    const uint32_t face = vt::PixelFromColor(GetSysColor(COLOR_BTNFACE));
    HWND v = Bar(SBS_VERT, 10, 10, 16, 116);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 50, 0, 0};
    SetScrollInfo(v, SB_CTL, &si, TRUE);
    // Thumb: 84 * 50 / 100 = 42 px at the top of the shaft (y 26..68).
    const uint32_t shaft = Pixel(18, 100);
    // y 47 is mid-thumb, while y 100 is bare shaft; the two swap once the thumb moves down.
    EXPECT_EQ(Pixel(18, 47), face) << "thumb";
    EXPECT_NE(shaft, face) << "the classic shaft is lighter than the face";
    EXPECT_EQ(Pixel(18, 18), 0x000000u) << "the up arrow's glyph";
    // One pixel left of the bar, where the parent's window background shows.
    EXPECT_EQ(Pixel(9, 60), 0xFFFFFFu) << "nothing outside the control";
    EXPECT_TRUE(VtSaveWindowPng(top, VT_TEST_OUTPUT_DIR "/scrollbar_control.png"));

    // 50 is the limit, 99 - 50 + 1, which puts the 42 px thumb at y 68..110.
    SetScrollPos(v, SB_CTL, 50, TRUE);  // thumb now at the bottom of the shaft
    EXPECT_EQ(Pixel(18, 47), shaft);
    EXPECT_EQ(Pixel(18, 100), face);

    // The parent's WM_CTLCOLORSCROLLBAR brush fills the shaft.
    g_shaftBrush = CreateSolidBrush(RGB(255, 0, 0));
    // Setting the brush variable repaints nothing by itself.
    InvalidateRect(v, nullptr, TRUE);
    EXPECT_EQ(Pixel(18, 47), 0xFF0000u);
    EXPECT_EQ(Pixel(18, 100), face);

    // A range with nothing to scroll shows no thumb; SIF_DISABLENOSCROLL also
    // greys the arrows.
    si = SCROLLINFO{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    SetScrollInfo(v, SB_CTL, &si, TRUE);
    EXPECT_EQ(Pixel(18, 100), 0xFF0000u);
    EXPECT_EQ(Pixel(18, 18), 0x000000u);
    si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(v, SB_CTL, &si, TRUE);
    EXPECT_NE(Pixel(18, 18), 0x000000u) << "greyed arrow";
    EXPECT_TRUE(IsWindowVisible(v)) << "a control is never hidden by its range";
}

// The system thickness is 16 here: bottom alignment starts at 60 - 16 = 44, right alignment at 110
// - 16 = 94. A size box takes 16 in both directions.
TEST_F(ScrollBarControl, AlignStylesTakeTheSystemThickness) {
    struct {
        DWORD style;
        RECT want;  // parent client coordinates, created in (10,10)-(110,60)
    } cases[] = {
        {SBS_HORZ, {10, 10, 110, 60}},
        {SBS_HORZ | SBS_TOPALIGN, {10, 10, 110, 26}},
        {SBS_HORZ | SBS_BOTTOMALIGN, {10, 44, 110, 60}},
        {SBS_VERT | SBS_LEFTALIGN, {10, 10, 26, 60}},
        {SBS_VERT | SBS_RIGHTALIGN, {94, 10, 110, 60}},
        {SBS_SIZEBOX | SBS_SIZEBOXTOPLEFTALIGN, {10, 10, 26, 26}},
        {SBS_SIZEGRIP | SBS_SIZEBOXBOTTOMRIGHTALIGN, {94, 44, 110, 60}},
    };
    for (auto& c : cases) {
        HWND sb = Bar(c.style, 10, 10, 100, 50);
        RECT r;
        GetWindowRect(sb, &r);
        // Converts from screen to parent coordinates; a RECT is passed as its two corner points.
        MapWindowPoints(nullptr, top, (POINT*)&r, 2);
        EXPECT_TRUE(EqualRect(&r, &c.want)) << "style " << c.style << ": " << r.left << "," << r.top << ","
                                            << r.right << "," << r.bottom;
        DestroyWindow(sb);
    }
    // A size box is face-coloured and takes no part in scrolling.
    HWND box = Bar(SBS_SIZEBOX, 200, 100, 16, 16);
    EXPECT_EQ(Pixel(205, 105), vt::PixelFromColor(GetSysColor(COLOR_BTNFACE)));
    g_scrolls.clear();
    Click(205, 105);
    EXPECT_TRUE(g_scrolls.empty());
    DestroyWindow(box);
}

TEST_F(ScrollBarControl, CScrollBarWrapsTheControl) {
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(10, 10, 126, 26), CWnd::FromHandle(top), 9));
    bar.SetScrollRange(0, 40, FALSE);
    SCROLLINFO si{};
    si.fMask = SIF_PAGE;
    si.nPage = 11;
    bar.SetScrollInfo(&si);
    // 40 - 11 + 1 = 30, which also caps the 35 set next.
    EXPECT_EQ(bar.GetScrollLimit(), 30);
    EXPECT_EQ(bar.SetScrollPos(35), 0);
    EXPECT_EQ(bar.GetScrollPos(), 30);
    SCROLLINFO got{};
    ASSERT_TRUE(bar.GetScrollInfo(&got, SIF_RANGE | SIF_POS));
    EXPECT_EQ(got.nMax, 40);
    EXPECT_EQ(got.nPos, 30);
    g_scrolls.clear();
    // The bar spans x 10..126, so 120 is on its right arrow.
    Click(120, 18);
    ASSERT_FALSE(g_scrolls.empty());
    EXPECT_EQ(g_scrolls[0], (Scroll{WM_HSCROLL, SB_LINERIGHT, 0, bar.m_hWnd}));
    // Destroyed while the C++ object and the parent window both still exist.
    bar.DestroyWindow();
}

}  // namespace

namespace {

// A scroll bar in a dialog template: the dialog manager creates it by class
// name, and as it wants the arrow keys, IsDialogMessage hands them to it
// instead of moving the focus; Tab still leaves it.
const VT_DLGITEMTEMPLATE kBarItems[] = {
    {101, "ScrollBar", "", 7, 7, 10, 60, WS_CHILD | WS_VISIBLE | WS_TABSTOP | SBS_VERT, 0},
    {102, "Button", "OK", 30, 7, 40, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
};
// The closing 2 is the number of entries in kBarItems and must change with it.
const VT_DLGTEMPLATE kBarDialog = {WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 100, 80, "", "新細明體", 9, 0x0404,
                                   kBarItems, 2};

std::vector<Scroll> g_dialogScrolls;

INT_PTR CALLBACK BarDialogProc(HWND, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_VSCROLL) {
        g_dialogScrolls.push_back({m, LOWORD(wp), (short)HIWORD(wp), reinterpret_cast<HWND>(lp)});
        return TRUE;
    }
    // TRUE for WM_INITDIALOG lets the dialog manager choose the initial focus; the test then sets
    // it explicitly.
    return m == WM_INITDIALOG;
}

TEST(ScrollBarInADialog, TakesArrowKeysThroughTheDialogManager) {
    HWND dlg = CreateDialogIndirectParam(nullptr, &kBarDialog, nullptr, BarDialogProc, 0);
    ASSERT_TRUE(dlg);
    HWND bar = GetDlgItem(dlg, 101);
    ASSERT_TRUE(bar);
    char cls[32] = "";
    GetClassName(bar, cls, sizeof cls);
    EXPECT_STREQ(cls, "ScrollBar");
    SetFocus(bar);
    g_dialogScrolls.clear();
    // Runs the usual modeless dialog loop: IsDialogMessage sees each message first, and only those
    // it declines are dispatched.
    auto key = [&](WPARAM vk) {
        VtInjectKey(WM_KEYDOWN, vk);
        VtInjectKey(WM_KEYUP, vk);
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessage(dlg, &m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
    };
    key(VK_DOWN);
    EXPECT_EQ(GetFocus(), bar);
    EXPECT_EQ(g_dialogScrolls, (std::vector<Scroll>{{WM_VSCROLL, SB_LINEDOWN, 0, bar}, {WM_VSCROLL, SB_ENDSCROLL, 0, bar}}));
    // DLGC_WANTARROWS does not claim Tab, so the focus moves on to the OK button.
    key(VK_TAB);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 102));
    DestroyWindow(dlg);
}

}  // namespace
