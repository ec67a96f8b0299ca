// The DOM: loading (encodings, well-formedness), selection, attributes and
// the ownership of documents and nodes.
#include <windows.h>
#include <objbase.h>
#include <msxml2.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Owns one scratch directory: made by the constructor, removed with everything in it by the
// destructor.
class TempDir {
public:
    TempDir()
    {
        // A writable array is required, since mkdtemp replaces the six X in place with the name it
        // has chosen.
        char tmpl[] = "/tmp/vt_msxml_XXXXXX";
        m_path = mkdtemp(tmpl);
    }
    ~TempDir()
    {
        // The overload with an error code reports a failed removal without throwing, which a
        // destructor must not do.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

TempDir& Dir()
{
    // Created at the first call and removed when the program ends, so the tests share one
    // directory and must use different file names in it.
    static TempDir dir;
    return dir;
}

// Writes the bytes to a file and gives its Windows path.
std::string WriteFile(const std::string& name, const std::string& bytes)
{
    // This Unix form is for fopen; the document's load is given the Windows form that is returned.
    // The file is opened in binary mode because the exact bytes are what the loading tests are
    // about.
    std::string path = Dir().path() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return VtUnixPathToWindows(path.c_str());
}

// Owns a BSTR for the length of a call: a temporary written as an argument lives until the whole
// expression ends. It must not be copied, because both copies would free the same string.
class Bstr {
public:
    explicit Bstr(const char16_t* s) : m_b(SysAllocString(s)) {}
    // Passes the length along, so zeros inside the text survive; the constructor above stops at
    // the first zero.
    explicit Bstr(const std::u16string& s) : m_b(SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))) {}
    ~Bstr() { SysFreeString(m_b); }
    // Lends the pointer; the object keeps ownership, so a callee must not free it.
    operator BSTR() const { return m_b; }

private:
    BSTR m_b;
};

std::u16string Text(BSTR b)
{
    // Takes over the BSTR and frees it, so the caller must not use it again. Null gives an empty
    // string: the length is then 0 and the fallback literal supplies a valid pointer.
    std::u16string s(b ? b : u"", SysStringLen(b));
    SysFreeString(b);
    return s;
}

IXMLDOMDocument2* NewDoc()
{
    // The caller owns the one reference. A failed creation is recorded as a test failure and null
    // is returned.
    IXMLDOMDocument2* doc = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument2,
                               reinterpret_cast<void**>(&doc)),
              S_OK);
    return doc;
}

// Loads bytes as a file, the way the module loads; the document or null.
IXMLDOMDocument2* LoadBytes(const std::string& bytes, HRESULT* phr = nullptr)
{
    // Gives each call a file of its own: doc1.xml, doc2.xml and so on.
    static int serial = 0;
    std::string path = WriteFile("doc" + std::to_string(++serial) + ".xml", bytes);
    IXMLDOMDocument2* doc = NewDoc();
    VARIANT src;
    VariantInit(&src);
    src.vt = VT_BSTR;
    src.bstrVal = SysAllocStringLen(VtAnsiToUtf16(path.c_str()).data(),
                                    static_cast<UINT>(VtAnsiToUtf16(path.c_str()).size()));
    // Starts as true so that a failing load that forgets to write the flag is caught by the
    // comparison below.
    VARIANT_BOOL ok = VARIANT_TRUE;
    HRESULT hr = doc->load(src, &ok);
    VariantClear(&src);
    if (phr)
        *phr = hr;
    // The result code and the flag must agree. S_FALSE passes SUCCEEDED although the document did
    // not load, hence the extra test for S_OK.
    EXPECT_EQ(SUCCEEDED(hr) && hr == S_OK, ok == VARIANT_TRUE);
    // A failed document is released here, so callers own something only when the result is
    // non-null. Tests that need the parse error of a failed load therefore call load themselves.
    if (ok != VARIANT_TRUE) {
        doc->Release();
        return nullptr;
    }
    return doc;
}

long ParseErrorCode(IXMLDOMDocument* doc)
{
    // The error object comes with a reference of its own, released below. The code is 0 after a
    // successful load; -1 remains if nothing was written.
    IXMLDOMParseError* err = nullptr;
    EXPECT_EQ(doc->get_parseError(&err), S_OK);
    long code = -1;
    err->get_errorCode(&code);
    err->Release();
    return code;
}

// The value of an attribute of the root element, or "<absent>".
std::u16string RootAttribute(IXMLDOMDocument2* doc, const char16_t* name)
{
    IXMLDOMElement* root = nullptr;
    EXPECT_EQ(doc->get_documentElement(&root), S_OK);
    if (!root)
        return u"<no root>";
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = root->getAttribute(Bstr(name), &v);
    root->Release();
    // An absent attribute is a success code with VT_NULL. An empty one gives S_OK with an empty
    // string, which is how the two are told apart.
    if (hr == S_FALSE) {
        EXPECT_EQ(v.vt, VT_NULL);
        return u"<absent>";
    }
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(v.vt, VT_BSTR);
    // Copied with the stored length before VariantClear frees the string. The VARIANT owns that
    // text, so releasing the root first does no harm.
    std::u16string s(v.bstrVal, SysStringLen(v.bstrVal));
    VariantClear(&v);
    return s;
}

// Writes the low byte first: U+8A31 becomes 31 8A. Units are written one by one without pairing
// surrogates, which lets a test produce an unpaired one.
std::string Utf16Le(const std::u16string& s, bool bom)
{
    std::string out = bom ? "\xFF\xFE" : "";
    for (char16_t c : s) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

// The high byte comes first here: U+8A31 becomes 8A 31, and the byte order mark FE FF.
std::string Utf16Be(const std::u16string& s, bool bom)
{
    std::string out = bom ? "\xFE\xFF" : "";
    for (char16_t c : s) {
        out.push_back(static_cast<char>(c >> 8));
        out.push_back(static_cast<char>(c & 0xFF));
    }
    return out;
}

}  // namespace

TEST(DomLoad, DocumentsThatAreNotWellFormedFail)
{
    // Every row must be refused for one reason only, the one it names. The long duplicate row
    // repeats a7 after twelve distinct names. In the big5 rows B3 is a lead byte and 30 no legal
    // trail byte, while FF is accepted as a single byte, so 6000 of them are no error and the
    // failure comes from the bytes behind them.
    struct Case {
        const char* what;
        // A string with a stored length, because one row contains a zero byte: its 8 counts three
        // characters, the zero and four more.
        std::string bytes;
    } cases[] = {
        {"mismatched tags", "<a><b></a>"},
        {"unclosed root", "<a>"},
        {"unclosed child", "<a><b></b><c></a>"},
        {"empty file", ""},
        {"blank file", " \n\t"},
        {"declaration only", "<?xml version='1.0'?>"},
        {"comment only", "<!-- nothing -->"},
        {"second root element", "<a/><b/>"},
        {"text after the root", "<a/>x"},
        {"text before the root", "x<a/>"},
        {"duplicate attribute", "<a x='1' y='2' x='3'/>"},
        {"duplicate among many attributes",
         "<a a1='' a2='' a3='' a4='' a5='' a6='' a7='' a8='' a9='' a10='' a11='' a12='' a7=''/>"},
        {"duplicate after an element with the same first name", "<r><x a='' b=''/><x a='' a=''/></r>"},
        {"duplicate after an element with the same names", "<r><x a='' b=''/><x a='' b='' a=''/></r>"},
        {"duplicate with a shared long prefix", "<a strTouchProdID='' strTouchCond='' strTouchProdID=''/>"},
        {"undefined entity in text", "<a>&foo;</a>"},
        {"undefined entity in an attribute", "<a b='&nbsp;'/>"},
        {"unterminated reference", "<a>&amp</a>"},
        {"bad hexadecimal character reference", "<a>&#xZZ;</a>"},
        {"empty character reference", "<a b='&#;'/>"},
        {"reference to NUL", "<a>&#0;</a>"},
        {"reference to a control character", "<a b='&#1;'/>"},
        {"reference beyond Unicode", "<a>&#x110000;</a>"},
        {"reference to a surrogate", "<a>&#xD800;</a>"},
        {"less-than in an attribute", "<a b='<'/>"},
        {"control character", std::string("<a>\x01</a>")},
        {"NUL byte", std::string("<a>\0</a>", 8)},
        {"unquoted attribute", "<a b=1/>"},
        {"declaration not at the start", " <?xml version='1.0'?><a/>"},
        {"declaration after the root", "<a/><?xml version='1.0'?>"},
        {"declaration without version", "<?xml encoding='utf-8'?><a/>"},
        {"DOCTYPE after the root", "<a/><!DOCTYPE a>"},
        {"internal entity is never expanded", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>"},
        {"invalid UTF-8", "<a b='\xC3\x28'/>"},
        {"overlong UTF-8", "<a b='\xC0\xAF'/>"},
        {"UTF-8 cut at the end", "<a/>\xE8\xA8"},
        {"unknown encoding", "<?xml version='1.0' encoding='x-no-such-code'?><a/>"},
        {"encoding name asking to drop bad bytes", "<?xml version='1.0' encoding='ASCII//IGNORE'?><a b='\xE9'/>"},
        {"UTF-16 declared in 8-bit text", "<?xml version='1.0' encoding='utf-16'?><a/>"},
        {"us-ascii with a high byte", "<?xml version='1.0' encoding='us-ascii'?><a b='\xE9'/>"},
        {"big5 lead byte without a trail", "<?xml version='1.0' encoding='big5'?><a b='\xB3'/>"},
        {"big5 lead byte with a bad trail", "<?xml version='1.0' encoding='big5'?><a b='\xB3\x30'/>"},
        {"big5 control character inside a long ASCII run",
         "<?xml version='1.0' encoding='big5'?><a b='" + std::string(40, 'x') + "\x01" + std::string(40, 'x') + "'/>"},
        {"big5 bad trail after single bytes outgrew the room",
         "<?xml version='1.0' encoding='big5'?><a b='" + std::string(6000, '\xFF') + "\xB3\x30'/>"},
        {"big5 control character after single bytes outgrew the room",
         "<?xml version='1.0' encoding='big5'?><a b='" + std::string(6000, '\xFF') + "\x01'/>"},
        {"UTF-16 unpaired surrogate", Utf16Le(u"<a b='\xD800'/>", true)},
        {"UTF-16 odd length", Utf16Le(u"<a/>", true) + "x"},
    };
    for (const Case& c : cases) {
        // Neither S_OK nor S_FALSE, so the check below sees whether LoadBytes reported a result.
        HRESULT hr = E_FAIL;
        IXMLDOMDocument2* doc = LoadBytes(c.bytes, &hr);
        EXPECT_EQ(doc, nullptr) << c.what;
        // Ill-formed content is no COM error: load answers S_FALSE. A caller that tests only
        // SUCCEEDED would take the document as loaded.
        EXPECT_EQ(hr, S_FALSE) << c.what;
        // Reached with a document only when the check above has failed; the loop goes on and
        // reports the remaining rows as well.
        if (doc)
            doc->Release();
    }
}

TEST(DomLoad, WellFormedDocumentsLoad)
{
    // References are resolved once: the escaped ampersand row ends as &lt; and not as a less-than
    // sign. Decimal 21151 is hexadecimal 529F. A tab or line break typed into a value becomes a
    // space, but one written as a character reference stays. The DOCTYPE row loads because its
    // entity is declared and not used; using one is among the failures above.
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string attribute;  // of the root's attribute v
    } cases[] = {
        {"plain", "<a v='x'/>", u"x"},
        {"declaration and blank lines", "<?xml version='1.0'?>\n\n<a v='x'>\n</a>\n", u"x"},
        {"comments and processing instructions", "<!-- c --><?pi data?><a v='x'><!-- in --></a><!-- after -->",
         u"x"},
        {"DOCTYPE tolerated", "<!DOCTYPE a [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><a v='x'/>", u"x"},
        {"predefined entities and character references", "<a v='&lt;&amp;&gt;&apos;&quot;&#x8A31;&#21151;'/>",
         u"<&>'\"\u8A31\u529F"},
        {"escaped ampersand stays one level", "<a v='&amp;lt;'/>", u"&lt;"},
        {"attribute whitespace is normalised", "<a v='1\t2\n3'/>", u"1 2 3"},
        {"character reference whitespace is kept", "<a v='1&#9;2'/>", u"1\t2"},
        {"absent attribute", "<a w='x'/>", u"<absent>"},
        {"empty attribute", "<a v=''/>", u""},
        {"many attributes", "<a a1='' a2='' a3='' a4='' a5='' a6='' a7='' a8='' a9='' a10='' v='x'/>", u"x"},
        {"names that share a long prefix", "<a strTouchProdID='' strTouchCond='' strTouchAct='' strTouch='' v='x'/>",
         u"x"},
    };
    for (const Case& c : cases) {
        IXMLDOMDocument2* doc = LoadBytes(c.bytes);
        // Ends the test at once, since the lines below need a document.
        ASSERT_NE(doc, nullptr) << c.what;
        EXPECT_EQ(ParseErrorCode(doc), 0) << c.what;
        EXPECT_EQ(RootAttribute(doc, u"v"), c.attribute) << c.what;
        doc->Release();
    }
}

TEST(DomLoad, DeclaredEncodingDecidesTheDecoding)
{
    const std::u16string expected = u"\u8A31\u529F\u84CB";  // 許功蓋, trail bytes 0x5C
    // Each character ends in 5C, the backslash in ASCII. A decoder that looked at single bytes
    // would see three backslashes here.
    const std::string big5 = "\xB3\x5C\xA5\x5C\xBB\x5C";
    const std::string utf8 = "\xE8\xA8\xB1\xE5\x8A\x9F\xE8\x93\x8B";
    // One text for four rows: both byte orders, each with and without a byte order mark.
    const std::u16string xml16 = u"<?xml version='1.0' encoding='UTF-16'?><a v='" + expected + u"'/>";
    // A byte order mark outranks the declaration, and text with neither is read as UTF-8. In the
    // outgrowing row 6000 bytes FF turn into U+F8F8, three bytes of UTF-8 each, so they need 18000
    // bytes where the file had 6000; the characters behind them must still arrive intact.
    struct Case {
        const char* what;
        std::string bytes;
        // What attribute v of the root must hold after decoding, whatever the encoding of the
        // bytes.
        std::u16string value;
    } cases[] = {
        {"big5", "<?xml version='1.0' encoding='big5'?><a v='" + big5 + "'/>", expected},
        {"BIG5 in capitals", "<?xml version='1.0' encoding=\"BIG5\"?><a v='" + big5 + "'/>", expected},
        {"cp950", "<?xml version='1.0' encoding='cp950'?><a v='" + big5 + "'/>", expected},
        {"CP950 in capitals", "<?xml version='1.0' encoding='CP950'?><a v='" + big5 + "'/>", expected},
        {"UTF-8 declared", "<?xml version='1.0' encoding='utf-8'?><a v='" + utf8 + "'/>", expected},
        {"UTF-8 without declaration", "<a v='" + utf8 + "'/>", expected},
        {"UTF-8 with BOM", "\xEF\xBB\xBF<a v='" + utf8 + "'/>", expected},
        {"BOM wins over the declaration", "\xEF\xBB\xBF<?xml version='1.0' encoding='big5'?><a v='" + utf8 + "'/>",
         expected},
        {"UTF-16 LE with BOM", Utf16Le(xml16, true), expected},
        {"UTF-16 LE without BOM", Utf16Le(xml16, false), expected},
        {"UTF-16 BE with BOM", Utf16Be(xml16, true), expected},
        {"UTF-16 BE without BOM", Utf16Be(xml16, false), expected},
        {"UTF-16 surrogate pair", Utf16Le(u"<a v='\U0001F600'/>", true), u"\U0001F600"},
        {"UTF-16 BE without BOM or declaration", Utf16Be(u"<a v='\u8A31'/>", false), u"\u8A31"},
        // Single bytes 0x80 and 0xFF grow to two and three bytes of UTF-8,
        // more than the room a big5 file is decoded in: the decoder must
        // move the rest of the input out of the way and keep going.
        {"big5 with tabs and line breaks inside long ASCII runs",
         "<?xml version='1.0' encoding='big5'?>\r\n<a\t\t\r\n" + std::string(37, ' ') + "\n\tv='" +
             std::string(33, 'x') + big5 + std::string(21, 'y') + "'\n" + std::string(19, ' ') + "/>\n",
         std::u16string(33, u'x') + expected + std::u16string(21, u'y')},
        {"big5 single bytes that outgrow the room",
         "<?xml version='1.0' encoding='big5'?><a v='" + std::string(6000, '\xFF') + big5 + std::string(40, 'x') +
             std::string(500, '\x80') + "'/>",
         std::u16string(6000, u'\uF8F8') + expected + std::u16string(40, u'x') + std::u16string(500, u'\u0080')},
        {"ISO-8859-1 through iconv", "<?xml version='1.0' encoding='ISO-8859-1'?><a v='caf\xE9'/>", u"caf\u00E9"},
        {"windows-1252 through iconv", "<?xml version='1.0' encoding='windows-1252'?><a v='\x80'/>", u"\u20AC"},
    };
    for (const Case& c : cases) {
        IXMLDOMDocument2* doc = LoadBytes(c.bytes);
        ASSERT_NE(doc, nullptr) << c.what;
        EXPECT_EQ(RootAttribute(doc, u"v"), c.value) << c.what;
        doc->Release();
    }
}

// The position of an undecodable byte counts from the file's first byte,
// whether the decoder still works inside the file's buffer or has moved the
// rest of the input out of it.
TEST(DomLoad, UndecodableBig5ReportsItsFilePosition)
{
    // The offending lead byte B3 comes right after this text and the single bytes, so its
    // zero-based offset is the sum of both lengths: 43 without single bytes, 6043 with 6000.
    const std::string head = "<?xml version='1.0' encoding='big5'?><a b='";
    for (size_t singles : {size_t(0), size_t(6000)}) {
        std::string bytes = head + std::string(singles, '\xFF') + "\xB3\x30'/>";
        // LoadBytes would release the document when loading fails, and the parse error is read
        // from it here.
        IXMLDOMDocument2* doc = NewDoc();
        std::string path = WriteFile("pos" + std::to_string(singles) + ".xml", bytes);
        std::u16string wpath = VtAnsiToUtf16(path.c_str());
        VARIANT src;
        VariantInit(&src);
        src.vt = VT_BSTR;
        src.bstrVal = SysAllocStringLen(wpath.data(), static_cast<UINT>(wpath.size()));
        VARIANT_BOOL ok = VARIANT_TRUE;
        EXPECT_EQ(doc->load(src, &ok), S_FALSE);
        VariantClear(&src);
        IXMLDOMParseError* err = nullptr;
        ASSERT_EQ(doc->get_parseError(&err), S_OK);
        long pos = -1;
        err->get_filepos(&pos);
        // The position is that of the lead byte B3, not of the bad trail byte after it.
        EXPECT_EQ(pos, static_cast<long>(head.size() + singles)) << singles;
        err->Release();
        doc->Release();
    }
}

TEST(DomLoad, SourcesThatCannotBeRead)
{
    IXMLDOMDocument2* doc = NewDoc();
    // Starts as true, so the check after the first load shows that a failure writes the flag.
    VARIANT_BOOL ok = VARIANT_TRUE;
    VARIANT src;
    VariantInit(&src);
    src.vt = VT_BSTR;
    std::string missing = VtUnixPathToWindows((Dir().path() + "/missing.xml").c_str());
    src.bstrVal = SysAllocString(VtAnsiToUtf16(missing.c_str()).c_str());
    EXPECT_EQ(doc->load(src, &ok), S_FALSE);
    EXPECT_EQ(ok, VARIANT_FALSE);
    // A file that cannot be opened also leaves a parse error, so callers can learn of it the same
    // way as of bad content.
    EXPECT_NE(ParseErrorCode(doc), 0);
    VariantClear(&src);

    // VariantClear has set the type to VT_EMPTY, so it must be set again before the next string
    // goes in.
    src.vt = VT_BSTR;
    src.bstrVal = SysAllocString(VtAnsiToUtf16(VtUnixPathToWindows(Dir().path().c_str()).c_str()).c_str());
    EXPECT_EQ(doc->load(src, &ok), S_FALSE);  // a folder
    VariantClear(&src);

    // A source of the wrong type is a mistake of the caller and gives a real error code, unlike an
    // unreadable file with its S_FALSE.
    src.vt = VT_I4;
    src.lVal = 1;
    EXPECT_EQ(doc->load(src, &ok), E_INVALIDARG);

    // After the failed loads the document is empty: asking for the root gives S_FALSE and
    // overwrites the pointer with null.
    IXMLDOMElement* root = reinterpret_cast<IXMLDOMElement*>(1);
    EXPECT_EQ(doc->get_documentElement(&root), S_FALSE);
    EXPECT_EQ(root, nullptr);
    doc->Release();
}

TEST(DomLoad, LoadXmlParsesAStringAndAFailureEmptiesTheDocument)
{
    IXMLDOMDocument2* doc = NewDoc();
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The declaration of a string is not used for decoding.
    EXPECT_EQ(doc->loadXML(Bstr(u"<?xml version='1.0' encoding='big5'?><a v='\u8A31'/>"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(RootAttribute(doc, u"v"), u"\u8A31");
    // The second load on the same document fails, and the tree of the first is not kept: the root
    // is gone below.
    EXPECT_EQ(doc->loadXML(Bstr(u"<a>"), &ok), S_FALSE);
    EXPECT_EQ(ok, VARIANT_FALSE);
    IXMLDOMElement* root = nullptr;
    EXPECT_EQ(doc->get_documentElement(&root), S_FALSE);
    EXPECT_EQ(root, nullptr);
    doc->Release();
}

namespace {

// Holds five TaskRecord elements at different places: one directly under Result, two in the first
// Data, one nested deeper in it and one in the second Data. Each path expression therefore selects
// a different list of IDs.
const char* const kTaskFile =
    "<?xml version='1.0' encoding='big5'?>\n"
    "<Result SaveTime='20240102-030405'>\n"
    "<TaskRecord strRuleID='outside'/>\n"
    "<Data SaveDate='20240102'>\n"
    "<TaskRecord strRuleID='R1' nStatus='5' />\n"
    "<Other><TaskRecord strRuleID='nested'/></Other>\n"
    "<TaskRecord strRuleID='R2' />\n"
    "text\n"
    "</Data>\n"
    "<Data SaveDate='second'><TaskRecord strRuleID='R3'/></Data>\n"
    "</Result>";

std::u16string NameOf(IXMLDOMNode* node)
{
    BSTR name = nullptr;
    // Text frees the name that get_nodeName allocated.
    EXPECT_EQ(node->get_nodeName(&name), S_OK);
    return Text(name);
}

std::u16string AttributeOf(IXMLDOMNode* node, const char16_t* name)
{
    IXMLDOMElement* e = nullptr;
    // Only an element answers to this interface. A successful query adds a reference, which is
    // released once the attribute has been read.
    if (node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&e)) != S_OK)
        return u"<not an element>";
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = e->getAttribute(Bstr(name), &v);
    e->Release();
    // Anything but S_OK counts as absent, errors included; RootAttribute is stricter and records
    // those as failures.
    if (hr != S_OK)
        return u"<absent>";
    std::u16string s(v.bstrVal, SysStringLen(v.bstrVal));
    VariantClear(&v);
    return s;
}

}  // namespace

TEST(DomSelect, XPathRelativeToTheNode)
{
    IXMLDOMDocument2* doc = LoadBytes(kTaskFile);
    ASSERT_NE(doc, nullptr);
    VARIANT lang;
    VariantInit(&lang);
    lang.vt = VT_BSTR;
    lang.bstrVal = SysAllocString(u"XPath");
    // Chosen before the first query, because the default language of MSXML 3 is XSLPattern and not
    // XPath.
    EXPECT_EQ(doc->setProperty(Bstr(u"SelectionLanguage"), lang), S_OK);
    VariantClear(&lang);
    IXMLDOMElement* root = nullptr;
    ASSERT_EQ(doc->get_documentElement(&root), S_OK);

    IXMLDOMNode* data = nullptr;
    // The leading slash starts at the document, whichever node is asked. Two Data elements match,
    // and the first in document order is returned.
    ASSERT_EQ(root->selectSingleNode(Bstr(u"/Result/Data"), &data), S_OK);
    EXPECT_EQ(NameOf(data), u"Data");
    EXPECT_EQ(AttributeOf(data, u"SaveDate"), u"20240102");  // the first Data

    // A path without a leading slash looks at children of the context node: from data, TaskRecord
    // finds R1 and R2 but not the nested one. The double slash searches all depths and returns
    // document order. A query that matches nothing still gives S_OK with an empty list.
    struct Case {
        // Borrowed: the rows add no reference, so data, root and doc are released only after the
        // loop.
        IXMLDOMNode* context;
        const char16_t* query;
        std::u16string ruleIds;  // strRuleID of each node, joined by spaces
    } cases[] = {
        {data, u"TaskRecord", u"R1 R2"},
        {root, u"TaskRecord", u"outside"},
        {root, u"Data/TaskRecord", u"R1 R2 R3"},
        {root, u"//TaskRecord", u"outside R1 nested R2 R3"},
        {data, u"TaskRecord[@nStatus='5']", u"R1"},
        {data, u"Nothing", u""},
        {doc, u"/Result/Data/TaskRecord", u"R1 R2 R3"},
    };
    for (const Case& c : cases) {
        IXMLDOMNodeList* list = nullptr;
        ASSERT_EQ(c.context->selectNodes(Bstr(c.query), &list), S_OK);
        long n = -1;
        ASSERT_EQ(list->get_length(&n), S_OK);
        std::u16string ids;
        for (long i = 0; i < n; ++i) {
            IXMLDOMNode* item = nullptr;
            ASSERT_EQ(list->get_item(i, &item), S_OK);
            // Puts a space before each ID but the first, so two matches give "R1 R2" and none
            // gives an empty string.
            ids += (i ? u" " : u"") + AttributeOf(item, u"strRuleID");
            item->Release();
        }
        EXPECT_EQ(ids, c.ruleIds) << std::string(c.query, c.query + std::char_traits<char16_t>::length(c.query));
        // Valid indices run from 0 to n - 1. The index one past the end and a negative one both
        // give S_FALSE, and the first case also checks that the pointer is set to null.
        IXMLDOMNode* item = reinterpret_cast<IXMLDOMNode*>(1);
        EXPECT_EQ(list->get_item(n, &item), S_FALSE);
        EXPECT_EQ(item, nullptr);
        EXPECT_EQ(list->get_item(-1, &item), S_FALSE);
        list->Release();
    }

    IXMLDOMNode* none = reinterpret_cast<IXMLDOMNode*>(1);
    // Without a match this gives S_FALSE and null, where selectNodes gives S_OK and an empty list.
    EXPECT_EQ(root->selectSingleNode(Bstr(u"/Result/Nothing"), &none), S_FALSE);
    EXPECT_EQ(none, nullptr);
    IXMLDOMNodeList* list = reinterpret_cast<IXMLDOMNodeList*>(1);
    // A query that cannot be parsed is an error, and the list pointer must be null afterwards.
    EXPECT_EQ(root->selectNodes(Bstr(u"///"), &list), E_FAIL);
    EXPECT_EQ(list, nullptr);
    // Correct XPath, but its result is a number and not a set of nodes, so no list can be made of
    // it.
    EXPECT_EQ(root->selectNodes(Bstr(u"count(Data)"), &list), E_FAIL);
    EXPECT_EQ(root->selectSingleNode(Bstr(u""), &none), E_FAIL);

    // nextNode walks the list; reset starts over.
    ASSERT_EQ(data->selectNodes(Bstr(u"TaskRecord"), &list), S_OK);
    IXMLDOMNode* a = nullptr;
    IXMLDOMNode* b = nullptr;
    IXMLDOMNode* c = nullptr;
    EXPECT_EQ(list->nextNode(&a), S_OK);
    EXPECT_EQ(list->nextNode(&b), S_OK);
    // The two matches are used up, so the third step reports the end with S_FALSE and null.
    EXPECT_EQ(list->nextNode(&c), S_FALSE);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(list->reset(), S_OK);
    EXPECT_EQ(list->nextNode(&c), S_OK);
    EXPECT_EQ(AttributeOf(c, u"strRuleID"), u"R1");
    // Both a and c came from the first match, yet each call handed out its own reference, so each
    // needs its own Release.
    a->Release();
    b->Release();
    c->Release();
    list->Release();

    data->Release();
    root->Release();
    doc->Release();
}

TEST(DomSelect, OnlyElementsAreElements)
{
    IXMLDOMDocument2* doc = LoadBytes("<a v='1'>text<!--c--></a>");
    ASSERT_NE(doc, nullptr);
    IXMLDOMElement* root = nullptr;
    ASSERT_EQ(doc->get_documentElement(&root), S_OK);
    BSTR tag = nullptr;
    EXPECT_EQ(root->get_tagName(&tag), S_OK);
    EXPECT_EQ(Text(tag), u"a");

    // None of these nodes is an element. The text of the document row is "text" alone: the comment
    // inside the root adds nothing to it.
    struct Case {
        const char16_t* query;
        DOMNodeType type;
        const char16_t* name;
        const char16_t* text;
    } cases[] = {
        {u"@v", NODE_ATTRIBUTE, u"v", u"1"},
        {u"text()", NODE_TEXT, u"#text", u"text"},
        {u"/", NODE_DOCUMENT, u"#document", u"text"},
    };
    for (const Case& c : cases) {
        IXMLDOMNode* node = nullptr;
        ASSERT_EQ(root->selectSingleNode(Bstr(c.query), &node), S_OK);
        DOMNodeType type = NODE_INVALID;
        EXPECT_EQ(node->get_nodeType(&type), S_OK);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(NameOf(node), c.name);
        BSTR text = nullptr;
        EXPECT_EQ(node->get_text(&text), S_OK);
        EXPECT_EQ(Text(text), c.text);
        // Non-null at first, to show that a refused QueryInterface clears the pointer. AttributeOf
        // relies on this refusal to recognise nodes without attributes.
        void* element = reinterpret_cast<void*>(1);
        EXPECT_EQ(node->QueryInterface(IID_IXMLDOMElement, &element), E_NOINTERFACE);
        EXPECT_EQ(element, nullptr);
        node->Release();
    }
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(root->getAttribute(Bstr(u"nope"), &v), S_FALSE);
    EXPECT_EQ(v.vt, VT_NULL);
    // A missing result pointer is refused with an error even though the attribute exists.
    EXPECT_EQ(root->getAttribute(Bstr(u"v"), nullptr), E_INVALIDARG);
    root->Release();
    doc->Release();
}

TEST(DomOwnership, TheRootKeepsItsDocumentAlive)
{
    IXMLDOMDocument2* doc = LoadBytes(kTaskFile);
    ASSERT_NE(doc, nullptr);
    IXMLDOMElement* root = nullptr;
    ASSERT_EQ(doc->get_documentElement(&root), S_OK);
    doc->Release();  // only the root holds the document now

    IXMLDOMNode* data = nullptr;
    ASSERT_EQ(root->selectSingleNode(Bstr(u"/Result/Data"), &data), S_OK);
    IXMLDOMNodeList* list = nullptr;
    ASSERT_EQ(data->selectNodes(Bstr(u"TaskRecord"), &list), S_OK);
    root->Release();  // the list and the node still hold it
    data->Release();
    IXMLDOMNode* item = nullptr;
    // Index 1 is the second match, R2. Once the list is released below, this node alone keeps the
    // whole tree alive.
    ASSERT_EQ(list->get_item(1, &item), S_OK);
    list->Release();
    EXPECT_EQ(AttributeOf(item, u"strRuleID"), u"R2");
    IXMLDOMDocument* owner = nullptr;
    // Gives a new reference to the document, although the first one was released long ago. After
    // the item goes, this is the last one held here.
    ASSERT_EQ(item->get_ownerDocument(&owner), S_OK);
    item->Release();
    IXMLDOMElement* again = nullptr;
    // The tree must still be complete after all the releases above, so the root can be fetched
    // again.
    ASSERT_EQ(owner->get_documentElement(&again), S_OK);
    EXPECT_EQ(NameOf(again), u"Result");
    again->Release();
    // Release returns the remaining count. Zero proves that none of the nodes or lists used above
    // has left a reference behind.
    EXPECT_EQ(owner->Release(), 0u);  // the last reference: everything is freed
}

TEST(DomOwnership, NodesOfAnEarlierLoadStayValid)
{
    IXMLDOMDocument2* doc = NewDoc();
    VARIANT_BOOL ok;
    ASSERT_EQ(doc->loadXML(Bstr(u"<first v='1'/>"), &ok), S_OK);
    IXMLDOMElement* first = nullptr;
    ASSERT_EQ(doc->get_documentElement(&first), S_OK);
    // Loads into the same document while an element of the earlier tree is still held. That tree
    // must stay readable for its holder: first still says 1 while the document's root says 2.
    ASSERT_EQ(doc->loadXML(Bstr(u"<second v='2'/>"), &ok), S_OK);
    EXPECT_EQ(AttributeOf(first, u"v"), u"1");
    EXPECT_EQ(RootAttribute(doc, u"v"), u"2");
    first->Release();
    doc->Release();
}

TEST(DomProperties, SelectionLanguage)
{
    IXMLDOMDocument2* doc = NewDoc();
    // An unknown language and a value of the wrong type are both refused with E_FAIL. The null
    // value marks the row that sets no string.
    struct Case {
        VARTYPE vt;
        const char16_t* value;
        HRESULT hr;
    } cases[] = {
        {VT_BSTR, u"XPath", S_OK},
        {VT_BSTR, u"XSLPattern", S_OK},
        {VT_BSTR, u"SQL", E_FAIL},
        {VT_I4, nullptr, E_FAIL},
    };
    for (const Case& c : cases) {
        VARIANT v;
        VariantInit(&v);
        v.vt = c.vt;
        // A string is allocated only for the rows that have one; VariantClear then frees it
        // according to the type.
        if (c.value)
            v.bstrVal = SysAllocString(c.value);
        EXPECT_EQ(doc->setProperty(Bstr(u"SelectionLanguage"), v), c.hr);
        VariantClear(&v);
    }
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(u"XPath");
    // The value is a good one, so the unknown property name alone causes this failure.
    EXPECT_EQ(doc->setProperty(Bstr(u"NoSuchProperty"), v), E_FAIL);
    // The last value accepted in the loop was XSLPattern, so reading back XPath below proves that
    // this call changed it.
    EXPECT_EQ(doc->setProperty(Bstr(u"SelectionLanguage"), v), S_OK);
    // Frees the string before v is used as an output; the one that getProperty stores in it is
    // freed in turn by the next clear.
    VariantClear(&v);
    ASSERT_EQ(doc->getProperty(Bstr(u"SelectionLanguage"), &v), S_OK);
    EXPECT_EQ(std::u16string(v.bstrVal), u"XPath");
    VariantClear(&v);
    doc->Release();
}
