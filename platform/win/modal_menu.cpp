// modal_menu.cpp - menus (handles, items, states) and TrackPopupMenu: a
// popup window with a nested loop, cascading into submenus, and the
// answerer seam.
//
// Tracking: each open level is a "#32768" popup window; the root level holds
// the mouse capture. The loop looks at every message before it is
// dispatched: mouse input is hit-tested against the open levels in screen
// coordinates (hover highlights, a release on an enabled command chooses it,
// a press outside every level cancels), keys drive the innermost level
// (Up / Down move, Right / Enter open a submenu, Left / Escape close a
// level, Enter chooses, a mnemonic chooses its item), and everything else
// (posted messages, painting, timers) is dispatched as usual.
#include "ctl_common.h"
#include "vt_fixme.h"

#include <algorithm>
#include <vector>

namespace vt::ctl {
namespace {

// Keeps menus in a table keyed by invented handles and runs popup menus over them. The menu calls
// look a handle up in that table and edit, or report on, the item list behind it. TrackPopupMenuEx
// tells the owner window that the menu is about to open, obtains a command from the registered
// answerer or from the window loop, and then returns or posts it. The loop keeps its state in one
// Tracking object, which g_track publishes so that the window procedure can paint the right level.
// Levels form a stack: a submenu is pushed above its parent and closed before it.
struct MenuItem {
    UINT flags = 0;
    UINT_PTR id = 0;
    // Label and accelerator text in one string, parted by a tab.
    std::string text;
    // Set only for MF_POPUP items. Destroying the menu that holds the item destroys this submenu
    // as well.
    HMENU sub = nullptr;
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

// The table is built at first use. Adding a menu does not move the others in an unordered_map, so
// a Menu pointer stays good until that menu is erased.
std::unordered_map<HMENU, Menu>& Menus() {
    static std::unordered_map<HMENU, Menu> m;
    return m;
}

// Handles are plain numbers, not addresses. Because none comes back, a stale handle fails the
// lookup instead of reaching a newer menu.
HMENU NewHandle() {
    static uintptr_t next = 0x10000;
    next += 8;  // handles are never reused
    return (HMENU)next;
}

Menu* Get(HMENU h) {
    auto it = Menus().find(h);
    return it == Menus().end() ? nullptr : &it->second;
}

// The flags an item keeps as its state; Fill drops position and other call-only bits.
const UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT | MF_MENUBARBREAK | MF_MENUBREAK;

// Finds an item by position or (recursively) by command; returns its menu.
MenuItem* Find(HMENU h, UINT pos, UINT flags, HMENU* owner = nullptr, int* index = nullptr) {
    // An unknown handle finds nothing, so a submenu that has already been destroyed is simply
    // passed over in the recursion.
    Menu* m = Get(h);
    if (!m) return nullptr;
    if (flags & MF_BYPOSITION) {
        if (pos >= m->items.size()) return nullptr;
        if (owner) *owner = h;
        if (index) *index = (int)pos;
        return &m->items[pos];
    }
    // The search goes depth first in item order, and the first match wins when a command id occurs
    // twice. Popup items and separators do not match by id. owner and index are written only on
    // success and may name a submenu, not h itself.
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == pos) {
            if (owner) *owner = h;
            if (index) *index = (int)i;
            return &it;
        }
        if (it.flags & MF_POPUP) {
            if (MenuItem* r = Find(it.sub, pos, flags, owner, index)) return r;
        }
    }
    return nullptr;
}

// The submenu handles are collected before the erase, which frees the item list. Erasing before
// the recursion also ends it if a menu contains itself, since the second visit no longer finds the
// handle.
void Destroy(HMENU h) {
    Menu* m = Get(h);
    if (!m) return;
    std::vector<HMENU> subs;
    for (auto& it : m->items)
        if (it.flags & MF_POPUP) subs.push_back(it.sub);
    Menus().erase(h);
    for (HMENU s : subs) Destroy(s);
}

// Turns the arguments of the append, insert and modify calls into an item. Those callers fill a
// fresh item and store it only on success, so a bad submenu handle leaves the menu as it was.
bool Fill(MenuItem& it, UINT flags, UINT_PTR id, LPCSTR text) {
    it.flags = flags & (kStateBits | MF_POPUP | MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW);
    if (flags & MF_POPUP) {
        if (!Get((HMENU)id)) return false;
        it.sub = (HMENU)id;
        // A popup item has no command of its own; its id argument carried the submenu handle.
        it.id = (UINT_PTR)-1;
    } else {
        it.sub = nullptr;
        it.id = id;
    }
    if (flags & (MF_BITMAP | MF_OWNERDRAW)) {
        VtFixme("menus: bitmap and owner-drawn items are shown as empty items");
        it.text.clear();
    } else if (!(flags & MF_SEPARATOR)) {
        it.text = text ? text : "";
    }
    return true;
}

// ---------------------------------------------------------------------------
// Tracking
// ---------------------------------------------------------------------------

VT_POPUPMENU_ANSWERER g_answerer = nullptr;
// Handed back to the answerer unchanged on each call.
void* g_answererCtx = nullptr;

// One open popup window. rects runs parallel to the menu's items as they were at layout time.
struct Level {
    HMENU menu;
    HWND wnd;
    // Index of the highlighted item, or -1 for none.
    int hot = -1;
    std::vector<RECT> rects;  // item rectangles, client coordinates
};

// State of one run of the loop. levels[0] is the root menu and the last entry is the innermost
// open submenu.
struct Tracking {
    std::vector<Level> levels;
    HFONT font = nullptr;
    UINT flags = 0;
    bool done = false;
    // Command chosen; 0 stands for a cancelled menu.
    UINT cmd = 0;
    bool moved = false;
};

// Points to the local object in TrackWithWindow and is null when no loop runs, which also serves
// as the test for a nested call.
Tracking* g_track = nullptr;

// The left padding holds the check mark, the right strip the submenu arrow.
const int kItemPadX = 20, kArrowW = 16;

// "Open\tCtrl+O" gives "Open" here and "Ctrl+O" from Accel; without a tab the whole text is the
// label.
std::string Label(const std::string& s) {
    size_t t = s.find('\t');
    return t == std::string::npos ? s : s.substr(0, t);
}
std::string Accel(const std::string& s) {
    size_t t = s.find('\t');
    return t == std::string::npos ? std::string() : s.substr(t + 1);
}

bool Selectable(const MenuItem& it) { return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

// Fills l.rects and returns the client size. With a text height of 12, a row is max(18, 18) = 18
// high, so two commands and a separator take 3 + 18 + 9 + 18 + 3 = 51 pixels.
SIZE LayoutLevel(Level& l, HFONT font) {
    Menu* m = Get(l.menu);
    MeasureDC dc(nullptr, font);
    HDC hdc = dc.dc();
    TEXTMETRICA tm{};
    GetTextMetrics(hdc, &tm);
    int ih = std::max(18, (int)tm.tmHeight + 6), sh = 9;
    int w = 60, y = 3;
    l.rects.clear();
    for (auto& it : m->items) {
        int h = (it.flags & MF_SEPARATOR) ? sh : ih;
        std::string lab = Label(it.text), acc = Accel(it.text);
        RECT calc{0, 0, 0, 0};
        // DrawText does the measuring because it treats & as a mnemonic mark, not as a visible
        // character.
        DrawText(hdc, lab.c_str(), (int)lab.size(), &calc, DT_SINGLELINE | DT_CALCRECT);
        int aw = acc.empty() ? 0 : MeasureText(hdc, acc.c_str(), (int)acc.size()).cx + 12;
        w = std::max(w, (int)(calc.right - calc.left) + aw + kItemPadX + kArrowW + 8);
        l.rects.push_back(RECT{3, y, 0, y + h});
        y += h;
    }
    // The right edge is known only once the widest item has been measured, so it is filled in
    // afterwards.
    for (auto& r : l.rects) r.right = w - 3;
    return SIZE{w, y + 3};
}

void DrawArrow(HDC hdc, int x, int y, COLORREF c) {
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(hdc, pen);
    // LineTo leaves out its end point, so the four columns are 7, 5, 3 and 1 pixels high and form
    // a triangle pointing right.
    for (int i = 0; i < 4; ++i) {
        MoveToEx(hdc, x + i, y - 3 + i, nullptr);
        LineTo(hdc, x + i, y + 4 - i);
    }
    SelectObject(hdc, old);
    DeleteObject(pen);
}

void DrawCheck(HDC hdc, int x, int y, COLORREF c) {
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(hdc, pen);
    // The same stroke is drawn three times, each one pixel lower, for a thicker mark.
    for (int k = 0; k < 3; ++k) {
        MoveToEx(hdc, x, y + k, nullptr);
        LineTo(hdc, x + 2, y + 2 + k);
        LineTo(hdc, x + 7, y - 3 + k);
    }
    SelectObject(hdc, old);
    DeleteObject(pen);
}

void PaintLevel(HWND wnd, HDC hdc) {
    if (!g_track) return;
    Level* l = nullptr;
    for (auto& lv : g_track->levels)
        if (lv.wnd == wnd) l = &lv;
    // A window that is not among the levels still gets its background and edge, but no items.
    Menu* m = l ? Get(l->menu) : nullptr;
    RECT rc;
    GetClientRect(wnd, &rc);
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_MENU));
    RECT edge = rc;
    DrawEdge(hdc, &edge, EDGE_RAISED, BF_RECT);
    if (!m) return;
    FontScope font(hdc, g_track->font);
    SetBkMode(hdc, TRANSPARENT);
    // Both sizes are tested because the menu may have gained or lost items since the rectangles
    // were laid out.
    for (size_t i = 0; i < m->items.size() && i < l->rects.size(); ++i) {
        const MenuItem& it = m->items[i];
        RECT r = l->rects[i];
        if (it.flags & MF_SEPARATOR) {
            RECT s{r.left + 1, r.top + 4, r.right - 1, r.top + 6};
            DrawEdge(hdc, &s, EDGE_ETCHED, BF_TOP);
            continue;
        }
        bool hot = (int)i == l->hot;
        bool grey = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        if (hot) FillRect(hdc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        COLORREF fg = GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
        // Grey overrides the highlight text colour: a disabled item can be highlighted but still
        // looks disabled.
        if (grey) fg = GetSysColor(COLOR_GRAYTEXT);
        std::string lab = Label(it.text), acc = Accel(it.text);
        RECT tr{r.left + kItemPadX, r.top, r.right - kArrowW, r.bottom};
        if (grey && !hot) {
            DrawEngravedText(hdc, lab.c_str(), (int)lab.size(), tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        } else {
            SetTextColor(hdc, fg);
            DrawText(hdc, lab.c_str(), (int)lab.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        }
        if (!acc.empty()) DrawText(hdc, acc.c_str(), (int)acc.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
        int cy = (r.top + r.bottom) / 2;
        if (it.flags & MF_CHECKED) DrawCheck(hdc, r.left + 6, cy - 1, fg);
        if (it.flags & MF_POPUP) DrawArrow(hdc, r.right - 10, cy, fg);
    }
}

LRESULT CALLBACK MenuWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_MOUSEACTIVATE:
        // Clicking the menu leaves activation with the window that had it.
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        // PaintLevel fills the whole client area, so erasing first would only add flicker.
        return 1;
    case WM_PAINT:
        return PaintWith(h, [&](HDC hdc) { PaintLevel(h, hdc); });
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

// Lays out, places and shows one level. With besideOf, the parent item's rectangle in screen
// coordinates, x, y and align are ignored; without it they place the root menu.
bool OpenLevel(Tracking& t, HMENU menu, int x, int y, UINT align, HWND owner, const RECT* besideOf) {
    Level l;
    l.menu = menu;
    SIZE sz = LayoutLevel(l, t.font);
    int w = sz.cx, h = sz.cy;
    if (besideOf) {
        // The submenu overlaps its parent by 3 pixels and starts 3 higher, which puts its first
        // row level with the parent item.
        x = besideOf->right - 3;
        y = besideOf->top - 3;
    } else {
        if (align & TPM_CENTERALIGN)
            x -= w / 2;
        else if (align & TPM_RIGHTALIGN)
            x -= w;
        if (align & TPM_VCENTERALIGN)
            y -= h / 2;
        else if (align & TPM_BOTTOMALIGN)
            y -= h;
    }
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // A submenu flips to the other side of its parent, while the root slides left. On a screen 800
    // wide, an item from 700 to 790 with a 100 wide submenu gives x = 787, which does not fit, so
    // x becomes 700 - 100 + 3 = 603.
    if (sw > 0 && x + w > sw) x = besideOf ? besideOf->left - w + 3 : sw - w;
    // At the bottom it is the other way round: a submenu slides up, and the root opens upwards
    // from its point.
    if (sh > 0 && y + h > sh) y = besideOf ? sh - h : y - h;
    x = std::max(0, x);
    y = std::max(0, y);
    l.wnd = CreatePopup(VT_MENU_CLASS, WS_POPUP, x, y, w, h, owner);
    if (!l.wnd) return false;
    // The level must be on the stack before its window is shown, since painting looks it up there.
    // The push may move the vector, so Level references held by callers are invalid after it.
    t.levels.push_back(l);
    ShowPopup(l.wnd);
    return true;
}

// Leaves the first keep levels open. Each level leaves the stack before its window is destroyed,
// so messages sent during the destruction do not find a level with a dying window.
void CloseLevelsAbove(Tracking& t, size_t keep) {
    while (t.levels.size() > keep) {
        HWND w = t.levels.back().wnd;
        t.levels.pop_back();
        DestroyWindow(w);
    }
}

void SetHot(Level& l, int i) {
    // An unchanged highlight causes no repaint, which matters because each mouse move comes
    // through here.
    if (l.hot == i) return;
    l.hot = i;
    InvalidateRect(l.wnd, nullptr, TRUE);
}

// Opens the submenu of the hot item of level k (closing deeper levels).
void OpenSubmenu(Tracking& t, size_t k, HWND owner) {
    Level& l = t.levels[k];
    Menu* m = Get(l.menu);
    // Deeper levels close even if the hot item then turns out to have no submenu to open.
    CloseLevelsAbove(t, k + 1);
    if (!m || l.hot < 0) return;
    const MenuItem& it = m->items[(size_t)l.hot];
    if (!(it.flags & MF_POPUP) || !Selectable(it)) return;
    RECT r = t.levels[k].rects[(size_t)t.levels[k].hot];
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ClientToScreen(t.levels[k].wnd, &a);
    ClientToScreen(t.levels[k].wnd, &b);
    RECT sr{a.x, a.y, b.x, b.y};
    // Sent, not posted, so the owner can update the submenu's items before OpenLevel measures
    // them.
    if (!(t.flags & TPM_NONOTIFY) && owner)
        SendMessage(owner, WM_INITMENUPOPUP, (WPARAM)it.sub, MAKELPARAM(l.hot, FALSE));
    OpenLevel(t, it.sub, 0, 0, 0, owner, &sr);
}

// Level and item under a screen point; false when outside every level.
bool HitTest(Tracking& t, POINT sp, size_t* level, int* item) {
    // Innermost level first, because a submenu lies over the edge of its parent.
    for (size_t k = t.levels.size(); k-- > 0;) {
        RECT wr;
        GetWindowRect(t.levels[k].wnd, &wr);
        if (!PtInRect(&wr, sp)) continue;
        POINT cp = sp;
        ScreenToClient(t.levels[k].wnd, &cp);
        *level = k;
        *item = -1;
        for (size_t i = 0; i < t.levels[k].rects.size(); ++i)
            if (PtInRect(&t.levels[k].rects[i], cp)) *item = (int)i;
        return true;
    }
    return false;
}

// Ends the loop with the item's command. Separators, disabled items and popup items are ignored
// and the menu stays open.
void Choose(Tracking& t, size_t k, int i) {
    Menu* m = Get(t.levels[k].menu);
    if (!m || i < 0) return;
    const MenuItem& it = m->items[(size_t)i];
    if (!Selectable(it) || (it.flags & MF_POPUP)) return;
    t.cmd = (UINT)it.id;
    t.done = true;
}

void MouseMessage(Tracking& t, const MSG& m, HWND owner) {
    POINT sp = MousePoint(m.lParam);
    bool nc = m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK;
    // Non-client messages already carry screen coordinates; client ones are relative to the window
    // that received them.
    if (!nc) ClientToScreen(m.hwnd, &sp);
    // Both message groups are in the same order, so a shift maps one to the other:
    // WM_NCLBUTTONDOWN is one above WM_NCMOUSEMOVE, as WM_LBUTTONDOWN is one above WM_MOUSEMOVE.
    UINT msg = nc ? m.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE : m.message;
    size_t k = 0;
    int i = -1;
    bool inside = HitTest(t, sp, &k, &i);
    bool rightOk = (t.flags & TPM_RIGHTBUTTON) != 0;
    switch (msg) {
    case WM_MOUSEMOVE:
        // Leaving the menus changes nothing: the last highlight and open submenus stay.
        if (!inside) return;
        t.moved = true;
        SetHot(t.levels[k], i);
        if (i >= 0) {
            Menu* mm = Get(t.levels[k].menu);
            if (mm && (mm->items[(size_t)i].flags & MF_POPUP))
                OpenSubmenu(t, k, owner);
            else
                CloseLevelsAbove(t, k + 1);
        }
        return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
        // A press inside does nothing yet; the choice is made on release.
        if (!inside) {
            t.done = true;
            t.cmd = 0;
        }
        return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // The right button chooses only if the caller asked for it with TPM_RIGHTBUTTON.
        if (msg == WM_RBUTTONUP && !rightOk) return;
        if (inside && i >= 0) Choose(t, k, i);
        return;
    default:
        return;
    }
}

// Steps from an item in direction d with wrap-around and skips separators only, so disabled items
// can be highlighted. Returns -1 for a menu that is empty or all separators.
int NextSelectable(Menu* m, int from, int d) {
    int n = (int)m->items.size();
    if (!n) return -1;
    for (int k = 1; k <= n; ++k) {
        // With no item highlighted, the base lies just outside the list, so Down starts at the
        // first item and Up at the last.
        int base = from < 0 ? (d > 0 ? -1 : n) : from;
        // The added n keeps the remainder positive: with 4 items, going up from 0 gives (-1 % 4 +
        // 4) % 4 = 3.
        int i = ((base + d * k) % n + n) % n;
        if (!(m->items[(size_t)i].flags & MF_SEPARATOR)) return i;
    }
    return -1;
}

void KeyMessage(Tracking& t, const MSG& m, HWND owner) {
    // The loop handles keys only while the root is open, so there is at least one level.
    size_t k = t.levels.size() - 1;
    Level& l = t.levels[k];
    Menu* menu = Get(l.menu);
    if (!menu) return;
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
        switch (m.wParam) {
        case VK_ESCAPE:
            if (k == 0) {
                t.done = true;
                t.cmd = 0;
            } else {
                CloseLevelsAbove(t, k);
            }
            return;
        case VK_UP:
            SetHot(l, NextSelectable(menu, l.hot, -1));
            return;
        case VK_DOWN:
            SetHot(l, NextSelectable(menu, l.hot, 1));
            return;
        case VK_LEFT:
            if (k > 0) CloseLevelsAbove(t, k);
            return;
        case VK_RIGHT:
        case VK_RETURN:
            if (l.hot >= 0 && (menu->items[(size_t)l.hot].flags & MF_POPUP)) {
                OpenSubmenu(t, k, owner);
                // The level count tells whether a submenu really opened; a disabled item or a
                // failed window leaves it unchanged. From here on l may be invalid, so the new
                // level is taken from the stack.
                if (t.levels.size() > k + 1) {
                    Level& sub = t.levels.back();
                    if (Menu* sm = Get(sub.menu)) SetHot(sub, NextSelectable(sm, -1, 1));
                }
            } else if (m.wParam == VK_RETURN) {
                Choose(t, k, l.hot);
            }
            return;
        default:
            return;
        }
    }
    if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
        int c = UpperAscii((unsigned char)m.wParam);
        for (size_t i = 0; i < menu->items.size(); ++i) {
            const std::string& s = menu->items[i].text;
            char mnemonic = MnemonicOfText(s.c_str(), s.size());
            // The first item with this mnemonic wins. A disabled one is highlighted but not
            // chosen.
            if (mnemonic != 0 && (unsigned char)mnemonic == c) {
                SetHot(l, (int)i);
                if (menu->items[i].flags & MF_POPUP)
                    OpenSubmenu(t, k, owner);
                else
                    Choose(t, k, (int)i);
                return;
            }
        }
    }
}

// Runs the loop until a choice, a cancel or the loss of the root window, and returns the command
// or 0.
UINT TrackWithWindow(HMENU hMenu, UINT flags, int x, int y, HWND owner) {
    if (g_track) return 0;  // one popup menu at a time, as Win32
    Tracking t;
    t.flags = flags;
    // 9 points at 96 dots per inch are 12 pixels; the minus sign asks for character height rather
    // than cell height.
    t.font = CreateFont(-MulDiv(9, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "新細明體");
    if (!t.font) t.font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    // Published before the first level opens, as its window may paint at once.
    g_track = &t;
    if (!OpenLevel(t, hMenu, x, y, flags, owner, nullptr)) {
        g_track = nullptr;
        DeleteObject(t.font);
        return 0;
    }
    HWND root = t.levels[0].wnd;
    SetCapture(root);
    while (!t.done) {
        MSG m;
        if (!NextModalMessage(&m)) break;
        // The wheel is left out and dispatched like other messages.
        bool mouse = (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST && m.message != WM_MOUSEWHEEL) ||
                     (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK);
        bool key = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN || m.message == WM_CHAR ||
                   m.message == WM_SYSCHAR || m.message == WM_KEYUP || m.message == WM_SYSKEYUP;
        if (mouse) {
            MouseMessage(t, m, owner);
        } else if (key) {
            // Translation queues the WM_CHAR that later reaches KeyMessage as a mnemonic. Key
            // releases count as keys too, so they are swallowed instead of reaching the focus
            // window.
            if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) TranslateMessage(&m);
            KeyMessage(t, m, owner);
        } else {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        // Dispatched messages can run other code that destroys the root window or takes the
        // capture. The first ends the loop; the second is undone, since presses outside the menu
        // arrive only through the capture.
        if (!IsWindow(root)) break;
        if (GetCapture() != root && !t.done && IsWindow(root)) SetCapture(root);
    }
    if (GetCapture() == root) ReleaseCapture();
    CloseLevelsAbove(t, 0);
    g_track = nullptr;
    DeleteObject(t.font);
    // A loop that was broken off returns 0, like a cancelled one.
    return t.done ? t.cmd : 0;
}

}  // namespace
}  // namespace vt::ctl

using namespace vt::ctl;

VT_API HMENU CreateMenu() {
    HMENU h = NewHandle();
    Menus()[h] = Menu{};
    return h;
}

VT_API HMENU CreatePopupMenu() {
    HMENU h = NewHandle();
    Menus()[h] = Menu{true, {}};
    return h;
}

// Destroys all submenus below it as well.
VT_API BOOL DestroyMenu(HMENU hMenu) {
    if (!Get(hMenu)) return FALSE;
    Destroy(hMenu);
    return TRUE;
}

VT_API BOOL IsMenu(HMENU hMenu) { return Get(hMenu) != nullptr; }

VT_API BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
    Menu* m = Get(hMenu);
    if (!m) return FALSE;
    MenuItem it;
    if (!Fill(it, uFlags, uIDNewItem, lpNewItem)) return FALSE;
    m->items.push_back(std::move(it));
    return TRUE;
}

VT_API BOOL InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
    Menu* m = Get(hMenu);
    if (!m) return FALSE;
    MenuItem it;
    if (!Fill(it, uFlags, uIDNewItem, lpNewItem)) return FALSE;
    if (uFlags & MF_BYPOSITION) {
        // Position -1 and positions past the end append.
        size_t at = uPosition == (UINT)-1 || uPosition > m->items.size() ? m->items.size() : uPosition;
        m->items.insert(m->items.begin() + (long)at, std::move(it));
        return TRUE;
    }
    HMENU owner = nullptr;
    int index = -1;
    if (!Find(hMenu, uPosition, MF_BYCOMMAND, &owner, &index)) return FALSE;
    Menu* om = Get(owner);
    // Inserts before the item found, in the menu that holds it, which may be a submenu of hMenu.
    om->items.insert(om->items.begin() + index, std::move(it));
    return TRUE;
}

VT_API BOOL ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
    MenuItem* it = Find(hMnu, uPosition, uFlags);
    if (!it) return FALSE;
    HMENU oldSub = (it->flags & MF_POPUP) ? it->sub : nullptr;
    MenuItem n;
    if (!Fill(n, uFlags, uIDNewItem, lpNewItem)) return FALSE;
    *it = std::move(n);
    // The replaced submenu is destroyed, unless the new item uses the same one again.
    if (oldSub && oldSub != it->sub) Destroy(oldSub);
    return TRUE;
}

static BOOL RemoveItem(HMENU hMenu, UINT uPosition, UINT uFlags, bool destroySub) {
    HMENU owner = nullptr;
    int index = -1;
    MenuItem* it = Find(hMenu, uPosition, uFlags, &owner, &index);
    if (!it) return FALSE;
    // Read before the erase, which invalidates it.
    HMENU sub = (it->flags & MF_POPUP) ? it->sub : nullptr;
    Menu* om = Get(owner);
    om->items.erase(om->items.begin() + index);
    if (destroySub && sub) Destroy(sub);
    return TRUE;
}

VT_API BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) { return RemoveItem(hMenu, uPosition, uFlags, true); }
// The submenu stays alive, and the caller must destroy it or attach it elsewhere.
VT_API BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) { return RemoveItem(hMenu, uPosition, uFlags, false); }

VT_API int GetMenuItemCount(HMENU hMenu) {
    Menu* m = Get(hMenu);
    return m ? (int)m->items.size() : -1;
}

VT_API UINT GetMenuItemID(HMENU hMenu, int nPos) {
    Menu* m = Get(hMenu);
    if (!m || nPos < 0 || nPos >= (int)m->items.size()) return (UINT)-1;
    const MenuItem& it = m->items[(size_t)nPos];
    if (it.flags & MF_POPUP) return (UINT)-1;
    if (it.flags & MF_SEPARATOR) return 0;
    return (UINT)it.id;
}

VT_API int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags) {
    MenuItem* it = Find(hMenu, uIDItem, flags);
    if (!it) {
        if (lpString && cchMax > 0) lpString[0] = 0;
        return 0;
    }
    int n = (int)it->text.size();
    // Without a usable buffer the call reports the text length.
    if (!lpString || cchMax <= 0) return n;
    return CopyText(lpString, cchMax, it->text.data(), n);
}

VT_API HMENU GetSubMenu(HMENU hMenu, int nPos) {
    Menu* m = Get(hMenu);
    if (!m || nPos < 0 || nPos >= (int)m->items.size()) return nullptr;
    const MenuItem& it = m->items[(size_t)nPos];
    return (it.flags & MF_POPUP) ? it.sub : nullptr;
}

// uEnable says both how to find the item and which state it gets; without the grey and disabled
// bits the item is enabled. Returns the previous bits, or -1 if there is no such item.
VT_API UINT EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
    MenuItem* it = Find(hMenu, uIDEnableItem, uEnable);
    if (!it) return (UINT)-1;
    UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    return old;
}

VT_API DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
    MenuItem* it = Find(hMenu, uIDCheckItem, uCheck);
    if (!it) return (DWORD)-1;
    DWORD old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    return old;
}

VT_API UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
    MenuItem* it = Find(hMenu, uId, uFlags);
    if (!it) return (UINT)-1;
    UINT f = it->flags & (kStateBits | MF_POPUP | MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW);
    if (it->flags & MF_POPUP) {
        Menu* s = Get(it->sub);
        // A popup item reports its submenu's item count above the low byte: 3 items and MF_POPUP
        // (0x10) alone give 0x310.
        return ((UINT)(s ? s->items.size() : 0) << 8) | (f & 0xFF);
    }
    return f;
}

VT_API BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hWnd, LPTPMPARAMS) {
    VtRegisterControlClasses();
    if (!Get(hMenu)) return FALSE;
    // The owner can update the menu here, before it is measured or passed to the answerer.
    if (!(uFlags & TPM_NONOTIFY) && hWnd) SendMessage(hWnd, WM_INITMENUPOPUP, (WPARAM)hMenu, MAKELPARAM(0, FALSE));
    UINT cmd = g_answerer ? g_answerer(hMenu, uFlags, x, y, hWnd, g_answererCtx)
                          : TrackWithWindow(hMenu, uFlags, x, y, hWnd);
    // The caller gets the command itself, 0 for none, and no WM_COMMAND is posted.
    if (uFlags & TPM_RETURNCMD) return (BOOL)cmd;
    // Posted, so the handler runs after this call has returned. The command takes the low word of
    // wParam, so ids are cut to 16 bits.
    if (cmd && !(uFlags & TPM_NONOTIFY) && hWnd) PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(cmd, 0), 0);
    return TRUE;
}

VT_API BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
    return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}

// The innermost open menu window, or null when no window loop is running.
VT_API HWND VtGetTrackedMenuWindow() {
    return g_track && !g_track->levels.empty() ? g_track->levels.back().wnd : nullptr;
}

// A null pfn brings the window loop back.
VT_API void VtSetPopupMenuAnswerer(VT_POPUPMENU_ANSWERER pfn, void* ctx) {
    g_answerer = pfn;
    g_answererCtx = ctx;
}

namespace vt::ctl {
void RegisterMenuClass() { RegisterLibraryClass(VT_MENU_CLASS, MenuWndProc, CS_SAVEBITS | CS_DROPSHADOW, nullptr); }
}  // namespace vt::ctl
