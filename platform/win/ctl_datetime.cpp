// ctl_datetime.cpp - the date-time picker "SysDateTimePick32" (date formats)
// and the month calendar "SysMonthCal32" that it drops down.
//
// Formats, as a Traditional Chinese (Taiwan) system shows dates:
//   DTS_LONGDATEFORMAT   "2026年12月22日"  (yyyy年M月d日: no leading zeros, no weekday)
//   DTS_SHORTDATEFORMAT  "2026/12/22"      (yyyy/M/d: 2026/1/5 for 5 January)
// The year, month and day are fields: a click or Left / Right selects one,
// Up / Down steps it (the month and the day wrap within their range without
// carrying into the next field, as the common control does; the day is
// clamped to the month's length), digits type a new value (four for the
// year, one or two for the month and the day). F4, Alt+Down or the button at
// the right edge opens the calendar.
//
// The range (DTM_SETRANGE): only the date counts, the time of day is kept.
// The common control keeps its value inside the range: a date outside it,
// whether from the keyboard, the calendar, DTM_SETSYSTEMTIME or a new range,
// is moved to the nearest bound (DTM_SETSYSTEMTIME still succeeds); days
// outside the range are greyed in the calendar and cannot be clicked.
// DTN_DATETIMECHANGE goes to the parent (WM_NOTIFY) for every change the
// user makes, never for DTM_SETSYSTEMTIME or DTM_SETRANGE.
//
// The calendar: a header with the month and year and previous / next
// arrows, the weekday names, six weeks of days (the leading and trailing
// days of the neighbouring months in grey), today framed in red and a
// "今天:" line that picks today. It notifies MCN_SELCHANGE and MCN_SELECT to
// its notify window (its parent, or the picker that dropped it). "Today" is
// the platform clock (GetLocalTime).
#include "ctl_common.h"

#include <algorithm>
#include <cstring>

namespace vt::ctl {
namespace {

// ---------------------------------------------------------------------------
// Shared date helpers
// ---------------------------------------------------------------------------

struct Range {
    // A bound counts when its flag is set, and both bounds are inclusive. Without its flag, the
    // SYSTEMTIME stays zero and must not be compared against.
    bool hasMin = false, hasMax = false;
    SYSTEMTIME min{}, max{};
};

// v with the date (year, month, day) of d: the time of day stays, the
// weekday follows the date.
SYSTEMTIME WithDate(SYSTEMTIME v, const SYSTEMTIME& d) {
    v.wYear = d.wYear;
    v.wMonth = d.wMonth;
    v.wDay = d.wDay;
    FixDayOfWeek(v);
    return v;
}

// Compares dates as DateKey numbers, so 22 December 2026 is 20261222 and the time of day plays no
// part. The maximum is checked last and therefore wins if the bounds are crossed. The weekday is
// recomputed even for a date already in range, which Apply relies on when it compares whole
// structures.
SYSTEMTIME Clamp(const SYSTEMTIME& v, const Range& r) {
    SYSTEMTIME out = v;
    if (r.hasMin && DateKey(out) < DateKey(r.min)) out = WithDate(out, r.min);
    if (r.hasMax && DateKey(out) > DateKey(r.max)) out = WithDate(out, r.max);
    FixDayOfWeek(out);
    return out;
}

// Takes a DateKey (year * 10000 + month * 100 + day). A missing bound passes everything on its
// side.
bool InRange(int key, const Range& r) {
    return !(r.hasMin && key < DateKey(r.min)) && !(r.hasMax && key > DateKey(r.max));
}

// The range of DTM_SETRANGE / MCM_SETRANGE: the bounds that the GDTR_ flags
// name. With checked (the picker's rule) a bound that is not a valid date
// is dropped.
Range RangeOf(WPARAM flags, const SYSTEMTIME* r, bool checked) {
    // A null r gives a range without bounds, whatever the flags say. Both flags are settled first,
    // so an array element that is not named by a flag is not copied.
    Range out;
    out.hasMin = (flags & GDTR_MIN) && r && (!checked || ValidDate(r[0]));
    out.hasMax = (flags & GDTR_MAX) && r && (!checked || ValidDate(r[1]));
    if (out.hasMin) out.min = r[0];
    if (out.hasMax) out.max = r[1];
    return out;
}

// The reverse of RangeOf, so a Range can be handed on through a SETRANGE message, as OpenCalendar
// does.
UINT RangeFlags(const Range& r) { return (r.hasMin ? GDTR_MIN : 0) | (r.hasMax ? GDTR_MAX : 0); }

// DTM_GETRANGE / MCM_GETRANGE: the bounds into r[0] and r[1] (zero where
// there is none); the answer is the GDTR_ flags.
LRESULT GetRange(const Range& range, SYSTEMTIME* r) {
    if (r) {
        // Both elements are cleared first, so the caller's buffer must hold two SYSTEMTIMEs even
        // if one bound is set. A null r still gets the flags as the answer.
        std::memset(r, 0, 2 * sizeof(SYSTEMTIME));
        if (range.hasMin) r[0] = range.min;
        if (range.hasMax) r[1] = range.max;
    }
    return RangeFlags(range);
}

// The date n days after s (before it for a negative n).
SYSTEMTIME AddDays(SYSTEMTIME s, int n) {
    // d is a day number counted from the start of month m and may lie outside it; the loops borrow
    // or carry whole months until it fits. For 1 March 2026 and n = -1, d is 0, m becomes 2 and d
    // becomes 28. For 31 December 2026 and n = 1, d is 32, which becomes day 1 of January 2027.
    int d = s.wDay + n;
    int y = s.wYear, m = s.wMonth;
    while (d < 1) {
        if (--m < 1) {
            m = 12;
            --y;
        }
        d += DaysInMonth(y, m);
    }
    while (d > DaysInMonth(y, m)) {
        d -= DaysInMonth(y, m);
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    s.wYear = (WORD)y;
    s.wMonth = (WORD)m;
    s.wDay = (WORD)d;
    FixDayOfWeek(s);
    return s;
}

// Moves a month (*y, *m with m 1..12) by d months.
void AddMonths(int* y, int* m, int d) {
    // k is the zero-based month. Integer division truncates toward zero, so a negative k needs its
    // own formula to round down: January with d = -1 gives k = -1, the year changes by -(12 / 12)
    // = -1 and the month becomes (-1 + 12) % 12 + 1 = 12.
    int k = *m - 1 + d;
    *y += k >= 0 ? k / 12 : -((11 - k) / 12);
    *m = ((k % 12) + 12) % 12 + 1;
}

// Includes the current time of day, which a new picker takes over as part of its value.
SYSTEMTIME Today() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return t;
}

std::string Num(int v) { return std::to_string(v); }

// The receiver casts lParam back to the full notification structure, so hdr must be that
// structure's first member. SendMessage returns after the handler has run, so hdr may live on the
// caller's stack, but the handler may also have destroyed the sending window. A null target drops
// the notification.
void SendNotify(HWND from, HWND to, NMHDR* hdr, UINT code) {
    hdr->hwndFrom = from;
    hdr->idFrom = (UINT_PTR)GetDlgCtrlID(from);
    hdr->code = code;
    if (to) SendMessage(to, WM_NOTIFY, hdr->idFrom, (LPARAM)hdr);
}

// ---------------------------------------------------------------------------
// Month calendar
// ---------------------------------------------------------------------------

struct CalState {
    HFONT font = nullptr;
    // The selected date. Its time of day survives selection by mouse or keys, because CalSelect
    // replaces the date part alone.
    SYSTEMTIME sel{};
    SYSTEMTIME today{};
    // The month on display, kept apart from sel so that the arrows can page without changing the
    // selection. WM_NCCREATE replaces these initial values.
    int viewYear = 2000, viewMonth = 1;
    Range range;
    HWND notify = nullptr;
    // Width and height of one day cell in pixels; Layout derives every rectangle from them.
    // CalMetrics sets them from the font.
    int cw = 22, ch = 16;
};

// One map for all calendars, built on first use. The picker also looks up its dropped calendar
// here to forward keys to it.
StateMap<CalState>& Cals() {
    static StateMap<CalState> m;
    return m;
}

void CalMetrics(HWND h, CalState* c) {
    TEXTMETRICA tm{};
    SIZE sz, wd;
    {
        MeasureDC m(h, c->font);
        GetTextMetrics(m.dc(), &tm);
        sz = MeasureText(m.dc(), "30", 2);
        wd = MeasureText(m.dc(), "日", 2);
    }
    // The cell must hold the wider of a two-digit day and a weekday character, plus padding. If
    // both measure 16 pixels, the width is max(20, 26, 24) = 26. The floors of 20 and 14 keep the
    // cells usable with a tiny font, and keep the hit tests from dividing by zero.
    c->cw = std::max({20, (int)sz.cx + 10, (int)wd.cx + 8});
    c->ch = std::max(14, (int)tm.tmHeight + 4);
}

// Layout in client pixels.
struct CalLayout {
    RECT header, prev, next, weekdays, grid, footer;
};

// Painting, hit testing and sizing all go through this function, so they cannot disagree. With the
// default 22 x 16 cell the width is 7 * 22 + 8 = 162, the header spans y 0 to 24, the weekdays 26
// to 42, the grid 44 to 140 and the footer 142 to 160.
CalLayout Layout(CalState* c) {
    CalLayout l;
    int w = 7 * c->cw + 8;
    l.header = RECT{0, 0, w, c->ch + 8};
    l.prev = RECT{4, 3, 4 + c->ch + 2, 3 + c->ch + 2};
    l.next = RECT{w - 4 - c->ch - 2, 3, w - 4, 3 + c->ch + 2};
    l.weekdays = RECT{4, l.header.bottom + 2, w - 4, l.header.bottom + 2 + c->ch};
    l.grid = RECT{4, l.weekdays.bottom + 2, w - 4, l.weekdays.bottom + 2 + 6 * c->ch};
    l.footer = RECT{4, l.grid.bottom + 2, w - 4, l.grid.bottom + 4 + c->ch};
    return l;
}

// The client size needed, without a window border. The footer's height is included even when
// MCS_NOTODAY hides its text.
SIZE CalSize(CalState* c) {
    CalLayout l = Layout(c);
    return SIZE{l.header.right, l.footer.bottom + 2};
}

// The date shown in grid cell (row, col) of the view.
SYSTEMTIME CellDate(CalState* c, int row, int col) {
    // The weekday of the 1st tells how many cells precede it. 1 December 2026 is a Tuesday (2), so
    // cell (0, 0) is 29 November, cell (0, 2) is the 1st and the last cell (5, 6) is 9 January
    // 2027.
    SYSTEMTIME first{};
    first.wYear = (WORD)c->viewYear;
    first.wMonth = (WORD)c->viewMonth;
    first.wDay = 1;
    return AddDays(first, row * 7 + col - DayOfWeek(c->viewYear, c->viewMonth, 1));
}

// Changes the view alone; the caller has to invalidate the window.
void ShowMonthOf(CalState* c, const SYSTEMTIME& s) {
    c->viewYear = s.wYear;
    c->viewMonth = s.wMonth;
}

// Pages the view and leaves the selection where it is, possibly out of sight, until CalSelect
// brings its month back.
void StepMonth(CalState* c, int d) { AddMonths(&c->viewYear, &c->viewMonth, d); }

void PaintCal(HWND h, CalState* c, HDC hdc) {
    RECT rc;
    GetClientRect(h, &rc);
    // The whole client area is filled here because WM_ERASEBKGND reports the background as done
    // without drawing it.
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW));
    CalLayout l = Layout(c);
    FontScope font(hdc, c->font);
    SetBkMode(hdc, TRANSPARENT);
    FillRect(hdc, &l.header, GetSysColorBrush(COLOR_ACTIVECAPTION));
    RECT pr = l.prev, nr = l.next;
    DrawFrameControl(hdc, &pr, DFC_SCROLL, DFCS_SCROLLLEFT);
    DrawFrameControl(hdc, &nr, DFC_SCROLL, DFCS_SCROLLRIGHT);
    std::string title = Num(c->viewYear) + "年" + Num(c->viewMonth) + "月";
    SetTextColor(hdc, GetSysColor(COLOR_CAPTIONTEXT));
    RECT tr = l.header;
    DrawText(hdc, title.c_str(), (int)title.size(), &tr, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    static const char* const kDays[7] = {"日", "一", "二", "三", "四", "五", "六"};
    SetTextColor(hdc, GetSysColor(COLOR_ACTIVECAPTION));
    for (int i = 0; i < 7; ++i) {
        RECT r{l.weekdays.left + i * c->cw, l.weekdays.top, l.weekdays.left + (i + 1) * c->cw, l.weekdays.bottom};
        DrawText(hdc, kDays[i], -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
    RECT line{l.weekdays.left, l.weekdays.bottom, l.weekdays.right, l.weekdays.bottom + 1};
    FillRect(hdc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
    // Date keys leave out the time of day, so sel and today match their cells even though both
    // carry a clock time.
    int selKey = DateKey(c->sel), todayKey = DateKey(c->today);
    // Created once for all cells and the footer mark, and deleted at the end. The system colour
    // brushes used elsewhere belong to the system and are not deleted.
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 7; ++col) {
            SYSTEMTIME d = CellDate(c, row, col);
            int key = DateKey(d);
            RECT r{l.grid.left + col * c->cw, l.grid.top + row * c->ch, l.grid.left + (col + 1) * c->cw,
                   l.grid.top + (row + 1) * c->ch};
            bool inMonth = d.wMonth == c->viewMonth;
            bool enabled = InRange(key, c->range);
            COLORREF fg = GetSysColor(inMonth && enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
            // The selection overrides the grey of a day outside the month or the range.
            if (key == selKey) {
                FillRect(hdc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
                fg = GetSysColor(COLOR_HIGHLIGHTTEXT);
            }
            // Drawn after the selection fill, so the frame stays visible when today is the
            // selected day.
            if (key == todayKey && !(GetWindowLong(h, GWL_STYLE) & MCS_NOTODAYCIRCLE)) FrameRect(hdc, &r, red);
            SetTextColor(hdc, fg);
            std::string s = Num(d.wDay);
            DrawText(hdc, s.c_str(), (int)s.size(), &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        }
    }
    if (!(GetWindowLong(h, GWL_STYLE) & MCS_NOTODAY)) {
        RECT mark{l.footer.left + 2, l.footer.top + 3, l.footer.left + 2 + c->cw - 6, l.footer.bottom - 3};
        FrameRect(hdc, &mark, red);
        std::string s = "今天: " + Num(c->today.wYear) + "/" + Num(c->today.wMonth) + "/" + Num(c->today.wDay);
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        RECT fr = l.footer;
        fr.left = mark.right + 4;
        DrawText(hdc, s.c_str(), (int)s.size(), &fr, DT_SINGLELINE | DT_LEFT | DT_VCENTER);
    }
    DeleteObject(red);
}

void CalSelect(HWND h, CalState* c, const SYSTEMTIME& d, bool pick) {
    // A date outside the range is refused, not moved to the nearest bound: the view stays put and
    // nothing is sent.
    if (!InRange(DateKey(d), c->range)) return;
    SYSTEMTIME s = WithDate(c->sel, d);
    c->sel = s;
    ShowMonthOf(c, s);
    InvalidateRect(h, nullptr, TRUE);
    NMSELCHANGE nm{};
    nm.stSelStart = nm.stSelEnd = s;
    // Copied out of the state before sending, because the handler may destroy this window and with
    // it c. Callers likewise return without touching c after this function.
    HWND to = c->notify;
    SendNotify(h, to, &nm.nmhdr, MCN_SELCHANGE);
    // A pick sends a second message, provided the window outlived the first. The dates are written
    // again in case the first receiver altered the structure. The picker answers MCN_SELECT by
    // destroying this calendar.
    if (pick && IsWindow(h)) {
        nm.stSelStart = nm.stSelEnd = s;
        SendNotify(h, to, &nm.nmhdr, MCN_SELECT);
    }
}

// Keys of the calendar (also forwarded by the picker while it is dropped).
bool CalKey(HWND h, CalState* c, WPARAM vk) {
    // Returns whether the key is one the calendar uses. Arrows move by a day or a week and Page Up
    // / Page Down by a month, all without picking; Enter picks the current selection. A step that
    // would leave the range does nothing, since CalSelect refuses it.
    switch (vk) {
    case VK_LEFT: CalSelect(h, c, AddDays(c->sel, -1), false); return true;
    case VK_RIGHT: CalSelect(h, c, AddDays(c->sel, 1), false); return true;
    case VK_UP: CalSelect(h, c, AddDays(c->sel, -7), false); return true;
    case VK_DOWN: CalSelect(h, c, AddDays(c->sel, 7), false); return true;
    case VK_PRIOR:
    case VK_NEXT: {
        SYSTEMTIME s = c->sel;
        int y = s.wYear, m = s.wMonth;
        AddMonths(&y, &m, vk == VK_NEXT ? 1 : -1);
        s.wYear = (WORD)y;
        s.wMonth = (WORD)m;
        // Keeps the day within the new month: Page Up from 31 March 2026 would give 31 February
        // and becomes 28 February.
        s.wDay = (WORD)std::min((int)s.wDay, DaysInMonth(s.wYear, s.wMonth));
        CalSelect(h, c, s, false);
        return true;
    }
    case VK_RETURN: CalSelect(h, c, c->sel, true); return true;
    default: return false;
    }
}

// The arrows lie inside the header, so they must be tested before it. *date is written for a day
// cell alone and left untouched for every other answer; date may be null.
UINT CalHitTest(HWND h, CalState* c, POINT pt, SYSTEMTIME* date) {
    CalLayout l = Layout(c);
    if (PtInRect(&l.prev, pt)) return MCHT_TITLEBTNPREV;
    if (PtInRect(&l.next, pt)) return MCHT_TITLEBTNNEXT;
    if (PtInRect(&l.header, pt)) return MCHT_TITLE;
    if (PtInRect(&l.weekdays, pt)) return MCHT_CALENDARDAY;
    if (PtInRect(&l.grid, pt)) {
        int col = (pt.x - l.grid.left) / c->cw, row = (pt.y - l.grid.top) / c->ch;
        if (col < 0 || col > 6 || row < 0 || row > 5) return MCHT_CALENDARBK;
        SYSTEMTIME d = CellDate(c, row, col);
        if (date) *date = d;
        // Year and month as one number, so that neighbouring months compare correctly over a
        // year's end: with December 2026 in view (202612), a January 2027 cell is 202701 and gets
        // MCHT_NEXT.
        int key = d.wYear * 100 + d.wMonth, view = c->viewYear * 100 + c->viewMonth;
        return MCHT_CALENDARDATE | (key < view ? MCHT_PREV : key > view ? MCHT_NEXT : 0);
    }
    if (PtInRect(&l.footer, pt) && !(GetWindowLong(h, GWL_STYLE) & MCS_NOTODAY)) return MCHT_TODAYLINK;
    return MCHT_NOWHERE;
}

// The arrows page without notifying anyone, while a click on a day or the today line is a pick and
// sends both notifications. Today is subject to the range like any other date.
void CalClick(HWND h, CalState* c, POINT pt) {
    CalLayout l = Layout(c);
    if (PtInRect(&l.prev, pt)) {
        StepMonth(c, -1);
        InvalidateRect(h, nullptr, TRUE);
        return;
    }
    if (PtInRect(&l.next, pt)) {
        StepMonth(c, 1);
        InvalidateRect(h, nullptr, TRUE);
        return;
    }
    if (PtInRect(&l.grid, pt)) {
        int col = (pt.x - l.grid.left) / c->cw, row = (pt.y - l.grid.top) / c->ch;
        if (col >= 0 && col < 7 && row >= 0 && row < 6) CalSelect(h, c, CellDate(c, row, col), true);
        return;
    }
    if (PtInRect(&l.footer, pt) && !(GetWindowLong(h, GWL_STYLE) & MCS_NOTODAY)) CalSelect(h, c, c->today, true);
}

LRESULT CALLBACK CalProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    CalState* c = Cals().ForMessage(h, msg);
    if (!c) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = (CREATESTRUCTA*)lp;
        // A creation parameter takes precedence over the parent. OpenCalendar passes the picker
        // this way.
        c->notify = cs && cs->lpCreateParams ? (HWND)cs->lpCreateParams : (cs ? cs->hwndParent : nullptr);
        c->today = Today();
        c->sel = c->today;
        ShowMonthOf(c, c->sel);
        return DefWindowProc(h, msg, wp, lp);
    }
    case WM_CREATE:
        CalMetrics(h, c);
        return 0;
    case WM_NCDESTROY:
        // c is gone after this line, so the default handling gets the message values alone.
        Cals().Erase(h);
        return DefWindowProc(h, msg, wp, lp);
    case WM_SETFONT:
        c->font = (HFONT)wp;
        // A new font changes the cell size but not the window size. The owner has to ask for
        // MCM_GETMINREQRECT again, after the font is set.
        CalMetrics(h, c);
        if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return (LRESULT)c->font;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_MOUSEACTIVATE:
        // A dropped calendar must not take activation: the picker would lose the focus, and its
        // WM_KILLFOCUS closes the calendar.
        return (GetWindowLong(h, GWL_STYLE) & WS_POPUP) ? MA_NOACTIVATE : MA_ACTIVATE;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        return PaintWith(h, [&](HDC hdc) { PaintCal(h, c, hdc); });
    case WM_LBUTTONDOWN: {
        POINT pt = MousePoint(lp);
        // OpenCalendar gives a dropped calendar the mouse capture, so clicks elsewhere arrive here
        // with a point outside the client area.
        if (!InClient(h, pt)) {
            // Outside a dropped calendar: tell the picker to close it.
            if (c->notify && (GetWindowLong(h, GWL_STYLE) & WS_POPUP)) {
                NMHDR nm{};
                SendNotify(h, c->notify, &nm, (UINT)NM_KILLFOCUS);
            }
            return 0;
        }
        // Only a calendar used as a child control takes the focus; a dropped one leaves it with
        // the picker, which forwards the keys.
        if (!(GetWindowLong(h, GWL_STYLE) & WS_POPUP) && GetFocus() != h) SetFocus(h);
        CalClick(h, c, pt);
        return 0;
    }
    case WM_KEYDOWN:
        if (wp == VK_ESCAPE && c->notify) {
            NMHDR nm{};
            SendNotify(h, c->notify, &nm, (UINT)NM_KILLFOCUS);
            return 0;
        }
        CalKey(h, c, wp);
        return 0;
    case MCM_GETCURSEL:
        if (lp) *(SYSTEMTIME*)lp = c->sel;
        return TRUE;
    case MCM_SETCURSEL: {
        auto* s = (const SYSTEMTIME*)lp;
        // An invalid or out-of-range date is refused and the selection stays. Success sends no
        // notification, so the picker can set the date without hearing back.
        if (!s || !ValidDate(*s) || !InRange(DateKey(*s), c->range)) return FALSE;
        c->sel = *s;
        FixDayOfWeek(c->sel);
        ShowMonthOf(c, c->sel);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case MCM_HITTEST: {
        auto* info = (MCHITTESTINFO*)lp;
        if (!info) return -1;
        info->uHit = CalHitTest(h, c, info->pt, &info->st);
        return (LRESULT)info->uHit;
    }
    case MCM_SETTODAY:
        // A null pointer goes back to the platform clock.
        c->today = lp ? *(const SYSTEMTIME*)lp : Today();
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case MCM_GETTODAY:
        if (lp) *(SYSTEMTIME*)lp = c->today;
        return TRUE;
    case MCM_SETRANGE:
        // The bounds are taken unchecked and the selection is not moved; the new range applies to
        // later selections and to the greying of days.
        c->range = RangeOf(wp, (const SYSTEMTIME*)lp, false);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case MCM_GETRANGE:
        return GetRange(c->range, (SYSTEMTIME*)lp);
    case MCM_GETMINREQRECT: {
        auto* r = (RECT*)lp;
        if (!r) return FALSE;
        SIZE sz = CalSize(c);
        *r = RECT{0, 0, sz.cx, sz.cy};
        return TRUE;
    }
    default:
        break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

// ---------------------------------------------------------------------------
// Date-time picker
// ---------------------------------------------------------------------------

struct PickState {
    HFONT font = nullptr;
    // Apply is where this changes after creation, which keeps it inside range.
    SYSTEMTIME value{};
    Range range;
    int field = -1;  // 0 year, 1 month, 2 day
    // Digits typed so far into the current field. Changing or stepping the field, losing the focus
    // or completing the entry clears them, so they cannot run into the next number.
    std::string digits;
    // The dropped calendar, or null when closed. While it is set, keys go to the calendar and no
    // field is highlighted.
    HWND cal = nullptr;
    bool focus = false;
    // Set while CloseCalendar runs, so that messages sent during the closing cannot start it a
    // second time.
    bool closing = false;
};

StateMap<PickState>& Picks() {
    static StateMap<PickState> m;
    return m;
}

DWORD StyleOf(HWND h) { return (DWORD)GetWindowLong(h, GWL_STYLE); }

struct Piece {
    std::string text;
    int field;  // -1 for a separator
};

// The one source of the displayed text: painting, field spans and WM_GETTEXT all use it. The
// pieces come in display order, for example "2026", "/", "12", "/", "22", and numbers have no
// leading zeros.
std::vector<Piece> Pieces(HWND h, const SYSTEMTIME& v) {
    bool longFmt = (StyleOf(h) & DTS_LONGDATEFORMAT) != 0;
    if (longFmt)
        return {{Num(v.wYear), 0}, {"年", -1}, {Num(v.wMonth), 1}, {"月", -1}, {Num(v.wDay), 2}, {"日", -1}};
    return {{Num(v.wYear), 0}, {"/", -1}, {Num(v.wMonth), 1}, {"/", -1}, {Num(v.wDay), 2}};
}

// Field spans in client pixels (left, right) for the three fields.
struct Spans {
    // Indexed like PickState::field. A span holds left <= x < right.
    int left[3], right[3];
};

Spans FieldSpans(HWND h, PickState* p, HDC hdc, int* textY = nullptr) {
    Spans s{};
    // Must equal the start PaintPicker uses (f.inner.left + 2), or highlight and clicks would
    // drift from the text. The caller must already have selected the picker's font into hdc. With
    // characters 8 pixels wide, 2026/12/22 gives the spans 4 to 36, 44 to 60 and 68 to 84.
    int x = 2 + 2;
    for (const Piece& pc : Pieces(h, p->value)) {
        int w = MeasureText(hdc, pc.text.c_str(), (int)pc.text.size()).cx;
        if (pc.field >= 0) {
            s.left[pc.field] = x;
            s.right[pc.field] = x + w;
        }
        x += w;
    }
    if (textY) {
        TEXTMETRICA tm{};
        GetTextMetrics(hdc, &tm);
        RECT rc;
        GetClientRect(h, &rc);
        *textY = std::max(0, (int)(rc.bottom - tm.tmHeight) / 2);
    }
    return s;
}

void PaintPicker(HWND h, PickState* p, HDC hdc) {
    bool enabled = IsWindowEnabled(h) != 0;
    DropField f = PaintDropField(h, hdc, p->cal != nullptr);
    FontScope font(hdc, p->font);
    SetBkMode(hdc, TRANSPARENT);
    int y = 0;
    Spans sp = FieldSpans(h, p, hdc, &y);
    // Keeps a text wider than the field from running over the drop button.
    HRGN clip = CreateRectRgn(f.inner.left, f.inner.top, f.button.left, f.inner.bottom);
    SelectClipRgn(hdc, clip);
    int x = f.inner.left + 2;
    // Read before the loop, which changes the DC's text colour for the highlighted field and has
    // to restore it for the others.
    COLORREF text = enabled ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
    TEXTMETRICA tm{};
    GetTextMetrics(hdc, &tm);
    for (const Piece& pc : Pieces(h, p->value)) {
        int w = MeasureText(hdc, pc.text.c_str(), (int)pc.text.size()).cx;
        bool sel = p->focus && pc.field >= 0 && pc.field == p->field && !p->cal;
        if (sel) {
            RECT r{sp.left[pc.field], y, sp.right[pc.field], y + (int)tm.tmHeight};
            FillRect(hdc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(hdc, text);
        }
        TextOut(hdc, x, y, pc.text.c_str(), (int)pc.text.size());
        x += w;
    }
    // The DC works on a copy of the region, so removing the clip and deleting clip are separate
    // steps.
    SelectClipRgn(hdc, nullptr);
    DeleteObject(clip);
}

void Notify(HWND h) {
    PickState* p = Picks().Get(h);
    if (!p) return;
    NMDATETIMECHANGE nm{};
    // The picker has no "no date" state: DTM_SETSYSTEMTIME refuses anything but GDT_VALID, so
    // every change reports a valid date.
    nm.dwFlags = GDT_VALID;
    nm.st = p->value;
    SendNotify(h, GetParent(h), &nm.nmhdr, DTN_DATETIMECHANGE);
}

// Sets the value (clamped to the range); notifies when the user changed it.
void Apply(HWND h, PickState* p, SYSTEMTIME v, bool user) {
    v = Clamp(v, p->range);
    // A bytewise comparison, so the time of day and the weekday count too. Clamp has just
    // recomputed the weekday, so a stale one in v does not pass for a change. A value clamped back
    // to the old one sends nothing.
    bool changed = std::memcmp(&v, &p->value, sizeof v) != 0;
    p->value = v;
    InvalidateRect(h, nullptr, TRUE);
    if (changed && user) Notify(h);
}

void StepField(HWND h, PickState* p, int d) {
    SYSTEMTIME v = p->value;
    // With no field selected yet, the day is stepped.
    int f = p->field < 0 ? 2 : p->field;
    if (f == 0) {
        v.wYear = (WORD)std::clamp((int)v.wYear + d, 1601, 9999);
    } else if (f == 1) {
        // Adding 12 keeps the remainder from going negative. December (12) with d = 1 gives (11 +
        // 1 + 12) % 12 + 1 = 1, and the year does not change. The day below works the same way
        // with the month's length: the 1st stepped down in a 31-day month becomes the 31st.
        v.wMonth = (WORD)((v.wMonth - 1 + d + 12) % 12 + 1);
    } else {
        int dim = DaysInMonth(v.wYear, v.wMonth);
        v.wDay = (WORD)((v.wDay - 1 + d + dim) % dim + 1);
    }
    // A year or month step can leave the day too large: 31 January 2026 stepped up by a month
    // becomes 28 February.
    v.wDay = (WORD)std::min((int)v.wDay, DaysInMonth(v.wYear, v.wMonth));
    Apply(h, p, v, true);
}

void TypeDigit(HWND h, PickState* p, char c) {
    if (p->field < 0) p->field = 0;
    p->digits.push_back(c);
    int v = std::atoi(p->digits.c_str());
    SYSTEMTIME t = p->value;
    bool done = false;
    if (p->field == 0) {
        // A year is applied once all four digits are there; until then the value is unchanged and
        // nobody is notified.
        if (p->digits.size() < 4) return;
        t.wYear = (WORD)std::clamp(v, 1601, 9999);
        done = true;
    } else if (p->field == 1) {
        if (v >= 1 && v <= 12) t.wMonth = (WORD)v;
        // Done after two digits, or after one if no second digit could fit. A 5 is complete at
        // once (50 > 12), while a 1 sets January and waits, since 10 to 12 are possible. An
        // invalid number such as 19 leaves the month as the first digit set it.
        done = p->digits.size() >= 2 || v * 10 > 12;
    } else {
        int dim = DaysInMonth(t.wYear, t.wMonth);
        if (v >= 1 && v <= dim) t.wDay = (WORD)v;
        // The limit depends on the month: a 3 waits for a second digit in a 31-day month (30 <=
        // 31) but is complete in a 28-day February.
        done = p->digits.size() >= 2 || v * 10 > dim;
    }
    t.wDay = (WORD)std::min((int)t.wDay, DaysInMonth(t.wYear, t.wMonth));
    Apply(h, p, t, true);
    if (done) {
        p->digits.clear();
        // Moves on to the next field, so a whole date can be typed in one go; the day is the last
        // field and stays selected.
        if (p->field < 2) ++p->field;
        InvalidateRect(h, nullptr, TRUE);
    }
}

void CloseCalendar(HWND h, PickState* p) {
    if (!p->cal || p->closing) return;
    p->closing = true;
    HWND cal = p->cal;
    // The order matters: the capture is released while the calendar still exists, and p->cal is
    // cleared before DestroyWindow so that messages arriving meanwhile see the picker as closed.
    // DTN_CLOSEUP goes out last, when all is settled.
    if (GetCapture() == cal) ReleaseCapture();
    p->cal = nullptr;
    DestroyWindow(cal);
    p->closing = false;
    InvalidateRect(h, nullptr, TRUE);
    NMHDR nm{};
    SendNotify(h, GetParent(h), &nm, DTN_CLOSEUP);
}

void OpenCalendar(HWND h, PickState* p) {
    if (p->cal) return;
    NMHDR nm{};
    // Sent before anything is created, so the parent can still change the date or range that the
    // calendar will show. Its handler may also destroy the picker, hence the fresh lookup that
    // follows.
    SendNotify(h, GetParent(h), &nm, DTN_DROPDOWN);
    if (!(p = Picks().Get(h))) return;
    RECT wr;
    GetWindowRect(h, &wr);
    // Position and size are provisional, because the final size depends on the font. The last
    // argument makes the picker the calendar's notify window.
    HWND cal = CreatePopup(MONTHCAL_CLASS, WS_POPUP | WS_BORDER, wr.left, wr.bottom, 10, 10, h, (LPVOID)h);
    if (!cal) return;
    p->cal = cal;
    // The font goes first because the required size depends on it, and the range precedes the
    // selection because MCM_SETCURSEL checks against it.
    SendMessage(cal, WM_SETFONT, (WPARAM)p->font, FALSE);
    SYSTEMTIME r[2] = {p->range.min, p->range.max};
    SendMessage(cal, MCM_SETRANGE, RangeFlags(p->range), (LPARAM)r);
    SendMessage(cal, MCM_SETCURSEL, 0, (LPARAM)&p->value);
    RECT need{};
    SendMessage(cal, MCM_GETMINREQRECT, 0, (LPARAM)&need);
    RECT frame = need;
    // The calendar reported a client size; this adds the border to get the window size.
    AdjustWindowRectEx(&frame, WS_POPUP | WS_BORDER, FALSE, WS_EX_TOOLWINDOW);
    int w = frame.right - frame.left, hgt = frame.bottom - frame.top;
    int x = std::max(0, (StyleOf(h) & DTS_RIGHTALIGN) ? (int)wr.right - w : (int)wr.left);
    int y = DropDownTop(wr, hgt);
    RECT place{x, y, x + w, y + hgt};
    ShowPopup(cal, &place);
    // Routes clicks outside the calendar to it, which is how it learns that it should close.
    SetCapture(cal);
    InvalidateRect(h, nullptr, TRUE);
}

LRESULT CALLBACK PickProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    PickState* p = Picks().ForMessage(h, msg);
    if (!p) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
    case WM_NCCREATE:
        p->value = Today();
        return DefWindowProc(h, msg, wp, lp);
    case WM_NCDESTROY:
        // Destroys a calendar that is still open along with the picker. p->cal is cleared first,
        // and no DTN_CLOSEUP is sent on this path.
        if (p->cal) {
            HWND c = p->cal;
            p->cal = nullptr;
            DestroyWindow(c);
        }
        Picks().Erase(h);
        return DefWindowProc(h, msg, wp, lp);
    case WM_SETFONT:
        return StoreFont(h, &p->font, wp, lp);
    case WM_GETFONT:
        return (LRESULT)p->font;
    case WM_GETDLGCODE:
        return DropDownDlgCode(p->cal != nullptr, lp);
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        return PaintWith(h, [&](HDC hdc) { PaintPicker(h, p, hdc); });
    case WM_ENABLE:
        if (!wp) CloseCalendar(h, p);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        p->focus = true;
        if (p->field < 0) p->field = 0;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_KILLFOCUS:
        p->focus = false;
        // An unfinished entry is dropped: after typing 202 into the year, the old year stands.
        p->digits.clear();
        CloseCalendar(h, p);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != h) SetFocus(h);
        // SetFocus runs other windows' handlers, which may have destroyed this picker.
        if (!(p = Picks().Get(h))) return 0;
        RECT rc;
        GetClientRect(h, &rc);
        int x = GET_X_LPARAM(lp);
        if (x >= rc.right - 2 - DropButtonWidth()) {
            if (p->cal)
                CloseCalendar(h, p);
            else
                OpenCalendar(h, p);
            return 0;
        }
        Spans sp;
        {
            // Measures with the font used for painting, so that the spans match what is on screen.
            MeasureDC m(h, p->font);
            sp = FieldSpans(h, p, m.dc());
        }
        int best = -1;
        for (int f = 0; f < 3; ++f)
            if (x >= sp.left[f] && x < sp.right[f]) best = f;
        if (best < 0) {
            // Between fields: the field whose span is nearest.
            int bestDist = 1 << 30;
            for (int f = 0; f < 3; ++f) {
                // Distance to the closer edge of the field. With the year at 4 to 36 and the month
                // at 44 to 60, a click at x = 38 is 2 from the year and 6 from the month, so the
                // year is taken.
                int d = std::min(std::abs(x - sp.left[f]), std::abs(x - sp.right[f]));
                if (d < bestDist) {
                    bestDist = d;
                    best = f;
                }
            }
        }
        p->field = best;
        p->digits.clear();
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_SYSKEYDOWN:
        if (wp == VK_DOWN) {
            OpenCalendar(h, p);
            return 0;
        }
        return DefWindowProc(h, msg, wp, lp);
    case WM_KEYDOWN:
        // The picker keeps the focus while the calendar is open, so the calendar's keys arrive
        // here. Moving with them changes the calendar's selection alone; the picker's value
        // follows on MCN_SELECT, so Escape or F4 leaves the old date in place.
        if (p->cal) {
            if (wp == VK_ESCAPE || wp == VK_F4) {
                CloseCalendar(h, p);
            } else if (CalState* c = Cals().Get(p->cal)) {
                CalKey(p->cal, c, wp);
            }
            return 0;
        }
        switch (wp) {
        case VK_LEFT:
            // Left stops at the year and Right at the day; neither wraps around.
            p->field = std::max(0, (p->field < 0 ? 0 : p->field) - 1);
            p->digits.clear();
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case VK_RIGHT:
            p->field = std::min(2, (p->field < 0 ? 0 : p->field) + 1);
            p->digits.clear();
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case VK_UP:
            p->digits.clear();
            StepField(h, p, 1);
            return 0;
        case VK_DOWN:
            p->digits.clear();
            StepField(h, p, -1);
            return 0;
        case VK_F4:
            OpenCalendar(h, p);
            return 0;
        default:
            return 0;
        }
    case WM_CHAR:
        if (!p->cal && wp >= '0' && wp <= '9') TypeDigit(h, p, (char)wp);
        return 0;
    case WM_NOTIFY: {
        auto* hdr = (NMHDR*)lp;
        // Notifications from any other window get the default handling. From the calendar,
        // MCN_SELCHANGE is accepted but has no effect.
        if (!hdr || hdr->hwndFrom != p->cal) break;
        if (hdr->code == MCN_SELECT) {
            auto* nm = (NMSELCHANGE*)lp;
            // Takes the picked date but keeps the picker's own time of day. The parent thus gets
            // DTN_DATETIMECHANGE before DTN_CLOSEUP.
            Apply(h, p, WithDate(p->value, nm->stSelStart), true);
            // The parent's handler may have destroyed the picker during Apply, so its state is
            // looked up again.
            if ((p = Picks().Get(h))) CloseCalendar(h, p);
        } else if (hdr->code == (UINT)NM_KILLFOCUS) {
            CloseCalendar(h, p);
        }
        return 0;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        // The text shown, as the common control answers for GetWindowText.
        std::string text;
        for (const Piece& pc : Pieces(h, p->value)) text += pc.text;
        if (msg == WM_GETTEXTLENGTH) return (LRESULT)text.size();
        return CopyText((char*)lp, (int)wp, text.data(), (int)text.size());
    }
    case WM_SETTEXT:
        return FALSE;  // the text follows the date
    case DTM_GETSYSTEMTIME:
        if (!lp) return GDT_ERROR;
        *(SYSTEMTIME*)lp = p->value;
        return GDT_VALID;
    case DTM_SETSYSTEMTIME: {
        if (wp != GDT_VALID) return FALSE;
        auto* s = (const SYSTEMTIME*)lp;
        if (!s || !ValidDate(*s) || s->wHour > 23 || s->wMinute > 59 || s->wSecond > 59) return FALSE;
        SYSTEMTIME v = *s;
        // The weekday passed in is replaced by the one that belongs to the date.
        FixDayOfWeek(v);
        Apply(h, p, v, false);
        // Sends the value after clamping, so an open calendar shows what the picker really holds.
        if (p->cal) SendMessage(p->cal, MCM_SETCURSEL, 0, (LPARAM)&p->value);
        return TRUE;
    }
    case DTM_SETRANGE:
        p->range = RangeOf(wp, (const SYSTEMTIME*)lp, true);
        // Moves the current value into the new range without a notification: with a minimum of
        // 2026/6/1, a value of 2026/1/5 becomes 2026/6/1.
        Apply(h, p, p->value, false);
        return TRUE;
    case DTM_GETRANGE:
        return GetRange(p->range, (SYSTEMTIME*)lp);
    case DTM_GETMONTHCAL:
        return (LRESULT)p->cal;
    // A separate calendar font is not kept: OpenCalendar gives the calendar the picker's font,
    // which is also what DTM_GETMCFONT answers.
    case DTM_SETMCFONT:
        return 0;
    case DTM_GETMCFONT:
        return (LRESULT)p->font;
    default:
        break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

void RegisterDatePickerClasses() {
    // CS_DBLCLKS turns a quick second press into WM_LBUTTONDBLCLK, which PickProc treats like a
    // first press. Both classes must be registered before a picker drops down, since it creates
    // its calendar by class name.
    RegisterLibraryClass(DATETIMEPICK_CLASS, PickProc, CS_DBLCLKS);
    RegisterLibraryClass(MONTHCAL_CLASS, CalProc, CS_DBLCLKS);
}

}  // namespace vt::ctl
