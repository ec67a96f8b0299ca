// xmlparse.cpp - bytes to a checked pugixml tree.
//
// Call flow of VtXmlParse:
//   detectAndDecode   byte-order mark / first characters / XML declaration
//                     decide the encoding; the bytes become UTF-8 (big5 and
//                     cp950 through the code page 950 tables, in place when
//                     the file was read with room in front of it; UTF-16
//                     here, others through iconv)
//   checkChars        the UTF-8 is valid and holds only characters XML allows
//   pugixml           parse in place, without entity expansion (pugixml
//                     would leave unknown references as text), as a fragment
//                     so that everything at the top level stays visible
//   checkTopLevel     one root element, no text outside it, the declaration
//                     and DOCTYPE where they may be
//   checkTree         every element: no duplicate attribute, no "<" in a
//                     value; every value and text: references expanded here,
//                     undefined entities and bad character references fail
// Nothing is ever read but the given bytes: a DOCTYPE is parsed only to be
// skipped, its declarations are never used.
#include "vt_xmlparse.h"
#include "vt_utf8.h"

#include <windows.h>

#include <iconv.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

bool fail(VtXmlError& err, VtXmlErrorKind kind, const char* reason, long pos = -1)
{
    err.kind = kind;
    err.reason = reason;
    err.pos = pos;
    return false;
}

void putUtf8(std::string& out, size_t& o, uint32_t cp)
{
    char* d = &out[o];
    if (cp < 0x80) {
        d[0] = static_cast<char>(cp);
        o += 1;
    } else if (cp < 0x800) {
        d[0] = static_cast<char>(0xC0 | (cp >> 6));
        d[1] = static_cast<char>(0x80 | (cp & 0x3F));
        o += 2;
    } else if (cp < 0x10000) {
        d[0] = static_cast<char>(0xE0 | (cp >> 12));
        d[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        d[2] = static_cast<char>(0x80 | (cp & 0x3F));
        o += 3;
    } else {
        d[0] = static_cast<char>(0xF0 | (cp >> 18));
        d[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        d[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        d[3] = static_cast<char>(0x80 | (cp & 0x3F));
        o += 4;
    }
}

// ---------------------------------------------------------------------------
// Code page 950, from the platform's tables: each lead / trail byte pair and
// each single byte is asked of MultiByteToWideChar once, with
// MB_ERR_INVALID_CHARS, so that exactly what the code page decodes is
// accepted.

struct Cp950Table {
    char16_t pair[126][191];  // lead 0x81..0xFE, trail 0x40..0xFE; 0 = not a character
    char16_t single[128];     // bytes 0x80..0xFF that are characters alone; 0 = not
};

const Cp950Table& cp950()
{
    static Cp950Table* table = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        Cp950Table* t = new Cp950Table();
        for (int b = 0x80; b <= 0xFF; ++b) {
            char in[1] = {static_cast<char>(b)};
            WCHAR w[2] = {0, 0};
            if (MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, in, 1, w, 2) == 1)
                t->single[b - 0x80] = w[0];
        }
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail > 0x7E && trail < 0xA1)
                    continue;
                char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                WCHAR w[2] = {0, 0};
                if (MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, in, 2, w, 2) == 1)
                    t->pair[lead - 0x81][trail - 0x40] = w[0];
            }
        }
        table = t;  // kept for the life of the process
    });
    return *table;
}

// Decodes the big5 document at buf[begin, size) into UTF-8 at the front of
// the same buffer. The output never catches up with the input while at
// least sixteen bytes lie between them: ASCII keeps the distance, a double-byte
// pair (two bytes to three) shortens it by one, and only the single bytes
// 0x80 and 0xFF shorten it by more. A reader that leaves half the document's
// length in front of it therefore decodes a document of pairs and ASCII
// without a second buffer. When the distance runs out (or there was no room
// to begin with), the rest of the input moves to a buffer of its own and the
// output grows for the worst case. Error positions count from the document's
// first byte.
bool decodeCp950(std::string& buf, size_t begin, VtXmlError& err)
{
    const Cp950Table& t = cp950();
    std::string spill;  // the rest of the input, once it has been moved out
    const unsigned char* p = reinterpret_cast<const unsigned char*>(buf.data());
    size_t n = buf.size();
    size_t i = begin;                          // next input byte of p
    long long docPos = -static_cast<long long>(begin);  // i + docPos: position in the document
    bool inPlace = true;
    size_t o = 0;
    auto pos = [&](size_t k) { return static_cast<long>(static_cast<long long>(k) + docPos); };
    while (i < n) {
        if (inPlace && i - o < 16) {
            spill.assign(reinterpret_cast<const char*>(p) + i, n - i);
            docPos += static_cast<long long>(i);
            buf.resize(o + 3 * spill.size() + 16);  // three bytes of UTF-8 at most per byte
            p = reinterpret_cast<const unsigned char*>(spill.data());
            n = spill.size();
            i = 0;
            inPlace = false;
            continue;
        }
        if (p[i] < 0x80) {
            // A run of ASCII; control characters XML does not allow end it
            // with an error here, so the decoded text needs no second check.
            size_t j = i;
#ifdef __SSE2__
            // Sixteen bytes at a time, stored to the output as they are and
            // kept up to the first byte that is not ASCII. In place the store
            // stays below the input still to be read: the output is at least
            // sixteen bytes behind it.
            const __m128i limit = _mm_set1_epi8(0x20);  // signed: also flags 0x80..0xFF
            while (j + 16 <= n) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(&buf[o + (j - i)]), v);
                int mask = _mm_movemask_epi8(_mm_cmplt_epi8(v, limit));
                if (mask == 0) {
                    j += 16;
                    continue;
                }
                j += static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
                if (p[j] >= 0x80)
                    break;
                if (p[j] != 0x09 && p[j] != 0x0A && p[j] != 0x0D)
                    return fail(err, VTXML_BAD_CHARACTER, "A character that XML does not allow", pos(j));
                ++j;  // tab, line feed and carriage return belong to the run
            }
#endif
            size_t stored = j;  // [i, stored) is in the output already
            while (j < n && p[j] < 0x80) {
                if (p[j] < 0x20 && p[j] != 0x09 && p[j] != 0x0A && p[j] != 0x0D)
                    return fail(err, VTXML_BAD_CHARACTER, "A character that XML does not allow", pos(j));
                ++j;
            }
            // In place the rest of the run moves towards the front (the
            // ranges may overlap).
            if (j > stored)
                std::memmove(&buf[o + (stored - i)], p + stored, j - stored);
            o += j - i;
            i = j;
            continue;
        }
        unsigned c = p[i];
        if (c >= 0x81 && c <= 0xFE && i + 1 < n) {
            unsigned trail = p[i + 1];
            if (trail >= 0x40 && trail <= 0xFE) {
                char16_t u = t.pair[c - 0x81][trail - 0x40];
                if (u) {
                    putUtf8(buf, o, u);
                    i += 2;
                    continue;
                }
            }
        }
        char16_t u = t.single[c - 0x80];
        if (!u)
            return fail(err, VTXML_UNDECODABLE, "Invalid byte sequence for the declared encoding (big5)", pos(i));
        putUtf8(buf, o, u);
        ++i;
    }
    buf.resize(o);
    return true;
}

// Whether a byte of a big5 document, read from fd in blocks, makes
// decodeCp950 fail: true with the failure at the first such byte; false when
// every byte decodes (or the file cannot be read). The same rules in the same order, so the same
// error at the same position.
bool findUndecodable(int fd, VtXmlError& err)
{
    const Cp950Table& t = cp950();
    const size_t kBlock = 1 << 16;
    std::unique_ptr<unsigned char[]> block(new unsigned char[kBlock + 1]);
    size_t carry = 0;    // a lead byte kept from the last block (at block[0])
    long long base = 0;  // the document position of block[0]
    for (;;) {
        ssize_t r;
        do
            r = ::pread(fd, block.get() + carry, kBlock, base + static_cast<long long>(carry));
        while (r < 0 && errno == EINTR);
        if (r < 0)
            return false;
        size_t n = carry + static_cast<size_t>(r);
        bool last = r == 0;
        size_t i = 0;
        while (i < n) {
            unsigned c = block[i];
            if (c < 0x80) {
                if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) {
                    fail(err, VTXML_BAD_CHARACTER, "A character that XML does not allow",
                         static_cast<long>(base + static_cast<long long>(i)));
                    return true;
                }
                ++i;
                continue;
            }
            if (c >= 0x81 && c <= 0xFE && i + 1 == n && !last)
                break;  // the pair's second byte is in the next block
            if (c >= 0x81 && c <= 0xFE && i + 1 < n) {
                unsigned trail = block[i + 1];
                if (trail >= 0x40 && trail <= 0xFE && t.pair[c - 0x81][trail - 0x40]) {
                    i += 2;
                    continue;
                }
            }
            if (!t.single[c - 0x80]) {
                fail(err, VTXML_UNDECODABLE, "Invalid byte sequence for the declared encoding (big5)",
                     static_cast<long>(base + static_cast<long long>(i)));
                return true;
            }
            ++i;
        }
        if (last)
            return false;
        carry = n - i;
        if (carry)
            block[0] = block[i];
        base += static_cast<long long>(i);
    }
}

bool decodeUtf16(const std::string& in, size_t start, bool bigEndian, std::string& out, VtXmlError& err)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(in.data());
    size_t n = in.size();
    if ((n - start) % 2)
        return fail(err, VTXML_UNDECODABLE, "Odd number of bytes in UTF-16 text", static_cast<long>(n - 1));
    out.resize((n - start) / 2 * 3 + 16);
    size_t o = 0;
    auto unit = [&](size_t k) -> uint32_t {
        return bigEndian ? (uint32_t(p[k]) << 8 | p[k + 1]) : (uint32_t(p[k + 1]) << 8 | p[k]);
    };
    for (size_t i = start; i < n; i += 2) {
        uint32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 3 >= n)
                return fail(err, VTXML_UNDECODABLE, "Unpaired surrogate in UTF-16 text", static_cast<long>(i));
            uint32_t d = unit(i + 2);
            if (d < 0xDC00 || d > 0xDFFF)
                return fail(err, VTXML_UNDECODABLE, "Unpaired surrogate in UTF-16 text", static_cast<long>(i));
            c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
            i += 2;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return fail(err, VTXML_UNDECODABLE, "Unpaired surrogate in UTF-16 text", static_cast<long>(i));
        }
        putUtf8(out, o, c);
    }
    out.resize(o);
    return true;
}

bool decodeIconv(const std::string& in, size_t start, const std::string& encoding, std::string& out,
                 VtXmlError& err)
{
    iconv_t cd = iconv_open("UTF-8", encoding.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return fail(err, VTXML_BAD_ENCODING, "The declared encoding is not supported");
    size_t inLeft = in.size() - start;
    out.resize(inLeft * 2 + 64);
    char* src = const_cast<char*>(in.data()) + start;
    size_t done = 0;
    bool ok = true;
    for (;;) {
        char* dst = &out[done];
        size_t outLeft = out.size() - done;
        size_t r = iconv(cd, inLeft ? &src : nullptr, &inLeft, &dst, &outLeft);
        done = out.size() - outLeft;
        if (r != static_cast<size_t>(-1)) {
            if (inLeft == 0)
                break;
            continue;
        }
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        ok = false;  // EILSEQ, or EINVAL for a sequence cut off at the end
        break;
    }
    iconv_close(cd);
    if (!ok)
        return fail(err, VTXML_UNDECODABLE, "Invalid byte sequence for the declared encoding",
                    static_cast<long>(in.size() - inLeft));
    out.resize(done);
    return true;
}

// The encoding named by an XML declaration at the start of ASCII-compatible
// text; empty when there is no declaration or it names none.
bool declaredEncoding(const char* p, size_t n, std::string& enc, VtXmlError& err)
{
    enc.clear();
    if (n < 6 || std::memcmp(p, "<?xml", 5) != 0 || !(p[5] == ' ' || p[5] == '\t' || p[5] == '\r' || p[5] == '\n'))
        return true;
    const char* end = static_cast<const char*>(memmem(p, std::min<size_t>(n, 4096), "?>", 2));
    if (end == nullptr)
        return fail(err, VTXML_BAD_DECLARATION, "The XML declaration is not closed", 0);
    const char* q = p + 5;
    bool sawVersion = false;
    while (q < end) {
        while (q < end && (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n'))
            ++q;
        if (q >= end)
            break;
        const char* name = q;
        while (q < end && ((*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z')))
            ++q;
        std::string key(name, q);
        while (q < end && (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n'))
            ++q;
        if (key.empty() || q >= end || *q != '=')
            return fail(err, VTXML_BAD_DECLARATION, "Malformed XML declaration", static_cast<long>(q - p));
        ++q;
        while (q < end && (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n'))
            ++q;
        if (q >= end || (*q != '\'' && *q != '"'))
            return fail(err, VTXML_BAD_DECLARATION, "Malformed XML declaration", static_cast<long>(q - p));
        char quote = *q++;
        const char* v = q;
        while (q < end && *q != quote)
            ++q;
        if (q >= end)
            return fail(err, VTXML_BAD_DECLARATION, "Malformed XML declaration", static_cast<long>(q - p));
        std::string value(v, q);
        ++q;
        if (key == "version")
            sawVersion = true;
        else if (key == "encoding")
            enc = value;
        else if (key != "standalone")
            return fail(err, VTXML_BAD_DECLARATION, "Unknown item in the XML declaration", static_cast<long>(v - p));
    }
    if (!sawVersion)
        return fail(err, VTXML_BAD_DECLARATION, "The XML declaration has no version", 0);
    return true;
}

std::string lowered(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Whether the document is one that the declared encoding decides to be big5
// (or cp950): no byte-order mark, no UTF-16, a declaration that names it.
bool declaresBig5(const char* p, size_t n)
{
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    if (n >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF)
        return false;
    if (n >= 2 && ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF)))
        return false;
    if (n >= 4 && ((u[0] == '<' && u[1] == 0 && u[2] != 0 && u[3] == 0) ||
                   (u[0] == 0 && u[1] == '<' && u[2] == 0 && u[3] != 0)))
        return false;
    std::string enc;
    VtXmlError ignored;
    if (!declaredEncoding(p, n, enc, ignored))
        return false;
    std::string e = lowered(enc);
    return e == "big5" || e == "cp950";
}

// Leaves UTF-8 text in `text`, starting at `start`; `checked` tells that the
// decoder has already made sure of the characters (see checkChars). The
// document's bytes begin at `room`; the bytes before it are free space.
bool detectAndDecode(std::string& text, size_t room, size_t& start, bool& checked, VtXmlError& err)
{
    checked = false;
    if (room > 0) {
        if (declaresBig5(text.data() + room, text.size() - room)) {
            start = 0;
            if (!decodeCp950(text, room, err))
                return false;
            checked = true;  // table characters and checked ASCII only
            return true;
        }
        text.erase(0, room);  // the other decoders start from the document's first byte
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    start = 0;
    std::string out;
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        start = 3;
        return true;
    }
    bool le = n >= 2 && p[0] == 0xFF && p[1] == 0xFE;
    bool be = n >= 2 && p[0] == 0xFE && p[1] == 0xFF;
    if (le || be) {
        if (!decodeUtf16(text, 2, be, out, err))
            return false;
        text.swap(out);
        return true;
    }
    // UTF-16 without a byte-order mark starts with "<" as one 16-bit unit.
    if (n >= 4 && p[0] == '<' && p[1] == 0 && p[2] != 0 && p[3] == 0) {
        if (!decodeUtf16(text, 0, false, out, err))
            return false;
        text.swap(out);
        return true;
    }
    if (n >= 4 && p[0] == 0 && p[1] == '<' && p[2] == 0 && p[3] != 0) {
        if (!decodeUtf16(text, 0, true, out, err))
            return false;
        text.swap(out);
        return true;
    }
    std::string enc;
    if (!declaredEncoding(text.data(), n, enc, err))
        return false;
    std::string e = lowered(enc);
    if (e.empty() || e == "utf-8" || e == "utf8")
        return true;
    if (e == "big5" || e == "cp950") {
        if (!decodeCp950(text, 0, err))
            return false;
        checked = true;  // table characters and checked ASCII only
        return true;
    }
    if (e == "utf-16" || e == "utf-16le" || e == "utf-16be" || e == "ucs-2" || e == "unicode" || e == "utf-32" ||
        e == "ucs-4")
        return fail(err, VTXML_BAD_ENCODING, "The declared encoding does not match the document's bytes");
    // An encoding name is letters, digits, ".", "_" and "-", starting with a
    // letter; anything else (such as iconv's "//IGNORE" suffix, which would
    // drop undecodable bytes) is refused.
    bool nameOk = (enc[0] >= 'a' && enc[0] <= 'z') || (enc[0] >= 'A' && enc[0] <= 'Z');
    for (char c : enc)
        nameOk = nameOk && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            c == '.' || c == '_' || c == '-');
    if (!nameOk)
        return fail(err, VTXML_BAD_DECLARATION, "Malformed encoding name in the XML declaration");
    if (!decodeIconv(text, 0, enc, out, err))
        return false;
    text.swap(out);
    return true;
}

// ---------------------------------------------------------------------------
// Characters: valid UTF-8, and only Char of XML 1.0 (tab, line feed,
// carriage return, U+0020 and up, without surrogates, U+FFFE and U+FFFF).

bool checkChars(const std::string& text, size_t start, VtXmlError& err)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    size_t i = start;
    const uint64_t ones = 0x0101010101010101ull;
    const uint64_t highs = 0x8080808080808080ull;
    while (i < n) {
        if (i + 8 <= n) {
            uint64_t x;
            std::memcpy(&x, p + i, 8);
            // No byte with the high bit and no byte below 0x20.
            if (((x & highs) | ((x - ones * 0x20) & ~x & highs)) == 0) {
                i += 8;
                continue;
            }
        }
        unsigned c = p[i];
        if (c < 0x80) {
            if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D)
                return fail(err, VTXML_BAD_CHARACTER, "A character that XML does not allow", static_cast<long>(i));
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp = VtUtf8DecodeOne(p + i, p + n, &len);
        if (cp == kVtUtf8IllFormed)
            return fail(err, VTXML_UNDECODABLE, "Invalid UTF-8 byte sequence", static_cast<long>(i));
        if (cp == 0xFFFE || cp == 0xFFFF)
            return fail(err, VTXML_BAD_CHARACTER, "A character that XML does not allow", static_cast<long>(i));
        i += len;
    }
    return true;
}

// ---------------------------------------------------------------------------
// References in text and attribute values, expanded in place (the result is
// never longer than the reference).

bool isXmlChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

long posIn(const std::string& text, const char* p)
{
    if (p >= text.data() && p <= text.data() + text.size())
        return static_cast<long>(p - text.data());
    return -1;
}

// s points at the first "&" of a value (or at its end). In attribute values
// (refuseLt) a "<" is an error too.
bool expandRefs(char* s, const std::string& text, bool refuseLt, VtXmlError& err)
{
    char* amp = s;
    if (*amp == 0)
        return true;
    char* out = amp;
    char* in = amp;
    while (*in) {
        if (*in != '&') {
            if (*in == '<' && refuseLt)
                return fail(err, VTXML_LT_IN_ATTRIBUTE, "\"<\" in an attribute value", posIn(text, in));
            *out++ = *in++;
            continue;
        }
        char* semi = in + 1;
        while (*semi && *semi != ';' && semi - in < 16)
            ++semi;
        if (*semi != ';') {
            if (in[1] == '#')
                return fail(err, VTXML_BAD_CHAR_REF, "Bad character reference", posIn(text, in));
            return fail(err, VTXML_UNDEFINED_ENTITY, "Undefined or unterminated entity reference", posIn(text, in));
        }
        size_t len = static_cast<size_t>(semi - in - 1);
        const char* name = in + 1;
        if (name[0] == '#') {
            uint32_t v = 0;
            int r = VtXmlCharRef(name, len, &v);
            if (r == 0)
                return fail(err, VTXML_BAD_CHAR_REF, "Bad character reference", posIn(text, in));
            if (r < 0)
                return fail(err, VTXML_BAD_CHAR_REF, "Character reference to a character XML does not allow",
                            posIn(text, in));
            std::string tmp;
            tmp.resize(4);
            size_t o = 0;
            putUtf8(tmp, o, v);
            std::memcpy(out, tmp.data(), o);
            out += o;
        } else if (len == 2 && name[0] == 'l' && name[1] == 't') {
            *out++ = '<';
        } else if (len == 2 && name[0] == 'g' && name[1] == 't') {
            *out++ = '>';
        } else if (len == 3 && std::memcmp(name, "amp", 3) == 0) {
            *out++ = '&';
        } else if (len == 4 && std::memcmp(name, "apos", 4) == 0) {
            *out++ = '\'';
        } else if (len == 4 && std::memcmp(name, "quot", 4) == 0) {
            *out++ = '"';
        } else {
            return fail(err, VTXML_UNDEFINED_ENTITY, "Reference to an undefined entity", posIn(text, in));
        }
        in = semi + 1;
    }
    *out = 0;
    return true;
}

// ---------------------------------------------------------------------------
// The tree.

// A cheap sort key of an attribute name: its first eight bytes (up to its
// terminator). Equal keys are told apart by comparing the names.
uint64_t nameKey(const char* s, const char* textEnd)
{
    if (s + 8 <= textEnd) {
        uint64_t x;
        std::memcpy(&x, s, 8);
        // Keep the bytes before the first zero byte (little-endian order).
        uint64_t zero = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
        if (zero) {
            int bit = __builtin_ctzll(zero);  // the high bit of the first zero byte
            x &= (1ull << (bit - 7)) - 1;
        }
        return x;
    }
    uint64_t x = 0;
    for (int i = 0; i < 8 && s[i]; ++i)
        x |= static_cast<uint64_t>(static_cast<unsigned char>(s[i])) << (8 * i);
    return x;
}

// The attribute names of the element checked last, known to be distinct:
// the elements of a file mostly repeat one list of names, and a list equal
// to it needs no search for duplicates.
struct NameList {
    std::vector<const char*> names;
};

// The first "<", "&" or terminating zero at or after s. The text is scanned
// sixteen bytes at a time while whole blocks lie inside the document's text
// (every string of the tree does: the parse is in place).
const char* findLtAmpOrEnd(const char* s, const char* textBegin, const char* textEnd)
{
#ifdef __SSE2__
    if (s >= textBegin) {
        const __m128i lt = _mm_set1_epi8('<');
        const __m128i amp = _mm_set1_epi8('&');
        const __m128i zero = _mm_setzero_si128();
        while (textEnd - s >= 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, amp)),
                                       _mm_cmpeq_epi8(v, zero));
            int mask = _mm_movemask_epi8(hit);
            if (mask != 0)
                return s + __builtin_ctz(static_cast<unsigned>(mask));
            s += 16;
        }
    }
#else
    (void)textBegin;
    (void)textEnd;
#endif
    return s + std::strcspn(s, "<&");
}

// Whether two zero-terminated strings of the text are equal, compared eight
// bytes at a time while both words lie inside the text.
bool sameText(const char* a, const char* b, const char* textEnd)
{
    const uint64_t ones = 0x0101010101010101ull;
    const uint64_t highs = 0x8080808080808080ull;
    while (textEnd - a >= 8 && textEnd - b >= 8) {
        uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        // The lowest flagged byte is the first zero byte of x (flags above
        // it may be false, but they are not looked at).
        uint64_t zero = (x - ones) & ~x & highs;
        if (x != y) {
            if (zero == 0)
                return false;
            int bit = __builtin_ctzll(zero);  // the high bit of x's first zero byte
            uint64_t upTo = bit == 63 ? ~0ull : (1ull << (bit + 1)) - 1;
            return ((x ^ y) & upTo) == 0;
        }
        if (zero != 0)
            return true;
        a += 8;
        b += 8;
    }
    return std::strcmp(a, b) == 0;
}

bool checkAttributes(pugi::xml_node element, const std::string& text, bool anyAmp, NameList& last,
                     VtXmlError& err)
{
    pugi::xml_attribute first = element.first_attribute();
    if (!first)
        return true;
    const char* textBegin = text.data();
    const char* textEnd = text.data() + text.size();
    size_t count = 0;
    bool sameAsLast = true;
    for (pugi::xml_attribute a = first; a; a = a.next_attribute()) {
        char* value = const_cast<char*>(a.value());
        char* stop = const_cast<char*>(findLtAmpOrEnd(value, textBegin, textEnd));
        if (*stop == '<')
            return fail(err, VTXML_LT_IN_ATTRIBUTE, "\"<\" in an attribute value", posIn(text, stop));
        if (*stop == '&' && anyAmp && !expandRefs(stop, text, true, err))
            return false;
        if (sameAsLast && (count >= last.names.size() || !sameText(last.names[count], a.name(), textEnd)))
            sameAsLast = false;
        ++count;
    }
    if (count < 2 || (sameAsLast && count == last.names.size()))
        return true;

    // Sort the names by a cheap key and compare neighbours.
    struct Entry {
        uint64_t hash;
        const char* name;
    };
    Entry small[32];
    std::vector<Entry> big;
    Entry* begin = small;
    if (count > 32) {
        big.resize(count);
        begin = big.data();
    }
    size_t k = 0;
    for (pugi::xml_attribute a = first; a; a = a.next_attribute())
        begin[k++] = Entry{nameKey(a.name(), textEnd), a.name()};
    Entry* end = begin + count;
    std::sort(begin, end, [](const Entry& x, const Entry& y) { return x.hash < y.hash; });
    for (Entry* e = begin + 1; e < end; ++e) {
        if (e->hash != e[-1].hash)
            continue;
        // Same key: compare against every earlier entry of that key.
        for (Entry* f = e - 1; f >= begin && f->hash == e->hash; --f)
            if (std::strcmp(f->name, e->name) == 0)
                return fail(err, VTXML_DUPLICATE_ATTRIBUTE, "Duplicate attribute", posIn(text, e->name));
    }
    last.names.clear();
    for (pugi::xml_attribute a = first; a; a = a.next_attribute())
        last.names.push_back(a.name());
    return true;
}

bool checkTree(pugi::xml_document& doc, const std::string& text, bool anyAmp, VtXmlError& err)
{
    NameList last;
    pugi::xml_node node = doc.first_child();
    while (node) {
        pugi::xml_node_type type = node.type();
        if (type == pugi::node_element) {
            if (!checkAttributes(node, text, anyAmp, last, err))
                return false;
        } else if (type == pugi::node_pcdata && anyAmp) {
            char* value = const_cast<char*>(node.value());
            char* amp = std::strchr(value, '&');
            if (amp && !expandRefs(amp, text, false, err))
                return false;
        }
        pugi::xml_node next = node.first_child();
        if (!next) {
            while (node && !node.next_sibling()) {
                node = node.parent();
                if (node == doc)
                    return true;
            }
            if (!node)
                return true;
            next = node.next_sibling();
        }
        node = next;
    }
    return true;
}

bool checkTopLevel(pugi::xml_document& doc, const std::string& text, size_t start, VtXmlError& err)
{
    int elements = 0;
    bool first = true;
    bool doctype = false;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        switch (n.type()) {
        case pugi::node_element:
            if (++elements > 1)
                return fail(err, VTXML_SECOND_ROOT, "Only one top level element is allowed", posIn(text, n.name()));
            break;
        case pugi::node_pcdata:
        case pugi::node_cdata:
            return fail(err, VTXML_TEXT_OUTSIDE_ROOT, "Text is not allowed outside the root element",
                        posIn(text, n.value()));
        case pugi::node_declaration:
            if (!first || text.compare(start, 5, "<?xml") != 0)
                return fail(err, VTXML_BAD_DECLARATION, "The XML declaration must come first in the document",
                            posIn(text, n.name()));
            break;
        case pugi::node_doctype:
            if (doctype || elements)
                return fail(err, VTXML_BAD_DOCTYPE, "The DOCTYPE must come once, before the root element",
                            posIn(text, n.value()));
            doctype = true;
            break;
        default:
            break;
        }
        first = false;
    }
    if (elements == 0)
        return fail(err, VTXML_NO_ROOT, "The document has no root element");
    return true;
}

// pugixml allocates its tree's pages through these: while a parse of a file
// runs on this thread, within what is left of that load's allowance.
thread_local bool t_budgeted = false;
thread_local size_t t_treeAllowance = 0;
thread_local bool t_overAllowance = false;

void* allocateTreePage(size_t n)
{
    if (t_budgeted) {
        if (n > t_treeAllowance) {
            t_overAllowance = true;
            return nullptr;
        }
        t_treeAllowance -= n;
    }
    return std::malloc(n);
}

void freeTreePage(void* p)
{
    std::free(p);
}

// The allowance of one parse, for the life of the object.
class TreeAllowance {
public:
    explicit TreeAllowance(size_t bytes)
    {
        static std::once_flag once;
        std::call_once(once, [] { pugi::set_memory_management_functions(allocateTreePage, freeTreePage); });
        t_budgeted = true;
        t_treeAllowance = bytes;
        t_overAllowance = false;
    }
    ~TreeAllowance() { t_budgeted = false; }
    bool exceeded() const { return t_overAllowance; }
};

}  // namespace

char16_t VtXmlCp950Pair(unsigned lead, unsigned trail)
{
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE)
        return 0;
    return cp950().pair[lead - 0x81][trail - 0x40];
}

int VtXmlCharRef(const char* name, size_t len, uint32_t* v)
{
    *v = 0;
    if (len == 0 || name[0] != '#')
        return 0;
    bool hex = len > 1 && name[1] == 'x';
    size_t k = hex ? 2 : 1;
    if (k >= len)
        return 0;
    for (; k < len; ++k) {
        char c = name[k];
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = static_cast<uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            d = static_cast<uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            d = static_cast<uint32_t>(c - 'A' + 10);
        else
            return 0;
        *v = *v * (hex ? 16 : 10) + d;
        if (*v > 0x10FFFF)
            return 0;
    }
    return isXmlChar(*v) ? 1 : -1;
}

bool VtXmlDecodesInPlace(const char* head, size_t n)
{
    return declaresBig5(head, n);
}

bool VtXmlFindsUndecodable(int fd, VtXmlError& err)
{
    try {
        char head[4096];
        ssize_t h;
        do
            h = ::pread(fd, head, sizeof head, 0);
        while (h < 0 && errno == EINTR);
        return h > 0 && declaresBig5(head, static_cast<size_t>(h)) && findUndecodable(fd, err);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool VtXmlParse(std::string&& bytes, bool bytesFromString, VtXmlTree& tree, VtXmlError& err)
{
    return VtXmlParse(std::move(bytes), 0, bytesFromString, tree, err);
}

bool VtXmlParse(std::string&& bytes, size_t room, bool bytesFromString, VtXmlTree& tree, VtXmlError& err)
{
    err = VtXmlError();
    try {
        tree.doc.reset();
        const size_t fileSize = bytes.size() - std::min(room, bytes.size());
        tree.text = std::move(bytes);
        size_t start = 0;
        bool checked = false;
        if (bytesFromString && room > 0)
            tree.text.erase(0, room);
        if (bytesFromString) {
            // Text given as a string is UTF-8 already; a declaration inside
            // it may name any encoding.
            const unsigned char* p = reinterpret_cast<const unsigned char*>(tree.text.data());
            if (tree.text.size() >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
                start = 3;
        } else if (!detectAndDecode(tree.text, room, start, checked, err)) {
            tree.text.clear();
            return false;
        }
        if (!checked && !checkChars(tree.text, start, err))
            return false;
        bool anyAmp = std::memchr(tree.text.data() + start, '&', tree.text.size() - start) != nullptr;

        const unsigned options = pugi::parse_cdata | pugi::parse_wconv_attribute | pugi::parse_eol |
                                 pugi::parse_declaration | pugi::parse_doctype | pugi::parse_fragment;
        // pugixml parses in place and takes the buffer's last byte for its
        // terminator, so the text gets an explicit one (checkChars has made
        // sure there is no other zero byte).
        tree.text.push_back('\0');
        // A file's text and tree together may take what the load allows; text
        // given as a string is the caller's and is not limited.
        size_t allowed = std::max(2 * fileSize, kVtXmlLoadMemoryFloor);
        size_t held = tree.text.capacity();
        TreeAllowance allowance(bytesFromString ? SIZE_MAX : allowed > held ? allowed - held : 0);
        pugi::xml_parse_result r = tree.doc.load_buffer_inplace(&tree.text[start], tree.text.size() - start,
                                                                options, pugi::encoding_utf8);
        if (!r && allowance.exceeded()) {
            tree.doc.reset();
            return fail(err, VTXML_TOO_COMPLEX, "The document's tree would take more memory than its load may", -1);
        }
        if (!r) {
            long pos = static_cast<long>(start + r.offset);
            if (r.status == pugi::status_end_element_mismatch)
                return fail(err, VTXML_MISMATCHED_TAG, "End tag does not match the start tag, or a tag is not closed",
                            pos);
            if (r.status == pugi::status_out_of_memory)
                return fail(err, VTXML_OUT_OF_MEMORY, "Out of memory", pos);
            return fail(err, VTXML_SYNTAX, r.description(), pos);
        }
        if (!checkTopLevel(tree.doc, tree.text, start, err) || !checkTree(tree.doc, tree.text, anyAmp, err)) {
            tree.doc.reset();
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        tree.doc.reset();
        return fail(err, VTXML_OUT_OF_MEMORY, "Out of memory");
    }
}
