// codepage.cpp - MultiByteToWideChar / WideCharToMultiByte for code page 950
// (the ANSI and OEM code page of this system) and UTF-8.
//
// Index
//   Cp950Tables      the two lookup tables, built once on first use
//   Sink / RawSink   a checked output, and one with room for the worst case
//   the block loops  NarrowAscii, DecodePairRun, EncodePairRun (and
//                    VtWidenAsciiPrefix of vt_utf8.h):
//                    whole runs at a time, for a RawSink
//   Decode950 / Encode950, EncodeUtf8                 the converters (UTF-8 is
//                                                    decoded by vt_utf8.h)
//   Count950Decoded / Count950Encoded                 the size queries
//   MultiByteToWideChar / WideCharToMultiByte         the Win32 contract
//   VtAnsiToUtf16 ... VtUtf8ToAnsi                    conveniences
//
// Call flow: MultiByteToWideChar (950) -> Decode950Range a stretch at a time
// into the caller's buffer while the room left holds the stretch's worst
// case (RawSink: the block loops), the rest through a Sink one character at
// a time; WideCharToMultiByte likewise through Encode950. A size query
// converts into a scratch buffer a stretch at a time. The one-character
// loops are the reference: the block loops give the same, and the tests
// hold them against each other through VtCp950UseLoops.
//
// The 950 tables come from the build machine's converter (glibc iconv, "CP950",
// which carries the Windows additions to Big5: the euro sign at A3E1, the
// box drawing characters F9F9..F9FE, and the Windows choices for A145, A1C3,
// A1C5, A1E3, A244 ...). On top of it come the parts of the Windows code
// page that iconv leaves out:
//   - 0x80 is U+0080 and 0xFF is U+F8F8 (single bytes);
//   - the user-defined areas map linearly onto the private use area, in
//     byte order (lead, then trail 40..7E, A1..FE):
//       FA40..FEFE -> U+E000..U+E310, 8E40..A0FE -> U+E311..U+EEB7,
//       8140..8DFE -> U+EEB8..U+F6B0, C6A1..C8FE -> U+F6B1..U+F848
//     (iconv already has the last one).
// Ten characters have two byte forms (A2CC/A451 for U+5341, A2CE/A4CA for
// U+5345, A2A4/F9F9 ... A27E/F9FA for box drawing); both decode, and the
// character encodes to the later form (A451, A4CA, F9xx), as Windows does.
//
// What does not map, without MB_ERR_INVALID_CHARS / WC_ERR_INVALID_CHARS:
//   - a lead byte (81..FE) and the byte after it are always taken as one pair
//     (as the Windows tables do: every lead byte has 256 trail slots), so an
//     unassigned pair (A3C0) and a lead byte with an invalid trail byte
//     (A4 30) each become one U+003F '?', the second byte included;
//   - a lead byte with nothing after it (the end of the input, or a zero
//     byte, which stays the terminator) becomes U+003F;
//   - a UTF-16 code unit with no 950 form (a CJK extension character, an
//     emoji's surrogates, a lone surrogate) becomes the default character:
//     lpDefaultChar if given, else '?', and *lpUsedDefaultChar is set. Each
//     code unit is one character here, so an emoji becomes "??". No best-fit
//     approximations are made (as with WC_NO_BEST_FIT_CHARS).
// With the ERR flags, the first such sequence fails the call with
// ERROR_NO_UNICODE_TRANSLATION.
//
// UTF-8 follows the Unicode rules: overlong forms, surrogate code points,
// values above U+10FFFF and truncated sequences are ill-formed and each
// maximal ill-formed part becomes one U+FFFD; a lone surrogate in UTF-16
// becomes U+FFFD (EF BF BD). MB_PRECOMPOSED is accepted (and means nothing)
// for every code page.
#include "winnls.h"

#include "winfile.h"  // SetLastError
#include "codepage_internal.h"
#include "vt_utf8.h"

// kCp950SystemPairs: the system converter's pairs, written by a build step
// (gen/cp950_pairs.cpp).
#include "cp950_pairs.inc"
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char16_t kUnassigned = 0xFFFF;  // never a 950 character
constexpr uint16_t kNoBytes = 0xFFFF;     // never a 950 byte form (FF is no trail byte)

inline bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
// The decoding table's index of a pair: lead << 8 | trail, so that the
// characters of one lead byte lie side by side.
inline unsigned PairIndex(unsigned lead, unsigned trail) { return lead << 8 | trail; }
// A byte form of two bytes (not one byte, not kNoBytes).
inline bool IsPairForm(uint16_t b) { return uint16_t(b - 0x100) < uint16_t(kNoBytes - 0x100); }
inline bool IsTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFE); }

struct Cp950Tables {
    char16_t single[256];
    std::vector<char16_t> pair;    // PairIndex(lead, trail) -> UTF-16, kUnassigned if none
    std::vector<uint16_t> encode;  // UTF-16 -> byte form (< 0x100: one byte, else lead | trail << 8), kNoBytes if none

    Cp950Tables() : pair(65536, kUnassigned), encode(65536, kNoBytes) {
        for (int b = 0; b < 256; ++b) single[b] = b < 0x80 ? char16_t(b) : kUnassigned;
        single[0x80] = 0x0080;
        single[0xFF] = 0xF8F8;

        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int trail = 0x40; trail <= 0xFE; ++trail)
                pair[PairIndex(lead, trail)] = kCp950SystemPairs[lead - 0x81][trail - 0x40];

        // User-defined areas onto the private use area.
        auto eudc = [&](int leadFirst, int leadLast, char16_t first, bool highTrailsOnlyOnFirstLead) {
            char16_t u = first;
            for (int lead = leadFirst; lead <= leadLast; ++lead) {
                for (int trail = 0x40; trail <= 0xFE; ++trail) {
                    if (!IsTrail(static_cast<unsigned char>(trail))) continue;
                    if (highTrailsOnlyOnFirstLead && lead == leadFirst && trail < 0xA1) continue;
                    char16_t& slot = pair[PairIndex(lead, trail)];
                    if (slot == kUnassigned) slot = u;
                    ++u;
                }
            }
        };
        eudc(0xFA, 0xFE, 0xE000, false);
        eudc(0x8E, 0xA0, 0xE311, false);
        eudc(0x81, 0x8D, 0xEEB8, false);
        eudc(0xC6, 0xC8, 0xF6B1, true);

        // The reverse table; the later byte form wins for the ten duplicates.
        for (int b = 0; b < 256; ++b)
            if (single[b] != kUnassigned && !IsLead(static_cast<unsigned char>(b))) encode[single[b]] = uint16_t(b);
        // (The encoding table holds a pair as the number whose low byte is
        // the lead byte: its two bytes as they lie in memory on this
        // little-endian machine.)
        for (int code = 0x8140; code <= 0xFEFE; ++code)
            if (pair[code] != kUnassigned) encode[pair[code]] = uint16_t(__builtin_bswap16(uint16_t(code)));
    }
};

// The tables, built on first use (thread-safe initialisation). Every call
// asks for them, most with a few characters to convert: the built tables
// are reached through one load, the building stays out of line.
[[gnu::noinline, gnu::cold]] const Cp950Tables* BuildTables() {
    static const Cp950Tables tables;
    return &tables;
}

std::atomic<const Cp950Tables*> g_pTables{nullptr};

inline const Cp950Tables& Tables() {
    const Cp950Tables* p = g_pTables.load(std::memory_order_acquire);
    if (p == nullptr) {
        p = BuildTables();
        g_pTables.store(p, std::memory_order_release);
    }
    return *p;
}

// A growing output that only counts when there is no destination. Writing
// past the capacity marks the conversion as failed for lack of room.
template <class T>
struct Sink {
    static constexpr bool kRaw = false;
    T* dst;
    size_t cap;  // 0 with dst == nullptr: counting only
    size_t n = 0;
    bool overflow = false;
    void put(T c) {
        if (dst) {
            if (n >= cap) {
                overflow = true;
                return;
            }
            dst[n] = c;
        }
        ++n;
    }
};

// An output with room for the worst case (one code unit per input byte when
// decoding, two bytes per code unit when encoding): no checks per character.
template <class T>
struct RawSink {
    static constexpr bool kRaw = true;
    T* dst;
    size_t n = 0;
    bool overflow = false;
    void put(T c) { dst[n++] = c; }
};

// Which loops convert (see codepage_internal.h).
std::atomic<VtCp950Loops> g_loops{VtCp950Loops::kBlocks};

#ifdef __SSE2__
constexpr bool kHasSse2 = true;
#else
constexpr bool kHasSse2 = false;
#endif

// --- The block loops ---
// They run only where the output has room for the worst case (a RawSink),
// and give exactly what the loops that take one character at a time give.
// Text in the task files is ASCII markup with short Chinese names between,
// and Chinese text is long runs of double-byte characters; both are taken a
// run at a time: ASCII sixteen units at a time (a short tail eight or four
// at a time); double-byte characters one by one for the first four of a run,
// then sixteen at a time while the sixteenth starts where a lead byte stands
// and every one of the sixteen has a character, the rest one by one.
// Whatever else comes (a single byte above 0x7F, a lead byte without a
// character, a character with no 950 form) goes through the general step
// after the run. Each loop has a form with SSE2 and one without (kVector);
// the tests run both.
//
// The decoding table answers for any two bytes: it has no character for a
// pair that starts with a byte that is no lead byte, ends with a byte that
// is no trail byte (the zero terminator included) or is unassigned. So a
// block of sixteen pairs needs no test of its bytes: one test of its sixteen
// characters for kUnassigned.
//
// Blocks are stored before they are tested (the room is there); a block that
// fails is taken again one by one. A block's characters are looked up one
// by one into the lanes of a vector (SSE2, which every x86-64 has): the
// AVX2 and AVX-512 gathers were measured slower than that on the machines
// this runs on, and the lookups, not the loads and stores around them, are
// what a block costs.

// The decoding table's index of the pair at p.
inline unsigned PairWordAt(const unsigned char* p) {
    uint16_t w;
    std::memcpy(&w, p, 2);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap16(w);
    return w;
}

#ifdef __SSE2__
// The indexes of the two pairs at p: the first in the high half.
inline uint32_t TwoPairWordsAt(const unsigned char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return __builtin_bswap32(w);  // x86 is little-endian
}

// The characters of the eight pairs at p, one table lookup each into a lane.
inline __m128i LookUp8(const char16_t* table, const unsigned char* p) {
    uint32_t a = TwoPairWordsAt(p), b = TwoPairWordsAt(p + 4), c = TwoPairWordsAt(p + 8), d = TwoPairWordsAt(p + 12);
    __m128i v = _mm_cvtsi32_si128(table[a >> 16]);
    v = _mm_insert_epi16(v, table[a & 0xFFFF], 1);
    v = _mm_insert_epi16(v, table[b >> 16], 2);
    v = _mm_insert_epi16(v, table[b & 0xFFFF], 3);
    v = _mm_insert_epi16(v, table[c >> 16], 4);
    v = _mm_insert_epi16(v, table[c & 0xFFFF], 5);
    v = _mm_insert_epi16(v, table[d >> 16], 6);
    v = _mm_insert_epi16(v, table[d & 0xFFFF], 7);
    return v;
}

// The byte forms of the eight code units at u.
inline __m128i LookUp8(const uint16_t* table, const char16_t* u) {
    __m128i v = _mm_cvtsi32_si128(table[u[0]]);
    v = _mm_insert_epi16(v, table[u[1]], 1);
    v = _mm_insert_epi16(v, table[u[2]], 2);
    v = _mm_insert_epi16(v, table[u[3]], 3);
    v = _mm_insert_epi16(v, table[u[4]], 4);
    v = _mm_insert_epi16(v, table[u[5]], 5);
    v = _mm_insert_epi16(v, table[u[6]], 6);
    v = _mm_insert_epi16(v, table[u[7]], 7);
    return v;
}

// Lanes that are not two-byte forms: 0x101 - (b + 1), saturated, is zero
// exactly when 0x100 <= b < kNoBytes.
inline __m128i NotPairForms(__m128i b) {
    return _mm_subs_epu16(_mm_set1_epi16(0x101), _mm_add_epi16(b, _mm_set1_epi16(1)));
}
#endif

// The ASCII run at the start of s[0, avail), narrowed into o; returns its
// length. o may receive up to 15 further bytes within avail.
template <bool kVector>
size_t NarrowAscii(const char16_t* s, size_t avail, char* o) {
    size_t k = 0;
#ifdef __SSE2__
    if constexpr (kVector) {
        const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
        const __m128i zero = _mm_setzero_si128();
        while (k + 16 <= avail) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k + 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + k), _mm_packus_epi16(a, b));
            __m128i ascii = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(a, high), zero),
                                            _mm_cmpeq_epi16(_mm_and_si128(b, high), zero));
            unsigned mask = unsigned(_mm_movemask_epi8(ascii));
            if (mask != 0xFFFF) return k + size_t(__builtin_ctz(~mask));
            k += 16;
        }
        // Then eight and four at a time: most values in task files are short.
        if (k + 8 <= avail) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o + k), _mm_packus_epi16(a, a));
            unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(a, high), zero)));
            if (mask != 0xFFFF) return k + size_t(__builtin_ctz(~mask)) / 2;
            k += 8;
        }
        if (k + 4 <= avail) {
            __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + k));
            int four = _mm_cvtsi128_si32(_mm_packus_epi16(a, a));
            std::memcpy(o + k, &four, 4);
            unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(a, high), zero))) | 0xFF00;
            if (mask != 0xFFFF) return k + size_t(__builtin_ctz(~mask)) / 2;
            k += 4;
        }
    }
#endif
    while (k < avail && s[k] < 0x80) {
        o[k] = char(s[k]);
        ++k;
    }
    return k;
}

// The ASCII run at the start of s[0, avail), widened into o (up to 15
// further units within avail); returns its length.
template <bool kVector>
size_t WidenAscii(const unsigned char* s, size_t avail, char16_t* o) {
    if constexpr (kVector) return VtWidenAsciiPrefix(s, avail, o);
    size_t k = 0;
    while (k < avail && s[k] < 0x80) {
        o[k] = s[k];
        ++k;
    }
    return k;
}

// The run of double-byte characters at *pi that start before stop (and
// end within the text s[0, len)), into *po; stops at the first pair without
// a character.
template <bool kVector>
void DecodePairRun(const char16_t* pair, const unsigned char* s, size_t len, size_t* pi, size_t stop,
                          char16_t** po) {
    size_t i = *pi;
    char16_t* o = *po;
    const size_t last = std::min(stop, len - 1);  // a pair starts before both
    bool bRun = true;
    for (int k = 0; k < 4 && bRun && i < last; ++k) {
        char16_t u = pair[PairWordAt(s + i)];
        bRun = u != kUnassigned;
        if (bRun) {
            *o++ = u;
            i += 2;
        }
    }
    // Sixteen pairs: s[i, i + 32) within the text, the last starting before
    // stop, and the run likely to go on that far (its last pair starts with
    // a lead byte; a run that ends earlier is taken one by one).
    while (bRun && i + 31 <= last && s[i + 30] > 0x80) {
#ifdef __SSE2__
        if constexpr (kVector) {
            const __m128i all = _mm_set1_epi16(-1);
            __m128i a = LookUp8(pair, s + i);
            __m128i b = LookUp8(pair, s + i + 16);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), b);
            if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(a, all), _mm_cmpeq_epi16(b, all)))) break;
        } else
#endif
        {
            bool bAll = true;
            for (int k = 0; k < 16; ++k) {
                o[k] = pair[PairWordAt(s + i + 2 * k)];
                bAll = bAll && o[k] != kUnassigned;
            }
            if (!bAll) break;
        }
        o += 16;
        i += 32;
    }
    while (bRun && i < last) {
        char16_t u = pair[PairWordAt(s + i)];
        if (u == kUnassigned) break;
        *o++ = u;
        i += 2;
    }
    *pi = i;
    *po = o;
}

// The run of code units at *pi (before len) that have two-byte forms, into *po.
template <bool kVector>
void EncodePairRun(const uint16_t* encode, const char16_t* s, size_t len, size_t* pi, char** po) {
    size_t i = *pi;
    char* o = *po;
    bool bRun = true;
    for (int k = 0; k < 4 && bRun && i < len; ++k) {
        uint16_t b = encode[s[i]];
        bRun = IsPairForm(b);
        if (bRun) {
            o[0] = char(b & 0xFF);
            o[1] = char(b >> 8);
            o += 2;
            ++i;
        }
    }
    while (bRun && i + 16 <= len && s[i + 15] >= 0x80) {
#ifdef __SSE2__
        if constexpr (kVector) {
            // (A byte form holds the lead byte in its low byte: the two
            // bytes as they lie in memory on this little-endian machine.)
            __m128i a = LookUp8(encode, s + i);
            __m128i b = LookUp8(encode, s + i + 8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), b);
            __m128i bad = _mm_or_si128(NotPairForms(a), NotPairForms(b));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(bad, _mm_setzero_si128())) != 0xFFFF) break;
        } else
#endif
        {
            bool bAll = true;
            for (int k = 0; k < 16; ++k) {
                uint16_t f = encode[s[i + k]];
                o[2 * k] = char(f & 0xFF);
                o[2 * k + 1] = char(f >> 8);
                bAll = bAll && IsPairForm(f);
            }
            if (!bAll) break;
        }
        o += 32;
        i += 16;
    }
    while (bRun && i < len) {
        uint16_t b = encode[s[i]];
        if (!IsPairForm(b)) break;
        o[0] = char(b & 0xFF);
        o[1] = char(b >> 8);
        o += 2;
        ++i;
    }
    *pi = i;
    *po = o;
}

// Decode950Range for a RawSink, by the block loops.
template <bool kVector>
bool Decode950Blocks(const Cp950Tables& t, const unsigned char* s, size_t len, size_t* pi, size_t stop, bool strict,
                     RawSink<char16_t>& out) {
    size_t i = *pi;
    char16_t* o = out.dst + out.n;
    while (i < stop) {
        size_t run = WidenAscii<kVector>(s + i, stop - i, o);
        i += run;
        o += run;
        if (i >= stop) break;
        DecodePairRun<kVector>(t.pair.data(), s, len, &i, stop, &o);
        if (i >= stop) break;
        unsigned char c = s[i];
        if (c < 0x80) continue;
        // The general step, for what is not a pair with a character.
        char16_t u;
        if (!IsLead(c)) {
            u = t.single[c];
            ++i;
        } else if (i + 1 >= len || s[i + 1] == 0) {
            if (strict) return false;
            u = u'?';
            ++i;
        } else {
            if (strict) return false;  // the run stopped at it: no character
            u = u'?';
            i += 2;
        }
        *o++ = u;
    }
    out.n = static_cast<size_t>(o - out.dst);
    *pi = i;
    return true;
}

// The portable blocks, kept out of the hot loops' way (only the tests run
// them on a machine with SSE2).
[[gnu::noinline]] bool Decode950PortableBlocks(const Cp950Tables& t, const unsigned char* s, size_t len, size_t* pi,
                                               size_t stop, bool strict, RawSink<char16_t>& out) {
    return Decode950Blocks<false>(t, s, len, pi, stop, strict, out);
}

// Decodes the characters that start in s[*pi, stop) of the text s[0, len)
// (a pair that starts before stop may end at stop); returns false on invalid
// input when strict. A raw output needs room for stop - *pi more units.
template <class S>
bool Decode950Range(const unsigned char* s, size_t len, size_t* pi, size_t stop, bool strict, S& out) {
    const Cp950Tables& t = Tables();
    if constexpr (S::kRaw) {
        switch (g_loops.load(std::memory_order_relaxed)) {
            case VtCp950Loops::kBlocks:
                return Decode950Blocks<kHasSse2>(t, s, len, pi, stop, strict, out);
            case VtCp950Loops::kPortableBlocks:
                return Decode950PortableBlocks(t, s, len, pi, stop, strict, out);
            case VtCp950Loops::kOneByOne:
                break;
        }
    }
    size_t i = *pi;
    while (i < stop) {
        unsigned char c = s[i];
        if (c < 0x80) {
            out.put(char16_t(c));
            ++i;
            continue;
        }
        if (!IsLead(c)) {
            out.put(t.single[c]);
            ++i;
            continue;
        }
        if (i + 1 >= len || s[i + 1] == 0) {
            if (strict) return false;
            out.put(u'?');
            ++i;
            continue;
        }
        char16_t u = t.pair[PairIndex(c, s[i + 1])];
        if (u == kUnassigned) {
            if (strict) return false;
            u = u'?';
        }
        out.put(u);
        i += 2;
    }
    *pi = i;
    return true;
}

// Returns false on invalid input when strict.
template <class S>
bool Decode950(const unsigned char* s, size_t len, bool strict, S& out) {
    size_t i = 0;
    return Decode950Range(s, len, &i, len, strict, out);
}

// Encode950 for a RawSink, by the block loops.
template <bool kVector>
bool Encode950Blocks(const Cp950Tables& t, const char16_t* s, size_t len, bool strict, const char* def,
                     BOOL* usedDefault, RawSink<char>& out) {
    const unsigned char* d = reinterpret_cast<const unsigned char*>(def);
    const bool bPairDefault = IsLead(d[0]) && d[1];
    size_t i = 0;
    char* o = out.dst + out.n;
    while (i < len) {
        size_t run = NarrowAscii<kVector>(s + i, len - i, o);
        i += run;
        o += run;
        if (i >= len) break;
        EncodePairRun<kVector>(t.encode.data(), s, len, &i, &o);
        if (i >= len) break;
        char16_t u = s[i];
        if (u < 0x80) continue;
        // The general step: a one-byte form or none.
        ++i;
        uint16_t b = t.encode[u];
        if (b == kNoBytes) {
            if (strict) return false;
            if (usedDefault) *usedDefault = TRUE;
            *o++ = char(d[0]);
            if (bPairDefault) *o++ = char(d[1]);
            continue;
        }
        *o++ = char(b);
    }
    out.n = static_cast<size_t>(o - out.dst);
    return true;
}

[[gnu::noinline]] bool Encode950PortableBlocks(const Cp950Tables& t, const char16_t* s, size_t len, bool strict,
                                               const char* def, BOOL* usedDefault, RawSink<char>& out) {
    return Encode950Blocks<false>(t, s, len, strict, def, usedDefault, out);
}

template <class S>
bool Encode950(const char16_t* s, size_t len, bool strict, const char* def, BOOL* usedDefault, S& out) {
    const Cp950Tables& t = Tables();
    if constexpr (S::kRaw) {
        switch (g_loops.load(std::memory_order_relaxed)) {
            case VtCp950Loops::kBlocks:
                return Encode950Blocks<kHasSse2>(t, s, len, strict, def, usedDefault, out);
            case VtCp950Loops::kPortableBlocks:
                return Encode950PortableBlocks(t, s, len, strict, def, usedDefault, out);
            case VtCp950Loops::kOneByOne:
                break;
        }
    }
    const unsigned char* d = reinterpret_cast<const unsigned char*>(def);
    const bool bPairDefault = IsLead(d[0]) && d[1];
    size_t i = 0;
    while (i < len) {
        char16_t u = s[i++];
        if (u < 0x80) {
            out.put(char(u));
            continue;
        }
        uint16_t b = t.encode[u];
        if (b == kNoBytes) {
            if (strict) return false;
            if (usedDefault) *usedDefault = TRUE;
            out.put(char(d[0]));
            if (bPairDefault) out.put(char(d[1]));
            continue;
        }
        out.put(char(b & 0xFF));
        if (b >= 0x100) out.put(char(b >> 8));
    }
    return true;
}

template <class S>
bool EncodeUtf8(const char16_t* s, size_t len, bool strict, S& out) {
    for (size_t i = 0; i < len; ++i) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (cp <= 0xDBFF && i + 1 < len && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                ++i;
            } else {
                if (strict) return false;
                cp = 0xFFFD;
            }
        }
        if (cp < 0x80) {
            out.put(char(cp));
        } else if (cp < 0x800) {
            out.put(char(0xC0 | (cp >> 6)));
            out.put(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.put(char(0xE0 | (cp >> 12)));
            out.put(char(0x80 | ((cp >> 6) & 0x3F)));
            out.put(char(0x80 | (cp & 0x3F)));
        } else {
            out.put(char(0xF0 | (cp >> 18)));
            out.put(char(0x80 | ((cp >> 12) & 0x3F)));
            out.put(char(0x80 | ((cp >> 6) & 0x3F)));
            out.put(char(0x80 | (cp & 0x3F)));
        }
    }
    return true;
}

enum class Cp { k950, kUtf8, kBad };

Cp Resolve(UINT codePage) {
    switch (codePage) {
        case CP_ACP:
        case CP_OEMCP:
        case CP_THREAD_ACP:
        case CP_MACCP:
        case 950:
            return Cp::k950;
        case CP_UTF8:
            return Cp::kUtf8;
        default:
            return Cp::kBad;
    }
}

int Fail(DWORD err) {
    SetLastError(err);
    return 0;
}

// The size a conversion needs, asked with no destination: the text is
// converted a stretch at a time into a small buffer that is thrown away, so
// that the count comes from the same loops as the conversion. Decoding:
// the number of units, or SIZE_MAX on invalid input when strict.
size_t Count950Decoded(const unsigned char* s, size_t len, bool strict) {
    constexpr size_t kStretch = 1024;
    char16_t scratch[kStretch];
    size_t n = 0, i = 0;
    while (i < len) {
        RawSink<char16_t> raw{scratch};
        if (!Decode950Range(s, len, &i, std::min(len, i + kStretch), strict, raw)) return SIZE_MAX;
        n += raw.n;
    }
    return n;
}

// Encoding: the number of bytes, or SIZE_MAX on a unit with no form when strict.
size_t Count950Encoded(const char16_t* s, size_t len, bool strict, const char* def, BOOL* usedDefault) {
    constexpr size_t kStretch = 1024;
    char scratch[2 * kStretch];
    size_t n = 0;
    for (size_t i = 0; i < len; i += kStretch) {
        RawSink<char> raw{scratch};
        if (!Encode950(s + i, std::min(kStretch, len - i), strict, def, usedDefault, raw)) return SIZE_MAX;
        n += raw.n;
    }
    return n;
}

}  // namespace

void VtCp950UseLoops(VtCp950Loops loops) { g_loops.store(loops, std::memory_order_relaxed); }

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar) {
    Cp cp = Resolve(CodePage);
    if (cp == Cp::kBad) return Fail(ERROR_INVALID_PARAMETER);
    if (dwFlags & ~DWORD(MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS))
        return Fail(ERROR_INVALID_FLAGS);
    if (lpMultiByteStr == nullptr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && lpWideCharStr == nullptr) ||
        (cchWideChar > 0 && static_cast<const void*>(lpMultiByteStr) == static_cast<const void*>(lpWideCharStr)))
        return Fail(ERROR_INVALID_PARAMETER);
    size_t len = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    bool strict = (dwFlags & MB_ERR_INVALID_CHARS) != 0;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
    if (cp == Cp::k950 && cchWideChar > 0) {
        // Without checks while the room left holds the worst case of the next
        // stretch (one unit per byte); the rest, if it comes to that, with
        // checks.
        size_t cap = static_cast<size_t>(cchWideChar);
        RawSink<char16_t> raw{lpWideCharStr};
        size_t i = 0;
        while (i < len && raw.n < cap) {
            size_t stop = i + std::min(cap - raw.n, len - i);
            if (!Decode950Range(s, len, &i, stop, strict, raw)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
        }
        if (i >= len) return static_cast<int>(raw.n);
        Sink<char16_t> rest{lpWideCharStr + raw.n, cap - raw.n};
        if (!Decode950Range(s, len, &i, len, strict, rest)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
        if (rest.overflow) return Fail(ERROR_INSUFFICIENT_BUFFER);
        return static_cast<int>(raw.n + rest.n);
    }
    if (cp == Cp::kUtf8) {
        // Straight into the caller's buffer when it holds the worst case (one
        // unit per byte), else through one of that size.
        size_t cap = static_cast<size_t>(cchWideChar);
        std::u16string spare(cap >= len ? 0 : len, u'\0');
        char16_t* dst = cap >= len ? lpWideCharStr : spare.data();
        size_t n = VtUtf8ToUtf16(s, len, dst, strict ? VT_UTF8_FAIL : VT_UTF8_REPLACE_PART);
        if (n == SIZE_MAX) return Fail(ERROR_NO_UNICODE_TRANSLATION);
        if (cap == 0) return static_cast<int>(n);
        if (dst != lpWideCharStr) std::memcpy(lpWideCharStr, dst, std::min(n, cap) * sizeof(char16_t));
        if (n > cap) return Fail(ERROR_INSUFFICIENT_BUFFER);
        return static_cast<int>(n);
    }
    // The size needed.
    size_t n = Count950Decoded(s, len, strict);
    if (n == SIZE_MAX) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    return static_cast<int>(n);
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) {
    Cp cp = Resolve(CodePage);
    if (cp == Cp::kBad) return Fail(ERROR_INVALID_PARAMETER);
    if (dwFlags & ~DWORD(WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_ERR_INVALID_CHARS | WC_COMPOSITECHECK |
                         WC_NO_BEST_FIT_CHARS))
        return Fail(ERROR_INVALID_FLAGS);
    if (lpWideCharStr == nullptr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && lpMultiByteStr == nullptr) ||
        (cbMultiByte > 0 && static_cast<const void*>(lpMultiByteStr) == static_cast<const void*>(lpWideCharStr)))
        return Fail(ERROR_INVALID_PARAMETER);
    // UTF-8 has no default character, as on Windows.
    if (cp == Cp::kUtf8 && (lpDefaultChar != nullptr || lpUsedDefaultChar != nullptr))
        return Fail(ERROR_INVALID_PARAMETER);
    size_t len = cchWideChar;
    if (cchWideChar == -1) {
        len = 0;
        while (lpWideCharStr[len]) ++len;
        ++len;
    }
    bool strict = (dwFlags & WC_ERR_INVALID_CHARS) != 0;
    if (lpUsedDefaultChar) *lpUsedDefaultChar = FALSE;
    const char* def = (lpDefaultChar && lpDefaultChar[0]) ? lpDefaultChar : "?";
    if (cp == Cp::k950 && cbMultiByte > 0) {
        // As for decoding: two bytes per unit at worst. Each unit converts on
        // its own, so the text is taken in stretches.
        size_t cap = static_cast<size_t>(cbMultiByte);
        RawSink<char> raw{lpMultiByteStr};
        size_t i = 0;
        while (i < len && (cap - raw.n) / 2 > 0) {
            size_t n = std::min((cap - raw.n) / 2, len - i);
            if (!Encode950(lpWideCharStr + i, n, strict, def, lpUsedDefaultChar, raw))
                return Fail(ERROR_NO_UNICODE_TRANSLATION);
            i += n;
        }
        if (i >= len) return static_cast<int>(raw.n);
        Sink<char> rest{lpMultiByteStr + raw.n, cap - raw.n};
        if (!Encode950(lpWideCharStr + i, len - i, strict, def, lpUsedDefaultChar, rest))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        if (rest.overflow) return Fail(ERROR_INSUFFICIENT_BUFFER);
        return static_cast<int>(raw.n + rest.n);
    }
    if (cp == Cp::k950) {
        // The size needed.
        size_t n = Count950Encoded(lpWideCharStr, len, strict, def, lpUsedDefaultChar);
        if (n == SIZE_MAX) return Fail(ERROR_NO_UNICODE_TRANSLATION);
        return static_cast<int>(n);
    }
    Sink<char> out{cbMultiByte > 0 ? lpMultiByteStr : nullptr, static_cast<size_t>(cbMultiByte)};
    if (!EncodeUtf8(lpWideCharStr, len, strict, out)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    if (out.overflow) return Fail(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<int>(out.n);
}

UINT GetACP() { return 950; }
UINT GetOEMCP() { return 950; }
BOOL IsDBCSLeadByte(BYTE TestChar) { return IsLead(TestChar) ? TRUE : FALSE; }
BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) {
    Cp cp = Resolve(CodePage);
    if (cp == Cp::kBad) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return cp == Cp::k950 && IsLead(TestChar) ? TRUE : FALSE;
}

// --- Conveniences: each converts into a string sized for the worst case,
// then trims it to what was written ---
namespace {

// Decoded code units straight into UTF-8.
struct Utf8Bridge {
    static constexpr bool kRaw = false;
    RawSink<char>& o;
    void put(char16_t u) { EncodeUtf8(&u, 1, false, o); }
};

size_t Len8(const char* s, int len) { return s == nullptr ? 0 : len < 0 ? std::strlen(s) : static_cast<size_t>(len); }
size_t Len16(const char16_t* s, int len) {
    if (s == nullptr) return 0;
    if (len >= 0) return static_cast<size_t>(len);
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

}  // namespace

std::u16string VtAnsiToUtf16(const char* s, int len) {
    size_t n = Len8(s, len);
    std::u16string r(n, u'\0');  // one byte gives at most one code unit
    RawSink<char16_t> out{r.data()};
    Decode950(reinterpret_cast<const unsigned char*>(s), n, false, out);
    r.resize(out.n);
    return r;
}

std::string VtUtf16ToAnsi(const char16_t* s, int len) {
    size_t n = Len16(s, len);
    std::string r(n * 2, '\0');
    RawSink<char> out{r.data()};
    Encode950(s, n, false, "?", nullptr, out);
    r.resize(out.n);
    return r;
}

std::string VtAnsiToUtf8(const char* s, int len) {
    size_t n = Len8(s, len);
    std::string r(n * 3, '\0');  // a 950 byte gives at most 3 UTF-8 bytes (0xFF is U+F8F8)
    RawSink<char> out{r.data()};
    // Decode and encode in one pass, without an intermediate UTF-16 string.
    Utf8Bridge bridge{out};
    Decode950(reinterpret_cast<const unsigned char*>(s), n, false, bridge);
    r.resize(out.n);
    return r;
}

std::string VtUtf8ToAnsi(const char* s, int len) {
    size_t n = Len8(s, len);
    std::u16string wide(n, u'\0');
    size_t nWide = VtUtf8ToUtf16(reinterpret_cast<const unsigned char*>(s), n, wide.data(), VT_UTF8_REPLACE_PART);
    return VtUtf16ToAnsi(wide.data(), static_cast<int>(nWide));
}
