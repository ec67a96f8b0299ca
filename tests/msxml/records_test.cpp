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

const std::vector<std::string> kNames = {"a", "b", "c", "strTaskID", "nStatus", "v", "x"};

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
    const std::string cases[] = {
        Doc(""),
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

// Anything else is left to the load: files the DOM refuses, and files of
// other shapes.
TEST(DomRecords, EverythingElseIsLeftToTheLoad)
{
    Scratch scratch;
    const std::string cases[] = {
        // Not well-formed.
        Doc("<TaskRecord a='1' a='2' />"),
        Doc("<TaskRecord a='&foo;' />"),
        Doc("<TaskRecord a='&#0;' />"),
        Doc("<TaskRecord a='&#xD800;' />"),
        Doc("<TaskRecord a='&#x110000;' />"),
        Doc("<TaskRecord a='&#;' />"),
        Doc("<TaskRecord a='&#x;' />"),
        Doc("<TaskRecord a='&#X41;' />"),
        Doc("<TaskRecord a='&amp' />"),
        Doc("<TaskRecord a='a<b' />"),
        Doc("<TaskRecord a='\x01' />"),
        Doc("<TaskRecord a='\xA3\xC0' />"),  // an unassigned pair
        Doc("<TaskRecord a='\xA4' />"),      // a lead byte before the quote
        Doc("<TaskRecord a='1' />") + "x",
        Doc("<TaskRecord a='1' />") + "<Result/>",
        std::string(kHead) + "<TaskRecord a='1' />",
        std::string(kHead) + "<TaskRecord a='1' />\n</Data>\n",
        Doc("<TaskRecord a='1'>"),
        // Well-formed, but of another shape or with what this reader leaves
        // to the DOM.
        Doc("<TaskRecord a='1\t2' />"),
        Doc("<TaskRecord a='1\n2' />"),
        Doc("<!-- c --><TaskRecord a='1' />"),
        Doc("<TaskRecord a='1'></TaskRecord>"),
        Doc("<Other a='1' />"),
        Doc("<TaskRecordX a='1' />"),
        Doc("<TaskRecord a = '1' />"),
        Doc("<TaskRecord a='1'b='2' />"),
        Doc("<TaskRecord xml:a='1' />"),
        Doc("text<TaskRecord a='1' />"),
        Doc("<TaskRecord a='\x80' />"),
        // Characters the ANSI code page does not have.
        Doc("<TaskRecord a='&#x1F600;' />"),
        Doc("<TaskRecord a='&#xA0;' />"),
        Doc("<TaskRecord a='&#xFFFD;' />"),
        "<?xml version='1.0' encoding='utf-8'?><Result><Data><TaskRecord a='1'/></Data></Result>",
        "<?xml version='1.0' encoding='BIG5'?><Result><Data><TaskRecord a='1'/></Data></Result>",
        "\xEF\xBB\xBF<?xml version='1.0' encoding='big5'?><Result><Data/></Result>",
        "<Result><Data><TaskRecord a='1'/></Data></Result>",
        "<?xml version='1.0' encoding='big5'?><Result><Data/></Result>",
        "<?xml version='1.0' encoding='big5'?><Result></Result>",
        "<?xml version='1.0' encoding='big5'?><Other><Data></Data></Other>",
        "<?xml version='1.0' encoding='big5'?><Result><Data></Data><Data></Data></Result>",
        "",
    };
    for (const std::string& bytes : cases) {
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
TEST(DomRecords, MutatedFilesItReadsReadTheSameThroughTheDom)
{
    Scratch scratch;
    const std::string base =
        Doc("<TaskRecord strTaskID='T1' nStatus='8' a='\xA4\xA4&amp;&#10;' b=\"x'y\" />\n"
            "<TaskRecord strTaskID='T2' a='&#x4E2D;\xA2\xCC' c='' />\n");
    const char alphabet[] = "<>&;'\"#x/ \t\n=a1\xA4\x40\xA2\xCC\x80\xFF\x01?!-";
    unsigned seed = 12345;
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    int read = 0;
    for (int n = 0; n < 3000; n++) {
        std::string bytes = base;
        for (int k = 1 + (int)(next() % 3); k > 0; k--) {
            size_t at = next() % bytes.size();
            char c = alphabet[next() % (sizeof alphabet - 1)];
            switch (next() % 3) {
            case 0: bytes[at] = c; break;
            case 1: bytes.insert(at, 1, c); break;
            default: bytes.erase(at, 1); break;
            }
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
    EXPECT_GT(read, 200);  // the mutations leave many files it reads
}
