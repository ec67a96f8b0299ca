// Input dispatch: routing of injected mouse and key input, capture, disabled
// and transparent windows, focus and activation messages, scroll bars.
#include "wincore_fixture.h"

using namespace wct;

namespace {

class Input : public WinTest {
protected:
    // A framed top-level window at (100, 100) with two children.
    void SetUp() override {
        WinTest::SetUp();
        // The 1 px border leaves a 300 by 200 client area, which the two children split into
        // halves. Its origin is (101, 101) on the screen, the base for the screen coordinates
        // expected below.
        top = Create(WS_POPUP | WS_BORDER | WS_VISIBLE, 100, 100, 302, 202);
        left = Create(WS_CHILD | WS_VISIBLE, 0, 0, 150, 200, top, 1);
        // The border moves this window's client origin to (151, 1) in top's client area, and inner
        // starts 10 px further at (161, 11). The tests write their points as 151 + n and 1 + n for
        // this reason.
        right = Create(WS_CHILD | WS_VISIBLE | WS_BORDER, 150, 0, 150, 200, top, 2);
        inner = Create(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, right, 3);
        // Messages left over from creation are drained before the recorder starts watching, so
        // they cannot show up in a test's log.
        Pump();
        rec.Watch(top, "top");
        rec.Watch(left, "left");
        rec.Watch(right, "right");
        rec.Watch(inner, "inner");
    }
    HWND top, left, right, inner;
    Recorder rec;
};

}  // namespace

TEST_F(Input, ClicksGoToTheDeepestChildInItsClientCoordinates) {
    rec.Only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE});
    struct Case {
        int x, y;  // top-level client coordinates
        HWND* want;
        int cx, cy;  // in the target's client coordinates
    } cases[] = {
        {5, 6, &left, 5, 6},
        {149, 199, &left, 149, 199},
        {151 + 20, 1 + 20, &inner, 20 - 10, 20 - 10},
        {151 + 70, 1 + 70, &right, 70, 70},
    };
    // For the third row, (171, 21) less right's client origin (151, 1) is (20, 20), and less
    // inner's position it is (10, 10). In the last row (70, 70) is past inner, which ends at 60,
    // so right gets the click.
    for (const Case& c : cases) {
        rec.Clear();
        VtInjectMouse(top, WM_LBUTTONDOWN, c.x, c.y);
        VtInjectMouse(top, WM_LBUTTONUP, c.x, c.y);
        Pump();
        ASSERT_EQ(rec.Log().size(), 2u) << c.x << "," << c.y;
        EXPECT_EQ(rec.Log()[0].hwnd, *c.want) << rec.Name(rec.Log()[0].hwnd);
        EXPECT_EQ(rec.Log()[0].lp, MAKELPARAM(c.cx, c.cy));
        // wParam gives the button state after the event: the button is set on the press and
        // already cleared on the release.
        EXPECT_EQ(rec.Log()[0].wp, (WPARAM)MK_LBUTTON);
        EXPECT_EQ(rec.Log()[1].wp, 0u) << "released";
    }
    // The border of `right` is its non-client area.
    rec.Only({WM_NCLBUTTONDOWN, WM_LBUTTONDOWN});
    rec.Clear();
    // x = 150 is the first column of right, its left border, so the click becomes a non-client
    // message and no WM_LBUTTONDOWN follows.
    VtInjectMouse(top, WM_LBUTTONDOWN, 150, 100);
    Pump();
    rec.Expect({{right, WM_NCLBUTTONDOWN}});
    EXPECT_EQ(rec.Log()[0].wp, (WPARAM)HTBORDER);
    EXPECT_EQ(rec.Log()[0].lp, MAKELPARAM(100 + 1 + 150, 100 + 1 + 100)) << "screen coordinates";
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 251);
}

TEST_F(Input, MouseActivateAndSetCursorPrecedeTheClick) {
    // A new visible popup takes the activation. Without it top would already be active and the
    // click would cause no WM_ACTIVATE.
    HWND other = Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    ASSERT_EQ(GetActiveWindow(), other);
    rec.Only({WM_MOUSEACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN, WM_ACTIVATE, WM_SETFOCUS});
    rec.Clear();
    VtInjectMouse(top, WM_LBUTTONDOWN, 5, 5);
    Pump();
    // WM_MOUSEACTIVATE and WM_SETCURSOR start at the window under the pointer, and DefWindowProc
    // passes them on to the parent, so each appears for left and then top. Activation gives the
    // focus to top, not to the clicked child, and the click itself is delivered last.
    rec.Expect({{left, WM_MOUSEACTIVATE}, {top, WM_MOUSEACTIVATE}, {top, WM_ACTIVATE}, {top, WM_SETFOCUS},
                {left, WM_SETCURSOR}, {top, WM_SETCURSOR}, {left, WM_LBUTTONDOWN}});
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(LOWORD(rec.Log()[2].wp), WA_CLICKACTIVE);
}

TEST_F(Input, CaptureTakesEveryMouseMessage) {
    rec.Only({WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_CAPTURECHANGED});
    // Returning false leaves default handling in place; the handler just adds the capture calls
    // while the message is being dispatched.
    Handlers()[inner] = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_LBUTTONDOWN) SetCapture(h);
        if (m == WM_LBUTTONUP) ReleaseCapture();
        return false;
    };
    // All four events are queued before the first is dispatched. The move to (3, 4) can reach
    // inner only if its target is chosen after SetCapture has run.
    VtInjectMouse(top, WM_LBUTTONDOWN, 151 + 15, 1 + 15);
    VtInjectMouse(top, WM_MOUSEMOVE, 3, 4);  // over `left`, outside the window that captured
    VtInjectMouse(top, WM_LBUTTONUP, 3, 4);
    // The capture has ended by the time this move is handled, so it goes to left, the window under
    // the pointer.
    VtInjectMouse(top, WM_MOUSEMOVE, 3, 5);
    Pump();
    rec.Expect({{inner, WM_LBUTTONDOWN}, {inner, WM_MOUSEMOVE}, {inner, WM_LBUTTONUP}, {inner, WM_CAPTURECHANGED},
                {left, WM_MOUSEMOVE}});
    // Routed when retrieved: coordinates relative to the capturing window, negative allowed.
    EXPECT_EQ(GET_X_LPARAM(rec.Log()[1].lp), 3 - 151 - 10);
    // The values are -158 and -7. GET_X_LPARAM and GET_Y_LPARAM keep the sign, where LOWORD would
    // turn -158 into 65378.
    EXPECT_EQ(GET_Y_LPARAM(rec.Log()[1].lp), 4 - 1 - 10);
    EXPECT_EQ(rec.Log()[1].wp, (WPARAM)MK_LBUTTON);
}

TEST_F(Input, CaptureAndFocusChangesAreAnnounced) {
    rec.Only({WM_CAPTURECHANGED, WM_SETFOCUS, WM_KILLFOCUS});
    // This gives the later SetFocus(inner) a known previous focus to return, and the Clear after
    // it drops the messages it caused.
    SetFocus(left);
    rec.Clear();
    SetCapture(left);
    EXPECT_EQ(SetCapture(inner), left);
    ReleaseCapture();
    EXPECT_EQ(SetFocus(inner), left);
    // The first SetCapture leaves no entry because no window lost the capture. The change to inner
    // tells left, and ReleaseCapture tells inner.
    rec.Expect({{left, WM_CAPTURECHANGED}, {inner, WM_CAPTURECHANGED}, {left, WM_KILLFOCUS}, {inner, WM_SETFOCUS}});
    EXPECT_EQ(rec.Log()[0].lp, (LPARAM)inner) << "the new capture window";
    EXPECT_EQ(rec.Log()[2].wp, (WPARAM)inner) << "WM_KILLFOCUS names the new focus";
    EXPECT_EQ(rec.Log()[3].wp, (WPARAM)left) << "WM_SETFOCUS names the old focus";
    SetFocus(left);
    // Only the parent is disabled here. The enabled state of inner itself is untouched, so the
    // refusal must come from looking up the chain.
    EnableWindow(right, FALSE);
    EXPECT_EQ(SetFocus(inner), nullptr) << "the focus is refused under a disabled parent";
    EXPECT_EQ(GetFocus(), left);
}

TEST_F(Input, DisabledWindowsSwallowClicksAndTransparentOnesPassThem) {
    rec.Only({WM_LBUTTONDOWN});
    EnableWindow(inner, FALSE);
    VtInjectMouse(top, WM_LBUTTONDOWN, 151 + 15, 1 + 15);
    Pump();
    // A disabled child still covers its area: the click is dropped and does not fall through to
    // right.
    rec.Expect({});
    EnableWindow(inner, TRUE);
    // Returning true ends processing with *r as the answer. HTTRANSPARENT makes the hit test go on
    // to the window below, so right gets the click at (15, 15) in its own client area.
    Handlers()[inner] = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_NCHITTEST) return false;
        *r = HTTRANSPARENT;
        return true;
    };
    VtInjectMouse(top, WM_LBUTTONDOWN, 151 + 15, 1 + 15);
    Pump();
    rec.Expect({{right, WM_LBUTTONDOWN}});
    EXPECT_EQ(rec.Log()[0].lp, MAKELPARAM(15, 15));
    // Hiding right takes inner out of the hit test too. left ends at x = 150, so at x = 166 there
    // is just top.
    ShowWindow(right, SW_HIDE);
    rec.Clear();
    VtInjectMouse(top, WM_LBUTTONDOWN, 151 + 15, 1 + 15);
    Pump();
    rec.Expect({{top, WM_LBUTTONDOWN}}) ;
}

TEST_F(Input, DoubleClicksNeedCsDblclks) {
    // This window covers the top-left 20 by 20 px of left but uses another class, so the same
    // injected event can be compared on both.
    HWND plain = Create(WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, left, 9, 0, PlainClass());
    rec.Watch(plain, "plain");
    rec.Only({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
    rec.Clear();
    // The injected double click is the same at both points, and the class of the window hit
    // decides its form: at (5, 5) plain gets an ordinary press, at (50, 50) left gets the double
    // click.
    VtInjectMouse(top, WM_LBUTTONDBLCLK, 5, 5);
    VtInjectMouse(top, WM_LBUTTONUP, 5, 5);
    VtInjectMouse(top, WM_LBUTTONDBLCLK, 50, 50);
    VtInjectMouse(top, WM_LBUTTONUP, 50, 50);
    Pump();
    rec.Expect({{plain, WM_LBUTTONDOWN}, {left, WM_LBUTTONDBLCLK}});
}

TEST_F(Input, KeysAndWheelGoToTheFocusWindow) {
    SetFocus(inner);
    rec.Only({WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_MOUSEWHEEL});
    rec.Clear();
    // No WM_CHAR is injected; it is derived from the key press, and without Shift the key 'Q'
    // yields 'q'. It must arrive before the key-up.
    VtInjectKey(WM_KEYDOWN, 'Q');
    VtInjectKey(WM_KEYUP, 'Q');
    // The pointer is over left, yet the wheel message goes to inner because it follows the focus.
    VtInjectMouse(top, WM_MOUSEWHEEL, 5, 5, MAKEWPARAM(0, -WHEEL_DELTA));
    Pump();
    // The wheel reaches inner, then DefWindowProc hands it up the parent chain.
    rec.Expect({{inner, WM_KEYDOWN}, {inner, WM_CHAR}, {inner, WM_KEYUP}, {inner, WM_MOUSEWHEEL},
                {right, WM_MOUSEWHEEL}, {top, WM_MOUSEWHEEL}});
    EXPECT_EQ(rec.Log()[1].wp, (WPARAM)'q');
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(rec.Log()[3].wp), -WHEEL_DELTA);
    EXPECT_EQ(rec.Log()[3].lp, MAKELPARAM(101 + 5, 101 + 5)) << "screen coordinates";
    // Bits 30 and 31, the previous key state and the transition state, are both set on a key-up.
    // The cast to DWORD keeps sign extension of LPARAM out of the comparison.
    EXPECT_EQ((DWORD)rec.Log()[2].lp & 0xC0000000u, 0xC0000000u) << "key-up transition bits";
}

TEST_F(Input, ActivationAndFocusFollowTopLevelWindows) {
    rec.Only({WM_ACTIVATE, WM_NCACTIVATE, WM_SETFOCUS, WM_KILLFOCUS});
    SetFocus(left);
    rec.Clear();
    HWND popup = Create(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, top);
    EXPECT_EQ(GetActiveWindow(), popup);
    EXPECT_EQ(GetFocus(), popup);
    // popup is not watched, so the log shows just the losing side: top is deactivated first, then
    // left loses the focus.
    rec.Expect({{top, WM_NCACTIVATE}, {top, WM_ACTIVATE}, {left, WM_KILLFOCUS}});
    EXPECT_EQ(LOWORD(rec.Log()[1].wp), WA_INACTIVE);
    EXPECT_EQ(rec.Log()[1].lp, (LPARAM)popup);
    EXPECT_EQ(rec.Log()[2].wp, (WPARAM)popup);
    rec.Clear();
    DestroyWindow(popup);
    EXPECT_EQ(GetActiveWindow(), top) << "the owner takes the activation back";
    // left had the focus before the popup opened, but reactivation gives it to top itself.
    EXPECT_EQ(GetFocus(), top);
}

TEST_F(Input, ScrollBarClicksSendScrollCodes) {
    // left and list both start at (0, 0), so injected coordinates are also list's window
    // coordinates. The height of 116 leaves 84 px between the two 16 px arrows.
    HWND list = Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 100, 116, left, 5);
    rec.Watch(list, "list");
    // With a range of 0 to 99 and a page of 10, the highest position is 99 - 10 + 1 = 90.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(list, SB_VERT, &si, TRUE);
    std::vector<std::pair<int, int>> codes;  // (code, pos)
    Handlers()[list] = [&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT*) {
        if (m != WM_VSCROLL) return false;
        codes.push_back({LOWORD(wp), HIWORD(wp)});
        // The bar reports codes, and moving the position is up to this handler. It does so for a
        // finished drag alone, which is why the arrow and page clicks below leave the position at
        // 0.
        if (LOWORD(wp) == SB_THUMBPOSITION) SetScrollPos(h, SB_VERT, HIWORD(wp), TRUE);
        return false;
    };
    // Bar at x 84..100; arrows 0..16 and 100..116; shaft 16..100 (84 px), thumb 84 * 10 / 100 = 8 px.
    auto click = [&](int y) {
        VtInjectMouse(top, WM_LBUTTONDOWN, 90, y);
        VtInjectMouse(top, WM_LBUTTONUP, 90, y);
        Pump();
    };
    click(5);
    click(110);
    // At position 0 the thumb covers 16..24, so y = 60 hits the shaft below it and asks for a page
    // down.
    click(60);
    EXPECT_EQ(codes, (std::vector<std::pair<int, int>>{{SB_LINEUP, 0}, {SB_ENDSCROLL, 0},
                                                       {SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0},
                                                       {SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}));
    codes.clear();
    SetScrollPos(list, SB_VERT, 45, TRUE);  // thumb at 16 + 76 * 45 / 90 = 54..62
    // y = 40 lies between the upper arrow, which ends at 16, and the thumb at 54, so it is a page
    // up.
    click(40);
    EXPECT_EQ(codes.front().first, SB_PAGEUP);
    codes.clear();
    // Drag the thumb down by 38 px: half of the 76 px of travel, to position 45 + 45.
    VtInjectMouse(top, WM_LBUTTONDOWN, 90, 56);
    // The thumb's top moves from 54 to 92, the end of its travel (16 + 76), which corresponds to
    // position 90.
    VtInjectMouse(top, WM_MOUSEMOVE, 90, 56 + 38);
    VtInjectMouse(top, WM_LBUTTONUP, 90, 56 + 38);
    Pump();
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0], std::make_pair((int)SB_THUMBTRACK, 90));
    EXPECT_EQ(codes[1], std::make_pair((int)SB_THUMBPOSITION, 90));
    EXPECT_EQ(codes[2].first, SB_ENDSCROLL);
    // This position was set by the handler on SB_THUMBPOSITION, not by the tracking.
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 90);
    EXPECT_EQ(GetCapture(), nullptr);
    // Holding the arrow repeats its code until the release.
    codes.clear();
    VtInjectMouse(top, WM_LBUTTONDOWN, 90, 5);
    Pump();
    MSG m;
    // The remaining codes come while the button is held, so GetMessage waits for them. The size is
    // checked first to stop before another wait, and guard ends the loop after 100 messages if the
    // codes stay away.
    for (int guard = 0; codes.size() < 3 && guard < 100 && GetMessage(&m, nullptr, 0, 0); guard++) DispatchMessage(&m);
    VtInjectMouse(top, WM_LBUTTONUP, 90, 5);
    Pump();
    EXPECT_EQ(codes, (std::vector<std::pair<int, int>>{{SB_LINEUP, 0}, {SB_LINEUP, 0}, {SB_LINEUP, 0},
                                                       {SB_ENDSCROLL, 0}}));
}

TEST_F(Input, ScrollBarsAppearAndDisappearWithTheRange) {
    HWND list = Create(WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, left, 5);
    RECT cr;
    // The range 0 to 50 has 51 positions. A page of 20 leaves room to scroll, while a page of 60
    // covers everything.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 50, 20, 0, 0};
    SetScrollInfo(list, SB_VERT, &si, TRUE);
    GetClientRect(list, &cr);
    EXPECT_EQ(cr.right, 84) << "a scrollable range shows the bar";
    si.nPage = 60;
    SetScrollInfo(list, SB_VERT, &si, TRUE);
    GetClientRect(list, &cr);
    EXPECT_EQ(cr.right, 100) << "an unscrollable range hides it";
    // The flag is added to the mask, so range and page are set again with it and the bar stays
    // visible without being scrollable.
    si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(list, SB_VERT, &si, TRUE);
    GetClientRect(list, &cr);
    EXPECT_EQ(cr.right, 84) << "or disables it";
    si.fMask = SIF_POS;
    si.nPos = 1000;
    SetScrollInfo(list, SB_VERT, &si, FALSE);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 0) << "a disabled bar cannot move";
    SCROLLINFO r{sizeof r, SIF_ALL, 0, 0, 0, 0, 0};
    // Here the highest position is 50 - 11 + 1 = 40, so the requested 1000 is cut to 40.
    si = SCROLLINFO{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 10, 50, 11, 1000, 0};
    SetScrollInfo(list, SB_VERT, &si, FALSE);
    GetScrollInfo(list, SB_VERT, &r);
    EXPECT_EQ(r.nPos, 40) << "the position stops at max - page + 1";
    int lo, hi;
    // GetScrollRange gives the plain limits, so the upper one is 50 and not the reachable 40.
    GetScrollRange(list, SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 50);
}
