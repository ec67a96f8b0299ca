// afxtime.cpp - CTime, CTimeSpan, COleDateTime, COleDateTimeSpan.
//
// COleDateTime arithmetic works on the moment a DATE names. For DATE values
// before 1899-12-30 the integer part counts days backwards but the fraction
// still counts the time of day forwards (-1.25 is 1899-12-29 06:00), so a
// DATE is turned into a linear day count before comparing or adding, and
// back afterwards. Components are rounded to the nearest second.
#include "afxtime.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool IsLeap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, because it indexes the table directly. SetDateTime keeps to that by
// testing the month earlier in the same && chain.
int DaysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return kDays[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0);
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // The year is taken to start in March, so January and February count as months of the year
    // before. That puts the leap day at the very end of the year, where it cannot shift the other
    // months.
    y -= m <= 2;
    // Division rounds towards zero, so negative years are moved down by 399 first to get the
    // floor. Year -1 then falls in era -1, and yoe stays within 0..399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Day of the March-based year, from 0. March becomes month 0 and February month 11, and (153 *
    // month + 2) / 5 gives the days before that month. For 30 December that is (153 * 9 + 2) / 5 =
    // 275, plus 29, so 304.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 is the distance from 0000-03-01 to
    // 1970-01-01.
    return era * 146097 + (long long)doe - 719468;
}

// Undoes DaysFromCivil step by step: era, day of era, year of era, March-based month, and last the
// calendar year. Any change to the epoch shift or the month formula has to be made in both
// functions.
void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // The leap days passed so far are taken out before dividing by 365. Without that, the last
    // days of a long run of years would land in the following year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the previous year, so they get their calendar year
    // back here.
    y = int(yy + (m <= 2));
}

const long long kOleEpochDays = DaysFromCivil(1899, 12, 30);  // DATE 0 in days since 1970
constexpr double kMinDate = -657434.0;                        // 100-01-01
constexpr double kMaxDate = 2958465.99999;                    // 9999-12-31 23:59:59

// DATE <-> linear days (the moment, counted forwards from 1899-12-30).
double LinearFromDate(double dt) {
    // For -1.25 the whole part is -1 and the fraction 0.25, giving -0.75, which is six hours after
    // the start of day -1.
    double whole = std::trunc(dt);
    double frac = std::fabs(dt - whole);
    return whole + frac;
}
double DateFromLinear(double lin) {
    // The floor keeps the fraction in 0..1 for negative values too. For -0.75 it gives day -1 and
    // fraction 0.25, and the DATE is -1 - 0.25 = -1.25, the inverse of LinearFromDate.
    double days = std::floor(lin);
    double frac = lin - days;
    if (days < 0 && frac > 0) return days - frac;
    return days + frac;
}

// The broken-down form of a DATE (rounded to the second); false when out of range.
bool TmFromDate(double dt, struct tm& out) {
    // Written as a negated range test so that NaN is refused as well. The day of margin is needed
    // because -657434.25 is below kMinDate and yet names 100-01-01 06:00; the year test further
    // down decides the exact limit.
    if (!(dt >= kMinDate - 1 && dt <= kMaxDate + 1)) return false;
    double lin = LinearFromDate(dt);
    double days = std::floor(lin);
    long long secs = std::llround((lin - days) * 86400.0);
    long long d = (long long)days;
    // Rounding can reach a full day: a fraction of 0.999999 is 86399.91 seconds and rounds to
    // 86400. The carry turns that into 00:00:00 of the next day instead of hour 24.
    if (secs >= 86400) {
        ++d;
        secs -= 86400;
    }
    int y, m, dd;
    CivilFromDays(d + kOleEpochDays, y, m, dd);
    // Tested after the rounding carry, since the carry can push the last moment of 9999 into the
    // year 10000.
    if (y < 100 || y > 9999) return false;
    std::memset(&out, 0, sizeof out);
    out.tm_year = y - 1900;
    out.tm_mon = m - 1;
    out.tm_mday = dd;
    out.tm_hour = int(secs / 3600);
    out.tm_min = int(secs / 60 % 60);
    out.tm_sec = int(secs % 60);
    long long unixDays = d + kOleEpochDays;
    // The remainder is -6..6 for days before 1970, so 11 is added to keep it positive (7 for the
    // sign, 4 for Thursday). Day 0 gives 11 % 7 = 4, and 1899-12-30, day -25569, gives (-5 + 11) %
    // 7 = 6, a Saturday.
    out.tm_wday = int(((unixDays % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    out.tm_yday = int(unixDays - DaysFromCivil(y, 1, 1));
    out.tm_isdst = -1;
    return true;
}

// strftime into a CString (growing the buffer until the result fits).
CString FormatTm(LPCTSTR pFormat, const struct tm& tm) {
    CString result;
    if (pFormat == nullptr || *pFormat == 0) return result;
    // The sizes run 256, 1024 and so on up to 1 MiB. A format shorter than four characters gets
    // one try, since 256 is already more than 64 times its length; one of ten characters gets a
    // second try at 1024.
    for (size_t size = 256; size <= (1u << 20); size *= 4) {
        std::string buf(size, '\0');
        size_t n = std::strftime(buf.data(), size, pFormat, &tm);
        if (n > 0 || size >= (1u << 20)) {
            result = CString(buf.data(), int(n));
            return result;
        }
        // 0 can also mean an empty result (for example "%p" in some
        // locales): stop once the buffer is far larger than the format.
        if (size > std::strlen(pFormat) * 64) break;
    }
    return result;
}

// time broken down by toTm (localtime_r or gmtime_r) into *dst; null when
// it cannot be.
struct tm* BrokenDown(__time32_t time, struct tm* (*toTm)(const time_t*, struct tm*), struct tm* dst) {
    time_t t = time;
    return toTm(&t, dst) ? dst : nullptr;
}

// A broken-down time as a SYSTEMTIME (whole seconds).
void SystemTimeFromTm(const struct tm& tm, SYSTEMTIME& st) {
    st.wYear = WORD(tm.tm_year + 1900);
    st.wMonth = WORD(tm.tm_mon + 1);
    st.wDayOfWeek = WORD(tm.tm_wday);
    st.wDay = WORD(tm.tm_mday);
    st.wHour = WORD(tm.tm_hour);
    st.wMinute = WORD(tm.tm_min);
    st.wSecond = WORD(tm.tm_sec);
    st.wMilliseconds = 0;
}

CString LoadFormat(UINT nFormatID) {
    CString s;
    s.LoadString(nFormatID);
    return s;
}

}  // namespace

// --- CTimeSpan ---

CString CTimeSpan::Format(LPCTSTR pFormat) const {
    CString result;
    if (pFormat == nullptr) return result;
    char buf[32];
    for (const char* p = pFormat; *p; ++p) {
        // A lone percent sign at the end of the format is copied as it is, so the switch never
        // reads past the terminator.
        if (*p != '%' || p[1] == 0) {
            result += *p;
            continue;
        }
        // A span of 90061 seconds with "%D %H:%M:%S" gives "1 01:01:01": days are unpadded, the
        // other parts have two digits. An unknown code is copied together with its percent sign.
        switch (*++p) {
            case 'D': std::snprintf(buf, sizeof buf, "%ld", long(GetDays())); result += buf; break;
            case 'H': std::snprintf(buf, sizeof buf, "%02d", GetHours()); result += buf; break;
            case 'M': std::snprintf(buf, sizeof buf, "%02d", GetMinutes()); result += buf; break;
            case 'S': std::snprintf(buf, sizeof buf, "%02d", GetSeconds()); result += buf; break;
            case '%': result += '%'; break;
            default: result += '%'; result += *p; break;
        }
    }
    return result;
}

// --- CTime ---

CTime CTime::GetCurrentTime() { return CTime(VtGetCurrentTime()); }

// mktime normalises fields that are out of range, so month 13 becomes January of the next year.
// COleDateTime::SetDateTime refuses such values instead.
CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) {
    struct tm tm;
    std::memset(&tm, 0, sizeof tm);
    tm.tm_year = nYear - 1900;
    tm.tm_mon = nMonth - 1;
    tm.tm_mday = nDay;
    tm.tm_hour = nHour;
    tm.tm_min = nMin;
    tm.tm_sec = nSec;
    tm.tm_isdst = nDST;
    time_t t = mktime(&tm);
    // A time outside the 32-bit range is an error, as mktime's -1 is.
    m_time = (t == (time_t)-1 || t < INT32_MIN || t > INT32_MAX) ? -1 : static_cast<__time32_t>(t);
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST) {}

CTime::CTime(const FILETIME& ft, int nDST) {
    (void)nDST;
    // A FILETIME counts 100 ns ticks from 1601, so dividing by 10000000 gives whole seconds and
    // drops the rest. 11644473600 is the number of seconds from 1601 to 1970.
    unsigned long long v = ((unsigned long long)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    long long secs = (long long)(v / 10000000ULL) - 11644473600LL;
    m_time = (secs < INT32_MIN || secs > INT32_MAX) ? -1 : static_cast<__time32_t>(secs);
}

// Each of the two keeps its own buffer for callers that give none.
struct tm* CTime::GetLocalTm(struct tm* ptm) const {
    // One buffer per thread: a pointer returned without ptm is overwritten by the next such call
    // on the same thread, whichever CTime makes it.
    static thread_local struct tm s_tm;
    return BrokenDown(m_time, localtime_r, ptm ? ptm : &s_tm);
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const {
    static thread_local struct tm s_tm;
    return BrokenDown(m_time, gmtime_r, ptm ? ptm : &s_tm);
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const {
    struct tm tm;
    if (!GetLocalTm(&tm)) return FALSE;
    SystemTimeFromTm(tm, st);
    return TRUE;
}

// This getter and those below use a tm on the stack, so they leave the shared buffer of GetLocalTm
// alone. They return -1 when the time cannot be broken down.
int CTime::GetYear() const { struct tm tm; return GetLocalTm(&tm) ? tm.tm_year + 1900 : -1; }
int CTime::GetMonth() const { struct tm tm; return GetLocalTm(&tm) ? tm.tm_mon + 1 : -1; }
int CTime::GetDay() const { struct tm tm; return GetLocalTm(&tm) ? tm.tm_mday : -1; }
int CTime::GetHour() const { struct tm tm; return GetLocalTm(&tm) ? tm.tm_hour : -1; }
int CTime::GetMinute() const { struct tm tm; return GetLocalTm(&tm) ? tm.tm_min : -1; }
int CTime::GetSecond() const { struct tm tm; return GetLocalTm(&tm) ? tm.tm_sec : -1; }
int CTime::GetDayOfWeek() const { struct tm tm; return GetLocalTm(&tm) ? tm.tm_wday + 1 : -1; }

CString CTime::Format(LPCTSTR pFormat) const {
    struct tm tm;
    if (!GetLocalTm(&tm)) return CString();
    return FormatTm(pFormat, tm);
}

CString CTime::FormatGmt(LPCTSTR pFormat) const {
    struct tm tm;
    if (!GetGmtTm(&tm)) return CString();
    return FormatTm(pFormat, tm);
}

// The loaded CString is a temporary that lives until the end of the full expression, so its
// characters stay valid throughout the inner Format call.
CString CTime::Format(UINT nFormatID) const { return Format(LoadFormat(nFormatID)); }

// --- COleDateTimeSpan ---

COleDateTimeSpan::COleDateTimeSpan(long lDays, int nHours, int nMins, int nSecs) {
    SetDateTimeSpan(lDays, nHours, nMins, nSecs);
}

void COleDateTimeSpan::SetDateTimeSpan(long lDays, int nHours, int nMins, int nSecs) {
    // The parts are simply added up and need not be in range: 36 hours give 1.5 days, and negative
    // parts subtract.
    m_span = double(lDays) + double(nHours) / 24.0 + double(nMins) / (24.0 * 60.0) + double(nSecs) / 86400.0;
    m_status = valid;
}

// This and the three below round to whole seconds first, so that 8 hours stored as a fraction just
// under a third of a day do not read as 7. Division truncates towards zero, so a negative span has
// negative parts: -1.25 gives -1 day and -6 hours.
long COleDateTimeSpan::GetDays() const { return long(std::llround(m_span * 86400.0) / 86400); }
long COleDateTimeSpan::GetHours() const { return long(std::llround(m_span * 86400.0) / 3600 % 24); }
long COleDateTimeSpan::GetMinutes() const { return long(std::llround(m_span * 86400.0) / 60 % 60); }
long COleDateTimeSpan::GetSeconds() const { return long(std::llround(m_span * 86400.0) % 60); }

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& o) const {
    COleDateTimeSpan r(m_span + o.m_span);
    // Invalid outweighs null here, while COleDateTime::operator+ tests null first.
    if (m_status == invalid || o.m_status == invalid)
        r.m_status = invalid;
    else if (m_status == null || o.m_status == null)
        r.m_status = null;
    return r;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& o) const { return *this + (-o); }

// --- COleDateTime ---

COleDateTime COleDateTime::GetCurrentTime() { return COleDateTime(VtGetCurrentTime()); }

COleDateTime::COleDateTime(__time32_t timeSrc) : COleDateTime(static_cast<long long>(timeSrc)) {}

COleDateTime::COleDateTime(long long timeSrc) : m_dt(0), m_status(valid) {
    time_t t = static_cast<time_t>(timeSrc);
    struct tm tm;
    if (!localtime_r(&t, &tm)) {
        m_status = invalid;
        return;
    }
    // The fields go through the same checks as typed-in ones, so a moment outside the years
    // 100..9999 ends up invalid.
    SetDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

COleDateTime::COleDateTime(const SYSTEMTIME& st) : m_dt(0), m_status(valid) {
    SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

COleDateTime::COleDateTime(const FILETIME& ft) : m_dt(0), m_status(valid) {
    SYSTEMTIME st;
    if (!FileTimeToSystemTime(&ft, &st)) {
        m_status = invalid;
        return;
    }
    SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

COleDateTime::COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) : m_dt(0), m_status(valid) {
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
}

COleDateTime::COleDateTime(WORD wDosDate, WORD wDosTime) : m_dt(0), m_status(valid) {
    // The DOS date packs 7 bits of year from 1980, 4 of month and 5 of day: 0x5A21 gives 45, 1 and
    // 1, so 2025-01-01. Seconds are stored in units of two. A zero date has month 0 and so becomes
    // invalid.
    SetDateTime(1980 + (wDosDate >> 9), (wDosDate >> 5) & 0x0F, wDosDate & 0x1F, wDosTime >> 11, (wDosTime >> 5) & 0x3F,
                (wDosTime & 0x1F) * 2);
}

int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
    // The order matters: DaysInMonth runs only once the month is known to be 1..12. On failure
    // m_dt keeps its old value and only the status changes.
    bool ok = nYear >= 100 && nYear <= 9999 && nMonth >= 1 && nMonth <= 12 && nDay >= 1 &&
              nDay <= DaysInMonth(nYear, nMonth) && nHour >= 0 && nHour <= 23 && nMin >= 0 && nMin <= 59 &&
              nSec >= 0 && nSec <= 59;
    if (!ok) {
        m_status = invalid;
        return 1;
    }
    // 2000-01-01 12:00 is day 10957 since 1970 and 36526 since 1899-12-30, so m_dt becomes
    // 36526.5.
    double days = double(DaysFromCivil(nYear, unsigned(nMonth), unsigned(nDay)) - kOleEpochDays);
    double frac = double(nHour * 3600 + nMin * 60 + nSec) / 86400.0;
    m_dt = DateFromLinear(days + frac);
    m_status = valid;
    return 0;
}

int COleDateTime::SetDate(int nYear, int nMonth, int nDay) { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }

int COleDateTime::SetTime(int nHour, int nMin, int nSec) { return SetDateTime(1899, 12, 30, nHour, nMin, nSec); }

BOOL COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const {
    struct tm tm;
    if (m_status != valid || !TmFromDate(m_dt, tm)) return FALSE;
    SystemTimeFromTm(tm, st);
    return TRUE;
}

// Each getter breaks m_dt down afresh, so nothing is cached and writing the public m_dt directly
// is seen at once. The expression given to the macro refers to its local tm.
#define VT_OLE_PART(name, expr)                                                       \
    int COleDateTime::name() const {                                                  \
        struct tm tm;                                                                 \
        if (m_status != valid || !TmFromDate(m_dt, tm)) return AFX_OLE_DATETIME_ERROR; \
        return (expr);                                                                \
    }
VT_OLE_PART(GetYear, tm.tm_year + 1900)
VT_OLE_PART(GetMonth, tm.tm_mon + 1)
VT_OLE_PART(GetDay, tm.tm_mday)
VT_OLE_PART(GetHour, tm.tm_hour)
VT_OLE_PART(GetMinute, tm.tm_min)
VT_OLE_PART(GetSecond, tm.tm_sec)
VT_OLE_PART(GetDayOfWeek, tm.tm_wday + 1)
VT_OLE_PART(GetDayOfYear, tm.tm_yday + 1)
#undef VT_OLE_PART

bool COleDateTime::operator==(const COleDateTime& o) const {
    // Comparing moments makes -0.25 and 0.25 equal, as both name 1899-12-30 06:00.
    return m_status == o.m_status && LinearFromDate(m_dt) == LinearFromDate(o.m_dt);
}

bool COleDateTime::operator<(const COleDateTime& o) const { return LinearFromDate(m_dt) < LinearFromDate(o.m_dt); }

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const {
    COleDateTime r;
    if (m_status == null || span.m_status == COleDateTimeSpan::null) {
        r.m_status = null;
        return r;
    }
    if (m_status != valid || span.m_status != COleDateTimeSpan::valid) {
        r.m_status = invalid;
        return r;
    }
    // Adding 0.5 to -1.25 (29 December 06:00) gives -0.75 + 0.5 = -0.25 in linear days, which
    // converts back to -1.75, 18:00 on the same day. Adding to the raw DATE would give -0.75, a
    // different day.
    r.m_dt = DateFromLinear(LinearFromDate(m_dt) + span.m_span);
    if (!(r.m_dt >= kMinDate && r.m_dt <= kMaxDate)) r.m_status = invalid;
    return r;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const { return *this + (-span); }

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& date) const {
    COleDateTimeSpan r;
    if (m_status == null || date.m_status == null) {
        r.m_status = COleDateTimeSpan::null;
        return r;
    }
    if (m_status != valid || date.m_status != valid) {
        r.m_status = COleDateTimeSpan::invalid;
        return r;
    }
    r.m_span = LinearFromDate(m_dt) - LinearFromDate(date.m_dt);
    return r;
}

CString COleDateTime::Format(LPCTSTR lpszFormat) const {
    if (m_status == null) return CString();
    struct tm tm;
    if (m_status != valid || !TmFromDate(m_dt, tm)) return CString("Invalid DateTime");
    return FormatTm(lpszFormat, tm);
}

CString COleDateTime::Format(UINT nFormatID) const { return Format(LoadFormat(nFormatID)); }
