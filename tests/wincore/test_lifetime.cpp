// Window creation and destruction: message order, failures, dead handles.
#include "wincore_fixture.h"

using namespace wct;

namespace {
class Lifetime : public WinTest {};
}

TEST_F(Lifetime, CreationSendsMessagesInWin32Order) {
    HWND top = Create(WS_OVERLAPPEDWINDOW, 10, 20, 300, 200);
    ASSERT_TRUE(top);
    Recorder rec;
    rec.Watch(top, "top");
    // The child is watched from its first message on through its handler.
    std::vector<std::pair<std::string, UINT>> childLog;
    // The handle is unknown until Create returns, too late for Recorder::Watch, so the handler is
    // set up for the next window instead.
    SetNextHandler([&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
        childLog.push_back({"child", m});
        return false;
    });
    HWND child = Create(WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, top, 7);
    ASSERT_TRUE(child);
    std::vector<UINT> msgs;
    for (auto& e : childLog) msgs.push_back(e.second);
    // Showing comes after the creation messages: WM_CREATE, WM_SIZE and WM_MOVE reach a window
    // that is still hidden, and the last three belong to making it visible.
    std::vector<UINT> want = {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                              WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED};
    EXPECT_EQ(msgs, want);
    rec.Expect({{top, WM_PARENTNOTIFY}});
    // WM_PARENTNOTIFY packs the event into the low word and the child's control ID, here 7, into
    // the high word.
    EXPECT_EQ(LOWORD(rec.Log()[0].wp), WM_CREATE);
    EXPECT_EQ(HIWORD(rec.Log()[0].wp), 7);
    EXPECT_EQ(GetDlgCtrlID(child), 7);
    EXPECT_EQ(GetDlgItem(top, 7), child);
    EXPECT_EQ(GetParent(child), top);
}

TEST_F(Lifetime, CreateStructReachesNcCreateAndCreate) {
    int param = 42;
    std::vector<LONG> styles;
    SetNextHandler([&](HWND h, UINT m, WPARAM, LPARAM lp, LRESULT*) {
        // Both messages carry the CREATESTRUCT in lp, and for other messages lp means something
        // else, so the cast must stay inside this test.
        if (m == WM_NCCREATE || m == WM_CREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
            EXPECT_EQ(cs->lpCreateParams, &param);
            EXPECT_EQ(cs->cx, 120);
            EXPECT_EQ(cs->cy, 80);
            EXPECT_STREQ(cs->lpszName, "caption");
            styles.push_back(cs->style);
            // WS_VISIBLE is applied after creation.
            EXPECT_FALSE(GetWindowLong(h, GWL_STYLE) & WS_VISIBLE);
        }
        return false;
    });
    // The window is created directly because the test needs its own caption and creation
    // parameter.
    HWND h = CreateWindowEx(0, TestClass(), "caption", WS_POPUP | WS_VISIBLE, 0, 0, 120, 80, nullptr, nullptr,
                            nullptr, &param);
    ASSERT_TRUE(h);
    // Two entries prove that the handler's checks ran for both messages; without this, they could
    // be skipped unnoticed.
    EXPECT_EQ(styles.size(), 2u);
    EXPECT_TRUE(IsWindowVisible(h));
    char buf[32];
    EXPECT_EQ(GetWindowText(h, buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "caption");
}

TEST_F(Lifetime, FailedCreationLeavesNoWindow) {
    struct Case {
        UINT msg;
        // FALSE from WM_NCCREATE stops before WM_CREATE, so only WM_NCDESTROY follows. -1 from
        // WM_CREATE comes later and brings WM_DESTROY as well.
        LRESULT answer;
        std::vector<UINT> want;
    } cases[] = {
        {WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}},
        {WM_CREATE, -1, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    for (const Case& c : cases) {
        HWND seen = nullptr;
        std::vector<UINT> log;
        SetNextHandler([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
            // Create returns null on failure, so the handler is the one place to learn the handle
            // that must be dead afterwards.
            seen = h;
            log.push_back(m);
            if (m == c.msg) {
                *r = c.answer;
                return true;
            }
            return false;
        });
        EXPECT_EQ(Create(WS_POPUP, 0, 0, 10, 10), nullptr);
        EXPECT_EQ(log, c.want) << Recorder::MsgName(c.msg);
        EXPECT_FALSE(IsWindow(seen));
    }
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    // WS_CHILD without a parent is refused at creation.
    EXPECT_EQ(Create(WS_CHILD, 0, 0, 1, 1, nullptr), nullptr) << "a child needs a parent";
}

TEST_F(Lifetime, DestroySendsDestroyParentFirstAndNcDestroyChildrenFirst) {
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND a = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 1);
    HWND a1 = Create(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a, 11);
    HWND b = Create(WS_CHILD, 60, 0, 50, 50, top, 2, WS_EX_NOPARENTNOTIFY);
    Recorder rec;
    rec.Watch(top, "top");
    rec.Watch(a, "a");
    rec.Watch(a1, "a1");
    rec.Watch(b, "b");
    rec.Only({WM_DESTROY, WM_NCDESTROY, WM_PARENTNOTIFY});
    ASSERT_TRUE(DestroyWindow(top));
    // WM_DESTROY walks down the tree, so a parent handling it still has its children. WM_NCDESTROY
    // walks back up, and a window gets it after its children are gone. No WM_PARENTNOTIFY appears,
    // even for a and a1, which lack WS_EX_NOPARENTNOTIFY, because the destruction started at top.
    rec.Expect({{top, WM_DESTROY}, {a, WM_DESTROY}, {a1, WM_DESTROY}, {b, WM_DESTROY},
                {a1, WM_NCDESTROY}, {a, WM_NCDESTROY}, {b, WM_NCDESTROY}, {top, WM_NCDESTROY}});
    for (HWND h : {top, a, a1, b}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(Lifetime, DestroyingAChildNotifiesTheParentFirst) {
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND a = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 3);
    Recorder rec;
    rec.Watch(top, "top");
    rec.Watch(a, "a");
    rec.Only({WM_DESTROY, WM_NCDESTROY, WM_PARENTNOTIFY, WM_SHOWWINDOW});
    DestroyWindow(a);
    // The child was visible, so it is hidden first, which accounts for WM_SHOWWINDOW ahead of
    // WM_DESTROY.
    rec.Expect({{top, WM_PARENTNOTIFY}, {a, WM_SHOWWINDOW}, {a, WM_DESTROY}, {a, WM_NCDESTROY}});
    EXPECT_EQ(LOWORD(rec.Log()[0].wp), WM_DESTROY);
    EXPECT_EQ(GetWindow(top, GW_CHILD), nullptr);
}

TEST_F(Lifetime, DeadHandlesStayDeadWhenSlotsAreReused) {
    HWND first = Create(WS_POPUP, 0, 0, 10, 10);
    ASSERT_TRUE(first);
    DestroyWindow(first);
    EXPECT_FALSE(IsWindow(first));
    std::vector<HWND> later;
    // Every second window is destroyed at once, so slots are freed and taken again many times,
    // while the other hundred stay alive. None of the new handles may equal the first one.
    for (int i = 0; i < 200; i++) {
        HWND h = Create(WS_POPUP, 0, 0, 10, 10);
        ASSERT_NE(h, first);
        later.push_back(h);
        if (i % 2) DestroyWindow(h);
    }
    EXPECT_FALSE(IsWindow(first));
    // Calls on the dead handle must fail with their ordinary failure values: 0, FALSE or null.
    EXPECT_EQ(SendMessage(first, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(first, WM_USER, 0, 0));
    EXPECT_FALSE(SetWindowText(first, "x"));
    EXPECT_EQ(GetParent(first), nullptr);
    // PostMessage refuses the handle, so the message is built by hand to bring a dead window as
    // far as DispatchMessage.
    MSG m{first, WM_USER, 0, 0, 0, {}};
    EXPECT_EQ(DispatchMessage(&m), 0);
    EXPECT_FALSE(IsWindow((HWND)(uintptr_t)0x12345));
    EXPECT_FALSE(IsWindow(nullptr));
}

TEST_F(Lifetime, DestroyReleasesFocusAndCapture) {
    HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    HWND a = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 1);
    SetFocus(a);
    SetCapture(a);
    ASSERT_EQ(GetFocus(), a);
    Recorder rec;
    rec.Watch(a, "a");
    rec.Watch(top, "top");
    rec.Only({WM_KILLFOCUS, WM_SETFOCUS, WM_CAPTURECHANGED, WM_DESTROY});
    DestroyWindow(a);
    // Hiding the focused child gives the focus to its parent before WM_DESTROY.
    rec.Expect({{a, WM_KILLFOCUS}, {top, WM_SETFOCUS}, {a, WM_CAPTURECHANGED}, {a, WM_DESTROY}});
    EXPECT_EQ(GetFocus(), top);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Lifetime, WindowDataAndExtraBytes) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    // The extra bytes are addressed by byte offset: 0, one and two times sizeof(LONG_PTR) are
    // valid, and three times is the first offset past the end.
    wc.cbWndExtra = 3 * sizeof(LONG_PTR);
    wc.lpszClassName = "VtExtraBytes";
    ASSERT_TRUE(RegisterClass(&wc));
    EXPECT_FALSE(RegisterClass(&wc)) << "the same class twice";
    HWND h = CreateWindow("vtextrabytes", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(h) << "class names compare without case";
    EXPECT_EQ(GetWindowLongPtr(h, 0), 0);
    // SetWindowLongPtr returns the earlier value, so 0 here shows that extra bytes start out
    // zeroed.
    EXPECT_EQ(SetWindowLongPtr(h, 0, 111), 0);
    EXPECT_EQ(SetWindowLongPtr(h, sizeof(LONG_PTR), 222), 0);
    EXPECT_EQ(GetWindowLongPtr(h, 0), 111);
    EXPECT_EQ(GetWindowLongPtr(h, sizeof(LONG_PTR)), 222);
    EXPECT_EQ(GetWindowLongPtr(h, 3 * sizeof(LONG_PTR)), 0) << "out of range";
    SetWindowLongPtr(h, GWLP_USERDATA, 5);
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), 5);
    EXPECT_EQ((WNDPROC)GetWindowLongPtr(h, GWLP_WNDPROC), (WNDPROC)DefWindowProc);
    char name[32];
    // The length of 12 leaves out the terminator. The name comes back as it was registered, not in
    // the lower case used to create the window.
    EXPECT_EQ(GetClassName(h, name, sizeof name), 12);
    EXPECT_STREQ(name, "VtExtraBytes");
    WNDCLASS got{};
    EXPECT_TRUE(GetClassInfo(nullptr, "VtExtraBytes", &got));
    EXPECT_EQ(got.cbWndExtra, (int)(3 * sizeof(LONG_PTR)));
    // A class stays registered while a window uses it, so the window has to be destroyed before
    // the second attempt succeeds.
    EXPECT_FALSE(UnregisterClass("VtExtraBytes", nullptr)) << "still in use";
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClass("VtExtraBytes", nullptr));
}

TEST_F(Lifetime, StyleChangesAreAnnounced) {
    HWND h = Create(WS_POPUP, 0, 0, 10, 10);
    Recorder rec;
    rec.Watch(h, "h");
    // SetWindowLong returns the style from before the change, and both messages are sent during
    // the call.
    LONG old = SetWindowLong(h, GWL_STYLE, WS_POPUP | WS_BORDER);
    EXPECT_EQ(old, (LONG)WS_POPUP);
    rec.Expect({{h, WM_STYLECHANGING}, {h, WM_STYLECHANGED}});
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE), (LONG)(WS_POPUP | WS_BORDER));
}

TEST_F(Lifetime, TreeNavigationFollowsZOrder) {
    HWND top = Create(WS_POPUP, 0, 0, 100, 100);
    HWND a = Create(WS_CHILD, 0, 0, 10, 10, top, 1);
    HWND b = Create(WS_CHILD, 0, 0, 10, 10, top, 2);
    HWND c = Create(WS_CHILD, 0, 0, 10, 10, b, 3);
    EXPECT_EQ(GetWindow(top, GW_CHILD), a) << "creation order is z-order";
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), b);
    EXPECT_EQ(GetTopWindow(top), a);
    EXPECT_TRUE(IsChild(top, c));
    // IsChild looks through all levels but along one line of descent: c is under b, so it belongs
    // to top but not to a.
    EXPECT_FALSE(IsChild(a, c));
    EXPECT_EQ(GetAncestor(c, GA_ROOT), top);
    // GA_PARENT gives the desktop for a top-level window, while GetParent on a popup gives its
    // owner, as checked for owned below.
    EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
    // With SWP_NOMOVE and SWP_NOSIZE the zeros are ignored and just the z-order changes, putting b
    // ahead of a.
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), b);
    // A child cannot own a window, so passing a makes its top-level window the owner.
    HWND owned = Create(WS_POPUP, 0, 0, 10, 10, a);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top) << "the owner is the top-level window";
    EXPECT_EQ(GetParent(owned), top);
    // SetParent returns the former parent, here b.
    EXPECT_EQ(SetParent(c, a), b);
    EXPECT_EQ(GetParent(c), a);
    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(owned)) << "owned windows go with their owner";
}
