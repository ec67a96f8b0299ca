// xmlrecords.cpp - the records of a task file, read straight from its bytes
// (IVtXmlRecordDocument::readRecords, msxml2.h).
//
// The task files are written in one shape (declaration, root, container,
// one empty element per record). For a file of that shape this reader gives
// what a load and the two selections would give, without a tree: it reads
// the file a block at a time, checks each tag as it comes, and hands each
// record's attributes to the sink with their values converted from the
// file's big5 bytes to the ANSI code page in one step. It accepts only what
// it is sure the DOM accepts with the same values, a subset of what the DOM
// loads; it declines everything else (any other construct, a character it
// does not know for sure, any error) and leaves the decision to the DOM, so
// that every refusal, its error and its trace stay the DOM's.
//
// Why the values are the same: the DOM decodes the big5 bytes to UTF-8
// (decodeCp950 in xmlparse.cpp), pugixml leaves plain attribute values as
// they are (no tab, line feed or carriage return to normalise: those are
// declined here), the checks expand the five entities and the character
// references, and getAttribute's BSTR then goes through the ANSI code page
// one UTF-16 unit at a time. Here each double-byte pair goes through the
// same decoder table and WideCharToMultiByte, once per pair at table time;
// ASCII maps to itself (checked when the table is built); a reference gives
// the ANSI form of the character it names. A character whose ANSI form does
// not decode back to it is declined: the text given converts back to the
// BSTR that getAttribute gives, so that a caller's conversions of it (a
// number, say) are those of the BSTR. A name with a byte of its own
// encoding is declined (only ASCII names are read), so the positions of the
// structure are those the DOM sees.
//
// Call flow: VtXmlReadRecords -> Reader::run (blocks, refills) ->
// Reader::step (one tag or a run of white space) -> Reader::attributes ->
// Reader::value (one value, converted) -> the sink.
#include "vt_xmlparse.h"

#include <msxml2.h>
#include <windows.h>

#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// What each byte of a value is, and what each double-byte pair becomes.

enum ByteClass : unsigned char {
    kPlain = 0,   // ASCII that stands for itself
    kApos = 1,    // '
    kQuot = 2,    // "
    kAmp = 3,     // &
    kLead = 4,    // a lead byte of code page 950
    kDecline = 5  // anything this reader leaves to the DOM
};

struct Tables {
    unsigned char cls[256];
    // Per lead 0x81..0xFE and trail 0x40..0xFE: 0 when the pair is no
    // character (the DOM refuses it), else the ANSI bytes it becomes:
    // length in bits 16-17, the bytes in bits 8-15 and 0-7.
    uint32_t pair[126][191];
    // The pair becomes itself (bytes and length), which most do.
    bool same[126][191];
};

// The ANSI bytes of UTF-16 units, as the BSTR of a value converts; 0 when
// they do not decode back to the same units (a character without a form in
// the code page, which becomes "?"): such a value is left to the DOM, so
// that every value given is one whose BSTR the ANSI text gives back.
uint32_t ansiOf(const char16_t* units, int n, char* out)
{
    int len = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(units), n, out, 8, nullptr, nullptr);
    if (len <= 0)
        return 0;
    WCHAR back[8];
    int m = MultiByteToWideChar(CP_ACP, 0, out, len, back, 8);
    if (m != n || std::memcmp(back, units, sizeof(char16_t) * static_cast<size_t>(n)) != 0)
        return 0;
    return static_cast<uint32_t>(len);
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
            } else if (b >= 0x81 && b <= 0xFE) {
                c = kLead;
            }
            n->cls[b] = c;
        }
        n->cls[static_cast<unsigned char>('\'')] = kApos;
        n->cls[static_cast<unsigned char>('"')] = kQuot;
        n->cls[static_cast<unsigned char>('&')] = kAmp;
        n->cls[static_cast<unsigned char>('<')] = kDecline;
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                char16_t u = VtXmlCp950Pair(lead, trail);
                if (u == 0)
                    continue;
                char out[8];
                uint32_t len = ansiOf(&u, 1, out);
                if (len < 1 || len > 2)
                    continue;  // left to the DOM
                uint32_t b0 = static_cast<unsigned char>(out[0]);
                uint32_t b1 = len == 2 ? static_cast<unsigned char>(out[1]) : 0;
                n->pair[lead - 0x81][trail - 0x40] = (len << 16) | (b0 << 8) | b1;
                n->same[lead - 0x81][trail - 0x40] = len == 2 && b0 == lead && b1 == trail;
            }
        }
        t = n;  // kept for the life of the process
    });
    return *t;
}

inline bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline bool isNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

inline bool isNameChar(unsigned char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

// ---------------------------------------------------------------------------

enum Outcome {
    kDone,      // the step was taken
    kNeedMore,  // the block ends inside it: more bytes are needed
    kNo         // declined
};

enum Stage { kRootOpen, kContainerOpen, kItems, kRootClose, kEnd };

class Reader {
public:
    Reader(int fd, const char* root, const char* container, const char* item, IVtXmlRecordSink* sink)
        : m_fd(fd), m_root(root), m_container(container), m_item(item), m_sink(sink), m_t(tables())
    {
    }

    bool run();

private:
    Outcome step(const unsigned char*& p, const unsigned char* end);
    Outcome openTag(const unsigned char*& p, const unsigned char* end, const std::string& name, bool empty,
                    bool give);
    Outcome closeTag(const unsigned char*& p, const unsigned char* end, const std::string& name);
    Outcome attributes(const unsigned char*& p, const unsigned char* end, bool empty);
    Outcome value(const unsigned char*& p, const unsigned char* end, unsigned char quote, size_t& at, size_t& len,
                  bool& copied);
    bool appendRef(const unsigned char* name, size_t len);
    bool noDuplicates();

    int m_fd;
    std::string m_root, m_container, m_item;
    IVtXmlRecordSink* m_sink;
    const Tables& m_t;
    Stage m_stage = kRootOpen;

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
    std::vector<std::string> m_lastNames;  // of the last record: known to be distinct
    bool m_sameAsLast = false;             // the tag's names so far are the last record's, in order
};

bool Reader::run()
{
    static const char kDeclApos[] = "<?xml version='1.0' encoding='big5'?>";
    static const char kDeclQuot[] = "<?xml version=\"1.0\" encoding=\"big5\"?>";
    const size_t declLen = sizeof kDeclApos - 1;

    // The block's bytes are only ever read after they were read from the
    // file: it is not cleared.
    size_t cap = 1 << 20;
    std::unique_ptr<unsigned char[]> block(new unsigned char[cap]);
    size_t fill = 0;     // bytes in the block
    size_t pos = 0;      // the first byte not yet taken
    bool eof = false;
    bool declared = false;
    for (;;) {
        // Refill: keep what is not taken yet, read up to the block's end.
        if (!eof) {
            if (pos > 0) {
                std::memmove(block.get(), block.get() + pos, fill - pos);
                fill -= pos;
                pos = 0;
            }
            if (fill == cap) {
                // One tag larger than the block.
                std::unique_ptr<unsigned char[]> larger(new unsigned char[cap * 2]);
                std::memcpy(larger.get(), block.get(), fill);
                block = std::move(larger);
                cap *= 2;
            }
            ssize_t r;
            do
                r = ::read(m_fd, block.get() + fill, cap - fill);
            while (r < 0 && errno == EINTR);
            if (r < 0)
                return false;
            if (r == 0)
                eof = true;
            fill += static_cast<size_t>(r);
        }
        const unsigned char* p = block.get() + pos;
        const unsigned char* end = block.get() + fill;
        if (!declared) {
            if (static_cast<size_t>(end - p) < declLen) {
                if (eof)
                    return false;
                continue;
            }
            if (std::memcmp(p, kDeclApos, declLen) != 0 && std::memcmp(p, kDeclQuot, declLen) != 0)
                return false;
            p += declLen;
            declared = true;
        }
        while (p < end) {
            const unsigned char* at = p;
            Outcome o = step(p, end);
            if (o == kNo)
                return false;
            if (o == kNeedMore) {
                p = at;
                break;
            }
        }
        pos = static_cast<size_t>(p - block.get());
        if (eof)
            return pos == fill && m_stage == kEnd;
    }
}

// One run of white space or one tag, in the order the shape allows.
Outcome Reader::step(const unsigned char*& p, const unsigned char* end)
{
    if (isSpace(*p)) {
        while (p < end && isSpace(*p))
            ++p;
        return kDone;
    }
    if (*p != '<' || m_stage == kEnd)
        return kNo;
    switch (m_stage) {
    case kRootOpen: {
        Outcome o = openTag(p, end, m_root, false, false);
        if (o == kDone)
            m_stage = kContainerOpen;
        return o;
    }
    case kContainerOpen: {
        Outcome o = openTag(p, end, m_container, false, false);
        if (o == kDone)
            m_stage = kItems;
        return o;
    }
    case kItems: {
        if (end - p < 2)
            return kNeedMore;
        if (p[1] == '/') {
            Outcome o = closeTag(p, end, m_container);
            if (o == kDone)
                m_stage = kRootClose;
            return o;
        }
        return openTag(p, end, m_item, true, true);
    }
    case kRootClose: {
        Outcome o = closeTag(p, end, m_root);
        if (o == kDone)
            m_stage = kEnd;
        return o;
    }
    case kEnd: break;
    }
    return kNo;
}

// "</name>" exactly.
Outcome Reader::closeTag(const unsigned char*& p, const unsigned char* end, const std::string& name)
{
    size_t need = name.size() + 3;
    if (static_cast<size_t>(end - p) < need)
        return kNeedMore;
    if (p[1] != '/' || std::memcmp(p + 2, name.data(), name.size()) != 0 || p[2 + name.size()] != '>')
        return kNo;
    p += need;
    return kDone;
}

// "<name" with attributes, then ">" (an element with content: root and
// container) or "/>" (an empty one: an item).
Outcome Reader::openTag(const unsigned char*& p, const unsigned char* end, const std::string& name, bool empty,
                        bool give)
{
    const unsigned char* q = p + 1;
    if (static_cast<size_t>(end - q) < name.size() + 1)
        return kNeedMore;
    if (std::memcmp(q, name.data(), name.size()) != 0)
        return kNo;
    q += name.size();
    if (!isSpace(*q) && *q != '/' && *q != '>')
        return kNo;  // a longer name
    Outcome o = attributes(q, end, empty);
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
    p = q;
    return kDone;
}

// The attributes up to the tag's end, q just after the element's name.
Outcome Reader::attributes(const unsigned char*& q, const unsigned char* end, bool empty)
{
    m_attrs.clear();
    m_sameAsLast = true;
    m_out.clear();
    for (;;) {
        const unsigned char* s = q;
        while (q < end && isSpace(*q))
            ++q;
        if (q == end)
            return kNeedMore;
        if (*q == '/' || *q == '>') {
            if (!empty) {
                if (*q != '>')
                    return kNo;
                ++q;
                return kDone;
            }
            if (*q != '/')
                return kNo;
            if (end - q < 2)
                return kNeedMore;
            if (q[1] != '>')
                return kNo;
            q += 2;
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
        const std::string* pLast = m_sameAsLast && k < m_lastNames.size() ? &m_lastNames[k] : nullptr;
        if (pLast != nullptr && static_cast<size_t>(end - q) > pLast->size() && q[pLast->size()] == '=' &&
            std::memcmp(q, pLast->data(), pLast->size()) == 0) {
            q += pLast->size();
        } else {
            m_sameAsLast = false;
            while (q < end && isNameChar(*q))
                ++q;
            if (q == end)
                return kNeedMore;
        }
        a.nameLen = static_cast<size_t>(q - a.name);
        if (*q != '=')
            return kNo;
        ++q;
        if (q == end)
            return kNeedMore;
        if (*q != '\'' && *q != '"')
            return kNo;
        unsigned char quote = *q++;
        a.raw = q;
        Outcome o = value(q, end, quote, a.at, a.len, a.copied);
        if (o != kDone)
            return o;
        m_attrs.push_back(a);
    }
}

// One value up to its closing quote, q just after the opening one. A value
// that is its own ANSI text stays in the block; any other is converted into
// m_out.
Outcome Reader::value(const unsigned char*& q, const unsigned char* end, unsigned char quote, size_t& at,
                      size_t& len, bool& copied)
{
    const Tables& t = m_t;  // kept in a register: the stores to m_out could alias a member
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
            unsigned char c = t.cls[*q];
            if (c == kPlain || ((c == kApos || c == kQuot) && c != closing)) {
                ++q;
                continue;
            }
            if (c == kLead && end - q >= 2) {
                unsigned trail = q[1];
                if (trail >= 0x40 && trail <= 0xFE && t.same[*q - 0x81][trail - 0x40]) {
                    q += 2;
                    continue;
                }
            }
            break;
        }
        if (q == end)
            return kNeedMore;
        unsigned char c = t.cls[*q];
        if (c == closing) {
            if (copied) {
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
        m_out.append(reinterpret_cast<const char*>(kept), static_cast<size_t>(q - kept));
        if (c == kLead) {
            if (end - q < 2)
                return kNeedMore;
            unsigned trail = q[1];
            if (trail < 0x40 || trail > 0xFE)
                return kNo;
            uint32_t v = t.pair[*q - 0x81][trail - 0x40];
            if (v == 0)
                return kNo;
            m_out.push_back(static_cast<char>((v >> 8) & 0xFF));
            if ((v >> 16) == 2)
                m_out.push_back(static_cast<char>(v & 0xFF));
            q += 2;
        } else {  // kAmp: a reference, ASCII up to ";" within sixteen bytes
            const unsigned char* semi = q + 1;
            while (semi < end && *semi != ';' && semi - q < 16) {
                if (*semi >= 0x80)
                    return kNo;
                ++semi;
            }
            if (semi == end)
                return kNeedMore;
            if (*semi != ';')
                return kNo;
            if (!appendRef(q + 1, static_cast<size_t>(semi - q - 1)))
                return kNo;
            q = semi + 1;
        }
        kept = q;
    }
}

// The ANSI text of the reference "&name;" (name without "&" and ";"), as the
// DOM's checks expand it; false for one they refuse.
bool Reader::appendRef(const unsigned char* name, size_t len)
{
    if (len == 2 && name[0] == 'l' && name[1] == 't') {
        m_out.push_back('<');
        return true;
    }
    if (len == 2 && name[0] == 'g' && name[1] == 't') {
        m_out.push_back('>');
        return true;
    }
    if (len == 3 && std::memcmp(name, "amp", 3) == 0) {
        m_out.push_back('&');
        return true;
    }
    if (len == 4 && std::memcmp(name, "apos", 4) == 0) {
        m_out.push_back('\'');
        return true;
    }
    if (len == 4 && std::memcmp(name, "quot", 4) == 0) {
        m_out.push_back('"');
        return true;
    }
    uint32_t v = 0;
    if (VtXmlCharRef(reinterpret_cast<const char*>(name), len, &v) != 1)
        return false;
    // The character's UTF-16 units through the ANSI code page, as the BSTR
    // of the value would go.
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
    for (size_t i = 1; i < n; ++i)
        for (size_t j = 0; j < i; ++j)
            if (m_attrs[i].nameLen == m_attrs[j].nameLen &&
                std::memcmp(m_attrs[i].name, m_attrs[j].name, m_attrs[i].nameLen) == 0)
                return false;
    m_lastNames.resize(n);
    for (size_t i = 0; i < n; ++i)
        m_lastNames[i].assign(reinterpret_cast<const char*>(m_attrs[i].name), m_attrs[i].nameLen);
    return true;
}

}  // namespace

bool VtXmlReadRecords(int fd, const char* root, const char* container, const char* item, IVtXmlRecordSink* sink)
{
    try {
        Reader reader(fd, root, container, item, sink);
        return reader.run();
    } catch (const std::bad_alloc&) {
        return false;
    }
}
