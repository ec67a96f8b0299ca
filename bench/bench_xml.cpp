// Reading a history day file of 100,000 records: through CXmlDoc and the
// attribute readers, the way the history reader reads it, against pugixml's
// bare parse and select of the same bytes. Both run in the same program, so
// the ratio of their times is measured on one machine in one run.
//
//   BM_HistoryRead_CXmlDoc   LoadXml, "/Result/Data", "TaskRecord", get_item
//                            and the 20 attributes the reader reads per record
//   BM_HistoryRead_Pugixml   read the file, parse, select the same nodes and
//                            look up the same 20 attributes
//   BM_HistoryLoad_*         the same two without the attribute reads
//
// The module's reader comes from the task floor's objects, which the program
// links (bench/CMakeLists.txt).
#include "stdafx.h"
#include "XmlDoc.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

const int kRecords = 100000;

const char* const kTextNames[] = {"strRuleID", "strTaskID", "strStatus", "strAccount", "strAccTradeID",
    "strTouchProdID", "strTYPE", "strTouchCond", "strTouchAct", "strOrderProdID", "strOrderCond", "strPursuePrice",
    "strSeperate", "strRawSettingData", "strRawRuleData"};
const char* const kIntNames[] = {"nStatus", "nAccType", "nSetTime", "nSendCount", "nHisSaveTime"};

// The history file, written once: the record line of the day files, with
// code page 950 text where the views show Chinese.
const std::string& HistoryFile()
{
    static std::string path = [] {
        std::string p = "/tmp/vt_bench_history_" + std::to_string(getpid()) + ".xml";
        std::string doc = "<?xml version='1.0' encoding='big5'?>\n<Result SaveTime='20240102-153000'>\n"
                          "<Data SaveDate='20240102'>\n";
        char line[2048];
        for (int i = 0; i < kRecords; ++i) {
            std::snprintf(line, sizeof line,
                "<TaskRecord strRuleID='R%06d' strTaskID='T%08d' nStatus='%d' strStatus='%s' strAccount='%s' "
                "strAccTradeID='98%05d' nAccType='%d' nSetTime='%d' strTouchProdID='%04d' strTYPE='%s' "
                "strTouchCond='%s' strTouchAct='%s' strOrderProdID='%04d' strOrderCond='%s' strPursuePrice='%d' "
                "strSeperate='%d/%d' nSendCount='%d' strRawSettingData='%s' strRawRuleData='%s' "
                "SetTimeFormat='20240102-%02d%02d%02d' nHisSaveTime='%d' HisSaveFormat='20240102-%02d%02d%02d' />\n",
                i % 1000000, i, (i % 2) ? 8 : 16, "已完成", "台北 9800123 王小明", i % 100000, i % 7,
                1704160000 + i, 2330 + i % 50, "觸價", "成交價 &gt;= 600.5 且 量 &gt; 1000",
                "買進 1 張", 2330 + i % 50, "市價 ROD", i % 5, 1 + i % 3, 1 + i % 4, i % 9,
                "s=1;p=2;q=&apos;A&apos;", "r=1&amp;k=2;t=許功蓋", (i / 3600) % 24, (i / 60) % 60, i % 60,
                1704164700 + i, (i / 3600) % 24, (i / 60) % 60, i % 60);
            doc += line;
        }
        doc += "</Data>\n</Result>";
        std::ofstream(p, std::ios::binary).write(doc.data(), static_cast<std::streamsize>(doc.size()));
        return p;
    }();
    return path;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file's "TaskRecord" nodes through pugixml: read, parse in place and
// select; with kAttributes also the reader's 20 attributes of each record.
template <bool kAttributes>
void ReadThroughPugixml(benchmark::State& state)
{
    const std::string& path = HistoryFile();
    long long checksum = 0;
    for (auto _ : state) {
        std::string bytes = ReadAll(path);
        pugi::xml_document doc;
        if (!doc.load_buffer_inplace(&bytes[0], bytes.size())) {
            state.SkipWithError("parse failed");
            return;
        }
        pugi::xpath_node_set records = doc.select_node("/Result/Data").node().select_nodes("TaskRecord");
        if (!kAttributes) {
            benchmark::DoNotOptimize(records.size());
            continue;
        }
        for (const pugi::xpath_node& r : records) {
            pugi::xml_node n = r.node();
            for (const char* name : kTextNames)
                checksum += static_cast<long long>(std::strlen(n.attribute(name).value()));
            for (const char* name : kIntNames)
                checksum += n.attribute(name).as_int(0);
        }
        benchmark::DoNotOptimize(checksum);
    }
    if (kAttributes)
        state.counters["records"] = kRecords;
}

// The same through CXmlDoc, the way the history reader goes: LoadXml,
// "/Result/Data", "TaskRecord", get_item of each record and, with
// kAttributes, the attribute readers.
template <bool kAttributes>
void ReadThroughCXmlDoc(benchmark::State& state)
{
    CoInitialize(NULL);
    CString strPath(VtUnixPathToWindows(HistoryFile().c_str()).c_str());
    _bstr_t bstrData("/Result/Data");
    _bstr_t bstrRecord("TaskRecord");
    long long checksum = 0;
    for (auto _ : state) {
        CXmlDoc xmlDoc;
        if (!xmlDoc.LoadXml(strPath)) {
            state.SkipWithError("LoadXml failed");
            break;
        }
        IXMLDOMNode* pData = NULL;
        xmlDoc.GetRootNode()->selectSingleNode(bstrData, &pData);
        IXMLDOMNodeList* pList = NULL;
        pData->selectNodes(bstrRecord, &pList);
        long nCount = 0;
        pList->get_length(&nCount);
        if (!kAttributes)
            benchmark::DoNotOptimize(nCount);
        for (long i = 0; kAttributes && i < nCount; ++i) {
            IXMLDOMNode* pNode = NULL;
            if (FAILED(pList->get_item(i, &pNode)) || pNode == NULL)
                continue;
            for (const char* name : kTextNames) {
                CString str;
                GetAttrStringDef(pNode, name, &str, "");
                checksum += str.GetLength();
            }
            for (const char* name : kIntNames) {
                int n = 0;
                GetAttrIntDef(pNode, name, &n, 0);
                checksum += n;
            }
            pNode->Release();
        }
        pList->Release();
        pData->Release();
        if (kAttributes)
            benchmark::DoNotOptimize(checksum);
    }
    if (kAttributes)
        state.counters["records"] = kRecords;
    CoUninitialize();
}

void BM_HistoryRead_Pugixml(benchmark::State& state) { ReadThroughPugixml<true>(state); }
BENCHMARK(BM_HistoryRead_Pugixml)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_HistoryRead_CXmlDoc(benchmark::State& state) { ReadThroughCXmlDoc<true>(state); }
BENCHMARK(BM_HistoryRead_CXmlDoc)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The loading part alone: the file to the "TaskRecord" node list, no
// attribute read (where the time of the two above goes).
void BM_HistoryLoad_Pugixml(benchmark::State& state) { ReadThroughPugixml<false>(state); }
BENCHMARK(BM_HistoryLoad_Pugixml)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_HistoryLoad_CXmlDoc(benchmark::State& state) { ReadThroughCXmlDoc<false>(state); }
BENCHMARK(BM_HistoryLoad_CXmlDoc)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
