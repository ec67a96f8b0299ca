// ctl_common.h - helpers shared by the dialog manager, the standard controls
// and the modal UI (internal to the platform library): per-window state,
// notifications, colours and fonts, painting and measuring DCs, text copies,
// the popup windows of drop-downs and menus, the drop-down field, dates,
// class registration and the modal loop. The larger ones are in
// ctl_common.cpp.
#pragma once

#include "windows.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>

namespace vt::ctl {

// Whether the window shows where the keyboard focus is: Win32 hides the
// focus rectangle until the keyboard is used in the window (UI state).
inline bool FocusCuesShown(HWND h) { return !(SendMessage(h, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS); }


// Per-window state of a control, owned by the map and erased at
// WM_NCDESTROY. Keyed by handle: handles are never reused while in use.
template <class T>
class StateMap {
public:
    T* Get(HWND h) {
        auto it = map_.find(h);
        return it == map_.end() ? nullptr : it->second.get();
    }
    T* Create(HWND h) {
        auto& p = map_[h];
        p = std::make_unique<T>();
        return p.get();
    }
    void Erase(HWND h) { map_.erase(h); }
    // The state at the start of a window procedure: made fresh at
    // WM_NCCREATE; null for a message that comes before it (the procedure
    // then leaves the message to DefWindowProc).
    T* ForMessage(HWND h, UINT msg) { return msg == WM_NCCREATE ? Create(h) : Get(h); }

private:
    std::unordered_map<HWND, std::unique_ptr<T>> map_;
};

// Lead bytes of code page 950.
inline bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

inline int CtrlId(HWND h) { return GetDlgCtrlID(h); }

// WM_COMMAND with the control's ID and a notification code, to the parent.
inline void NotifyParent(HWND h, UINT code) {
    HWND parent = GetParent(h);
    if (parent) SendMessage(parent, WM_COMMAND, MAKEWPARAM(CtrlId(h), code), (LPARAM)h);
}

// The colours a control has when its parent does not choose them (msg is
// its WM_CTLCOLOR* message): window text on the window colour for edits and
// list boxes, on the button face for every other kind. Sets them in the DC
// and returns the matching system brush. The dialog's default handling of
// WM_CTLCOLOR* answers with these too.
HBRUSH DefaultControlColor(HDC hdc, UINT msg);

// Asks the parent for the colours of a control (msg is a WM_CTLCOLOR*
// message). The DC gets the defaults first, so a parent that answers
// nothing (0) leaves them and the default brush is used.
inline HBRUSH ControlColor(HWND h, HDC hdc, UINT msg) {
    DefaultControlColor(hdc, msg);
    HWND parent = GetParent(h);
    HBRUSH br = parent ? (HBRUSH)SendMessage(parent, msg, (WPARAM)hdc, (LPARAM)h) : nullptr;
    if (!br) br = DefaultControlColor(hdc, msg);
    return br;
}

// The font a control draws with: the one of WM_SETFONT, else the system font.
inline HFONT FontOr(HFONT f) { return f ? f : (HFONT)GetStockObject(SYSTEM_FONT); }

// WM_SETFONT of a control: keeps the font (not owned) and repaints when the
// message asks for it.
inline LRESULT StoreFont(HWND h, HFONT* slot, WPARAM wp, LPARAM lp) {
    *slot = (HFONT)wp;
    if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
    return 0;
}

// A control's font (FontOr) selected into a DC for the scope; the font that
// was selected before comes back at the end.
class FontScope {
public:
    FontScope(HDC hdc, HFONT font) : hdc_(hdc), old_(hdc ? SelectObject(hdc, FontOr(font)) : nullptr) {}
    ~FontScope() {
        if (hdc_) SelectObject(hdc_, old_);
    }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    HDC hdc_;
    HGDIOBJ old_;
};

// A window's DC (null window: the screen's) with a font selected, for
// measuring outside of painting; released at the end of the scope.
class MeasureDC {
public:
    MeasureDC(HWND h, HFONT font) : h_(h), hdc_(GetDC(h)), old_(hdc_ ? SelectObject(hdc_, FontOr(font)) : nullptr) {}
    ~MeasureDC() {
        if (!hdc_) return;
        SelectObject(hdc_, old_);
        ReleaseDC(h_, hdc_);
    }
    MeasureDC(const MeasureDC&) = delete;
    MeasureDC& operator=(const MeasureDC&) = delete;
    HDC dc() const { return hdc_; }

private:
    HWND h_;
    HDC hdc_;
    HGDIOBJ old_;
};

// WM_PAINT: paint(hdc) between BeginPaint and EndPaint; the answer is 0.
template <class F>
LRESULT PaintWith(HWND h, F&& paint) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(h, &ps);
    paint(hdc);
    EndPaint(h, &ps);
    return 0;
}

// Grey text with a white copy one pixel down and to the right behind it: the
// engraved look of disabled labels and menu items. Leaves the background
// mode transparent and the grey text colour selected.
void DrawEngravedText(HDC hdc, const char* s, int n, RECT rc, UINT fmt);

// The whole window text of a control.
std::string WindowText(HWND h);

// Copies s (len bytes) to out, cut to cap - 1 bytes, with a terminating
// zero; returns the bytes copied (0 when out is null or cap is not positive).
// What WM_GETTEXT and the Get*String calls answer.
int CopyText(char* out, int cap, const char* s, int len);

// ASCII upper case, as mnemonics compare.
inline int UpperAscii(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// The mnemonic of a control's or menu item's text: the character after the
// first single '&' ("&&" stands for an ampersand; a double-byte character is
// never one), upper-cased; 0 when there is none.
inline char MnemonicOfText(const char* text, size_t n) {
    for (size_t i = 0; i + 1 < n; ++i) {
        unsigned char b = (unsigned char)text[i];
        if (IsLead(b)) {
            ++i;
            continue;
        }
        if (b == '&') {
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            return (char)UpperAscii((unsigned char)text[i + 1]);
        }
    }
    return 0;
}

// The client point of a mouse message.
inline POINT MousePoint(LPARAM lp) { return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }
inline bool InClient(HWND h, POINT pt) {
    RECT rc;
    GetClientRect(h, &rc);
    return PtInRect(&rc, pt) != 0;
}

inline SIZE MeasureText(HDC hdc, const char* s, int n) {
    SIZE sz{0, 0};
    if (n > 0) GetTextExtentPoint32(hdc, s, n, &sz);
    return sz;
}

// ---------------------------------------------------------------------------
// Popups: combo lists, dropped calendars, menu levels
// ---------------------------------------------------------------------------

// A top-level popup that never takes the activation (the window that opened
// it keeps the focus), above other windows, owned by owner. Created hidden:
// the caller sets its state up, then shows it with ShowPopup.
HWND CreatePopup(const char* cls, DWORD style, int x, int y, int w, int h, HWND owner, LPVOID param = nullptr);
// Shows a popup on top without activating it; at place (screen) when given.
void ShowPopup(HWND popup, const RECT* place = nullptr);
// The top of a drop-down of the given height under anchor (a screen
// rectangle): right below it, or above it when the screen has no room below
// and there is room above.
int DropDownTop(const RECT& anchor, int height);

// Drop-down controls (the combo box, the date picker): a sunken field with
// the drop button at its right edge.
int DropButtonWidth();
struct DropField {
    RECT inner;   // inside the sunken edge, button included
    RECT button;  // the drop button
};
// Paints the field: the parent's colours (WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC
// while disabled) and background, the edge and the drop button (pushed while
// dropped). The DC keeps the parent's text colour.
DropField PaintDropField(HWND h, HDC hdc, bool dropped);
// WM_GETDLGCODE of a drop-down control: arrows and characters; while it is
// dropped also Enter and Escape, which close the drop-down, not the dialog.
LRESULT DropDownDlgCode(bool dropped, LPARAM lp);

// Dates (proleptic Gregorian).
inline bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
inline int DaysInMonth(int y, int m) {
    static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return m == 2 && IsLeapYear(y) ? 29 : d[m - 1];
}
// Day of the week, 0 = Sunday.
inline int DayOfWeek(int y, int m, int d) {
    static const int t[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}
inline int DateKey(const SYSTEMTIME& st) { return st.wYear * 10000 + st.wMonth * 100 + st.wDay; }
inline bool ValidDate(const SYSTEMTIME& st) {
    return st.wYear >= 1601 && st.wYear <= 9999 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
           st.wDay <= DaysInMonth(st.wYear, st.wMonth);
}
inline void FixDayOfWeek(SYSTEMTIME& st) { st.wDayOfWeek = (WORD)DayOfWeek(st.wYear, st.wMonth, st.wDay); }

// Registers a window class of the library: global (any instance handle
// finds it), with the cursor (null: none) and the extra window bytes given.
void RegisterLibraryClass(const char* name, WNDPROC proc, UINT style, LPCSTR cursor = IDC_ARROW, int wndExtra = 0);

// Registration of each control family (ctl_*.cpp), called once.
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterComboClasses();
void RegisterDatePickerClasses();
void RegisterDialogClass();
void RegisterModalClasses();
void RegisterMenuClass();

// The next message of a nested modal loop, waiting while the queue is
// empty. False when the thread quits or no input can come any more: the quit
// is posted again for the outer loop, as Win32 modal loops do.
bool NextModalMessage(MSG* m);

// Runs a modal loop for hDlg until EndDialog (or its destruction); returns
// the EndDialog result. The caller disables and re-enables the owner.
INT_PTR RunModalLoop(HWND hDlg);
// Disables the top-level owner for a modal window; returns the window that
// was disabled (to enable again), or null.
HWND DisableOwnerForModal(HWND owner);

}  // namespace vt::ctl
