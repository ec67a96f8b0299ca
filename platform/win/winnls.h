// winnls.h - code pages: conversions between the ANSI code page (950,
// Traditional Chinese Big5) or UTF-8 and UTF-16.
//
// MultiByteToWideChar / WideCharToMultiByte follow the Win32 contract: a
// length of -1 means "up to and including the terminator" (and the count
// returned includes it), a destination size of 0 asks for the size needed,
// and a destination that is too small fails with ERROR_INSUFFICIENT_BUFFER.
// Code page 950 is table-driven; the tables are built once, on first use,
// from the system's converter. See codepage.cpp for how bytes and characters
// that do not map are replaced.
#pragma once

#include "windef.h"

#include <string>

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_SYMBOL 42
#define CP_UTF7 65000
#define CP_UTF8 65001

// MultiByteToWideChar flags.
#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

// WideCharToMultiByte flags.
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_COMPOSITECHECK 0x00000200
#define WC_NO_BEST_FIT_CHARS 0x00000400

#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_INSUFFICIENT_BUFFER
#define ERROR_INSUFFICIENT_BUFFER 122L
#endif
#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004L
#endif
#ifndef ERROR_NO_UNICODE_TRANSLATION
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#endif

// Failures are reported through SetLastError (winfile.h).

VT_API int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar);
VT_API int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                               LPBOOL lpUsedDefaultChar);

// Both are 950 on this system.
VT_API UINT GetACP();
VT_API UINT GetOEMCP();
// Lead bytes of the ANSI code page (0x81..0xFE for 950).
VT_API BOOL IsDBCSLeadByte(BYTE TestChar);
VT_API BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);

// Conveniences over the two calls above. A length of -1 means the text is
// zero-terminated; the result never contains the terminator. Invalid input
// is replaced (never dropped), exactly as the Win32 calls without
// MB_ERR_INVALID_CHARS / WC_ERR_INVALID_CHARS replace it.
VT_API std::u16string VtAnsiToUtf16(const char* s, int len = -1);
VT_API std::string VtUtf16ToAnsi(const char16_t* s, int len = -1);
VT_API std::string VtAnsiToUtf8(const char* s, int len = -1);
VT_API std::string VtUtf8ToAnsi(const char* s, int len = -1);
