// The date-time picker: its range (the minimum enforced on every way in),
// field editing from the keyboard with DTN_DATETIMECHANGE, and the
// drop-down calendar.
#include "support.h"

#include <ctime>

using namespace ctltest;

namespace {

enum { ID_FROM = 50, ID_TO = 51 };

const VT_DLGITEMTEMPLATE kItems[] = {
    {ID_FROM, "SysDateTimePick32", "DateTimePicker1", 10, 10, 76, 13, 0x50010024, 0},
    {ID_TO, "SysDateTimePick32", "DateTimePicker1", 100, 10, 76, 13, 0x50010000, 0},
};

SYSTEMTIME Date(int y, int m, int d, int hh = 0) {
    SYSTEMTIME s{};
    s.wYear = (WORD)y;
    s.wMonth = (WORD)m;
    s.wDay = (WORD)d;
    s.wHour = (WORD)hh;
    return s;
}

int Key8(const SYSTEMTIME& s) { return s.wYear * 10000 + s.wMonth * 100 + s.wDay; }

class PickerTest : public DialogTest {
protected:
    void SetUp() override {
        // "Now" is 2026-12-22 10:00 in Taipei.
        std::tm tm{};
        tm.tm_year = 2026 - 1900;
        tm.tm_mon = 11;
        tm.tm_mday = 22;
        tm.tm_hour = 10;
        tm.tm_isdst = -1;
        VtSetCurrentTime((__time32_t)mktime(&tm));
        static VT_DLGTEMPLATE t = MakeTemplate(kItems, 2);
        Open(t);
        from = Item(ID_FROM);
    }
    void TearDown() override {
        DialogTest::TearDown();
        VtUseSystemClock();
    }
    int Value(HWND p) {
        SYSTEMTIME s{};
        EXPECT_EQ(SendMessage(p, DTM_GETSYSTEMTIME, 0, (LPARAM)&s), GDT_VALID);
        return Key8(s);
    }
    void SetMin(HWND p, const SYSTEMTIME& min) {
        SYSTEMTIME r[2] = {min, {}};
        SendMessage(p, DTM_SETRANGE, GDTR_MIN, (LPARAM)r);
    }
    HWND from = nullptr;
};

}  // namespace

TEST_F(PickerTest, StartsAtTodayAndTheMinimumHoldsEverywhere) {
    EXPECT_EQ(Value(from), 20261222);
    SetMin(from, Date(2026, 10, 22, 9));
    SYSTEMTIME r[2];
    EXPECT_EQ(SendMessage(from, DTM_GETRANGE, 0, (LPARAM)r), GDTR_MIN);
    EXPECT_EQ(Key8(r[0]), 20261022);

    // Set outside the range: moved to the bound; the time of day is kept.
    EXPECT_TRUE(SendMessage(from, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&(const SYSTEMTIME&)Date(2026, 1, 5, 14)));
    SYSTEMTIME s{};
    SendMessage(from, DTM_GETSYSTEMTIME, 0, (LPARAM)&s);
    EXPECT_EQ(Key8(s), 20261022);
    EXPECT_EQ(s.wHour, 14);
    SYSTEMTIME bad = Date(2026, 2, 30);
    EXPECT_FALSE(SendMessage(from, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&bad));
    EXPECT_TRUE(g_rec.dateChanges.empty());  // programmatic changes do not notify

    // From the keyboard: month field down three times from December.
    SYSTEMTIME dec = Date(2026, 12, 22);
    SendMessage(from, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&dec);
    SetFocus(from);
    Key(VK_RIGHT);  // year -> month
    Key(VK_DOWN);   // 11/22
    ASSERT_EQ(Value(from), 20261122);
    ASSERT_EQ(g_rec.dateChanges.size(), 1u);
    EXPECT_EQ(Key8(g_rec.dateChanges[0].st), 20261122);
    EXPECT_EQ(g_rec.dateChanges[0].dwFlags, (DWORD)GDT_VALID);
    EXPECT_EQ(g_rec.dateChanges[0].nmhdr.idFrom, (UINT_PTR)ID_FROM);
    Key(VK_DOWN);  // 10/22: the minimum itself
    Key(VK_DOWN);  // 9/22 is before it: stays at the minimum
    EXPECT_EQ(Value(from), 20261022);
    EXPECT_EQ(g_rec.dateChanges.size(), 2u);

    // A new minimum after the value pulls the value up.
    SetMin(from, Date(2026, 11, 1));
    EXPECT_EQ(Value(from), 20261101);
}

TEST_F(PickerTest, ShowsTheTaiwanLongAndShortDate) {
    struct Case {
        SYSTEMTIME d;
        const char* longText;
        const char* shortText;
    } cases[] = {{Date(2026, 12, 22), "2026年12月22日", "2026/12/22"}, {Date(2027, 1, 5), "2027年1月5日", "2027/1/5"}};
    for (const Case& c : cases) {
        SendMessage(from, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&c.d);
        SendMessage(Item(ID_TO), DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&c.d);
        EXPECT_EQ(Text(from), c.longText);
        EXPECT_EQ(Text(Item(ID_TO)), c.shortText);
    }
}

TEST_F(PickerTest, FieldsStepAndWrapAndDigitsType) {
    struct Case {
        SYSTEMTIME start;
        int rights;
        WPARAM key;
        int want;
    } cases[] = {
        {Date(2026, 12, 31), 1, VK_UP, 20260131},  // month wraps without carrying; day clamped
        {Date(2024, 2, 29), 0, VK_UP, 20250228},   // year: 29 Feb clamped
        {Date(2026, 12, 31), 2, VK_UP, 20261201},  // day wraps within the month
        {Date(2026, 3, 1), 2, VK_DOWN, 20260331},
    };
    SetFocus(from);
    for (const Case& c : cases) {
        SendMessage(from, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&c.start);
        Key(VK_LEFT);
        Key(VK_LEFT);
        for (int i = 0; i < c.rights; ++i) Key(VK_RIGHT);
        Key(c.key);
        EXPECT_EQ(Value(from), c.want) << Key8(c.start);
    }
    // A click on the day's digits selects the day field.
    SYSTEMTIME d = Date(2026, 12, 22);
    SendMessage(from, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&d);
    HDC hdc = GetDC(from);
    HGDIOBJ old = SelectObject(hdc, (HFONT)SendMessage(from, WM_GETFONT, 0, 0));
    SIZE before;
    GetTextExtentPoint32(hdc, "2026年12月", 10, &before);
    SelectObject(hdc, old);
    ReleaseDC(from, hdc);
    RECT r = RectInDialog(from);
    Click(POINT{r.left + 4 + before.cx + 4, (r.top + r.bottom) / 2});
    Key(VK_UP);
    EXPECT_EQ(Value(from), 20261223);

    // Typing: year, then month and day fields follow.
    Key(VK_LEFT);
    Key(VK_LEFT);
    Chars("2027");
    Chars("3");   // a month digit above 1 is complete by itself
    Chars("15");
    EXPECT_EQ(Value(from), 20270315);
}

TEST_F(PickerTest, CalendarDropsDownAndPicks) {
    SetMin(from, Date(2026, 12, 10));
    // Away from the screen's left edge, so that the right-aligned calendar fits.
    SetWindowPos(g_dlg, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetFocus(from);
    Pump();
    g_rec.Clear();
    RECT r = RectInDialog(from);
    Click(POINT{r.right - 5, (r.top + r.bottom) / 2});
    HWND cal = (HWND)SendMessage(from, DTM_GETMONTHCAL, 0, 0);
    ASSERT_NE(cal, nullptr);
    char cls[32];
    GetClassName(cal, cls, sizeof cls);
    EXPECT_STREQ(cls, "SysMonthCal32");
    // Right-aligned under the picker.
    RECT cr, pr;
    GetWindowRect(cal, &cr);
    GetWindowRect(from, &pr);
    EXPECT_EQ(cr.right, pr.right);
    EXPECT_EQ(cr.top, pr.bottom);
    SYSTEMTIME today{};
    SendMessage(cal, MCM_GETTODAY, 0, (LPARAM)&today);
    EXPECT_EQ(Key8(today), 20261222);

    // Keys go to the calendar while it is open: a week back, then Enter.
    Key(VK_UP);
    EXPECT_EQ(Value(from), 20261222);
    Key(VK_RETURN);
    EXPECT_EQ(Value(from), 20261215);
    EXPECT_EQ(SendMessage(from, DTM_GETMONTHCAL, 0, 0), 0);
    ASSERT_EQ(g_rec.dateChanges.size(), 1u);
    EXPECT_EQ(Key8(g_rec.dateChanges[0].st), 20261215);
    EXPECT_EQ(g_rec.Count(IDOK, BN_CLICKED), 0);

    // A week back again is before the minimum: the calendar refuses it.
    Key(VK_F4);
    ASSERT_NE(SendMessage(from, DTM_GETMONTHCAL, 0, 0), 0);
    Key(VK_UP);
    Key(VK_RETURN);
    EXPECT_EQ(Value(from), 20261215);
    // Escape closes the calendar without a change.
    Key(VK_F4);
    Key(VK_DOWN);
    Key(VK_ESCAPE);
    EXPECT_EQ(SendMessage(from, DTM_GETMONTHCAL, 0, 0), 0);
    EXPECT_EQ(Value(from), 20261215);
    EXPECT_EQ(g_rec.Count(IDCANCEL, BN_CLICKED), 0);
}

TEST_F(PickerTest, CalendarClicksPickInRangeDaysOnly) {
    SetMin(from, Date(2026, 12, 10));
    SetWindowPos(g_dlg, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetFocus(from);
    Key(VK_F4);
    HWND cal = (HWND)SendMessage(from, DTM_GETMONTHCAL, 0, 0);
    ASSERT_NE(cal, nullptr);
    // Where is a date, or a part? Ask the calendar's own hit test.
    auto find = [&](UINT hit, int date) {
        RECT c;
        GetClientRect(cal, &c);
        for (int y = 0; y < c.bottom; ++y)
            for (int x = 0; x < c.right; ++x) {
                MCHITTESTINFO info{};
                info.cbSize = sizeof info;
                info.pt = POINT{x, y};
                if ((UINT)SendMessage(cal, MCM_HITTEST, 0, (LPARAM)&info) == hit && (!date || Key8(info.st) == date))
                    return POINT{x + 2, y + 2};
            }
        ADD_FAILURE() << "nothing at " << hit << " " << date;
        return POINT{-100, -100};
    };
    auto clickCal = [&](POINT p) {
        VtInjectMouse(cal, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
        VtInjectMouse(cal, WM_LBUTTONUP, p.x, p.y);
        Pump();
    };
    g_rec.Clear();
    clickCal(find(MCHT_CALENDARDATE, 20261205));  // before the minimum: greyed, refused
    EXPECT_EQ(SendMessage(from, DTM_GETMONTHCAL, 0, 0), (LRESULT)cal);
    EXPECT_EQ(Value(from), 20261222);
    clickCal(find(MCHT_TITLEBTNNEXT, 0));  // to January 2027
    POINT jan = find(MCHT_CALENDARDATE, 20270108);
    clickCal(jan);
    EXPECT_EQ(Value(from), 20270108);
    EXPECT_FALSE(IsWindow(cal));
    ASSERT_EQ(g_rec.dateChanges.size(), 1u);
    EXPECT_EQ(Key8(g_rec.dateChanges[0].st), 20270108);

    // A press outside the calendar closes it without a change.
    Key(VK_F4);
    cal = (HWND)SendMessage(from, DTM_GETMONTHCAL, 0, 0);
    ASSERT_NE(cal, nullptr);
    RECT client;
    GetClientRect(g_dlg, &client);
    Click(POINT{client.right - 3, 3});
    EXPECT_FALSE(IsWindow(cal));
    EXPECT_EQ(Value(from), 20270108);
}


TEST_F(PickerTest, CalendarPagesByMonthAcrossTheYearAndShowsTheDaysAround) {
    SYSTEMTIME start = Date(2027, 1, 31, 9);
    ASSERT_TRUE(SendMessage(from, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&start));
    SetWindowPos(g_dlg, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetFocus(from);
    Key(VK_F4);
    HWND cal = (HWND)SendMessage(from, DTM_GETMONTHCAL, 0, 0);
    ASSERT_NE(cal, nullptr);

    // January 2027 starts on a Friday: the grid opens on Sunday 27 December
    // of the year before, a day of the previous month.
    RECT c;
    GetClientRect(cal, &c);
    MCHITTESTINFO first{};
    for (int y = 0; y < c.bottom && !first.uHit; ++y)
        for (int x = 0; x < c.right && !first.uHit; ++x) {
            MCHITTESTINFO info{};
            info.cbSize = sizeof info;
            info.pt = POINT{x, y};
            if ((SendMessage(cal, MCM_HITTEST, 0, (LPARAM)&info) & MCHT_CALENDARDATE) == MCHT_CALENDARDATE) first = info;
        }
    EXPECT_EQ(first.uHit, (UINT)MCHT_CALENDARDATEPREV);
    EXPECT_EQ(Key8(first.st), 20261227);
    EXPECT_EQ(first.st.wDayOfWeek, 0);

    // Page Up / Page Down move a month, across the year, keeping the day
    // where the month has it and the month's last day where it does not.
    const struct {
        WPARAM vk;
        int want;
    } steps[] = {{VK_PRIOR, 20261231}, {VK_NEXT, 20270131}, {VK_NEXT, 20270228}, {VK_NEXT, 20270328}};
    for (const auto& s : steps) {
        Key(s.vk);
        SYSTEMTIME sel{};
        SendMessage(cal, MCM_GETCURSEL, 0, (LPARAM)&sel);
        EXPECT_EQ(Key8(sel), s.want) << "after key " << s.vk;
    }
    Key(VK_RETURN);
    SYSTEMTIME v{};
    SendMessage(from, DTM_GETSYSTEMTIME, 0, (LPARAM)&v);
    EXPECT_EQ(Key8(v), 20270328);
    EXPECT_EQ(v.wHour, 9);  // the time of day stays
    EXPECT_EQ(v.wDayOfWeek, 0);
}
