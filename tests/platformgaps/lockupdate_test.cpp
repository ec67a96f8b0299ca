// LockWindowUpdate: a locked window and its children draw nothing until the
// lock is lifted, which repaints them; one window is locked at a time.
#include <gtest/gtest.h>

#include <windows.h>
#include <vt_surface.h>

namespace {

// Fills windows with a colour read at paint time, so a changed colour followed by a forced redraw
// shows in the surface pixels which windows could draw. The test paints everything blue, locks the
// parent, turns the colour red, and compares pixels before and after unlocking. The colour is
// shared, so the test sets it back to blue at the end.
COLORREF g_fill = RGB(0, 0, 255);

LRESULT CALLBACK FillProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    // Claims the erase is done, so the fill comes from WM_PAINT alone.
    if (m == WM_ERASEBKGND) return 1;
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        HBRUSH br = CreateSolidBrush(g_fill);
        FillRect(dc, &rc, br);
        DeleteObject(br);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}

TEST(LockWindowUpdate, LockedWindowsDrawNothingUntilUnlocked) {
    WNDCLASS wc{};
    wc.lpfnWndProc = FillProc;
    wc.lpszClassName = "VtLockFill";
    RegisterClass(&wc);
    HWND top = CreateWindowEx(0, "VtLockFill", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr, nullptr, nullptr,
                              nullptr);
    HWND child = CreateWindowEx(0, "VtLockFill", "", WS_CHILD | WS_VISIBLE, 50, 0, 50, 60, top, nullptr, nullptr,
                                nullptr);
    HWND other = CreateWindowEx(0, "VtLockFill", "", WS_POPUP | WS_VISIBLE, 200, 0, 20, 20, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_TRUE(top && child && other);
    VtPumpMessages();
    auto at = [&](HWND t, int x, int y) { return VtGetWindowSurface(t)->At(x, y); };
    // Surface pixels read as 0xRRGGBB, the reverse of COLORREF's byte order: RGB(0, 0, 255) is
    // 0x0000FF here.
    ASSERT_EQ(at(top, 10, 10), 0x0000FFu);

    ASSERT_TRUE(LockWindowUpdate(top));
    EXPECT_FALSE(LockWindowUpdate(other)) << "only one window is locked at a time";
    g_fill = RGB(255, 0, 0);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RedrawWindow(other, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(child);
    // Draws outside WM_PAINT. The child starts at x 50, so its (5,5) is (55,5) on the parent's
    // surface.
    SetPixel(dc, 5, 5, RGB(0, 255, 0));
    ReleaseDC(child, dc);
    EXPECT_EQ(at(top, 10, 10), 0x0000FFu) << "the locked window";
    EXPECT_EQ(at(top, 55, 5), 0x0000FFu) << "its child";
    EXPECT_EQ(at(other, 5, 5), 0xFF0000u) << "other windows draw as usual";

    EXPECT_TRUE(LockWindowUpdate(nullptr));
    VtPumpMessages();
    EXPECT_EQ(at(top, 10, 10), 0xFF0000u) << "unlocking repaints the window";
    EXPECT_EQ(at(top, 55, 5), 0xFF0000u) << "and its children";

    // A destroyed window's lock goes with it.
    ASSERT_TRUE(LockWindowUpdate(other));
    // Destroyed while it holds the lock; the next call succeeds only if that freed it.
    DestroyWindow(other);
    EXPECT_TRUE(LockWindowUpdate(top));
    EXPECT_TRUE(LockWindowUpdate(nullptr));
    EXPECT_FALSE(LockWindowUpdate(other)) << "a dead handle cannot be locked";
    DestroyWindow(top);
    g_fill = RGB(0, 0, 255);
}

}  // namespace
