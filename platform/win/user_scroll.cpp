// user_scroll.cpp - scroll bars: the ones a window draws in its non-client
// area for WS_VSCROLL / WS_HSCROLL, and the "ScrollBar" control class, which
// is the same bar filling a child window's client area. One body of code
// serves both: their state (SetScrollInfo and friends), their geometry,
// their drawing in the classic look and their mouse handling.
//
// Index
//   Target         which bar (SB_HORZ / SB_VERT of a frame, or SB_CTL)
//   Geometry       arrows, shaft and thumb along the bar
//   DrawScrollBar  classic drawing
//   PressBar / ScrollTrackMouse / RepeatScroll   mouse tracking
//   SetInfo        the one place where range, page and position change
//   ScrollBarCtlProc   the control: SBM_* messages, painting, keys
//   SetScrollInfo ... EnableScrollBar   the Win32 calls
//
// A press on a bar (WM_NCLBUTTONDOWN with HTVSCROLL / HTHSCROLL reaching
// DefWindowProc, or WM_LBUTTONDOWN on a control) starts tracking: arrows and
// page areas send SB_LINE* / SB_PAGE* at once; on the thumb, moves send
// SB_THUMBTRACK with the dragged position. The release sends
// SB_THUMBPOSITION (thumb only) and SB_ENDSCROLL. Tracking holds the mouse
// capture and takes the mouse messages before they are routed
// (user_input.cpp). Holding an arrow or a page area repeats its code (after
// 400 ms, then every 100 ms) while the pointer stays on that part.
//
// A window's own bar sends WM_VSCROLL / WM_HSCROLL to the window with lParam
// 0; a control sends them to its parent with its own handle in lParam. A
// control keeps its state in the slot of its orientation (Window::sb), which
// is free because a control has no frame bars of its own.
#include "user_internal.h"
#include "winctrl.h"  // DLGC_WANTARROWS
#include "vt_fixme.h"

namespace vt::user {

namespace {

struct Geometry {
    int length = 0;  // along the bar
    int arrow = 0;
    int shaft = 0;
    bool hasThumb = false;
    int thumbStart = 0;  // from the start of the shaft
    int thumbLen = 0;
};

int MaxPos(const ScrollBar& sb) { return sb.nMax - std::max<int>(static_cast<int>(sb.nPage) - 1, 0); }
bool Scrollable(const ScrollBar& sb) { return MaxPos(sb) > sb.nMin; }

Geometry Measure(const ScrollBar& sb, const RECT& rc, bool vert, int pos) {
    Geometry g;
    g.length = vert ? rc.bottom - rc.top : rc.right - rc.left;
    int thick = vert ? rc.right - rc.left : rc.bottom - rc.top;
    g.arrow = thick;
    if (g.length < 2 * g.arrow) g.arrow = g.length / 2;
    g.shaft = g.length - 2 * g.arrow;
    if (!Scrollable(sb) || sb.disabled) return g;
    int range = sb.nMax - sb.nMin + 1;
    int len = sb.nPage ? static_cast<int>(static_cast<int64_t>(g.shaft) * static_cast<int64_t>(sb.nPage) / range)
                       : GetSystemMetrics(SM_CYVTHUMB);
    len = std::max(len, 8);
    if (len > g.shaft) return g;
    g.hasThumb = true;
    g.thumbLen = len;
    int span = MaxPos(sb) - sb.nMin;
    int p = std::clamp(pos, sb.nMin, MaxPos(sb)) - sb.nMin;
    g.thumbStart = span > 0 ? static_cast<int>(static_cast<int64_t>(g.shaft - len) * p / span) : 0;
    return g;
}

// ---------------------------------------------------------------- target

bool Vertical(const Window* w, int bar) { return bar == SB_CTL ? (w->style & SBS_VERT) != 0 : bar == SB_VERT; }

RECT BarScreenRect(Window* w, int bar) {
    if (bar == SB_CTL) {
        POINT o = ClientOriginScreen(w);
        return RECT{o.x, o.y, o.x + (w->rcClient.right - w->rcClient.left),
                    o.y + (w->rcClient.bottom - w->rcClient.top)};
    }
    RECT r = ScrollBarRect(w, bar);
    RECT wr = WindowRectScreen(w);
    return Offset(r, wr.left, wr.top);
}

// WM_VSCROLL / WM_HSCROLL for a bar: to the window itself for its own bars,
// to the parent for a control. The window may be gone when this returns.
void Notify(Window* w, int bar, int code, int pos) {
    HWND h = w->hwnd;
    UINT wm = Vertical(w, bar) ? WM_VSCROLL : WM_HSCROLL;
    WPARAM wp = MAKEWPARAM(code, pos);
    if (bar != SB_CTL) {
        Send(h, wm, wp, 0);
        return;
    }
    Window* parent = w->parent;
    if (parent && !parent->isDesktop) Send(parent->hwnd, wm, wp, reinterpret_cast<LPARAM>(h));
}

// Shows a changed bar now: a frame bar repaints the frame, a control its
// client area.
void RedrawBar(Window* w, int bar) {
    if (bar != SB_CTL) {
        RedrawFrame(w);
        return;
    }
    HWND h = w->hwnd;
    if (!IsVisibleTree(w)) return;
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
}

int Along(const RECT& rc, bool vert, POINT p) { return vert ? p.y - rc.top : p.x - rc.left; }

int PartAt(const Geometry& g, int a) {
    if (a < g.arrow) return SB_LINEUP;
    if (a >= g.length - g.arrow) return SB_LINEDOWN;
    if (!g.hasThumb) return -1;
    int rel = a - g.arrow;
    if (rel < g.thumbStart) return SB_PAGEUP;
    if (rel < g.thumbStart + g.thumbLen) return SB_THUMBTRACK;
    return SB_PAGEDOWN;
}

ScrollBar* Bar(Window* w, int bar) {
    if (bar == SB_CTL) return &w->sb[(w->style & SBS_VERT) ? 1 : 0];
    if (w->pendingBars != nullptr && (bar == SB_HORZ || bar == SB_VERT)) {
        // The window sets its bars now (it calls back in here with the
        // pending function taken away; it does not destroy itself).
        VtPendingScrollBarsProc pfn = w->pendingBars;
        w->pendingBars = nullptr;
        HWND h = w->hwnd;
        pfn(h, w->pendingBarsCtx);
    }
    if (bar == SB_HORZ) return &w->sb[0];
    if (bar == SB_VERT) return &w->sb[1];
    return nullptr;
}

HBRUSH ShaftBrush() {
    // The classic shaft is a checker of highlight and face; this is its average.
    static HBRUSH brush = [] {
        COLORREF a = GetSysColor(COLOR_3DHILIGHT), b = GetSysColor(COLOR_BTNFACE);
        return CreateSolidBrush(RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2,
                                    (GetBValue(a) + GetBValue(b)) / 2));
    }();
    return brush;
}

const UINT_PTR kRepeatTimer = 0x7FFF5CB0;

void CALLBACK RepeatScroll(HWND h, UINT, UINT_PTR id, DWORD) {
    WindowState& s = S();
    Window* w = W(h);
    if (!w || s.track.hwnd != h || s.track.part == SB_THUMBTRACK) {
        KillTimer(h, id);
        return;
    }
    SetTimer(h, id, 100, RepeatScroll);
    bool vert = Vertical(w, s.track.bar);
    ScrollBar& sb = *Bar(w, s.track.bar);
    RECT rc = BarScreenRect(w, s.track.bar);
    if (!Contains(rc, s.cursor)) return;
    if (PartAt(Measure(sb, rc, vert, sb.nPos), Along(rc, vert, s.cursor)) != s.track.part) return;
    Notify(w, s.track.bar, s.track.part, 0);
}

}  // namespace

void DrawScrollBar(HDC dc, Window* w, int bar, const RECT& rc, HBRUSH shaftBrush) {
    ScrollBar& sb = *Bar(w, bar);
    bool vert = Vertical(w, bar);
    WindowState& s = S();
    bool tracking = s.track.hwnd == w->hwnd && s.track.bar == bar;
    int pos = tracking && s.track.part == SB_THUMBTRACK ? sb.nTrackPos : sb.nPos;
    Geometry g = Measure(sb, rc, vert, pos);
    // A frame bar with nothing to scroll is greyed; a control only when asked
    // to be (SIF_DISABLENOSCROLL): otherwise it just shows no thumb.
    bool off = sb.disabled || (bar != SB_CTL && !Scrollable(sb)) || (w->style & WS_DISABLED);
    RECT a1 = vert ? RECT{rc.left, rc.top, rc.right, rc.top + g.arrow} : RECT{rc.left, rc.top, rc.left + g.arrow, rc.bottom};
    RECT a2 = vert ? RECT{rc.left, rc.bottom - g.arrow, rc.right, rc.bottom}
                   : RECT{rc.right - g.arrow, rc.top, rc.right, rc.bottom};
    auto arrowState = [&](int part, UINT disableBit) {
        UINT st = 0;
        if (off || (sb.arrowsDisabled & disableBit)) st |= DFCS_INACTIVE;
        if (tracking && s.track.part == part) st |= DFCS_PUSHED | DFCS_FLAT;
        return st;
    };
    if (!Empty(a1)) DrawFrameControl(dc, &a1, DFC_SCROLL, (vert ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | arrowState(SB_LINEUP, ESB_DISABLE_LTUP));
    if (!Empty(a2)) DrawFrameControl(dc, &a2, DFC_SCROLL, (vert ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | arrowState(SB_LINEDOWN, ESB_DISABLE_RTDN));
    auto span = [&](int from, int to) {  // a piece of the shaft, from the shaft start
        return vert ? RECT{rc.left, rc.top + g.arrow + from, rc.right, rc.top + g.arrow + to}
                    : RECT{rc.left + g.arrow + from, rc.top, rc.left + g.arrow + to, rc.bottom};
    };
    RECT shaft = span(0, g.shaft);
    if (!Empty(shaft)) FillRect(dc, &shaft, shaftBrush ? shaftBrush : ShaftBrush());
    if (g.hasThumb && !off) {
        if (tracking && (s.track.part == SB_PAGEUP || s.track.part == SB_PAGEDOWN)) {
            RECT pressed = s.track.part == SB_PAGEUP ? span(0, g.thumbStart) : span(g.thumbStart + g.thumbLen, g.shaft);
            if (!Empty(pressed)) FillRect(dc, &pressed, GetSysColorBrush(COLOR_3DDKSHADOW));
        }
        RECT th = span(g.thumbStart, g.thumbStart + g.thumbLen);
        FillRect(dc, &th, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &th, EDGE_RAISED, BF_RECT);
    }
}

namespace {

bool PressBar(Window* w, int bar, POINT screen) {
    bool vert = Vertical(w, bar);
    ScrollBar& sb = *Bar(w, bar);
    if (sb.disabled || !Scrollable(sb) || (w->style & WS_DISABLED)) return false;
    RECT rc = BarScreenRect(w, bar);
    Geometry g = Measure(sb, rc, vert, sb.nPos);
    int a = Along(rc, vert, screen);
    int part = PartAt(g, a);
    if (part < 0) return false;
    if (part == SB_LINEUP && (sb.arrowsDisabled & ESB_DISABLE_LTUP)) return false;
    if (part == SB_LINEDOWN && (sb.arrowsDisabled & ESB_DISABLE_RTDN)) return false;
    HWND h = w->hwnd;
    WindowState& s = S();
    SetCapture(h);
    if (!(w = W(h))) return false;
    s.track = ScrollTrack{h, bar, part, a - g.arrow - g.thumbStart};
    if (part == SB_THUMBTRACK) sb.nTrackPos = sb.nPos;
    RedrawBar(w, bar);  // a control's parent colours it: it may run any code
    if (!(w = W(h))) return true;
    if (part != SB_THUMBTRACK) {
        SetTimer(h, kRepeatTimer, 400, RepeatScroll);
        Notify(w, bar, part, 0);
    }
    return true;
}

}  // namespace

bool ScrollBarPress(Window* w, int hit, POINT screen) {
    return PressBar(w, hit == HTVSCROLL ? SB_VERT : SB_HORZ, screen);
}

bool ScrollTrackMouse(UINT msg, POINT screen) {
    WindowState& s = S();
    ScrollTrack t = s.track;
    Window* w = W(t.hwnd);
    if (!w) {
        s.track.hwnd = nullptr;
        return false;
    }
    HWND h = t.hwnd;
    bool vert = Vertical(w, t.bar);
    ScrollBar& sb = *Bar(w, t.bar);
    if (msg == WM_MOUSEMOVE) {
        if (t.part == SB_THUMBTRACK) {
            RECT rc = BarScreenRect(w, t.bar);
            Geometry g = Measure(sb, rc, vert, sb.nPos);
            if (!g.hasThumb) return true;
            int start = std::clamp(Along(rc, vert, screen) - g.arrow - t.grabOffset, 0, g.shaft - g.thumbLen);
            int free = g.shaft - g.thumbLen;
            int span = MaxPos(sb) - sb.nMin;
            int pos = sb.nMin + (free > 0 ? static_cast<int>((static_cast<int64_t>(start) * span + free / 2) / free) : 0);
            if (pos != sb.nTrackPos) {
                sb.nTrackPos = pos;
                RedrawBar(w, t.bar);
                if ((w = W(h))) Notify(w, t.bar, SB_THUMBTRACK, pos);
            }
        }
        return true;
    }
    if (msg == WM_LBUTTONUP) {
        int pos = sb.nTrackPos;
        s.track.hwnd = nullptr;
        KillTimer(h, kRepeatTimer);
        if (s.capture == h) ReleaseCapture();
        if (!(w = W(h))) return true;
        RedrawBar(w, t.bar);
        if (t.part == SB_THUMBTRACK) {
            Notify(w, t.bar, SB_THUMBPOSITION, pos);
            if (!(w = W(h))) return true;
        }
        Notify(w, t.bar, SB_ENDSCROLL, 0);
        return true;
    }
    return true;  // other buttons are ignored while a bar is held
}

namespace {

// After a range or page change: a frame bar that no longer scrolls is hidden
// (the frame changes and the client area grows) or, with
// SIF_DISABLENOSCROLL, stays greyed. A control is never hidden by this: it
// shows no thumb, greyed only with SIF_DISABLENOSCROLL.
void SyncVisibility(Window* w, int bar, const SCROLLINFO* si) {
    ScrollBar& sb = *Bar(w, bar);
    if (!(si->fMask & (SIF_RANGE | SIF_PAGE))) return;
    if (bar == SB_CTL) {
        sb.disabled = !Scrollable(sb) && (si->fMask & SIF_DISABLENOSCROLL);
        return;
    }
    DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    bool show;
    if (Scrollable(sb)) {
        sb.disabled = false;
        show = true;
    } else if (si->fMask & SIF_DISABLENOSCROLL) {
        sb.disabled = true;
        show = true;
    } else {
        show = false;
    }
    if (show != ((w->style & bit) != 0)) ShowScrollBar(w->hwnd, bar, show);
}

// Range, page and position of any bar; returns the new position. The page
// is cut to the range and the position to [nMin, nMax - nPage + 1].
int SetInfo(HWND h, int bar, const SCROLLINFO* si, BOOL redraw) {
    Window* w = W(h);
    ScrollBar* sb = w ? Bar(w, bar) : nullptr;
    if (!sb || !si) return 0;
    if (si->fMask & SIF_RANGE) {
        sb->nMin = si->nMin;
        sb->nMax = std::max(si->nMin, si->nMax);
    }
    if (si->fMask & SIF_PAGE) sb->nPage = si->nPage;
    if (si->fMask & SIF_POS) sb->nPos = si->nPos;
    UINT range = static_cast<UINT>(sb->nMax - sb->nMin + 1);
    if (sb->nPage > range) sb->nPage = range;
    sb->nPos = std::clamp(sb->nPos, sb->nMin, std::max(sb->nMin, MaxPos(*sb)));
    int pos = sb->nPos;
    SyncVisibility(w, bar, si);
    if (redraw && (w = W(h))) RedrawBar(w, bar);
    return pos;
}

BOOL GetInfo(HWND h, int bar, SCROLLINFO* si) {
    Window* w = W(h);
    ScrollBar* sb = w ? Bar(w, bar) : nullptr;
    if (!sb || !si || !(si->fMask & SIF_ALL)) return FALSE;
    if (si->fMask & SIF_RANGE) {
        si->nMin = sb->nMin;
        si->nMax = sb->nMax;
    }
    if (si->fMask & SIF_PAGE) si->nPage = sb->nPage;
    if (si->fMask & SIF_POS) si->nPos = sb->nPos;
    if (si->fMask & SIF_TRACKPOS) {
        WindowState& s = S();
        si->nTrackPos = (s.track.hwnd == h && s.track.bar == bar) ? sb->nTrackPos : sb->nPos;
    }
    return TRUE;
}

// ---------------------------------------------------------------- the control

#ifndef WC_SCROLLBAR
#define WC_SCROLLBAR "ScrollBar"
#endif

// SBS_TOPALIGN and friends give the control the system's bar thickness
// inside the rectangle it was created with.
void AlignToSystemSize(HWND h, const CREATESTRUCTA* cs) {
    DWORD st = static_cast<DWORD>(cs->style);
    int x = cs->x, y = cs->y, cx = cs->cx, cy = cs->cy;
    int thickV = GetSystemMetrics(SM_CXVSCROLL), thickH = GetSystemMetrics(SM_CYHSCROLL);
    if (st & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
        if (st & SBS_SIZEBOXBOTTOMRIGHTALIGN) {
            x += cx - thickV;
            y += cy - thickH;
        } else if (!(st & SBS_SIZEBOXTOPLEFTALIGN)) {
            return;
        }
        cx = thickV;
        cy = thickH;
    } else if (st & SBS_VERT) {
        if (st & SBS_RIGHTALIGN) x += cx - thickV;
        else if (!(st & SBS_LEFTALIGN)) return;
        cx = thickV;
    } else {
        if (st & SBS_BOTTOMALIGN) y += cy - thickH;
        else if (!(st & SBS_TOPALIGN)) return;
        cy = thickH;
    }
    SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The size box: button face with the classic grip of diagonal ridges in the
// bottom right corner (SBS_SIZEGRIP).
void DrawSizeBox(HDC dc, const RECT& rc, bool grip) {
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    if (!grip) return;
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DHILIGHT));
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
    HGDIOBJ old = SelectObject(dc, dark);
    int n = std::min(rc.right - rc.left, rc.bottom - rc.top) - 1;
    for (int d = 3; d < n; d += 4) {
        for (int k = 0; k < 3; k++) {
            SelectObject(dc, k == 2 ? light : dark);
            int e = d - k;
            MoveToEx(dc, rc.right - 1 - e, rc.bottom - 1, nullptr);
            LineTo(dc, rc.right, rc.bottom - 2 - e);
        }
    }
    SelectObject(dc, old);
    DeleteObject(light);
    DeleteObject(dark);
}

void PaintControl(HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    Window* w = W(h);
    if (w) {
        RECT rc{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
        if (w->style & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
            DrawSizeBox(dc, rc, (w->style & SBS_SIZEGRIP) != 0);
        } else {
            // The parent may colour the shaft; its default answer is the
            // system scroll-bar brush, for which the classic shaft is drawn.
            HBRUSH brush = nullptr;
            if (w->parent && !w->parent->isDesktop)
                brush = reinterpret_cast<HBRUSH>(
                    Send(w->parent->hwnd, WM_CTLCOLORSCROLLBAR, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
            if (brush == GetSysColorBrush(COLOR_SCROLLBAR)) brush = nullptr;
            if ((w = W(h))) DrawScrollBar(dc, w, SB_CTL, rc, brush);
        }
    }
    EndPaint(h, &ps);
}

// Keys of a focused control: arrows by lines, Page Up / Down by pages,
// Home / End to the ends; the key's release ends the scroll.
int KeyCode(WPARAM vk) {
    switch (vk) {
    case VK_UP:
    case VK_LEFT: return SB_LINEUP;
    case VK_DOWN:
    case VK_RIGHT: return SB_LINEDOWN;
    case VK_PRIOR: return SB_PAGEUP;
    case VK_NEXT: return SB_PAGEDOWN;
    case VK_HOME: return SB_TOP;
    case VK_END: return SB_BOTTOM;
    default: return -1;
    }
}

LRESULT CALLBACK ScrollBarCtlProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = W(h);
    if (!w) return 0;
    bool sizeBox = (w->style & (SBS_SIZEBOX | SBS_SIZEGRIP)) != 0;
    switch (msg) {
    case WM_CREATE:
        if (lp) AlignToSystemSize(h, reinterpret_cast<const CREATESTRUCTA*>(lp));
        return 0;
    case WM_ERASEBKGND: return 1;  // WM_PAINT covers the whole client area
    case WM_PAINT: PaintControl(h); return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, FALSE); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (sizeBox) {
            VtFixme("ScrollBar: dragging a size box does not resize the window");
            return 0;
        }
        if (w->style & WS_TABSTOP) {
            SetFocus(h);
            if (!(w = W(h))) return 0;
        }
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(h, &pt);
        PressBar(w, SB_CTL, pt);
        return 0;
    }
    case WM_KEYDOWN: {
        int code = KeyCode(wp);
        if (code < 0 || sizeBox) break;
        Notify(w, SB_CTL, code, 0);
        return 0;
    }
    case WM_KEYUP:
        if (KeyCode(wp) < 0 || sizeBox) break;
        Notify(w, SB_CTL, SB_ENDSCROLL, 0);
        return 0;
    case SBM_SETPOS: {  // wParam position, lParam redraw; returns the old position
        int old = Bar(w, SB_CTL)->nPos;
        SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, static_cast<int>(wp), 0};
        SetInfo(h, SB_CTL, &si, static_cast<BOOL>(lp));
        return old;
    }
    case SBM_GETPOS: return Bar(w, SB_CTL)->nPos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {  // returns the old position when the range moved it, else 0
        int old = Bar(w, SB_CTL)->nPos;
        SCROLLINFO si{sizeof si, SIF_RANGE, static_cast<int>(wp), static_cast<int>(lp), 0, 0, 0};
        int pos = SetInfo(h, SB_CTL, &si, msg == SBM_SETRANGEREDRAW);
        return pos != old ? old : 0;
    }
    case SBM_GETRANGE: {
        ScrollBar* sb = Bar(w, SB_CTL);
        if (wp) *reinterpret_cast<LPINT>(wp) = sb->nMin;
        if (lp) *reinterpret_cast<LPINT>(lp) = sb->nMax;
        return 0;
    }
    case SBM_ENABLE_ARROWS: {  // nonzero when the arrows' state changed
        ScrollBar* sb = Bar(w, SB_CTL);
        UINT arrows = static_cast<UINT>(wp) & ESB_DISABLE_BOTH;
        if (sb->arrowsDisabled == arrows) return FALSE;
        sb->arrowsDisabled = arrows;
        RedrawBar(w, SB_CTL);
        return TRUE;
    }
    case SBM_SETSCROLLINFO: return SetInfo(h, SB_CTL, reinterpret_cast<const SCROLLINFO*>(lp), static_cast<BOOL>(wp));
    case SBM_GETSCROLLINFO: return GetInfo(h, SB_CTL, reinterpret_cast<SCROLLINFO*>(lp));
    default: break;
    }
    return DefWindowProcA(h, msg, wp, lp);
}

void RegisterScrollBarClass() {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS;
    wc.lpfnWndProc = ScrollBarCtlProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_SCROLLBAR;
    RegisterClassA(&wc);
}

// The class is there as soon as the library is loaded, like the other
// system control classes.
struct ScrollBarClassLoader {
    ScrollBarClassLoader() { RegisterScrollBarClass(); }
} g_scrollBarClassLoader;

}  // namespace

}  // namespace vt::user

using namespace vt::user;

void VtSetPendingScrollBars(HWND h, VtPendingScrollBarsProc pfnUpdate, void* ctx) {
    Window* w = W(h);
    if (!w) return;
    w->pendingBars = pfnUpdate;
    w->pendingBarsCtx = pfnUpdate != nullptr ? ctx : nullptr;
}

int SetScrollInfo(HWND h, int bar, LPCSCROLLINFO si, BOOL redraw) {
    if (!si) return 0;
    if (bar == SB_CTL) return static_cast<int>(SendMessageA(h, SBM_SETSCROLLINFO, redraw, (LPARAM)si));
    return SetInfo(h, bar, si, redraw);
}

BOOL GetScrollInfo(HWND h, int bar, LPSCROLLINFO si) {
    if (!si) return FALSE;
    if (bar == SB_CTL) return SendMessageA(h, SBM_GETSCROLLINFO, 0, (LPARAM)si) != 0;
    return GetInfo(h, bar, si);
}

int SetScrollPos(HWND h, int bar, int pos, BOOL redraw) {
    if (bar == SB_CTL) return static_cast<int>(SendMessageA(h, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
    int old = GetScrollPos(h, bar);
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(h, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND h, int bar) {
    if (bar == SB_CTL) return static_cast<int>(SendMessageA(h, SBM_GETPOS, 0, 0));
    Window* w = W(h);
    ScrollBar* sb = w ? Bar(w, bar) : nullptr;
    return sb ? sb->nPos : 0;
}

BOOL SetScrollRange(HWND h, int bar, int lo, int hi, BOOL redraw) {
    if (!W(h)) return FALSE;
    if (bar == SB_CTL) {
        SendMessageA(h, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(lo), hi);
        return TRUE;
    }
    SCROLLINFO si{sizeof si, SIF_RANGE, lo, hi, 0, 0, 0};
    SetScrollInfo(h, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND h, int bar, LPINT lo, LPINT hi) {
    if (bar == SB_CTL) {
        if (!W(h)) return FALSE;
        SendMessageA(h, SBM_GETRANGE, (WPARAM)lo, (LPARAM)hi);
        return TRUE;
    }
    Window* w = W(h);
    ScrollBar* sb = w ? Bar(w, bar) : nullptr;
    if (!sb) return FALSE;
    if (lo) *lo = sb->nMin;
    if (hi) *hi = sb->nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND h, int bar, BOOL show) {
    Window* w = W(h);
    if (!w) return FALSE;
    if (bar == SB_CTL) return ShowWindow(h, show ? SW_SHOW : SW_HIDE), TRUE;
    DWORD bits = bar == SB_BOTH ? (WS_VSCROLL | WS_HSCROLL) : bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    DWORD style = show ? (w->style | bits) : (w->style & ~bits);
    if (style == w->style) return TRUE;
    w->style = style;
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL EnableScrollBar(HWND h, UINT bar, UINT arrows) {
    if (bar == SB_CTL) return SendMessageA(h, SBM_ENABLE_ARROWS, arrows, 0) != 0;
    Window* w = W(h);
    if (!w) return FALSE;
    bool changed = false;
    for (int b : {SB_HORZ, SB_VERT}) {
        if (bar != SB_BOTH && static_cast<int>(bar) != b) continue;
        ScrollBar* sb = Bar(w, b);
        if (sb->arrowsDisabled != arrows) changed = true;
        sb->arrowsDisabled = arrows;
    }
    if (changed) RedrawFrame(w);
    return changed;
}
