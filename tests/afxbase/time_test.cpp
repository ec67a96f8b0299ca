// The clock seam, CTime and COleDateTime, in the Taipei time zone (UTC+8,
// no daylight saving time since 1979).
#include <afxwin.h>

#include "TraderZone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// 2023-11-14 22:13:20 UTC, a Tuesday; 2023-11-15 06:13:20 (Wednesday) in Taipei.
constexpr __time32_t kNow = 1700000000;

// Sets the time zone before each test, since the local fields expected below hold for UTC+8 and
// not for whatever zone the machine uses.
class TimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseTraderZone();
    }
    // Also runs after a test stops at a failed ASSERT, so a clock fixed by one test does not leak
    // into the next.
    void TearDown() override { VtUseSystemClock(); }
};

struct Ymd {
    int y, m, d;
};

}  // namespace

TEST_F(TimeTest, ClockSeamFixesNowEverywhere) {
    // From here until VtUseSystemClock, the time sources read below must all report this one
    // instant.
    VtSetCurrentTime(kNow);
    EXPECT_EQ(VtGetCurrentTime(), kNow);
    EXPECT_EQ(CTime::GetCurrentTime().GetTime(), kNow);
    // Starts at 0 so that the check on t shows the value was stored as well as returned.
    __time32_t t = 0;
    EXPECT_EQ(_time32(&t), kNow);
    EXPECT_EQ(t, kNow);

    SYSTEMTIME local, utc;
    GetLocalTime(&local);
    GetSystemTime(&utc);
    EXPECT_EQ(local.wYear, 2023);
    EXPECT_EQ(local.wMonth, 11);
    // Eight hours on from 22:13 on the 14th is 06:13 on the 15th, so the local and UTC days
    // differ.
    EXPECT_EQ(local.wDay, 15);
    EXPECT_EQ(local.wHour, 6);
    // SYSTEMTIME counts from 0 = Sunday, so Wednesday is 3 here, while CTime gives 4 for the same
    // day.
    EXPECT_EQ(local.wDayOfWeek, 3);
    EXPECT_EQ(utc.wDay, 14);
    EXPECT_EQ(utc.wHour, 22);
    EXPECT_EQ(utc.wMinute, 13);

    COleDateTime now = COleDateTime::GetCurrentTime();
    EXPECT_STREQ(now.Format("%Y-%m-%d %H:%M:%S"), "2023-11-15 06:13:20");

    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    // A FILETIME counts 100 ns steps from 1601 in UTC. Turning it back into seconds since 1970
    // involves no zone shift.
    EXPECT_EQ(CTime(ft).GetTime(), kNow);

    VtUseSystemClock();
    // The two clocks are read one after the other and may fall in different seconds, hence the
    // tolerance.
    EXPECT_LE(std::abs(long(VtGetCurrentTime()) - long(std::time(nullptr))), 2L);
    DWORD t1 = GetTickCount();
    EXPECT_GE(GetTickCount(), t1);
}

TEST_F(TimeTest, CTimeLocalFieldsAndFormat) {
    CTime t(kNow);
    EXPECT_EQ(t.GetYear(), 2023);
    EXPECT_EQ(t.GetMonth(), 11);
    EXPECT_EQ(t.GetDay(), 15);
    EXPECT_EQ(t.GetHour(), 6);
    EXPECT_EQ(t.GetMinute(), 13);
    EXPECT_EQ(t.GetSecond(), 20);
    EXPECT_EQ(t.GetDayOfWeek(), 4);  // 1 = Sunday
    EXPECT_STREQ(t.Format("%Y%m%d-%H%M%S"), "20231115-061320");
    EXPECT_STREQ(t.Format("%Y%m%d"), "20231115");
    EXPECT_STREQ(t.Format("%Y年%m月%d日"), "2023年11月15日");  // Big5 text around the codes
    EXPECT_STREQ(t.FormatGmt("%Y%m%d-%H%M%S"), "20231114-221320");
    EXPECT_STREQ(t.Format(""), "");

    // Local constructors and SYSTEMTIME.
    EXPECT_EQ(CTime(2024, 2, 29, 12, 0, 0).GetTime(), 1709179200);
    // The round trip passes through local fields: st holds 06:13:20 on the 15th, and the
    // constructor reads it as local time again.
    SYSTEMTIME st;
    ASSERT_TRUE(t.GetAsSystemTime(st));
    EXPECT_EQ(CTime(st).GetTime(), kNow);
    struct tm gm;
    t.GetGmtTm(&gm);
    EXPECT_EQ(gm.tm_hour, 22);

    // Arithmetic with spans, across a month end.
    CTime endOfMonth(2024, 1, 31, 23, 0, 0);
    // 23:00 on 31 January plus two hours is 01:00 on 1 February.
    CTime next = endOfMonth + CTimeSpan(0, 2, 0, 0);
    EXPECT_STREQ(next.Format("%Y-%m-%d %H"), "2024-02-01 01");
    EXPECT_EQ((next - endOfMonth).GetTotalSeconds(), 7200);
    EXPECT_TRUE(next > endOfMonth);
    EXPECT_TRUE(endOfMonth - CTimeSpan(1, 0, 0, 0) < endOfMonth);
    CTimeSpan span(1, 2, 3, 4);
    // 86400 + 2 * 3600 + 3 * 60 + 4 = 93784.
    EXPECT_EQ(span.GetTotalSeconds(), 93784);
    // The hours left over after whole days, not the total of 26.
    EXPECT_EQ(span.GetHours(), 2);
    // In a span's format %D stands for the number of days, unlike the date meaning it has in
    // strftime.
    EXPECT_STREQ(span.Format("%D %H:%M:%S"), "1 02:03:04");
}

TEST_F(TimeTest, OleDateInvalidDates) {
    // A result of 0 means accepted and 1 rejected. The rows sit on the edges: years 100 and 9999
    // pass while 99 and 10000 fail, 2000 is a leap year but 1900 is not, and hour 24, minute 60
    // and second 60 are each one too many.
    struct Case {
        int y, m, d, h, min, s;
        int result;
    } cases[] = {
        {2024, 2, 29, 0, 0, 0, 0}, {2000, 2, 29, 23, 59, 59, 0}, {9999, 12, 31, 0, 0, 0, 0},
        {100, 1, 1, 0, 0, 0, 0},   {2024, 2, 30, 0, 0, 0, 1},    {2023, 2, 29, 0, 0, 0, 1},
        {1900, 2, 29, 0, 0, 0, 1}, {2024, 4, 31, 0, 0, 0, 1},    {2024, 13, 1, 0, 0, 0, 1},
        {2024, 0, 1, 0, 0, 0, 1},  {2024, 1, 0, 0, 0, 0, 1},     {2024, 1, 1, 24, 0, 0, 1},
        {2024, 1, 1, 0, 60, 0, 1}, {2024, 1, 1, 0, 0, 60, 1},    {99, 1, 1, 0, 0, 0, 1},
        {10000, 1, 1, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // A new object for each row, so the status of one row cannot carry over to the next.
        COleDateTime dt;
        EXPECT_EQ(dt.SetDateTime(c.y, c.m, c.d, c.h, c.min, c.s), c.result) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(dt.GetStatus(), c.result ? COleDateTime::invalid : COleDateTime::valid);
        if (c.result) {
            // An invalid date still answers: the field getters return an error value and Format
            // returns a fixed text.
            EXPECT_EQ(dt.GetYear(), AFX_OLE_DATETIME_ERROR);
            EXPECT_STREQ(dt.Format("%Y"), "Invalid DateTime");
        } else {
            EXPECT_EQ(dt.GetYear(), c.y);
            EXPECT_EQ(dt.GetSecond(), c.s);
        }
    }
    COleDateTime d;
    EXPECT_EQ(d.SetDate(2024, 2, 30), 1);
    // Succeeds on the object that has just rejected 30 February, so a failed call does not block
    // later ones.
    EXPECT_EQ(d.SetDate(2024, 2, 29), 0);
    d.SetStatus(COleDateTime::null);
    EXPECT_STREQ(d.Format("%Y"), "");
    // Arithmetic passes the status of its operand on: null stays null, and below invalid stays
    // invalid.
    EXPECT_EQ((d + COleDateTimeSpan(1.0)).GetStatus(), COleDateTime::null);
    d.SetStatus(COleDateTime::invalid);
    EXPECT_EQ((d + COleDateTimeSpan(1.0)).GetStatus(), COleDateTime::invalid);
}

TEST_F(TimeTest, OleDateAddAndSubtractDays) {
    // Rows cross month, year and leap-day boundaries in both directions. 2100 is not a leap year,
    // so the day before 1 March is the 28th. The last row goes from day 2 to day -1, crossing the
    // zero date into negative values.
    struct Case {
        Ymd from;
        int days;
        Ymd to;
    } cases[] = {
        {{2024, 1, 31}, 1, {2024, 2, 1}},   {{2024, 2, 28}, 1, {2024, 2, 29}}, {{2024, 2, 29}, 1, {2024, 3, 1}},
        {{2023, 2, 28}, 1, {2023, 3, 1}},   {{2024, 12, 31}, 1, {2025, 1, 1}}, {{2024, 3, 1}, -1, {2024, 2, 29}},
        {{2100, 3, 1}, -1, {2100, 2, 28}},  {{2000, 3, 1}, -1, {2000, 2, 29}}, {{2024, 1, 1}, -1, {2023, 12, 31}},
        {{2024, 1, 15}, 366, {2025, 1, 15}}, {{2023, 1, 15}, 365, {2024, 1, 15}}, {{1900, 1, 1}, -3, {1899, 12, 29}},
    };
    for (const Case& c : cases) {
        COleDateTime from(c.from.y, c.from.m, c.from.d, 10, 30, 0);
        COleDateTime to = from + COleDateTimeSpan(c.days, 0, 0, 0);
        COleDateTime back = to - COleDateTimeSpan(c.days, 0, 0, 0);
        EXPECT_EQ(to.GetYear(), c.to.y);
        EXPECT_EQ(to.GetMonth(), c.to.m);
        EXPECT_EQ(to.GetDay(), c.to.d) << c.from.y << "-" << c.from.m << "-" << c.from.d << " + " << c.days;
        EXPECT_EQ(to.GetHour(), 10);
        EXPECT_EQ(to.GetMinute(), 30);
        // Exact equality: going there and back must not lose a fraction of the time of day, even
        // across the zero date.
        EXPECT_EQ(back, from);
        EXPECT_EQ((to - from).GetDays(), c.days);
    }
}

TEST_F(TimeTest, OleDateValuesAndOrder) {
    EXPECT_EQ(COleDateTime(1899, 12, 30, 0, 0, 0).m_dt, 0.0);
    EXPECT_EQ(COleDateTime(1900, 1, 1, 0, 0, 0).m_dt, 2.0);
    EXPECT_EQ(COleDateTime(2024, 2, 29, 12, 0, 0).m_dt, 45351.5);
    // Before 1899-12-30 the day counts back but the time of day forwards.
    COleDateTime morning(1899, 12, 29, 6, 0, 0);
    // Day -1 with a quarter of a day in the fraction: the whole part carries the sign and the
    // fraction is added to its size.
    EXPECT_EQ(morning.m_dt, -1.25);
    COleDateTime evening = morning + COleDateTimeSpan(0, 12, 0, 0);
    // 06:00 plus 12 hours is 18:00, or 0.75 of a day, so the value falls to -1.75 although the
    // time is later.
    EXPECT_EQ(evening.m_dt, -1.75);
    EXPECT_EQ(evening.GetHour(), 18);
    // Comparing the raw values would give the opposite answer, as -1.25 is greater than -1.75.
    // Both have to be put on a linear scale first, as -0.75 and -0.25, and their difference of 0.5
    // is the 12 hours checked next.
    EXPECT_TRUE(morning < evening);
    EXPECT_NEAR((evening - morning).GetTotalHours(), 12.0, 1e-9);

    COleDateTime leap(2024, 2, 29, 23, 59, 59);
    EXPECT_EQ(leap.GetDayOfWeek(), 5);  // Thursday, 1 = Sunday
    // 31 days of January plus 29 of February.
    EXPECT_EQ(leap.GetDayOfYear(), 60);
    EXPECT_EQ(COleDateTime(2023, 12, 31, 0, 0, 0).GetDayOfYear(), 365);
    EXPECT_TRUE(leap > COleDateTime(2024, 2, 29, 23, 59, 58));
    EXPECT_TRUE(leap >= leap);
    EXPECT_TRUE(leap != COleDateTime(2024, 3, 1, 0, 0, 0));
    SYSTEMTIME st;
    ASSERT_TRUE(leap.GetAsSystemTime(st));
    EXPECT_EQ(st.wDayOfWeek, 4);  // SYSTEMTIME counts from 0 = Sunday
    EXPECT_EQ(COleDateTime(st), leap);

    // From seconds since 1970: local time.
    COleDateTime fromTime(kNow);
    EXPECT_STREQ(fromTime.Format("%Y%m%d %H%M%S"), "20231115 061320");
    // The 32-bit and the time_t constructors are separate overloads and must agree.
    COleDateTime fromTimeT(static_cast<time_t>(kNow));
    EXPECT_EQ(fromTimeT, fromTime);

    COleDateTimeSpan span(1, 2, 3, 4);
    EXPECT_EQ(span.GetDays(), 1);
    EXPECT_EQ(span.GetHours(), 2);
    EXPECT_EQ(span.GetMinutes(), 3);
    EXPECT_EQ(span.GetSeconds(), 4);
    EXPECT_NEAR(span.GetTotalDays(), 1 + (2 * 3600 + 3 * 60 + 4) / 86400.0, 1e-12);
    // The span is -1.5 days, and whole days are cut towards zero, giving -1 and not -2.
    EXPECT_EQ(COleDateTimeSpan(-1, -12, 0, 0).GetDays(), -1);
}
