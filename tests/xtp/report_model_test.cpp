// The grid's model: Populate builds rows in record order, the record
// collection owns its records, virtual mode owns its one record, and rows
// never reach a destroyed record.
#include "xtp_test_util.h"

#include <set>
#include <vector>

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

// Removing many records at once leaves what RemoveAt of each, the highest
// index first, leaves: the same records in the same order, the others
// destroyed, and rows that follow at the next Populate with the focus kept.
TEST_F(GridTest, RemovingRecordsAtManyIndexesAtOnceIsRemovingEachInTurn) {
    AddThreeColumns();
    struct Case {
        const char* pszCase;
        std::vector<int> aryIndexes;
    };
    const Case aCases[] = {
        {"ascending", {0, 3, 4, 9}},
        {"any order with repeats and indexes out of range", {7, -1, 2, 7, 10, 0, 5}},
        {"every record", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"none", {}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pszCase);
        CXTPReportRecords* pRecords = m_pGrid->GetRecords();
        pRecords->RemoveAll();
        CCountedRecord::s_nAlive = 0;
        std::vector<CXTPReportRecord*> aryWant;
        for (int i = 0; i < 10; i++)
            aryWant.push_back(m_pGrid->AddRecord(new CCountedRecord()));
        m_pGrid->Populate();
        m_pGrid->SetFocusedRow(m_pGrid->GetRows()->GetAt(6));

        std::set<int> setGone;
        for (int n : c.aryIndexes)
            if (n >= 0 && n < 10)
                setGone.insert(n);
        CXTPReportRecord* pFocused = setGone.count(6) ? nullptr : aryWant[6];
        for (auto it = setGone.rbegin(); it != setGone.rend(); ++it)
            aryWant.erase(aryWant.begin() + *it);

        pRecords->RemoveAt(c.aryIndexes);
        ASSERT_EQ(pRecords->GetCount(), (int)aryWant.size());
        EXPECT_EQ(CCountedRecord::s_nAlive, (int)aryWant.size());
        m_pGrid->Populate();
        ASSERT_EQ(m_pGrid->GetRows()->GetCount(), (int)aryWant.size());
        for (int i = 0; i < (int)aryWant.size(); i++) {
            EXPECT_EQ(pRecords->GetAt(i), aryWant[(size_t)i]);
            EXPECT_EQ(aryWant[(size_t)i]->GetIndex(), i);
            EXPECT_EQ(m_pGrid->GetRows()->GetAt(i)->GetRecord(), aryWant[(size_t)i]);
        }
        CXTPReportRow* pFocusedRow = m_pGrid->GetFocusedRow();
        EXPECT_EQ(pFocusedRow != nullptr ? pFocusedRow->GetRecord() : nullptr, pFocused);
    }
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

// Populate after inserts and removals gives what a build of every row gives:
// one row per record in the records' order, numbered, with focus and
// selection kept with their records; a filtered record inserted among them
// gets no row. Random changes in batches, each checked against the records.
TEST_F(GridTest, PopulateAfterChangesMatchesTheRecords) {
    AddThreeColumns();
    CXTPReportRecords* pRecords = m_pGrid->GetRecords();
    for (int i = 0; i < 20; i++)
        m_pGrid->AddRecord(MakeTextRecord({std::to_string(i).c_str()}));
    m_pGrid->Populate();

    unsigned int nSeed = 7;
    auto fnRandom = [&nSeed](int n) {
        nSeed = nSeed * 1103515245u + 12345u;
        return (int)((nSeed >> 8) % (unsigned int)n);
    };
    for (int nBatch = 0; nBatch < 200; nBatch++) {
        SCOPED_TRACE(nBatch);
        // Focus and select a row, then change the records.
        CXTPReportRows* pRows = m_pGrid->GetRows();
        CXTPReportRecord* pFocused = nullptr;
        CXTPReportRecord* pSelected = nullptr;
        if (pRows->GetCount() > 0) {
            CXTPReportRow* pRow = pRows->GetAt(fnRandom(pRows->GetCount()));
            m_pGrid->SetFocusedRow(pRow);
            pFocused = pRow->GetRecord();
            CXTPReportRow* pOther = pRows->GetAt(fnRandom(pRows->GetCount()));
            pOther->SetSelected(TRUE);
            pSelected = pOther->GetRecord();
        }
        int nChanges = 1 + fnRandom(nBatch % 10 == 0 ? 80 : 4);
        bool bFiltered = false;
        for (int k = 0; k < nChanges; k++) {
            int nCount = pRecords->GetCount();
            if (nCount > 0 && fnRandom(3) == 0) {
                CXTPReportRecord* pGone = pRecords->GetAt(fnRandom(nCount));
                if (pGone == pFocused)
                    pFocused = nullptr;
                if (pGone == pSelected)
                    pSelected = nullptr;
                pRecords->RemoveAt(pGone->GetIndex());
            } else if (nBatch % 50 == 49 && k == 0) {
                pRecords->InsertAt(fnRandom(nCount + 1), new CFilteredRecord());
                bFiltered = true;
            } else {
                pRecords->InsertAt(fnRandom(nCount + 1), MakeTextRecord({"n"}));
            }
        }
        m_pGrid->Populate();

        pRows = m_pGrid->GetRows();
        int nRow = 0;
        for (int i = 0; i < pRecords->GetCount(); i++) {
            CXTPReportRecord* pRecord = pRecords->GetAt(i);
            if (pRecord->IsFiltered())
                continue;
            ASSERT_LT(nRow, pRows->GetCount());
            EXPECT_EQ(pRows->GetAt(nRow)->GetRecord(), pRecord);
            EXPECT_EQ(pRows->GetAt(nRow)->GetIndex(), nRow);
            // The focused row was selected with the focus.
            EXPECT_EQ(pRows->GetAt(nRow)->IsSelected(), pRecord == pSelected || pRecord == pFocused);
            nRow++;
        }
        EXPECT_EQ(pRows->GetCount(), nRow);
        CXTPReportRow* pFocusedRow = m_pGrid->GetFocusedRow();
        EXPECT_EQ(pFocusedRow != nullptr ? pFocusedRow->GetRecord() : nullptr, pFocused);
        for (int i = 0; i < pRows->GetCount(); i++)
            pRows->GetAt(i)->SetSelected(FALSE);
        if (bFiltered) {
            // Back to one row per record.
            for (int i = pRecords->GetCount() - 1; i >= 0; i--)
                if (pRecords->GetAt(i)->IsFiltered())
                    pRecords->RemoveAt(i);
            m_pGrid->Populate();
        }
    }
}

// Rows and records are numbered again only when asked after a change at the
// top: asked in any order, each answers its place; a record taken out and
// put back in its place (a refilled row) keeps the focus on its new row.
TEST_F(GridTest, PositionsAfterChangesAnswerInAnyOrder) {
    AddThreeColumns();
    AddTextRows(30);
    CXTPReportRecords* pRecords = m_pGrid->GetRecords();
    CXTPReportRecord* pFocused = pRecords->GetAt(20);
    m_pGrid->SetFocusedRow(m_pGrid->GetRows()->GetAt(20), TRUE, TRUE);
    for (int i = 0; i < 3; i++)
        pRecords->InsertAt(0, MakeTextRecord({"top"}));
    EXPECT_EQ(pFocused->GetIndex(), 23);
    CXTPReportRecord* pTaken = pRecords->TakeAt(23);
    ASSERT_EQ(pTaken, pFocused);
    EXPECT_EQ(pTaken->GetIndex(), -1);
    pRecords->InsertAt(23, pTaken);
    pRecords->RemoveAt(5);
    m_pGrid->Populate();

    CXTPReportRows* pRows = m_pGrid->GetRows();
    ASSERT_EQ(pRows->GetCount(), 32);
    EXPECT_EQ(m_pGrid->GetFocusedRowIndex(), 22);
    EXPECT_EQ(m_pGrid->GetFocusedRow()->GetRecord(), pFocused);
    EXPECT_TRUE(m_pGrid->GetFocusedRow()->IsFocused());
    EXPECT_EQ(pFocused->GetRow()->GetIndex(), 22);
    for (int i = 31; i >= 0; i--) {
        EXPECT_EQ(pRows->GetAt(i)->GetIndex(), i);
        EXPECT_EQ(pRecords->GetAt(i)->GetIndex(), i);
        EXPECT_EQ(pRows->GetAt(i)->GetRecord(), pRecords->GetAt(i));
    }

    // Once more at the top, asked from the middle first.
    pRecords->InsertAt(0, MakeTextRecord({"again"}));
    m_pGrid->Populate();
    EXPECT_EQ(m_pGrid->GetFocusedRowIndex(), 23);
    EXPECT_EQ(pRows->GetAt(16)->GetIndex(), 16);
    EXPECT_EQ(pRecords->GetAt(16)->GetIndex(), 16);
    for (int i = 0; i < pRows->GetCount(); i++)
        EXPECT_EQ(pRows->GetAt(i)->GetIndex(), i);
}
