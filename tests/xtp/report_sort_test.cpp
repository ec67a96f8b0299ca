// Sorting the grid's rows by a column: captions compared as a reader does,
// a header click that sorts and a second that reverses, the sorted column's
// shade and header mark, arrivals into a sorted grid, and record order when
// no sort is set.
#include "xtp_test_util.h"

#include <string>
#include <vector>

using namespace xtptest;

namespace {

int Sign(int n) { return n < 0 ? -1 : n > 0 ? 1 : 0; }

TEST(CompareCaptions, NumbersDatesAndTextAsATraderReadsThem) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"9", "10", -1},                 // numbers as numbers, not as text
        {"1,200", "950", 1},
        {"-3.5", "-3", -1},
        {"12%", "9%", 1},
        {" 7 ", "7", 0},
        {"2026/01/05", "2025/12/31", 1},  // dates as dates
        {"2026/12/22\n09:15:00", "2026/12/22\n10:01:00", -1},
        {"2026/12/22\n09:15:00", "2026/12/22", 1},
        {"09:15:00", "10:00", -1},
        {"", "0", -1},                   // empty first, then numbers, dates, text
        {"5", "2026/01/01", -1},
        {"2026/01/01", "abc", -1},
        {"100", "一", -1},
        {"一", "二", -1},                 // Big5: fewer strokes first (A440 before A447)
        {"國際", "台積電", 1},            // B0EA after A578
        {"ABC", "ABD", -1},
        {"1.2.3", "1.2.4", -1},          // not a number: text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(XTPCompareCaptions(c.a, c.b)), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(XTPCompareCaptions(c.b, c.a)), -c.order) << c.b << " vs " << c.a;
    }
}

class SortTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        AddThreeColumns();
    }
    void Add(const char* a, const char* b, double n) {
        CXTPReportRecord* pRecord = new CXTPReportRecord;
        pRecord->AddItem(new CXTPReportRecordItemText(a));
        pRecord->AddItem(new CXTPReportRecordItemText(b));
        pRecord->AddItem(new CXTPReportRecordItemNumber(n));
        m_pGrid->AddRecord(pRecord);
    }
    // Column 0's captions, top to bottom.
    std::string Order() {
        std::string s;
        for (int i = 0; i < m_pGrid->GetRows()->GetCount(); i++) {
            CXTPReportRow* pRow = m_pGrid->GetRows()->GetAt(i);
            EXPECT_EQ(pRow->GetIndex(), i);
            s += (LPCTSTR)pRow->GetRecord()->GetItem(0)->GetCaption(nullptr);
        }
        return s;
    }
    void ClickHeader(int nItemIndex) {
        VtPumpMessages();
        CRect rc = m_pGrid->GetColumns()->Find(nItemIndex)->GetRect();
        Click(m_hwndParent, rc.CenterPoint().x, rc.CenterPoint().y);
    }
};

TEST_F(SortTest, HeaderClicksSortByTheColumnAndReverseKeepingTiesInRecordOrder) {
    Add("a", "10", 3);
    Add("b", "9", 1);
    Add("c", "2026/01/02", 2);
    Add("d", "9", 2);
    m_pGrid->Populate();
    EXPECT_EQ(Order(), "abcd");
    m_pGrid->SetFocusedRow(m_pGrid->GetRows()->GetAt(2));  // "c"

    ClickHeader(1);
    EXPECT_EQ(m_pGrid->GetSortColumn(), m_pGrid->GetColumns()->Find(1));
    EXPECT_TRUE(m_pGrid->IsSortIncreasing());
    EXPECT_EQ(Order(), "bdac");  // 9, 9 (record order), 10, then the date
    EXPECT_EQ(m_pGrid->GetFocusedRow()->GetRecord()->GetItem(0)->GetCaption(nullptr), "c");
    // The click still reaches the parent.
    EXPECT_EQ(NoticesWithCode(NM_CLICK).size(), 1u);

    ClickHeader(1);
    EXPECT_FALSE(m_pGrid->IsSortIncreasing());
    EXPECT_EQ(Order(), "cabd");  // reversed; equal items still in record order

    ClickHeader(2);  // numbers by value
    EXPECT_TRUE(m_pGrid->IsSortIncreasing());
    EXPECT_EQ(Order(), "bcda");

    // An arrival goes to its sorted place.
    Add("e", "", 1.5);
    m_pGrid->Populate();
    EXPECT_EQ(Order(), "becda");

    // No sort: record order again.
    m_pGrid->SetSortColumn(nullptr);
    m_pGrid->Populate();
    EXPECT_EQ(Order(), "abcde");
}

TEST_F(SortTest, ColumnsThatAreNotSortableAndVirtualModeDoNotSort) {
    Add("b", "1", 1);
    Add("a", "2", 2);
    m_pGrid->GetColumns()->Find(0)->SetSortable(FALSE);
    m_pGrid->Populate();
    ClickHeader(0);
    EXPECT_EQ(m_pGrid->GetSortColumn(), nullptr);
    EXPECT_EQ(Order(), "ba");
    EXPECT_EQ(NoticesWithCode(NM_CLICK).size(), 1u);  // the owner still hears of the click

    // Virtual rows are the owner's indexes: they stay in index order.
    m_pGrid->SetVirtualMode(MakeTextRecord({"v", "v", "v"}), 5);
    m_pGrid->Populate();
    ClickHeader(1);
    EXPECT_EQ(m_pGrid->GetSortColumn(), nullptr);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(m_pGrid->GetRows()->GetAt(i)->GetIndex(), i);

    // Clearing the columns forgets the sort.
    m_pGrid->SetVirtualMode(nullptr, 0);
    Add("x", "1", 1);
    m_pGrid->SetSortColumn(m_pGrid->GetColumns()->Find(1));
    m_pGrid->GetColumns()->Clear();
    EXPECT_EQ(m_pGrid->GetSortColumn(), nullptr);
}

TEST_F(SortTest, TheSortedColumnIsShadedAndItsHeaderShowsTheDirection) {
    Add("a", "1", 1);
    Add("b", "2", 2);
    m_pGrid->Populate();
    VtPumpMessages();
    CPoint ptCell = CellCenter(0, 1);
    ptCell.x -= 30;  // beside the text
    CRect rcHeader = m_pGrid->GetColumns()->Find(1)->GetRect();
    auto headerMark = [&]() {
        // The header cell's right end, where the direction mark goes.
        std::vector<COLORREF> v;
        for (int y = rcHeader.top + 2; y < rcHeader.bottom - 2; y++)
            for (int x = rcHeader.right - 14; x < rcHeader.right - 3; x++)
                v.push_back(PixelAt(m_pGrid, x, y));
        return v;
    };
    COLORREF clrPlain = PixelAt(m_pGrid, ptCell.x, ptCell.y);
    std::vector<COLORREF> plainMark = headerMark();

    m_pGrid->SetSortColumn(m_pGrid->GetColumns()->Find(1), TRUE);
    m_pGrid->Populate();
    COLORREF clrShaded = PixelAt(m_pGrid, ptCell.x, ptCell.y);
    EXPECT_NE(clrShaded, clrPlain);
    EXPECT_EQ(clrShaded, m_pGrid->GetPaintManager()->ShadeSortColumn(clrPlain));
    std::vector<COLORREF> upMark = headerMark();
    EXPECT_NE(upMark, plainMark);

    m_pGrid->SetSortColumn(m_pGrid->GetColumns()->Find(1), FALSE);
    m_pGrid->Populate();
    std::vector<COLORREF> downMark = headerMark();
    EXPECT_NE(downMark, upMark);
    EXPECT_NE(downMark, plainMark);

    m_pGrid->GetPaintManager()->m_bShadeSortColumn = FALSE;
    m_pGrid->RedrawControl();
    EXPECT_EQ(PixelAt(m_pGrid, ptCell.x, ptCell.y), clrPlain);
}

}  // namespace
