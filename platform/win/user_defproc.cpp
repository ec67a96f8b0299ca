// user_defproc.cpp - DefWindowProc, the non-client area (frame, caption,
// edges and scroll-bar places: WM_NCCALCSIZE, WM_NCHITTEST, WM_NCPAINT),
// GetSystemMetrics and SystemParametersInfo.
//
// Non-client layout (classic look), outside in: the frame (WS_THICKFRAME 4
// px, WS_DLGFRAME / WS_EX_DLGMODALFRAME 3 px, WS_BORDER 1 px, plus 1 px for
// WS_EX_STATICEDGE), the caption when (style & WS_CAPTION) == WS_CAPTION,
// then WS_EX_CLIENTEDGE (2 px sunken), then the scroll bars (16 px).
#include "user_internal.h"
#include "vt_fixme.h"

#include <cstring>

#ifndef DFCS_CAPTIONCLOSE
#define DFCS_CAPTIONCLOSE 0x0000
#endif

namespace vt::user {

// One frame kind wins, in the order thick, dialog, thin border. WS_CAPTION contains both WS_BORDER
// and WS_DLGFRAME, so a captioned window without WS_THICKFRAME gets 3 px, and with it 4 px.
// NcPaint draws by the same precedence, so the two must change together.
static int FrameWidth(DWORD style, DWORD ex) {
    int f = 0;
    if (style & WS_THICKFRAME) f = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) f = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER) f = GetSystemMetrics(SM_CXBORDER);
    // The static edge counts only where no thick or dialog frame is present. WS_BORDER with
    // WS_EX_STATICEDGE gives 1 + 1 = 2, which matches the two rings NcPaint draws for that pair.
    if ((ex & WS_EX_STATICEDGE) && !(style & (WS_THICKFRAME | WS_DLGFRAME)) && !(ex & WS_EX_DLGMODALFRAME)) f += 1;
    return f;
}

static int CaptionHeight(DWORD style, DWORD ex) {
    // WS_CAPTION is two bits, so the whole mask is compared; a plain WS_BORDER window would
    // otherwise pass as captioned.
    if ((style & WS_CAPTION) != WS_CAPTION) return 0;
    return GetSystemMetrics((ex & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

// Splits the non-client thickness into an outer part (frame and caption) and an inner part (client
// edge and scroll bars). The RECTs hold a thickness per side, not positions. A captioned
// WS_THICKFRAME window with WS_VSCROLL and WS_EX_CLIENTEDGE gives outer {4, 23, 4, 4} and inner
// {2, 2, 18, 2}.
void NcInsets(DWORD style, DWORD ex, RECT* outer, RECT* inner) {
    int f = FrameWidth(style, ex);
    *outer = RECT{f, f + CaptionHeight(style, ex), f, f};
    int e = (ex & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0;
    *inner = RECT{e, e, e, e};
    if (style & WS_VSCROLL) {
        if (ex & WS_EX_LEFTSCROLLBAR) inner->left += GetSystemMetrics(SM_CXVSCROLL);
        else inner->right += GetSystemMetrics(SM_CXVSCROLL);
    }
    if (style & WS_HSCROLL) inner->bottom += GetSystemMetrics(SM_CYHSCROLL);
}

// Shrinks a window rectangle by both sets of insets and keeps its coordinate system. With the
// insets {4, 23, 4, 4} and {2, 2, 18, 2}, a window {0, 0, 200, 100} gets the client area {6, 25,
// 178, 94}.
static RECT ClientFromWindow(const RECT& rw, DWORD style, DWORD ex) {
    // A minimized window gets an empty client area at its top-left corner, whatever its frame
    // styles are.
    if (style & WS_MINIMIZE) return RECT{rw.left, rw.top, rw.left, rw.top};
    RECT o, i;
    NcInsets(style, ex, &o, &i);
    RECT c{rw.left + o.left + i.left, rw.top + o.top + i.top, rw.right - o.right - i.right,
           rw.bottom - o.bottom - i.bottom};
    // A window too small for its frame keeps an empty client area inside the frame.
    if (c.right < c.left) c.right = c.left = std::min(c.left, rw.right);
    if (c.bottom < c.top) c.bottom = c.top = std::min(c.top, rw.bottom);
    return c;
}

// In window coordinates.
static RECT ClientInWindow(const Window* w) {
    // The subtraction works only while rcClient and rcWindow are kept in the same coordinate
    // system.
    return Offset(w->rcClient, -w->rcWindow.left, -w->rcWindow.top);
}

// The bars lie just outside the client rectangle, in the space NcInsets reserved. For a 200 px
// wide window whose client area ends at 178, the vertical bar covers 178 to 194, leaving 2 px of
// client edge and 4 px of frame. A bar the style lacks yields an empty rectangle, which NcPaint
// takes as "do not draw".
RECT ScrollBarRect(Window* w, int bar) {
    RECT c = ClientInWindow(w);
    int t = GetSystemMetrics(SM_CXVSCROLL);
    if (bar == SB_VERT && (w->style & WS_VSCROLL)) {
        if (w->exStyle & WS_EX_LEFTSCROLLBAR) return RECT{c.left - t, c.top, c.left, c.bottom};
        return RECT{c.right, c.top, c.right + t, c.bottom};
    }
    if (bar == SB_HORZ && (w->style & WS_HSCROLL)) return RECT{c.left, c.bottom, c.right, c.bottom + t};
    return RECT{0, 0, 0, 0};
}

// Places the button 2 px in from the frame at the top and right. A 19 px caption gives a button 16
// wide and 14 high; with a 4 px frame on a 200 px wide window that is {178, 6, 194, 20}. Painting
// and hit testing both use this rectangle, so the visible button and the clickable one agree.
static RECT CloseButtonRect(const Window* w) {
    int f = FrameWidth(w->style, w->exStyle);
    int ch = CaptionHeight(w->style, w->exStyle);
    int width = w->rcWindow.right - w->rcWindow.left;
    int bh = ch - 5, bw = bh + 2;
    return RECT{width - f - 2 - bw, f + 2, width - f - 2, f + 2 + bh};
}

// Takes a screen point, converts it to window coordinates and tests the client area and scroll
// bars first, then the frame, then the caption. The later tests rely on the earlier ones having
// returned: the caption test checks only p.y because the frame columns beside it are already
// excluded.
int NcHitTest(Window* w, POINT screen) {
    RECT wr = WindowRectScreen(w);
    if (!Contains(wr, screen)) return HTNOWHERE;
    POINT p{screen.x - wr.left, screen.y - wr.top};
    int width = wr.right - wr.left, height = wr.bottom - wr.top;
    RECT c = ClientInWindow(w);
    if (Contains(c, p)) return HTCLIENT;
    if (Contains(ScrollBarRect(w, SB_VERT), p)) return HTVSCROLL;
    if (Contains(ScrollBarRect(w, SB_HORZ), p)) return HTHSCROLL;
    int f = FrameWidth(w->style, w->exStyle);
    bool inFrame = p.x < f || p.y < f || p.x >= width - f || p.y >= height - f;
    if (inFrame) {
        // Without a sizing frame there are no edges to drag, so the whole frame answers HTBORDER.
        if (!(w->style & WS_THICKFRAME)) return HTBORDER;
        // A corner reaches 19 px along each side although the frame is only 4 px thick, which
        // makes diagonal sizing easier to hit. In a window 100 px high, the point (2, 10) is
        // HTTOPLEFT while (2, 50) is HTLEFT.
        int corner = GetSystemMetrics(SM_CYCAPTION);
        bool left = p.x < corner, right = p.x >= width - corner, top = p.y < corner, bottom = p.y >= height - corner;
        if (p.x < f) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
        if (p.x >= width - f) return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
        if (p.y < f) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    }
    int ch = CaptionHeight(w->style, w->exStyle);
    if (ch && p.y < f + ch) {
        // The close button counts only with WS_SYSMENU, the same condition under which NcPaint
        // draws it.
        if ((w->style & WS_SYSMENU) && Contains(CloseButtonRect(w), p)) return HTCLOSE;
        return HTCAPTION;
    }
    // Where both bars are present they leave a square between their ends that belongs to neither.
    // In a sizable window it acts as the bottom-right sizing corner.
    if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL)) {
        RECT v = ScrollBarRect(w, SB_VERT), hz = ScrollBarRect(w, SB_HORZ);
        RECT box{v.left, hz.top, v.right, hz.bottom};
        if (Contains(box, p)) return (w->style & WS_THICKFRAME) ? HTBOTTOMRIGHT : HTGROWBOX;
    }
    return HTBORDER;  // client edge or static edge
}

static HFONT CaptionFont() {
    // Created on the first call and then shared by all captions, so callers must select it out
    // again but not delete it. The negative height asks for a character height of 12 px rather
    // than a cell height.
    static HFONT font = CreateFontA(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "新細明體");
    return font;
}

static void FillBand(HDC dc, const RECT& outer, int width, HBRUSH br) {
    if (width <= 0) return;
    // The top and bottom strips span the full width and the side strips fit between them, so no
    // pixel is filled twice. For width 2 on a 200 x 100 rectangle the sides run from row 2 to row
    // 98.
    RECT r[4] = {{outer.left, outer.top, outer.right, outer.top + width},
                 {outer.left, outer.bottom - width, outer.right, outer.bottom},
                 {outer.left, outer.top + width, outer.left + width, outer.bottom - width},
                 {outer.right - width, outer.top + width, outer.right, outer.bottom - width}};
    for (RECT& x : r)
        if (!Empty(x)) FillRect(dc, &x, br);
}

// Paints from the outside in, shrinking r as each ring is drawn. The thickness removed here has to
// equal FrameWidth, because the client area, scroll bars and close button are placed from that
// value.
void NcPaint(Window* w) {
    if (!IsVisibleTree(w) || !IsTop(TopOf(w))) return;
    RECT c = ClientInWindow(w);
    int width = w->rcWindow.right - w->rcWindow.left, height = w->rcWindow.bottom - w->rcWindow.top;
    // The client area fills the window, so there is nothing to paint and no DC is taken.
    if (c.left == 0 && c.top == 0 && c.right == width && c.bottom == height) return;  // no frame
    HDC dc = FrameDC(w);
    if (!dc) return;
    RECT r{0, 0, width, height};
    DWORD st = w->style, ex = w->exStyle;
    int f = FrameWidth(st, ex);
    if ((st & (WS_THICKFRAME | WS_DLGFRAME)) || (ex & WS_EX_DLGMODALFRAME)) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // DrawEdge with BF_ADJUST has already drawn 2 px and moved r inward by as much. The
        // remainder is 2 px for a thick frame and 1 px for a dialog frame, so r ends up f px in on
        // each side.
        int rest = f - 2;
        FillBand(dc, r, rest, GetSysColorBrush((st & WS_THICKFRAME) ? (w->active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                                                                    : COLOR_BTNFACE));
        InflateRect(&r, -rest, -rest);
    } else if (st & WS_BORDER) {
        FillBand(dc, r, 1, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
        if (ex & WS_EX_STATICEDGE) {
            DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        }
    } else if (ex & WS_EX_STATICEDGE) {
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    }
    int ch = CaptionHeight(st, ex);
    if (ch) {
        bool active = w->active;
        // The colour band takes all but the last caption row; that row is painted in the button
        // face colour as a separator. A 19 px caption is 18 rows of band and one of line.
        RECT cap{r.left, r.top, r.right, r.top + ch - 1};
        FillRect(dc, &cap, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        RECT line{r.left, r.top + ch - 1, r.right, r.top + ch};
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNFACE));
        RECT text = cap;
        text.left += 3;
        if (st & WS_SYSMENU) {
            RECT b = CloseButtonRect(w);
            // The title ends 2 px before the button, so DT_END_ELLIPSIS shortens a long title
            // instead of letting it run beneath the glyph.
            text.right = b.left - 2;
            DrawFrameControl(dc, &b, DFC_BUTTON, DFCS_BUTTONPUSH);
            // The close glyph: two diagonals, two pixels wide.
            HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
            HGDIOBJ old = SelectObject(dc, pen);
            // For a 16 x 14 button s is 14 - 8 = 6, and the glyph starts 4 px in from the left and
            // top. LineTo leaves out its end point, so each stroke covers exactly 6 rows, and the
            // falling and rising strokes share the same columns. The second pass, one pixel to the
            // right, gives the width of two.
            int s = std::min(b.right - b.left, b.bottom - b.top) - 8;
            int x0 = b.left + (b.right - b.left - s) / 2 - 1, y0 = b.top + (b.bottom - b.top - s) / 2;
            for (int k = 0; k < 2; k++) {
                MoveToEx(dc, x0 + k, y0, nullptr);
                LineTo(dc, x0 + k + s, y0 + s);
                MoveToEx(dc, x0 + k + s - 1, y0, nullptr);
                LineTo(dc, x0 + k - 1, y0 + s);
            }
            // The old pen goes back first, because a pen still selected into a DC must not be
            // deleted.
            SelectObject(dc, old);
            DeleteObject(pen);
        }
        if (!w->text.empty()) {
            HGDIOBJ oldFont = SelectObject(dc, CaptionFont());
            SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
            SetBkMode(dc, TRANSPARENT);
            // DT_NOPREFIX shows an ampersand in the title as it is instead of underlining the next
            // letter.
            DrawTextA(dc, w->text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
            SelectObject(dc, oldFont);
        }
        r.top += ch;
    }
    if (ex & WS_EX_CLIENTEDGE) {
        // The sunken edge surrounds the client area together with its scroll bars, so the
        // rectangle grows by the bars before the 2 px of edge. A client area {6, 25, 178, 94} with
        // a vertical bar gives {4, 23, 196, 96}, which touches the inside of a 4 px frame and 19
        // px caption on a 200 x 100 window.
        RECT e = c;
        int t = GetSystemMetrics(SM_CXVSCROLL);
        if (st & WS_VSCROLL) {
            if (ex & WS_EX_LEFTSCROLLBAR) e.left -= t;
            else e.right += t;
        }
        if (st & WS_HSCROLL) e.bottom += GetSystemMetrics(SM_CYHSCROLL);
        InflateRect(&e, 2, 2);
        DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
    }
    RECT v = ScrollBarRect(w, SB_VERT), hz = ScrollBarRect(w, SB_HORZ);
    if (!Empty(v)) DrawScrollBar(dc, w, SB_VERT, v);
    if (!Empty(hz)) DrawScrollBar(dc, w, SB_HORZ, hz);
    // Neither scroll bar covers the square between their ends, so it is filled here.
    if (!Empty(v) && !Empty(hz)) {
        RECT box{v.left, hz.top, v.right, hz.bottom};
        FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    }
    ReleaseFrameDC(dc);
}

void RedrawFrame(Window* w) {
    // Paints at once through NcPaint, without sending WM_NCPAINT to the window procedure.
    if (IsVisibleTree(w)) NcPaint(w);
}

// Sets the text and background colours in the control's DC and returns the brush for its
// background. The brushes are system brushes, so the receiver must not delete them.
static LRESULT CtlColor(HDC dc, int kind) {
    bool white = kind == CTLCOLOR_EDIT || kind == CTLCOLOR_LISTBOX;
    if (kind == CTLCOLOR_SCROLLBAR) {
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        return (LRESULT)GetSysColorBrush(COLOR_SCROLLBAR);
    }
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(white ? COLOR_WINDOW : COLOR_3DFACE));
    return (LRESULT)GetSysColorBrush(white ? COLOR_WINDOW : COLOR_3DFACE);
}

}  // namespace vt::user

using namespace vt::user;

// Default handling often works by sending a further message, which lets a window procedure step in
// at each stage. Such a Send can run code that destroys the window, so w must be looked up again
// before it is used after one. An unknown handle and an unlisted message both return 0.
LRESULT DefWindowProcA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = W(h);
    if (!w) return 0;
    WindowState& s = S();
    // A window whose parent is the desktop counts as top-level here, even with WS_CHILD, so
    // messages are not passed up to the desktop.
    bool child = (w->style & WS_CHILD) && w->parent && !w->parent->isDesktop;
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        // The name may be an integer resource ID packed into the pointer, which must not be read
        // as a string.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        // With a nonzero wParam, lParam points to NCCALCSIZE_PARAMS; otherwise it points to a
        // single RECT. In both cases the window rectangle comes in and is overwritten with the
        // client rectangle.
        RECT* r = wp ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : reinterpret_cast<RECT*>(lp);
        if (r) *r = ClientFromWindow(*r, w->style, w->exStyle);
        return 0;
    }
    case WM_NCHITTEST: return NcHitTest(w, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    case WM_NCPAINT: NcPaint(w); return 0;
    case WM_NCACTIVATE:
        // The flag is stored before the redraw because NcPaint picks the caption and border
        // colours from it.
        w->active = wp != 0;
        if (CaptionHeight(w->style, w->exStyle)) RedrawFrame(w);
        return TRUE;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if (wp == HTVSCROLL || wp == HTHSCROLL) ScrollBarPress(w, static_cast<int>(wp), pt);
        else if (wp == HTCLOSE) Send(h, WM_SYSCOMMAND, SC_CLOSE, lp);
        else if (wp == HTCAPTION || (wp >= HTSIZEFIRST && wp <= HTSIZELAST)) {
            // A press on the caption or sizing frame activates the top-level window, unless it is
            // already the active one.
            if (Window* top = TopOf(w); IsTop(top) && s.active != top->hwnd) ActivateWindow(top, WA_CLICKACTIVE);
        }
        return 0;
    }
    case WM_SYSCOMMAND:
        // The low four bits of a system command are reserved for the system's own use, so they are
        // masked off before comparing.
        switch (wp & 0xFFF0) {
        case SC_CLOSE: Send(h, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(h, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(h, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(h, SW_RESTORE); break;
        }
        return 0;
    // The window may be gone after this call, so nothing reads w afterwards.
    case WM_CLOSE: DestroyWindow(h); return 0;
    case WM_SETTEXT:
        w->text = lp ? reinterpret_cast<const char*>(lp) : "";
        if (CaptionHeight(w->style, w->exStyle)) RedrawFrame(w);
        return TRUE;
    case WM_GETTEXT: {
        if (!wp || !lp) return 0;
        char* buf = reinterpret_cast<char*>(lp);
        // The buffer size in wParam includes the terminator. For the text "Hello" and a size of 4,
        // three characters and a zero are written and 3 is returned. Size 0 was refused above, as
        // subtracting 1 from it would wrap to a huge count.
        size_t n = std::min(w->text.size(), static_cast<size_t>(wp) - 1);
        std::memcpy(buf, w->text.data(), n);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
        // Nothing is drawn, but BeginPaint validates the update region; without it the window
        // would keep receiving WM_PAINT.
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH br = w->cls ? w->cls->wc.hbrBackground : nullptr;
        if (!br || !wp) return 0;
        uintptr_t v = reinterpret_cast<uintptr_t>(br);
        // A class may give a system colour index plus 1 in place of a real brush. COLOR_WINDOW + 1
        // arrives as 6 and becomes index 5. The added 1 keeps colour index 0 apart from a null
        // brush, which returned 0 above to say that nothing was erased.
        if (v <= COLOR_MENUBAR + 1) br = GetSysColorBrush(static_cast<int>(v) - 1);
        RECT rc;
        GetClientRect(h, &rc);
        FillRect(reinterpret_cast<HDC>(wp), &rc, br);
        return 1;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
        if (!pos) return 0;
        // WM_MOVE and WM_SIZE come from here, so a window procedure that handles
        // WM_WINDOWPOSCHANGED without passing it on does not get them from this path.
        if (!(pos->flags & SWP_NOCLIENTMOVE)) Send(h, WM_MOVE, 0, MAKELPARAM(w->rcClient.left, w->rcClient.top));
        // The WM_MOVE handler may have destroyed the window, so it is looked up again before its
        // size is read.
        if (!(w = W(h))) return 0;
        if (!(pos->flags & SWP_NOCLIENTSIZE)) {
            WPARAM type = (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
            Send(h, WM_SIZE, type, MAKELPARAM(w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top));
        }
        return 0;
    }
    case WM_GETMINMAXINFO: {
        auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
        if (mmi) {
            // This is the same 1920 x 1080 that GetSystemMetrics and SPI_GETWORKAREA report;
            // change them together.
            mmi->ptMaxSize = POINT{1920, 1080};
            mmi->ptMaxPosition = POINT{0, 0};
            mmi->ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
            mmi->ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
        }
        return 0;
    }
    case WM_ACTIVATE:
        // A nonzero high word means the window is minimized, and then it does not take the focus.
        if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp)) SetFocus(h);
        return 0;
    case WM_MOUSEACTIVATE:
        if (child) {
            // The parent is asked first, and a nonzero answer from it decides; otherwise the
            // window is activated.
            LRESULT r = Send(w->parent->hwnd, WM_MOUSEACTIVATE, wp, lp);
            if (r) return r;
        }
        return MA_ACTIVATE;
    case WM_SETCURSOR: {
        if (child) {
            // Parents get the first say on the cursor; a nonzero answer ends the search. The
            // window is then looked up again, since the parent's handler may have destroyed it.
            if (Send(w->parent->hwnd, WM_SETCURSOR, wp, lp)) return TRUE;
            if (!(w = W(h))) return FALSE;
        }
        // The cast restores the sign: HTERROR is -2, but LOWORD alone would give 65534 and the
        // test below would miss it.
        int ht = static_cast<short>(LOWORD(lp));
        if (ht == HTCLIENT) {
            HCURSOR cur = w->cls ? w->cls->wc.hCursor : nullptr;
            if (cur) {
                SetCursor(cur);
                return TRUE;
            }
            return FALSE;
        }
        if (ht == HTERROR) {
            if (HIWORD(lp) == WM_LBUTTONDOWN) MessageBeep(0);
            return FALSE;
        }
        LPCSTR shape = IDC_ARROW;
        switch (ht) {
        case HTLEFT:
        case HTRIGHT: shape = IDC_SIZEWE; break;
        case HTTOP:
        case HTBOTTOM: shape = IDC_SIZENS; break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
        }
        SetCursor(LoadCursorA(nullptr, shape));
        return TRUE;
    }
    case WM_RBUTTONUP: {
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // WM_RBUTTONUP carries client coordinates while WM_CONTEXTMENU expects screen coordinates.
        ClientToScreen(h, &pt);
        Send(h, WM_CONTEXTMENU, (WPARAM)h, MAKELPARAM(pt.x, pt.y));
        return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        // Each child that leaves the message to this default hands it to its parent, so it climbs
        // until a window handles it or a top-level window returns 0.
        if (child) return Send(w->parent->hwnd, msg, wp, lp);
        return 0;
    case WM_CANCELMODE:
        // Tracking and capture are dropped only if this window holds them; another window's are
        // left alone.
        if (s.track.hwnd == h) s.track.hwnd = nullptr;
        if (s.capture == h) ReleaseCapture();
        return 0;
    case WM_SETREDRAW:
        // Only the style bit changes; nothing is repainted here, so the sender has to invalidate
        // the window after turning redraw back on.
        if (wp) w->style |= WS_VISIBLE;
        else w->style &= ~WS_VISIBLE;
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    // The messages are numbered consecutively in the order of the CTLCOLOR_ constants, so
    // WM_CTLCOLOREDIT minus the base gives 1, which is CTLCOLOR_EDIT.
    case WM_CTLCOLORSTATIC: return CtlColor(reinterpret_cast<HDC>(wp), static_cast<int>(msg - WM_CTLCOLORMSGBOX));
    case WM_QUERYENDSESSION: return TRUE;
    case WM_NOTIFYFORMAT: return 1;  // NFR_ANSI
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam is set while Alt is held. The command goes to the top-level window, so
        // Alt+F4 in a focused child closes the whole window.
        if (wp == VK_F4 && (lp & (1 << 29))) Send(TopOf(w)->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        // Alt shows the keyboard cues, as it does on Win32.
        else if (wp == VK_MENU) Send(h, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL | UISF_HIDEFOCUS), 0);
        return 0;
    // Keyboard cues: a change is asked of the top-level window (children
    // pass it up); when it changes anything the top-level window tells its
    // whole tree with WM_UPDATEUISTATE.
    case WM_CHANGEUISTATE: {
        WORD action = LOWORD(wp), flags = HIWORD(wp) & (UISF_HIDEFOCUS | UISF_HIDEACCEL | UISF_ACTIVE);
        if (action != UIS_SET && action != UIS_CLEAR && action != UIS_INITIALIZE) return 0;
        if ((w->style & WS_CHILD) && w->parent && !w->parent->isDesktop) {
            Send(w->parent->hwnd, WM_CHANGEUISTATE, wp, lp);
            return 0;
        }
        // With both hide flags set (3), clearing UISF_HIDEACCEL (2) gives 1, which differs and
        // starts the update. A second identical request gives 1 again and sends nothing. The new
        // state is stored by WM_UPDATEUISTATE, not here.
        WORD next = action == UIS_CLEAR ? (WORD)(w->uiState & ~flags) : (WORD)(w->uiState | flags);
        if (next != w->uiState) Send(h, WM_UPDATEUISTATE, wp, lp);
        return 0;
    }
    case WM_UPDATEUISTATE: {
        WORD action = LOWORD(wp), flags = HIWORD(wp) & (UISF_HIDEFOCUS | UISF_HIDEACCEL | UISF_ACTIVE);
        if (action == UIS_CLEAR) w->uiState &= (WORD)~flags;
        else if (action == UIS_SET || action == UIS_INITIALIZE) w->uiState |= flags;
        // The handles are copied first because a child's handler may create or destroy windows and
        // so change w->children during the loop. W(k) then skips those that are gone.
        std::vector<HWND> kids;
        for (Window* c : w->children) kids.push_back(c->hwnd);
        for (HWND k : kids)
            if (W(k)) Send(k, WM_UPDATEUISTATE, wp, lp);
        return 0;
    }
    case WM_QUERYUISTATE: return w->uiState;
    }
    return 0;
}

// Fixed values stand in for user settings. Frame layout, hit testing and painting all read their
// sizes from here, so a change moves client areas as well as pixels. An unlisted index returns 0,
// the same as a metric whose value is 0.
int GetSystemMetrics(int i) {
    switch (i) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXMAXIMIZED: return 1920;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
    case SM_CYMAXIMIZED: return 1080;
    // The full-screen client height is the screen less one 19 px caption, 1061.
    case SM_CYFULLSCREEN: return 1080 - 19;
    case SM_CXMAXTRACK: return 1920 + 12;
    case SM_CYMAXTRACK: return 1080 + 12;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CXHTHUMB:
    case SM_CYVTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CYSMCAPTION: return 15;
    case SM_CYMENU:
    case SM_CYMENUSIZE:
    case SM_CXMENUSIZE: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER: return 1;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXSMSIZE: return 12;
    case SM_CYSMSIZE: return 14;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 24;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_DBCSENABLED:
    case SM_CMONITORS: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CYKANJIWINDOW:
    case SM_DEBUG:
    case SM_SWAPBUTTON:
    case SM_MENUDROPALIGNMENT:
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN: return 0;
    }
    return 0;
}

// Answers a handful of queries with constants and ignores the two unnamed arguments. The caller's
// pointer must match the type written for that action; a null pointer returns FALSE.
BOOL SystemParametersInfoA(UINT action, UINT, LPVOID pv, UINT) {
    switch (action) {
    case SPI_GETWORKAREA:
        if (!pv) return FALSE;
        *static_cast<RECT*>(pv) = RECT{0, 0, 1920, 1080};
        return TRUE;
    case SPI_GETWHEELSCROLLLINES:
    case SPI_GETWHEELSCROLLCHARS:
        if (!pv) return FALSE;
        *static_cast<UINT*>(pv) = 3;
        return TRUE;
    case SPI_GETKEYBOARDDELAY:
        if (!pv) return FALSE;
        *static_cast<int*>(pv) = 1;
        return TRUE;
    case SPI_GETKEYBOARDSPEED:
        if (!pv) return FALSE;
        *static_cast<DWORD*>(pv) = 31;
        return TRUE;
    case SPI_GETMENUDROPALIGNMENT:
    case SPI_GETFLATMENU:
        if (!pv) return FALSE;
        *static_cast<BOOL*>(pv) = FALSE;
        return TRUE;
    case SPI_GETDRAGFULLWINDOWS:
        if (!pv) return FALSE;
        *static_cast<BOOL*>(pv) = TRUE;
        return TRUE;
    case SPI_GETFOCUSBORDERWIDTH:
    case SPI_GETFOCUSBORDERHEIGHT:
        if (!pv) return FALSE;
        *static_cast<UINT*>(pv) = 1;
        return TRUE;
    }
    // Any other action, including requests to change a setting, is logged and refused, and the
    // caller's buffer is left as it was.
    VtFixme("SystemParametersInfo: this parameter is not provided");
    return FALSE;
}
