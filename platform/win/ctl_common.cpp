// ctl_common.cpp - the helpers of ctl_common.h that are more than a line or
// two: default control colours, engraved text, text copies, the popup
// windows of drop-downs and menus, the drop-down field, class registration
// and the next message of a modal loop.
#include "ctl_common.h"

#include <algorithm>
#include <cstring>

namespace vt::ctl {

// Edit and list box messages get the window colour, every other message the button face. The text
// background matches the returned brush, so text cells blend into the fill. The brush belongs to
// the system and must not be deleted.
HBRUSH DefaultControlColor(HDC hdc, UINT msg) {
    int back = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_BTNFACE;
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(back));
    return GetSysColorBrush(back);
}

// The light copy, one pixel right and down, must go first so that the grey text covers it where
// they overlap. The DC keeps the transparent mode and the grey text colour afterwards.
void DrawEngravedText(HDC hdc, const char* s, int n, RECT rc, UINT fmt) {
    SetBkMode(hdc, TRANSPARENT);
    RECT shadow = rc;
    OffsetRect(&shadow, 1, 1);
    SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawText(hdc, s, n, &shadow, fmt);
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(hdc, s, n, &rc, fmt);
}

std::string WindowText(HWND h) {
    int n = GetWindowTextLength(h);
    if (n <= 0) return std::string();
    // One byte more than the text, for the terminator GetWindowText writes; the resize below drops
    // it again.
    std::string s((size_t)n + 1, '\0');
    GetWindowText(h, s.data(), n + 1);
    s.resize((size_t)n);
    return s;
}

// cap counts the terminator: with cap 5 and len 8, four bytes are copied and 4 is returned. A
// negative len gives an empty string.
int CopyText(char* out, int cap, const char* s, int len) {
    if (!out || cap <= 0) return 0;
    int c = std::max(0, std::min(cap - 1, len));
    std::memcpy(out, s, (size_t)c);
    out[c] = 0;
    return c;
}

HWND CreatePopup(const char* cls, DWORD style, int x, int y, int w, int h, HWND owner, LPVOID param) {
    return CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, cls, "", style, x, y, w, h, owner,
                           nullptr, nullptr, param);
}

// Without a place the popup keeps its position and size. It is shown without activation, so the
// focus stays where it was; a combo losing the focus would close its list.
void ShowPopup(HWND popup, const RECT* place) {
    if (place)
        SetWindowPos(popup, HWND_TOPMOST, place->left, place->top, place->right - place->left,
                     place->bottom - place->top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    else
        SetWindowPos(popup, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// On a 600 pixel screen, an anchor from 560 to 580 with height 100 would end at 680, so the result
// is 460. When neither side has room, it stays below.
int DropDownTop(const RECT& anchor, int height) {
    int screenH = GetSystemMetrics(SM_CYSCREEN);
    if (screenH > 0 && anchor.bottom + height > screenH && anchor.top - height >= 0) return anchor.top - height;
    return anchor.bottom;
}

int DropButtonWidth() {
    int w = GetSystemMetrics(SM_CXVSCROLL);
    return w > 0 ? w : 16;
}

DropField PaintDropField(HWND h, HDC hdc, bool dropped) {
    bool enabled = IsWindowEnabled(h) != 0;
    HBRUSH br = ControlColor(h, hdc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
    DropField f;
    GetClientRect(h, &f.inner);
    // BF_ADJUST shrinks f.inner to the area inside the edge, so the fill and the button rectangle
    // must come after it.
    DrawEdge(hdc, &f.inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(hdc, &f.inner, br);
    f.button = RECT{f.inner.right - DropButtonWidth(), f.inner.top, f.inner.right, f.inner.bottom};
    DrawFrameControl(hdc, &f.button, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (dropped ? DFCS_PUSHED | DFCS_FLAT : 0) | (enabled ? 0 : DFCS_INACTIVE));
    return f;
}

LRESULT DropDownDlgCode(bool dropped, LPARAM lp) {
    LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
    auto* m = (MSG*)lp;
    // Enter and Escape are claimed only while the list is open; otherwise the dialog keeps them
    // for its default and cancel buttons.
    if (dropped && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
        code |= DLGC_WANTMESSAGE;
    return code;
}

void RegisterLibraryClass(const char* name, WNDPROC proc, UINT style, LPCSTR cursor, int wndExtra) {
    WNDCLASSA wc{};
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = wndExtra;
    wc.hCursor = cursor ? LoadCursor(nullptr, cursor) : nullptr;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

bool NextModalMessage(MSG* m) {
    // GetMessage blocks only when the queue is empty, and returns zero for WM_QUIT.
    bool quit = PeekMessage(m, nullptr, 0, 0, PM_REMOVE) ? m->message == WM_QUIT : !GetMessage(m, nullptr, 0, 0);
    if (quit) {
        // WM_QUIT is already off the queue here; posting it again with its exit code lets the
        // outer message loop end too.
        PostQuitMessage((int)m->wParam);
        return false;
    }
    return true;
}

}  // namespace vt::ctl
