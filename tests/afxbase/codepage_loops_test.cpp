// Code page 950: the block loops (with SSE2 and without) against the loops
// that take one character at a time, on the same random texts (dense Chinese, ASCII with short
// Chinese runs, and both with bytes and characters that do not map). Every
// result must match: the units or bytes, the count, the size query, the
// used-default flag and the error, for roomy, exact and too-small
// destinations, with and without the ERR flags; and for every length of a
// text (so that a pair is cut at every place), and every start inside it.
#include <windows.h>

#include <gtest/gtest.h>

#include "codepage_internal.h"

#include <random>
#include <string>
#include <vector>

namespace {

// What one call gave: its return, the last error, and the output it wrote.
struct Outcome {
    int result = 0;
    DWORD error = 0;
    std::u16string units;
    std::string bytes;
    BOOL used = FALSE;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    os << "result " << o.result << ", error " << o.error << ", used " << o.used << ", units";
    for (char16_t u : o.units) os << ' ' << std::hex << int(u) << std::dec;
    os << ", bytes";
    for (char b : o.bytes) os << ' ' << std::hex << int((unsigned char)b) << std::dec;
    return os;
}

// The text in a buffer of exactly its size, so that a read past its end is
// caught by the sanitizer build.
template <class Char>
std::vector<Char> Exact(const std::basic_string<Char>& text) {
    return std::vector<Char>(text.begin(), text.end());
}

// What a size query, a roomy destination, an exact one and one a unit too
// small gave, in that order. All but the last agree on the result, the error
// and the used-default flag, and the two that convert on the output; the last
// fails for lack of room where the others succeed.
void ExpectConsistent(const Outcome* four, const std::string& what) {
    const Outcome& query = four[0];
    for (int k = 1; k < 3; ++k) {
        EXPECT_EQ(four[k].result, query.result) << what;
        EXPECT_EQ(four[k].error, query.error) << what;
        EXPECT_EQ(four[k].used, query.used) << what;
    }
    EXPECT_EQ(four[1], four[2]) << what;
    if (query.result > 1) {
        EXPECT_EQ(four[3].result, 0) << what;
        EXPECT_EQ(four[3].error, DWORD(ERROR_INSUFFICIENT_BUFFER)) << what;
    }
}

// Every decoding of the text the tests compare: the four above, with and
// without MB_ERR_INVALID_CHARS, and the convenience.
std::vector<Outcome> AllDecodings(const std::string& text) {
    std::vector<char> in = Exact(text);
    const int n = int(in.size());
    std::vector<Outcome> all;
    for (DWORD flags : {DWORD(0), DWORD(MB_ERR_INVALID_CHARS)}) {
        Outcome four[4];
        SetLastError(0);
        four[0].result = MultiByteToWideChar(950, flags, in.data(), n, nullptr, 0);
        four[0].error = GetLastError();
        const int need = four[0].result;
        const int rooms[] = {n + 20, need > 0 ? need : n, need > 1 ? need - 1 : 1};
        for (int k = 1; k < 4; ++k) {
            std::vector<char16_t> out(static_cast<size_t>(rooms[k - 1]));
            SetLastError(0);
            four[k].result = MultiByteToWideChar(950, flags, in.data(), n, out.data(), rooms[k - 1]);
            four[k].error = GetLastError();
            if (four[k].result > 0) four[k].units.assign(out.data(), size_t(four[k].result));
        }
        ExpectConsistent(four, std::string("decoding with flags ") + std::to_string(flags));
        all.insert(all.end(), four, four + 4);
    }
    Outcome convenience;
    convenience.units = VtAnsiToUtf16(in.data(), n);
    all.push_back(convenience);
    return all;
}

// The same for encoding, with the default characters '?', '*' and a
// double-byte one, and with WC_ERR_INVALID_CHARS.
std::vector<Outcome> AllEncodings(const std::u16string& text) {
    std::vector<char16_t> in = Exact(text);
    const int n = int(in.size());
    std::vector<Outcome> all;
    struct Way {
        DWORD flags;
        const char* def;
    } ways[] = {{0, nullptr}, {0, "*"}, {0, "\xB3\x5C"}, {WC_ERR_INVALID_CHARS, nullptr}};
    for (const Way& w : ways) {
        Outcome four[4];
        SetLastError(0);
        four[0].result = WideCharToMultiByte(950, w.flags, in.data(), n, nullptr, 0, w.def, &four[0].used);
        four[0].error = GetLastError();
        const int need = four[0].result;
        const int rooms[] = {2 * n + 20, need > 0 ? need : n, need > 1 ? need - 1 : 1};
        for (int k = 1; k < 4; ++k) {
            std::vector<char> out(static_cast<size_t>(rooms[k - 1]));
            SetLastError(0);
            four[k].result =
                WideCharToMultiByte(950, w.flags, in.data(), n, out.data(), rooms[k - 1], w.def, &four[k].used);
            four[k].error = GetLastError();
            if (four[k].result > 0) four[k].bytes.assign(out.data(), size_t(four[k].result));
        }
        ExpectConsistent(four, std::string("encoding with default ") + (w.def ? w.def : "none"));
        all.insert(all.end(), four, four + 4);
    }
    Outcome convenience;
    convenience.bytes = VtUtf16ToAnsi(in.data(), n);
    all.push_back(convenience);
    return all;
}

// Converts with the given loops for its lifetime.
struct UseLoops {
    explicit UseLoops(VtCp950Loops loops) { VtCp950UseLoops(loops); }
    ~UseLoops() { VtCp950UseLoops(VtCp950Loops::kBlocks); }
};

// The block loops (with SSE2 on this machine, and without) against the
// loops that take one character at a time.
template <class Text, class Convert>
void ExpectSameBothWays(const Text& text, Convert convert, const std::string& what) {
    decltype(convert(text)) reference;
    {
        UseLoops one(VtCp950Loops::kOneByOne);
        reference = convert(text);
    }
    for (VtCp950Loops loops : {VtCp950Loops::kBlocks, VtCp950Loops::kPortableBlocks}) {
        UseLoops use(loops);
        auto blocks = convert(text);
        const char* name = loops == VtCp950Loops::kBlocks ? "blocks" : "portable blocks";
        ASSERT_EQ(blocks.size(), reference.size()) << what << ", " << name;
        for (size_t k = 0; k < blocks.size(); ++k) ASSERT_EQ(blocks[k], reference[k]) << what << ", " << name << ", call " << k;
    }
}

// Random texts. Pieces: ASCII (the backslash and the zero byte among it),
// double-byte characters (the trail bytes in both ranges), and, when asked,
// what does not map: an unassigned pair, a lead byte with an invalid trail
// byte, a lead byte before a zero byte, the single bytes 80 and FF.
class Texts {
public:
    explicit Texts(unsigned seed) : m_rng(seed) {
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                char pair[2] = {char(lead), char(trail)};
                WCHAR w;
                if (MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, pair, 2, &w, 1) == 1) m_pairs.emplace_back(pair, 2);
            }
    }

    // cjkRun: the mean length of a run of double-byte characters (0: none);
    // asciiRun: of an ASCII run (0: none); bad: one piece in how many does
    // not map (0: never).
    std::string Bytes(size_t size, int cjkRun, int asciiRun, int bad) {
        std::string t;
        bool cjk = asciiRun == 0 || Pick(2) == 0;
        while (t.size() < size) {
            int mean = cjk ? cjkRun : asciiRun;
            size_t n = mean > 0 ? size_t(Pick(2 * mean) + 1) : 0;
            for (size_t k = 0; k < n && t.size() < size; ++k) {
                if (bad && Pick(bad) == 0) {
                    static const char* const kBad[] = {"\xA3\xC0", "\xA4\x30", "\xA4\x7F", "\x80", "\xFF",
                                                       "\xC7\xFF"};
                    t += kBad[Pick(6)];
                } else if (cjk) {
                    t += m_pairs[size_t(Pick(int(m_pairs.size())))];
                } else {
                    int c = Pick(20) == 0 ? '\\' : ' ' + Pick(95);
                    t += char(c);
                }
            }
            if (asciiRun && cjkRun) cjk = !cjk;
            if (bad && Pick(bad * 4) == 0) t += std::string("\xA4\0", 2);  // a lead byte before the terminator
        }
        return t;
    }

    // UTF-16 text: what the bytes decode to, with code units that have no
    // form (an accented letter, an emoji's surrogates, a lone surrogate) and
    // units with a one-byte form (80, F8F8) put in when asked.
    std::u16string Units(size_t size, int cjkRun, int asciiRun, int bad) {
        std::u16string u = VtAnsiToUtf16(Bytes(size, cjkRun, asciiRun, 0).c_str());
        if (bad) {
            static const char16_t kOdd[] = {u'\u00E9', u'\xD83D', u'\xDE00', u'\xDC00', u'\u0080', u'\uF8F8', u'\u2665'};
            for (size_t k = 0; k < u.size(); ++k)
                if (Pick(bad) == 0) u[k] = kOdd[Pick(7)];
        }
        return u;
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    std::mt19937 m_rng;
    std::vector<std::string> m_pairs;
};

struct Kind {
    const char* name;
    int cjkRun, asciiRun, bad;
} const kKinds[] = {
    {"dense Chinese", 1000, 0, 0},
    {"dense Chinese with bytes that do not map", 1000, 0, 40},
    {"ASCII with short Chinese runs", 3, 25, 0},
    {"ASCII with longer Chinese runs", 20, 10, 0},
    {"mixed, with bytes that do not map", 6, 6, 15},
};

}  // namespace

// Every length of a text, so that its end cuts a pair at every place; and
// every start, so that it begins with a trail byte as often as not.
TEST(CodePageLoops, DecodingEveryCutAndStart) {
    Texts texts(1);
    for (const Kind& kind : kKinds) {
        std::string text = texts.Bytes(150, kind.cjkRun, kind.asciiRun, kind.bad);
        for (size_t n = 1; n <= text.size(); ++n)
            ExpectSameBothWays(text.substr(0, n), AllDecodings, std::string(kind.name) + ", length " + std::to_string(n));
        for (size_t at = 1; at < text.size(); ++at)
            ExpectSameBothWays(text.substr(at), AllDecodings, std::string(kind.name) + ", from " + std::to_string(at));
    }
}

TEST(CodePageLoops, EncodingEveryCutAndStart) {
    Texts texts(2);
    for (const Kind& kind : kKinds) {
        std::u16string text = texts.Units(150, kind.cjkRun, kind.asciiRun, kind.bad);
        for (size_t n = 1; n <= text.size(); ++n)
            ExpectSameBothWays(text.substr(0, n), AllEncodings, std::string(kind.name) + ", length " + std::to_string(n));
        for (size_t at = 1; at < text.size(); ++at)
            ExpectSameBothWays(text.substr(at), AllEncodings, std::string(kind.name) + ", from " + std::to_string(at));
    }
}

// Longer texts, many seeds: blocks end at every place relative to the runs,
// and a size query spans several of its stretches.
TEST(CodePageLoops, LongTexts) {
    for (unsigned seed = 10; seed < 40; ++seed) {
        Texts texts(seed);
        for (const Kind& kind : kKinds) {
            std::string what = std::string(kind.name) + ", seed " + std::to_string(seed);
            ExpectSameBothWays(texts.Bytes(5000, kind.cjkRun, kind.asciiRun, kind.bad), AllDecodings, what);
            ExpectSameBothWays(texts.Units(3000, kind.cjkRun, kind.asciiRun, kind.bad), AllEncodings, what);
        }
    }
}

// Every destination size from nothing to the worst case, on one text of each
// kind: the stretches of an unchecked output end at every place, the rest
// goes through the checked one.
TEST(CodePageLoops, EveryDestinationSize) {
    Texts texts(3);
    for (const Kind& kind : kKinds) {
        std::string bytes = texts.Bytes(120, kind.cjkRun, kind.asciiRun, kind.bad);
        std::u16string units = texts.Units(80, kind.cjkRun, kind.asciiRun, kind.bad);
        auto decodeAll = [&](const std::string& bytesText) {
            std::vector<char> text = Exact(bytesText);
            std::vector<Outcome> all;
            for (int room = 1; room <= int(text.size()) + 1; ++room) {
                std::vector<char16_t> out(static_cast<size_t>(room));
                Outcome o;
                SetLastError(0);
                o.result = MultiByteToWideChar(950, 0, text.data(), int(text.size()), out.data(), room);
                o.error = GetLastError();
                if (o.result > 0) o.units.assign(out.data(), size_t(o.result));
                all.push_back(o);
            }
            return all;
        };
        auto encodeAll = [&](const std::u16string& unitsText) {
            std::vector<char16_t> text = Exact(unitsText);
            std::vector<Outcome> all;
            for (int room = 1; room <= 2 * int(text.size()) + 1; ++room) {
                std::vector<char> out(static_cast<size_t>(room));
                Outcome o;
                SetLastError(0);
                o.result = WideCharToMultiByte(950, 0, text.data(), int(text.size()), out.data(), room, "\xB3\x5C",
                                               &o.used);
                o.error = GetLastError();
                if (o.result > 0) o.bytes.assign(out.data(), size_t(o.result));
                all.push_back(o);
            }
            return all;
        };
        ExpectSameBothWays(bytes, decodeAll, kind.name);
        ExpectSameBothWays(units, encodeAll, kind.name);
    }
}
