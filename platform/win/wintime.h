// wintime.h - the clock: SYSTEMTIME, FILETIME, GetLocalTime, GetSystemTime,
// GetTickCount, Sleep, _time32, and the seam through which a host or a test fixes
// "now" for the whole process.
//
// Everything in the platform that asks for the current time (CTime,
// COleDateTime, GetLocalTime, GetSystemTime, _time32) goes through
// VtGetCurrentTime(). Local time is the process's TZ (localtime_r / mktime).
// GetTickCount is monotonic and is not affected by the seam.
#pragma once

#include "windef.h"

typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;  // 1..12
    WORD wDayOfWeek;  // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

// 100-nanosecond intervals since 1601-01-01 00:00 UTC.
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;

// Fixes "now" for the whole process at t (seconds since 1970 UTC); the fixed
// clock does not advance (milliseconds read as 0).
VT_API void VtSetCurrentTime(__time32_t t);
// Fixes "now" at t for the first reading and advances it by nStep seconds
// after every reading: a clock that moves between two calls, for tests of
// code that must take one reading (a save across midnight).
VT_API void VtSetAdvancingTime(__time32_t t, int nStep);
// Returns to the system's real-time clock.
VT_API void VtUseSystemClock();
// Now, in seconds since 1970 UTC: the fixed time, or the system clock.
VT_API __time32_t VtGetCurrentTime();

VT_API void GetLocalTime(LPSYSTEMTIME lpSystemTime);
VT_API void GetSystemTime(LPSYSTEMTIME lpSystemTime);
VT_API void GetSystemTimeAsFileTime(LPFILETIME lpFileTime);
// Milliseconds since an arbitrary start, monotonic; wraps after 49.7 days.
VT_API DWORD GetTickCount();
VT_API ULONGLONG GetTickCount64();
// Suspends the calling thread for at least that many milliseconds.
VT_API void Sleep(DWORD dwMilliseconds);
// Now (through the seam); stores it in *t when t is not null.
VT_API __time32_t _time32(__time32_t* t);

VT_API BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
VT_API BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
