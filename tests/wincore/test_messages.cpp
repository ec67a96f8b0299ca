// The message queue: sent versus posted order, retrieval order and filters,
// WM_QUIT, translation of keys, dispatching, timers.
#include "wincore_fixture.h"

using namespace wct;

namespace {
class Messages : public WinTest {};
}

TEST_F(Messages, PostedInsideASentHandlerArrivesAfterTheSend) {
    HWND a = Create(WS_POPUP, 0, 0, 10, 10);
    // A second window, so that the nested send can be told apart in the log from the traffic of a.
    HWND b = Create(WS_POPUP, 0, 0, 10, 10);
    Handlers()[a] = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m == WM_USER) {
            // This post queues behind the WM_APP that the test body posted before the send, so it
            // is the last entry in the final log.
            PostMessage(h, WM_USER + 1, 0, 0);
            SendMessage(b, WM_USER + 2, 0, 0);  // nested send to another window runs at once
            *r = 7;
            return true;
        }
        return false;
    };
    Recorder rec;
    rec.Watch(a, "a");
    rec.Watch(b, "b");
    rec.Only({WM_USER, WM_USER + 1, WM_USER + 2, WM_APP});
    PostMessage(a, WM_APP, 0, 0);
    // The handler's 7 comes back as the result of the send. Pump has not run yet, so the log
    // checked next holds the two sent messages and neither of the posted ones.
    EXPECT_EQ(SendMessage(a, WM_USER, 0, 0), 7);
    rec.Expect({{a, WM_USER}, {b, WM_USER + 2}});
    Pump();
    rec.Expect({{a, WM_USER}, {b, WM_USER + 2}, {a, WM_APP}, {a, WM_USER + 1}});
}

TEST_F(Messages, RetrievalOrderAndFilters) {
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND kid = Create(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, 1);
    HWND other = Create(WS_POPUP, 0, 0, 10, 10);
    // Drains what creating the windows left in the queue, the first paint included, so that the
    // exact list checked at the end holds only what follows.
    Pump();
    InvalidateRect(top, nullptr, TRUE);
    PostMessage(top, WM_USER, 1, 0);
    PostMessage(kid, WM_USER + 1, 2, 0);
    PostMessage(other, WM_APP, 3, 0);
    MSG m;
    // The window filter takes the window and its descendants.
    ASSERT_TRUE(PeekMessage(&m, top, WM_USER + 1, WM_USER + 1, PM_NOREMOVE));
    EXPECT_EQ(m.hwnd, kid);
    // A range of 0 to 0 sets no message filter, so only the window counts. The WM_APP is found
    // although two older messages for other windows are still queued, and removing it keeps it out
    // of the list below.
    ASSERT_TRUE(PeekMessage(&m, other, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_APP);
    // Posted messages come before WM_PAINT.
    std::vector<UINT> order;
    // Dispatching is what ends this loop: the default paint validates the window, while a WM_PAINT
    // that is merely retrieved would be offered again and again.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(m.message);
        DispatchMessage(&m);
    }
    // WM_USER + 1 is here because the first peek left it in the queue. There are two paints
    // although only top was invalidated: it lacks WS_CLIPCHILDREN, so its child has to paint again
    // as well.
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_USER + 1, WM_PAINT, WM_PAINT}));
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(Messages, QuitComesAfterPostedMessagesWhateverTheFilter) {
    HWND a = Create(WS_POPUP, 0, 0, 10, 10);
    PostMessage(a, WM_USER, 0, 0);
    PostQuitMessage(3);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_USER);
    // The queue is empty by now and the filter names only WM_USER, yet the quit gets through.
    // GetMessage returns zero for it, and wParam carries the exit code given to PostQuitMessage.
    EXPECT_FALSE(GetMessage(&m, a, WM_USER, WM_USER));
    EXPECT_EQ(m.message, (UINT)WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
}

// With no message, no timer and no presenter to wait for, blocking would hang the test run, so
// GetMessage answers with WM_QUIT instead.
TEST_F(Messages, GetMessageOnAnEmptyOffscreenQueueEndsTheLoop) {
    MSG m;
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_QUIT);
}

TEST_F(Messages, TranslateMessageTurnsCharacterKeysIntoWmChar) {
    HWND a = Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    // Injected keys name no window; they go to the one with the focus.
    SetFocus(a);
    Recorder rec;
    rec.Watch(a, "a");
    rec.Only({WM_KEYDOWN, WM_KEYUP, WM_CHAR});
    struct Case {
        // Modifier keys pressed before vk and released after it.
        std::vector<WPARAM> holdKeys;
        WPARAM vk;
        int ch;  // 0: no WM_CHAR
    } cases[] = {
        {{}, 'A', 'a'},          {{VK_SHIFT}, 'A', 'A'},   {{}, '1', '1'},        {{VK_SHIFT}, '1', '!'},
        {{VK_CONTROL}, 'C', 3},  {{}, VK_RETURN, '\r'},    {{}, VK_LEFT, 0},      {{}, VK_OEM_COMMA, ','},
        {{}, VK_NUMPAD7, '7'},   {{VK_SHIFT}, VK_OEM_2, '?'},
    };
    // Each case queues its whole key sequence and then pumps it. For Ctrl+C that is Control down,
    // C down, C up, Control up, and the one character is 3, since C is the third letter. The
    // modifiers produce no WM_CHAR of their own, so chars holds one entry at most.
    for (const Case& c : cases) {
        for (WPARAM k : c.holdKeys) VtInjectKey(WM_KEYDOWN, k);
        VtInjectKey(WM_KEYDOWN, c.vk);
        VtInjectKey(WM_KEYUP, c.vk);
        for (WPARAM k : c.holdKeys) VtInjectKey(WM_KEYUP, k);
        // Injection only queues the keys, so clearing here drops the previous case's entries and
        // loses nothing of this one.
        rec.Clear();
        Pump();
        std::vector<int> chars;
        for (const Rec& r : rec.Log())
            if (r.msg == WM_CHAR) chars.push_back((int)r.wp);
        EXPECT_EQ(chars, c.ch ? std::vector<int>{c.ch} : std::vector<int>{}) << "vk " << c.vk;
    }
    // GetKeyState sets the high bit while a key is down, which makes the SHORT negative; zero or
    // more means up. A Shift left down by one case would change the characters of the next.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "released";
}

TEST_F(Messages, KeyStateFollowsRetrievedInput) {
    HWND a = Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    SetFocus(a);
    SHORT during = 0;
    // Samples Control while the X press is being handled, when the Control press queued before it
    // has already been retrieved. The low word of lParam is the repeat count, 1 for a single
    // press.
    Handlers()[a] = [&](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT*) {
        if (m == WM_KEYDOWN && wp == 'X') {
            during = GetKeyState(VK_CONTROL);
            EXPECT_EQ(lp & 0xFFFF, 1);
        }
        return false;
    };
    VtInjectKey(WM_KEYDOWN, VK_CONTROL);
    EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0) << "async state follows the injection";
    EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "message state waits for retrieval";
    VtInjectKey(WM_KEYDOWN, 'X');
    Pump();
    EXPECT_LT(during, 0);
    VtInjectKey(WM_KEYUP, 'X');
    VtInjectKey(WM_KEYUP, VK_CONTROL);
    Pump();
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    // The low bit of GetKeyState is the toggle state. It flips once for each full press, so the
    // first pair of events gives 1 and the second gives 0 again.
    VtInjectKey(WM_KEYDOWN, VK_CAPITAL);
    VtInjectKey(WM_KEYUP, VK_CAPITAL);
    Pump();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1) << "Caps Lock toggles";
    VtInjectKey(WM_KEYDOWN, VK_CAPITAL);
    VtInjectKey(WM_KEYUP, VK_CAPITAL);
    Pump();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
}

TEST_F(Messages, AltKeysBecomeSystemKeys) {
    HWND a = Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    SetFocus(a);
    Recorder rec;
    rec.Watch(a, "a");
    // The ordinary key messages are recorded too, so that an Alt combination arriving as
    // WM_KEYDOWN or WM_KEYUP would break the expected list.
    rec.Only({WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR, WM_KEYDOWN, WM_KEYUP});
    VtInjectKey(WM_KEYDOWN, VK_MENU);
    VtInjectKey(WM_KEYDOWN, 'F');
    VtInjectKey(WM_KEYUP, 'F');
    VtInjectKey(WM_KEYUP, VK_MENU);
    Pump();
    // In order: Alt down, F down, the character translated from F, F up, Alt up.
    rec.Expect({{a, WM_SYSKEYDOWN}, {a, WM_SYSKEYDOWN}, {a, WM_SYSCHAR}, {a, WM_SYSKEYUP}, {a, WM_SYSKEYUP}});
}

TEST_F(Messages, WmPaintWithoutBeginPaintDoesNotRepeat) {
    HWND a = Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    Pump();
    int paints = 0;
    // Returning true keeps the message from DefWindowProc, so neither the handler nor the default
    // processing validates the window.
    Handlers()[a] = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_PAINT) return false;
        paints++;
        *r = 0;
        return true;  // never calls BeginPaint
    };
    InvalidateRect(a, nullptr, FALSE);
    EXPECT_EQ(Pump(), 1);
    EXPECT_EQ(paints, 1);
}

// A timer callback gets no context pointer, so its count has to live outside the test.
static int g_timerCalls = 0;
static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) { g_timerCalls++; }

TEST_F(Messages, TimersFireWhenDueAndStopWhenKilled) {
    HWND a = Create(WS_POPUP, 0, 0, 10, 10);
    int ticks = 0;
    Handlers()[a] = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
        if (m == WM_TIMER && wp == 5) ticks++;
        return false;
    };
    EXPECT_EQ(SetTimer(a, 5, 10, nullptr), 5u);
    // Without a window the requested id is ignored and SetTimer returns one of its own, which
    // KillTimer needs later.
    UINT_PTR t2 = SetTimer(nullptr, 0, 10, OnTimer);
    EXPECT_NE(t2, 0u);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE)) << "not due yet";
    // Runs until the window timer has fired twice and the callback once. The guard stops it after
    // 100 messages, so a timer that never fires fails the checks below instead of looping forever.
    for (int guard = 0; (ticks < 2 || g_timerCalls < 1) && guard < 100; guard++) {
        ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));  // sleeps until the next timer
        // For the timer with a callback, dispatching calls OnTimer directly; the other one reaches
        // the handler of a as WM_TIMER with its id in wParam.
        DispatchMessage(&m);
    }
    EXPECT_GE(ticks, 2);
    EXPECT_GE(g_timerCalls, 1);
    EXPECT_TRUE(KillTimer(a, 5));
    EXPECT_TRUE(KillTimer(nullptr, t2));
    // The timer is already gone, so a second kill reports failure.
    EXPECT_FALSE(KillTimer(a, 5));
}

namespace {
std::vector<HWND> g_cbtSeen;
HHOOK g_cbtHook;
bool g_cbtHadMessage;
// Records the handle of each window about to be created. A nonzero result refuses the creation,
// which happens here for the title "refuse"; the title may be null, so that is tested first.
LRESULT CALLBACK CbtProc(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_CREATEWND) {
        g_cbtSeen.push_back((HWND)wp);
        auto* c = reinterpret_cast<CBT_CREATEWND*>(lp);
        if (c->lpcs->lpszName && std::string(c->lpcs->lpszName) == "refuse") return 1;
    }
    return CallNextHookEx(g_cbtHook, code, wp, lp);
}
}  // namespace

TEST_F(Messages, CbtHookSeesCreationBeforeAnyMessage) {
    g_cbtSeen.clear();
    g_cbtHadMessage = false;
    g_cbtHook = SetWindowsHookEx(WH_CBT, CbtProc, nullptr, VtGetCurrentThreadId());
    ASSERT_TRUE(g_cbtHook);
    // This handler sees every message sent while the window is created, not just the first, so its
    // checks must hold throughout: one window seen, with this handle.
    SetNextHandler([&](HWND h, UINT, WPARAM, LPARAM, LRESULT*) {
        // The hook ran before the first message, with the same handle.
        EXPECT_EQ(g_cbtSeen.size(), 1u);
        if (!g_cbtSeen.empty()) {
            EXPECT_EQ(g_cbtSeen.back(), h);
        }
        g_cbtHadMessage = true;
        return false;
    });
    HWND a = Create(WS_POPUP, 0, 0, 10, 10);
    EXPECT_TRUE(a);
    EXPECT_TRUE(g_cbtHadMessage);
    SetNextHandler(nullptr);
    EXPECT_EQ(Create(WS_POPUP, 0, 0, 10, 10, nullptr, 0, 0, nullptr, "refuse"), nullptr);
    // The hook recorded the refused window's handle as well, so the last entry is one that must no
    // longer name a window.
    EXPECT_FALSE(IsWindow(g_cbtSeen.back()));
    EXPECT_TRUE(UnhookWindowsHookEx(g_cbtHook));
}
