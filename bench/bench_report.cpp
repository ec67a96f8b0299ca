// Report grid costs: painting a virtual-mode grid follows what is visible,
// not how many rows exist (100,000 rows against 100), and Populate is linear
// in the records (10,000 against 1,000). The *Ratio benchmarks measure both
// sizes in the same iterations and report large / small as a counter.
#include <xtpkit.h>

#include <benchmark/benchmark.h>

#include <time.h>
#include <cstring>
#include <memory>

namespace {

// Like the history's record: one record, texts from the row index.
class CBenchVirtualRecord : public CXTPReportRecord {
public:
    CBenchVirtualRecord() {
        for (int i = 0; i < 15; i++)
            AddItem(new CXTPReportRecordItemText(""));
    }
    void GetItemMetrics(XTP_REPORTRECORDITEM_DRAWARGS* pArgs, XTP_REPORTRECORDITEM_METRICS* pMetrics) override {
        if (pArgs->pRow == nullptr)
            return;
        int nRow = pArgs->pRow->GetIndex();
        if (pArgs->pItem != nullptr)
            pArgs->pItem->SetCaption("國\n國");
        if (pArgs->pColumn != nullptr) {
            pMetrics->strText.Format("%d:%d", nRow, pArgs->pColumn->GetItemIndex());
            pMetrics->clrBackground = nRow % 2 ? RGB(255, 255, 255) : RGB(240, 248, 255);
        }
    }
};

struct BenchGrid {
    HWND hwndParent = nullptr;
    std::unique_ptr<CXTPReportControl> grid;

    BenchGrid() {
        static bool s_registered = false;
        if (!s_registered) {
            WNDCLASS wc;
            std::memset(&wc, 0, sizeof(wc));
            wc.lpfnWndProc = ::DefWindowProc;
            wc.lpszClassName = "VtBenchParent";
            ::RegisterClass(&wc);
            s_registered = true;
        }
        hwndParent = ::CreateWindowEx(0, "VtBenchParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 900, 500, nullptr,
                                      nullptr, nullptr, nullptr);
        grid = std::make_unique<CXTPReportControl>();
        grid->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 500), CWnd::FromHandle(hwndParent), 1001);
        grid->GetReportHeader()->SetAutoColumnSizing(FALSE);
        for (int i = 0; i < 15; i++) {
            CXTPReportColumn* pColumn = grid->AddColumn(new CXTPReportColumn(i, "欄", 80));
            pColumn->SetAlignment(DT_LEFT | DT_WORDBREAK);
        }
    }
    ~BenchGrid() {
        grid.reset();
        ::DestroyWindow(hwndParent);
        VtPumpMessages();
    }
    void Paint() {
        grid->RedrawControl();
        grid->UpdateWindow();
    }
};

std::unique_ptr<BenchGrid> MakeVirtualGrid(int nRows) {
    auto g = std::make_unique<BenchGrid>();
    g->grid->SetVirtualMode(new CBenchVirtualRecord(), nRows);
    g->grid->Populate();
    g->Paint();
    return g;
}

void AddTextRecords(CXTPReportControl* pGrid, int nRecords) {
    for (int i = 0; i < nRecords; i++) {
        CXTPReportRecord* pRecord = new CXTPReportRecord();
        for (int j = 0; j < 15; j++)
            pRecord->AddItem(new CXTPReportRecordItemText("text"));
        pGrid->AddRecord(pRecord);
    }
}

// <chrono> does not compile under the CP950 execution character set.
double Now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

void BM_PaintVirtual(benchmark::State& state) {
    auto g = MakeVirtualGrid((int)state.range(0));
    for (auto _ : state)
        g->Paint();
}
BENCHMARK(BM_PaintVirtual)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_PaintVirtualRatio(benchmark::State& state) {
    auto small = MakeVirtualGrid(100);
    auto large = MakeVirtualGrid(100000);
    double tSmall = 0, tLarge = 0;
    for (auto _ : state) {
        double t0 = Now();
        small->Paint();
        double t1 = Now();
        large->Paint();
        double t2 = Now();
        tSmall += t1 - t0;
        tLarge += t2 - t1;
    }
    state.counters["ratio_100000_vs_100"] = tSmall > 0 ? tLarge / tSmall : 0;
}
BENCHMARK(BM_PaintVirtualRatio)->Unit(benchmark::kMicrosecond);

void BM_Populate(benchmark::State& state) {
    BenchGrid g;
    AddTextRecords(g.grid.get(), (int)state.range(0));
    for (auto _ : state)
        g.grid->Populate();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Populate)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Populate on a window adds a fixed cost (the scroll bars measure the last
// page of rows); the ratio is taken without windows, on the row building
// alone, which is what grows with the records.
void BM_PopulateRatio(benchmark::State& state) {
    CXTPReportControl small, large;
    for (CXTPReportControl* pGrid : {&small, &large})
        for (int i = 0; i < 15; i++)
            pGrid->AddColumn(new CXTPReportColumn(i, "欄", 80));
    AddTextRecords(&small, 1000);
    AddTextRecords(&large, 10000);
    double tSmall = 0, tLarge = 0;
    for (auto _ : state) {
        double t0 = Now();
        small.Populate();
        double t1 = Now();
        large.Populate();
        double t2 = Now();
        tSmall += t1 - t0;
        tLarge += t2 - t1;
    }
    // Linear: 10x the records cost about 10x.
    state.counters["ratio_10000_vs_1000"] = tSmall > 0 ? tLarge / tSmall : 0;
}
BENCHMARK(BM_PopulateRatio)->Unit(benchmark::kMicrosecond);

}  // namespace
