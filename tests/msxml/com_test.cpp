// COM basics: initialisation, object creation, BSTR, VARIANT conversions and
// the support classes.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <comdef.h>
#include <msxml2.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "vt_com_internal.h"

namespace {

// Every test thread of this program runs with COM initialised, as a host's
// user-interface thread does.
class ComEnvironment : public ::testing::Environment {
public:
    // SUCCEEDED also accepts S_FALSE, so a thread that already had COM initialised passes.
    // GoogleTest calls this once before the first test, on the thread that runs the tests; other
    // threads get nothing from it.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    // Balances the one CoInitialize of SetUp, after the last test has released its objects.
    void TearDown() override { CoUninitialize(); }
};
// GoogleTest takes ownership of the environment and deletes it, so nothing here may. The
// initialiser of this constant does the registering, which puts it ahead of the test run.
const ::testing::Environment* const g_com = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

// The caller owns the returned string and must pass it to SysFreeString.
BSTR Bstr(const char16_t* s) { return SysAllocString(s); }

}  // namespace

// The main thread is already initialised by ComEnvironment, so the uninitialised state can be seen
// only on a fresh thread. The lambda just records results; they are checked after the join, on the
// test's own thread.
TEST(Com, CreateInstanceNeedsCoInitializeOnTheCallingThread)
{
    HRESULT hrBefore = S_OK, hrInit = S_OK, hrAgain = S_OK, hrAfter = S_OK, hrOther = S_OK;
    // Starts non-null so that the later check proves the failing call itself wrote null into the
    // out pointer.
    void* before = reinterpret_cast<void*>(1);
    void* after = nullptr;
    std::thread([&] {
        hrBefore = CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument2, &before);
        hrInit = CoInitialize(nullptr);
        // A repeated call answers S_FALSE, which is still a success: it is counted and needs its
        // own CoUninitialize.
        hrAgain = CoInitialize(nullptr);
        // Asking for another threading model on an initialised thread fails and is not counted, so
        // no CoUninitialize belongs to it.
        hrOther = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        hrAfter = CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument2, &after);
        // The object has to go before COM is shut down on this thread.
        if (after)
            static_cast<IUnknown*>(after)->Release();
        // Two calls for the two that succeeded (S_OK and S_FALSE); the refused CoInitializeEx gets
        // none.
        CoUninitialize();
        CoUninitialize();
    }).join();
    EXPECT_EQ(hrBefore, CO_E_NOTINITIALIZED);
    EXPECT_EQ(before, nullptr);
    EXPECT_EQ(hrInit, S_OK);
    EXPECT_EQ(hrAgain, S_FALSE);
    EXPECT_EQ(hrOther, RPC_E_CHANGED_MODE);
    EXPECT_EQ(hrAfter, S_OK);
    EXPECT_NE(after, nullptr);
}

TEST(Com, CreateInstanceFailures)
{
    constexpr CLSID CLSID_Unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    struct Case {
        const char* what;
        const CLSID* clsid;
        // True passes a live object as the controlling outer unknown, which asks for aggregation.
        bool outer;
        DWORD context;
        const IID* iid;
        HRESULT expected;
    } cases[] = {
        {"all contexts, the module's call", &CLSID_DOMDocument30, false, 23, &IID_IXMLDOMDocument2, S_OK},
        {"generic document class", &CLSID_DOMDocument, false, CLSCTX_INPROC_SERVER, &IID_IXMLDOMDocument, S_OK},
        {"unknown class", &CLSID_Unknown, false, CLSCTX_ALL, &IID_IUnknown, REGDB_E_CLASSNOTREG},
        {"local server only", &CLSID_DOMDocument30, false, CLSCTX_LOCAL_SERVER, &IID_IUnknown, REGDB_E_CLASSNOTREG},
        {"aggregation", &CLSID_DOMDocument30, true, CLSCTX_ALL, &IID_IUnknown, CLASS_E_NOAGGREGATION},
        {"document is no element", &CLSID_DOMDocument30, false, CLSCTX_ALL, &IID_IXMLDOMElement, E_NOINTERFACE},
    };
    // A second document serves as the outer object of the aggregation case. It stays referenced
    // over the whole loop and is released after it.
    IUnknown* outer = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&outer)),
              S_OK);
    for (const Case& c : cases) {
        // A non-null start value shows whether a failing call clears the pointer.
        void* p = reinterpret_cast<void*>(1);
        HRESULT hr = CoCreateInstance(*c.clsid, c.outer ? outer : nullptr, c.context, *c.iid, &p);
        EXPECT_EQ(hr, c.expected) << c.what;
        // Ties the pointer to the expected result: null exactly when failure is expected, an
        // object exactly when success is.
        EXPECT_EQ(p == nullptr, FAILED(c.expected)) << c.what;
        // Both conditions are needed: if a failing call left the start value 1 in place, p would
        // be non-null but no object to release.
        if (p && SUCCEEDED(hr))
            static_cast<IUnknown*>(p)->Release();
    }
    outer->Release();
    EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
}

TEST(Com, GuidsCompareByValue)
{
    // The copy has another address than the constant, so a comparison of addresses would fail
    // here.
    GUID copy = IID_IXMLDOMElement;
    EXPECT_TRUE(copy == IID_IXMLDOMElement);
    EXPECT_TRUE(IsEqualIID(copy, IID_IXMLDOMElement));
    EXPECT_FALSE(copy == IID_IXMLDOMNode);
    // Flips one bit in the last of the 16 bytes. A comparison that stopped early, say after Data1
    // to Data3, would still call the two equal.
    copy.Data4[7] ^= 1;
    EXPECT_TRUE(copy != IID_IXMLDOMElement);
    EXPECT_EQ(CLSID_DOMDocument30.Data1, 0xF5078F32u);
    EXPECT_EQ(IID_IXMLDOMDocument2.Data1, 0x2933BF95u);
}

TEST(Bstr, LengthPrefixedWithEmbeddedZeros)
{
    // The zero in the middle tells a stored length from a counted one: counting up to the first
    // zero would give 1 instead of 3.
    const char16_t text[] = {u'a', 0, u'b'};
    BSTR b = SysAllocStringLen(text, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 3u);
    // Three characters of two bytes each; the terminator is not counted.
    EXPECT_EQ(SysStringByteLen(b), 6u);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], u'b');
    EXPECT_EQ(b[3], 0);  // terminated
    SysFreeString(b);

    // An odd byte count is kept as it is, while the character count rounds down: 3 bytes give 3 /
    // 2 = 1 character.
    BSTR odd = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(SysStringByteLen(odd), 3u);
    EXPECT_EQ(SysStringLen(odd), 1u);
    SysFreeString(odd);

    // A null BSTR counts as an empty string: allocating from null gives null, its length is 0 and
    // freeing it does nothing.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);

    BSTR r = Bstr(u"old");
    // Takes the address of the variable because the longer text may need another block. The old
    // text is gone afterwards, so r is freed once, with its new value.
    EXPECT_TRUE(SysReAllocString(&r, u"longer text"));
    EXPECT_EQ(std::u16string(r, SysStringLen(r)), u"longer text");
    SysFreeString(r);

    // Without a source the length alone decides the size, and the first character is expected to
    // be zero.
    BSTR zeros = SysAllocStringLen(nullptr, 4);
    EXPECT_EQ(SysStringLen(zeros), 4u);
    EXPECT_EQ(zeros[0], 0);
    SysFreeString(zeros);
}

// Freed blocks are recycled by size: a block taken again for another length
// of the same size class must carry the new length and terminator, and a
// BSTR may be freed on another thread (whose recycled blocks go back to the
// heap when it ends; the sanitizer build checks that nothing leaks).
TEST(Bstr, RecycledBlocksCarryTheirNewLength)
{
    // Source of all lengths used below, the longest being 294 in the first loop and 99 in the
    // second.
    std::u16string text(300, u'x');
    for (UINT len = 0; len < 300; len += 7) {
        BSTR first = SysAllocStringLen(text.data(), len);
        SysFreeString(first);
        // Asks for the freed length, one more and one less: after a block of 7, lengths 7, 8 and
        // 6. For length 0 the third entry stays 0, since UINT 0 - 1 would wrap to a huge length.
        for (UINT other : {len, len + 1, len > 0 ? len - 1 : 0u}) {
            // No source text is given, so what an earlier use left in the block can show. If a
            // block that held seven x is taken again for length 6, index 6 still holds an x unless
            // the terminator is written anew.
            BSTR b = SysAllocStringLen(nullptr, other);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(SysStringLen(b), other);
            EXPECT_EQ(b[other], 0) << other;
            SysFreeString(b);
        }
    }
    // Allocated on this thread and freed on the other one, with lengths from 0 to 99.
    std::vector<BSTR> crossing;
    for (int i = 0; i < 100; ++i)
        crossing.push_back(SysAllocStringLen(text.data(), static_cast<UINT>(i)));
    std::thread([&] {
        for (BSTR b : crossing)
            SysFreeString(b);
        // Allocated and freed on the short-lived thread itself, right before it ends.
        BSTR mine = SysAllocString(u"kept until the thread ends");
        SysFreeString(mine);
    }).join();
}

// The DOM turns UTF-8 text into BSTRs with block-wise paths for ASCII and
// short paths for two- and three-byte forms: every length and every position
// of a non-ASCII character around the block sizes must give what the code
// page converter gives, and ill-formed bytes each become U+FFFD.
TEST(Bstr, FromUtf8AtEveryBlockBoundary)
{
    // One character each of two, three and four UTF-8 bytes; the last becomes a surrogate pair,
    // two UTF-16 units.
    for (const char* other : {"\xC3\xA9", "\xE8\xA8\xB1", "\xF0\x9F\x98\x80"}) {
        for (size_t len = 0; len <= 40; ++len) {
            // Up to length 19 the character visits every position; from 20 on, every seventh, so
            // length 20 uses positions 0, 7 and 14.
            for (size_t at = 0; at <= len; at += (len < 20 ? 1 : 7)) {
                std::string utf8(len, 'a');
                // Running letters instead of one repeated letter make a shifted or swapped block
                // visible in the comparison.
                for (size_t k = 0; k < len; ++k)
                    utf8[k] = static_cast<char>('a' + k % 26);
                utf8.insert(at, other);
                // UTF-16 needs no more units than the UTF-8 text has bytes, so this room is
                // enough; the resize below trims it. Five letters plus a three-byte character are
                // 8 bytes and become 6 units.
                std::u16string expected(utf8.size(), u'\0');
                int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &expected[0],
                                            static_cast<int>(expected.size()));
                expected.resize(static_cast<size_t>(n));
                BSTR b = VtBstrFromUtf8(utf8.data(), utf8.size());
                ASSERT_NE(b, nullptr);
                EXPECT_EQ(std::u16string(b, SysStringLen(b)), expected) << len << " " << at;
                EXPECT_EQ(b[SysStringLen(b)], 0);
                SysFreeString(b);
            }
        }
    }
    // Each byte that cannot be decoded counts by itself. In the second row the lead byte E8 is
    // followed by a bracket: E8 alone is replaced, the bracket survives, and the stray B1 is
    // replaced again.
    struct Case {
        const char* bytes;
        std::u16string expected;
    } bad[] = {
        {"ab\xE8\xA8", u"ab\uFFFD\uFFFD"},           // cut short at the end
        {"\xE8(\xB1xxxxxxxxxxxxxxxx", u"\uFFFD(\uFFFDxxxxxxxxxxxxxxxx"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},       // a surrogate
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},       // overlong
        {"\xC1\xBF", u"\uFFFD\uFFFD"},               // overlong two-byte form
    };
    for (const Case& c : bad) {
        BSTR b = VtBstrFromUtf8(c.bytes, std::strlen(c.bytes));
        EXPECT_EQ(std::u16string(b, SysStringLen(b)), c.expected) << c.bytes;
        SysFreeString(b);
    }
}

TEST(Variant, TextToNumberFollowsAutomationRules)
{
    // Malformed text and numbers out of range fail differently: "12abc" is a type mismatch,
    // "99999999999" an overflow. Accepted forms include grouping commas, brackets for a negative
    // value, and the prefixes &H and &O: 1F is 1 * 16 + 15 = 31, octal 17 is 8 + 7 = 15. Rows that
    // expect a failure carry 0, which is not compared.
    struct Case {
        const char16_t* text;
        VARTYPE vt;
        HRESULT hr;
        long long value;  // for integer and VT_BOOL results
    } cases[] = {
        {u" 12 ", VT_I4, S_OK, 12},
        {u"-5", VT_I4, S_OK, -5},
        {u"+7", VT_I4, S_OK, 7},
        {u"\t42\r\n", VT_I4, S_OK, 42},
        {u"abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {u"12abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {u"", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {u"   ", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {u"-", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {u"1 2", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {u"99999999999", VT_I4, DISP_E_OVERFLOW, 0},
        {u"2147483647", VT_I4, S_OK, 2147483647},
        {u"-2147483648", VT_I4, S_OK, -2147483648LL},
        {u"2147483648", VT_I4, DISP_E_OVERFLOW, 0},
        {u"1,000", VT_I4, S_OK, 1000},
        {u"2.5", VT_I4, S_OK, 2},  // halves go to even
        {u"3.5", VT_I4, S_OK, 4},
        {u"-2.6", VT_I4, S_OK, -3},
        {u"0.4", VT_I4, S_OK, 0},
        {u"(5)", VT_I4, S_OK, -5},
        {u"&H1F", VT_I4, S_OK, 31},
        {u"&O17", VT_I4, S_OK, 15},
        {u"1e3", VT_I4, S_OK, 1000},
        {u"1e", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {u"1e400", VT_I4, DISP_E_OVERFLOW, 0},
        {u"32767", VT_I2, S_OK, 32767},
        {u"32768", VT_I2, DISP_E_OVERFLOW, 0},
        {u"4294967295", VT_UI4, S_OK, 4294967295LL},
        {u"-1", VT_UI4, DISP_E_OVERFLOW, 0},
        {u"True", VT_BOOL, S_OK, VARIANT_TRUE},
        {u" false ", VT_BOOL, S_OK, VARIANT_FALSE},
        {u"2", VT_BOOL, S_OK, VARIANT_TRUE},
        {u"0", VT_BOOL, S_OK, VARIANT_FALSE},
        {u"yes", VT_BOOL, DISP_E_TYPEMISMATCH, 0},
    };
    for (const Case& c : cases) {
        VARIANT src, dst;
        VariantInit(&src);
        VariantInit(&dst);
        src.vt = VT_BSTR;
        src.bstrVal = SysAllocString(c.text);
        HRESULT hr = VariantChangeType(&dst, &src, 0, c.vt);
        // Narrows the text unit by unit for the messages; that is exact because the texts in the
        // table are plain ASCII.
        std::string what(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(hr, c.hr) << "'" << what << "' to " << c.vt;
        if (SUCCEEDED(hr)) {
            EXPECT_EQ(dst.vt, c.vt) << what;
            // Reads the union member that belongs to the type. Unsigned values must come from
            // ulVal to keep 4294967295 positive, and VARIANT_TRUE arrives as -1.
            long long got = c.vt == VT_I4   ? static_cast<long long>(dst.lVal)
                            : c.vt == VT_I2 ? static_cast<long long>(dst.iVal)
                            : c.vt == VT_UI4 ? static_cast<long long>(dst.ulVal)
                                             : static_cast<long long>(dst.boolVal);
            EXPECT_EQ(got, c.value) << what;
        } else {
            EXPECT_EQ(dst.vt, VT_EMPTY) << what;  // left as it was
        }
        EXPECT_EQ(VariantClear(&src), S_OK);
        EXPECT_EQ(VariantClear(&dst), S_OK);
    }
}

TEST(Variant, OtherConversions)
{
    // Both variables are reused. The type of v may simply be overwritten because v holds no string
    // or object in this part; out is cleared after each string result.
    VARIANT v, out;
    VariantInit(&v);
    VariantInit(&out);

    v.vt = VT_NULL;
    EXPECT_EQ(VariantChangeType(&out, &v, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&out, &v, 0, VT_I4), DISP_E_TYPEMISMATCH);

    v.vt = VT_EMPTY;
    // VT_EMPTY converts to zero, unlike VT_NULL above, which converts to nothing.
    ASSERT_EQ(VariantChangeType(&out, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(out.lVal, 0);

    v.vt = VT_I4;
    v.lVal = -42;
    ASSERT_EQ(VariantChangeType(&out, &v, 0, VT_BSTR), S_OK);
    EXPECT_EQ(std::u16string(out.bstrVal), u"-42");
    VariantClear(&out);

    v.vt = VT_BOOL;
    v.boolVal = VARIANT_TRUE;
    ASSERT_EQ(VariantChangeType(&out, &v, 0, VT_BSTR), S_OK);
    // VARIANT_TRUE is -1 as a number, and that is the text without VARIANT_ALPHABOOL.
    EXPECT_EQ(std::u16string(out.bstrVal), u"-1");
    VariantClear(&out);
    ASSERT_EQ(VariantChangeType(&out, &v, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(std::u16string(out.bstrVal), u"True");
    VariantClear(&out);

    v.vt = VT_R8;
    v.dblVal = 0.1;
    ASSERT_EQ(VariantChangeType(&out, &v, 0, VT_BSTR), S_OK);
    EXPECT_EQ(std::u16string(out.bstrVal), u"0.1");
    VariantClear(&out);
    // A double holds this value exactly, so it is a true tie between 10000000000 and 10000000001.
    v.dblVal = 1e10 + 0.5;  // rounds to the even neighbour
    ASSERT_EQ(VariantChangeType(&out, &v, 0, VT_I8), S_OK);
    EXPECT_EQ(out.llVal, 10000000000LL);
    // Above the largest VT_I4 value, 2147483647: an error is expected, not a wrapped number.
    v.dblVal = 3e9;
    EXPECT_EQ(VariantChangeType(&out, &v, 0, VT_I4), DISP_E_OVERFLOW);

    // In place: source and destination are the same VARIANT.
    VARIANT s;
    VariantInit(&s);
    s.vt = VT_BSTR;
    s.bstrVal = SysAllocString(u" 77 ");
    // The text must be read before the result overwrites it, since both share one union. The
    // conversion also disposes of the old string, so s can be given a new one below.
    ASSERT_EQ(VariantChangeType(&s, &s, 0, VT_I4), S_OK);
    EXPECT_EQ(s.vt, VT_I4);
    EXPECT_EQ(s.lVal, 77);
    s.vt = VT_BSTR;
    s.bstrVal = SysAllocString(u"x");
    EXPECT_EQ(VariantChangeType(&s, &s, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(s.vt, VT_BSTR);  // untouched on failure
    VariantClear(&s);

    VARIANT bad;
    VariantInit(&bad);
    // A type number that names no valid VARIANT type; VariantClear has to refuse it rather than
    // treat the contents as something to free.
    bad.vt = 0x0FFF;
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

TEST(Variant, CopyIsIndependentAndCountsReferences)
{
    VARIANT a, b;
    VariantInit(&a);
    VariantInit(&b);
    a.vt = VT_BSTR;
    a.bstrVal = SysAllocString(u"text");
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
    // Two separate strings, because each VARIANT frees its own on VariantClear; a shared pointer
    // would be freed twice.
    EXPECT_NE(a.bstrVal, b.bstrVal);
    EXPECT_EQ(std::u16string(b.bstrVal), u"text");
    VariantClear(&a);
    VariantClear(&b);

    IXMLDOMDocument2* doc = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument2,
                               reinterpret_cast<void**>(&doc)),
              S_OK);
    a.vt = VT_UNKNOWN;
    // No AddRef here: a takes over the reference that CoCreateInstance gave to doc, so clearing a
    // later replaces doc's own Release.
    a.punkVal = doc;
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);  // adds a reference
    // Creation made 1, the copy 2, this call 3. The Release below goes back to 2, and clearing b
    // and then a leads to 1 and 0.
    EXPECT_EQ(doc->AddRef(), 3u);
    doc->Release();
    VariantClear(&b);
    VariantClear(&a);  // the last reference: the document goes
}

TEST(ComSupport, ErrorsAndStringClasses)
{
    try {
        // Reports an error code by throwing; FAIL is reached only if the call returns.
        _com_issue_error(DISP_E_TYPEMISMATCH);
        FAIL() << "no exception";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
        EXPECT_STREQ(e.ErrorMessage(), "Type mismatch.");
    }
    // A code without a known message falls back to a text that shows the number in hexadecimal.
    _com_error unknown(static_cast<HRESULT>(0x80041234));
    EXPECT_STREQ(unknown.ErrorMessage(), "Unknown error 0x80041234");

    // Narrow text is code page 950: 許 is B3 5C.
    _bstr_t b("許功蓋");
    // The length counts characters, not bytes: six bytes in code page 950 give three.
    ASSERT_EQ(b.length(), 3u);
    EXPECT_EQ(static_cast<const OLECHAR*>(b)[0], 0x8A31);
    EXPECT_STREQ(static_cast<const char*>(b), "許功蓋");
    _bstr_t copy(b);
    EXPECT_TRUE(copy == b);
    // Detach hands the string to this code, which then owes its release; Attach below passes that
    // duty on to taken, so raw is not freed here.
    BSTR raw = copy.Detach();
    EXPECT_EQ(SysStringLen(raw), 3u);
    EXPECT_EQ(b.length(), 3u);  // the other holder keeps its text
    _bstr_t taken;
    taken.Attach(raw);
    EXPECT_TRUE(taken == b);

    _variant_t v("123");
    EXPECT_EQ(v.vt, VT_BSTR);
    // The conversion parses the text by the same rules as VariantChangeType.
    EXPECT_EQ(static_cast<long>(v), 123);
    _variant_t letters("abc");
    // A conversion operator has no result code to return, so the mismatch comes as an exception
    // instead of a silent 0.
    EXPECT_THROW(static_cast<void>(static_cast<long>(letters)), _com_error);
    _variant_t n(5L);
    EXPECT_STREQ(static_cast<const char*>(static_cast<_bstr_t>(n)), "5");
    // Detach moves the value out and leaves the wrapper empty. A VT_I4 owns no memory, so the
    // detached VARIANT needs no clearing.
    VARIANT detached = n.Detach();
    EXPECT_EQ(detached.vt, VT_I4);
    EXPECT_EQ(n.vt, VT_EMPTY);
}
