// CXmlDoc, the attribute readers and the escaping, driven the way the task
// file readers drive them, over real files.
#include "stdafx.h"
#include "XmlDoc.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Writes XML files into one temporary directory, reads them back through CXmlDoc and the attribute
// readers, and compares the results with what went in. Most tests wrap their records with
// TaskFile, store them with WriteFile, then either count records with ReadLikeTheHistoryReader or
// take a single node from FirstRecord, which the test must release. The directory is made on first
// use and shared by the whole process, so a file name used again replaces the earlier file. COM
// has to be initialised on the thread that loads; the global environment does this for the test
// thread and removes the directory at the end.
const std::string& Dir()
{
    // The lambda runs once, on the first call, so later calls give the same directory. The
    // template is a writable array because mkdtemp fills in the X characters in place.
    static std::string dir = [] {
        char tmpl[] = "/tmp/vt_xmldoc_XXXXXX";
        return std::string(mkdtemp(tmpl));
    }();
    return dir;
}

// COM initialised on the test thread, as a host does; the files go at the end.
class ComEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL))); }
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    void TearDown() override
    {
        CoUninitialize();
        std::error_code ec;
        std::filesystem::remove_all(Dir(), ec);
    }
};
// Registered during static initialisation, so it is in place before the tests run. GoogleTest
// takes ownership of the object and deletes it; the constant only gives the call a place to
// happen.
const ::testing::Environment* const g_com = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

// Writes the bytes to a file; gives its Windows path (ANSI code page).
CString WriteFile(const std::string& name, const std::string& bytes)
{
    std::string path = Dir() + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the path is handed out. Binary mode and an explicit length write zero bytes and line
    // ends as they are.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return CString(VtUnixPathToWindows(path.c_str()).c_str());
}

// Declares big5, so non-ASCII text placed after it must be code page 950 bytes. A UTF-8 file needs
// its own header.
const char* const kHeader = "<?xml version='1.0' encoding='big5'?>\n<Result SaveTime='20240102-030405'>\n"
                            "<Data SaveDate='20240102'>\n";
// Ends right at the closing bracket with no newline, so removing even the last byte leaves the
// root element unclosed. The cut test depends on this.
const char* const kFooter = "</Data>\n</Result>";

std::string TaskFile(const std::string& records)
{
    return kHeader + records + kFooter;
}

// What a task file reader gets from a file: the records it reads, or -1
// when the file gives none (load, root, selection). Text attributes are
// joined into one string per record, integers are summed. _com_error from
// the attribute readers is caught, as the readers' callers do, and skips
// the record.
struct ReadResult {
    // Stays -1 until the record list and its length are known, which tells a file that gives
    // nothing from one that loads with 0 records.
    int records = -1;
    int comErrors = 0;
    std::vector<CString> ruleIds;
    long long intSum = 0;
};

// Walks from the root to Data and then over its TaskRecord children. Each early return releases
// the nodes obtained so far; the root is not released here because it belongs to xmlDoc.
ReadResult ReadLikeTheHistoryReader(LPCTSTR path)
{
    ReadResult result;
    CXmlDoc xmlDoc;
    if (!xmlDoc.LoadXml(path))
        return result;
    IXMLDOMElement* pRoot = xmlDoc.GetRootNode();
    if (pRoot == NULL)
        return result;
    _bstr_t bstrData("/Result/Data");
    IXMLDOMNode* pData = NULL;
    // A selection that matches nothing returns S_FALSE, which FAILED does not catch, so the
    // pointer has to be tested as well.
    if (FAILED(pRoot->selectSingleNode(bstrData, &pData)) || pData == NULL)
        return result;
    // A relative path, so only direct children of Data match. 10,000 TaskRecord elements nested in
    // each other therefore count as one record.
    _bstr_t bstrRecord("TaskRecord");
    IXMLDOMNodeList* pList = NULL;
    if (FAILED(pData->selectNodes(bstrRecord, &pList)) || pList == NULL) {
        pData->Release();
        return result;
    }
    long nCount = 0;
    if (FAILED(pList->get_length(&nCount))) {
        pList->Release();
        pData->Release();
        return result;
    }
    result.records = 0;
    static const char* const kText[] = {"strRuleID", "strTaskID", "strStatus", "strAccount", "strAccTradeID",
        "strTouchProdID", "strTYPE", "strTouchCond", "strTouchAct", "strOrderProdID", "strOrderCond",
        "strPursuePrice", "strSeperate", "strRawSettingData", "strRawRuleData"};
    static const char* const kInt[] = {"nStatus", "nAccType", "nSetTime", "nSendCount", "nHisSaveTime"};
    for (long i = 0; i < nCount; ++i) {
        IXMLDOMNode* pNode = NULL;
        if (FAILED(pList->get_item(i, &pNode)) || pNode == NULL)
            continue;
        // The rule ID and the count are added last, so a record whose integer cannot be converted
        // adds to neither. Integers summed before the throw stay in the sum: nStatus='5' with
        // nAccType='abc' leaves the 5 and counts one error.
        try {
            CString strAll, strRuleID;
            GetAttrStringDef(pNode, "strRuleID", &strRuleID, "");
            for (const char* name : kText) {
                CString str;
                GetAttrStringDef(pNode, name, &str, "");
                strAll += str;
            }
            for (const char* name : kInt) {
                int n = 0;
                // A missing integer adds 99. A record with only nStatus='5' and
                // nSetTime='1700000000' adds 1700000000 + 5 + 3 * 99 = 1700000302.
                GetAttrIntDef(pNode, name, &n, 99);
                result.intSum += n;
            }
            result.ruleIds.push_back(strRuleID);
            ++result.records;
        } catch (_com_error&) {
            ++result.comErrors;
        }
        // Reached after both the normal path and the catch, so a record that throws does not leak
        // its node.
        pNode->Release();
    }
    pList->Release();
    pData->Release();
    return result;
}

// The first TaskRecord of a loaded task file (one reference).
IXMLDOMNode* FirstRecord(CXmlDoc& doc)
{
    // Stays NULL when there is no root or no match, so callers assert on it before use. The root
    // is borrowed from the document and not released.
    IXMLDOMNode* pNode = NULL;
    IXMLDOMElement* pRoot = doc.GetRootNode();
    if (pRoot)
        pRoot->selectSingleNode(_bstr_t("/Result/Data/TaskRecord"), &pNode);
    return pNode;
}

// Two hex digits per byte, high half first. The cast to unsigned char matters where char is
// signed: 0xB3 would otherwise be negative and the shift would not give b.
std::string Hex(const CString& s)
{
    std::ostringstream out;
    for (int i = 0; i < s.GetLength(); ++i)
        out << std::hex << (static_cast<unsigned char>(s[i]) >> 4) << (static_cast<unsigned char>(s[i]) & 15);
    return out.str();
}

}  // namespace

TEST(CXmlDoc, LoadAndRootLifecycle)
{
    CString good = WriteFile("good.xml", TaskFile("<TaskRecord strRuleID='R1' />\n"));
    CString other = WriteFile("other.xml", TaskFile(""));
    // Data is still open when Result closes, so the text is not well-formed and the load must
    // fail.
    CString broken = WriteFile("broken.xml", "<Result><Data></Result>");

    CXmlDoc doc;
    EXPECT_EQ(doc.GetRootNode(), nullptr);
    ASSERT_TRUE(doc.LoadXml(good));
    IXMLDOMElement* first = doc.GetRootNode();
    ASSERT_NE(first, nullptr);

    // An empty path changes nothing: the root of the earlier load stays.
    EXPECT_FALSE(doc.LoadXml(""));
    EXPECT_FALSE(doc.LoadXml(NULL));
    // The same pointer, not merely some root: a refused path must not reload or replace the
    // document.
    EXPECT_EQ(doc.GetRootNode(), first);

    // A second load releases the first root before loading.
    first->AddRef();
    ASSERT_TRUE(doc.LoadXml(other));
    EXPECT_NE(doc.GetRootNode(), nullptr);
    // The AddRef before the second load keeps this pointer valid after the document lets go. A
    // count of 0 here means the test held the last reference.
    EXPECT_EQ(first->Release(), 0u) << "the first document is still held";

    // Failed loads leave nothing held.
    CString missing(VtUnixPathToWindows((Dir() + "/missing.xml").c_str()).c_str());
    for (const CString& path : {missing, broken}) {
        // Each round starts from a good load, so there is a root to lose and the NULL below shows
        // that the failed load dropped it.
        ASSERT_TRUE(doc.LoadXml(good));
        EXPECT_FALSE(doc.LoadXml(path)) << static_cast<LPCTSTR>(path);
        EXPECT_EQ(doc.GetRootNode(), nullptr);
    }
}

// COM is initialised per thread and the new thread does not do it, so LoadXml has to report
// failure there.
TEST(CXmlDoc, LoadFailsOnAThreadWithoutCom)
{
    CString good = WriteFile("good2.xml", TaskFile(""));
    // Starts as TRUE so that FALSE can only come from LoadXml. The join makes the value ready to
    // read.
    BOOL loaded = TRUE;
    std::thread([&] {
        CXmlDoc doc;
        loaded = doc.LoadXml(good);
    }).join();
    EXPECT_FALSE(loaded);
}

TEST(AttributeReaders, StatusOnlyRecordAndDefaults)
{
    CXmlDoc doc;
    ASSERT_TRUE(doc.LoadXml(WriteFile("status.xml", TaskFile("<TaskRecord nStatus='5' />\n"))));
    IXMLDOMNode* pNode = FirstRecord(doc);
    ASSERT_NE(pNode, nullptr);

    // Neither start value is an expected result: 5 must come from the attribute and 0 from the
    // default.
    int nStatus = -1, nSendCount = -1;
    GetAttrIntDef(pNode, "nStatus", &nStatus, 0);
    GetAttrIntDef(pNode, "nSendCount", &nSendCount, 0);
    EXPECT_EQ(nStatus, 5);
    EXPECT_EQ(nSendCount, 0);
    // The old text shows that an empty default really replaces what was there.
    CString strTaskID("old");
    GetAttrStringDef(pNode, "strTaskID", &strTaskID, "");
    EXPECT_TRUE(strTaskID.IsEmpty());

    // Without a default the output is left untouched.
    CString strKept("kept");
    int nKept = 42;
    EXPECT_FALSE(GetAttrString(pNode, "strTaskID", &strKept));
    EXPECT_FALSE(GetAttrInt(pNode, "nSendCount", &nKept));
    EXPECT_EQ(strKept, "kept");
    EXPECT_EQ(nKept, 42);
    CString strStatus;
    // The same attribute that reads as the integer 5 can also be read as text.
    EXPECT_TRUE(GetAttrString(pNode, "nStatus", &strStatus));
    EXPECT_EQ(strStatus, "5");
    pNode->Release();
}

TEST(AttributeReaders, GetAttrVariantRefusals)
{
    CXmlDoc doc;
    ASSERT_TRUE(doc.LoadXml(WriteFile("refuse.xml", TaskFile("<TaskRecord strRuleID='R'>text</TaskRecord>\n"))));
    IXMLDOMNode* pNode = FirstRecord(doc);
    ASSERT_NE(pNode, nullptr);
    IXMLDOMNode* pText = NULL;
    // Compared with S_OK rather than tested with SUCCEEDED, because a selection without a match
    // gives S_FALSE and would leave a null node in the table below.
    ASSERT_EQ(pNode->selectSingleNode(_bstr_t("text()"), &pText), S_OK);
    IXMLDOMNode* pAttr = NULL;
    ASSERT_EQ(pNode->selectSingleNode(_bstr_t("@strRuleID"), &pAttr), S_OK);

    // Apart from the first row, each case must give FALSE. The last two pass nodes that are not
    // elements; the attribute node is strRuleID itself and is refused all the same.
    struct Case {
        const char* what;
        IXMLDOMNode* node;
        const char* name;
        BOOL expected;
    } cases[] = {
        {"present", pNode, "strRuleID", TRUE},
        {"absent", pNode, "strTaskID", FALSE},
        {"null node", NULL, "strRuleID", FALSE},
        {"null name", pNode, NULL, FALSE},
        {"empty name", pNode, "", FALSE},
        {"text node", pText, "strRuleID", FALSE},
        {"attribute node", pAttr, "strRuleID", FALSE},
    };
    for (const Case& c : cases) {
        VARIANT var;
        // Initialised before the call so that VariantClear is valid in the refused cases too. In
        // the accepted case it frees the string.
        VariantInit(&var);
        EXPECT_EQ(GetAttrVariant(c.node, c.name, &var), c.expected) << c.what;
        if (c.expected) {
            EXPECT_EQ(V_VT(&var), VT_BSTR);
        }
        VariantClear(&var);
    }
    pAttr->Release();
    pText->Release();
    pNode->Release();
}

TEST(AttributeReaders, IntegerConversion)
{
    CXmlDoc doc;
    ASSERT_TRUE(doc.LoadXml(WriteFile("ints.xml",
        TaskFile("<TaskRecord a=' 12 ' b='-5' c='abc' d='99999999999' e='' f='1,234' />\n"))));
    IXMLDOMNode* pNode = FirstRecord(doc);
    ASSERT_NE(pNode, nullptr);
    // Blanks around the number and a thousands separator are accepted. Text and an empty value are
    // type mismatches, and 99999999999 overflows because it is above 2147483647.
    struct Case {
        const char* name;
        HRESULT error;  // S_OK: a value
        int value;
    } cases[] = {
        {"a", S_OK, 12}, {"b", S_OK, -5}, {"f", S_OK, 1234},
        {"c", DISP_E_TYPEMISMATCH, 0}, {"d", DISP_E_OVERFLOW, 0}, {"e", DISP_E_TYPEMISMATCH, 0},
    };
    for (const Case& c : cases) {
        int n = 7;
        if (c.error == S_OK) {
            EXPECT_TRUE(GetAttrInt(pNode, c.name, &n)) << c.name;
            EXPECT_EQ(n, c.value) << c.name;
            continue;
        }
        try {
            // Expected to throw, which skips the failure line below it. The 7 set above must
            // survive the throw.
            GetAttrInt(pNode, c.name, &n);
            ADD_FAILURE() << c.name << ": no _com_error";
        } catch (_com_error& e) {
            EXPECT_EQ(e.Error(), c.error) << c.name;
        }
        EXPECT_EQ(n, 7) << c.name;
        // The default stands in for a missing attribute only; one that is present but cannot be
        // converted still throws, even when it is empty.
        EXPECT_THROW(GetAttrIntDef(pNode, c.name, &n, 0), _com_error) << c.name;
    }
    pNode->Release();
}

TEST(Escaping, EveryCase)
{
    // An ampersand in the input is escaped once and those that the escaping adds are not: "&lt;"
    // becomes "&amp;lt;", while "a<b" does not become "a&amp;lt;b".
    struct Case {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"a<b", "a&lt;b"},
        {"<x>", "&lt;x&gt;"},
        {"&lt;", "&amp;lt;"},
        {"it's", "it&apos;s"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"plain letters", "plain letters"},
        {"", ""},
        {"a&b>c<d\"e'f", "a&amp;b&gt;c&lt;d&quot;e&apos;f"},
        {"&&", "&amp;&amp;"},
        {"許功蓋\\", "許功蓋\\"},  // trail bytes 0x5C are not touched
    };
    for (const Case& c : cases) {
        CString str(c.text);
        // Changes the string in place, while GetXmlEscaped returns the result and must leave its
        // argument as it was. Both have to agree with the same table.
        EscapeXmlText(str);
        EXPECT_EQ(str, c.escaped) << c.text;
        CString original(c.text);
        EXPECT_EQ(GetXmlEscaped(original), c.escaped) << c.text;
        EXPECT_EQ(original, c.text);
    }
}

TEST(Escaping, WrittenTextReadsBack)
{
    // The records quote their attributes with apostrophes, so an unescaped one in the text would
    // end the value early.
    const char* const texts[] = {"R'1&2", "<tag attr=\"v\">", "&amp;", "許功蓋 & 'quotes'"};
    std::string records;
    for (const char* t : texts)
        records += "<TaskRecord strRuleID='" + std::string(static_cast<LPCTSTR>(GetXmlEscaped(t))) + "' />\n";
    ReadResult r = ReadLikeTheHistoryReader(WriteFile("escaped.xml", TaskFile(records)));
    ASSERT_EQ(r.records, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.ruleIds[i], texts[i]);
}

namespace {

// Every double-byte character of code page 950 that maps to one UTF-16
// character and back to the same bytes, grouped by lead byte.
std::vector<std::string> Cp950Characters()
{
    std::vector<std::string> groups;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        std::string group;
        // Byte pairs that form no character are dropped by the conversion below. The range starts
        // above the codes of the quotes, & and <, so a group can stand in an attribute without
        // escaping.
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            WCHAR w[2];
            if (MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, in, 2, w, 2) != 1)
                continue;
            char back[4];
            BOOL usedDefault = FALSE;
            // Several byte pairs can map to one UTF-16 character, and only one of them comes back.
            // Keeping just the pairs that survive the round trip makes a byte comparison fair.
            int n = WideCharToMultiByte(950, 0, w, 1, back, 4, NULL, &usedDefault);
            if (n == 2 && !usedDefault && back[0] == in[0] && back[1] == in[1])
                group.append(in, 2);
        }
        // Lead bytes without characters add no group, so a group's index is its place in this list
        // and not an offset from 0x81.
        if (!group.empty())
            groups.push_back(group);
    }
    return groups;
}

}  // namespace

TEST(Big5, EveryCharacterReadsBackByteIdentical)
{
    std::vector<std::string> groups = Cp950Characters();
    size_t chars = 0;
    for (const std::string& g : groups)
        chars += g.size() / 2;
    // Guards against an empty or short list, with which the comparisons below would pass while
    // testing little.
    ASSERT_GT(chars, 13000u) << "the code page tables look incomplete";

    // One record per group, written in both encodings. Both files must read back as the same code
    // page 950 bytes.
    std::string big5, utf8;
    for (size_t i = 0; i < groups.size(); ++i) {
        std::string id = std::to_string(i);
        big5 += "<TaskRecord strTaskID='" + id + "' strRuleID='" + groups[i] + "' />\n";
        utf8 += "<TaskRecord strTaskID='" + id + "' strRuleID='" + VtAnsiToUtf8(groups[i].c_str()) + "' />\n";
    }
    std::string utf8File = "<?xml version='1.0' encoding='UTF-8'?>\n<Result>\n<Data>\n" + utf8 + kFooter;
    for (const CString& path : {WriteFile("big5.xml", TaskFile(big5)), WriteFile("utf8.xml", utf8File)}) {
        ReadResult r = ReadLikeTheHistoryReader(path);
        // Must hold before the loop: a rule ID is stored for each counted record, so equal counts
        // keep the index in range.
        ASSERT_EQ(r.records, static_cast<int>(groups.size())) << static_cast<LPCTSTR>(path);
        for (size_t i = 0; i < groups.size(); ++i) {
            ASSERT_EQ(r.ruleIds[i].GetLength(), static_cast<int>(groups[i].size()));
            EXPECT_EQ(Hex(r.ruleIds[i]), Hex(CString(groups[i].c_str()))) << "lead byte group " << i;
        }
    }

    // 許 功 蓋: the trail byte is a backslash.
    CXmlDoc doc;
    ASSERT_TRUE(doc.LoadXml(WriteFile("xu.xml", TaskFile("<TaskRecord strRuleID='許功蓋' />\n"))));
    IXMLDOMNode* pNode = FirstRecord(doc);
    CString str;
    ASSERT_TRUE(GetAttrString(pNode, "strRuleID", &str));
    // Three characters of two bytes each, b35c a55c bb5c; every second byte is the backslash 5c
    // and must not be dropped or doubled.
    EXPECT_EQ(Hex(str), "b35ca55cbb5c");
    pNode->Release();
}

TEST(Big5, InvalidSequenceFailsTheLoad)
{
    CXmlDoc doc;
    // Lead bytes followed by something that cannot be a trail byte: 0x30, 0x20 and, in the last
    // case, the apostrophe that closes the attribute.
    for (const char* bad : {"\xB3\x30", "\x81\x20", "\xB3"}) {
        std::string file = TaskFile("<TaskRecord strRuleID='" + std::string(bad) + "' />\n");
        EXPECT_FALSE(doc.LoadXml(WriteFile("badbig5.xml", file))) << Hex(CString(bad));
    }
}

TEST(BadInput, EachGivesFalseOrABoundedResult)
{
    const std::string valid = TaskFile(
        "<TaskRecord strRuleID='R1' strTaskID='T1' nStatus='5' nSetTime='1700000000' strTouchCond='&lt;10' />\n"
        "<TaskRecord strRuleID='許功蓋' nAccType='3' />\n");
    // Shows that the uncut text gives both records, so each -1 below is due to the cut.
    ASSERT_EQ(ReadLikeTheHistoryReader(WriteFile("valid.xml", valid)).records, 2);

    // A valid file cut at every byte.
    for (size_t n = 0; n < valid.size(); ++n) {
        ReadResult r = ReadLikeTheHistoryReader(WriteFile("cut.xml", valid.substr(0, n)));
        EXPECT_LE(r.records, 2) << n;
        EXPECT_EQ(r.records, -1) << "a cut document must not load, cut at " << n;
    }

    // If an external entity were read in, this text would turn up in a rule ID, which the loop
    // over the cases looks for.
    std::string secretPath = Dir() + "/secret.txt";
    std::ofstream(secretPath) << "SECRET-TEXT";
    std::string laughs = "<?xml version='1.0'?>\n<!DOCTYPE Result [\n<!ENTITY lol 'lol'>\n";
    laughs += "<!ENTITY lol1 '&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;'>\n";
    // Each level repeats the one before ten times, so lol9 stands for 10^9 copies of "lol", about
    // 3 * 10^9 characters if it were expanded.
    for (int i = 2; i <= 9; ++i) {
        std::string prev = "&lol" + std::to_string(i - 1) + ";";
        std::string ten;
        for (int k = 0; k < 10; ++k)
            ten += prev;
        laughs += "<!ENTITY lol" + std::to_string(i) + " '" + ten + "'>\n";
    }
    laughs += "]>\n<Result><Data><TaskRecord strRuleID='&lol9;' /></Data></Result>";
    std::string external = "<?xml version='1.0'?>\n<!DOCTYPE Result [<!ENTITY x SYSTEM 'file://" + secretPath +
                           "'>]>\n<Result><Data><TaskRecord strRuleID='&x;' /></Data></Result>";
    std::string externalUnused = "<?xml version='1.0'?>\n<!DOCTYPE Result [<!ENTITY x SYSTEM '" + secretPath +
                                 "'>]>\n<Result><Data><TaskRecord strRuleID='x' />&x;</Data></Result>";
    // Names the external file twice but never refers to the entity, so the document still loads
    // and gives its one record.
    std::string externalDeclaredOnly = "<?xml version='1.0'?>\n<!DOCTYPE Result SYSTEM '" + secretPath +
                                       "' [<!ENTITY x SYSTEM '" + secretPath +
                                       "'>]>\n<Result><Data><TaskRecord strRuleID='x' /></Data></Result>";
    std::string deep = "<Result><Data>";
    for (int i = 0; i < 10000; ++i)
        deep += "<TaskRecord strRuleID='d'>";
    for (int i = 0; i < 10000; ++i)
        deep += "</TaskRecord>";
    deep += "</Data></Result>";
    std::string huge = TaskFile("<TaskRecord strRuleID='" + std::string(50 * 1024 * 1024, 'x') + "' nStatus='1' />\n");

    // Points to the texts instead of copying them, as one is over 50 MB.
    struct Case {
        const char* what;
        const std::string* bytes;
        int records;  // -1: the file gives none
    } cases[] = {
        {"billion laughs", &laughs, -1},
        {"external entity referenced", &external, -1},
        {"external entity referenced in text", &externalUnused, -1},
        {"external DTD and entity declared only", &externalDeclaredOnly, 1},
        {"10,000 levels of nesting", &deep, 1},
        {"50 MB attribute value", &huge, 1},
    };
    std::string empty;
    EXPECT_EQ(ReadLikeTheHistoryReader(WriteFile("empty.xml", empty)).records, -1);
    for (const Case& c : cases) {
        ReadResult r = ReadLikeTheHistoryReader(WriteFile("bad.xml", *c.bytes));
        EXPECT_EQ(r.records, c.records) << c.what;
        for (const CString& id : r.ruleIds)
            EXPECT_EQ(std::string(static_cast<LPCTSTR>(id)).find("SECRET"), std::string::npos) << c.what;
    }
    CXmlDoc doc;
    // The table checks only the record count; this reads the value itself and shows that its
    // 52,428,800 characters arrive uncut.
    ASSERT_TRUE(doc.LoadXml(WriteFile("huge.xml", huge)));
    IXMLDOMNode* pNode = FirstRecord(doc);
    CString str;
    ASSERT_TRUE(GetAttrString(pNode, "strRuleID", &str));
    EXPECT_EQ(str.GetLength(), 50 * 1024 * 1024);
    pNode->Release();
}

TEST(BadInput, FuzzRegressionsReplay)
{
    std::string dir = std::string(VT_SOURCE_DIR) + "/fuzz/regressions";
    DIR* d = opendir(dir.c_str());
    // A missing directory is not a failure: the test then passes without replaying anything.
    if (d == NULL)
        return;  // nothing recorded yet
    int replayed = 0;
    while (dirent* e = readdir(d)) {
        // Skips the entries for the directory itself and its parent, along with hidden files.
        if (e->d_name[0] == '.')
            continue;
        std::ifstream in(dir + "/" + e->d_name, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration. Stream
        // buffer iterators keep whitespace, so the bytes arrive unchanged.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ReadResult r = ReadLikeTheHistoryReader(WriteFile("regression.xml", bytes));
        // Both a refusal (-1) and any number of records are accepted; what counts is that the read
        // comes back at all.
        EXPECT_GE(r.records, -1) << e->d_name;
        ++replayed;
    }
    closedir(d);
    SUCCEED() << replayed << " regression inputs replayed";
}
