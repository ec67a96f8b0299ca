// mbstring.h - multi-byte string routines for the ANSI code page (950), and
// the _tcs* names of a multi-byte program mapped onto them.
//
// Every routine walks strings character by character: a lead byte
// (0x81..0xFE) and the byte after it form one character, so a search for a
// single byte such as '\\' never matches the trail byte of a double-byte
// character (許 is B3 5C). Case folding touches ASCII letters only. The
// routines take unsigned char strings as on Windows; char overloads are there
// for convenience (they do the same thing).
#pragma once

#include "windef.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// --- Byte classes of code page 950 ---
// Lead byte: 0x81..0xFE. Trail byte: 0x40..0x7E or 0xA1..0xFE.
VT_API int _ismbblead(unsigned int c);
VT_API int _ismbbtrail(unsigned int c);
// Is the byte at pos (inside the zero-terminated string starting at start)
// a lead byte (_MBC_LEAD), a trail byte (_MBC_TRAIL), a single byte
// character (_MBC_SINGLE) or an illegal position (_MBC_ILLEGAL)?
#define _MBC_SINGLE 0
#define _MBC_LEAD 1
#define _MBC_TRAIL 2
#define _MBC_ILLEGAL (-1)
VT_API int _mbsbtype(const unsigned char* start, size_t pos);

// --- Characters ---
// Bytes in the character at p: 2 for a lead byte followed by a non-zero byte, else 1.
VT_API size_t _mbclen(const unsigned char* p);
// The character after p (p itself is not moved past a terminator).
VT_API unsigned char* _mbsinc(const unsigned char* p);
// The character before current, scanning from start; null when current <= start.
VT_API unsigned char* _mbsdec(const unsigned char* start, const unsigned char* current);
// The character at p as a number: (lead << 8) | trail, or the single byte.
VT_API unsigned int _mbsnextc(const unsigned char* p);
// Number of characters (not bytes).
VT_API size_t _mbslen(const unsigned char* s);
VT_API size_t _mbstrlen(const char* s);

// --- Comparison ---
VT_API int _mbscmp(const unsigned char* s1, const unsigned char* s2);
// ASCII letters fold to lower case; trail bytes never fold.
VT_API int _mbsicmp(const unsigned char* s1, const unsigned char* s2);
// At most n characters.
VT_API int _mbsncmp(const unsigned char* s1, const unsigned char* s2, size_t n);
VT_API int _mbsnicmp(const unsigned char* s1, const unsigned char* s2, size_t n);
// At most n bytes (a character that straddles byte n is compared whole).
VT_API int _mbsnbcmp(const unsigned char* s1, const unsigned char* s2, size_t n);
VT_API int _mbsnbicmp(const unsigned char* s1, const unsigned char* s2, size_t n);
// Locale collation; for code page 950 this is the code-point order of _mbscmp.
VT_API int _mbscoll(const unsigned char* s1, const unsigned char* s2);
VT_API int _mbsicoll(const unsigned char* s1, const unsigned char* s2);

// --- Searching ---
// c is a single byte or a double-byte character (lead << 8 | trail).
VT_API unsigned char* _mbschr(const unsigned char* s, unsigned int c);
VT_API unsigned char* _mbsrchr(const unsigned char* s, unsigned int c);
VT_API unsigned char* _mbsstr(const unsigned char* s, const unsigned char* sub);
// Length of the leading run of characters that are (spn) or are not (cspn) in set.
VT_API size_t _mbsspn(const unsigned char* s, const unsigned char* set);
VT_API size_t _mbscspn(const unsigned char* s, const unsigned char* set);
VT_API unsigned char* _mbspbrk(const unsigned char* s, const unsigned char* set);

// --- Copying and changing ---
// Copies at most count bytes and pads with zero bytes up to count, like
// strncpy; it never splits a character: a lead byte that would be the last
// byte copied is written as a zero byte instead.
VT_API unsigned char* _mbsnbcpy(unsigned char* dest, const unsigned char* src, size_t count);
VT_API unsigned char* _mbsnbcat(unsigned char* dest, const unsigned char* src, size_t count);
VT_API unsigned char* _mbsupr(unsigned char* s);
VT_API unsigned char* _mbslwr(unsigned char* s);
VT_API unsigned char* _mbsrev(unsigned char* s);

// --- char overloads ---
inline const unsigned char* vt_mbs(const char* s) { return reinterpret_cast<const unsigned char*>(s); }
inline unsigned char* vt_mbs(char* s) { return reinterpret_cast<unsigned char*>(s); }
inline int _mbscmp(const char* a, const char* b) { return _mbscmp(vt_mbs(a), vt_mbs(b)); }
inline int _mbsicmp(const char* a, const char* b) { return _mbsicmp(vt_mbs(a), vt_mbs(b)); }
inline int _mbsncmp(const char* a, const char* b, size_t n) { return _mbsncmp(vt_mbs(a), vt_mbs(b), n); }
inline int _mbsnicmp(const char* a, const char* b, size_t n) { return _mbsnicmp(vt_mbs(a), vt_mbs(b), n); }
inline int _mbsnbcmp(const char* a, const char* b, size_t n) { return _mbsnbcmp(vt_mbs(a), vt_mbs(b), n); }
inline int _mbsnbicmp(const char* a, const char* b, size_t n) { return _mbsnbicmp(vt_mbs(a), vt_mbs(b), n); }
inline int _mbscoll(const char* a, const char* b) { return _mbscoll(vt_mbs(a), vt_mbs(b)); }
inline int _mbsicoll(const char* a, const char* b) { return _mbsicoll(vt_mbs(a), vt_mbs(b)); }
inline char* _mbschr(char* s, unsigned int c) { return reinterpret_cast<char*>(_mbschr(vt_mbs(s), c)); }
inline const char* _mbschr(const char* s, unsigned int c) { return reinterpret_cast<const char*>(_mbschr(vt_mbs(s), c)); }
inline char* _mbsrchr(char* s, unsigned int c) { return reinterpret_cast<char*>(_mbsrchr(vt_mbs(s), c)); }
inline const char* _mbsrchr(const char* s, unsigned int c) { return reinterpret_cast<const char*>(_mbsrchr(vt_mbs(s), c)); }
inline char* _mbsstr(char* s, const char* sub) { return reinterpret_cast<char*>(_mbsstr(vt_mbs(s), vt_mbs(sub))); }
inline const char* _mbsstr(const char* s, const char* sub) { return reinterpret_cast<const char*>(_mbsstr(vt_mbs(s), vt_mbs(sub))); }
inline char* _mbspbrk(char* s, const char* set) { return reinterpret_cast<char*>(_mbspbrk(vt_mbs(s), vt_mbs(set))); }
inline const char* _mbspbrk(const char* s, const char* set) { return reinterpret_cast<const char*>(_mbspbrk(vt_mbs(s), vt_mbs(set))); }
inline size_t _mbsspn(const char* s, const char* set) { return _mbsspn(vt_mbs(s), vt_mbs(set)); }
inline size_t _mbscspn(const char* s, const char* set) { return _mbscspn(vt_mbs(s), vt_mbs(set)); }
inline char* _mbsnbcpy(char* d, const char* s, size_t n) { return reinterpret_cast<char*>(_mbsnbcpy(vt_mbs(d), vt_mbs(s), n)); }
inline char* _mbsnbcat(char* d, const char* s, size_t n) { return reinterpret_cast<char*>(_mbsnbcat(vt_mbs(d), vt_mbs(s), n)); }
inline char* _mbsinc(char* p) { return reinterpret_cast<char*>(_mbsinc(vt_mbs(p))); }
inline const char* _mbsinc(const char* p) { return reinterpret_cast<const char*>(_mbsinc(vt_mbs(p))); }
inline char* _mbsdec(char* start, char* cur) { return reinterpret_cast<char*>(_mbsdec(vt_mbs(start), vt_mbs(cur))); }
inline const char* _mbsdec(const char* start, const char* cur) { return reinterpret_cast<const char*>(_mbsdec(vt_mbs(start), vt_mbs(cur))); }
inline size_t _mbclen(const char* p) { return _mbclen(vt_mbs(p)); }
inline unsigned int _mbsnextc(const char* p) { return _mbsnextc(vt_mbs(p)); }
inline size_t _mbslen(const char* s) { return _mbslen(vt_mbs(s)); }
inline char* _mbsupr(char* s) { return reinterpret_cast<char*>(_mbsupr(vt_mbs(s))); }
inline char* _mbslwr(char* s) { return reinterpret_cast<char*>(_mbslwr(vt_mbs(s))); }
inline char* _mbsrev(char* s) { return reinterpret_cast<char*>(_mbsrev(vt_mbs(s))); }

// --- Single-byte C runtime names of Windows that glibc spells differently ---
// ASCII-only case-insensitive comparisons (not lead-byte aware, as on Windows).
VT_API int _stricmp(const char* a, const char* b);
VT_API int _strnicmp(const char* a, const char* b, size_t n);
VT_API char* _strupr(char* s);
VT_API char* _strlwr(char* s);
VT_API char* _strdup(const char* s);
VT_API char* _itoa(int value, char* buf, int radix);
VT_API char* _ltoa(long value, char* buf, int radix);
VT_API char* _ultoa(unsigned long value, char* buf, int radix);
// Windows semantics: returns -1 and leaves the buffer unterminated when the
// text does not fit in count bytes.
VT_API int _vsnprintf(char* buf, size_t count, const char* fmt, va_list args);

// Character classes of multi-byte characters (ASCII classes; double-byte
// characters are neither digits nor spaces).
inline int _ismbcdigit(unsigned int c) { return c >= '0' && c <= '9'; }
inline int _ismbcspace(unsigned int c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }
inline int _ismbcalpha(unsigned int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline int _ismbcalnum(unsigned int c) { return _ismbcalpha(c) || _ismbcdigit(c); }

// Arguments of printf-style calls pass through VtVarArg, which a class with
// a text form overloads (CString gives its characters); everything else
// passes unchanged. A class object handed straight to "..." would arrive as
// the address of a temporary copy on this ABI, not as its value.
template <class T>
inline const T& VtVarArg(const T& v) { return v; }

VT_API int VtSprintfV_(char* buf, const char* fmt, ...);
VT_API int VtSnprintfV_(char* buf, size_t count, const char* fmt, ...);

template <class... A>
inline int _snprintf(char* buf, size_t count, const char* fmt, const A&... a) {
    return VtSnprintfV_(buf, count, fmt, VtVarArg(a)...);
}
template <class... A>
inline int _stprintf(char* buf, const char* fmt, const A&... a) {
    return VtSprintfV_(buf, fmt, VtVarArg(a)...);
}

// --- _tcs names of a multi-byte program ---
#define _tcslen strlen
#define _tcsclen _mbslen
#define _tcscmp _mbscmp
#define _tcsicmp _mbsicmp
#define _tcsncmp _mbsnbcmp
#define _tcsnicmp _mbsnbicmp
#define _tcscoll _mbscoll
#define _tcsicoll _mbsicoll
#define _tcschr _mbschr
#define _tcsrchr _mbsrchr
#define _tcsstr _mbsstr
#define _tcsspn _mbsspn
#define _tcscspn _mbscspn
#define _tcspbrk _mbspbrk
#define _tcscpy strcpy
#define _tcsncpy _mbsnbcpy
#define _tcscat strcat
#define _tcsncat _mbsnbcat
#define _tcsdup _strdup
#define _tcsupr _mbsupr
#define _tcslwr _mbslwr
#define _tcsrev _mbsrev
#define _tcsinc _mbsinc
#define _tcsdec _mbsdec
#define _tcsnextc _mbsnextc
#define _tclen _mbclen
#define _sntprintf _snprintf
#define _vsntprintf _vsnprintf
#define _vstprintf vsprintf
#define _tprintf printf
#define _ttoi atoi
#define _ttol atol
#define _tstoi atoi
#define _tstol atol
#define _ttof atof
#define _tcstol strtol
#define _tcstoul strtoul
#define _tcstod strtod
#define _itot _itoa
#define _ltot _ltoa
#define _istdigit _ismbcdigit
#define _istspace _ismbcspace
#define _istalpha _ismbcalpha
#define _istalnum _ismbcalnum
#define _istlead _ismbblead
