// user_message.cpp - message delivery and the message queue: SendMessage,
// PostMessage, GetMessage / PeekMessage, TranslateMessage, DispatchMessage,
// timers, CBT hooks, the message hook, the presenter and VtPumpMessages.
//
// Call flow of message delivery:
//   SendMessage -> Deliver (message hook, then the window procedure).
//   PostMessage -> the posted queue of the window's thread.
//   PeekMessage / GetMessage -> Fetch: posted messages, then WM_QUIT, then
//   the first queued input (routed now: user_input.cpp RouteInput), then
//   WM_PAINT for the first window that needs painting (tree order: parents
//   before children), then due timers.
//   DispatchMessage -> Deliver (a WM_PAINT left unvalidated is validated).
#include "user_internal.h"
#include "vt_fixme.h"

#include <cstdio>
#include <cstring>
#include <thread>

namespace vt::user {

bool RouteInput(const QueuedInput& in, bool remove, MSG* out);  // user_input.cpp

// Deliver calls now running on this thread for windows of other threads. It is per thread because
// the window procedure runs on the sender's thread, where InSendMessage reads it.
static thread_local int g_crossThreadSends = 0;

Presenter* P() {
    Presenter* p = S().presenter;
    return p ? p : OffscreenPresenter();
}

// The queue is shared between threads, so callers hold the window state's mutex while they use the
// reference.
ThreadQueue& QueueOf(DWORD tid) { return S().queues[tid]; }

// Runs the window procedure on the calling thread even when another thread owns the window. After
// the procedure returns, w is not touched again, because a handler may have destroyed the window.
LRESULT Deliver(Window* w, UINT msg, WPARAM wp, LPARAM lp) {
    WindowState& s = S();
    HWND h = w->hwnd;
    if (s.hook) s.hook(h, msg, wp, lp, s.hookCtx);
    WNDPROC proc = w->proc;
    bool cross = w->threadId != ThreadId();
    if (cross) g_crossThreadSends++;
    LRESULT r = proc ? proc(h, msg, wp, lp) : DefWindowProcA(h, msg, wp, lp);
    if (cross) g_crossThreadSends--;
    return r;
}

// An unknown handle gives 0, which looks the same as a handler's 0; SendNotifyMessageA therefore
// checks the handle itself.
LRESULT Send(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = W(h);
    if (!w) return 0;
    return Deliver(w, msg, wp, lp);
}

// Runs only the first WH_CBT hook, which is the newest since SetWindowsHookExA inserts at the
// front. Older hooks run only if that one calls CallNextHookEx.
LRESULT CallCbt(int code, WPARAM wp, LPARAM lp) {
    for (const Hook& hk : S().hooks)
        if (hk.id == WH_CBT) return hk.proc(code, wp, lp);
    return 0;
}

// 0 and 0 mean no filter; otherwise both ends are included.
static bool InRange(UINT msg, UINT lo, UINT hi) {
    if (lo == 0 && hi == 0) return true;
    return msg >= lo && msg <= hi;
}

// A filter of -1 takes only messages without a window. Any other filter takes the window itself
// and its descendants, with fw being the filter already looked up.
static bool MatchWindow(HWND hwnd, HWND filter, Window* fw) {
    if (!filter) return true;
    if (filter == (HWND)(LONG_PTR)-1) return hwnd == nullptr;
    if (hwnd == filter) return true;
    Window* w = W(hwnd);
    return w && fw && IsAncestor(fw, w);
}

// The largest possible time, so no timer is ever later than this cutoff.
static uint64_t g_noCutoff = ~0ull;

// One retrieval step; `timerCutoff` keeps VtPumpMessages from chasing timers
// that came due after it started.
static bool Fetch(MSG* m, HWND filter, UINT lo, UINT hi, UINT flags, uint64_t timerCutoff, bool takeQuit = true) {
    WindowState& s = S();
    DWORD tid = ThreadId();
    Window* fw = nullptr;
    if (filter && filter != (HWND)(LONG_PTR)-1) {
        fw = W(filter);
        // A filter window that is gone ends the search before WM_QUIT is looked at; GetMessageA
        // has its own check for that case.
        if (!fw) return false;
    }
    bool remove = (flags & PM_REMOVE) != 0;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        ThreadQueue& q = QueueOf(tid);
        // Takes the oldest match, so messages the filter passes over keep their place in the
        // queue.
        for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
            if (InRange(it->message, lo, hi) && MatchWindow(it->hwnd, filter, fw)) {
                *m = *it;
                if (remove) q.posted.erase(it);
                return true;
            }
        }
        // Quit comes only after no posted message matches, whatever the message range. A peek
        // without PM_REMOVE leaves the flag set, so the next call reports it again.
        if (q.quit && takeQuit) {
            *m = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, NowMs(), s.cursor};
            if (remove) q.quit = false;
            return true;
        }
    }
    // Input: only the oldest queued event is looked at, as hardware input is
    // handled in order.
    while (true) {
        QueuedInput in;
        {
            std::lock_guard<std::recursive_mutex> lock(s.mutex);
            ThreadQueue& q = QueueOf(tid);
            if (q.input.empty()) break;
            in = q.input.front();
        }
        MSG routed{};
        bool unfiltered = !filter && lo == 0 && hi == 0;
        if (remove && unfiltered) {
            // Nothing to match: route once, with the side effects of retrieval.
            {
                // The event leaves the queue before it is routed, so code that fetches messages
                // during the routing cannot get it a second time.
                std::lock_guard<std::recursive_mutex> lock(s.mutex);
                ThreadQueue& q = QueueOf(tid);
                if (!q.input.empty()) q.input.pop_front();
            }
            if (!RouteInput(in, true, &routed)) continue;
            *m = routed;
            // GetMessageTime and GetMessagePos report these. In this function only input that is
            // removed sets them; posted messages, WM_PAINT and timers leave them alone.
            s.lastMsgTime = m->time;
            s.lastMsgPos = m->pt;
            return true;
        }
        // A trial run that shows which message and window the event would lead to, before deciding
        // whether to take it.
        bool deliver = RouteInput(in, false, &routed);
        bool matches = deliver && InRange(routed.message, lo, hi) && MatchWindow(routed.hwnd, filter, fw);
        // An event outside the filter stays at the front and holds back the input behind it: with
        // a keyboard-only range and a mouse move in front, a later key press is not found yet. The
        // search goes on with painting and timers.
        if (deliver && !matches) break;
        if (!remove && deliver) {
            *m = routed;
            return true;
        }
        {
            std::lock_guard<std::recursive_mutex> lock(s.mutex);
            ThreadQueue& q = QueueOf(tid);
            if (!q.input.empty()) q.input.pop_front();
        }
        if (!deliver) {
            RouteInput(in, true, &routed);  // side effects of a message nobody receives (tracking, key state)
            continue;
        }
        // The trial had no side effects of retrieval, so the event is routed again for real, and
        // this second result is the one handed out.
        if (RouteInput(in, true, &routed)) {
            *m = routed;
            s.lastMsgTime = m->time;
            s.lastMsgPos = m->pt;
            return true;
        }
    }
    // The count spans all windows and spares a tree walk when nothing needs painting. PM_REMOVE
    // makes no difference to WM_PAINT: it keeps coming back until the window is validated.
    if (s.paintCount > 0 && InRange(WM_PAINT, lo, hi)) {
        if (Window* pw = FindPaintWindow(tid, fw)) {
            *m = MSG{pw->hwnd, WM_PAINT, 0, 0, NowMs(), s.cursor};
            return true;
        }
    }
    uint64_t now = NowMs();
    for (Timer& t : s.timers) {
        Window* tw = t.hwnd ? W(t.hwnd) : nullptr;
        if (t.hwnd && !tw) continue;
        if (tw && tw->threadId != tid) continue;
        // With a cutoff of 1000, a 10 ms timer re-armed at 1000 is due at 1010 and is held back
        // even if the clock already shows 1015.
        if (t.due > now || t.due > timerCutoff) continue;
        if (!InRange(WM_TIMER, lo, hi) || !MatchWindow(t.hwnd, filter, fw)) continue;
        *m = MSG{t.hwnd, WM_TIMER, t.id, (LPARAM)t.proc, static_cast<DWORD>(now), s.cursor};
        // The next tick counts from now, not from the missed due time, so late ticks merge: due at
        // 100 with an interval of 10, fetched at 135, the timer is next due at 145. A peek leaves
        // the timer due.
        if (remove) t.due = now + t.elapse;
        return true;
    }
    return false;
}

// Timers are not counted here; WaitForSomething asks NextTimerMs about them first.
static bool HasWork(DWORD tid) {
    WindowState& s = S();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    ThreadQueue& q = QueueOf(tid);
    return !q.posted.empty() || q.quit || !q.input.empty() || s.paintCount > 0;
}

// Milliseconds to the next timer of this thread, or -1 when there is none.
static int NextTimerMs() {
    WindowState& s = S();
    uint64_t now = NowMs();
    int64_t best = -1;
    for (const Timer& t : s.timers) {
        Window* tw = t.hwnd ? W(t.hwnd) : nullptr;
        if (t.hwnd && !tw) continue;
        // An overdue timer gives 0. The test also keeps the unsigned subtraction from wrapping,
        // and leaves -1 free to mean that no timer was found.
        int64_t d = t.due > now ? static_cast<int64_t>(t.due - now) : 0;
        if (best < 0 || d < best) best = d;
    }
    return static_cast<int>(best);
}

// Waits for something to arrive; false when nothing ever can.
static bool WaitForSomething() {
    int timer = NextTimerMs();
    if (P()->WaitForInput(timer)) return true;
    if (timer >= 0) {
        // The presenter reported no input, so the thread sleeps until the timer is due and the
        // next Fetch can deliver it.
        std::this_thread::sleep_for(std::chrono::milliseconds(timer));
        return true;
    }
    return HasWork(ThreadId());
}

class Offscreen final : public Presenter {};

}  // namespace vt::user

using namespace vt::user;

vt::Presenter* vt::OffscreenPresenter() {
    // Built on first use and kept until the program ends, so callers may hold the pointer but must
    // not delete it.
    static Offscreen offscreen;
    return &offscreen;
}

// Only the pointer is stored, so the presenter must outlive its use here. Null goes back to the
// offscreen one.
void VtSetPresenter(vt::Presenter* p) { S().presenter = p; }
vt::Presenter* VtGetPresenter() { return P(); }
void VtSetMessageHook(VtMessageHookProc hook, void* ctx) {
    S().hook = hook;
    S().hookCtx = ctx;
}

DWORD VtGetCurrentThreadId() { return ThreadId(); }

LRESULT SendMessageA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (h == HWND_BROADCAST) {
        // Handles are copied first because a handler may create or destroy windows while the list
        // is walked; Send looks each one up again and skips those that are gone.
        std::vector<HWND> tops;
        for (Window* t : S().desktop->children) tops.push_back(t->hwnd);
        for (HWND t : tops) Send(t, msg, wp, lp);
        return 0;
    }
    return Send(h, msg, wp, lp);
}

// Works synchronously: the handler has finished by the time this returns, and its result is
// dropped.
BOOL SendNotifyMessageA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!W(h) && h != HWND_BROADCAST) return FALSE;
    SendMessageA(h, msg, wp, lp);
    return TRUE;
}

BOOL PostMessageA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    WindowState& s = S();
    DWORD tid;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        if (h == HWND_BROADCAST) {
            for (Window* t : s.desktop->children)
                QueueOf(t->threadId).posted.push_back(MSG{t->hwnd, msg, wp, lp, NowMs(), s.cursor});
            return TRUE;
        }
        if (h) {
            Window* w = W(h);
            if (!w) return FALSE;
            tid = w->threadId;
        } else {
            // Without a window the message goes to the caller's own queue.
            tid = ThreadId();
        }
        QueueOf(tid).posted.push_back(MSG{h, msg, wp, lp, NowMs(), s.cursor});
    }
    // The wake comes after the lock is released, so the other thread can take the mutex at once.
    // The calling thread is running and needs no wake.
    if (tid != ThreadId()) P()->Wake();
    return TRUE;
}

// The message has no window; the receiving loop can select such messages with a window filter of
// -1.
BOOL PostThreadMessageA(DWORD tid, UINT msg, WPARAM wp, LPARAM lp) {
    WindowState& s = S();
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        QueueOf(tid).posted.push_back(MSG{nullptr, msg, wp, lp, NowMs(), s.cursor});
    }
    if (tid != ThreadId()) P()->Wake();
    return TRUE;
}

// Sets a flag instead of queueing a message, so posted messages that match are still handed out
// first. A second call before retrieval only replaces the exit code.
void PostQuitMessage(int code) {
    WindowState& s = S();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    ThreadQueue& q = QueueOf(ThreadId());
    q.quit = true;
    q.quitCode = code;
}

BOOL PeekMessageA(LPMSG m, HWND h, UINT lo, UINT hi, UINT flags) {
    if (!m) return FALSE;
    return Fetch(m, h, lo, hi, flags, g_noCutoff);
}

BOOL GetMessageA(LPMSG m, HWND h, UINT lo, UINT hi) {
    // The Win32 error value is nonzero, so a loop that only tests for zero does not stop on it.
    if (!m) return -1;
    while (true) {
        if (Fetch(m, h, lo, hi, PM_REMOVE, g_noCutoff)) {
            if (m->message == WM_QUIT) return FALSE;
            // WM_QUIT is returned whatever the filter says.
            return TRUE;
        }
        {
            // A pending WM_QUIT outside the filter still ends the loop.
            WindowState& s = S();
            std::lock_guard<std::recursive_mutex> lock(s.mutex);
            ThreadQueue& q = QueueOf(ThreadId());
            // Fetch returns WM_QUIT itself in the normal case. This catches what it misses: a
            // filter window that no longer exists, or a quit set after its check.
            if (q.quit) {
                *m = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, NowMs(), s.cursor};
                q.quit = false;
                return FALSE;
            }
        }
        // Nothing can arrive any more, so the loop is ended with WM_QUIT instead of blocking
        // forever.
        if (!WaitForSomething()) {
            static bool logged = false;
            if (!logged) {
                logged = true;
                std::fprintf(stderr,
                             "vt window manager: GetMessage found an empty queue and the presenter has no input; "
                             "returning WM_QUIT\n");
            }
            *m = MSG{nullptr, WM_QUIT, 0, 0, NowMs(), S().cursor};
            return FALSE;
        }
    }
}

BOOL WaitMessage() {
    if (HasWork(ThreadId())) return TRUE;
    WaitForSomething();
    return TRUE;
}

BOOL InSendMessage() { return g_crossThreadSends > 0; }

DWORD GetMessagePos() {
    POINT p = S().lastMsgPos;
    // Each coordinate is cut to 16 bits, x in the low word, so callers must read them back as
    // signed: x = -5 is stored as 0xFFFB.
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

LONG GetMessageTime() { return static_cast<LONG>(S().lastMsgTime); }

DWORD GetQueueStatus(UINT flags) {
    WindowState& s = S();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    ThreadQueue& q = QueueOf(ThreadId());
    UINT st = 0;
    if (!q.posted.empty() || q.quit) st |= QS_POSTMESSAGE;
    for (const QueuedInput& in : q.input) st |= in.mouse ? (in.msg == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON) : QS_KEY;
    if (s.paintCount > 0) st |= QS_PAINT;
    if (NextTimerMs() == 0) st |= QS_TIMER;
    st &= flags;
    // Both words carry the same bits: what is pending now, limited to the kinds asked for.
    return MAKELONG(st, st);
}

// Maps a virtual key to a character, or 0 when it has none. In the key array bit 0x80 means held
// down and bit 0x01 of Caps Lock means switched on.
static int VkToChar(UINT vk, const BYTE* keys) {
    bool shift = (keys[VK_SHIFT] & 0x80) != 0;
    bool ctrl = (keys[VK_CONTROL] & 0x80) != 0;
    bool caps = (keys[VK_CAPITAL] & 0x01) != 0;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives control codes 1 to 26, ignoring Shift and Caps Lock: Ctrl+C is
        // 'C' - 'A' + 1 = 3.
        if (ctrl) return static_cast<int>(vk - 'A' + 1);
        // Shift and Caps Lock cancel each other, so both together give lower case.
        bool upper = shift != caps;
        return static_cast<int>(upper ? vk : vk - 'A' + 'a');
    }
    if (ctrl) {
        if (vk == VK_RETURN) return '\n';
        if (vk == VK_BACK) return 0x7F;
        if (vk == VK_OEM_4) return 0x1B;
        if (vk == VK_OEM_5) return 0x1C;
        if (vk == VK_OEM_6) return 0x1D;
        return 0;
    }
    if (vk >= '0' && vk <= '9') {
        // Indexed by the digit: '2' picks entry 2, which is '@'.
        static const char shifted[] = ")!@#$%^&*(";
        return shift ? shifted[vk - '0'] : static_cast<int>(vk);
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<int>('0' + vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    }
    return 0;
}

BOOL TranslateMessage(const MSG* m) {
    if (!m) return FALSE;
    if (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN) {
        return m->message == WM_KEYUP || m->message == WM_SYSKEYUP;
    }
    int ch = VkToChar(static_cast<UINT>(m->wParam), S().keys);
    // The character is posted, so it arrives after messages already in the queue but before the
    // next input event, as Fetch looks at posted messages first.
    if (ch) PostMessageA(m->hwnd, m->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, static_cast<WPARAM>(ch), m->lParam);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* m) {
    if (!m) return 0;
    WindowState& s = S();
    // The procedure in lParam is called only if a timer with the same window, id and procedure
    // still exists, so a message left over from a killed timer does nothing.
    if (m->message == WM_TIMER && m->lParam) {
        for (const Timer& t : s.timers)
            if (t.hwnd == m->hwnd && t.id == m->wParam && (LPARAM)t.proc == m->lParam) {
                // Returns right after the call, because the procedure may set or kill timers and
                // change the list being walked.
                t.proc(m->hwnd, WM_TIMER, m->wParam, NowMs());
                return 0;
            }
        return 0;
    }
    Window* w = W(m->hwnd);
    if (!w) return 0;
    if (m->message != WM_PAINT) return Deliver(w, m->message, m->wParam, m->lParam);
    // Keeps the handle, since w may be dangling once the handler has run.
    HWND h = w->hwnd;
    LRESULT r = Deliver(w, WM_PAINT, m->wParam, m->lParam);
    if ((w = W(h)) && w->paintPending) {
        // The handler did not paint: validate, as Win32 does, so that the
        // window does not receive WM_PAINT forever.
        RedrawWindow(h, nullptr, nullptr, RDW_NOFRAME | RDW_VALIDATE | RDW_NOCHILDREN | RDW_NOINTERNALPAINT);
        // Clears by hand anything that still marks the window, so that paintPending and the global
        // count come down.
        if ((w = W(h)) && w->paintPending) {
            w->ncDirty = false;
            w->erase = false;
            w->update.clear();
            w->internalPaint = false;
            UpdatePaintFlag(w);
        }
    }
    return r;
}

// Calls the procedure directly, so the message hook does not see this call and it does not count
// as a cross-thread send.
LRESULT CallWindowProcA(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!proc) return 0;
    return proc(h, msg, wp, lp);
}

UINT RegisterWindowMessageA(LPCSTR name) {
    if (!name || !*name) return 0;
    WindowState& s = S();
    std::string key;
    // Names are compared in lower case, so "Foo" and "FOO" get the same message number.
    for (const char* p = name; *p; p++) key += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    auto it = s.registeredMessages.find(key);
    if (it != s.registeredMessages.end()) return it->second;
    UINT id = s.nextMessage++;
    s.registeredMessages[key] = id;
    return id;
}

UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    WindowState& s = S();
    if (h && !W(h)) return 0;
    // Without a minimum, an interval of 0 would be due on every Fetch.
    elapse = std::max<UINT>(elapse, 10);
    if (!h) {
        // Timers without a window have no owner to tell them apart, so one is given an id, which
        // the caller needs for KillTimer.
        static UINT_PTR nextId = 0x7000;
        if (!id) id = nextId++;
    }
    // The same window and id restart the existing timer instead of adding a second one.
    for (Timer& t : s.timers)
        if (t.hwnd == h && t.id == id) {
            t.elapse = elapse;
            t.proc = proc;
            t.due = NowMs() + elapse;
            return id ? id : 1;
        }
    s.timers.push_back(Timer{h, id, elapse, proc, NowMs() + elapse});
    // 0 means failure, so a window timer with id 0 reports 1. It is still stored under 0, and
    // KillTimer must be given 0.
    return id ? id : 1;
}

BOOL KillTimer(HWND h, UINT_PTR id) {
    WindowState& s = S();
    for (auto it = s.timers.begin(); it != s.timers.end(); ++it)
        if (it->hwnd == h && it->id == id) {
            s.timers.erase(it);
            return TRUE;
        }
    return FALSE;
}

HHOOK SetWindowsHookExA(int id, HOOKPROC fn, HINSTANCE, DWORD) {
    if (id != WH_CBT || !fn) {
        VtFixme("SetWindowsHookEx: only WH_CBT hooks are delivered");
        return nullptr;
    }
    WindowState& s = S();
    HHOOK h = reinterpret_cast<HHOOK>(s.nextHook++);
    // Newest first: CallCbt starts at the front and CallNextHookEx moves toward older hooks.
    s.hooks.insert(s.hooks.begin(), Hook{h, id, fn});
    return h;
}

BOOL UnhookWindowsHookEx(HHOOK h) {
    WindowState& s = S();
    for (auto it = s.hooks.begin(); it != s.hooks.end(); ++it)
        if (it->handle == h) {
            s.hooks.erase(it);
            return TRUE;
        }
    return FALSE;
}

// Finds h, then runs the next older hook of the same kind. With hooks C, B, A from newest to
// oldest, a call with B runs A; the oldest hook or an unknown handle gives 0.
LRESULT CallNextHookEx(HHOOK h, int code, WPARAM wp, LPARAM lp) {
    WindowState& s = S();
    bool found = false;
    int id = 0;
    for (size_t i = 0; i < s.hooks.size(); i++) {
        if (found && s.hooks[i].id == id) return s.hooks[i].proc(code, wp, lp);
        if (s.hooks[i].handle == h) {
            found = true;
            id = s.hooks[i].id;
        }
    }
    return 0;
}

BOOL MessageBeep(UINT) { return TRUE; }

int VtPumpMessages(BOOL (*pre)(MSG*)) {
    // Limits timers only. Messages that handlers post while the pump runs are still drained, so a
    // handler that keeps posting keeps the loop going.
    uint64_t cutoff = NowMs();
    int handled = 0;
    MSG m;
    // A pending WM_QUIT is left for the program's own message loop.
    while (Fetch(&m, nullptr, 0, 0, PM_REMOVE, cutoff, false)) {
        handled++;
        // A nonzero result means the callback consumed the message; it still counts as handled.
        if (pre && pre(&m)) continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return handled;
}
