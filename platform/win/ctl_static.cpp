// ctl_static.cpp - the "Static" class: text labels (left, centred, right,
// vertically centred, with or without prefix processing), etched lines,
// frames and rectangles, and bitmaps (SS_BITMAP with STM_SETIMAGE).
//
// Colours come from the parent's answer to WM_CTLCOLORSTATIC: the text and
// background colours and mode it leaves in the DC, and the brush it returns
// for the background. The stock null brush leaves the background unpainted,
// so the parent's drawing shows through.
#include "ctl_common.h"

namespace vt::ctl {
namespace {

struct StaticState {
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
};

StateMap<StaticState>& Statics() {
    static StateMap<StaticState> m;
    return m;
}

// The "black", "grey" and "white" of the rectangle and frame styles (0, 1,
// 2 in the order the styles come): the 3-D shadow colours.
HBRUSH ShadeBrush(DWORD shade) {
    return GetSysColorBrush(shade == 0 ? COLOR_3DDKSHADOW : shade == 1 ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
}

void Paint(HWND h, StaticState* st, HDC hdc) {
    DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
    DWORD type = style & SS_TYPEMASK;
    RECT rc;
    GetClientRect(h, &rc);
    switch (type) {
    case SS_ETCHEDHORZ: {
        RECT r{rc.left, rc.top, rc.right, rc.top + 2};
        DrawEdge(hdc, &r, EDGE_ETCHED, BF_TOP);
        return;
    }
    case SS_ETCHEDVERT: {
        RECT r{rc.left, rc.top, rc.left + 2, rc.bottom};
        DrawEdge(hdc, &r, EDGE_ETCHED, BF_LEFT);
        return;
    }
    case SS_ETCHEDFRAME:
        DrawEdge(hdc, &rc, EDGE_ETCHED, BF_RECT);
        return;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
        FillRect(hdc, &rc, ShadeBrush(type - SS_BLACKRECT));
        return;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
        FrameRect(hdc, &rc, ShadeBrush(type - SS_BLACKFRAME));
        return;
    default:
        break;
    }
    HBRUSH br = ControlColor(h, hdc, WM_CTLCOLORSTATIC);
    if (type == SS_BITMAP) {
        FillRect(hdc, &rc, br);
        BITMAP bm{};
        if (st->bitmap && GetObject(st->bitmap, sizeof bm, &bm)) {
            HDC mem = CreateCompatibleDC(hdc);
            HGDIOBJ old = SelectObject(mem, st->bitmap);
            int x = 0, y = 0;
            if (style & SS_CENTERIMAGE) {
                x = (rc.right - bm.bmWidth) / 2;
                y = (rc.bottom - bm.bmHeight) / 2;
            }
            BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        return;
    }
    FillRect(hdc, &rc, br);
    std::string text = WindowText(h);
    if (text.empty()) return;
    UINT fmt = DT_EXPANDTABS;
    if (type == SS_CENTER)
        fmt |= DT_CENTER | DT_WORDBREAK;
    else if (type == SS_RIGHT)
        fmt |= DT_RIGHT | DT_WORDBREAK;
    else if (type == SS_LEFT)
        fmt |= DT_LEFT | DT_WORDBREAK;
    else
        fmt |= DT_LEFT | DT_SINGLELINE;
    if (style & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
    if (style & SS_ENDELLIPSIS) fmt |= DT_END_ELLIPSIS;
    FontScope font(hdc, st->font);
    if (!IsWindowEnabled(h)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(hdc, text.c_str(), (int)text.size(), &rc, fmt);
}

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    StaticState* st = Statics().ForMessage(h, msg);
    if (!st) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
    case WM_NCDESTROY:
        Statics().Erase(h);
        return DefWindowProc(h, msg, wp, lp);
    case WM_SETFONT:
        return StoreFont(h, &st->font, wp, lp);
    case WM_GETFONT:
        return (LRESULT)st->font;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        return (GetWindowLong(h, GWL_STYLE) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
        if (GetWindowLong(h, GWL_STYLE) & SS_NOTIFY) NotifyParent(h, STN_CLICKED);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        return PaintWith(h, [&](HDC hdc) { Paint(h, st, hdc); });
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(h, msg, wp, lp);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case STM_SETIMAGE: {
        if (wp != IMAGE_BITMAP) return 0;
        HBITMAP old = st->bitmap;
        st->bitmap = (HBITMAP)lp;
        InvalidateRect(h, nullptr, TRUE);
        return (LRESULT)old;
    }
    case STM_GETIMAGE:
        return wp == IMAGE_BITMAP ? (LRESULT)st->bitmap : 0;
    default:
        break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

void RegisterStaticClass() { RegisterLibraryClass(WC_STATIC, StaticProc, CS_DBLCLKS | CS_PARENTDC); }

}  // namespace vt::ctl
