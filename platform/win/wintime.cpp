// wintime.cpp - the process clock and the Win32 time calls over it.
//
// The seam: VtSetCurrentTime fixes "now" for every thread until
// VtUseSystemClock; the value is atomic so hosts may set it from any thread.
#include "wintime.h"

#include <atomic>
#include <cstdint>
#include <cerrno>
#include <ctime>

namespace {

// Selects the clock that Now reads; the two values below matter only while it is true.
std::atomic<bool> g_fixed{false};
std::atomic<int64_t> g_fixedTime{0};
std::atomic<int64_t> g_fixedStep{0};

// Seconds since 1601-01-01 at 1970-01-01.
constexpr int64_t kFileTimeEpochSeconds = 11644473600LL;

void ToSystemTime(const struct tm& tm, int ms, LPSYSTEMTIME st) {
    st->wYear = WORD(tm.tm_year + 1900);
    st->wMonth = WORD(tm.tm_mon + 1);
    st->wDayOfWeek = WORD(tm.tm_wday);
    st->wDay = WORD(tm.tm_mday);
    st->wHour = WORD(tm.tm_hour);
    st->wMinute = WORD(tm.tm_min);
    st->wSecond = WORD(tm.tm_sec);
    st->wMilliseconds = WORD(ms);
}

// Now as seconds and milliseconds.
void Now(int64_t& secs, int& ms) {
    // The acquire pairs with the release in VtSetAdvancingTime, so a thread that sees the flag
    // newly set also sees the time and step stored before it.
    if (g_fixed.load(std::memory_order_acquire)) {
        // fetch_add returns the value before the addition, so a start of 100 with step 5 reads
        // 100, 105, 110. Being one atomic step, it never hands the same reading to two threads
        // unless the step is 0.
        secs = g_fixedTime.fetch_add(g_fixedStep.load(std::memory_order_relaxed), std::memory_order_relaxed);
        ms = 0;
        return;
    }
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    secs = ts.tv_sec;
    ms = int(ts.tv_nsec / 1000000);
}

// Now broken down by toTm (localtime_r or gmtime_r) into *st.
void NowAsSystemTime(struct tm* (*toTm)(const time_t*, struct tm*), LPSYSTEMTIME st) {
    if (!st) return;
    int64_t s;
    int ms;
    Now(s, ms);
    time_t t = static_cast<time_t>(s);
    struct tm tm;
    toTm(&t, &tm);
    ToSystemTime(tm, ms, st);
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the year's end.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. For 1970-01-01 the year becomes 1969, era 4, yoe 369,
    // doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

}  // namespace

void VtSetCurrentTime(__time32_t t) { VtSetAdvancingTime(t, 0); }

void VtSetAdvancingTime(__time32_t t, int nStep) {
    // The flag is stored last, so that a reader switching to the fixed clock finds both values in
    // place.
    g_fixedStep.store(nStep, std::memory_order_relaxed);
    g_fixedTime.store(t, std::memory_order_relaxed);
    g_fixed.store(true, std::memory_order_release);
}

void VtUseSystemClock() { g_fixed.store(false, std::memory_order_release); }

// On an advancing clock every call uses up one step, as do GetLocalTime and the other calls that
// go through Now.
__time32_t VtGetCurrentTime() {
    int64_t s;
    int ms;
    Now(s, ms);
    return static_cast<__time32_t>(s);
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) { NowAsSystemTime(localtime_r, lpSystemTime); }

void GetSystemTime(LPSYSTEMTIME lpSystemTime) { NowAsSystemTime(gmtime_r, lpSystemTime); }

void GetSystemTimeAsFileTime(LPFILETIME lpFileTime) {
    if (!lpFileTime) return;
    int64_t s;
    int ms;
    Now(s, ms);
    // Shifts to the 1601 epoch, then counts 100-nanosecond units: 10,000,000 to a second and
    // 10,000 to a millisecond.
    uint64_t v = uint64_t(s + kFileTimeEpochSeconds) * 10000000ULL + uint64_t(ms) * 10000ULL;
    lpFileTime->dwLowDateTime = DWORD(v);
    lpFileTime->dwHighDateTime = DWORD(v >> 32);
}

ULONGLONG GetTickCount64() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ULONGLONG(ts.tv_sec) * 1000ULL + ULONGLONG(ts.tv_nsec / 1000000);
}

// Keeps the low 32 bits. Unsigned subtraction of two readings stays right across one wrap.
DWORD GetTickCount() { return DWORD(GetTickCount64()); }

void Sleep(DWORD dwMilliseconds) {
    struct timespec ts;
    ts.tv_sec = time_t(dwMilliseconds / 1000);
    ts.tv_nsec = long(dwMilliseconds % 1000) * 1000000L;
    // When a signal interrupts it, nanosleep writes the time left into ts, so the loop sleeps only
    // the remainder.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

__time32_t _time32(__time32_t* t) {
    // Read once, so that *t and the result agree even on an advancing clock.
    __time32_t now = VtGetCurrentTime();
    if (t) *t = now;
    return now;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft) {
    if (!st || !ft) return FALSE;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Year 30827 is the last that fits whole below the 2^63 limit FileTimeToSystemTime enforces.
    // wDayOfWeek is not looked at.
    if (st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
        st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999)
        return FALSE;
    // The month must already be checked, as it indexes the table. February gives 29 in 2000 and 28
    // in 1900.
    int dim = kDays[st->wMonth - 1] + (st->wMonth == 2 && IsLeap(st->wYear) ? 1 : 0);
    if (st->wDay > dim) return FALSE;
    int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay);
    int64_t secs = days * 86400 + st->wHour * 3600 + st->wMinute * 60 + st->wSecond + kFileTimeEpochSeconds;
    uint64_t v = uint64_t(secs) * 10000000ULL + uint64_t(st->wMilliseconds) * 10000ULL;
    ft->dwLowDateTime = DWORD(v);
    ft->dwHighDateTime = DWORD(v >> 32);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st) {
    if (!ft || !st) return FALSE;
    uint64_t v = (uint64_t(ft->dwHighDateTime) << 32) | ft->dwLowDateTime;
    // Values with the top bit set are refused, as in Win32.
    if (v >= 0x8000000000000000ULL) return FALSE;
    // The division drops any part below a second, and dates before 1970 give negative seconds. The
    // milliseconds are taken from the unsigned count, so they stay within 0 to 999.
    int64_t secs = int64_t(v / 10000000ULL) - kFileTimeEpochSeconds;
    int ms = int((v / 10000ULL) % 1000ULL);
    time_t t = static_cast<time_t>(secs);
    struct tm tm;
    if (!gmtime_r(&t, &tm)) return FALSE;
    ToSystemTime(tm, ms, st);
    return TRUE;
}
