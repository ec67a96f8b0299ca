// CString and the multi-byte string routines: lead-byte awareness for code
// page 950 (許 功 蓋 end in the byte 0x5C, a backslash), sharing and copy on
// write, formatting, raw buffers.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <vector>

#include <string>

namespace {

// 許 B3 5C, 功 A5 5C, 蓋 BB 5C: each trail byte is a backslash.
const char kXu[] = "許";
const char kPath[] = "C:\\許功蓋\\a.xml";  // backslashes at byte 2 and 9

int Refs(const CString& s) { return int(s.GetData()->nRefs.load()); }

}  // namespace

TEST(MbString, ByteClassesAndStepping) {
    EXPECT_TRUE(_ismbblead(0xB3));
    EXPECT_FALSE(_ismbblead('\\'));
    EXPECT_TRUE(_ismbbtrail('\\'));
    EXPECT_FALSE(_ismbbtrail(0x30));
    const char* s = kPath;
    EXPECT_EQ(_mbsinc(s + 3) - s, 5);  // 許 is two bytes
    EXPECT_EQ(_mbsdec(s, s + 5) - s, 3);
    EXPECT_EQ(_mbsdec(s, s + 9) - s, 7);  // the character before the backslash is 蓋, not its trail byte
    EXPECT_EQ(_mbsdec(s, s), nullptr);
    EXPECT_EQ(_mbclen(s + 3), 2u);
    EXPECT_EQ(_mbclen("\xB3"), 1u);  // a lead byte before the terminator stands alone
    EXPECT_EQ(_mbslen(vt_mbs(kPath)), 12u);
    EXPECT_EQ(_mbsbtype(vt_mbs(kPath), 4), _MBC_TRAIL);
    EXPECT_EQ(_mbsbtype(vt_mbs(kPath), 3), _MBC_LEAD);
    EXPECT_EQ(_mbsbtype(vt_mbs(kPath), 2), _MBC_SINGLE);
}

TEST(MbString, SearchesNeverMatchTrailBytes) {
    EXPECT_EQ(_mbschr("許功蓋", '\\'), nullptr);
    EXPECT_EQ(_mbsrchr("許功蓋", '\\'), nullptr);
    EXPECT_EQ(_mbschr(kPath, '\\') - kPath, 2);
    EXPECT_EQ(_mbsrchr(kPath, '\\') - kPath, 9);
    EXPECT_EQ(_mbschr(kPath, 0xA55C) - kPath, 5);  // a double-byte character as one value
    EXPECT_EQ(_mbsstr("許\\", "\\") - "許\\", 2);   // the match starts at a character boundary
    EXPECT_EQ(_mbsstr("\xA4\x40\x40", "\x40\x40"), nullptr);
    EXPECT_EQ(_mbspbrk("功a", "\\a") - "功a", 2);
    EXPECT_EQ(_mbscspn("許\\", "\\"), 2u);
    EXPECT_EQ(_mbsspn("許許x", "許"), 4u);
}

TEST(MbString, Comparisons) {
    struct Case {
        const char* a;
        const char* b;
        int cmp;
        int icmp;
    } cases[] = {
        {"abc", "abc", 0, 0},
        {"ABC", "abc", -1, 0},
        {"a_", "A_", 1, 0},
        {"_", "a", -1, -1},  // folding goes to lower case, so '_' sorts before letters
        {"許", "許", 0, 0},
        // 0xA4 0x61 ('a' as a trail byte) must not fold to match 0xA4 0x41.
        {"\xA4\x61", "\xA4\x41", 1, 1},
        {"ab", "abc", -1, -1},
        {"許", "a", 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_mbscmp(c.a, c.b) > 0 ? 1 : _mbscmp(c.a, c.b) < 0 ? -1 : 0, c.cmp) << c.a << " " << c.b;
        EXPECT_EQ(_mbsicmp(c.a, c.b) > 0 ? 1 : _mbsicmp(c.a, c.b) < 0 ? -1 : 0, c.icmp) << c.a << " " << c.b;
    }
    EXPECT_EQ(_mbsncmp("許功x", "許功y", 2), 0);  // characters
    EXPECT_NE(_mbsncmp("許功x", "許功y", 3), 0);
    EXPECT_EQ(_mbsnbcmp("許功x", "許功y", 4), 0);  // bytes
    EXPECT_EQ(_mbsnbicmp("ABx", "aby", 2), 0);
    EXPECT_EQ(_tcsicmp("Hello", "hELLO"), 0);
}

TEST(MbString, CopyNeverSplitsACharacter) {
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    _mbsnbcpy(buf, "a許功", 4);  // a, 許, then only one byte left for 功
    EXPECT_EQ(std::string(buf, 4), std::string("a許\0", 4));
    std::memset(buf, 'x', sizeof buf);
    _mbsnbcpy(buf, "ab", 5);  // pads with zero bytes
    EXPECT_EQ(std::string(buf, 6), std::string("ab\0\0\0x", 6));
    char cat[16] = "x";
    _mbsnbcat(cat, "許功", 3);
    EXPECT_STREQ(cat, "x許");
    char rev[] = "a許功b";
    EXPECT_STREQ(_mbsrev(rev), "b功許a");
    char up[] = "a\xA4\x61z";
    EXPECT_STREQ(_mbsupr(up), "A\xA4\x61Z");
}

TEST(MbString, WindowsSnprintfAndConversions) {
    char buf[4];
    EXPECT_EQ(_snprintf(buf, 4, "%d", 12), 2);
    EXPECT_STREQ(buf, "12");
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(_snprintf(buf, 4, "%s", "abcdef"), -1);  // truncated: no terminator
    EXPECT_EQ(std::string(buf, 4), "abcd");
    EXPECT_EQ(_snprintf(buf, 4, "abcd"), 4);
    char n[40];
    EXPECT_STREQ(_itoa(-42, n, 10), "-42");
    EXPECT_STREQ(_itoa(-1, n, 16), "ffffffff");
    EXPECT_STREQ(_ltoa(255, n, 2), "11111111");
    EXPECT_EQ(_ttoi("42"), 42);
    EXPECT_TRUE(_istdigit('7'));
    EXPECT_TRUE(_istspace('\t'));
    CString s("abc");
    char out[16];
    _stprintf(out, "[%s]", s);  // a CString argument passes its characters
    EXPECT_STREQ(out, "[abc]");
}

TEST(CString, OnePointerToSharedCharacters) {
    static_assert(sizeof(CString) == sizeof(void*));
    CString a("hello");
    const char* chars = a;
    EXPECT_EQ(*reinterpret_cast<const char* const*>(&a), chars);  // the object is the pointer
    CString b = a;
    EXPECT_EQ(static_cast<LPCTSTR>(b), chars);  // shared, not copied
    EXPECT_EQ(Refs(a), 2);
    b.SetAt(0, 'j');  // copy on write
    EXPECT_STREQ(a, "hello");
    EXPECT_STREQ(b, "jello");
    EXPECT_EQ(Refs(a), 1);
    EXPECT_EQ(Refs(b), 1);
    CString c = a;
    c += "!";
    EXPECT_STREQ(a, "hello");
    EXPECT_STREQ(c, "hello!");

    CString e1, e2("");
    EXPECT_EQ(static_cast<LPCTSTR>(e1), static_cast<LPCTSTR>(e2));  // one shared empty buffer
    a.Empty();
    EXPECT_EQ(static_cast<LPCTSTR>(a), static_cast<LPCTSTR>(e1));
    EXPECT_TRUE(a.IsEmpty());
}

TEST(CString, ConstructionAndAssignment) {
    EXPECT_STREQ(CString('x', 3), "xxx");
    EXPECT_STREQ(CString("abcdef", 3), "abc");
    EXPECT_STREQ(CString(u"許功蓋"), "許功蓋");  // through the ANSI code page
    EXPECT_STREQ(CString(reinterpret_cast<const unsigned char*>("u")), "u");
    EXPECT_TRUE(CString(static_cast<LPCSTR>(nullptr)).IsEmpty());
    CString s;
    s = 'c';
    EXPECT_STREQ(s, "c");
    s = u"蓋";
    EXPECT_STREQ(s, "蓋");
    s = static_cast<LPCTSTR>(s) + 0;  // assigning its own characters
    EXPECT_STREQ(s, "蓋");
    CString t("abcdef");
    t = static_cast<LPCTSTR>(t) + 2;  // a tail of itself
    EXPECT_STREQ(t, "cdef");
    t += t;
    EXPECT_STREQ(t, "cdefcdef");
    CString moved = std::move(t);
    EXPECT_STREQ(moved, "cdefcdef");
}

TEST(CString, ConcatenationAndComparison) {
    CString a("ab");
    EXPECT_STREQ(a + "c", "abc");
    EXPECT_STREQ("z" + a, "zab");
    EXPECT_STREQ(a + 'x', "abx");
    EXPECT_STREQ('x' + a, "xab");
    EXPECT_STREQ(a + a, "abab");
    EXPECT_TRUE(a == "ab");
    EXPECT_TRUE("ab" == a);
    EXPECT_TRUE(a != "AB");
    EXPECT_TRUE(a < "b");
    EXPECT_TRUE("b" > a);
    EXPECT_TRUE(a <= CString("ab"));
    EXPECT_TRUE(a >= "aa");
    EXPECT_EQ(a.Compare("ab"), 0);
    EXPECT_EQ(a.CompareNoCase("AB"), 0);
    EXPECT_LT(a.Compare("abc"), 0);
    EXPECT_EQ(CString("許").CompareNoCase("許"), 0);
    EXPECT_NE(CString("\xA4\x61").CompareNoCase("\xA4\x41"), 0);
    EXPECT_LT(CString("a").Collate("b"), 0);
    EXPECT_EQ(CString("A").CollateNoCase("a"), 0);
    // Appending in a loop grows the buffer geometrically.
    CString big;
    for (int i = 0; i < 10000; ++i) big += "許";
    EXPECT_EQ(big.GetLength(), 20000);
}

// The searches of a string with 許功蓋 never see the backslash trail bytes.
TEST(CString, LeadByteAwareSearches) {
    CString path(kPath);
    struct Case {
        const char* name;
        int got;
        int expected;
    } cases[] = {
        {"Find backslash", path.Find('\\'), 2},
        {"Find backslash after the first", path.Find('\\', 3), 9},
        {"Find backslash string", path.Find("\\a"), 9},
        {"ReverseFind backslash", path.ReverseFind('\\'), 9},
        {"FindOneOf", path.FindOneOf("\\."), 2},
        {"Find a double-byte character", path.Find("功"), 5},
        {"Find in Chinese only", CString("許功蓋").Find('\\'), -1},
        {"ReverseFind in Chinese only", CString("許功蓋").ReverseFind('\\'), -1},
        {"FindOneOf in Chinese only", CString("許功蓋").FindOneOf("\\/"), -1},
        {"Find with start past the end", path.Find('a', 100), -1},
        {"Find an empty string", path.Find(""), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(CString, LeadByteAwareChanges) {
    CString s(kPath);
    EXPECT_EQ(s.Replace('\\', '/'), 2);
    EXPECT_STREQ(s, "C:/許功蓋/a.xml");

    CString r("許功蓋");
    EXPECT_EQ(r.Replace('\\', '/'), 0);
    EXPECT_STREQ(r, "許功蓋");
    EXPECT_EQ(r.Replace("\\", "/"), 0);
    EXPECT_EQ(r.Remove('\\'), 0);
    EXPECT_STREQ(r, "許功蓋");

    CString m("a\\許\\b\\");
    EXPECT_EQ(m.Remove('\\'), 3);
    EXPECT_STREQ(m, "a許b");
    CString x("許\\功\\");
    EXPECT_EQ(x.Replace("\\", "\\\\"), 2);
    EXPECT_STREQ(x, "許\\\\功\\\\");
    CString y("aaa");
    EXPECT_EQ(y.Replace("aa", "b"), 1);  // left to right, no overlaps
    EXPECT_STREQ(y, "ba");
    EXPECT_EQ(y.Replace("a", ""), 1);
    EXPECT_STREQ(y, "b");

    CString u("abc\xA4\x61xyz蓋");
    u.MakeUpper();
    EXPECT_STREQ(u, "ABC\xA4\x61XYZ蓋");  // the trail byte 'a' stays
    u.MakeLower();
    EXPECT_STREQ(u, "abc\xA4\x61xyz蓋");
    CString rev("ab許功");
    rev.MakeReverse();
    EXPECT_STREQ(rev, "功許ba");
}

TEST(CString, ExtractionByBytes) {
    CString s("ab許功");
    struct Case {
        CString got;
        const char* expected;
    } cases[] = {
        {s.Left(4), "ab許"},
        {s.Left(3), "ab\xB3"},  // byte counts, as the original: a cut lead byte
        {s.Left(-1), ""},
        {s.Left(99), "ab許功"},
        {s.Right(2), "功"},
        {s.Right(3), "\x5C功"},
        {s.Mid(2), "許功"},
        {s.Mid(2, 2), "許"},
        {s.Mid(-5, 2), "ab"},
        {s.Mid(4, 99), "功"},
        {s.Mid(99), ""},
        {CString("ab12c").SpanIncluding("abc"), "ab"},
        {CString("許許\\x").SpanIncluding("許"), "許許"},
        {CString("許功\\x").SpanExcluding("\\"), "許功"},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.got, c.expected);
    EXPECT_EQ(s.GetAt(2), '\xB3');
    EXPECT_EQ(s[3], '\x5C');
}

TEST(CString, InsertDeleteTrim) {
    CString s("ac");
    EXPECT_EQ(s.Insert(1, 'b'), 3);
    EXPECT_EQ(s.Insert(99, "許"), 5);
    EXPECT_EQ(s.Insert(-3, "<"), 6);
    EXPECT_STREQ(s, "<abc許");
    EXPECT_EQ(s.Delete(0), 5);
    EXPECT_EQ(s.Delete(3, 99), 3);
    EXPECT_STREQ(s, "abc");

    struct Case {
        const char* in;
        int how;  // 0 whitespace, 1 one char, 2 a set
        const char* right;
        const char* left;
    } cases[] = {
        {"  a b \t\r\n", 0, "  a b", "a b \t\r\n"},
        {"xxaxx", 1, "xxa", "axx"},
        {"許\\", 1, "許", "許\\"},  // trimming '\\' never eats the trail of 許
        {"\\許\\", 1, "\\許", "許\\"},
        {"許功a許", 2, "許功a", "a許"},
        {"   ", 0, "", ""},
    };
    for (const Case& c : cases) {
        CString r(c.in), l(c.in);
        if (c.how == 0) {
            r.TrimRight();
            l.TrimLeft();
        } else if (c.how == 1) {
            r.TrimRight(c.in[0] == 'x' ? 'x' : '\\');
            l.TrimLeft(c.in[0] == 'x' ? 'x' : '\\');
        } else {
            r.TrimRight("許功");
            l.TrimLeft("許功");
        }
        EXPECT_STREQ(r, c.right) << c.in;
        EXPECT_STREQ(l, c.left) << c.in;
    }
}

TEST(CString, FormatTakesCStringArguments) {
    CString folder("C:\\許功蓋");
    CString file("a.xml");
    CString s;
    s.Format("%s\\%s (%d, %.2f, %c, %x)", folder, file, 42, 3.14159, 'z', 255);
    EXPECT_STREQ(s, "C:\\許功蓋\\a.xml (42, 3.14, z, ff)");
    s.AppendFormat(" %s", s);  // its own characters as an argument
    EXPECT_STREQ(s, "C:\\許功蓋\\a.xml (42, 3.14, z, ff) C:\\許功蓋\\a.xml (42, 3.14, z, ff)");
    CString longText('x', 1000);
    s.Format("[%s]", longText);
    EXPECT_EQ(s.GetLength(), 1002);
    s.Format("%s", "");
    EXPECT_TRUE(s.IsEmpty());
    TRACE("trace goes to stderr only when VT_TRACE is set: %s\n", folder);
}

// Shares handed out in bulk count like copies: every buffer is freed once,
// when its last holder goes (the sanitizer build reports a leak or a double
// free), and a locked string keeps its own characters.
TEST(CString, SharesCountLikeCopies) {
    CString a("shared text"), b("other text");
    std::vector<CString> aryCopies(40);
    {
        CStringShares shares;
        for (size_t i = 0; i < aryCopies.size(); i++)
            shares.Share(i % 10 == 9 ? b : a, &aryCopies[i]);  // turning to b and back gives the rest back
        EXPECT_EQ(static_cast<LPCTSTR>(aryCopies[0]), static_cast<LPCTSTR>(a));
        EXPECT_EQ(static_cast<LPCTSTR>(aryCopies[9]), static_cast<LPCTSTR>(b));
        EXPECT_GE(Refs(a), 37);
    }
    EXPECT_EQ(Refs(a), 37);
    EXPECT_EQ(Refs(b), 5);

    CString locked("mine");
    locked.LockBuffer();
    {
        CStringShares shares;
        shares.Share(a, &locked);
        EXPECT_NE(static_cast<LPCTSTR>(locked), static_cast<LPCTSTR>(a));
        EXPECT_STREQ(locked, "shared text");
        EXPECT_EQ(Refs(a), 37);
    }
    locked.UnlockBuffer();

    aryCopies.clear();
    EXPECT_EQ(Refs(a), 1);
    EXPECT_EQ(Refs(b), 1);

    // Shares outlive the string they were taken from: the last of them
    // frees the buffer.
    std::vector<CString> aryLate(3);
    {
        CStringShares shares;
        CString* pGone = new CString(CString("gone") + "!");
        shares.Share(*pGone, &aryLate[0]);
        shares.Share(*pGone, &aryLate[1]);
        delete pGone;
        EXPECT_STREQ(aryLate[1], "gone!");
    }
    aryLate.clear();
}

TEST(CString, RawBuffers) {
    CString s("abc");
    CString shared = s;
    char* p = s.GetBuffer(20);
    EXPECT_STREQ(shared, "abc");  // the buffer was made private
    std::strcpy(p, "longer text");
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 11);
    EXPECT_STREQ(s, "longer text");
    EXPECT_STREQ(shared, "abc");

    p = s.GetBuffer(0);
    CString copyWhileOut = s;  // a copy made while the buffer is out gets its own characters
    p[0] = 'L';
    s.ReleaseBuffer(6);
    EXPECT_STREQ(s, "Longer");
    EXPECT_STREQ(copyWhileOut, "longer text");

    CString g;
    std::memcpy(g.GetBufferSetLength(3), "xyz", 3);
    EXPECT_EQ(g.GetLength(), 3);
    EXPECT_STREQ(g, "xyz");
    g.GetBuffer(100);
    g.ReleaseBuffer();
    EXPECT_GE(g.GetAllocLength(), 100);
    g.FreeExtra();
    EXPECT_EQ(g.GetAllocLength(), 3);
    EXPECT_STREQ(g, "xyz");

    char* locked = g.LockBuffer();
    CString other = g;
    EXPECT_NE(static_cast<LPCTSTR>(other), locked);
    g.UnlockBuffer();
    CString again = g;
    EXPECT_EQ(static_cast<LPCTSTR>(again), static_cast<LPCTSTR>(g));
}

TEST(CString, ExtractSubString) {
    CString part;
    EXPECT_TRUE(AfxExtractSubString(part, "a\\許\\c", 1, '\\'));
    EXPECT_STREQ(part, "許");
    EXPECT_FALSE(AfxExtractSubString(part, "a", 3, '\\'));
}

// Strings come from the current module's string table (here the test program's).
TEST(CString, LoadStringFromTheCurrentModule) {
    static const std::string longText = [] {
        std::string t = "x";  // one ASCII byte first, so a double-byte character straddles every 256-byte limit
        while (t.size() < 700) t += "許功蓋";
        return t;
    }();
    static const VT_STRINGRES strings[] = {{1900, "訊息"}, {1901, "%s=[%d]"}, {1902, longText.c_str()}};
    static const VT_RESOURCES res = {strings, 3, nullptr, 0, nullptr, 0};
    HINSTANCE self = GetModuleHandle(nullptr);
    VtRegisterResources(self, &res);
    ASSERT_EQ(AfxGetResourceHandle(), self);

    CString s("old");
    EXPECT_TRUE(s.LoadString(1900));
    EXPECT_STREQ(s, "訊息");
    EXPECT_STREQ(CString(MAKEINTRESOURCE(1900)), "訊息");
    CString f;
    f.Format(1901, CString("Path"), 7);
    EXPECT_STREQ(f, "Path=[7]");
    EXPECT_TRUE(s.LoadString(1902));
    EXPECT_EQ(std::string(s), longText);  // longer than any first buffer, never cut
    EXPECT_FALSE(s.LoadString(4242));
    EXPECT_TRUE(s.IsEmpty());
    VtUnregisterResources(self);
}

// A search for a text longer than what is left reads nothing past the end
// (the sanitizer build checks the reads).
TEST(CStringFind, NeedleLongerThanTheRestIsNotFound)
{
	CString str = "abc許";
	EXPECT_EQ(str.Find("c許功蓋"), -1);
	EXPECT_EQ(str.Find("許功"), -1);
	EXPECT_EQ(str.Find("c許"), 2);
	CString strHeap = CString('x', 40) + "end";
	EXPECT_EQ(strHeap.Find("endless and longer"), -1);
	EXPECT_EQ(strHeap.Find("end"), 40);
}
