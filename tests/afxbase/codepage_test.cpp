// Code page 950 and UTF-8 conversions: the round trip of every character,
// the replacements for what does not map, and the Win32 size rules.
#include <windows.h>

#include <gtest/gtest.h>
#include <iconv.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Checks the Win32 conversion calls in both directions for code page 950 and UTF-8, and the Vt
// helpers that wrap such conversions in strings. Decode and Encode each ask for the size first and
// then convert into a buffer of exactly that size, so a failed or empty conversion comes back as
// an empty string. They pass explicit lengths, which lets embedded zero bytes through and adds no
// terminator. The tests go from exhaustive sweeps over all byte pairs and code units to tables of
// bad input, size rules and error codes, and end by comparing exactly sized with generous
// destinations.
std::u16string Decode(const std::string& bytes, DWORD flags = 0, UINT cp = 950) {
    int n = MultiByteToWideChar(cp, flags, bytes.data(), int(bytes.size()), nullptr, 0);
    std::u16string out(size_t(n), u'\0');
    if (n > 0) MultiByteToWideChar(cp, flags, bytes.data(), int(bytes.size()), out.data(), n);
    return out;
}

std::string Encode(const std::u16string& text, const char* def = nullptr, BOOL* used = nullptr, UINT cp = 950) {
    int n = WideCharToMultiByte(cp, 0, text.data(), int(text.size()), nullptr, 0, def, used);
    std::string out(size_t(n), '\0');
    if (n > 0) WideCharToMultiByte(cp, 0, text.data(), int(text.size()), out.data(), n, def, used);
    return out;
}

// The two ranges hold 63 and 94 values, so each lead byte has 157 possible trails. The parameter
// is an int because a signed char would make the upper range negative and fail both tests.
bool IsTrail(int t) { return (t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE); }

}  // namespace

// Lead bytes run from 0x81 to 0xFE, so 0x80 and 0xFF probe just outside both ends. The backslash
// is a valid trail byte but no lead byte, and UTF-8 has no lead bytes in this sense, so 0xB3 is
// refused there.
TEST(CodePage, AnsiCodePageIs950) {
    EXPECT_EQ(GetACP(), 950u);
    EXPECT_EQ(GetOEMCP(), 950u);
    EXPECT_TRUE(IsDBCSLeadByte(0xB3));
    EXPECT_TRUE(IsDBCSLeadByteEx(CP_ACP, 0x81));
    EXPECT_TRUE(IsDBCSLeadByteEx(950, 0xFE));
    EXPECT_FALSE(IsDBCSLeadByte(0x80));
    EXPECT_FALSE(IsDBCSLeadByte(0xFF));
    EXPECT_FALSE(IsDBCSLeadByte('\\'));
    EXPECT_FALSE(IsDBCSLeadByteEx(CP_UTF8, 0xB3));
}

// Every pair that decodes encodes back to the same bytes, except the ten
// characters with two byte forms, which encode to the later form; every
// UTF-16 code unit that encodes decodes back to itself.
TEST(CodePage, EveryCharacterRoundTrips) {
    // Each key is a pair that decodes to the same character as its value. For example 0xA2CC
    // decodes to the character that encodes as 0xA451, so it cannot come back as itself.
    const std::map<int, int> duplicates = {{0xA2CC, 0xA451}, {0xA2CE, 0xA4CA}, {0xA2A4, 0xF9F9}, {0xA2A5, 0xF9E9},
                                           {0xA2A6, 0xF9EA}, {0xA2A7, 0xF9EB}, {0xA27E, 0xF9FA}, {0xA2A1, 0xF9FB},
                                           {0xA2A2, 0xF9FC}, {0xA2A3, 0xF9FD}};
    int mapped = 0;
    // The loops visit 126 lead bytes with 157 trails each, 19782 pairs in all.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (!IsTrail(trail)) continue;
            const char in[2] = {char(lead), char(trail)};
            WCHAR w[4] = {};
            // The strict flag makes an unassigned pair return 0. Without it the pair would decode
            // to '?' and be counted as mapped.
            int n = MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, in, 2, w, 4);
            if (n == 0) continue;
            ASSERT_EQ(n, 1) << std::hex << lead << trail;
            ++mapped;
            char back[4] = {};
            // A used flag left FALSE proves that the bytes are a real mapping and not the default
            // character.
            BOOL used = FALSE;
            ASSERT_EQ(WideCharToMultiByte(950, 0, w, 1, back, 4, nullptr, &used), 2) << std::hex << lead << trail;
            EXPECT_FALSE(used);
            int code = (lead << 8) | trail;
            int expect = duplicates.count(code) ? duplicates.at(code) : code;
            // The casts to unsigned char stop a byte such as 0xB3 from being sign-extended, which
            // would spoil the upper bits of the combined code.
            EXPECT_EQ(((unsigned char)back[0] << 8) | (unsigned char)back[1], expect) << std::hex << code;
        }
    }
    // Big5 with the Windows additions (13911 pairs) plus the user-defined areas
    // on the private use area (5809 pairs beyond what the system converter has).
    EXPECT_EQ(mapped, 13911 + 785 + 2983 + 2041);

    int encodable = 0;
    // The counter is an int because a 16-bit one would wrap to 0 before reaching the limit.
    // Surrogates are visited one at a time, so they take the default character and are skipped
    // below.
    for (int u = 1; u < 0x10000; ++u) {
        WCHAR w = WCHAR(u);
        char bytes[4];
        BOOL used = FALSE;
        int n = WideCharToMultiByte(950, 0, &w, 1, bytes, 4, nullptr, &used);
        ASSERT_GE(n, 1);
        // A character without a mapping still yields at least one byte, the default, so the flag
        // and not the length tells the two cases apart.
        if (used) continue;
        ++encodable;
        WCHAR back[2] = {};
        ASSERT_EQ(MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, bytes, n, back, 2), 1) << std::hex << u;
        EXPECT_EQ(back[0], w) << std::hex << u;
    }
    // The 127 are U+0001 to U+007F and the 2 are the single bytes 0x80 and 0xFF, which map to
    // U+0080 and U+F8F8. Ten characters are reached from two pairs but counted once here, so the
    // result is 127 + 2 + 19720 - 10 = 19839.
    EXPECT_EQ(encodable, 127 + 2 + mapped - int(duplicates.size()));
}

// The system converter and our tables agree wherever the converter maps.
TEST(CodePage, AgreesWithSystemConverter) {
    // Naming the byte order keeps iconv from putting a byte order mark in front, which would shift
    // the whole comparison by one unit.
    iconv_t cd = iconv_open("UTF-16LE", "CP950");
    ASSERT_NE(cd, (iconv_t)-1);
    std::string all;
    // Row 0xC6 stops at trail 0x7E because the user-defined area starts at 0xC6A1. That makes 34
    // full rows and 63 further pairs, 5401 in all.
    for (int lead = 0xA4; lead <= 0xC6; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail)
            if (IsTrail(trail) && !(lead == 0xC6 && trail > 0x7E)) {
                all += char(lead);
                all += char(trail);
            }
    all += "ASCII \\ 許功蓋";
    // A pair gives one unit and an ASCII byte gives one, so the byte count is an upper bound for
    // the units needed.
    std::vector<char16_t> out(all.size() + 4);
    char* ip = all.data();
    char* op = reinterpret_cast<char*>(out.data());
    size_t il = all.size(), ol = out.size() * 2;
    ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), (size_t)-1);
    iconv_close(cd);
    // iconv lowers ol by the bytes it wrote, so the capacity less the ol / 2 units left over is
    // the length of the output.
    std::u16string expected(out.data(), out.size() - ol / 2);
    EXPECT_EQ(Decode(all, MB_ERR_INVALID_CHARS), expected);
}

TEST(CodePage, KnownCharacters) {
    // This line holds only if narrow literals are compiled to code page 950 bytes, which other
    // tests here rely on too. The next one spells the bytes out and does not depend on that.
    EXPECT_EQ(Decode("許功蓋"), u"許功蓋");
    EXPECT_EQ(Decode("\xB3\x5C\xA5\x5C\xBB\x5C"), u"\u8A31\u529F\u84CB");
    EXPECT_EQ(Encode(u"許功蓋 A\\"), "\xB3\x5C\xA5\x5C\xBB\x5C A\\");
    EXPECT_EQ(Decode("\xA3\xE1"), u"\u20AC");  // euro sign
    EXPECT_EQ(Decode("\xF9\xD6"), u"碁");      // Windows addition to Big5
}

// What does not map, and what it becomes (see codepage.cpp).
TEST(CodePage, BytesThatDoNotMap) {
    // An invalid trail is consumed with its lead, so A4 30 31 gives "?1", but a zero byte after a
    // lead is kept. That case needs explicit lengths because its text contains the zero. The split
    // literal before "1" keeps the digit out of the hex escape.
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string expected;
    } cases[] = {
        {"unassigned pair", "a\xA3\xC0z", u"a?z"},
        {"invalid trail byte takes the byte with it", "\xA4\x30" "1", u"?1"},
        {"invalid trail 0x7F", "\xA4\x7F", u"?"},
        {"lead byte at the end", "ab\xA4", u"ab?"},
        {"lead byte before a zero byte", std::string("\xA4\0x", 3), std::u16string(u"?\0x", 3)},
        {"single byte 0x80", "\x80", u"\u0080"},
        {"single byte 0xFF", "\xFF", u"\uF8F8"},
        {"user-defined area FA40", "\xFA\x40", u"\uE000"},
        {"user-defined area 8140", "\x81\x40", u"\uEEB8"},
        {"user-defined area C6A1", "\xC6\xA1", u"\uF6B1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.bytes), c.expected) << c.name;
        WCHAR w[8];
        // No input contains a question mark itself, so one in the expected text means that a
        // replacement took place and the strict call must fail.
        bool strictFails = c.expected.find(u'?') != std::u16string::npos;
        SetLastError(0);
        // Eight units are more than any case needs, so a result of 0 cannot come from a short
        // buffer.
        int n = MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, c.bytes.data(), int(c.bytes.size()), w, 8);
        EXPECT_EQ(n == 0, strictFails) << c.name;
        if (strictFails) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION)) << c.name;
        }
    }
}

TEST(CodePage, CharactersThatDoNotMap) {
    // The default replaces each UTF-16 unit, so U+20000, a surrogate pair, gives two of them. It
    // may itself be two bytes long, as in the last case.
    struct Case {
        std::u16string text;
        const char* def;
        std::string expected;
    } cases[] = {
        {u"é", nullptr, "?"},
        {u"a\u00DFb", "*", "a*b"},
        {u"\U00020000", nullptr, "??"},       // one default per code unit
        {u"x\xD800y", nullptr, "x?y"},        // lone surrogate
        {u"\u2665", "許", "許"},               // a double-byte default character
    };
    for (const Case& c : cases) {
        BOOL used = FALSE;
        EXPECT_EQ(Encode(c.text, c.def, &used), c.expected);
        EXPECT_TRUE(used);
        char buf[8];
        SetLastError(0);
        // The same texts fail as a whole under the strict flag, even where only the middle
        // character has no mapping.
        EXPECT_EQ(WideCharToMultiByte(950, WC_ERR_INVALID_CHARS, c.text.data(), int(c.text.size()), buf, 8, nullptr,
                                      nullptr),
                  0);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
    }
    // Starting from TRUE shows that the call clears the flag itself when nothing was replaced.
    BOOL used = TRUE;
    EXPECT_EQ(Encode(u"許", nullptr, &used), "許");
    EXPECT_FALSE(used);
    // WC_NO_BEST_FIT_CHARS is accepted; nothing is approximated either way.
    WCHAR e = u'é';
    char b[4];
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &e, 1, b, 4, nullptr, nullptr), 1);
    EXPECT_EQ(b[0], '?');
}

TEST(CodePage, SizeRulesAndErrors) {
    // -1: up to and including the terminator, which is counted.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, "許a", -1, nullptr, 0), 3);
    WCHAR w[3];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, "許a", -1, w, 3), 3);
    EXPECT_EQ(w[2], 0);
    // The count is 2 bytes for 許, 1 for the letter and 1 for the terminator.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"許a", -1, nullptr, 0, nullptr, nullptr), 4);
    // Explicit lengths carry no terminator.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "許a", 3, nullptr, 0), 2);

    struct ErrorCase {
        const char* name;
        int result;
        DWORD error;
    };
    char small[3];
    WCHAR wsmall[1];
    // Both wrappers clear the last error first, so a code left by an earlier call cannot pass for
    // the result of this one.
    auto m2w = [](UINT cp, DWORD f, const char* s, int n, WCHAR* d, int dn) {
        SetLastError(0);
        return MultiByteToWideChar(cp, f, s, n, d, dn);
    };
    auto w2m = [](UINT cp, DWORD f, const WCHAR* s, int n, char* d, int dn, const char* def, BOOL* used) {
        SetLastError(0);
        return WideCharToMultiByte(cp, f, s, n, d, dn, def, used);
    };
    BOOL used;
    std::vector<std::pair<std::string, std::pair<int, DWORD>>> results;
    // The conversion runs while the argument r is evaluated, before this body reads GetLastError,
    // so result and error belong to the same call.
    auto record = [&](const char* name, int r) { results.push_back({name, {r, GetLastError()}}); };
    // Three units are needed with the terminator and one is offered; the next call needs four
    // bytes and has three.
    record("too small for wide", m2w(950, 0, "ab", -1, wsmall, 1));
    record("too small for bytes", w2m(950, 0, u"許a", -1, small, 3, nullptr, nullptr));
    record("zero source length", m2w(950, 0, "a", 0, wsmall, 1));
    record("null source", m2w(950, 0, nullptr, 1, wsmall, 1));
    record("negative destination size", m2w(950, 0, "a", 1, wsmall, -2));
    record("unknown code page", m2w(1252, 0, "a", 1, wsmall, 1));
    record("unknown flag", m2w(950, 0x1000, "a", 1, wsmall, 1));
    record("default char with UTF-8", w2m(CP_UTF8, 0, u"a", 1, small, 3, "?", nullptr));
    record("used flag with UTF-8", w2m(CP_UTF8, 0, u"a", 1, small, 3, nullptr, &used));
    // Entries are matched to the recorded calls by position; the names here serve only the failure
    // messages. A new call above needs its entry at the same place, and the size check below keeps
    // the loop within both lists.
    const ErrorCase expected[] = {
        {"too small for wide", 0, ERROR_INSUFFICIENT_BUFFER},
        {"too small for bytes", 0, ERROR_INSUFFICIENT_BUFFER},
        {"zero source length", 0, ERROR_INVALID_PARAMETER},
        {"null source", 0, ERROR_INVALID_PARAMETER},
        {"negative destination size", 0, ERROR_INVALID_PARAMETER},
        {"unknown code page", 0, ERROR_INVALID_PARAMETER},
        {"unknown flag", 0, ERROR_INVALID_FLAGS},
        {"default char with UTF-8", 0, ERROR_INVALID_PARAMETER},
        {"used flag with UTF-8", 0, ERROR_INVALID_PARAMETER},
    };
    ASSERT_EQ(results.size(), std::size(expected));
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].second.first, expected[i].result) << expected[i].name;
        EXPECT_EQ(results[i].second.second, expected[i].error) << expected[i].name;
    }
}

TEST(CodePage, Utf8) {
    EXPECT_EQ(Decode("a\xC3\xA9\xE8\xA8\xB1\xF0\x9F\x98\x80", 0, CP_UTF8), u"a\u00E9\u8A31\U0001F600");
    EXPECT_EQ(Encode(u"a\u00E9\u8A31\U0001F600", nullptr, nullptr, CP_UTF8), "a\xC3\xA9\xE8\xA8\xB1\xF0\x9F\x98\x80");
    // Ill-formed input: each maximal ill-formed part becomes one U+FFFD.
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string expected;
    } cases[] = {
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"surrogate code point", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"truncated at the end", "ok\xE8\xA8", u"ok\uFFFD"},
        {"truncated before ASCII", "\xE8\xA8z", u"\uFFFDz"},
        {"invalid byte FF", "\xFF", u"\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.bytes, 0, CP_UTF8), c.expected) << c.name;
        WCHAR w[8];
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(), int(c.bytes.size()), w, 8), 0)
            << c.name;
    }
    // A lone surrogate becomes U+FFFD; with WC_ERR_INVALID_CHARS it fails.
    EXPECT_EQ(Encode(u"a\xDC00" "b", nullptr, nullptr, CP_UTF8), "a\xEF\xBF\xBD" "b");
    char buf[8];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"\xD800", 1, buf, 8, nullptr, nullptr), 0);
}

// The optional length counts bytes, so 3 ends after the lead byte of 功. The UTF-8 emoji becomes
// two question marks, one for each UTF-16 unit. A null pointer gives an empty string.
TEST(CodePage, Conveniences) {
    EXPECT_EQ(VtAnsiToUtf16("許功蓋 \\"), u"許功蓋 \\");
    EXPECT_EQ(VtAnsiToUtf16("許功蓋", 2), u"許");
    EXPECT_EQ(VtAnsiToUtf16("許功蓋", 3), u"許?");  // the cut lead byte
    EXPECT_EQ(VtUtf16ToAnsi(u"許功蓋\u2665"), "許功蓋?");
    EXPECT_EQ(VtAnsiToUtf8("許功蓋 ok"), std::string("\xE8\xA8\xB1\xE5\x8A\x9F\xE8\x93\x8B ok"));
    EXPECT_EQ(VtUtf8ToAnsi("\xE8\xA8\xB1\xE5\x8A\x9F\xE8\x93\x8B ok"), "許功蓋 ok");
    EXPECT_EQ(VtUtf8ToAnsi("\xF0\x9F\x98\x80"), "??");
    EXPECT_EQ(VtAnsiToUtf8("\xFF\x80"), "\xEF\xA3\xB8\xC2\x80");
    EXPECT_EQ(VtAnsiToUtf8(nullptr), "");
    EXPECT_EQ(VtAnsiToUtf16(""), u"");
}

// A destination with room for the worst case takes the block-wise path; a
// tight one the checked path. Both give the same result wherever the
// non-ASCII characters fall relative to the blocks.
TEST(CodePage, BlockAndCheckedPathsAgree) {
    // The pieces are a mapped pair, an unassigned pair, the two special single bytes and a lead
    // with an invalid trail.
    const std::string pieces[] = {"許", "\xA3\xC0", "\x80", "\xFF", "\xA4\x30"};
    for (const std::string& piece : pieces) {
        for (size_t at = 0; at < 40; ++at) {
            // Each piece occurs after the prefix and again at the very end. With at = 9 the text
            // is 9 letters, the piece, 9 % 7 + 17 = 19 letters and the piece.
            std::string text = std::string(at, 'a') + piece + std::string(at % 7 + 17, 'z') + piece;
            std::u16string tight = Decode(text);  // exactly sized: checked path
            // One unit per source byte is the most a conversion can produce, and 8 more are spare.
            // In the other direction the worst case is two bytes per unit.
            std::vector<WCHAR> roomy(text.size() + 8, 0);
            int n = MultiByteToWideChar(950, 0, text.data(), int(text.size()), roomy.data(), int(roomy.size()));
            ASSERT_EQ(std::u16string(roomy.data(), size_t(n)), tight) << at;
            ASSERT_EQ(VtAnsiToUtf16(text.data(), int(text.size())), tight) << at;

            // The added é has no mapping, so the way back to bytes also has to place a default
            // character, at the very end of the text.
            std::u16string wide = tight + u"\u00E9";
            std::string tightBytes = Encode(wide);
            std::vector<char> roomyBytes(wide.size() * 2 + 8);
            n = WideCharToMultiByte(950, 0, wide.data(), int(wide.size()), roomyBytes.data(), int(roomyBytes.size()),
                                    nullptr, nullptr);
            ASSERT_EQ(std::string(roomyBytes.data(), size_t(n)), tightBytes) << at;
            ASSERT_EQ(VtUtf16ToAnsi(wide.data(), int(wide.size())), tightBytes) << at;
        }
    }
}
