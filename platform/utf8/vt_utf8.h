// vt_utf8.h - the platform's one UTF-8 decoder (internal to the platform:
// win's code page conversion and msxml use it; no API).
//
// VtUtf8DecodeOne holds the rule: a sequence is well-formed as the Unicode
// standard defines it (no overlong form, no surrogate code point, nothing
// above U+10FFFF, nothing cut short); for an ill-formed one it gives the
// length of its maximal ill-formed part (the bytes that could still have
// begun a well-formed sequence, at least one).
//
// VtUtf8ToUtf16 decodes a whole text with it, in one of three ways of
// meeting ill-formed input, each the outcome one caller has always had:
//   VT_UTF8_FAIL          stop and report where (MultiByteToWideChar with
//                         MB_ERR_INVALID_CHARS);
//   VT_UTF8_REPLACE_PART  one U+FFFD per maximal ill-formed part
//                         (MultiByteToWideChar without the flag);
//   VT_UTF8_REPLACE_BYTE  one U+FFFD for the first byte, the decoding going
//                         on at the byte after it (the DOM's BSTRs: "E4 B8 41"
//                         is FFFD FFFD 'A' there, FFFD 'A' above).
// The XML reader's character check uses VtUtf8DecodeOne directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Returned by VtUtf8DecodeOne for an ill-formed sequence.
constexpr uint32_t kVtUtf8IllFormed = 0xFFFFFFFFu;

// The code point of the sequence at p (p < end) and its length in *pLen; or
// kVtUtf8IllFormed with the length of the maximal ill-formed part in *pLen.
inline uint32_t VtUtf8DecodeOne(const unsigned char* p, const unsigned char* end, size_t* pLen)
{
    unsigned c = p[0];
    if (c < 0x80) {
        *pLen = 1;
        return c;
    }
    size_t need;
    uint32_t cp;
    unsigned lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        cp = c & 0x0F;
        if (c == 0xE0) lo = 0xA0;  // no overlong form
        if (c == 0xED) hi = 0x9F;  // no surrogate
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        cp = c & 0x07;
        if (c == 0xF0) lo = 0x90;  // no overlong form
        if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        *pLen = 1;
        return kVtUtf8IllFormed;
    }
    size_t avail = static_cast<size_t>(end - p) - 1;
    for (size_t k = 1; k <= need; ++k) {
        unsigned b = k <= avail ? p[k] : 0;
        if (k > avail || b < (k == 1 ? lo : 0x80u) || b > (k == 1 ? hi : 0xBFu)) {
            *pLen = k;
            return kVtUtf8IllFormed;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    *pLen = need + 1;
    return cp;
}

// The length of the ASCII run at the start of s[0, avail), widened into out.
// Whole blocks are stored before they are checked, so out may receive up to
// 15 further units, all within avail.
inline size_t VtWidenAsciiPrefix(const unsigned char* s, size_t avail, char16_t* out)
{
    size_t k = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    while (k + 16 <= avail) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 8), _mm_unpackhi_epi8(v, zero));
        int mask = _mm_movemask_epi8(v);
        if (mask) return k + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        k += 16;
    }
    // Eight at a time (short values are mostly shorter than 16).
    if (k + 8 <= avail) {
        __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_unpacklo_epi8(v, zero));
        int mask = _mm_movemask_epi8(v) & 0xFF;
        if (mask) return k + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        k += 8;
    }
#endif
    while (k < avail && s[k] < 0x80) {
        out[k] = s[k];
        ++k;
    }
    return k;
}

enum VtUtf8Invalid { VT_UTF8_FAIL, VT_UTF8_REPLACE_PART, VT_UTF8_REPLACE_BYTE };

// Decodes s[0, len) into out, which has room for len units (UTF-16 never
// needs more units than UTF-8 has bytes). Returns the number of units
// written; with VT_UTF8_FAIL, SIZE_MAX for ill-formed input, with the offset
// of the ill-formed sequence in *pErrorAt when given.
inline size_t VtUtf8ToUtf16(const unsigned char* s, size_t len, char16_t* out, VtUtf8Invalid invalid,
                            size_t* pErrorAt = nullptr)
{
    const unsigned char* p = s;
    const unsigned char* end = s + len;
    char16_t* o = out;
    while (p < end) {
        unsigned c = *p;
        if (c < 0x80) {
            size_t run = VtWidenAsciiPrefix(p, static_cast<size_t>(end - p), o);
            p += run;
            o += run;
            continue;
        }
        // Chinese text is all three-byte forms: those first, then the rest.
        if (c >= 0xE1 && c <= 0xEC && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            *o++ = static_cast<char16_t>(((c & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu));
            p += 3;
            continue;
        }
        size_t n;
        uint32_t cp = VtUtf8DecodeOne(p, end, &n);
        if (cp == kVtUtf8IllFormed) {
            if (invalid == VT_UTF8_FAIL) {
                if (pErrorAt != nullptr) *pErrorAt = static_cast<size_t>(p - s);
                return SIZE_MAX;
            }
            *o++ = 0xFFFD;
            p += invalid == VT_UTF8_REPLACE_PART ? n : 1;
            continue;
        }
        p += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 | (cp >> 10));
            *o++ = static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
        } else {
            *o++ = static_cast<char16_t>(cp);
        }
    }
    return static_cast<size_t>(o - out);
}
