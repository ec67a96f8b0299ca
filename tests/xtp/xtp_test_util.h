// Shared fixture of the report-kit tests: a top-level parent window that
// records every WM_NOTIFY it receives (and answers with a chosen value), a
// grid filling it, and helpers to build records and to click and read pixels.
#pragma once

#include <xtpkit.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xtptest {

struct Notice {
    UINT_PTR idFrom = 0;
    HWND hwndFrom = nullptr;
    int code = 0;
    CXTPReportRow* pRow = nullptr;
    CXTPReportRecordItem* pItem = nullptr;
    CXTPReportColumn* pColumn = nullptr;
    int nHyperlink = 0;
    POINT pt{0, 0};
};

// The parent's state; one parent at a time.
struct ParentState {
    std::vector<Notice> notices;
    LRESULT answer = 0;
    BOOL refuseFocus = FALSE;
};
ParentState& Parent();

// A top-level window of the given client size with a recording procedure.
HWND CreateParentWindow(int cx, int cy);

// A record of text items, one per caption.
CXTPReportRecord* MakeTextRecord(std::initializer_list<const char*> captions);

// Counts live instances, to check who destroys records.
class CCountedRecord : public CXTPReportRecord {
public:
    static int s_nAlive;
    CCountedRecord() { s_nAlive++; }
    ~CCountedRecord() override { s_nAlive--; }
};

// Notices with this code, in order.
std::vector<Notice> NoticesWithCode(int code);

// Presses and releases the left button at a point of the parent's client area.
void Click(HWND hwndTop, int x, int y, WPARAM keys = 0);

// The pixel of a window's client area after pending paints.
COLORREF PixelAt(CWnd* pWnd, int x, int y);

class GridTest : public ::testing::Test {
protected:
    static constexpr UINT kGridID = 1001;
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 240;

    void SetUp() override;
    void TearDown() override;

    // Three columns: item 0 (60 px), item 1 (100 px), item 2 (80 px).
    void AddThreeColumns();
    // n records of three text items "r<i>c<j>", populated.
    void AddTextRows(int n);
    // Centre of the cell of screen row nScreenRow in column nColumn.
    CPoint CellCenter(int nRowIndex, int nColumnItemIndex);

    HWND m_hwndParent = nullptr;
    CXTPReportControl* m_pGrid = nullptr;
};

}  // namespace xtptest
