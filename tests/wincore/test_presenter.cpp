// The presenter seam, the caret and mouse-leave tracking.
#include "wincore_fixture.h"

using namespace wct;

namespace {

class Presenting : public WinTest {};

// Stands in for a real display: it logs top-level events as text and collects the changed
// rectangles. Without onWait it reports that no input came.
struct RecordingPresenter : vt::Presenter {
    std::vector<std::string> events;
    std::vector<RECT> dirty;
    std::function<bool(int)> onWait;
    // Each reported rectangle must already be clipped to the surface.
    void SurfaceChanged(HWND, const vt::Surface& s, const RECT& d) override {
        EXPECT_GE(d.left, 0);
        EXPECT_LE(d.right, s.width);
        EXPECT_LE(d.bottom, s.height);
        dirty.push_back(d);
    }
    bool WaitForInput(int ms) override { return onWait ? onWait(ms) : false; }
    void TopLevelShown(HWND, bool shown) override { events.push_back(shown ? "shown" : "hidden"); }
    void TopLevelMoved(HWND, const RECT& r) override { events.push_back("moved " + std::to_string(r.left)); }
    void TopLevelDestroyed(HWND) override { events.push_back("destroyed"); }
};

// Declare it after the presenter it installs: locals are destroyed in reverse order, so the
// presenter is detached before it dies, even when an ASSERT leaves the test early. The windows
// still open are destroyed later, in TearDown.
struct PresenterScope {
    explicit PresenterScope(vt::Presenter* p) { VtSetPresenter(p); }
    ~PresenterScope() { VtSetPresenter(nullptr); }
};

}  // namespace

TEST_F(Presenting, PresenterHearsOfTopLevelWindowsAndTheirPixels) {
    RecordingPresenter rp;
    PresenterScope scope(&rp);
    EXPECT_EQ(VtGetPresenter(), &rp);
    HWND top = Create(WS_POPUP, 0, 0, 50, 40);
    HWND kid = Create(WS_CHILD | WS_VISIBLE, 5, 5, 10, 10, top, 1);
    (void)kid;
    ShowWindow(top, SW_SHOW);
    Pump();
    EXPECT_FALSE(rp.dirty.empty()) << "painting reports changed pixels";
    MoveWindow(top, 30, 0, 50, 40, TRUE);
    ShowWindow(top, SW_HIDE);
    DestroyWindow(top);
    // The child adds no events, because only top-level windows are reported.
    EXPECT_EQ(rp.events, (std::vector<std::string>{"shown", "moved 30", "hidden", "destroyed"}));
}

TEST_F(Presenting, GetMessageWaitsForThePresentersInput) {
    RecordingPresenter rp;
    PresenterScope scope(&rp);
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 50, 40);
    // Gets the first paint out of the way, since GetMessage would otherwise return that without
    // waiting.
    Pump();
    int waits = 0;
    rp.onWait = [&](int ms) {
        EXPECT_EQ(ms, -1) << "no timer: wait without limit";
        // The click is injected from inside the wait. Returning true makes GetMessage look at the
        // queue again, and a count of one shows that it found the click at once.
        if (waits++ == 0) VtInjectMouse(top, WM_LBUTTONDOWN, 3, 4);
        return true;
    };
    MSG m;
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_LBUTTONDOWN);
    EXPECT_EQ(m.hwnd, top);
    EXPECT_EQ(m.lParam, MAKELPARAM(3, 4));
    EXPECT_EQ(waits, 1);
}

TEST_F(Presenting, CaretInvertsItsRectangleWhileShown) {
    SetNextHandler(FillOnPaint(RGB(255, 255, 255)));
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 40, 30);
    Pump();
    const vt::Surface& s = *VtGetWindowSurface(top);
    // The caret is 2 by 10, so at (5, 6) it covers x 5 to 6 and y 6 to 15. That makes (6, 15) its
    // last pixel and (7, 6) the first one beside it. White inverts to 0.
    ASSERT_TRUE(CreateCaret(top, nullptr, 2, 10));
    SetCaretPos(5, 6);
    EXPECT_EQ(s.At(5, 6), 0xFFFFFFu) << "a new caret is hidden";
    ShowCaret(top);
    EXPECT_EQ(s.At(5, 6), 0u);
    EXPECT_EQ(s.At(6, 15), 0u);
    EXPECT_EQ(s.At(7, 6), 0xFFFFFFu);
    // Repainting under the caret keeps it shown, not inverted twice.
    InvalidateRect(top, nullptr, TRUE);
    Pump();
    EXPECT_EQ(s.At(5, 6), 0u);
    // A move has to invert the old place back before inverting the new one.
    SetCaretPos(20, 6);
    EXPECT_EQ(s.At(5, 6), 0xFFFFFFu);
    EXPECT_EQ(s.At(20, 6), 0u);
    HideCaret(top);
    EXPECT_EQ(s.At(20, 6), 0xFFFFFFu);
    POINT p;
    GetCaretPos(&p);
    EXPECT_EQ(p.x, 20);
    EXPECT_TRUE(DestroyCaret());
}

TEST_F(Presenting, MouseLeaveIsPostedWhenThePointerLeavesTheTrackedWindow) {
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 50);
    HWND a = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 1);
    Pump();
    int leaves = 0;
    Handlers()[a] = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_MOUSEMOVE) {
            // A leave request is used up once it is answered, so each mouse move asks again.
            TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, h, 0};
            TrackMouseEvent(&t);
        }
        if (m == WM_MOUSELEAVE) leaves++;
        return false;
    };
    VtInjectMouse(top, WM_MOUSEMOVE, 10, 10);
    Pump();
    VtInjectMouse(top, WM_MOUSEMOVE, 20, 10);
    Pump();
    EXPECT_EQ(leaves, 0);
    // x = 70 is past the child's right edge at 50, so the pointer is now over top.
    VtInjectMouse(top, WM_MOUSEMOVE, 70, 10);
    Pump();
    EXPECT_EQ(leaves, 1);
}

TEST_F(Presenting, ReparentedWindowsMoveBetweenSurfaces) {
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 60, 60);
    HWND a = Create(WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, top, 1);
    // A child draws into the surface of its top-level window and has none of its own.
    EXPECT_EQ(VtGetWindowSurface(a), nullptr);
    // The child style goes first, so that the window is a popup by the time it loses its parent.
    SetWindowLong(a, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    SetParent(a, nullptr);
    ASSERT_NE(VtGetWindowSurface(a), nullptr);
    EXPECT_EQ(VtGetWindowSurface(a)->width, 20);
    EXPECT_EQ(GetAncestor(a, GA_PARENT), GetDesktopWindow());
    SetParent(a, top);
    EXPECT_EQ(VtGetWindowSurface(a), nullptr);
    EXPECT_TRUE(IsChild(top, a) || GetAncestor(a, GA_PARENT) == top);
}
