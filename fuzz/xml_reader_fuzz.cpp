// libFuzzer target: arbitrary bytes as a task file, read the way the task
// file readers read one: the bytes become a file, CXmlDoc loads it, the
// reader selects "/Result/Data" and its "TaskRecord" nodes and reads every
// attribute of each record with the attribute readers, catching _com_error
// as the readers' callers do. Any crash, sanitizer report or leak is a
// finding.
#include "stdafx.h"
#include "XmlDoc.h"
#include "vt_xmlparse.h"

#include <fcntl.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

struct FuzzSetup {
    std::string unixPath;
    CString windowsPath;

    FuzzSetup()
    {
        CoInitialize(NULL);
        const char* tmp = getenv("TMPDIR");
        unixPath = std::string(tmp && *tmp ? tmp : "/tmp") + "/vt_xml_fuzz_" + std::to_string(getpid()) + ".xml";
        windowsPath = VtUnixPathToWindows(unixPath.c_str()).c_str();
    }
    ~FuzzSetup() { unlink(unixPath.c_str()); }
};

typedef std::map<std::string, std::string> Record;  // name -> ANSI value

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

// How often each way was compared, printed at exit when VT_FUZZ_COUNTS is
// set (to show that the differential checks ran).
struct Counts {
    long files = 0, read = 0, unclosed = 0, undecodable = 0;
    ~Counts()
    {
        if (getenv("VT_FUZZ_COUNTS") != NULL)
            fprintf(stderr, "files %ld: read by the record reader %ld, cut short %ld, undecodable %ld\n", files, read,
                    unclosed, undecodable);
    }
};
Counts s_counts;

void Differs(const char* what)
{
    fprintf(stderr, "the record reader and the load differ: %s\n", what);
    abort();
}

// The load's record must be the record reader's: every name it gave with
// the same value, and none of the readers' names it did not give.
void Compare(IXMLDOMNode* pNode, const Record& given, const char* const* names, size_t count)
{
    for (const auto& kv : given) {
        CString str;
        if (!GetAttrString(pNode, kv.first.c_str(), &str))
            Differs("an attribute the load does not have");
        if (std::string(str, str.GetLength()) != kv.second)
            Differs("a value");
    }
    for (size_t i = 0; i < count; ++i) {
        CString str;
        if (given.count(names[i]) == 0 && GetAttrString(pNode, names[i], &str))
            Differs("an attribute the record reader did not give");
    }
}

const char* const kText[] = {"strRuleID", "strTaskID", "strStatus", "strAccount", "strAccTradeID",
        "strTouchProdID", "strTYPE", "strTouchCond", "strTouchAct", "strOrderProdID", "strOrderCond",
        "strPursuePrice", "strSeperate", "strRawSettingData", "strRawRuleData"};
const char* const kInt[] = {"nStatus", "nAccType", "nSetTime", "nSendCount", "nHisSaveTime"};

void ReadRecord(IXMLDOMNode* pNode)
{
    for (const char* name : kText) {
        CString str;
        GetAttrStringDef(pNode, name, &str, "");
    }
    for (const char* name : kInt) {
        int n = 0;
        GetAttrIntDef(pNode, name, &n, 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzSetup setup;
    FILE* f = fopen(setup.unixPath.c_str(), "wb");
    if (f == NULL)
        return 0;
    if (size)
        fwrite(data, 1, size, f);
    fclose(f);

    Collect fast;
    bool bRead = CXmlDoc().ReadRecords(setup.windowsPath, &fast) == S_OK;
    long nUnclosedAt = -1;
    VtXmlError undecodable;
    int fd = VtXmlOpenFile(setup.unixPath);
    bool bUnclosed = fd >= 0 && VtXmlFindsUnclosed(fd, &nUnclosedAt);
    bool bUndecodable = fd >= 0 && VtXmlFindsUndecodable(fd, undecodable);
    if (fd >= 0)
        close(fd);
    s_counts.files++;
    s_counts.read += bRead;
    s_counts.unclosed += bUnclosed;
    s_counts.undecodable += bUndecodable;
    if (bUnclosed || bUndecodable) {
        // The parser's own verdict on the same bytes.
        VtXmlTree* pTree = new VtXmlTree;
        VtXmlError err;
        bool bParsed = VtXmlParse(std::string(reinterpret_cast<const char*>(data), size), false, *pTree, err);
        if (bUndecodable && (bParsed || err.kind != undecodable.kind || err.pos != undecodable.pos ||
                             err.reason != undecodable.reason))
            Differs("a byte that does not decode");
        if (bUnclosed && !bUndecodable && (bParsed || err.kind != VTXML_MISMATCHED_TAG || err.pos != nUnclosedAt))
            Differs("a file cut short");
        pTree->Release();
    }

    CXmlDoc xmlDoc;
    if (!xmlDoc.LoadXml(setup.windowsPath)) {
        if (bRead)
            Differs("a file the load refuses");
        return 0;
    }
    IXMLDOMElement* pRoot = xmlDoc.GetRootNode();
    if (pRoot == NULL)
        return 0;
    IXMLDOMNode* pData = NULL;
    if (FAILED(pRoot->selectSingleNode(_bstr_t("/Result/Data"), &pData)) || pData == NULL) {
        if (bRead)
            Differs("a file without /Result/Data");
        return 0;
    }
    IXMLDOMNodeList* pList = NULL;
    if (SUCCEEDED(pData->selectNodes(_bstr_t("TaskRecord"), &pList)) && pList != NULL) {
        long nCount = 0;
        if (SUCCEEDED(pList->get_length(&nCount))) {
            if (bRead && static_cast<size_t>(nCount) != fast.records.size())
                Differs("the number of records");
            for (long i = 0; i < nCount; ++i) {
                IXMLDOMNode* pNode = NULL;
                if (FAILED(pList->get_item(i, &pNode)) || pNode == NULL)
                    continue;
                try {
                    if (bRead) {
                        Compare(pNode, fast.records[static_cast<size_t>(i)], kText, sizeof kText / sizeof *kText);
                        Compare(pNode, fast.records[static_cast<size_t>(i)], kInt, sizeof kInt / sizeof *kInt);
                    }
                    ReadRecord(pNode);
                } catch (_com_error&) {
                    // a value that is not a number: the record is skipped
                }
                pNode->Release();
            }
        }
        pList->Release();
    }
    pData->Release();
    return 0;
}
