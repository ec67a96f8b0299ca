// afxtime.h - CTime / CTimeSpan over 32-bit seconds since 1970 UTC, and
// COleDateTime / COleDateTimeSpan over the OLE Automation DATE (days since
// 1899-12-30 00:00 as a double; the fraction is the time of day).
//
// "Now" comes from the platform clock (VtGetCurrentTime), so a host or a
// test that fixes the clock fixes every CTime::GetCurrentTime and
// COleDateTime::GetCurrentTime. Local time is the process's TZ.
#pragma once

#include <windows.h>

#include <ctime>

#include "afxstr.h"

typedef double DATE;

class VT_API CTimeSpan {
public:
    CTimeSpan() : m_timeSpan(0) {}
    CTimeSpan(__time32_t time) : m_timeSpan(time) {}
    CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
        : m_timeSpan(((lDays * 24 + nHours) * 60 + nMins) * 60 + nSecs) {}

    LONG GetDays() const { return m_timeSpan / (24 * 3600); }
    LONG GetTotalHours() const { return m_timeSpan / 3600; }
    int GetHours() const { return static_cast<int>(GetTotalHours() - GetDays() * 24); }
    LONG GetTotalMinutes() const { return m_timeSpan / 60; }
    int GetMinutes() const { return static_cast<int>(GetTotalMinutes() - GetTotalHours() * 60); }
    LONG GetTotalSeconds() const { return m_timeSpan; }
    int GetSeconds() const { return static_cast<int>(GetTotalSeconds() - GetTotalMinutes() * 60); }
    __time32_t GetTimeSpan() const { return m_timeSpan; }

    CTimeSpan operator-(CTimeSpan o) const { return CTimeSpan(m_timeSpan - o.m_timeSpan); }
    CTimeSpan operator+(CTimeSpan o) const { return CTimeSpan(m_timeSpan + o.m_timeSpan); }
    const CTimeSpan& operator+=(CTimeSpan o) { m_timeSpan += o.m_timeSpan; return *this; }
    const CTimeSpan& operator-=(CTimeSpan o) { m_timeSpan -= o.m_timeSpan; return *this; }
    bool operator==(CTimeSpan o) const { return m_timeSpan == o.m_timeSpan; }
    bool operator!=(CTimeSpan o) const { return m_timeSpan != o.m_timeSpan; }
    bool operator<(CTimeSpan o) const { return m_timeSpan < o.m_timeSpan; }
    bool operator>(CTimeSpan o) const { return m_timeSpan > o.m_timeSpan; }
    bool operator<=(CTimeSpan o) const { return m_timeSpan <= o.m_timeSpan; }
    bool operator>=(CTimeSpan o) const { return m_timeSpan >= o.m_timeSpan; }

    // %D days, %H hours, %M minutes, %S seconds, %% percent.
    CString Format(LPCTSTR pFormat) const;

private:
    __time32_t m_timeSpan;
};

class VT_API CTime {
public:
    // Now, through the platform clock.
    static CTime GetCurrentTime();

    CTime() : m_time(0) {}
    CTime(__time32_t time) : m_time(time) {}
    // A local time (month 1..12); nDST -1 lets the time zone decide.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
    CTime(const SYSTEMTIME& sysTime, int nDST = -1);
    CTime(const FILETIME& fileTime, int nDST = -1);

    __time32_t GetTime() const { return m_time; }

    // The broken-down local / UTC time; ptm (when not null) receives a copy.
    struct tm* GetLocalTm(struct tm* ptm = nullptr) const;
    struct tm* GetGmtTm(struct tm* ptm = nullptr) const;
    BOOL GetAsSystemTime(SYSTEMTIME& timeDest) const;

    int GetYear() const;
    int GetMonth() const;      // 1..12
    int GetDay() const;        // 1..31
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday

    // strftime codes, local time / UTC.
    CString Format(LPCTSTR pFormat) const;
    CString FormatGmt(LPCTSTR pFormat) const;
    CString Format(UINT nFormatID) const;

    CTimeSpan operator-(CTime time) const { return CTimeSpan(m_time - time.m_time); }
    CTime operator-(CTimeSpan span) const { return CTime(m_time - span.GetTimeSpan()); }
    CTime operator+(CTimeSpan span) const { return CTime(m_time + span.GetTimeSpan()); }
    const CTime& operator+=(CTimeSpan span) { m_time += span.GetTimeSpan(); return *this; }
    const CTime& operator-=(CTimeSpan span) { m_time -= span.GetTimeSpan(); return *this; }
    bool operator==(CTime t) const { return m_time == t.m_time; }
    bool operator!=(CTime t) const { return m_time != t.m_time; }
    bool operator<(CTime t) const { return m_time < t.m_time; }
    bool operator>(CTime t) const { return m_time > t.m_time; }
    bool operator<=(CTime t) const { return m_time <= t.m_time; }
    bool operator>=(CTime t) const { return m_time >= t.m_time; }

private:
    __time32_t m_time;
};

class COleDateTime;

class VT_API COleDateTimeSpan {
public:
    enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTimeSpan() : m_span(0), m_status(valid) {}
    COleDateTimeSpan(double dblSpanSrc) : m_span(dblSpanSrc), m_status(valid) {}
    COleDateTimeSpan(long lDays, int nHours, int nMins, int nSecs);

    DateTimeSpanStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeSpanStatus status) { m_status = status; }
    void SetDateTimeSpan(long lDays, int nHours, int nMins, int nSecs);

    double GetTotalDays() const { return m_span; }
    double GetTotalHours() const { return m_span * 24; }
    double GetTotalMinutes() const { return m_span * 24 * 60; }
    double GetTotalSeconds() const { return m_span * 24 * 60 * 60; }
    // Whole parts, rounded to the second first.
    long GetDays() const;
    long GetHours() const;
    long GetMinutes() const;
    long GetSeconds() const;

    operator double() const { return m_span; }

    COleDateTimeSpan operator+(const COleDateTimeSpan& o) const;
    COleDateTimeSpan operator-(const COleDateTimeSpan& o) const;
    const COleDateTimeSpan& operator+=(const COleDateTimeSpan& o) { return *this = *this + o; }
    const COleDateTimeSpan& operator-=(const COleDateTimeSpan& o) { return *this = *this - o; }
    COleDateTimeSpan operator-() const { return COleDateTimeSpan(-m_span); }
    bool operator==(const COleDateTimeSpan& o) const { return m_status == o.m_status && m_span == o.m_span; }
    bool operator!=(const COleDateTimeSpan& o) const { return !(*this == o); }
    bool operator<(const COleDateTimeSpan& o) const { return m_span < o.m_span; }
    bool operator>(const COleDateTimeSpan& o) const { return m_span > o.m_span; }
    bool operator<=(const COleDateTimeSpan& o) const { return m_span <= o.m_span; }
    bool operator>=(const COleDateTimeSpan& o) const { return m_span >= o.m_span; }

    double m_span;
    DateTimeSpanStatus m_status;
};

class VT_API COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    // Now, through the platform clock, in local time.
    static COleDateTime GetCurrentTime();

    COleDateTime() : m_dt(0), m_status(valid) {}
    COleDateTime(DATE dtSrc) : m_dt(dtSrc), m_status(valid) {}
    // time_t / __time32_t: that moment in local time.
    COleDateTime(__time32_t timeSrc);
    COleDateTime(long long timeSrc);
    COleDateTime(long timeSrc) : COleDateTime(static_cast<long long>(timeSrc)) {}
    COleDateTime(const SYSTEMTIME& systimeSrc);
    COleDateTime(const FILETIME& filetimeSrc);
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    COleDateTime(WORD wDosDate, WORD wDosTime);

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }

    // 0 on success; 1 (and the status invalid) for a date or time that does
    // not exist, such as 2024-02-30 or 25:00, or outside years 100..9999.
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    int SetDate(int nYear, int nMonth, int nDay);
    int SetTime(int nHour, int nMin, int nSec);

    BOOL GetAsSystemTime(SYSTEMTIME& sysTime) const;

    // -1 (AFX_OLE_DATETIME_ERROR) when the status is not valid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday
    int GetDayOfYear() const;  // 1 = 1 January

    operator DATE() const { return m_dt; }
    const COleDateTime& operator=(DATE dtSrc) { m_dt = dtSrc; m_status = valid; return *this; }
    const COleDateTime& operator=(const SYSTEMTIME& systimeSrc) { return *this = COleDateTime(systimeSrc); }
    const COleDateTime& operator=(__time32_t timeSrc) { return *this = COleDateTime(timeSrc); }

    // Ordered by moment (a DATE before 1899-12-30 is negative and its
    // fraction counts forwards, which this accounts for).
    bool operator==(const COleDateTime& o) const;
    bool operator!=(const COleDateTime& o) const { return !(*this == o); }
    bool operator<(const COleDateTime& o) const;
    bool operator>(const COleDateTime& o) const { return o < *this; }
    bool operator<=(const COleDateTime& o) const { return !(o < *this); }
    bool operator>=(const COleDateTime& o) const { return !(*this < o); }

    COleDateTime operator+(const COleDateTimeSpan& span) const;
    COleDateTime operator-(const COleDateTimeSpan& span) const;
    const COleDateTime& operator+=(const COleDateTimeSpan& span) { return *this = *this + span; }
    const COleDateTime& operator-=(const COleDateTimeSpan& span) { return *this = *this - span; }
    COleDateTimeSpan operator-(const COleDateTime& date) const;

    // strftime codes; an invalid date formats as "Invalid DateTime", a null one as "".
    CString Format(LPCTSTR lpszFormat) const;
    CString Format(UINT nFormatID) const;

    DATE m_dt;
    DateTimeStatus m_status;
};

#define AFX_OLE_DATETIME_ERROR (-1)
#define AFX_OLE_DATETIME_HALFSECOND (1.0 / (2.0 * (60.0 * 60.0 * 24.0)))
