// The grid's model: Populate builds rows in record order, the record
// collection owns its records, virtual mode owns its one record, and rows
// never reach a destroyed record.
#include "xtp_test_util.h"

using namespace xtptest;

namespace {

class CFilteredRecord : public CXTPReportRecord {
public:
    BOOL IsFiltered() const override { return TRUE; }
};

}  // namespace

TEST_F(GridTest, PopulateBuildsRowsInRecordOrderSkippingFiltered) {
    AddThreeColumns();
    CXTPReportRecord* a = m_pGrid->AddRecord(MakeTextRecord({"a"}));
    m_pGrid->AddRecord(new CFilteredRecord());
    CXTPReportRecord* c = m_pGrid->AddRecord(MakeTextRecord({"c"}));
    CXTPReportRecord* first = MakeTextRecord({"first"});
    m_pGrid->GetRecords()->InsertAt(0, first);
    m_pGrid->Populate();

    CXTPReportRows* pRows = m_pGrid->GetRows();
    ASSERT_EQ(pRows->GetCount(), 3);
    EXPECT_EQ(pRows->GetAt(0)->GetRecord(), first);
    EXPECT_EQ(pRows->GetAt(1)->GetRecord(), a);
    EXPECT_EQ(pRows->GetAt(2)->GetRecord(), c);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(pRows->GetAt(i)->GetIndex(), i);
        EXPECT_EQ(pRows->GetAt(i)->GetControl(), m_pGrid);
    }
    EXPECT_EQ(m_pGrid->GetRecords()->GetCount(), 4);
    EXPECT_EQ(c->GetIndex(), 3);
    EXPECT_EQ(pRows->GetAt(5), nullptr);
}

TEST_F(GridTest, RecordCollectionOwnsItsRecords) {
    CCountedRecord::s_nAlive = 0;
    CXTPReportRecords* pRecords = m_pGrid->GetRecords();
    for (int i = 0; i < 4; i++)
        m_pGrid->AddRecord(new CCountedRecord());
    m_pGrid->Populate();
    EXPECT_EQ(CCountedRecord::s_nAlive, 4);

    CXTPReportRecord* pSecond = pRecords->GetAt(1);
    CXTPReportRow* pRowOfSecond = m_pGrid->GetRows()->GetAt(1);
    pRecords->RemoveAt(1);
    EXPECT_EQ(CCountedRecord::s_nAlive, 3);
    // Until the next Populate the row is still there but no longer reaches the record.
    EXPECT_EQ(pRowOfSecond->GetRecord(), nullptr);
    (void)pSecond;

    // Taking a record out keeps it alive and hands it to the caller; put back, it is owned again.
    CXTPReportRecord* pTaken = pRecords->TakeAt(0);
    ASSERT_NE(pTaken, nullptr);
    EXPECT_EQ(CCountedRecord::s_nAlive, 3);
    EXPECT_EQ(pRecords->GetCount(), 2);
    pRecords->InsertAt(0, pTaken);
    EXPECT_EQ(pRecords->GetAt(0), pTaken);
    EXPECT_EQ(pTaken->GetIndex(), 0);
    EXPECT_EQ(pRecords->TakeAt(7), nullptr);

    pRecords->RemoveAll();
    EXPECT_EQ(CCountedRecord::s_nAlive, 0);
    m_pGrid->Populate();
    EXPECT_EQ(m_pGrid->GetRows()->GetCount(), 0);

    m_pGrid->AddRecord(new CCountedRecord());
    delete m_pGrid;  // the control frees what it holds
    m_pGrid = nullptr;
    EXPECT_EQ(CCountedRecord::s_nAlive, 0);
}

TEST_F(GridTest, RecordItemsBelongToTheRecord) {
    CXTPReportRecord* pRecord = MakeTextRecord({"x", "y"});
    CXTPReportRecordItem* pItem = pRecord->GetItem(1);
    EXPECT_EQ(pItem->GetRecord(), pRecord);
    EXPECT_EQ(pItem->GetIndex(), 1);
    EXPECT_EQ(pRecord->GetItemCount(), 2);
    EXPECT_EQ(pRecord->GetItem(2), nullptr);
    EXPECT_EQ(pRecord->AddItem(nullptr), nullptr);
    pRecord->RemoveAllItems();
    EXPECT_EQ(pRecord->GetItemCount(), 0);
    delete pRecord;
}

TEST_F(GridTest, VirtualModeOwnsTheRecordAndFreesThePreviousOne) {
    AddThreeColumns();
    CCountedRecord::s_nAlive = 0;
    CCountedRecord* pFirst = new CCountedRecord();
    m_pGrid->SetVirtualMode(pFirst, 10);
    m_pGrid->Populate();
    EXPECT_TRUE(m_pGrid->IsVirtualMode());
    ASSERT_EQ(m_pGrid->GetRows()->GetCount(), 10);
    EXPECT_EQ(m_pGrid->GetRecords()->GetCount(), 10);
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(m_pGrid->GetRows()->GetAt(i)->GetIndex(), i);
        EXPECT_EQ(m_pGrid->GetRows()->GetAt(i)->GetRecord(), pFirst);
        EXPECT_EQ(m_pGrid->GetRecords()->GetAt(i), pFirst);
    }
    EXPECT_EQ(m_pGrid->GetRecords()->GetAt(10), nullptr);

    CCountedRecord* pSecond = new CCountedRecord();
    m_pGrid->SetVirtualMode(pSecond, 3);
    EXPECT_EQ(CCountedRecord::s_nAlive, 1) << "the first record is freed when replaced";
    // Rows of the last Populate beyond the new count no longer reach a record.
    EXPECT_EQ(m_pGrid->GetRows()->GetAt(5)->GetRecord(), nullptr);
    EXPECT_EQ(m_pGrid->GetRows()->GetAt(2)->GetRecord(), pSecond);
    m_pGrid->Populate();
    EXPECT_EQ(m_pGrid->GetRows()->GetCount(), 3);

    // The same record again is kept, with the new count.
    m_pGrid->SetVirtualMode(pSecond, 4);
    EXPECT_EQ(CCountedRecord::s_nAlive, 1);

    m_pGrid->SetVirtualMode(nullptr, 0);
    EXPECT_EQ(CCountedRecord::s_nAlive, 0) << "null frees the record too";
    EXPECT_FALSE(m_pGrid->IsVirtualMode());
    m_pGrid->Populate();
    EXPECT_EQ(m_pGrid->GetRows()->GetCount(), 0);

    m_pGrid->SetVirtualMode(new CCountedRecord(), 2);
    delete m_pGrid;
    m_pGrid = nullptr;
    EXPECT_EQ(CCountedRecord::s_nAlive, 0);
}

TEST_F(GridTest, FocusFollowsItsRecordAcrossPopulate) {
    AddThreeColumns();
    AddTextRows(5);
    CXTPReportRecord* pThird = m_pGrid->GetRecords()->GetAt(2);
    m_pGrid->SetFocusedRow(m_pGrid->GetRows()->GetAt(2));
    EXPECT_EQ(m_pGrid->GetFocusedRowIndex(), 2);
    EXPECT_TRUE(m_pGrid->GetRows()->GetAt(2)->IsSelected());

    m_pGrid->GetRecords()->InsertAt(0, MakeTextRecord({"new"}));
    m_pGrid->Populate();
    EXPECT_EQ(m_pGrid->GetFocusedRowIndex(), 3);
    EXPECT_EQ(m_pGrid->GetFocusedRow()->GetRecord(), pThird);
    EXPECT_TRUE(m_pGrid->GetFocusedRow()->IsSelected());

    m_pGrid->GetRecords()->RemoveAt(3);
    m_pGrid->Populate();
    EXPECT_EQ(m_pGrid->GetFocusedRowIndex(), -1);
    EXPECT_EQ(m_pGrid->GetFocusedRow(), nullptr);
    EXPECT_EQ(m_pGrid->GetSelectedRowsCount(), 0);

    // A control key moves the focus and leaves the selection alone; no row clears both.
    m_pGrid->SetFocusedRow(m_pGrid->GetRows()->GetAt(1));
    m_pGrid->SetFocusedRow(m_pGrid->GetRows()->GetAt(4), TRUE, TRUE);
    EXPECT_EQ(m_pGrid->GetFocusedRowIndex(), 4);
    EXPECT_TRUE(m_pGrid->GetRows()->GetAt(1)->IsSelected());
    EXPECT_FALSE(m_pGrid->GetRows()->GetAt(4)->IsSelected());
    m_pGrid->SetFocusedRow(nullptr, FALSE, FALSE);
    EXPECT_EQ(m_pGrid->GetFocusedRowIndex(), -1);
    EXPECT_EQ(m_pGrid->GetSelectedRowsCount(), 0);
}

TEST(ReportItems, NumberCaptions) {
    struct Case {
        double value;
        const char* expected;
    } cases[] = {{3.0, "3"}, {0.0, "0"}, {-12.0, "-12"}, {2.5, "2.5"}, {1234567.0, "1234567"}};
    for (const Case& c : cases) {
        CXTPReportRecordItemNumber item(c.value);
        EXPECT_STREQ((LPCTSTR)item.GetCaption(nullptr), c.expected) << c.value;
    }
    CXTPReportRecordItemNumber formatted(2.0, "%.2f");
    EXPECT_STREQ((LPCTSTR)formatted.GetCaption(nullptr), "2.00");
    // A caption set on the item wins over the value, for text items too.
    formatted.SetCaption("x");
    EXPECT_STREQ((LPCTSTR)formatted.GetCaption(nullptr), "x");
    CXTPReportRecordItemText text("value");
    EXPECT_STREQ((LPCTSTR)text.GetCaption(nullptr), "value");
    text.SetCaption("國\n國");
    EXPECT_STREQ((LPCTSTR)text.GetCaption(nullptr), "國\n國");
    EXPECT_STREQ((LPCTSTR)text.GetValue(), "value");
}

TEST(ReportColumns, PropertiesAndCollection) {
    CXTPReportColumns* pColumns = nullptr;
    CXTPReportControl grid;
    pColumns = grid.GetColumns();
    CXTPReportColumn* pColumn = grid.AddColumn(new CXTPReportColumn(4, "cap", 120, FALSE, -1, TRUE, TRUE));
    grid.AddColumn(new CXTPReportColumn(7, "", 20));
    EXPECT_EQ(pColumn->GetControl(), &grid);
    EXPECT_EQ(pColumns->Find(7)->GetItemIndex(), 7);
    EXPECT_EQ(pColumns->Find(9), nullptr);
    EXPECT_EQ(pColumns->GetCount(), 2);
    EXPECT_FALSE(pColumn->IsAutoSize());
    EXPECT_EQ(pColumn->GetAlignment(), DT_LEFT);
    pColumn->SetHeaderAlignment(pColumn->GetAlignment());
    pColumn->SetAlignment(pColumn->GetAlignment() | DT_WORDBREAK);
    EXPECT_EQ(pColumn->GetAlignment(), DT_LEFT | DT_WORDBREAK);
    EXPECT_EQ(pColumn->GetHeaderAlignment(), DT_LEFT);
    // The width never goes below the minimum width.
    pColumn->SetMinWidth(8);
    pColumn->SetWidth(3);
    EXPECT_EQ(pColumn->GetWidth(), 8);
    pColumn->SetVisible(FALSE);
    EXPECT_FALSE(pColumn->IsVisible());
    EXPECT_EQ(pColumns->GetVisibleColumnsCount(), 1);
    pColumns->Clear();
    EXPECT_EQ(pColumns->GetCount(), 0);
}
