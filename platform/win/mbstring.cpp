// mbstring.cpp - multi-byte string routines for code page 950.
//
// A character is a lead byte (0x81..0xFE) plus the byte after it, or one
// byte. A lead byte directly before the terminator is a character by itself
// (the terminator is never swallowed). Comparisons order characters by
// value, (lead << 8) | trail for a double-byte character, which is the
// same as byte order for code page 950.
#include "mbstring.h"

#include <cctype>
#include <string>

namespace {

// Walks zero-terminated byte strings one character at a time, so that a trail byte is not taken
// for a character of its own. CharLen decides where a character ends and Next turns it into a
// number; the comparing, searching and copying routines are loops built on one or both. A trail
// byte can have the value of a letter, a backslash or even a lead byte, so a walk has to begin at
// a known character start. From _stricmp on, the routines work on plain bytes or format numbers
// and text.
inline bool Lead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
inline unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
inline unsigned char Upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

// Length of the character at p (1 or 2).
inline size_t CharLen(const unsigned char* p) { return (Lead(*p) && p[1] != 0) ? 2 : 1; }

// Reads the character at p (folding ASCII letters when fold), advances p.
inline unsigned int Next(const unsigned char*& p, bool fold) {
    // At a terminator this yields 0 and still moves p one byte on, so loops must test for the zero
    // byte before calling it again.
    unsigned int c = *p;
    if (Lead(*p) && p[1] != 0) {
        c = (c << 8) | p[1];
        p += 2;
        return c;
    }
    ++p;
    // Folding is reached by single bytes alone; a trail byte of 0x41 has already returned above
    // and is not mistaken for 'A'.
    return fold ? Lower(static_cast<unsigned char>(c)) : c;
}

// Returns -1, 0 or 1. A string that ends first sorts lower, and a limit of 0 characters compares
// equal. The zero test comes before Next so that neither pointer runs past its terminator.
int CompareChars(const unsigned char* a, const unsigned char* b, size_t maxChars, bool fold) {
    for (size_t i = 0; i < maxChars; ++i) {
        if (*a == 0 || *b == 0) return (*a == 0 && *b == 0) ? 0 : (*a == 0 ? -1 : 1);
        unsigned int ca = Next(a, fold), cb = Next(b, fold);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

// The limit is measured on a alone. That is enough because the loop goes on only after equal
// characters, and equal characters have equal lengths: a double-byte value is at least 0x8100, a
// single byte at most 0xFF. So b advances in step with a.
int CompareBytes(const unsigned char* a, const unsigned char* b, size_t maxBytes, bool fold) {
    const unsigned char* startA = a;
    while (size_t(a - startA) < maxBytes) {
        if (*a == 0 || *b == 0) return (*a == 0 && *b == 0) ? 0 : (*a == 0 ? -1 : 1);
        unsigned int ca = Next(a, fold), cb = Next(b, fold);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

// Compares whole characters, so a double-byte member of set does not match by one of its halves.
// An empty set contains nothing.
bool InSet(unsigned int c, const unsigned char* set) {
    for (const unsigned char* p = set; *p;)
        if (Next(p, false) == c) return true;
    return false;
}

}  // namespace

// The range test on c rejects values such as 0x1A4, whose low byte alone would pass as a lead
// byte.
int _ismbblead(unsigned int c) { return Lead(static_cast<unsigned char>(c)) && c < 0x100; }
int _ismbbtrail(unsigned int c) { return c < 0x100 && ((c >= 0x40 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFE)); }

// The type of a byte depends on what precedes it, so the walk starts at start and sees whether it
// lands on pos or jumps over it. For the bytes 41 B3 5C and pos 2 it steps 0, 1, 3; passing 2
// means that 5C is a trail byte. The terminator and positions beyond it are illegal.
int _mbsbtype(const unsigned char* start, size_t pos) {
    const unsigned char* p = start;
    const unsigned char* target = start + pos;
    while (p < target) {
        if (*p == 0) return _MBC_ILLEGAL;
        p += CharLen(p);
    }
    if (p > target) return _ismbbtrail(*target) ? _MBC_TRAIL : _MBC_ILLEGAL;
    if (*p == 0) return _MBC_ILLEGAL;
    return CharLen(p) == 2 ? _MBC_LEAD : _MBC_SINGLE;
}

size_t _mbclen(const unsigned char* p) { return CharLen(p); }

unsigned char* _mbsinc(const unsigned char* p) {
    return const_cast<unsigned char*>(*p == 0 ? p + 1 : p + CharLen(p));
}

// Characters cannot be recognised backwards, so this rescans from start and remembers the last
// character begun before current. With bytes 41 B3 5C and current at offset 3, p goes 0, 1, 3 and
// the result is offset 1. If current points at a trail byte, the result is that character's own
// lead byte.
unsigned char* _mbsdec(const unsigned char* start, const unsigned char* current) {
    if (current <= start) return nullptr;
    const unsigned char* p = start;
    const unsigned char* prev = start;
    while (p < current) {
        prev = p;
        // A zero byte counts as one step, so the scan goes on to current even across a terminator.
        p += *p == 0 ? 1 : CharLen(p);
    }
    return const_cast<unsigned char*>(prev);
}

unsigned int _mbsnextc(const unsigned char* p) { return Next(p, false); }

size_t _mbslen(const unsigned char* s) {
    size_t n = 0;
    while (*s) {
        s += CharLen(s);
        ++n;
    }
    return n;
}

size_t _mbstrlen(const char* s) { return _mbslen(reinterpret_cast<const unsigned char*>(s)); }

int _mbscmp(const unsigned char* s1, const unsigned char* s2) { return CompareChars(s1, s2, SIZE_MAX, false); }
int _mbsicmp(const unsigned char* s1, const unsigned char* s2) { return CompareChars(s1, s2, SIZE_MAX, true); }
int _mbsncmp(const unsigned char* s1, const unsigned char* s2, size_t n) { return CompareChars(s1, s2, n, false); }
int _mbsnicmp(const unsigned char* s1, const unsigned char* s2, size_t n) { return CompareChars(s1, s2, n, true); }
int _mbsnbcmp(const unsigned char* s1, const unsigned char* s2, size_t n) { return CompareBytes(s1, s2, n, false); }
int _mbsnbicmp(const unsigned char* s1, const unsigned char* s2, size_t n) { return CompareBytes(s1, s2, n, true); }
int _mbscoll(const unsigned char* s1, const unsigned char* s2) { return _mbscmp(s1, s2); }
int _mbsicoll(const unsigned char* s1, const unsigned char* s2) { return _mbsicmp(s1, s2); }

// Searching for 0 returns the terminator, as strchr does. The start of each character is kept in
// here because Next has already moved p on when the values are compared.
unsigned char* _mbschr(const unsigned char* s, unsigned int c) {
    for (const unsigned char* p = s;; ) {
        const unsigned char* here = p;
        if (*p == 0) return c == 0 ? const_cast<unsigned char*>(p) : nullptr;
        if (Next(p, false) == c) return const_cast<unsigned char*>(here);
    }
}

unsigned char* _mbsrchr(const unsigned char* s, unsigned int c) {
    const unsigned char* found = nullptr;
    const unsigned char* p = s;
    while (*p) {
        const unsigned char* here = p;
        if (Next(p, false) == c) found = here;
    }
    // After the loop p stands on the terminator, which is the answer when c is 0.
    if (c == 0) return const_cast<unsigned char*>(p);
    return const_cast<unsigned char*>(found);
}

// Match attempts start at character boundaries only, so sub is not found beginning at a trail
// byte. An empty sub matches at s.
unsigned char* _mbsstr(const unsigned char* s, const unsigned char* sub) {
    size_t n = std::strlen(reinterpret_cast<const char*>(sub));
    if (n == 0) return const_cast<unsigned char*>(s);
    for (const unsigned char* p = s; *p; p += CharLen(p))
        // strncmp stops at the end of the text searched, memcmp would read past it.
        if (std::strncmp(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(sub), n) == 0)
            return const_cast<unsigned char*>(p);
    return nullptr;
}

// The result is an offset in bytes, not a count of characters, and so can be added to s directly.
// When all characters are in set it is the length of s.
size_t _mbsspn(const unsigned char* s, const unsigned char* set) {
    const unsigned char* p = s;
    while (*p) {
        const unsigned char* here = p;
        if (!InSet(Next(p, false), set)) return size_t(here - s);
    }
    return size_t(p - s);
}

size_t _mbscspn(const unsigned char* s, const unsigned char* set) {
    const unsigned char* p = s;
    while (*p) {
        const unsigned char* here = p;
        if (InSet(Next(p, false), set)) return size_t(here - s);
    }
    return size_t(p - s);
}

// _mbscspn stops either at a member of set or at the terminator; the byte found there tells the
// two apart.
unsigned char* _mbspbrk(const unsigned char* s, const unsigned char* set) {
    size_t i = _mbscspn(s, set);
    return s[i] ? const_cast<unsigned char*>(s + i) : nullptr;
}

// When src has count bytes or more and the last character fits, dest gets no terminator. With
// bytes 41 B3 5C and count 2, the 41 is copied, B3 does not fit with its trail byte, and dest
// becomes 41 00.
unsigned char* _mbsnbcpy(unsigned char* dest, const unsigned char* src, size_t count) {
    size_t i = 0;
    while (i < count && src[i]) {
        if (CharLen(src + i) == 2) {
            if (i + 1 >= count) break;  // the character does not fit: a zero byte instead
            dest[i] = src[i];
            dest[i + 1] = src[i + 1];
            i += 2;
        } else {
            dest[i] = src[i];
            ++i;
        }
    }
    for (; i < count; ++i) dest[i] = 0;
    return dest;
}

// count limits the bytes taken from src; the terminator comes on top, so dest needs room for its
// own text plus count + 1 bytes. A character that would cross the limit is left out whole.
unsigned char* _mbsnbcat(unsigned char* dest, const unsigned char* src, size_t count) {
    unsigned char* end = dest + std::strlen(reinterpret_cast<char*>(dest));
    size_t i = 0;
    while (i < count && src[i]) {
        size_t l = CharLen(src + i);
        if (i + l > count) break;
        std::memcpy(end + i, src + i, l);
        i += l;
    }
    end[i] = 0;
    return dest;
}

// Only one-byte characters are changed. A trail byte may lie in the range of 'a' to 'z', and
// altering it would turn the character into another one.
unsigned char* _mbsupr(unsigned char* s) {
    for (unsigned char* p = s; *p; p += CharLen(p))
        if (CharLen(p) == 1) *p = Upper(*p);
    return s;
}

unsigned char* _mbslwr(unsigned char* s) {
    for (unsigned char* p = s; *p; p += CharLen(p))
        if (CharLen(p) == 1) *p = Lower(*p);
    return s;
}

unsigned char* _mbsrev(unsigned char* s) {
    size_t n = std::strlen(reinterpret_cast<char*>(s));
    // Reverse the bytes, then put each double-byte character back in order.
    std::string tmp(reinterpret_cast<char*>(s), n);
    // Characters are read from the front of the copy and written from the back of s, each with its
    // bytes in order. The lengths add up to n, so out reaches 0 with the last one.
    size_t out = n;
    for (size_t i = 0; i < n;) {
        size_t l = CharLen(reinterpret_cast<const unsigned char*>(tmp.data()) + i);
        out -= l;
        std::memcpy(s + out, tmp.data() + i, l);
        i += l;
    }
    return s;
}

int _stricmp(const char* a, const char* b) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    // One test of *p ends both strings: a zero difference with *p at zero means that *q is zero
    // too.
    for (;; ++p, ++q) {
        int d = int(Lower(*p)) - int(Lower(*q));
        if (d != 0 || *p == 0) return d;
    }
}

int _strnicmp(const char* a, const char* b, size_t n) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    for (size_t i = 0; i < n; ++i, ++p, ++q) {
        int d = int(Lower(*p)) - int(Lower(*q));
        if (d != 0 || *p == 0) return d;
    }
    return 0;
}

char* _strupr(char* s) {
    for (char* p = s; *p; ++p) *p = char(Upper(static_cast<unsigned char>(*p)));
    return s;
}

char* _strlwr(char* s) {
    for (char* p = s; *p; ++p) *p = char(Lower(static_cast<unsigned char>(*p)));
    return s;
}

char* _strdup(const char* s) { return s ? strdup(s) : nullptr; }

namespace {
// Writes v in the given radix with lower-case digits; a radix outside 2..36 gives an empty string.
// buf must have room for the digits, a sign and the terminator.
char* ToRadix(unsigned long long v, bool negative, char* buf, int radix) {
    if (radix < 2 || radix > 36) {
        buf[0] = 0;
        return buf;
    }
    // A 64-bit value needs at most 64 digits, in radix 2.
    char tmp[72];
    int n = 0;
    // Digits come out lowest first and are copied back in reverse. The do loop runs once even for
    // 0, which gives "0".
    do {
        int d = int(v % unsigned(radix));
        tmp[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
        v /= unsigned(radix);
    } while (v);
    char* p = buf;
    if (negative) *p++ = '-';
    while (n) *p++ = tmp[--n];
    *p = 0;
    return buf;
}
}  // namespace

// As on Windows, a negative value is written with a sign only in radix 10;
// other radixes show the 32-bit two's complement.
char* _itoa(int value, char* buf, int radix) {
    // Widening before the negation gives the most negative int its magnitude, 2147483648, which an
    // int cannot hold.
    if (radix == 10 && value < 0) return ToRadix(0ULL - (unsigned long long)(long long)value, true, buf, radix);
    return ToRadix(static_cast<unsigned int>(value), false, buf, radix);
}

char* _ltoa(long value, char* buf, int radix) {
    // long is 32 bits in the module's data model.
    return _itoa(static_cast<int>(value), buf, radix);
}

// The upper half of a 64-bit unsigned long is dropped.
char* _ultoa(unsigned long value, char* buf, int radix) {
    return ToRadix(static_cast<unsigned int>(value), false, buf, radix);
}

// Measures the text first, then picks one of two ways to write it. With count 3, "ab" is stored
// with its terminator and returns 2, "abc" fills the buffer and returns 3, and "abcd" stores "abc"
// and returns -1.
int _vsnprintf(char* buf, size_t count, const char* fmt, va_list args) {
    va_list copy;
    // Formatting uses up a va_list, so the measuring pass works on a copy and args stays fresh for
    // the one real pass below.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) return -1;
    if (static_cast<size_t>(n) < count) return std::vsnprintf(buf, count, fmt, args);
    if (count == 0) return -1;
    // vsnprintf would give up the last byte for a terminator, so the whole text is formatted aside
    // and its first count bytes copied.
    std::string full(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(full.data(), full.size(), fmt, args);
    std::memcpy(buf, full.data(), count);  // no terminator, as on Windows
    return static_cast<size_t>(n) == count ? n : -1;
}

int VtSnprintfV_(char* buf, size_t count, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = _vsnprintf(buf, count, fmt, ap);
    va_end(ap);
    return n;
}

// Nothing limits the output here: buf must hold the whole text and its terminator.
int VtSprintfV_(char* buf, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsprintf(buf, fmt, ap);
    va_end(ap);
    return n;
}
