// Window and client rectangles, coordinate conversion, SetWindowPos and its
// messages, show / hide and enable.
#include "wincore_fixture.h"

using namespace wct;

namespace {
class Geometry : public WinTest {};
}

TEST_F(Geometry, WindowAndClientRectanglesForEachBorderStyle) {
    struct Case {
        const char* name;
        DWORD style, ex;
        RECT insets;  // left, top, right, bottom between window and client
    } cases[] = {
        {"none", WS_POPUP, 0, {0, 0, 0, 0}},
        {"WS_BORDER", WS_POPUP | WS_BORDER, 0, {1, 1, 1, 1}},
        {"WS_EX_STATICEDGE", WS_POPUP, WS_EX_STATICEDGE, {1, 1, 1, 1}},
        {"WS_EX_CLIENTEDGE", WS_POPUP, WS_EX_CLIENTEDGE, {2, 2, 2, 2}},
        {"WS_BORDER + WS_EX_CLIENTEDGE", WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, {3, 3, 3, 3}},
        {"WS_DLGFRAME", WS_POPUP | WS_DLGFRAME, 0, {3, 3, 3, 3}},
        {"WS_EX_DLGMODALFRAME", WS_POPUP, WS_EX_DLGMODALFRAME, {3, 3, 3, 3}},
        {"WS_CAPTION", WS_POPUP | WS_CAPTION, 0, {3, 3 + 19, 3, 3}},
        {"WS_THICKFRAME + caption", WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, {4, 4 + 19, 4, 4}},
        {"overlapped gets a caption", WS_OVERLAPPED, 0, {3, 3 + 19, 3, 3}},
        {"tool window caption", WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, {3, 3 + 15, 3, 3}},
        {"WS_VSCROLL", WS_POPUP, 0, {0, 0, 0, 0}},
        {"scroll bars in a client edge", WS_POPUP | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE, {2, 2, 2 + 16, 2 + 16}},
    };
    HWND parent = Create(WS_POPUP | WS_VISIBLE, 100, 50, 600, 400);
    // Each row is tried as a top-level popup and as a child of the borderless parent, with the
    // same 200 by 100 outer size, so differences in the client area come from the styles alone.
    for (const Case& c : cases) {
        DWORD style = c.style;
        RECT insets = c.insets;
        // This table row holds neither the scroll bar style nor its inset; both are filled in
        // here, so changing the row's name would silently turn it into a second borderless case.
        if (std::string(c.name) == "WS_VSCROLL") {
            style |= WS_VSCROLL;
            insets.right = 16;
        }
        for (bool child : {false, true}) {
            DWORD st = child ? (style & ~WS_POPUP) | WS_CHILD : style;
            // WS_OVERLAPPED has no bits of its own, and the caption it gains belongs to top-level
            // windows. A child made from the same bits would not have these insets.
            if (child && std::string(c.name) == "overlapped gets a caption") continue;
            HWND h = Create(st, 10, 20, 200, 100, child ? parent : nullptr, 1, c.ex);
            ASSERT_TRUE(h) << c.name;
            RECT wr, cr;
            GetWindowRect(h, &wr);
            GetClientRect(h, &cr);
            POINT origin{0, 0};
            ClientToScreen(h, &origin);
            // The parent has no border, so its client origin equals its window origin (100, 50),
            // and a child at (10, 20) lands at (110, 70) on the screen.
            int ox = child ? 100 : 0, oy = child ? 50 : 0;
            EXPECT_EQ(wr.left, 10 + ox) << c.name;
            EXPECT_EQ(wr.top, 20 + oy) << c.name;
            EXPECT_EQ(wr.right - wr.left, 200) << c.name;
            EXPECT_EQ(origin.x - wr.left, insets.left) << c.name << (child ? " child" : "");
            EXPECT_EQ(origin.y - wr.top, insets.top) << c.name << (child ? " child" : "");
            // A client rectangle starts at (0, 0), so right and bottom are its width and height.
            // For WS_CAPTION that is 200 - 3 - 3 = 194 by 100 - 22 - 3 = 75.
            EXPECT_EQ(cr.right, 200 - insets.left - insets.right) << c.name << (child ? " child" : "");
            EXPECT_EQ(cr.bottom, 100 - insets.top - insets.bottom) << c.name << (child ? " child" : "");
            // Growing the client size by the frame must give the window size back: 194 + 6 = 200
            // and 75 + 25 = 100 for WS_CAPTION. The styles are read from the window because
            // creation can add some, as in the overlapped row.
            RECT adj = cr;
            AdjustWindowRectEx(&adj, GetWindowLong(h, GWL_STYLE), FALSE, GetWindowLong(h, GWL_EXSTYLE));
            EXPECT_EQ(adj.right - adj.left, 200) << c.name;
            EXPECT_EQ(adj.bottom - adj.top, 100) << c.name;
            DestroyWindow(h);
        }
    }
}

TEST_F(Geometry, CoordinatesConvertThroughTheTree) {
    HWND top = Create(WS_POPUP | WS_BORDER | WS_VISIBLE, 100, 200, 400, 300);
    HWND a = Create(WS_CHILD | WS_VISIBLE, 10, 20, 200, 200, top, 1, WS_EX_CLIENTEDGE);
    HWND b = Create(WS_CHILD | WS_VISIBLE, 5, 6, 50, 50, a, 2);
    POINT p{1, 2};
    ClientToScreen(b, &p);
    // From the outside in: top's position, its 1 px border, a's position, a's 2 px client edge,
    // b's position, then the point. That makes (119, 231).
    EXPECT_EQ(p.x, 100 + 1 + 10 + 2 + 5 + 1);
    EXPECT_EQ(p.y, 200 + 1 + 20 + 2 + 6 + 2);
    ScreenToClient(b, &p);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
    POINT q[2] = {{0, 0}, {3, 4}};
    MapWindowPoints(b, top, q, 2);
    // Both windows share top's client area as reference, so top's own position and border drop
    // out, leaving 17 for x and 32 for the second point's y.
    EXPECT_EQ(q[0].x, 10 + 2 + 5);
    EXPECT_EQ(q[1].y, 4 + 20 + 2 + 6);
    RECT rb;
    GetWindowRect(b, &rb);
    EXPECT_EQ(rb.left, 100 + 1 + 10 + 2 + 5);
    POINT s{rb.left + 1, rb.top + 1};
    EXPECT_EQ(WindowFromPoint(s), b);
    // The point lies on a's 2 px edge, which starts at (10, 20), so children are matched by their
    // window rectangle and not by their client area.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{11, 21}), a);
    // A point inside top's 398 by 298 client area but off its children yields top itself, while a
    // point outside the client area yields null.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{300, 250}), top);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{-5, 0}), nullptr);
    ShowWindow(a, SW_HIDE);
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{11, 21}, CWP_SKIPINVISIBLE), top);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    RECT desk;
    GetWindowRect(GetDesktopWindow(), &desk);
    EXPECT_EQ(desk.right, 1920);
    EXPECT_EQ(desk.bottom, 1080);
}

TEST_F(Geometry, SetWindowPosSendsChangingCalcSizeChangedMoveAndSize) {
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    HWND a = Create(WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 100, 100, top, 1);
    Recorder rec;
    rec.Watch(a, "a");
    rec.Only({WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE});
    MoveWindow(a, 20, 30, 150, 60, TRUE);
    rec.Expect({{a, WM_WINDOWPOSCHANGING}, {a, WM_NCCALCSIZE}, {a, WM_WINDOWPOSCHANGED}, {a, WM_MOVE}, {a, WM_SIZE}});
    EXPECT_EQ(rec.Log()[4].wp, (WPARAM)SIZE_RESTORED);
    // WM_SIZE carries the client size, so the 1 px border comes off on both sides: 150 - 2 = 148
    // and 60 - 2 = 58.
    EXPECT_EQ(rec.Log()[4].lp, MAKELPARAM(148, 58));
    EXPECT_EQ(rec.Log()[3].lp, MAKELPARAM(21, 31)) << "WM_MOVE gives the client origin";
    rec.Clear();
    // SWP_NOSIZE makes the two zeros irrelevant. As the size stays the same, neither WM_NCCALCSIZE
    // nor WM_SIZE is expected.
    SetWindowPos(a, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    rec.Expect({{a, WM_WINDOWPOSCHANGING}, {a, WM_WINDOWPOSCHANGED}, {a, WM_MOVE}});
    rec.Clear();
    // A handler may change the new position in WM_WINDOWPOSCHANGING.
    Handlers()[a] = [](HWND, UINT m, WPARAM, LPARAM lp, LRESULT*) {
        // The edit goes straight into the WINDOWPOS behind lp, and returning false lets normal
        // processing carry on with it. The requested width of 10 becomes 77 while the height stays
        // 10.
        if (m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(lp)->cx = 77;
        return false;
    };
    SetWindowPos(a, nullptr, 0, 0, 10, 10, SWP_NOMOVE | SWP_NOZORDER);
    RECT r;
    GetWindowRect(a, &r);
    EXPECT_EQ(r.right - r.left, 77);
    EXPECT_EQ(r.bottom - r.top, 10);
}

TEST_F(Geometry, SizeTypesOfMaximizeMinimizeRestore) {
    HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 300, 200);
    std::vector<WPARAM> types;
    Handlers()[top] = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
        if (m == WM_SIZE) types.push_back(wp);
        return false;
    };
    ShowWindow(top, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(top));
    RECT cr;
    GetClientRect(top, &cr);
    // The maximized client area spans the whole 1920 px screen width, so the sizing frame takes
    // nothing from it.
    EXPECT_EQ(cr.right, 1920);
    ShowWindow(top, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(top));
    ShowWindow(top, SW_RESTORE);
    RECT wr;
    GetWindowRect(top, &wr);
    // The normal rectangle has to survive both state changes, since restore is expected to bring
    // back left 50 and width 300.
    EXPECT_EQ(wr.left, 50);
    EXPECT_EQ(wr.right - wr.left, 300);
    EXPECT_EQ(types, (std::vector<WPARAM>{SIZE_MAXIMIZED, SIZE_MINIMIZED, SIZE_RESTORED}));
}

TEST_F(Geometry, ShowHideAndEnable) {
    HWND top = Create(WS_POPUP, 0, 0, 100, 100);
    HWND a = Create(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, 1);
    EXPECT_FALSE(IsWindowVisible(a)) << "a hidden parent hides its children";
    Recorder rec;
    rec.Watch(top, "top");
    rec.Watch(a, "a");
    rec.Only({WM_SHOWWINDOW, WM_ENABLE, WM_CANCELMODE});
    // ShowWindow returns the earlier visibility, so the first call gives FALSE and the second
    // TRUE. The second changes nothing and sends no WM_SHOWWINDOW.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(a));
    // EnableWindow returns whether the window was disabled before the call, hence FALSE, then TRUE
    // twice.
    EXPECT_FALSE(EnableWindow(a, FALSE));
    EXPECT_FALSE(IsWindowEnabled(a));
    EXPECT_TRUE(EnableWindow(a, FALSE)) << "already disabled";
    EXPECT_TRUE(EnableWindow(a, TRUE));
    // WM_CANCELMODE comes before disabling so that a drag or capture can end first. The repeated
    // disable is silent, so the two WM_ENABLE entries belong to the first and the last call.
    rec.Expect({{top, WM_SHOWWINDOW}, {a, WM_CANCELMODE}, {a, WM_ENABLE}, {a, WM_ENABLE}});
    EXPECT_EQ(rec.Log()[2].wp, (WPARAM)FALSE);
    EXPECT_EQ(rec.Log()[3].wp, (WPARAM)TRUE);
}

TEST_F(Geometry, WindowTextGoesThroughMessages) {
    HWND a = Create(WS_POPUP, 0, 0, 10, 10);
    Recorder rec;
    rec.Watch(a, "a");
    EXPECT_TRUE(SetWindowText(a, "許功蓋"));
    // Lengths count bytes: three characters of two bytes each give 6.
    EXPECT_EQ(GetWindowTextLength(a), 6);
    // Five bytes hold four bytes of text and the terminator, so the cut falls after the second
    // two-byte character.
    char buf[5];
    EXPECT_EQ(GetWindowText(a, buf, sizeof buf), 4) << "truncated to the buffer";
    EXPECT_EQ(std::string(buf), std::string("許功蓋").substr(0, 4));
    rec.Expect({{a, WM_SETTEXT}, {a, 0x000E}, {a, WM_GETTEXT}});
}

TEST_F(Geometry, SystemParameters) {
    RECT work{};
    EXPECT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.right, 1920);
    UINT lines = 0;
    EXPECT_TRUE(SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    EXPECT_EQ(lines, 3u);
    // These metrics agree with the insets in the border style test: 16 px for a scroll bar and 2
    // px for a client edge.
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 2);
}
