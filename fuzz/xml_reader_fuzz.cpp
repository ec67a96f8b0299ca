// libFuzzer target: arbitrary bytes as a task file, read the way the task
// file readers read one: the bytes become a file, CXmlDoc loads it, the
// reader selects "/Result/Data" and its "TaskRecord" nodes and reads every
// attribute of each record with the attribute readers, catching _com_error
// as the readers' callers do. Any crash, sanitizer report or leak is a
// finding.
#include "stdafx.h"
#include "XmlDoc.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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

void ReadRecord(IXMLDOMNode* pNode)
{
    static const char* const kText[] = {"strRuleID", "strTaskID", "strStatus", "strAccount", "strAccTradeID",
        "strTouchProdID", "strTYPE", "strTouchCond", "strTouchAct", "strOrderProdID", "strOrderCond",
        "strPursuePrice", "strSeperate", "strRawSettingData", "strRawRuleData"};
    static const char* const kInt[] = {"nStatus", "nAccType", "nSetTime", "nSendCount", "nHisSaveTime"};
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

    CXmlDoc xmlDoc;
    if (!xmlDoc.LoadXml(setup.windowsPath))
        return 0;
    IXMLDOMElement* pRoot = xmlDoc.GetRootNode();
    if (pRoot == NULL)
        return 0;
    IXMLDOMNode* pData = NULL;
    if (FAILED(pRoot->selectSingleNode(_bstr_t("/Result/Data"), &pData)) || pData == NULL)
        return 0;
    IXMLDOMNodeList* pList = NULL;
    if (SUCCEEDED(pData->selectNodes(_bstr_t("TaskRecord"), &pList)) && pList != NULL) {
        long nCount = 0;
        if (SUCCEEDED(pList->get_length(&nCount))) {
            for (long i = 0; i < nCount; ++i) {
                IXMLDOMNode* pNode = NULL;
                if (FAILED(pList->get_item(i, &pNode)) || pNode == NULL)
                    continue;
                try {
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
