// xmlrecords.cpp - the records of a task file, read straight from its bytes
// (IVtXmlRecordDocument::readRecords, msxml2.h), and the streaming check the
// DOM's load makes of a large file before it builds a tree.
//
// For a file it is sure of, this reader gives what a load and the two
// selections would give, without a tree: it reads the file a block at a
// time, checks every tag, text, comment and processing instruction as the
// DOM's parser and checks do, and hands each record's attributes to the sink
// with their values converted to the ANSI code page in one step. All it
// holds is the block, the tag in hand and the names of the open elements.
// It reads big5 (or cp950) and UTF-8 files, and UTF-16 ones through a
// converter to UTF-8 in front of the block. It accepts only what it is sure
// the DOM accepts with the same values, a subset of what the DOM loads; it
// declines everything else (a DOCTYPE, another encoding, a name that is not
// plain ASCII, a character it does not know for sure, any error) and leaves
// the decision to the DOM, so that every refusal, its error code and its
// trace stay the DOM's.
//
// What the DOM gives, and so what is given here:
//   - the document: an optional declaration at the very start (version 1.0,
//     an encoding that decides how the bytes decode), then comments,
//     processing instructions and white space around one root element;
//   - the records: the attributes of every element `item` that is a child of
//     the first element `container` that is a child of the root `root`, in
//     document order, each at its start tag; their content, text, CDATA,
//     comments, processing instructions and every other element are checked
//     and skipped;
//   - a value: its characters decoded (big5 through the decoder table of
//     xmlparse.cpp, UTF-8 as it is, UTF-16 converted), then tab, line feed
//     and carriage return each become a space, a carriage return and line
//     feed pair one space (pugixml's parse_wconv_attribute), then the five
//     entities and the character references are expanded (the DOM's checks,
//     after pugixml: a reference to a line feed stays a line feed), and
//     getAttribute's BSTR goes through the ANSI code page one UTF-16 unit at
//     a time. Here each character goes through a table built with the same
//     decoder and WideCharToMultiByte; ASCII maps to itself (checked when the
//     table is built). A character the code page does not have becomes
//     "?" in the BSTR's conversion, and is given so where no caller's
//     conversion of the text can tell it from the BSTR (see ansiOf); a
//     character the conversion best-fits to something else, or one the
//     OLE Automation number conversion takes for a blank, is declined in a
//     record's value.
//
// The check before a load (VtXmlFindsUnclosed) runs the same reader with no
// records wanted. A file whose text, up to its last byte, is of what the
// reader is sure of and ends inside an element is one pugixml refuses with
// an element that is not closed, at the text's last character: the load
// reports exactly that without building the tree of everything before it
// (a half-copied file).
//
// Call flow: VtXmlReadRecords / VtXmlFindsUnclosed -> Reader::run (blocks,
// refills; UTF-16 through toUtf8) -> Reader::prolog (byte-order mark and
// declaration), then Reader::step (one tag, or a piece of text, comment,
// PI or CDATA) -> Reader::startTag / endTag -> Reader::attributes ->
// Reader::value (one value, converted) -> the sink.
#include "vt_xmlparse.h"
#include "vt_utf8.h"

#include <msxml2.h>
#include <windows.h>

#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// What each byte of a value is, and what each character becomes.

enum ByteClass : unsigned char {
    kPlain = 0,   // ASCII that stands for itself
    kApos = 1,    // '
    kQuot = 2,    // "
    kAmp = 3,     // &
    kLead = 4,    // big5: a lead byte of code page 950; UTF-8: a byte from 0x80 up
    kWhite = 5,   // tab, line feed, carriage return: a space in a value
    kDecline = 6  // anything this reader leaves to the DOM
};

enum Encoding { kBig5 = 0, kUtf8 = 1 };

struct Tables {
    unsigned char cls[2][256];  // per Encoding
    // Per lead 0x81..0xFE and trail 0x40..0xFE: 0 when the pair is no
    // character with an ANSI form, else the ANSI bytes it becomes: length in
    // bits 16-17, the bytes in bits 8-15 and 0-7.
    uint32_t pair[126][191];
    // Per lead and trail (lead << 8 | trail, any bytes): the pair is a
    // character that becomes itself (bytes and length), which most do; one
    // lookup a pair, with no range checks, in a run of Chinese text.
    bool same[0x10000];
    // The pair is a character (the DOM decodes it): 0, or the length of its
    // UTF-8 form.
    unsigned char utf8Len[126][191];
};

// The ANSI bytes of UTF-16 units, as the BSTR of a value converts. A
// character without a form in the code page becomes "?" there, and the text
// given is then the DOM path's text, but it no longer converts back to the
// BSTR: that is taken only where no caller's conversion of it can tell, that
// is when the conversion gives nothing but "?" for it (not a best fit such
// as a digit) and the character is not a blank to the OLE Automation number
// conversion (U+00A0, U+3000: "12" and a blank is a number, "12?" is not).
// 0 for anything else.
uint32_t ansiOf(const char16_t* units, int n, char* out)
{
    int len = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(units), n, out, 8, nullptr, nullptr);
    if (len <= 0)
        return 0;
    WCHAR back[8];
    int m = MultiByteToWideChar(CP_ACP, 0, out, len, back, 8);
    if (m == n && std::memcmp(back, units, sizeof(char16_t) * static_cast<size_t>(n)) == 0)
        return static_cast<uint32_t>(len);
    for (int i = 0; i < len; ++i)
        if (out[i] != '?')
            return 0;
    for (int i = 0; i < n; ++i)
        if (units[i] == 0xA0 || units[i] == 0x3000)
            return 0;
    return static_cast<uint32_t>(len);
}

// The ANSI form of one unit as a table entry (see Tables::pair), 0 for none.
uint32_t ansiEntry(char16_t u)
{
    char out[8];
    uint32_t len = ansiOf(&u, 1, out);
    if (len < 1 || len > 2)
        return 0;
    uint32_t b0 = static_cast<unsigned char>(out[0]);
    uint32_t b1 = len == 2 ? static_cast<unsigned char>(out[1]) : 0;
    return (len << 16) | (b0 << 8) | b1;
}

const Tables& tables()
{
    static Tables* t = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        Tables* n = new Tables();
        for (int b = 0; b < 256; ++b) {
            unsigned char c = kDecline;
            if (b >= 0x20 && b < 0x80) {
                // ASCII that the code page gives back as the same byte.
                char16_t u = static_cast<char16_t>(b);
                char out[8];
                if (ansiOf(&u, 1, out) == 1 && static_cast<unsigned char>(out[0]) == b)
                    c = kPlain;
            }
            n->cls[kBig5][b] = b >= 0x81 && b <= 0xFE ? static_cast<unsigned char>(kLead) : c;
            n->cls[kUtf8][b] = b >= 0x80 ? static_cast<unsigned char>(kLead) : c;
        }
        for (int e = 0; e < 2; ++e) {
            n->cls[e][static_cast<unsigned char>('\'')] = kApos;
            n->cls[e][static_cast<unsigned char>('"')] = kQuot;
            n->cls[e][static_cast<unsigned char>('&')] = kAmp;
            n->cls[e][static_cast<unsigned char>('<')] = kDecline;
            n->cls[e]['\t'] = n->cls[e]['\n'] = n->cls[e]['\r'] = kWhite;
        }
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                char16_t u = VtXmlCp950Pair(lead, trail);
                if (u == 0)
                    continue;
                n->utf8Len[lead - 0x81][trail - 0x40] = u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
                uint32_t v = ansiEntry(u);
                n->pair[lead - 0x81][trail - 0x40] = v;
                n->same[(lead << 8) | trail] = v == ((2u << 16) | (lead << 8) | trail);
            }
        }
        t = n;  // kept for the life of the process
    });
    return *t;
}

// The ANSI form of every UTF-16 unit that is a character (see Tables::pair),
// built the first time a UTF-8 or UTF-16 file is read.
const uint32_t* unitTable()
{
    static uint32_t* t = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        uint32_t* n = new uint32_t[0x10000]();
        for (uint32_t u = 0; u < 0x10000; ++u)
            if (u < 0xD800 || u > 0xDFFF)
                n[u] = ansiEntry(static_cast<char16_t>(u));
        t = n;  // kept for the life of the process
    });
    return t;
}

inline bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Names are read in plain ASCII only (a name with ":" or a byte of its own
// encoding is left to the DOM).
inline bool isNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

inline bool isNameChar(unsigned char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

inline bool isXmlChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The character one of the five predefined entities stands for ("&name;"
// without "&" and ";"), 0 for any other name.
char predefinedEntity(const unsigned char* name, size_t len)
{
    if (len == 2 && name[1] == 't')
        return name[0] == 'l' ? '<' : name[0] == 'g' ? '>' : 0;
    if (len == 3 && std::memcmp(name, "amp", 3) == 0)
        return '&';
    if (len == 4 && std::memcmp(name, "apos", 4) == 0)
        return '\'';
    if (len == 4 && std::memcmp(name, "quot", 4) == 0)
        return '"';
    return 0;
}

// Whether the bytes from q (up to end) start with the n bytes of key, which
// is followed by zeros up to a multiple of sixteen bytes (compared sixteen
// at a time).
inline bool startsWithKey(const unsigned char* q, const unsigned char* end, const unsigned char* key, size_t n)
{
#ifdef __SSE2__
    size_t padded = (n + 15) & ~size_t(15);  // what the key holds
    if (static_cast<size_t>(end - q) >= padded) {
        for (size_t i = 0; i < padded; i += 16) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key + i));
            unsigned eq = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
            unsigned want = n - i >= 16 ? 0xFFFFu : (1u << (n - i)) - 1;
            if ((eq & want) != want)
                return false;
        }
        return true;
    }
#endif
    return static_cast<size_t>(end - q) >= n && std::memcmp(q, key, n) == 0;
}

// ---------------------------------------------------------------------------

enum Outcome {
    kDone,      // the step was taken
    kNeedMore,  // the block ends inside it: more bytes are needed (what was
                // taken before it is kept)
    kNo         // declined
};

enum Verdict {
    kWellFormed,  // the whole file was read (and every record given)
    kUnclosed,    // the text ends inside an element, and all before it is sure
    kDeclined     // anything else: the DOM decides
};

// What the text between tags is, while it is being read.
enum Mode { kText, kComment, kPI, kCData };

// What an open element is to the records.
enum Role { kRoot, kContainer, kRecord, kOther };

class Reader {
public:
    // root == nullptr: any root, no records (the check before a load).
    Reader(const char* root, const char* container, const char* item, IVtXmlRecordSink* sink)
        : m_root(root), m_container(container), m_item(item), m_sink(sink), m_t(tables())
    {
    }

    Verdict run(int fd);
    // The bytes read, as the block held them (UTF-8 for a UTF-16 file).
    long long length() const { return m_length; }
    bool big5() const { return m_enc == kBig5; }

private:
    Outcome prolog(const unsigned char*& p, const unsigned char* end);
    Outcome declaration(const unsigned char*& p, const unsigned char* end, std::string& encoding);
    Outcome step(const unsigned char*& p, const unsigned char* end);
    Outcome content(const unsigned char*& p, const unsigned char* end);
    Outcome textRef(const unsigned char*& q, const unsigned char* end);
    Outcome startTag(const unsigned char*& p, const unsigned char* end);
    Outcome endTag(const unsigned char*& p, const unsigned char* end);
    Outcome pi(const unsigned char*& p, const unsigned char* end);
    Outcome attributes(const unsigned char*& p, const unsigned char* end, bool convert, bool& empty);
    bool isLastKey(size_t k, const unsigned char* q, const unsigned char* end) const;
    Outcome value(const unsigned char*& p, const unsigned char* end, unsigned char quote, bool convert, size_t& at,
                  size_t& len, bool& copied);
    bool appendRef(const unsigned char* name, size_t len, bool convert);
    bool appendChar(uint32_t v);
    bool noDuplicates();
    bool sameName(const unsigned char* name, size_t len, const char* want) const
    {
        return want != nullptr && std::strlen(want) == len && std::memcmp(name, want, len) == 0;
    }
    Outcome needMore() const { return m_eof ? kNo : kNeedMore; }
    ssize_t readSome(int fd, unsigned char* dst, size_t room);
    static ssize_t readSomeRaw(int fd, unsigned char* dst, size_t room);
    ssize_t readUtf16(int fd, unsigned char* dst, size_t room);

    const char* m_root;
    const char* m_container;
    const char* m_item;
    IVtXmlRecordSink* m_sink;
    const Tables& m_t;
    const uint32_t* m_units = nullptr;  // unitTable(), for UTF-8 text
    Encoding m_enc = kUtf8;
    bool m_eof = false;
    bool m_prologDone = false;
    long long m_length = 0;

    // UTF-16 files are converted to UTF-8 as they are read.
    bool m_utf16 = false;
    bool m_bigEndian = false;
    bool m_utf16Failed = false;
    std::vector<unsigned char> m_raw;  // UTF-16 bytes read, not yet converted
    size_t m_rawFill = 0;

    // The open elements: their names, one after another, each followed by
    // its length (one byte below 255; else four bytes and 255). This is the
    // only thing that grows with the depth, by less than the file: "<a>" is
    // three bytes of the file and two here. What an open element is to the
    // records follows from the depth: the root at 1, the container at 2
    // while it is open.
    std::string m_names;
    size_t m_depth = 0;
    bool m_containerOpen = false;
    void push(const unsigned char* name, size_t len);
    void top(const char*& name, size_t& len) const;
    void pop();
    bool m_rootSeen = false;
    bool m_containerSeen = false;
    bool m_inMarkup = false;  // between tags, the next '<' has been reached
    Mode m_mode = kText;

    // The attributes of the tag being read: names point into the block,
    // values into the block or, once converted, into m_out (offsets until
    // the tag is complete: m_out may move while it grows).
    struct Attr {
        const unsigned char* name;
        size_t nameLen;
        const unsigned char* raw;  // the value in the block, when not copied
        size_t at;                 // the value's offset in m_out, when copied
        size_t len;
        bool copied;
    };
    std::vector<Attr> m_attrs;
    std::string m_out;
    std::vector<VT_XML_ATTRIBUTE> m_given;
    // The names of the last tag checked, known to be distinct: each as its
    // offset in m_lastKeys, where it stands followed by "=" and zeros up to
    // a multiple of sixteen bytes (compared sixteen at a time).
    struct LastName {
        size_t at;
        size_t len;
    };
    std::vector<LastName> m_lastNames;
    std::vector<unsigned char> m_lastKeys;
    bool m_sameAsLast = false;             // the tag's names so far are those, in order
    // The last value read at each place of a record's tag, as the file
    // held it and as it was given: records repeat most of their values in
    // the same places, and a value whose bytes and closing quote are those
    // of the last one there is taken as that one was, without a scan. A
    // place whose values keep changing (an ID, a time) is not compared for
    // a while.
    struct LastValue {
        std::string key;  // the bytes between the quotes and the closing quote, zeros up to a multiple of 16
        size_t len = 0;   // of the bytes between the quotes
        std::string out;  // what was given, when it was converted
        bool copied = false;
        bool known = false;
        int misses = 0;   // in a row
        int skip = 0;     // values not to compare
    };
    std::vector<LastValue> m_lastValues;
    bool sameValue(const LastValue& last, const unsigned char* q, const unsigned char* end) const
    {
        return startsWithKey(q, end, reinterpret_cast<const unsigned char*>(last.key.data()), last.len + 1);
    }
};

// The file's next bytes, as UTF-8 for a UTF-16 file.
ssize_t Reader::readSome(int fd, unsigned char* dst, size_t room)
{
    return m_utf16 ? readUtf16(fd, dst, room) : readSomeRaw(fd, dst, room);
}

ssize_t Reader::readSomeRaw(int fd, unsigned char* dst, size_t room)
{
    ssize_t r;
    do
        r = ::read(fd, dst, room);
    while (r < 0 && errno == EINTR);
    return r;
}

// UTF-16 read and converted as the DOM's decoder converts it; a text it
// refuses (an unpaired surrogate, an odd number of bytes) makes the reader
// decline. At most room bytes of UTF-8 (room >= 64).
ssize_t Reader::readUtf16(int fd, unsigned char* dst, size_t room)
{
    if (m_raw.empty())
        m_raw.resize(256 << 10);
    size_t o = 0;
    for (;;) {
        // Converts what is there: four bytes of UTF-8 at most per two units.
        size_t i = 0;
        while (i + 2 <= m_rawFill && o + 4 <= room) {
            const unsigned char* u = &m_raw[i];
            uint32_t c = m_bigEndian ? (uint32_t(u[0]) << 8 | u[1]) : (uint32_t(u[1]) << 8 | u[0]);
            size_t used = 2;
            if (c >= 0xD800 && c <= 0xDBFF) {
                if (i + 4 > m_rawFill)
                    break;  // the other half is still to be read
                uint32_t d = m_bigEndian ? (uint32_t(u[2]) << 8 | u[3]) : (uint32_t(u[3]) << 8 | u[2]);
                if (d < 0xDC00 || d > 0xDFFF) {
                    m_utf16Failed = true;
                    return -1;
                }
                c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
                used = 4;
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                m_utf16Failed = true;
                return -1;
            }
            unsigned char* d = dst + o;
            if (c < 0x80) {
                d[0] = static_cast<unsigned char>(c);
                o += 1;
            } else if (c < 0x800) {
                d[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
                d[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
                o += 2;
            } else if (c < 0x10000) {
                d[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
                d[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
                d[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
                o += 3;
            } else {
                d[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
                d[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
                d[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
                d[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
                o += 4;
            }
            i += used;
        }
        std::memmove(m_raw.data(), m_raw.data() + i, m_rawFill - i);
        m_rawFill -= i;
        if (o > 0)
            return static_cast<ssize_t>(o);
        ssize_t r;
        do
            r = ::read(fd, m_raw.data() + m_rawFill, m_raw.size() - m_rawFill);
        while (r < 0 && errno == EINTR);
        if (r < 0)
            return -1;
        if (r == 0) {
            if (m_rawFill != 0) {  // an odd byte, or half a surrogate pair
                m_utf16Failed = true;
                return -1;
            }
            return 0;
        }
        m_rawFill += static_cast<size_t>(r);
    }
}

Verdict Reader::run(int fd)
{
    // UTF-16, with or without a byte-order mark, as the DOM tells it: read
    // through the converter (after the mark).
    unsigned char head[4];
    ssize_t h;
    do
        h = ::pread(fd, head, sizeof head, 0);
    while (h < 0 && errno == EINTR);
    if (h < 0)
        return kDeclined;
    bool le = h >= 2 && head[0] == 0xFF && head[1] == 0xFE;
    bool be = h >= 2 && head[0] == 0xFE && head[1] == 0xFF;
    if (le || be || (h == 4 && head[0] == '<' && head[1] == 0 && head[2] != 0 && head[3] == 0) ||
        (h == 4 && head[0] == 0 && head[1] == '<' && head[2] == 0 && head[3] != 0)) {
        m_utf16 = true;
        m_bigEndian = be || (!le && head[0] == 0);
        if ((le || be) && (readSomeRaw(fd, head, 2) != 2))
            return kDeclined;
    }
    // The block's bytes are only ever read after they were read from the
    // file: it is not cleared.
    size_t cap = 1 << 20;
    std::unique_ptr<unsigned char[]> block(new unsigned char[cap]);
    size_t fill = 0;  // bytes in the block
    size_t pos = 0;   // the first byte not yet taken
    for (;;) {
        // Refill: keep what is not taken yet, read up to the block's end.
        if (!m_eof) {
            if (pos > 0) {
                std::memmove(block.get(), block.get() + pos, fill - pos);
                m_length += static_cast<long long>(pos);
                fill -= pos;
                pos = 0;
            }
            if (cap - fill < 64) {
                // One tag larger than the block.
                std::unique_ptr<unsigned char[]> larger(new unsigned char[cap * 2]);
                std::memcpy(larger.get(), block.get(), fill);
                block = std::move(larger);
                cap *= 2;
            }
            ssize_t r = readSome(fd, block.get() + fill, cap - fill);
            if (r < 0)
                return kDeclined;
            if (r == 0)
                m_eof = true;
            fill += static_cast<size_t>(r);
        }
        const unsigned char* p = block.get() + pos;
        const unsigned char* end = block.get() + fill;
        Outcome o = kDone;
        if (!m_prologDone) {
            o = prolog(p, end);
            if (o == kNo)
                return kDeclined;
        }
        while (o == kDone && p < end)
            o = step(p, end);
        if (o == kNo)
            return kDeclined;
        pos = static_cast<size_t>(p - block.get());
        if (m_eof) {
            m_length += static_cast<long long>(pos);
            if (pos != fill || !m_prologDone || m_mode != kText || m_inMarkup)
                return kDeclined;
            if (!m_depth == 0)
                return m_root == nullptr ? kUnclosed : kDeclined;
            if (!m_rootSeen || (m_root != nullptr && !m_containerSeen))
                return kDeclined;
            return kWellFormed;
        }
    }
}

// The byte-order mark and the declaration: they decide the encoding.
Outcome Reader::prolog(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char* q = p;
    size_t n = static_cast<size_t>(end - q);
    if (n < 8 && !m_eof)
        return kNeedMore;
    bool bom = false;
    if (!m_utf16 && n >= 3 && q[0] == 0xEF && q[1] == 0xBB && q[2] == 0xBF) {
        bom = true;
        q += 3;
    }
    std::string encoding;
    bool declared = false;
    if (static_cast<size_t>(end - q) >= 6 && std::memcmp(q, "<?xml", 5) == 0) {
        if (isSpace(q[5])) {
            Outcome o = declaration(q, end, encoding);
            if (o != kDone)
                return o;
            declared = true;
        }
    }
    std::string e = encoding;
    for (char& c : e)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    bool utf8Name = e.empty() || e == "utf-8" || e == "utf8";
    if (m_utf16) {
        // The DOM decodes the text before it looks at it: the declaration
        // is parsed, but its encoding decides nothing.
        m_enc = kUtf8;
    } else if (bom) {
        if (!utf8Name)
            return kNo;  // the mark decides; a declaration that says otherwise is left to the DOM
        m_enc = kUtf8;
    } else if (utf8Name) {
        m_enc = kUtf8;
    } else if (declared && (e == "big5" || e == "cp950")) {
        m_enc = kBig5;
    } else {
        return kNo;
    }
    if (m_enc == kUtf8)
        m_units = unitTable();
    m_prologDone = true;
    p = q;
    return kDone;
}

// "<?xml" version [encoding] [standalone] "?>", each with white space
// before it, q at "<?xml": what the DOM's declaration check and pugixml
// both take, in the order XML gives them.
Outcome Reader::declaration(const unsigned char*& q, const unsigned char* end, std::string& encoding)
{
    const unsigned char* close = nullptr;
    size_t n = std::min<size_t>(static_cast<size_t>(end - q), 4096);
    for (size_t i = 5; i + 1 < n; ++i)
        if (q[i] == '?' && q[i + 1] == '>') {
            close = q + i;
            break;
        }
    if (close == nullptr)
        return n < 4096 ? needMore() : kNo;
    const unsigned char* s = q + 5;
    static const char* const kKeys[] = {"version", "encoding", "standalone"};
    int next = 0;
    bool sawVersion = false;
    for (;;) {
        const unsigned char* ws = s;
        while (s < close && isSpace(*s))
            ++s;
        if (s == close)
            break;
        if (s == ws)
            return kNo;
        int key = -1;
        for (int k = next; k < 3 && key < 0; ++k) {
            size_t len = std::strlen(kKeys[k]);
            if (static_cast<size_t>(close - s) > len && std::memcmp(s, kKeys[k], len) == 0 &&
                (isSpace(s[len]) || s[len] == '='))
                key = k;
        }
        if (key < 0 || (key > 0 && !sawVersion))
            return kNo;
        s += std::strlen(kKeys[key]);
        while (s < close && isSpace(*s))
            ++s;
        if (s == close || *s != '=')
            return kNo;
        ++s;
        while (s < close && isSpace(*s))
            ++s;
        if (s == close || (*s != '\'' && *s != '"'))
            return kNo;
        unsigned char quote = *s++;
        const unsigned char* v = s;
        while (s < close && *s != quote)
            ++s;
        if (s == close)
            return kNo;
        std::string text(reinterpret_cast<const char*>(v), static_cast<size_t>(s - v));
        ++s;
        if (key == 0 && text != "1.0")
            return kNo;
        if (key == 1) {
            bool ok = !text.empty() && isNameStart(static_cast<unsigned char>(text[0])) && text[0] != '_';
            for (char c : text)
                ok = ok && isNameChar(static_cast<unsigned char>(c));
            if (!ok)
                return kNo;
            encoding = text;
        }
        if (key == 2 && text != "yes" && text != "no")
            return kNo;
        sawVersion = sawVersion || key == 0;
        next = key + 1;
    }
    if (!sawVersion)
        return kNo;
    q = close + 2;
    return kDone;
}

// One tag, or as much of the text, comment, PI or CDATA as the block holds.
Outcome Reader::step(const unsigned char*& p, const unsigned char* end)
{
    if (!m_inMarkup)
        return content(p, end);
    // p is at "<".
    if (end - p < 2)
        return needMore();
    unsigned char c = p[1];
    Outcome o;
    if (c == '/') {
        o = endTag(p, end);
    } else if (c == '?') {
        o = pi(p, end);
    } else if (c == '!') {
        if (end - p < 4)
            return needMore();
        if (p[2] == '-' && p[3] == '-') {
            p += 4;
            m_mode = kComment;
            m_inMarkup = false;
            return kDone;
        }
        if (end - p < 9)
            return needMore();
        // CDATA is text: outside the root it is refused. A DOCTYPE is left
        // to the DOM.
        if (std::memcmp(p + 2, "[CDATA[", 7) != 0 || m_depth == 0)
            return kNo;
        p += 9;
        m_mode = kCData;
        m_inMarkup = false;
        return kDone;
    } else {
        o = startTag(p, end);
    }
    if (o == kDone)
        m_inMarkup = false;
    return o;
}

// Text, comment, PI or CDATA content from p: every character checked as the
// DOM decodes and checks it, references in text as its checks expand them.
// Ends at the "<" after text (m_inMarkup), after the "-->", "?>" or "]]>"
// that closes the others, or where the block ends.
Outcome Reader::content(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char* q = p;
    // Until the end of the file, the last bytes of the block are left for
    // the next one: a character, a reference or a closing mark that starts
    // there is read whole then.
    const unsigned char* limit = m_eof ? end : (end - q > 24 ? end - 24 : q);
    const bool outside = m_depth == 0;
    const Mode mode = m_mode;
    while (q < limit) {
        unsigned char c = *q;
        if (c < 0x80) {
#ifdef __SSE2__
            // Sixteen bytes at a time while they are printable ASCII that
            // ends or starts nothing here.
            if (mode == kText && !outside && limit - q >= 16) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
                __m128i hit = _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));  // signed: also 0x80 and up
                hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8('<')));
                hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8('&')));
                unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
                if (mask == 0) {
                    q += 16;
                    continue;
                }
                q += __builtin_ctz(mask);
                c = *q;
                if (c >= 0x80)
                    continue;
            }
#endif
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return kNo;
            switch (mode) {
            case kText:
                if (c == '<') {
                    p = q;
                    m_inMarkup = true;
                    return kDone;
                }
                if (outside && !isSpace(c))
                    return kNo;  // text outside the root element
                if (c == '&') {
                    Outcome o = textRef(q, end);
                    if (o != kDone) {
                        p = q;
                        return o;
                    }
                    continue;
                }
                break;
            case kComment:
                if (c == '-' && end - q >= 3 && q[1] == '-' && q[2] == '>') {
                    p = q + 3;
                    m_mode = kText;
                    return kDone;
                }
                break;
            case kPI:
                if (c == '?' && end - q >= 2 && q[1] == '>') {
                    p = q + 2;
                    m_mode = kText;
                    return kDone;
                }
                break;
            case kCData:
                if (c == ']' && end - q >= 3 && q[1] == ']' && q[2] == '>') {
                    p = q + 3;
                    m_mode = kText;
                    return kDone;
                }
                break;
            }
            ++q;
            continue;
        }
        if (mode == kText && outside)
            return kNo;
        if (m_enc == kBig5) {
            if (c < 0x81 || c > 0xFE || end - q < 2)
                return kNo;
            unsigned trail = q[1];
            if (trail < 0x40 || trail > 0xFE || m_t.utf8Len[c - 0x81][trail - 0x40] == 0)
                return kNo;
            q += 2;
        } else {
            size_t len;
            uint32_t cp = VtUtf8DecodeOne(q, end, &len);
            if (cp == kVtUtf8IllFormed || cp == 0xFFFE || cp == 0xFFFF)
                return kNo;
            q += len;
        }
    }
    p = q;
    if (m_eof)
        return mode == kText ? kDone : kNo;
    return kNeedMore;
}

// A reference in text, q at its "&": the DOM's check takes a name of at most
// fifteen bytes up to ";" within the text (which ends at "<").
Outcome Reader::textRef(const unsigned char*& q, const unsigned char* end)
{
    const unsigned char* semi = q + 1;
    while (semi < end && *semi != ';' && *semi != '<' && semi - q < 16)
        ++semi;
    if (semi == end)
        return needMore();
    if (*semi != ';')
        return kNo;
    const unsigned char* name = q + 1;
    size_t len = static_cast<size_t>(semi - name);
    uint32_t v;
    if (predefinedEntity(name, len) == 0 && VtXmlCharRef(reinterpret_cast<const char*>(name), len, &v) != 1)
        return kNo;
    q = semi + 1;
    return kDone;
}

// "<?target ...?>", p at "<": a processing instruction, skipped. One named
// "xml" in any case (a declaration) is left to the DOM here.
Outcome Reader::pi(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char* q = p + 2;
    if (q == end)
        return needMore();
    if (!isNameStart(*q))
        return kNo;
    while (q < end && isNameChar(*q))
        ++q;
    if (q == end)
        return needMore();
    const unsigned char* target = p + 2;
    if (q - target == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
        return kNo;
    if (*q == '?') {
        if (q + 1 == end)
            return needMore();
        if (q[1] != '>')
            return kNo;
        p = q + 2;
        return kDone;
    }
    if (!isSpace(*q))
        return kNo;
    p = q;
    m_mode = kPI;
    return kDone;
}

// "</name" white space ">" of the innermost open element, p at "<".
Outcome Reader::endTag(const unsigned char*& p, const unsigned char* end)
{
    if (m_depth == 0)
        return kNo;
    const char* name;
    size_t len;
    top(name, len);
    const unsigned char* q = p + 2;
    if (static_cast<size_t>(end - q) < len + 1)
        return needMore();
    if (std::memcmp(q, name, len) != 0)
        return kNo;
    q += len;
    while (q < end && isSpace(*q))
        ++q;
    if (q == end)
        return needMore();
    if (*q != '>')
        return kNo;
    pop();
    p = q + 1;
    return kDone;
}

void Reader::push(const unsigned char* name, size_t len)
{
    m_names.append(reinterpret_cast<const char*>(name), len);
    if (len < 255) {
        m_names.push_back(static_cast<char>(len));
    } else {
        uint32_t n = static_cast<uint32_t>(len);
        m_names.append(reinterpret_cast<const char*>(&n), 4);
        m_names.push_back(static_cast<char>(255));
    }
    ++m_depth;
}

void Reader::top(const char*& name, size_t& len) const
{
    size_t end = m_names.size() - 1;
    len = static_cast<unsigned char>(m_names[end]);
    if (len == 255) {
        uint32_t n;
        end -= 4;
        std::memcpy(&n, m_names.data() + end, 4);
        len = n;
    }
    name = m_names.data() + end - len;
}

void Reader::pop()
{
    const char* name;
    size_t len;
    top(name, len);
    m_names.resize(static_cast<size_t>(name - m_names.data()));
    if (--m_depth == 1)
        m_containerOpen = false;  // the container, if open, was closed
}

// "<name" with attributes, then ">" or "/>", p at "<". A record's attributes
// go to the sink.
Outcome Reader::startTag(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char* q = p + 1;
    if (q == end)
        return needMore();
    if (!isNameStart(*q))
        return kNo;
    const unsigned char* name = q;
    while (q < end && isNameChar(*q))
        ++q;
    if (q == end)
        return needMore();
    if (!isSpace(*q) && *q != '/' && *q != '>')
        return kNo;  // a name this reader does not read
    size_t nameLen = static_cast<size_t>(q - name);
    Role role = kOther;
    if (m_depth == 0) {
        // A second root is refused; another root is left to the DOM.
        if (m_rootSeen || (m_root != nullptr && !sameName(name, nameLen, m_root)))
            return kNo;
        role = kRoot;
    } else if (m_root != nullptr) {
        if (m_depth == 1 && !m_containerSeen && sameName(name, nameLen, m_container))
            role = kContainer;
        else if (m_depth == 2 && m_containerOpen && sameName(name, nameLen, m_item))
            role = kRecord;
    }
    bool give = role == kRecord && m_sink != nullptr;
    bool empty = false;
    Outcome o = attributes(q, end, give, empty);
    if (o != kDone)
        return o;
    if (!noDuplicates())
        return kNo;
    if (give) {
        m_given.resize(m_attrs.size());
        for (size_t i = 0; i < m_attrs.size(); ++i) {
            const Attr& a = m_attrs[i];
            VT_XML_ATTRIBUTE& g = m_given[i];
            g.pszName = reinterpret_cast<const char*>(a.name);
            g.cchName = static_cast<UINT>(a.nameLen);
            g.pszValue = a.copied ? m_out.data() + a.at : reinterpret_cast<const char*>(a.raw);
            g.cbValue = static_cast<UINT>(a.len);
        }
        m_sink->OnRecord(m_given.data(), static_cast<UINT>(m_given.size()));
    }
    if (role == kRoot)
        m_rootSeen = true;
    if (role == kContainer)
        m_containerSeen = true;
    if (!empty) {
        push(name, nameLen);
        m_containerOpen = m_containerOpen || role == kContainer;
    }
    p = q;
    return kDone;
}

// The attributes up to the tag's end, q just after the element's name; q
// ends after ">" or "/>" (empty).
Outcome Reader::attributes(const unsigned char*& q, const unsigned char* end, bool convert, bool& empty)
{
    m_attrs.clear();
    m_sameAsLast = true;
    m_out.clear();
    for (;;) {
        const unsigned char* s = q;
        while (q < end && isSpace(*q))
            ++q;
        if (q == end)
            return needMore();
        if (*q == '>') {
            ++q;
            empty = false;
            return kDone;
        }
        if (*q == '/') {
            if (end - q < 2)
                return needMore();
            if (q[1] != '>')
                return kNo;
            q += 2;
            empty = true;
            return kDone;
        }
        if (q == s || !isNameStart(*q))
            return kNo;  // attributes are set apart by white space
        Attr a;
        a.name = q;
        // The records repeat the last one's names in the same places: a
        // name that is the last record's name at this place followed by
        // "=" is that name (a name ends before "=").
        size_t k = m_attrs.size();
        if (m_sameAsLast && k < m_lastNames.size() && isLastKey(k, q, end)) {
            a.nameLen = m_lastNames[k].len;
            q += a.nameLen + 1;  // and its "="
        } else {
            m_sameAsLast = false;
            while (q < end && isNameChar(*q))
                ++q;
            if (q == end)
                return needMore();
            a.nameLen = static_cast<size_t>(q - a.name);
            while (q < end && isSpace(*q))
                ++q;
            if (q == end)
                return needMore();
            if (*q != '=')
                return kNo;
            ++q;
        }
        while (q < end && isSpace(*q))
            ++q;
        if (q == end)
            return needMore();
        if (*q != '\'' && *q != '"')
            return kNo;
        unsigned char quote = *q++;
        a.raw = q;
        LastValue* last = nullptr;
        if (convert) {
            if (k >= m_lastValues.size())
                m_lastValues.resize(k + 1);
            last = &m_lastValues[k];
        }
        if (last != nullptr && last->known && last->skip == 0 && sameValue(*last, q, end)) {
            // The last value at this place: the same outcome.
            q += last->len + 1;
            last->misses = 0;
            a.copied = last->copied;
            if (a.copied) {
                a.at = m_out.size();
                m_out.append(last->out);
                a.len = last->out.size();
            } else {
                a.len = last->len;
            }
        } else {
            Outcome o = value(q, end, quote, convert, a.at, a.len, a.copied);
            if (o != kDone)
                return o;
            if (last != nullptr) {
                if (last->skip > 0) {
                    last->skip--;
                } else {
                    if (last->known && ++last->misses >= 4) {
                        last->misses = 0;
                        last->skip = 64;
                    }
                    size_t len = static_cast<size_t>(q - 1 - a.raw);
                    last->key.assign(reinterpret_cast<const char*>(a.raw), len + 1);  // with the quote
                    last->key.resize((len + 1 + 15) & ~size_t(15), 0);
                    last->len = len;
                    last->copied = a.copied;
                    if (a.copied)
                        last->out.assign(m_out, a.at, a.len);
                    last->known = true;
                }
            }
        }
        m_attrs.push_back(a);
    }
}

// One value up to its closing quote, q just after the opening one. A value
// that is its own ANSI text stays in the block; any other is converted into
// m_out. Without convert the value is only checked.
Outcome Reader::value(const unsigned char*& q, const unsigned char* end, unsigned char quote, bool convert,
                      size_t& at, size_t& len, bool& copied)
{
    const Tables& t = m_t;  // kept in a register: the stores to m_out could alias a member
    const unsigned char* cls = t.cls[m_enc];
    const bool big5 = m_enc == kBig5;
    const unsigned char* start = q;
    const unsigned char* kept = q;  // the bytes in [start, kept) have not been copied yet
    copied = false;
    at = m_out.size();
    const unsigned char closing = quote == '\'' ? kApos : kQuot;
    for (;;) {
        // The run of bytes that stay as they are.
        while (q < end) {
#ifdef __SSE2__
            // Sixteen bytes at a time while they are printable ASCII other
            // than "<", "&" and the closing quote (a signed compare flags the
            // bytes from 0x80 up with those below 0x20).
            if (end - q >= 16) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
                __m128i hit = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
                hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8('<')));
                hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8('&')));
                hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(quote))));
                unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
                if (mask == 0) {
                    q += 16;
                    continue;
                }
                q += __builtin_ctz(mask);
            }
#endif
            if (*q >= 0x80 && big5) {
                // A run of big5 pairs that are their own ANSI bytes. Their
                // trail bytes are never "<", "&" or a quote.
                const unsigned char* r = q;
                while (end - r >= 2 && t.same[(r[0] << 8) | r[1]])
                    r += 2;
                if (r == q)
                    break;
                q = r;
                continue;
            }
            unsigned char c = cls[*q];
            if (c == kPlain || ((c == kApos || c == kQuot) && c != closing)) {
                ++q;
                continue;
            }
            break;
        }
        if (q == end)
            return needMore();
        unsigned char c = cls[*q];
        if (c == closing) {
            if (copied && convert) {
                m_out.append(reinterpret_cast<const char*>(kept), static_cast<size_t>(q - kept));
                len = m_out.size() - at;
            } else {
                len = static_cast<size_t>(q - start);
            }
            ++q;
            return kDone;
        }
        if (c == kDecline)
            return kNo;
        // Something that changes: from here on the value is built in m_out.
        if (!copied) {
            copied = true;
            at = m_out.size();
        }
        if (convert)
            m_out.append(reinterpret_cast<const char*>(kept), static_cast<size_t>(q - kept));
        if (c == kWhite) {
            // A carriage return and a line feed are one space.
            if (*q == '\r') {
                if (end - q < 2)
                    return needMore();
                if (q[1] == '\n')
                    ++q;
            }
            ++q;
            if (convert)
                m_out.push_back(' ');
        } else if (c == kLead && big5) {
            if (end - q < 2)
                return needMore();
            unsigned trail = q[1];
            if (trail < 0x40 || trail > 0xFE)
                return kNo;
            if (convert) {
                uint32_t v = t.pair[*q - 0x81][trail - 0x40];
                if (v == 0)
                    return kNo;
                m_out.push_back(static_cast<char>((v >> 8) & 0xFF));
                if ((v >> 16) == 2)
                    m_out.push_back(static_cast<char>(v & 0xFF));
            } else if (t.utf8Len[*q - 0x81][trail - 0x40] == 0) {
                return kNo;
            }
            q += 2;
        } else if (c == kLead) {  // UTF-8
            size_t n;
            uint32_t cp = VtUtf8DecodeOne(q, end, &n);
            if (cp == kVtUtf8IllFormed)
                return end - q < 4 ? needMore() : kNo;
            if (cp == 0xFFFE || cp == 0xFFFF)
                return kNo;
            if (convert && !appendChar(cp))
                return kNo;
            q += n;
        } else {  // kAmp: a reference, ASCII up to ";" within sixteen bytes
            const unsigned char* semi = q + 1;
            while (semi < end && *semi != ';' && semi - q < 16) {
                if (*semi >= 0x80)
                    return kNo;
                ++semi;
            }
            if (semi == end)
                return needMore();
            if (*semi != ';')
                return kNo;
            if (!appendRef(q + 1, static_cast<size_t>(semi - q - 1), convert))
                return kNo;
            q = semi + 1;
        }
        kept = q;
    }
}

// The ANSI text of the reference "&name;" (name without "&" and ";"), as the
// DOM's checks expand it; false for one they refuse (or, converting, for a
// character without an ANSI form).
bool Reader::appendRef(const unsigned char* name, size_t len, bool convert)
{
    char one = predefinedEntity(name, len);
    if (one != 0) {
        if (convert)
            m_out.push_back(one);
        return true;
    }
    uint32_t v = 0;
    if (VtXmlCharRef(reinterpret_cast<const char*>(name), len, &v) != 1)
        return false;
    if (!convert)
        return true;
    return appendChar(v);
}

// The ANSI text of one character, as the BSTR of the value would go through
// the ANSI code page (see ansiOf); false when it is left to the DOM.
bool Reader::appendChar(uint32_t v)
{
    if (v < 0x10000 && m_units != nullptr) {
        uint32_t e = m_units[v];
        if (e == 0)
            return false;
        m_out.push_back(static_cast<char>((e >> 8) & 0xFF));
        if ((e >> 16) == 2)
            m_out.push_back(static_cast<char>(e & 0xFF));
        return true;
    }
    char16_t units[2];
    int n = 1;
    if (v >= 0x10000) {
        units[0] = static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10));
        units[1] = static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF));
        n = 2;
    } else {
        units[0] = static_cast<char16_t>(v);
    }
    char out[8];
    uint32_t bytes = ansiOf(units, n, out);
    if (bytes == 0)
        return false;
    m_out.append(out, bytes);
    return true;
}

// Whether the tag's attribute names are distinct (the DOM refuses a
// duplicate). The records of a file repeat one list of names: a list equal
// to the last one needs no search.
bool Reader::noDuplicates()
{
    size_t n = m_attrs.size();
    if (m_sameAsLast && n == m_lastNames.size())
        return true;  // every name was found to be the last record's (attributes)
    auto less = [](const Attr& a, const Attr& b) {
        int c = std::memcmp(a.name, b.name, std::min(a.nameLen, b.nameLen));
        return c != 0 ? c < 0 : a.nameLen < b.nameLen;
    };
    if (n <= 32) {
        for (size_t i = 1; i < n; ++i)
            for (size_t j = 0; j < i; ++j)
                if (m_attrs[i].nameLen == m_attrs[j].nameLen &&
                    std::memcmp(m_attrs[i].name, m_attrs[j].name, m_attrs[i].nameLen) == 0)
                    return false;
    } else {
        std::vector<Attr> sorted(m_attrs);
        std::sort(sorted.begin(), sorted.end(), less);
        for (size_t i = 1; i < n; ++i)
            if (!less(sorted[i - 1], sorted[i]))
                return false;
    }
    if (n < 2)
        return true;  // kept: a list that needed no search is not worth keeping
    m_lastNames.resize(n);
    m_lastKeys.clear();
    for (size_t i = 0; i < n; ++i) {
        m_lastNames[i] = {m_lastKeys.size(), m_attrs[i].nameLen};
        m_lastKeys.insert(m_lastKeys.end(), m_attrs[i].name, m_attrs[i].name + m_attrs[i].nameLen);
        m_lastKeys.push_back('=');
        m_lastKeys.resize((m_lastKeys.size() + 15) & ~size_t(15), 0);
    }
    return true;
}

// Whether the bytes at q are the last tag's k-th name followed by "=".
bool Reader::isLastKey(size_t k, const unsigned char* q, const unsigned char* end) const
{
    const LastName& last = m_lastNames[k];
    return startsWithKey(q, end, m_lastKeys.data() + last.at, last.len + 1);  // with the "="
}

}  // namespace

bool VtXmlReadRecords(int fd, const char* root, const char* container, const char* item, IVtXmlRecordSink* sink)
{
    if (root == nullptr || container == nullptr || item == nullptr)
        return false;
    try {
        Reader reader(root, container, item, sink);
        return reader.run(fd) == kWellFormed;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool VtXmlFindsUnclosed(int fd, long* pos)
{
    try {
        Reader reader(nullptr, nullptr, nullptr, nullptr);
        if (reader.run(fd) != kUnclosed)
            return false;
        // pugixml reports the element that is not closed at the last
        // character of the decoded text: for big5 the file is read once more
        // to count its double-byte characters' UTF-8 lengths.
        long long length = reader.length();
        if (reader.big5()) {
            const Tables& t = tables();
            std::unique_ptr<unsigned char[]> block(new unsigned char[1 << 16]);
            long long at = 0;
            bool lead = false;  // the last block ended after a lead byte
            unsigned char leadByte = 0;
            length = 0;
            for (;;) {
                ssize_t r;
                do
                    r = ::pread(fd, block.get(), 1 << 16, at);
                while (r < 0 && errno == EINTR);
                if (r < 0)
                    return false;
                if (r == 0)
                    break;
                at += r;
                for (ssize_t i = 0; i < r; ++i) {
                    unsigned char c = block[static_cast<size_t>(i)];
                    if (lead) {
                        if (c < 0x40 || c > 0xFE || t.utf8Len[leadByte - 0x81][c - 0x40] == 0)
                            return false;  // the file changed meanwhile
                        length += t.utf8Len[leadByte - 0x81][c - 0x40];
                        lead = false;
                    } else if (c < 0x80) {
                        length += 1;
                    } else {
                        if (c < 0x81 || c > 0xFE)
                            return false;
                        lead = true;
                        leadByte = c;
                    }
                }
            }
            if (lead || at != reader.length())
                return false;  // the file changed meanwhile
        }
        *pos = static_cast<long>(length - 1);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
