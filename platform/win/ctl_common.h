// ctl_common.h - helpers shared by the dialog manager, the standard controls
// and the modal UI (internal to the platform library).
#pragma once

#include "windows.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>

namespace vt::ctl {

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

// Asks the parent for the colours of a control (msg is a WM_CTLCOLOR*
// message). The DC gets the defaults first, so a parent that answers
// nothing (0) leaves them and the default brush is used.
inline HBRUSH ControlColor(HWND h, HDC hdc, UINT msg) {
    bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
    HWND parent = GetParent(h);
    HBRUSH br = parent ? (HBRUSH)SendMessage(parent, msg, (WPARAM)hdc, (LPARAM)h) : nullptr;
    if (!br) {
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(hdc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
        br = GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE);
    }
    return br;
}

// The font a control draws with: the one of WM_SETFONT, else the system font.
inline HFONT FontOr(HFONT f) { return f ? f : (HFONT)GetStockObject(SYSTEM_FONT); }

inline SIZE MeasureText(HDC hdc, const char* s, int n) {
    SIZE sz{0, 0};
    if (n > 0) GetTextExtentPoint32(hdc, s, n, &sz);
    return sz;
}

inline void LogFixme(const char* what) {
    static std::unordered_map<std::string, bool> seen;
    if (!seen[what]) {
        seen[what] = true;
        std::fprintf(stderr, "FIXME: %s\n", what);
    }
}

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

// Registration of each control family (ctl_*.cpp), called once.
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterComboClasses();
void RegisterDatePickerClasses();
void RegisterDialogClass();
void RegisterModalClasses();
void RegisterMenuClass();

// Runs a modal loop for hDlg until EndDialog (or its destruction); returns
// the EndDialog result. The caller disables and re-enables the owner.
INT_PTR RunModalLoop(HWND hDlg);
// Disables the top-level owner for a modal window; returns the window that
// was disabled (to enable again), or null.
HWND DisableOwnerForModal(HWND owner);

}  // namespace vt::ctl
