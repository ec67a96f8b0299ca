// user_scroll.cpp - the scroll bars a window draws in its non-client area
// for WS_VSCROLL / WS_HSCROLL: their state (SetScrollInfo and friends), their
// geometry, their drawing in the classic look and their mouse handling.
//
// A press on a bar (WM_NCLBUTTONDOWN with HTVSCROLL / HTHSCROLL reaching
// DefWindowProc) starts tracking: arrows and page areas send SB_LINE* /
// SB_PAGE* at once; on the thumb, moves send SB_THUMBTRACK with the dragged
// position. The release sends SB_THUMBPOSITION (thumb only) and
// SB_ENDSCROLL. Tracking holds the mouse capture and takes the mouse
// messages before they are routed (user_input.cpp). Holding an arrow or a
// page area repeats its code (after 400 ms, then every 100 ms) while the
// pointer stays on that part.
#include "user_internal.h"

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

RECT BarScreenRect(Window* w, int bar) {
    RECT r = ScrollBarRect(w, bar);
    RECT wr = WindowRectScreen(w);
    return Offset(r, wr.left, wr.top);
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
    bool vert = s.track.bar == SB_VERT;
    ScrollBar& sb = *Bar(w, s.track.bar);
    RECT rc = BarScreenRect(w, s.track.bar);
    if (!Contains(rc, s.cursor)) return;
    if (PartAt(Measure(sb, rc, vert, sb.nPos), Along(rc, vert, s.cursor)) != s.track.part) return;
    Send(h, vert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(s.track.part, 0), 0);
}

}  // namespace

void DrawScrollBar(HDC dc, Window* w, int bar, const RECT& rc) {
    ScrollBar& sb = *Bar(w, bar);
    bool vert = bar == SB_VERT;
    WindowState& s = S();
    bool tracking = s.track.hwnd == w->hwnd && s.track.bar == bar;
    int pos = tracking && s.track.part == SB_THUMBTRACK ? sb.nTrackPos : sb.nPos;
    Geometry g = Measure(sb, rc, vert, pos);
    bool off = sb.disabled || !Scrollable(sb) || (w->style & WS_DISABLED);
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
    if (!Empty(shaft)) FillRect(dc, &shaft, ShaftBrush());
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

bool ScrollBarPress(Window* w, int hit, POINT screen) {
    int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
    bool vert = bar == SB_VERT;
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
    RedrawFrame(w);
    if (part != SB_THUMBTRACK) {
        SetTimer(h, kRepeatTimer, 400, RepeatScroll);
        Send(h, vert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(part, 0), 0);
    }
    return true;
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
    bool vert = t.bar == SB_VERT;
    UINT wm = vert ? WM_VSCROLL : WM_HSCROLL;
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
                RedrawFrame(w);
                Send(h, wm, MAKEWPARAM(SB_THUMBTRACK, pos), 0);
            }
        }
        return true;
    }
    if (msg == WM_LBUTTONUP) {
        int pos = sb.nTrackPos;
        s.track.hwnd = nullptr;
        KillTimer(h, kRepeatTimer);
        if (s.capture == h) ReleaseCapture();
        if ((w = W(h))) RedrawFrame(w);
        if (t.part == SB_THUMBTRACK) Send(h, wm, MAKEWPARAM(SB_THUMBPOSITION, pos), 0);
        Send(h, wm, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
        return true;
    }
    return true;  // other buttons are ignored while a bar is held
}

static void SyncVisibility(Window* w, int bar, const SCROLLINFO* si) {
    ScrollBar& sb = *Bar(w, bar);
    DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    if (!(si->fMask & (SIF_RANGE | SIF_PAGE))) return;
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

}  // namespace vt::user

using namespace vt::user;

int SetScrollInfo(HWND h, int bar, LPCSCROLLINFO si, BOOL redraw) {
    if (!si) return 0;
    if (bar == SB_CTL) return static_cast<int>(SendMessageA(h, SBM_SETSCROLLINFO, redraw, (LPARAM)si));
    Window* w = W(h);
    ScrollBar* sb = w ? Bar(w, bar) : nullptr;
    if (!sb) return 0;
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
    if (redraw && (w = W(h))) RedrawFrame(w);
    return pos;
}

BOOL GetScrollInfo(HWND h, int bar, LPSCROLLINFO si) {
    if (!si) return FALSE;
    if (bar == SB_CTL) return SendMessageA(h, SBM_GETSCROLLINFO, 0, (LPARAM)si) != 0;
    Window* w = W(h);
    ScrollBar* sb = w ? Bar(w, bar) : nullptr;
    if (!sb) return FALSE;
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
    if (bar == SB_CTL) return SendMessageA(h, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(lo), hi) != 0 || TRUE;
    SCROLLINFO si{sizeof si, SIF_RANGE, lo, hi, 0, 0, 0};
    return W(h) && (SetScrollInfo(h, bar, &si, redraw), TRUE);
}

BOOL GetScrollRange(HWND h, int bar, LPINT lo, LPINT hi) {
    if (bar == SB_CTL) {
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
