// The record reader of the DOM (IVtXmlRecordDocument::readRecords): for a
// file it reads it gives exactly what a load, the two selections and
// getAttribute through the ANSI code page give; every other file it leaves
// to the load.
#include <windows.h>
#include <objbase.h>
#include <msxml2.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

typedef std::map<std::string, std::string> Record;  // name -> ANSI value

class Scratch {
public:
    Scratch()
    {
        char tmpl[] = "/tmp/vt_records_XXXXXX";
        m_path = mkdtemp(tmpl);
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    // Writes the bytes to a file and gives a VARIANT with its Windows path.
    VARIANT Write(const std::string& bytes)
    {
        std::string path = m_path + "/f" + std::to_string(++m_serial) + ".xml";
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        std::u16string w = VtAnsiToUtf16(VtUnixPathToWindows(path.c_str()).c_str());
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
        return v;
    }

private:
    std::string m_path;
    int m_serial = 0;
};

struct Collect : IVtXmlRecordSink {
    std::vector<Record> records;
    void OnRecord(const VT_XML_ATTRIBUTE* a, UINT n) override
    {
        Record r;
        for (UINT i = 0; i < n; ++i)
            r[std::string(a[i].pszName, a[i].cchName)] = std::string(a[i].pszValue, a[i].cbValue);
        records.push_back(r);
    }
};

IVtXmlRecordDocument* NewDoc()
{
    IVtXmlRecordDocument* doc = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL, IID_IVtXmlRecordDocument,
                               reinterpret_cast<void**>(&doc)),
              S_OK);
    return doc;
}

// What the DOM gives for the names: load, "/Result/Data", "TaskRecord", and
// each name's getAttribute through WideCharToMultiByte(CP_ACP); false when
// any step fails.
bool DomRecords(VARIANT src, const std::vector<std::string>& names, std::vector<Record>* out)
{
    IVtXmlRecordDocument* doc = NewDoc();
    VARIANT_BOOL ok = VARIANT_FALSE;
    bool read = false;
    IXMLDOMNode* data = nullptr;
    IXMLDOMNodeList* list = nullptr;
    if (doc->load(src, &ok) == S_OK && ok == VARIANT_TRUE) {
        BSTR q = SysAllocString(u"/Result/Data");
        BSTR r = SysAllocString(u"TaskRecord");
        if (doc->selectSingleNode(q, &data) == S_OK && data->selectNodes(r, &list) == S_OK) {
            read = true;
            IXMLDOMNode* node = nullptr;
            while (list->nextNode(&node) == S_OK) {
                IXMLDOMElement* e = nullptr;
                EXPECT_EQ(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&e)), S_OK);
                Record rec;
                for (const std::string& name : names) {
                    std::u16string w = VtAnsiToUtf16(name.c_str());
                    BSTR b = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
                    VARIANT v;
                    VariantInit(&v);
                    if (e->getAttribute(b, &v) == S_OK)
                        rec[name] = VtUtf16ToAnsi(v.bstrVal, static_cast<int>(SysStringLen(v.bstrVal)));
                    VariantClear(&v);
                    SysFreeString(b);
                }
                e->Release();
                node->Release();
                out->push_back(rec);
            }
        }
        SysFreeString(q);
        SysFreeString(r);
    }
    if (list)
        list->Release();
    if (data)
        data->Release();
    doc->Release();
    return read;
}

const char kHead[] = "<?xml version='1.0' encoding='big5'?>\n<Result SaveTime='20261222-101500'>\n<Data SaveDate='20261222'>\n";
const char kTail[] = "</Data>\n</Result>\n";

std::string Doc(const std::string& records)
{
    return kHead + records + kTail;
}

const std::vector<std::string> kNames = {"a", "b", "c", "d", "e", "strTaskID", "nStatus", "v", "x"};

// The text as UTF-16 bytes, little- or big-endian, with or without a
// byte-order mark.
std::string Utf16(const std::u16string& text, bool bigEndian, bool mark)
{
    std::u16string units = mark ? u"\uFEFF" + text : text;
    std::string bytes;
    for (char16_t u : units) {
        char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return bytes;
}

// n elements, each inside the last.
std::string Nest(int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += "<e" + std::to_string(i % 10) + ">";
    for (int i = n - 1; i >= 0; i--)
        s += "</e" + std::to_string(i % 10) + ">";
    return s;
}

}  // namespace

// Files of the task files' shape: the reader reads them, with the DOM's values.
TEST(DomRecords, FilesOfTheTaskFileShapeReadAsTheDomReadsThem)
{
    Scratch scratch;
    const std::string big = std::string(3 << 20, 'x') + "\xA4\xA4" + std::string(100, 'y');  // longer than a block
    std::string many;
    for (int i = 0; i < 20000; i++)
        many += "<TaskRecord strTaskID='T" + std::to_string(i) + "' v='\xA4\xA4\xA4\xE5 &amp; &#10;" +
                std::string(static_cast<size_t>(i % 97), 'z') + "' />\n";
    // Records that repeat the last one's values in the same places, and
    // then change them: in the other quote, one byte longer or shorter,
    // converted values (entities, a CR LF pair, a big5 pair that reads as
    // another), a place whose values keep changing and then repeat.
    std::string repeats;
    const char* const aSingle[] = {"x&amp;y", "x&amp;y", "q\"r", "x&amp;", "x&amp;yz", "\xA2\xCC\xA4\x51",
                                   "\xA2\xCC\xA4\x51", "p\r\nq", "p\r\nq", "p\r\n", "", ""};
    const char* const aDouble[] = {"x&amp;y", "x&amp;y&quot;", "it's", "it's", "\xA4\xA4", "\xA4\xA4\xA4\xA4"};
    for (int i = 0; i < 300; i++)
        repeats += std::string("<TaskRecord a='") + aSingle[i % 12] + "' b=\"" + aDouble[(i / 3) % 6] + "\" c='" +
                   std::to_string(i) + "' d='" + (i % 90 < 70 ? std::string("same") : std::to_string(i)) + "' e=" +
                   (i % 5 == 0 ? "\"v\"" : "'v'") + " />\n";
    const std::string cases[] = {
        Doc(""),
        Doc(repeats),
        Doc("<TaskRecord a='1' b=\"2\" c='' />\n"),
        Doc("<TaskRecord/><TaskRecord a='x'/>\t\r\n  <TaskRecord  a='y'\n b='z'/>"),
        // Big5 text, a pair that reads back as another pair (U+5341 has two
        // forms), the user-defined area, entities and references.
        Doc("<TaskRecord a='\xA4\xA4\xA4\xE5\xA4\x40' b='\xA2\xCC\xA4\x51' c='\xFA\x40\x81\x40\xC6\xA1' />\n"),
        Doc("<TaskRecord a='&amp;&lt;&gt;&quot;&apos;' b='&#10;&#13;&#9;&#x41;&#65;&#20013;&#x4E2D;' />\n"),
        Doc("<TaskRecord a='&#x20AC;&#xE000;&#x3000;' b='a\"b>c' c=\"it's\" />\n"),
        Doc("<TaskRecord a='&#0000000065;&#x00041;' />"),
        "<?xml version=\"1.0\" encoding=\"big5\"?><Result><Data><TaskRecord a='1'/></Data></Result>",
        Doc("<TaskRecord a='" + big + "' b='2' />\n"),
        Doc(many),
        // Other shapes the DOM reads: line breaks and tabs in values
        // (spaces, a CR LF pair one space), comments, PIs, text, CDATA,
        // records with content, elements that are no records, attributes
        // spaced out or in any order.
        Doc("<TaskRecord a='1\t2' b='x\ny' c='p\r\nq\rr\r' v='&#13;\n&#9;' />"),
        Doc("<!-- c --><?pi x?><TaskRecord a='1' /><!----><!-- a -- b ---><?q?>"),
        Doc("text &amp; &#x41;<TaskRecord a='1'>in &lt;<x y='2'/><![CDATA[<&]]]]></TaskRecord>more"),
        Doc("<Other a='1' /><TaskRecordX a='1' /><TaskRecord a='2'><TaskRecord a='nested'/></TaskRecord>"),
        Doc("<a-b.c x='1'/><TaskRecord a = '1' b\n=\n\"2\"\n/><TaskRecord b='3' a='4'></TaskRecord >"),
        Doc("<e><e><e><TaskRecord a='deep'/></e></e></e><TaskRecord a='\xA4\xA4'/>"),
        "<?xml version='1.0' encoding='BIG5'?><Result><Data><TaskRecord a='1'/></Data></Result>",
        "<?xml version = \"1.0\" encoding = 'cp950' standalone='yes' ?>\n<Result><Data/></Result>\n<!-- end -->",
        "<?xml version='1.0' encoding='big5'?><Result><Data></Data><Data><TaskRecord a='second'/></Data></Result>",
        "<?xml version='1.0' encoding='big5'?><Result><Other><Data><TaskRecord a='no'/></Data></Other>"
        "<Data><TaskRecord a='yes'/></Data></Result>",
        // UTF-8: declared, undeclared, with a byte-order mark.
        "<?xml version='1.0' encoding='utf-8'?><Result><Data><TaskRecord a='\xE4\xB8\xAD&#x4E2D;' b='\xE2\x82\xAC'/></Data></Result>",
        "<Result><Data><TaskRecord a='1'/><!-- \xF0\x9F\x98\x80 --><x y='\xF0\x9F\x98\x80'/></Data></Result>",
        "\xEF\xBB\xBF<?xml version='1.0'?><Result><Data><TaskRecord a='\xE8\xA8\xB1'/></Data></Result>",
        // UTF-16, with and without a byte-order mark.
        Utf16(u"<Result><Data><TaskRecord a='\u4E2D&#x4E2D;\r\n'/><x y='\U0001F600'/></Data></Result>", false, true),
        Utf16(u"<?xml version='1.0' encoding='utf-16'?><Result><Data><TaskRecord a='\u8A31'/></Data></Result>", true,
              false),
        // Characters the ANSI code page does not have: "?" in the BSTR's
        // conversion.
        Doc("<TaskRecord a='&#x1F600;' b='&#xFFFD;1' c='x&#x10000;' />"),
        "<Result><Data><TaskRecord a='\xF0\x9F\x98\x80' b='caf\xC3\xA9' c='\xE2\x98\x83'/></Data></Result>",
        // Deep and wide: only the open elements' names are held.
        Doc(std::string(100000, ' ') + Nest(20000) + "<TaskRecord a='after'/>"),
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.substr(0, 200));
        IVtXmlRecordDocument* doc = NewDoc();
        Collect fast;
        VARIANT src = scratch.Write(bytes);
        EXPECT_EQ(doc->readRecords(src, "Result", "Data", "TaskRecord", &fast), S_OK);
        std::vector<Record> dom;
        EXPECT_TRUE(DomRecords(src, kNames, &dom));
        VariantClear(&src);
        doc->Release();
        ASSERT_EQ(fast.records.size(), dom.size());
        for (size_t i = 0; i < dom.size(); i++) {
            Record mine;
            for (const auto& kv : fast.records[i])
                if (std::find(kNames.begin(), kNames.end(), kv.first) != kNames.end())
                    mine.insert(kv);
            EXPECT_EQ(mine, dom[i]) << "record " << i;
        }
    }
}

// Records that repeat the last one's names and then change them: each gets
// its own names and values (a long name that differs past its sixteenth
// byte, one that is the start of the last one's or goes on past it, space
// before "="), and a repeated name is still refused as the DOM refuses it.
// Runs of big5 pairs with one that does not stay as it is, at every place.
TEST(DomRecords, RecordsThatChangeTheLastOnesNamesGiveTheirOwn)
{
    Scratch scratch;
    const std::string repeat = "<TaskRecord strRawSettingData='1' nHisSaveTime='2' />\n";
    const std::string read[] = {
        repeat + repeat + "<TaskRecord strRawSettingDatX='3' nHisSaveTime='4' />\n" + repeat,
        repeat + repeat + "<TaskRecord strRawSettingDat='3' nHisSaveTimeX='4' />\n" + repeat,
        repeat + repeat + "<TaskRecord strRawSettingData ='3' nHisSaveTime\t= '4' />\n<TaskRecord nHisSaveTime='5' />",
        repeat + "<TaskRecord strRawSettingData='\xA4\xA4\xA2\xCC\xA4\xA4' nHisSaveTime='\xA2\xCC\xA4\xA4' />" +
            "<TaskRecord strRawSettingData='\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA2\xCC' "
            "nHisSaveTime='\xA4\xA4\xA4@x\xA4\xE5&amp;' />",
    };
    for (const std::string& records : read) {
        SCOPED_TRACE(records);
        VARIANT src = scratch.Write(Doc(records));
        IVtXmlRecordDocument* doc = NewDoc();
        Collect fast;
        EXPECT_EQ(doc->readRecords(src, "Result", "Data", "TaskRecord", &fast), S_OK);
        doc->Release();
        std::vector<std::string> names;
        for (const Record& r : fast.records)
            for (const auto& kv : r)
                names.push_back(kv.first);
        std::vector<Record> dom;
        EXPECT_TRUE(DomRecords(src, names, &dom));
        EXPECT_EQ(fast.records, dom);
        VariantClear(&src);
    }
    VARIANT src = scratch.Write(Doc(repeat + repeat + "<TaskRecord strRawSettingData='1' strRawSettingData='2' />"));
    IVtXmlRecordDocument* doc = NewDoc();
    Collect fast;
    EXPECT_EQ(doc->readRecords(src, "Result", "Data", "TaskRecord", &fast), S_FALSE);
    doc->Release();
    std::vector<Record> dom;
    EXPECT_FALSE(DomRecords(src, {"strRawSettingData"}, &dom));
    VariantClear(&src);
}

// Anything else is left to the load: files the DOM refuses, and files of
// other shapes.
TEST(DomRecords, EverythingElseIsLeftToTheLoad)
{
    Scratch scratch;
    // Not well-formed: the DOM refuses them too.
    const std::string broken[] = {
        Doc("<TaskRecord a='1' a='2' />"),
        Doc("<Other a='1' a = '2' />"),
        Doc("<TaskRecord a='&foo;' />"),
        Doc("<TaskRecord a='&#0;' />"),
        Doc("<TaskRecord a='&#xD800;' />"),
        Doc("<TaskRecord a='&#x110000;' />"),
        Doc("<TaskRecord a='&#;' />"),
        Doc("<TaskRecord a='&#x;' />"),
        Doc("<TaskRecord a='&#X41;' />"),
        Doc("<TaskRecord a='&amp' />"),
        Doc("<TaskRecord a='a<b' />"),
        Doc("<Other a='a<b' />"),
        Doc("<TaskRecord a='\x01' />"),
        Doc("<TaskRecord a='\xA3\xC0' />"),  // an unassigned pair
        Doc("<TaskRecord a='\xA4' />"),      // a lead byte before the quote
        Doc("<TaskRecord a='1' />") + "x",
        Doc("<TaskRecord a='1' />") + "<Result/>",
        Doc("<TaskRecord a='1' />") + "<![CDATA[x]]>",
        std::string(kHead) + "<TaskRecord a='1' />",
        std::string(kHead) + "<TaskRecord a='1' />\n</Data>\n",
        Doc("<TaskRecord a='1'>"),
        Doc("<TaskRecord a='1'></Other>"),
        Doc("<TaskRecord a='1'b='2' />"),
        Doc("text &foo; text"),
        Doc("&#0;"),
        Doc("&amp"),
        Doc("<x>&amp</x>;"),
        Doc("<!-- \x01 -->"),
        Doc("<!-- unclosed"),
        Doc("<!- x -->"),
        Doc("<?xml version='1.0'?>"),
        Doc("<? x?>"),
        Doc("<TaskRecord a='\xA4\xA4\x7F\xA4'/>"),
        "<?xml version='1.0' encoding='utf-8'?><Result><Data><TaskRecord a='\xC3'/></Data></Result>",
        "<Result><Data><x>\xED\xA0\x80</x></Data></Result>",
        "<Result><Data><x>\xEF\xBF\xBE</x></Data></Result>",
        Utf16(u"<R/>", false, true) + std::string(1, '\0'),                                 // an odd byte
        Utf16(u"<R>", false, true) + std::string("\x00\xD8", 2) + Utf16(u"</R>", false, false),  // a lone surrogate
        "",
    };
    // Well-formed, but with what this reader leaves to the DOM.
    const std::string other[] = {
        Doc("<TaskRecord xml:a='1' />"),
        Doc("<TaskRecord a='\x80' />"),
        Doc("<x\xA4\xA4 a='1'/>"),
        // A character the ANSI code page does not have that a number
        // conversion takes for a blank, in a record.
        Doc("<TaskRecord a='1&#xA0;' />"),
        "<Result><Data><TaskRecord a='1\xC2\xA0'/></Data></Result>",
        "\xEF\xBB\xBF<?xml version='1.0' encoding='big5'?><Result><Data/></Result>",
        "<?xml version='1.0' encoding='iso-8859-1'?><Result><Data/></Result>",
        "<?xml version='1.1'?><Result><Data/></Result>",
        "<!DOCTYPE Result><Result><Data/></Result>",
        "<?xml version='1.0' encoding='big5'?><Result></Result>",
        "<?xml version='1.0' encoding='big5'?><Result><Other><Data/></Other></Result>",
        "<?xml version='1.0' encoding='big5'?><Other><Data></Data></Other>",
    };
    for (const std::string& bytes : broken) {
        SCOPED_TRACE(bytes);
        IVtXmlRecordDocument* doc = NewDoc();
        Collect fast;
        VARIANT src = scratch.Write(bytes);
        EXPECT_EQ(doc->readRecords(src, "Result", "Data", "TaskRecord", &fast), S_FALSE);
        VARIANT_BOOL ok = VARIANT_TRUE;
        EXPECT_EQ(doc->load(src, &ok), S_FALSE);
        VariantClear(&src);
        doc->Release();
    }
    for (const std::string& bytes : other) {
        SCOPED_TRACE(bytes);
        IVtXmlRecordDocument* doc = NewDoc();
        Collect fast;
        VARIANT src = scratch.Write(bytes);
        EXPECT_EQ(doc->readRecords(src, "Result", "Data", "TaskRecord", &fast), S_FALSE);
        VariantClear(&src);
        doc->Release();
    }
    // Nothing that is not a regular file is opened.
    IVtXmlRecordDocument* doc = NewDoc();
    Collect fast;
    std::u16string w = VtAnsiToUtf16(VtUnixPathToWindows("/dev/null").c_str());
    VARIANT src;
    VariantInit(&src);
    src.vt = VT_BSTR;
    src.bstrVal = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
    EXPECT_EQ(doc->readRecords(src, "Result", "Data", "TaskRecord", &fast), S_FALSE);
    VariantClear(&src);
    src.vt = VT_I4;
    EXPECT_EQ(doc->readRecords(src, "Result", "Data", "TaskRecord", &fast), E_INVALIDARG);
    doc->Release();
}

// Mutated files: whatever the reader reads, the DOM reads the same way.
// Bytes and pieces of markup are changed, put in and taken out of files of
// several shapes and encodings. VT_RECORDS_MUTATIONS sets the number of
// files (a long run is a differential fuzzing of the two).
TEST(DomRecords, MutatedFilesItReadsReadTheSameThroughTheDom)
{
    Scratch scratch;
    const std::string bases[] = {
        Doc("<TaskRecord strTaskID='T1' nStatus='8' a='\xA4\xA4&amp;&#10;' b=\"x'y\" />\n"
            "<!-- c --><TaskRecord strTaskID='T2' a='&#x4E2D;\xA2\xCC\r\n' c=''>t&lt;<e x='1'/><![CDATA[]]]></TaskRecord>\n"
            "<?p q?><Other v='2'><TaskRecord a='no'/></Other>"),
        "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?>\r\n<Result>\r\n <Data>\r\n  <TaskRecord a='\xE4\xB8\xAD\t1' "
        "strTaskID=\"T\xE8\xA8\xB1\"/>\r\n  <x><TaskRecord a='deep'/></x>\r\n </Data>\r\n <Data/>\r\n</Result>\r\n",
        "<Result><Data><TaskRecord a='1' b='&#x41;&lt;'>\xE2\x82\xAC</TaskRecord><TaskRecord/></Data></Result>",
    };
    const char alphabet[] = "<>&;'\"#x/ \t\r\n=a1\xA4\x40\xA2\xCC\x80\xFF\x01\xE4\xB8\xAD?!-[]";
    const char* const pieces[] = {"<!--", "-->", "<![CDATA[", "]]>", "&amp;", "&#10;", "&#x1F600;", "\r\n", "<x>",
                                  "</x>", "<?p ?>", "<TaskRecord a='1'/>", "<Data>", "</Data>", "<!DOCTYPE x>",
                                  " a='2'", "\xA4\xA4", "\xE4\xB8"};
    const char* env = std::getenv("VT_RECORDS_MUTATIONS");
    const long count = env != nullptr ? std::atol(env) : 3000;
    unsigned seed = 12345;
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (const std::string& bytes : bases) {
        IVtXmlRecordDocument* doc = NewDoc();
        Collect fast;
        VARIANT src = scratch.Write(bytes);
        EXPECT_EQ(doc->readRecords(src, "Result", "Data", "TaskRecord", &fast), S_OK) << bytes;
        VariantClear(&src);
        doc->Release();
    }
    long read = 0;
    for (long n = 0; n < count; n++) {
        std::string bytes = bases[n % (sizeof bases / sizeof *bases)];
        for (int k = 1 + (int)(next() % 2); k > 0; k--) {
            size_t at = next() % bytes.size();
            char c = alphabet[next() % (sizeof alphabet - 1)];
            switch (next() % 10) {
            case 0: case 1: bytes[at] = c; break;
            case 2: case 3: bytes.insert(at, 1, c); break;
            case 4: bytes.erase(at, 1 + next() % 4); break;
            case 9: bytes.resize(at); break;
            default: bytes.insert(at, pieces[next() % (sizeof pieces / sizeof *pieces)]); break;
            }
            if (bytes.empty())
                bytes = "<";
        }
        IVtXmlRecordDocument* doc = NewDoc();
        Collect fast;
        VARIANT src = scratch.Write(bytes);
        HRESULT hr = doc->readRecords(src, "Result", "Data", "TaskRecord", &fast);
        doc->Release();
        if (hr == S_OK) {
            read++;
            std::vector<std::string> names = kNames;
            for (const Record& r : fast.records)
                for (const auto& kv : r)
                    names.push_back(kv.first);
            std::vector<Record> dom;
            ASSERT_TRUE(DomRecords(src, names, &dom)) << bytes;
            ASSERT_EQ(fast.records, dom) << bytes;
        }
        VariantClear(&src);
    }
    if (env != nullptr)
        printf("%ld mutated files, %ld read by the record reader, each as the DOM reads it\n", count, read);
    EXPECT_GT(read, count / 20);  // the mutations leave many files it reads
}

namespace {

struct ParseOutcome {
    HRESULT hr;
    long code;
    long pos;
    std::u16string reason;
    bool operator==(const ParseOutcome& o) const
    {
        return hr == o.hr && code == o.code && pos == o.pos && reason == o.reason;
    }
};

std::string Encode(UINT codePage, const std::u16string& text)
{
    LPCWSTR w = reinterpret_cast<LPCWSTR>(text.data());
    int n = static_cast<int>(text.size());
    int m = WideCharToMultiByte(codePage, 0, w, n, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(m), '\0');
    WideCharToMultiByte(codePage, 0, w, n, &bytes[0], m, nullptr, nullptr);
    return bytes;
}

ParseOutcome Outcome(IVtXmlRecordDocument* doc, HRESULT hr)
{
    ParseOutcome o{hr, 0, -2, u""};
    IXMLDOMParseError* err = nullptr;
    if (doc->get_parseError(&err) == S_OK && err != nullptr) {
        err->get_errorCode(&o.code);
        err->get_filepos(&o.pos);
        BSTR r = nullptr;
        if (err->get_reason(&r) == S_OK && r != nullptr)
            o.reason.assign(r, SysStringLen(r));
        SysFreeString(r);
        err->Release();
    }
    return o;
}

}  // namespace

// A large file cut short is refused as the parser refuses the same text:
// the same error, reason and position, whether the load decides it without
// a tree (the text ends inside an element) or parses it.
TEST(DomRecords, AFileCutShortFailsAsTheParserFailsOnItsText)
{
    Scratch scratch;
    std::string records;
    for (int i = 0; records.size() < (3u << 19); i++)
        records += "<TaskRecord strTaskID='T" + std::to_string(i) + "' v='\xA4\xA4\xA4\xE5&amp;' />\n<!-- \xA5\x40 -->";
    const std::string big5 = Doc(records);
    int n = MultiByteToWideChar(950, 0, big5.data(), static_cast<int>(big5.size()), nullptr, 0);
    std::u16string text(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(950, 0, big5.data(), static_cast<int>(big5.size()), reinterpret_cast<LPWSTR>(&text[0]), n);
    size_t lastRecord = text.rfind(u"<TaskRecord");
    const size_t cuts[] = {
        text.rfind(u"</Data>"),       // between tags: not closed
        text.rfind(u"</Data>") - 1,  // in text
        text.rfind(u"<!--") + 6,     // in a comment
        lastRecord + 20,             // in a tag
        text.size() - 1,             // in the last end tag (which the parser takes)
        text.size() / 2,
    };
    auto withEncoding = [](std::u16string t, const std::u16string& name) {
        return t.replace(t.find(u"big5"), 4, name);
    };
    for (size_t cut : cuts) {
        SCOPED_TRACE(cut);
        const std::u16string part = text.substr(0, cut);
        IVtXmlRecordDocument* doc = NewDoc();
        // The file in big5, UTF-8 and UTF-16, each against the parser on its
        // decoded text.
        const std::u16string u8 = withEncoding(part, u"utf-8"), u16 = withEncoding(part, u"utf-16");
        const std::pair<std::u16string, std::string> files[] = {
            {part, Encode(950, part)}, {u8, Encode(CP_UTF8, u8)}, {u16, Utf16(u16, false, true)}};
        for (const auto& file : files) {
            VARIANT_BOOL ok = VARIANT_TRUE;
            BSTR b = SysAllocStringLen(file.first.data(), static_cast<UINT>(file.first.size()));
            ParseOutcome parsed = Outcome(doc, doc->loadXML(b, &ok));
            SysFreeString(b);
            VARIANT src = scratch.Write(file.second);
            EXPECT_TRUE(Outcome(doc, doc->load(src, &ok)) == parsed);
            VariantClear(&src);
        }
        doc->Release();
    }
}

// A file whose tree would take far more than the file (here a DOCTYPE, which
// the record reader leaves to the load, and a million tiny elements) is
// refused as a parse error rather than held in a tree many times its size;
// the same shape with fewer elements loads, and so does the next file.
TEST(DomRecords, AFileWhoseTreeWouldTakeTooMuchIsRefused)
{
    Scratch scratch;
    auto file = [](size_t elements) {
        std::string bytes = "<?xml version='1.0' encoding='big5'?>\n<!DOCTYPE Result>\n<Result><Data>";
        for (size_t i = 0; i < elements; i++)
            bytes += "<e/>";
        return bytes + "</Data></Result>";
    };
    IVtXmlRecordDocument* doc = NewDoc();
    VARIANT_BOOL ok = VARIANT_TRUE;
    VARIANT src = scratch.Write(file(1200000));
    ParseOutcome refused = Outcome(doc, doc->load(src, &ok));
    VariantClear(&src);
    EXPECT_EQ(refused.hr, S_FALSE);
    EXPECT_EQ(refused.code, static_cast<long>(0xC00CE511u));
    EXPECT_EQ(refused.reason, u"The document's tree would take more memory than its load may");
    IXMLDOMElement* root = nullptr;
    EXPECT_EQ(doc->get_documentElement(&root), S_FALSE);
    src = scratch.Write(file(100000));
    EXPECT_EQ(doc->load(src, &ok), S_OK);
    VariantClear(&src);
    doc->Release();
}

// A large big5 file with a byte that does not decode fails with the
// decoder's error at that byte (the position in the file's bytes).
TEST(DomRecords, ALargeFileWithABadByteFailsAtThatByte)
{
    Scratch scratch;
    std::string records;
    while (records.size() < (3u << 19))
        records += "<TaskRecord a='\xA4\xA4\xA4\xE5' b='x' />\n";
    const std::string good = Doc(records);
    struct Case {
        size_t at;
        const char* bytes;
        long code;
        const char16_t* reason;
    } cases[] = {
        {good.size() - 40, "\x01", static_cast<long>(0xC00CE504u), u"A character that XML does not allow"},
        {good.find("b='x'", good.size() / 2) + 3, "\x81\x30", static_cast<long>(0xC00CE503u), u"Invalid byte sequence for the declared encoding (big5)"},
        {good.size(), "\xA4", static_cast<long>(0xC00CE503u), u"Invalid byte sequence for the declared encoding (big5)"},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        bytes.replace(c.at, 1, c.bytes);
        SCOPED_TRACE(c.at);
        IVtXmlRecordDocument* doc = NewDoc();
        VARIANT_BOOL ok = VARIANT_TRUE;
        VARIANT src = scratch.Write(bytes);
        ParseOutcome o = Outcome(doc, doc->load(src, &ok));
        VariantClear(&src);
        doc->Release();
        EXPECT_EQ(o.code, c.code);
        EXPECT_EQ(o.reason, c.reason);
        EXPECT_EQ(o.pos, static_cast<long>(c.at));
    }
}
