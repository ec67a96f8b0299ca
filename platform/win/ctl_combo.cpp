// ctl_combo.cpp - the "ComboBox" class (drop-down list) and its list window
// "ComboLBox".
//
// The combo is a selection field with a drop button. A click opens the list:
// a top-level popup window with its own surface, below the combo (above it
// when the screen has no room), as wide as the larger of the combo and the
// dropped width, as high as the combo's template height allows (the window
// itself keeps only the field's height, as on Win32), with a vertical
// scroll bar when the items do not fit. While the list is open it holds the
// mouse capture: a click on an item (or a press on the combo dragged onto an
// item and released) chooses it; a click anywhere else, Escape or the focus
// leaving the combo closes it without a change. Arrow keys move the
// highlight in the open list and Enter chooses; on the closed combo they
// change the selection directly.
//
// Notifications (WM_COMMAND with the control ID): CBN_DROPDOWN before the
// list opens; on a choice CBN_SELCHANGE (when the selection changed), then
// CBN_SELENDOK and CBN_CLOSEUP; on a cancel CBN_SELENDCANCEL and CBN_CLOSEUP;
// CBN_SELCHANGE for every keyboard change of the closed combo; CBN_SETFOCUS
// and CBN_KILLFOCUS.
//
// Sorted combos (CBS_SORT) insert by the order a sorted list has on a
// Traditional Chinese Windows system, as far as these lists need it:
// symbols before digits before letters, letters without regard to case,
// single-byte text before double-byte text, and Big5 characters by their
// code (for the common characters that is stroke-count order, the system's
// default Chinese sort). An item equal to existing ones goes after them.
#include "ctl_common.h"
#include "vt_fixme.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vt::ctl {
namespace {

struct Item {
    std::string text;
    ULONG_PTR data = 0;
};

struct ComboState {
    HFONT font = nullptr;
    std::vector<Item> items;
    int cursel = -1;
    int droppedWidth = 0;
    int itemHeight = 15;   // list items
    int fieldHeight = 15;  // the selection field's item height
    bool customItemHeight = false, customFieldHeight = false;
    int templateHeight = 0;  // window height asked for at creation: field plus list
    HWND list = nullptr;
    int hot = -1;
    int top = 0;
    bool focus = false;
    bool armed = false;  // the press that opened the list is still held
    bool closing = false;
};

StateMap<ComboState>& Combos() {
    static StateMap<ComboState> m;
    return m;
}

// Private message of the list window: take the mouse capture back.
const UINT kRecapture = WM_USER + 0x7F0;

// list window -> its combo
std::unordered_map<HWND, HWND>& ListOwners() {
    static std::unordered_map<HWND, HWND> m;
    return m;
}

int Rank(unsigned char c) {
    if (c >= '0' && c <= '9') return 1;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return 2;
    if (c >= 0x80) return 3;
    return 0;
}

unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : c; }

// The sort order of sorted lists (see the file comment); ignoring case.
int CompareItems(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        unsigned char ca = (unsigned char)a[i], cb = (unsigned char)b[j];
        int ra = Rank(ca), rb = Rank(cb);
        if (ra != rb) return ra < rb ? -1 : 1;
        if (ra == 3) {
            unsigned wa = ca << 8, wb = cb << 8;
            if (IsLead(ca) && i + 1 < a.size()) wa |= (unsigned char)a[++i];
            if (IsLead(cb) && j + 1 < b.size()) wb |= (unsigned char)b[++j];
            if (wa != wb) return wa < wb ? -1 : 1;
        } else {
            unsigned char fa = Fold(ca), fb = Fold(cb);
            if (fa != fb) return fa < fb ? -1 : 1;
        }
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

bool PrefixMatch(const std::string& item, const std::string& prefix) {
    if (prefix.size() > item.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Fold((unsigned char)item[i]) != Fold((unsigned char)prefix[i])) return false;
    return true;
}

int FindString(ComboState* st, int after, const char* s, bool exact) {
    int n = (int)st->items.size();
    if (!s || !n) return CB_ERR;
    std::string key(s);
    int start = (after < 0 || after >= n) ? 0 : after + 1;
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        const std::string& t = st->items[(size_t)i].text;
        if (exact ? (t.size() == key.size() && PrefixMatch(t, key)) : PrefixMatch(t, key)) return i;
    }
    return CB_ERR;
}

DWORD StyleOf(HWND h) { return (DWORD)GetWindowLong(h, GWL_STYLE); }

void MeasureFont(HWND h, ComboState* st) {
    TEXTMETRICA tm{};
    {
        MeasureDC m(h, st->font);
        GetTextMetrics(m.dc(), &tm);
    }
    // A list row leaves one clear pixel above and below the font's cell:
    // the Ming faces have no internal leading, their glyphs fill the cell,
    // and a row only as tall as the cell cuts their last ink row.
    if (!st->customItemHeight) st->itemHeight = std::max(1, (int)tm.tmHeight + 2);
    if (!st->customFieldHeight) st->fieldHeight = std::max(1, (int)tm.tmHeight + 2);
}

int WindowHeight(ComboState* st) { return st->fieldHeight + 6; }

void FitWindow(HWND h, ComboState* st) {
    RECT wr;
    GetWindowRect(h, &wr);
    if (wr.bottom - wr.top != WindowHeight(st))
        SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, WindowHeight(st),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int VisibleRows(ComboState* st, HWND list) {
    RECT rc;
    GetClientRect(list, &rc);
    return std::max(1, (int)(rc.bottom - rc.top) / st->itemHeight);
}

void UpdateListScroll(ComboState* st) {
    if (!st->list) return;
    int n = (int)st->items.size();
    int vis = VisibleRows(st, st->list);
    st->top = std::clamp(st->top, 0, std::max(0, n - vis));
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = n - 1;
    si.nPage = (UINT)vis;
    si.nPos = st->top;
    SetScrollInfo(st->list, SB_VERT, &si, TRUE);
}

void EnsureVisible(ComboState* st, int i) {
    if (!st->list || i < 0) return;
    int vis = VisibleRows(st, st->list);
    if (i < st->top) st->top = i;
    if (i >= st->top + vis) st->top = i - vis + 1;
    UpdateListScroll(st);
    InvalidateRect(st->list, nullptr, TRUE);
}

void CloseList(HWND h, ComboState* st, bool ok) {
    if (!st->list || st->closing) return;
    st->closing = true;
    HWND list = st->list;
    bool changed = false;
    if (ok && st->hot >= 0 && st->hot < (int)st->items.size() && st->hot != st->cursel) {
        st->cursel = st->hot;
        changed = true;
    }
    if (GetCapture() == list) ReleaseCapture();
    ListOwners().erase(list);
    st->list = nullptr;
    st->armed = false;
    DestroyWindow(list);
    st->closing = false;
    InvalidateRect(h, nullptr, TRUE);
    if (ok) {
        if (changed) NotifyParent(h, CBN_SELCHANGE);
        NotifyParent(h, CBN_SELENDOK);
    } else {
        NotifyParent(h, CBN_SELENDCANCEL);
    }
    NotifyParent(h, CBN_CLOSEUP);
}

void OpenList(HWND h, ComboState* st, bool byMouse) {
    if (st->list) return;
    NotifyParent(h, CBN_DROPDOWN);
    if (!(st = Combos().Get(h))) return;
    RECT wr;
    GetWindowRect(h, &wr);
    int width = std::max((int)(wr.right - wr.left), st->droppedWidth);
    int n = (int)st->items.size();
    int avail = std::max(st->itemHeight, st->templateHeight - (int)(wr.bottom - wr.top) - 2);
    int rows = std::max(1, std::min(n, avail / st->itemHeight));
    bool scroll = n > rows;
    int height = rows * st->itemHeight + 2;
    DWORD style = WS_POPUP | WS_BORDER | (scroll ? WS_VSCROLL : 0);
    HWND list = CreatePopup(VT_COMBOLIST_CLASS, style, wr.left, DropDownTop(wr, height), width, height, h);
    if (!list) return;
    ListOwners()[list] = h;
    st->list = list;
    st->hot = st->cursel;
    st->top = 0;
    st->armed = byMouse;
    UpdateListScroll(st);
    EnsureVisible(st, st->hot);
    ShowPopup(list);
    SetCapture(list);
    InvalidateRect(h, nullptr, TRUE);
}

// F4 and Alt+Up / Alt+Down: open the list, or close it choosing the
// highlighted item.
void ToggleByKey(HWND h, ComboState* st) {
    if (st->list)
        CloseList(h, st, true);
    else
        OpenList(h, st, false);
}

void SelectByKey(HWND h, ComboState* st, int index) {
    int n = (int)st->items.size();
    if (!n) return;
    index = std::clamp(index, 0, n - 1);
    if (st->list) {
        st->hot = index;
        EnsureVisible(st, index);
        return;
    }
    if (index == st->cursel) return;
    st->cursel = index;
    InvalidateRect(h, nullptr, TRUE);
    NotifyParent(h, CBN_SELCHANGE);
}

void PaintField(HWND h, ComboState* st, HDC hdc) {
    bool enabled = IsWindowEnabled(h) != 0;
    DropField f = PaintDropField(h, hdc, st->list != nullptr);
    RECT text{f.inner.left + 1, f.inner.top + 1, f.button.left - 1, f.inner.bottom - 1};
    FontScope font(hdc, st->font);
    SetBkMode(hdc, TRANSPARENT);
    if (st->focus && !st->list && enabled) {
        FillRect(hdc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else if (!enabled) {
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    }
    if (st->cursel >= 0 && st->cursel < (int)st->items.size()) {
        const std::string& s = st->items[(size_t)st->cursel].text;
        RECT tr = text;
        tr.left += 2;
        DrawText(hdc, s.c_str(), (int)s.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    }
    if (st->focus && !st->list && enabled && FocusCuesShown(h)) DrawFocusRect(hdc, &text);
}

int InsertAt(HWND h, ComboState* st, int index, const char* s) {
    try {
        Item it;
        it.text = s ? s : "";
        int n = (int)st->items.size();
        if (index < 0) {
            index = n;
            if (StyleOf(h) & CBS_SORT) {
                index = 0;
                while (index < n && CompareItems(st->items[(size_t)index].text, it.text) <= 0) ++index;
            }
        }
        if (index > n) return CB_ERR;
        st->items.insert(st->items.begin() + index, std::move(it));
        if (st->cursel >= index) ++st->cursel;
        if (st->list) {
            UpdateListScroll(st);
            InvalidateRect(st->list, nullptr, TRUE);
        }
        return index;
    } catch (const std::bad_alloc&) {
        NotifyParent(h, (UINT)CBN_ERRSPACE);
        return CB_ERRSPACE;
    }
}

LRESULT CALLBACK ComboProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    ComboState* st = Combos().ForMessage(h, msg);
    if (!st) return DefWindowProc(h, msg, wp, lp);
    int n = (int)st->items.size();
    auto valid = [&](WPARAM i) { return (int)(INT_PTR)wp >= 0 && (int)(INT_PTR)i < n; };
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = (CREATESTRUCTA*)lp;
        if (cs) st->templateHeight = cs->cy;
        // WS_VSCROLL / WS_HSCROLL belong to the list, not to the field.
        if (cs && (cs->style & (WS_VSCROLL | WS_HSCROLL)))
            SetWindowLong(h, GWL_STYLE, (LONG)(cs->style & ~(WS_VSCROLL | WS_HSCROLL)));
        if (cs && (cs->style & 3) != CBS_DROPDOWNLIST)
            VtFixme("ComboBox: only the drop-down list kind is built; other kinds behave as CBS_DROPDOWNLIST");
        return DefWindowProc(h, msg, wp, lp);
    }
    case WM_CREATE:
        MeasureFont(h, st);
        FitWindow(h, st);
        return 0;
    case WM_WINDOWPOSCHANGING: {
        // As on Win32, a height asked of a drop-down list combo is the height
        // with its list open: the field keeps its own height.
        auto* wpos = (WINDOWPOS*)lp;
        if (wpos && !(wpos->flags & SWP_NOSIZE) && wpos->cy != WindowHeight(st)) {
            st->templateHeight = wpos->cy;
            wpos->cy = WindowHeight(st);
        }
        return DefWindowProc(h, msg, wp, lp);
    }
    case WM_NCDESTROY:
        if (st->list) {
            HWND l = st->list;
            ListOwners().erase(l);
            st->list = nullptr;
            DestroyWindow(l);
        }
        Combos().Erase(h);
        return DefWindowProc(h, msg, wp, lp);
    case WM_SETFONT:
        st->font = (HFONT)wp;
        MeasureFont(h, st);
        FitWindow(h, st);
        if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return (LRESULT)st->font;
    case WM_GETDLGCODE:
        return DropDownDlgCode(st->list != nullptr, lp);
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        return PaintWith(h, [&](HDC hdc) { PaintField(h, st, hdc); });
    case WM_ENABLE:
        if (!wp) CloseList(h, st, false);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_UPDATEUISTATE:
        DefWindowProc(h, msg, wp, lp);
        if (st->focus) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        st->focus = true;
        InvalidateRect(h, nullptr, TRUE);
        NotifyParent(h, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (st->list && (HWND)wp != st->list) CloseList(h, st, false);
        if (!(st = Combos().Get(h))) return 0;
        st->focus = false;
        InvalidateRect(h, nullptr, TRUE);
        NotifyParent(h, CBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetFocus() != h) SetFocus(h);
        if (!(st = Combos().Get(h)) || GetFocus() != h) return 0;
        if (st->list)
            CloseList(h, st, false);
        else
            OpenList(h, st, true);
        return 0;
    case WM_MOUSEWHEEL:
        if (!st->list && n) {
            int d = GET_WHEEL_DELTA_WPARAM(wp);
            SelectByKey(h, st, (st->cursel < 0 ? 0 : st->cursel) + (d > 0 ? -1 : 1));
        }
        return 0;
    case WM_SYSKEYDOWN:
        if (wp == VK_DOWN || wp == VK_UP) {
            ToggleByKey(h, st);
            return 0;
        }
        return DefWindowProc(h, msg, wp, lp);
    case WM_KEYDOWN: {
        int cur = st->list ? st->hot : st->cursel;
        int page = st->list ? std::max(1, VisibleRows(st, st->list) - 1) : 1;
        switch (wp) {
        case VK_F4:
            ToggleByKey(h, st);
            return 0;
        case VK_UP:
        case VK_LEFT:
            SelectByKey(h, st, cur < 0 ? 0 : cur - 1);
            return 0;
        case VK_DOWN:
        case VK_RIGHT:
            SelectByKey(h, st, cur + 1);
            return 0;
        case VK_PRIOR:
            SelectByKey(h, st, cur - page);
            return 0;
        case VK_NEXT:
            SelectByKey(h, st, cur + page);
            return 0;
        case VK_HOME:
            SelectByKey(h, st, 0);
            return 0;
        case VK_END:
            SelectByKey(h, st, n - 1);
            return 0;
        case VK_RETURN:
            if (st->list) CloseList(h, st, true);
            return 0;
        case VK_ESCAPE:
            if (st->list) CloseList(h, st, false);
            return 0;
        default:
            return 0;
        }
    }
    case WM_CHAR: {
        unsigned char c = (unsigned char)wp;
        if (c < 0x20 || IsLead(c)) return 0;
        char key[2] = {(char)c, 0};
        int cur = st->list ? st->hot : st->cursel;
        int i = FindString(st, cur, key, false);
        if (i != CB_ERR) SelectByKey(h, st, i);
        return 0;
    }
    case WM_GETTEXT: {
        std::string s = st->cursel >= 0 ? st->items[(size_t)st->cursel].text : std::string();
        return CopyText((char*)lp, (int)wp, s.data(), (int)s.size());
    }
    case WM_GETTEXTLENGTH:
        return st->cursel >= 0 ? (LRESULT)st->items[(size_t)st->cursel].text.size() : 0;
    case WM_SETTEXT: {
        int i = FindString(st, -1, (const char*)lp, true);
        if (i == CB_ERR) return CB_ERR;
        st->cursel = i;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case CB_ADDSTRING:
        return InsertAt(h, st, -1, (const char*)lp);
    case CB_INSERTSTRING: {
        int i = (int)(INT_PTR)wp;
        return InsertAt(h, st, i < 0 ? n : i, (const char*)lp);
    }
    case CB_DELETESTRING: {
        int i = (int)(INT_PTR)wp;
        if (i < 0 || i >= n) return CB_ERR;
        st->items.erase(st->items.begin() + i);
        if (st->cursel == i)
            st->cursel = -1;
        else if (st->cursel > i)
            --st->cursel;
        if (st->hot >= (int)st->items.size()) st->hot = (int)st->items.size() - 1;
        if (st->list) UpdateListScroll(st);
        InvalidateRect(h, nullptr, TRUE);
        return (LRESULT)st->items.size();
    }
    case CB_RESETCONTENT:
        st->items.clear();
        st->cursel = -1;
        st->hot = -1;
        if (st->list) UpdateListScroll(st);
        InvalidateRect(h, nullptr, TRUE);
        return CB_OKAY;
    case CB_GETCOUNT:
        return n;
    case CB_GETCURSEL:
        return st->cursel;
    case CB_SETCURSEL: {
        int i = (int)(INT_PTR)wp;
        if (i < 0 || i >= n) {
            st->cursel = -1;
            InvalidateRect(h, nullptr, TRUE);
            return CB_ERR;
        }
        st->cursel = i;
        if (st->list) {
            st->hot = i;
            EnsureVisible(st, i);
        }
        InvalidateRect(h, nullptr, TRUE);
        return i;
    }
    case CB_SETITEMDATA:
        if (!valid(wp)) return CB_ERR;
        st->items[(size_t)wp].data = (ULONG_PTR)lp;
        return TRUE;
    case CB_GETITEMDATA:
        if (!valid(wp)) return CB_ERR;
        return (LRESULT)st->items[(size_t)wp].data;
    case CB_GETLBTEXT: {
        if (!valid(wp)) return CB_ERR;
        const std::string& s = st->items[(size_t)wp].text;
        if (lp) std::memcpy((char*)lp, s.c_str(), s.size() + 1);
        return (LRESULT)s.size();
    }
    case CB_GETLBTEXTLEN:
        if (!valid(wp)) return CB_ERR;
        return (LRESULT)st->items[(size_t)wp].text.size();
    case CB_FINDSTRING:
        return FindString(st, (int)(INT_PTR)wp, (const char*)lp, false);
    case CB_FINDSTRINGEXACT:
        return FindString(st, (int)(INT_PTR)wp, (const char*)lp, true);
    case CB_SELECTSTRING: {
        int i = FindString(st, (int)(INT_PTR)wp, (const char*)lp, false);
        if (i == CB_ERR) return CB_ERR;
        st->cursel = i;
        InvalidateRect(h, nullptr, TRUE);
        return i;
    }
    case CB_SETDROPPEDWIDTH: {
        st->droppedWidth = std::max(0, (int)(INT_PTR)wp);
        RECT wr;
        GetWindowRect(h, &wr);
        return std::max((int)(wr.right - wr.left), st->droppedWidth);
    }
    case CB_GETDROPPEDWIDTH: {
        RECT wr;
        GetWindowRect(h, &wr);
        return std::max((int)(wr.right - wr.left), st->droppedWidth);
    }
    case CB_SHOWDROPDOWN:
        if (wp)
            OpenList(h, st, false);
        else
            CloseList(h, st, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return st->list != nullptr;
    case CB_GETDROPPEDCONTROLRECT: {
        RECT* r = (RECT*)lp;
        if (!r) return CB_ERR;
        GetWindowRect(h, r);
        r->right = r->left + std::max((int)(r->right - r->left), st->droppedWidth);
        r->bottom = r->top + std::max(st->templateHeight, (int)(r->bottom - r->top));
        return CB_OKAY;
    }
    case CB_GETITEMHEIGHT:
        return (int)(INT_PTR)wp == -1 ? st->fieldHeight : st->itemHeight;
    case CB_SETITEMHEIGHT: {
        int v = (int)lp;
        if (v <= 0 || v > 255) return CB_ERR;
        if ((int)(INT_PTR)wp == -1) {
            st->fieldHeight = v;
            st->customFieldHeight = true;
            FitWindow(h, st);
        } else {
            st->itemHeight = v;
            st->customItemHeight = true;
        }
        InvalidateRect(h, nullptr, TRUE);
        return CB_OKAY;
    }
    case CB_GETTOPINDEX:
        return st->top;
    case CB_SETTOPINDEX:
        if (!valid(wp)) return CB_ERR;
        st->top = (int)wp;
        UpdateListScroll(st);
        return CB_OKAY;
    default:
        break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

// --- the list window ---

int ItemAt(ComboState* st, HWND list, int y) {
    RECT rc;
    GetClientRect(list, &rc);
    if (y < 0 || y >= rc.bottom) return -1;
    int i = st->top + y / st->itemHeight;
    return i < (int)st->items.size() ? i : -1;
}

void PaintList(HWND list, ComboState* st, HDC hdc) {
    RECT rc;
    GetClientRect(list, &rc);
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW));
    FontScope font(hdc, st->font);
    SetBkMode(hdc, TRANSPARENT);
    int vis = VisibleRows(st, list) + 1;
    for (int k = 0; k < vis; ++k) {
        int i = st->top + k;
        if (i >= (int)st->items.size()) break;
        RECT r{rc.left, rc.top + k * st->itemHeight, rc.right, rc.top + (k + 1) * st->itemHeight};
        bool hot = i == st->hot;
        if (hot) FillRect(hdc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT tr = r;
        tr.left += 2;
        const std::string& s = st->items[(size_t)i].text;
        DrawText(hdc, s.c_str(), (int)s.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    }
}

LRESULT CALLBACK ListProc(HWND list, UINT msg, WPARAM wp, LPARAM lp) {
    auto it = ListOwners().find(list);
    HWND combo = it == ListOwners().end() ? nullptr : it->second;
    ComboState* st = combo ? Combos().Get(combo) : nullptr;
    if (!st) return DefWindowProc(list, msg, wp, lp);
    POINT pt = MousePoint(lp);
    bool inside = InClient(list, pt);
    switch (msg) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        return PaintWith(list, [&](HDC hdc) { PaintList(list, st, hdc); });
    case WM_MOUSEMOVE:
        if (inside) {
            int i = ItemAt(st, list, pt.y);
            if (i >= 0 && i != st->hot) {
                st->hot = i;
                InvalidateRect(list, nullptr, TRUE);
            }
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!inside) {
            // A press outside the list: on the list's scroll bar it scrolls,
            // anywhere else it closes the list.
            POINT sp = pt;
            ClientToScreen(list, &sp);
            RECT wr;
            GetWindowRect(list, &wr);
            if (PtInRect(&wr, sp)) return DefWindowProc(list, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(sp.x, sp.y));
            CloseList(combo, st, false);
            return 0;
        }
        st->armed = false;
        if (int i = ItemAt(st, list, pt.y); i >= 0) {
            st->hot = i;
            InvalidateRect(list, nullptr, TRUE);
        }
        return 0;
    case WM_LBUTTONUP:
        if (inside) {
            int i = ItemAt(st, list, pt.y);
            if (i >= 0) {
                st->hot = i;
                CloseList(combo, st, true);
            }
        } else if (!st->armed) {
            // Release outside after a press inside: nothing chosen, still open.
        }
        st = Combos().Get(combo);
        if (st) st->armed = false;
        return 0;
    case WM_MOUSEWHEEL: {
        int d = GET_WHEEL_DELTA_WPARAM(wp);
        st->top += d > 0 ? -3 : 3;
        UpdateListScroll(st);
        InvalidateRect(list, nullptr, TRUE);
        return 0;
    }
    case WM_VSCROLL: {
        int vis = VisibleRows(st, list);
        switch (LOWORD(wp)) {
        case SB_LINEUP: st->top -= 1; break;
        case SB_LINEDOWN: st->top += 1; break;
        case SB_PAGEUP: st->top -= vis; break;
        case SB_PAGEDOWN: st->top += vis; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: st->top = (short)HIWORD(wp); break;
        case SB_TOP: st->top = 0; break;
        case SB_BOTTOM: st->top = (int)st->items.size(); break;
        default: break;
        }
        UpdateListScroll(st);
        InvalidateRect(list, nullptr, TRUE);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (!st->closing && st->list == list && (HWND)lp != list) {
            // Capture given to another window closes the list; capture
            // released (the end of a drag on the list's scroll bar) is taken
            // back once the release is over.
            if (lp)
                CloseList(combo, st, false);
            else
                PostMessage(list, kRecapture, 0, 0);
        }
        return 0;
    case kRecapture:
        if (st->list == list && GetCapture() != list) SetCapture(list);
        return 0;
    default:
        break;
    }
    return DefWindowProc(list, msg, wp, lp);
}

}  // namespace

void RegisterComboClasses() {
    RegisterLibraryClass(WC_COMBOBOX, ComboProc, CS_DBLCLKS | CS_PARENTDC);
    RegisterLibraryClass(VT_COMBOLIST_CLASS, ListProc, CS_DBLCLKS | CS_SAVEBITS);
}

}  // namespace vt::ctl
