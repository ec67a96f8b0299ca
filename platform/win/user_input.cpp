// user_input.cpp - input: injection by the host (VtInjectMouse, VtInjectKey),
// routing of queued input when it is retrieved, focus, activation, capture,
// key state, cursors and TrackMouseEvent.
//
// Call flow of a mouse press:
//   VtInjectMouse queues the raw event (screen point) -> PeekMessage takes
//   the oldest input -> RouteInput: capture window, else the deepest visible
//   child under the point (WM_NCHITTEST, HTTRANSPARENT passes on to the
//   window below) -> disabled windows swallow it -> WM_MOUSEACTIVATE when the
//   top-level window is not active -> WM_SETCURSOR -> the client message in
//   the target's client coordinates, or WM_NC* with the hit code and screen
//   point. A press on a window's own scroll bar starts scroll tracking
//   (user_scroll.cpp), which takes the following moves and the release.
#include "user_internal.h"
#include "vt_fixme.h"

#include <cstring>

namespace vt::user {

// Bit 0x80 means held and bit 0x01 is the toggle, which flips only on an up-to-down change, so
// auto-repeat does not flip it. Generic and sided modifiers are kept in step: a generic press also
// marks the left key, a generic release clears both sides, and a sided change recomputes the
// generic key. With both Shift keys held, releasing VK_LSHIFT leaves VK_SHIFT down because
// VK_RSHIFT still has 0x80.
static void SetKey(BYTE* keys, UINT vk, bool down) {
    vk &= 0xFF;
    if (down && !(keys[vk] & 0x80)) keys[vk] ^= 0x01;  // toggle on each press
    keys[vk] = static_cast<BYTE>(down ? (keys[vk] | 0x80) : (keys[vk] & ~0x80));
    auto general = [&](UINT g, UINT l, UINT r) {
        if (vk == g) {
            keys[l] = static_cast<BYTE>(down ? (keys[l] | 0x80) : (keys[l] & ~0x80));
            if (!down) keys[r] &= static_cast<BYTE>(~0x80);
        } else if (vk == l || vk == r) {
            bool any = (keys[l] & 0x80) || (keys[r] & 0x80);
            keys[g] = static_cast<BYTE>(any ? (keys[g] | 0x80) : (keys[g] & ~0x80));
        }
    };
    general(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    general(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    general(VK_MENU, VK_LMENU, VK_RMENU);
}

// Takes the table as a parameter because VtInjectMouse applies an event to asyncKeys at once,
// while RouteInput applies it to a copy of keys on retrieval. A double-click counts as a press;
// messages not listed leave the table alone.
static void ApplyMouseButtons(BYTE* keys, UINT msg) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: SetKey(keys, VK_LBUTTON, true); break;
    case WM_LBUTTONUP: SetKey(keys, VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: SetKey(keys, VK_RBUTTON, true); break;
    case WM_RBUTTONUP: SetKey(keys, VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: SetKey(keys, VK_MBUTTON, true); break;
    case WM_MBUTTONUP: SetKey(keys, VK_MBUTTON, false); break;
    }
}

// RouteInput passes a table that already includes the current event, so a button press carries its
// own MK_ flag and a release does not.
static WPARAM MouseKeys(const BYTE* keys) {
    WPARAM k = 0;
    if (keys[VK_LBUTTON] & 0x80) k |= MK_LBUTTON;
    if (keys[VK_RBUTTON] & 0x80) k |= MK_RBUTTON;
    if (keys[VK_MBUTTON] & 0x80) k |= MK_MBUTTON;
    if (keys[VK_SHIFT] & 0x80) k |= MK_SHIFT;
    if (keys[VK_CONTROL] & 0x80) k |= MK_CONTROL;
    return k;
}

static bool IsButtonDown(UINT m) {
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_LBUTTONDBLCLK ||
           m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK;
}

// The deepest visible window of w's tree under the screen point.
static Window* HitTest(Window* w, POINT pt, int* ht) {
    HWND h = w->hwnd;  // a child's WM_NCHITTEST may destroy w
    if (!(w->style & WS_VISIBLE)) return nullptr;
    if (!Contains(WindowRectScreen(w), pt)) return nullptr;
    // A disabled window ends the search before its children or WM_NCHITTEST are tried. HTERROR
    // lets RouteInput swallow the event instead of passing it to a window behind.
    if (w->style & WS_DISABLED) {
        *ht = HTERROR;
        return w;
    }
    POINT o = ClientOriginScreen(w);
    // Client area in screen coordinates. Children are searched only inside it, so parts of a child
    // lying outside the parent's client area cannot be hit.
    RECT client{o.x, o.y, o.x + w->rcClient.right - w->rcClient.left, o.y + w->rcClient.bottom - w->rcClient.top};
    if (Contains(client, pt)) {
        // Handles are copied first because a WM_NCHITTEST handler may destroy or reorder children;
        // each is looked up again before use. The front of the list is topmost, so the first hit
        // wins.
        std::vector<HWND> kids;
        for (Window* c : w->children) kids.push_back(c->hwnd);
        for (HWND k : kids) {
            Window* c = W(k);
            if (!c) continue;
            if (Window* r = HitTest(c, pt, ht)) return r;
        }
    }
    if (!(w = W(h))) return nullptr;
    // The cast through short restores negative hit codes: a reply of 0xFFFF becomes -1, which is
    // HTTRANSPARENT.
    int hit = static_cast<int>(static_cast<short>(Send(h, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y))));
    // Null makes the caller's loop go on with the next sibling and, after the last one, with the
    // parent itself.
    if (!W(h) || hit == HTTRANSPARENT) return nullptr;
    *ht = hit;
    return w;
}

// Returns true with *out filled when the event yields a message, false when there is nothing to
// deliver. With remove false, key state is not updated and the activation, cursor and leave steps
// are skipped, though WM_NCHITTEST may still be sent.
bool RouteInput(const QueuedInput& in, bool remove, MSG* out) {
    WindowState& s = S();
    if (!in.mouse) {
        // The synchronous key table changes only when the message is taken, so GetKeyState matches
        // the input already retrieved. Messages that are neither press nor release pass the
        // current down bit back in, which leaves that key held or released as it was.
        if (remove) SetKey(s.keys, static_cast<UINT>(in.wParam),
                           in.msg == WM_KEYDOWN || in.msg == WM_SYSKEYDOWN
                               ? true
                               : (in.msg == WM_KEYUP || in.msg == WM_SYSKEYUP ? false : (s.keys[in.wParam & 0xFF] & 0x80) != 0));
        // The recipient is chosen at retrieval, not injection: the focus window, else the active
        // one. With neither, the key produces no message.
        HWND target = W(s.focus) ? s.focus : W(s.active) ? s.active : nullptr;
        if (!target) return false;
        *out = MSG{target, in.msg, in.wParam, in.lParam, in.time, in.screen};
        return true;
    }
    // Working on a copy lets a peek report the button flags as they will be after this event
    // without committing them.
    BYTE keys[256];
    std::memcpy(keys, s.keys, sizeof keys);
    ApplyMouseButtons(keys, in.msg);
    if (remove) std::memcpy(s.keys, keys, sizeof keys);
    POINT pt = in.screen;
    // Wheel input follows the focus, not the pointer, and keeps screen coordinates. The delta
    // stays in the high word and key flags join the low word: delta 120 with Ctrl held gives
    // 0x00780008.
    if (in.msg == WM_MOUSEWHEEL || in.msg == WM_MOUSEHWHEEL) {
        HWND target = W(s.focus) ? s.focus : W(s.active) ? s.active : nullptr;
        if (!target) return false;
        *out = MSG{target, in.msg, MAKEWPARAM((in.wParam & 0xFFFF) | MouseKeys(keys), HIWORD(in.wParam)),
                   MAKELPARAM(pt.x, pt.y), in.time, pt};
        return true;
    }
    if (s.track.hwnd) {
        // A peek during scroll tracking reports nothing, since only a removed event may be handed
        // to the tracker. An event the tracker declines continues through normal routing.
        if (!remove) return false;
        if (ScrollTrackMouse(in.msg, pt)) return false;
    }
    Window* target = nullptr;
    int ht = HTCLIENT;
    // Capture bypasses hit testing, so ht stays HTCLIENT and the window gets client messages even
    // for points outside it, possibly with negative coordinates. A stale capture handle is dropped
    // and normal hit testing follows.
    if (s.capture) {
        target = W(s.capture);
        if (!target) s.capture = nullptr;
    }
    if (!target) {
        Window* top = W(in.top);
        // The window may have been destroyed or hidden between injection and retrieval; its
        // pending input is then discarded.
        if (!top || !IsVisibleTree(top)) return false;
        target = HitTest(top, pt, &ht);
        if (!target) return false;
    }
    if (ht == HTERROR) return false;  // a disabled window swallows the click
    // Covers a captured window, which never went through HitTest and so was not reported as
    // HTERROR.
    if (target->style & WS_DISABLED) return false;
    UINT msg = in.msg;
    // Without CS_DBLCLKS the second press arrives as an ordinary press. Non-client double-clicks
    // are kept whatever the class style.
    if (ht == HTCLIENT && target->cls && !(target->cls->wc.style & CS_DBLCLKS)) {
        if (msg == WM_LBUTTONDBLCLK) msg = WM_LBUTTONDOWN;
        if (msg == WM_RBUTTONDBLCLK) msg = WM_RBUTTONDOWN;
        if (msg == WM_MBUTTONDBLCLK) msg = WM_MBUTTONDOWN;
    }
    WPARAM wp;
    LPARAM lp;
    if (ht != HTCLIENT) {
        // Client and non-client mouse messages run in the same order, so a fixed offset converts
        // them: WM_LBUTTONDOWN 0x201 - 0x200 + 0xA0 gives WM_NCLBUTTONDOWN 0xA1.
        msg = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        wp = static_cast<WPARAM>(ht);
        lp = MAKELPARAM(pt.x, pt.y);
    } else {
        POINT o = ClientOriginScreen(target);
        wp = (in.wParam & 0xFFFF) | MouseKeys(keys);
        // With the client origin at (100, 50), screen point (130, 80) becomes (30, 30).
        lp = MAKELPARAM(pt.x - o.x, pt.y - o.y);
    }
    HWND h = target->hwnd;
    if (remove) {
        // Leaving is noticed when the next event goes to another window or to the non-client area
        // of the same one. The request is used up by one WM_MOUSELEAVE, so the window must call
        // TrackMouseEvent again.
        if (s.mouseTracked && (s.mouseTracked != h || ht != HTCLIENT)) {
            PostMessageA(s.mouseTracked, WM_MOUSELEAVE, 0, 0);
            s.mouseTracked = nullptr;
        }
        bool eat = false;
        // Tests the raw message because msg may already have been turned into a WM_NC code. Under
        // capture a press does not activate anything.
        if (IsButtonDown(in.msg) && !s.capture) {
            Window* top = TopOf(target);
            if (IsTop(top) && s.active != top->hwnd) {
                LRESULT r = Send(h, WM_MOUSEACTIVATE, (WPARAM)top->hwnd, MAKELPARAM(ht, in.msg));
                // A reply of 0 counts as MA_ACTIVATE. The two EAT replies drop the press, with or
                // without activation.
                if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT || r == 0) {
                    if ((top = W(top->hwnd)) != nullptr) ActivateWindow(top, WA_CLICKACTIVE);
                }
                eat = r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT;
            }
        }
        // The capture is read again because activation handlers may have taken it, and h is looked
        // up again because they may have destroyed it.
        if (!s.capture && W(h)) Send(h, WM_SETCURSOR, (WPARAM)h, MAKELPARAM(ht, in.msg));
        if (eat || !W(h)) return false;
    }
    *out = MSG{h, msg, wp, lp, in.time, pt};
    return true;
}

// Picks who becomes active after the leaving window: its owner if eligible, else the frontmost
// eligible top-level window, else null.
static Window* ActivationCandidate(Window* leaving) {
    WindowState& s = S();
    auto ok = [&](Window* t) {
        return t && t != leaving && !t->destroying && IsTop(t) && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED) &&
               !(t->exStyle & WS_EX_NOACTIVATE);
    };
    if (Window* o = W(leaving->owner); ok(o)) return o;
    for (Window* t : s.desktop->children)
        if (ok(t)) return t;
    return nullptr;
}

static void Deactivate(Window* w) {
    WindowState& s = S();
    if (s.active != w->hwnd) return;
    // ActivateWindow sends the deactivation messages to the old window itself, so the code below
    // runs only when no successor exists.
    if (Window* c = ActivationCandidate(w)) {
        ActivateWindow(c, WA_ACTIVE);
        return;
    }
    HWND h = w->hwnd;
    s.active = nullptr;
    w->active = false;
    Send(h, WM_NCACTIVATE, FALSE, 0);
    Send(h, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    if (Window* f = W(s.focus); f && (f->hwnd == h || IsAncestor(w, f))) SetFocus(nullptr);
}

// Each Send can run handlers that destroy windows or activate another one, so the handle and
// s.active are checked again between steps and the sequence stops once it has been overtaken. A
// nonzero hook result refuses the change before any state is touched.
void ActivateWindow(Window* w, int how) {
    WindowState& s = S();
    HWND h = w->hwnd;
    HWND old = s.active;
    if (old == h) return;
    CBTACTIVATESTRUCT cas{how == WA_CLICKACTIVE, old};
    if (CallCbt(HCBT_ACTIVATE, (WPARAM)h, (LPARAM)&cas)) return;
    // Set before the messages go out, so handlers see the new active window and a nested call for
    // the same window returns at once.
    s.active = h;
    // Brings the window to the front of its siblings. SWP_NOACTIVATE keeps SetWindowPos from
    // starting another activation.
    if (w->parent && !w->parent->children.empty() && w->parent->children.front() != w)
        SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (Window* o = W(old)) {
        o->active = false;
        Send(old, WM_NCACTIVATE, FALSE, 0);
        Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (o->style & WS_MINIMIZE) ? 1 : 0), (LPARAM)h);
    }
    if (!(w = W(h)) || s.active != h) return;
    w->active = true;
    Send(h, WM_NCACTIVATE, TRUE, 0);
    if (!(w = W(h))) return;
    Send(h, WM_ACTIVATE, MAKEWPARAM(how, (w->style & WS_MINIMIZE) ? 1 : 0), (LPARAM)old);
    if (!(w = W(h)) || s.active != h) return;
    Window* f = W(s.focus);
    // Focus already inside the window, for instance on a child chosen by its WM_ACTIVATE handler,
    // is left there.
    if (!f || (f != w && !IsAncestor(w, f))) SetFocus(h);
}

// Detaches a window about to be destroyed from focus, then capture, then activation. The handle is
// looked up again after each step because the messages sent may already have destroyed it.
void WindowGoingAway(Window* w) {
    WindowState& s = S();
    HWND h = w->hwnd;
    if (Window* f = W(s.focus); f && (f == w || IsAncestor(w, f))) {
        Window* p = w->parent;
        if (p && !p->isDesktop && p != s.messageRoot && !p->destroying) SetFocus(p->hwnd);
        else SetFocus(nullptr);
        // SetFocus can be refused by a hook or by a disabled parent, so focus still inside the
        // dying tree is cleared directly.
        if (s.focus && s.focus != h && (f = W(s.focus)) && IsAncestor(w, f)) s.focus = nullptr;
        if (s.focus == h) s.focus = nullptr;
    }
    if (!(w = W(h))) return;
    if (Window* c = W(s.capture); c && (c == w || IsAncestor(w, c))) ReleaseCapture();
    if (!(w = W(h))) return;
    if (s.active == h) Deactivate(w);
    // Activation of a successor can be refused too; the dying handle must not remain active.
    if (s.active == h) s.active = nullptr;
}

// Gentler than WindowGoingAway: the window lives on, so capture is untouched and a refused focus
// change is allowed to stand.
void MoveFocusOnHide(Window* w) {
    WindowState& s = S();
    HWND h = w->hwnd;
    if (Window* f = W(s.focus); f && (f == w || IsAncestor(w, f))) {
        Window* p = w->parent;
        SetFocus(p && !p->isDesktop && p != s.messageRoot ? p->hwnd : nullptr);
    }
    if ((w = W(h)) && IsTop(w) && s.active == h) Deactivate(w);
}

// Input goes to the queue of the thread owning the window; without a live window it goes to the
// calling thread.
static DWORD QueueThreadFor(HWND h) {
    if (Window* w = W(h)) return w->threadId;
    return ThreadId();
}

static void PushInput(DWORD tid, const QueuedInput& in) {
    WindowState& s = S();
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        ThreadQueue& q = QueueOf(tid);
        // Only the newest entry may be replaced, which keeps moves in order around other input:
        // move, move, press, move for one window is stored as move, press, move.
        if (in.mouse && in.msg == WM_MOUSEMOVE && !q.input.empty()) {
            QueuedInput& last = q.input.back();
            if (last.mouse && last.msg == WM_MOUSEMOVE && last.top == in.top) {
                last = in;  // mouse moves coalesce, as on Win32
                return;
            }
        }
        q.input.push_back(in);
    }
    // Done after the lock is released, so the woken thread does not have to wait for it.
    if (tid != ThreadId()) P()->Wake();
}

}  // namespace vt::user

using namespace vt::user;

// x and y are client coordinates of top. Cursor position and asynchronous button state change at
// once; the synchronous state waits for RouteInput. A dead handle changes nothing.
void VtInjectMouse(HWND top, UINT msg, int x, int y, WPARAM keys) {
    WindowState& s = S();
    Window* t = W(top);
    if (!t) return;
    POINT o = ClientOriginScreen(t);
    POINT pt{o.x + x, o.y + y};
    s.cursor = pt;
    ApplyMouseButtons(s.asyncKeys, msg);
    PushInput(QueueThreadFor(top), QueuedInput{top, msg, pt, keys, 0, NowMs(), true});
}

void VtInjectKey(UINT msg, WPARAM vk, LPARAM lParam) {
    WindowState& s = S();
    bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
    bool up = msg == WM_KEYUP || msg == WM_SYSKEYUP;
    // Read before SetKey, which would overwrite the earlier state needed for the repeat bit.
    bool wasDown = (s.asyncKeys[vk & 0xFF] & 0x80) != 0;
    if (down || up) {
        SetKey(s.asyncKeys, static_cast<UINT>(vk), down);
        // SetKey has already cleared VK_MENU when Alt itself is released, so that key is tested by
        // name to still give WM_SYSKEYUP. Ctrl with Alt keeps the ordinary messages.
        bool alt = (s.asyncKeys[VK_MENU] & 0x80) != 0 || (up && (vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU));
        bool ctrl = (s.asyncKeys[VK_CONTROL] & 0x80) != 0;
        if (alt && !ctrl) msg = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
        else if (vk == VK_F10) msg = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
        // A zero lParam is built here: repeat count 1, bit 29 for Alt, bit 30 for previously down,
        // bits 30 and 31 for a release. A repeating key with Alt held gives 0x60000001, a plain
        // release 0xC0000001.
        if (lParam == 0) {
            lParam = 1;
            if (alt) lParam |= 1 << 29;
            if (down && wasDown) lParam |= 1 << 30;
            if (up) lParam |= static_cast<LPARAM>(0xC0000000u);
        }
    } else if (lParam == 0) {
        lParam = 1;
    }
    // This choice only selects the queue; RouteInput picks the receiving window again when the key
    // is retrieved.
    HWND target = W(s.focus) ? s.focus : s.active;
    PushInput(QueueThreadFor(target), QueuedInput{nullptr, msg, s.cursor, vk, lParam, NowMs(), false});
}

// Returns the previous focus window. Null means either that there was none or that the change was
// refused.
HWND SetFocus(HWND h) {
    WindowState& s = S();
    HWND prev = s.focus;
    if (!h) {
        if (!prev) return nullptr;
        if (CallCbt(HCBT_SETFOCUS, 0, (LPARAM)prev)) return nullptr;
        s.focus = nullptr;
        Send(prev, WM_KILLFOCUS, 0, 0);
        return prev;
    }
    Window* w = W(h);
    if (!w || w->isDesktop) return nullptr;
    if (h == prev) return prev;
    // A disabled or minimized window anywhere up the parent chain refuses the focus.
    for (Window* a = w; a && !a->isDesktop; a = a->parent)
        if (a->style & (WS_DISABLED | WS_MINIMIZE)) return nullptr;
    if (CallCbt(HCBT_SETFOCUS, (WPARAM)h, (LPARAM)prev)) return nullptr;
    Window* top = TopOf(w);
    if (IsTop(top) && s.active != top->hwnd) {
        ActivateWindow(top, WA_ACTIVE);
        if (!W(h)) return nullptr;
    }
    // Read again because activating the top-level window may have moved the focus; WM_KILLFOCUS
    // must go to the window that holds it now.
    prev = s.focus;
    if (prev == h) return prev;
    s.focus = h;
    if (prev && W(prev)) Send(prev, WM_KILLFOCUS, (WPARAM)h, 0);
    // The WM_KILLFOCUS handler may have moved the focus or destroyed h, in which case WM_SETFOCUS
    // would be untrue.
    if (s.focus != h || !W(h)) return prev;
    Send(h, WM_SETFOCUS, (WPARAM)prev, 0);
    return prev;
}

HWND GetFocus() {
    HWND f = S().focus;
    return W(f) ? f : nullptr;
}

HWND GetActiveWindow() {
    HWND a = S().active;
    return W(a) ? a : nullptr;
}

// A child handle activates its top-level window. The earlier active window is returned even if a
// hook refused the change.
HWND SetActiveWindow(HWND h) {
    HWND old = GetActiveWindow();
    Window* w = W(h);
    if (!w) return nullptr;
    w = TopOf(w);
    if (!IsTop(w)) return nullptr;
    ActivateWindow(w, WA_ACTIVE);
    return old;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }
// The result comes from comparing the active window afterwards, since SetActiveWindow's return
// value does not tell whether the change took place.
BOOL SetForegroundWindow(HWND h) { return W(h) && (SetActiveWindow(h), GetActiveWindow() == TopOf(W(h))->hwnd); }

HWND SetCapture(HWND h) {
    WindowState& s = S();
    HWND prev = W(s.capture) ? s.capture : nullptr;
    Window* w = W(h);
    // A null or dead handle leaves the current capture in place.
    if (!w) return prev;
    s.capture = h;
    if (prev && prev != h) Send(prev, WM_CAPTURECHANGED, 0, (LPARAM)h);
    if ((w = W(h))) P()->CaptureChanged(TopOf(w)->hwnd, true);
    return prev;
}

BOOL ReleaseCapture() {
    WindowState& s = S();
    HWND prev = s.capture;
    // Cleared before WM_CAPTURECHANGED is sent, so the handler already finds no capture.
    s.capture = nullptr;
    // Scroll tracking by the same window ends too; otherwise RouteInput would keep feeding mouse
    // events to the tracker.
    if (s.track.hwnd == prev) s.track.hwnd = nullptr;
    if (Window* w = W(prev)) {
        P()->CaptureChanged(TopOf(w)->hwnd, false);
        Send(prev, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND GetCapture() {
    HWND c = S().capture;
    return W(c) ? c : nullptr;
}

// A held key gives a negative value and the toggle sits in bit 0: held with toggle on is 0xFF81.
SHORT GetKeyState(int vk) {
    BYTE st = S().keys[vk & 0xFF];
    return static_cast<SHORT>(((st & 0x80) ? 0xFF80 : 0) | (st & 0x01));
}

// Reads the table updated at injection, so it can run ahead of GetKeyState while input is still
// queued. The toggle bit is not reported.
SHORT GetAsyncKeyState(int vk) {
    BYTE st = S().asyncKeys[vk & 0xFF];
    return static_cast<SHORT>((st & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(LPBYTE out) {
    if (!out) return FALSE;
    std::memcpy(out, S().keys, 256);
    return TRUE;
}

BOOL GetCursorPos(LPPOINT p) {
    if (!p) return FALSE;
    *p = S().cursor;
    return TRUE;
}

// Only stores the position; no mouse move is queued.
BOOL SetCursorPos(int x, int y) {
    S().cursor = POINT{x, y};
    return TRUE;
}

UINT GetDoubleClickTime() { return 500; }

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT t) {
    if (!t) return FALSE;
    WindowState& s = S();
    if (t->dwFlags & TME_QUERY) {
        t->dwFlags = s.mouseTracked ? TME_LEAVE : 0;
        t->hwndTrack = s.mouseTracked;
        return TRUE;
    }
    if (t->dwFlags & TME_CANCEL) {
        // Cancelling takes effect only for the window that holds the request.
        if ((t->dwFlags & TME_LEAVE) && s.mouseTracked == t->hwndTrack) s.mouseTracked = nullptr;
        return TRUE;
    }
    if (!W(t->hwndTrack)) return FALSE;
    if (t->dwFlags & TME_HOVER) VtFixme("TrackMouseEvent: TME_HOVER is not delivered");
    // There is one slot, so a new request replaces another window's without sending it
    // WM_MOUSELEAVE.
    if (t->dwFlags & TME_LEAVE) s.mouseTracked = t->hwndTrack;
    return TRUE;
}

// Makes a handle by adding the numeric id to a base: 32512 (0x7F00) with the cursor base gives
// 0x7A007F00. Separate bases keep a cursor and an icon with the same id distinct. String names and
// ids out of range give null.
static HCURSOR StandardHandle(LPCSTR id, uintptr_t base) {
    if (!IS_INTRESOURCE(id)) return nullptr;
    uintptr_t n = reinterpret_cast<uintptr_t>(id);
    if (n < 32512 || n > 32700) return nullptr;
    return reinterpret_cast<HCURSOR>(base + n);
}

HCURSOR LoadCursorA(HINSTANCE inst, LPCSTR name) { return inst ? nullptr : StandardHandle(name, 0x7A000000); }
HICON LoadIconA(HINSTANCE inst, LPCSTR name) { return inst ? nullptr : StandardHandle(name, 0x7B000000); }

HCURSOR SetCursor(HCURSOR c) {
    WindowState& s = S();
    HCURSOR old = s.cursorShape;
    // The host is told only when the shape really changes, so repeated calls from WM_SETCURSOR
    // handlers cost little.
    if (old != c) {
        s.cursorShape = c;
        P()->CursorChanged(c);
    }
    return old;
}

HCURSOR GetCursor() { return S().cursorShape; }
int ShowCursor(BOOL show) { return show ? ++S().cursorCount : --S().cursorCount; }
BOOL DestroyCursor(HCURSOR) { return TRUE; }
BOOL DestroyIcon(HICON) { return TRUE; }

// Tries top-level windows front to back, sending WM_NCHITTEST on the way. A disabled window is
// still returned, because the hit code is ignored here.
HWND WindowFromPoint(POINT pt) {
    for (Window* t : std::vector<Window*>(S().desktop->children)) {
        if (!(t->style & WS_VISIBLE)) continue;
        int ht = HTNOWHERE;
        HWND th = t->hwnd;
        if (Window* r = HitTest(t, pt, &ht)) return r->hwnd;
        if (!W(th)) continue;
    }
    return nullptr;
}
