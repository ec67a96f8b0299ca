// Rows of a sorted grid kept in step between Populates: random runs of
// record inserts anywhere, removals, records taken out and put back, items
// refilled or changed in the sort column and in others, whole refills, sort
// changes, focus and selection moves, with Populate between them. After
// every Populate the rows must be those a full build gives: the order of a
// control built fresh from copies of the same records (full Populate, same
// sort), focus and selection with their records. A failing run prints its
// seed and steps; VT_SORTED_SEED=<seed> runs that seed alone.
#include "xtp_test_util.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace xtptest;

namespace {

// A record that carries an ID, so that rows of two controls can be matched.
class CTagRecord : public CXTPReportRecord {
public:
    explicit CTagRecord(int nId) : m_nId(nId) {}
    int m_nId;
};

int TagOf(CXTPReportRow* pRow) {
    auto* pRecord = static_cast<CTagRecord*>(pRow->GetRecord());
    return pRecord != nullptr ? pRecord->m_nId : -1;
}

// Few distinct captions per column, so that ties are common.
const char* const kTexts[] = {"", "1", "2", "10", "a", "b", "台積電", "2026/12/22\n09:15:00", "2026/12/22\n10:01:00"};
const char* const kTimes[] = {"09:00:00", "09:00:01", "10:30:00", "13:29:59", ""};

class SortedPopulateRun {
public:
    SortedPopulateRun(CXTPReportControl* pGrid, unsigned nSeed) : m_pGrid(pGrid), m_rng(nSeed) {}
    ~SortedPopulateRun() {
        for (CXTPReportRecord* p : m_aryAside)
            delete p;
    }

    // Runs nSteps steps; false (with the steps in *pLog) at the first
    // Populate whose rows differ from a full build's.
    bool Run(int nSteps, std::string* pLog) {
        for (int nStep = 0; nStep < nSteps; nStep++) {
            Step();
            if (Pick(3) == 0 || nStep == nSteps - 1) {
                Note("Populate");
                RecordExpectation();
                m_pGrid->Populate();
                std::string strWhy;
                if (!Matches(&strWhy)) {
                    *pLog = m_strLog + "  -> " + strWhy + "\n";
                    return false;
                }
            }
        }
        return true;
    }

private:
    int Pick(int n) { return n <= 0 ? 0 : (int)(m_rng() % (unsigned)n); }
    void Note(const std::string& s) { m_strLog += "  " + s + "\n"; }
    CXTPReportRecords* Records() { return m_pGrid->GetRecords(); }

    void Fill(CXTPReportRecord* pRecord) {
        pRecord->AddItem(new CXTPReportRecordItemText(kTexts[Pick((int)std::size(kTexts))]));
        pRecord->AddItem(new CXTPReportRecordItemText(kTimes[Pick((int)std::size(kTimes))]));
        pRecord->AddItem(new CXTPReportRecordItemNumber((double)Pick(4)));
    }
    static std::string Captions(CXTPReportRecord* pRecord) {
        std::string s;
        for (int i = 0; i < pRecord->GetItemCount(); i++)
            s += std::string(i ? "|" : "") + (LPCTSTR)pRecord->GetItem(i)->GetCaption(nullptr);
        for (char& c : s)
            if (c == '\n')
                c = ' ';
        return s;
    }

    void Step() {
        int nCount = Records()->GetCount();
        int nKind = Pick(nCount == 0 ? 2 : 14);
        char sz[160];
        switch (nKind) {
        case 0:
        case 1:
        case 2: {  // a new record anywhere
            auto* pRecord = new CTagRecord(m_nNextId++);
            Fill(pRecord);
            int nAt = Pick(nCount + 1);
            snprintf(sz, sizeof(sz), "insert #%d at %d [%s]", pRecord->m_nId, nAt, Captions(pRecord).c_str());
            Note(sz);
            Records()->InsertAt(nAt, pRecord);
            break;
        }
        case 3: {  // destroyed: one, or several at once
            if (Pick(3) == 0) {
                std::vector<int> aryAt;
                std::string strIds;
                for (int n = 1 + Pick(4); n-- > 0;) {
                    int nAt = Pick(nCount);
                    aryAt.push_back(nAt);
                    int nId = static_cast<CTagRecord*>(Records()->GetAt(nAt))->m_nId;
                    strIds += " #" + std::to_string(nId);
                    m_setSelected.erase(nId);
                    if (m_nFocusId == nId)
                        m_nFocusId = -1;
                }
                Note("remove" + strIds);
                Records()->RemoveAt(aryAt);
                break;
            }
            int nAt = Pick(nCount);
            int nId = static_cast<CTagRecord*>(Records()->GetAt(nAt))->m_nId;
            snprintf(sz, sizeof(sz), "remove #%d at %d", nId, nAt);
            Note(sz);
            m_setSelected.erase(nId);
            if (m_nFocusId == nId)
                m_nFocusId = -1;
            Records()->RemoveAt(nAt);
            break;
        }
        case 4: {  // taken out, kept aside; or put back from aside
            if (!m_aryAside.empty() && Pick(2) == 0) {
                size_t i = (size_t)Pick((int)m_aryAside.size());
                CXTPReportRecord* pRecord = m_aryAside[i];
                m_aryAside.erase(m_aryAside.begin() + (std::ptrdiff_t)i);
                int nAt = Pick(nCount + 1);
                snprintf(sz, sizeof(sz), "put back #%d at %d", static_cast<CTagRecord*>(pRecord)->m_nId, nAt);
                Note(sz);
                Records()->InsertAt(nAt, pRecord);
            } else {
                int nAt = Pick(nCount);
                CXTPReportRecord* pRecord = Records()->TakeAt(nAt);
                snprintf(sz, sizeof(sz), "take #%d at %d", static_cast<CTagRecord*>(pRecord)->m_nId, nAt);
                Note(sz);
                m_aryAside.push_back(pRecord);
            }
            break;
        }
        case 5: {  // taken and put back at the same index (a record re-seated)
            int nAt = Pick(nCount);
            CXTPReportRecord* pRecord = Records()->TakeAt(nAt);
            snprintf(sz, sizeof(sz), "reseat #%d at %d", static_cast<CTagRecord*>(pRecord)->m_nId, nAt);
            Note(sz);
            Records()->InsertAt(nAt, pRecord);
            break;
        }
        case 6: {  // items refilled in place, as a view refills a row
            CXTPReportRecord* pRecord = Records()->GetAt(Pick(nCount));
            pRecord->RemoveAllItems();
            Fill(pRecord);
            snprintf(sz, sizeof(sz), "refill #%d [%s]", static_cast<CTagRecord*>(pRecord)->m_nId,
                     Captions(pRecord).c_str());
            Note(sz);
            break;
        }
        case 7:
        case 8: {  // one item's value changed
            CXTPReportRecord* pRecord = Records()->GetAt(Pick(nCount));
            int nItem = Pick(3);
            if (nItem == 2)
                static_cast<CXTPReportRecordItemNumber*>(pRecord->GetItem(2))->SetValue((double)Pick(4));
            else
                static_cast<CXTPReportRecordItemText*>(pRecord->GetItem(nItem))
                    ->SetValue(nItem == 0 ? kTexts[Pick((int)std::size(kTexts))] : kTimes[Pick((int)std::size(kTimes))]);
            snprintf(sz, sizeof(sz), "set #%d item %d [%s]", static_cast<CTagRecord*>(pRecord)->m_nId, nItem,
                     Captions(pRecord).c_str());
            Note(sz);
            break;
        }
        case 9: {  // the sort changed (sometimes to none)
            int nColumn = Pick(4);
            BOOL bIncreasing = Pick(2);
            snprintf(sz, sizeof(sz), "sort by %d %s", nColumn == 3 ? -1 : nColumn, bIncreasing ? "up" : "down");
            Note(sz);
            m_pGrid->SetSortColumn(nColumn == 3 ? nullptr : m_pGrid->GetColumns()->GetAt(nColumn), bIncreasing);
            break;
        }
        case 10:
        case 11: {  // focus moved (with shift or control), or a row's selection toggled
            CXTPReportRows* pRows = m_pGrid->GetRows();
            if (pRows->GetCount() == 0 || !m_bPopulated)
                break;
            CXTPReportRow* pRow = pRows->GetAt(Pick(pRows->GetCount()));
            if (nKind == 10) {
                BOOL bShift = Pick(3) == 0, bControl = Pick(3) == 0;
                snprintf(sz, sizeof(sz), "focus #%d%s%s", TagOf(pRow), bShift ? " shift" : "", bControl ? " ctrl" : "");
                Note(sz);
                m_pGrid->SetFocusedRow(pRow, bShift, bControl);
            } else {
                snprintf(sz, sizeof(sz), "toggle selection of #%d", TagOf(pRow));
                Note(sz);
                pRow->SetSelected(!pRow->IsSelected());
            }
            ReadFocusAndSelection();
            break;
        }
        case 12: {  // many changes at once (past what the kit logs)
            int n = 40 + Pick(60);
            snprintf(sz, sizeof(sz), "%d values set", n);
            Note(sz);
            for (int i = 0; i < n; i++)
                static_cast<CXTPReportRecordItemText*>(Records()->GetAt(Pick(nCount))->GetItem(1))
                    ->SetValue(kTimes[Pick((int)std::size(kTimes))]);
            break;
        }
        default: {  // every record replaced
            if (Pick(4) != 0)
                break;
            int n = Pick(12);
            snprintf(sz, sizeof(sz), "refill all with %d", n);
            Note(sz);
            for (int i = 0; i < Records()->GetCount(); i++)
                m_setSelected.erase(static_cast<CTagRecord*>(Records()->GetAt(i))->m_nId);
            Records()->RemoveAll();
            m_nFocusId = -1;
            for (int i = 0; i < n; i++) {
                auto* pRecord = new CTagRecord(m_nNextId++);
                Fill(pRecord);
                Records()->Add(pRecord);
            }
            break;
        }
        }
    }

    void ReadFocusAndSelection() {
        CXTPReportRow* pFocused = m_pGrid->GetFocusedRow();
        m_nFocusId = pFocused != nullptr ? TagOf(pFocused) : -1;
        // Records without a row (put back since the last Populate) keep
        // the selection they had.
        CXTPReportRows* pRows = m_pGrid->GetRows();
        for (int i = 0; i < pRows->GetCount(); i++) {
            int nId = TagOf(pRows->GetAt(i));
            if (pRows->GetAt(i)->IsSelected())
                m_setSelected.insert(nId);
            else
                m_setSelected.erase(nId);
        }
    }

    // Focus and selection follow their records: what the last look at the
    // rows showed, for the records in the collection now.
    void RecordExpectation() {
        m_setInCollection.clear();
        for (int i = 0; i < Records()->GetCount(); i++)
            m_setInCollection.insert(static_cast<CTagRecord*>(Records()->GetAt(i))->m_nId);
        m_bPopulated = true;
    }

    std::vector<int> ReferenceOrder() {
        CXTPReportControl fresh;
        for (int i = 0; i < 3; i++)
            fresh.AddColumn(new CXTPReportColumn(i, "", 50));
        for (int i = 0; i < Records()->GetCount(); i++) {
            CXTPReportRecord* pRecord = Records()->GetAt(i);
            auto* pCopy = new CTagRecord(static_cast<CTagRecord*>(pRecord)->m_nId);
            for (int j = 0; j < pRecord->GetItemCount(); j++) {
                CXTPReportRecordItem* pItem = pRecord->GetItem(j);
                if (auto* pNumber = DYNAMIC_DOWNCAST(CXTPReportRecordItemNumber, pItem))
                    pCopy->AddItem(new CXTPReportRecordItemNumber(pNumber->GetValue()));
                else
                    pCopy->AddItem(new CXTPReportRecordItemText(pItem->GetCaption(nullptr)));
            }
            fresh.AddRecord(pCopy);
        }
        CXTPReportColumn* pSort = m_pGrid->GetSortColumn();
        if (pSort != nullptr)
            fresh.SetSortColumn(fresh.GetColumns()->GetAt(pSort->GetIndex()), m_pGrid->IsSortIncreasing());
        fresh.Populate();
        std::vector<int> ary;
        for (int i = 0; i < fresh.GetRows()->GetCount(); i++)
            ary.push_back(TagOf(fresh.GetRows()->GetAt(i)));
        return ary;
    }

    bool Matches(std::string* pWhy) {
        std::vector<int> aryWant = ReferenceOrder();
        CXTPReportRows* pRows = m_pGrid->GetRows();
        std::vector<int> aryHave;
        std::string strWant, strHave;
        for (int i = 0; i < pRows->GetCount(); i++) {
            CXTPReportRow* pRow = pRows->GetAt(i);
            aryHave.push_back(TagOf(pRow));
            if (pRow->GetIndex() != i || pRow->GetRecord() == nullptr || pRow->GetRecord()->GetRow() != pRow) {
                *pWhy = "row " + std::to_string(i) + " does not carry its position or its record";
                return false;
            }
        }
        for (int n : aryWant)
            strWant += " #" + std::to_string(n);
        for (int n : aryHave)
            strHave += " #" + std::to_string(n);
        if (aryHave != aryWant) {
            *pWhy = "rows" + strHave + ", a full build gives" + strWant;
            return false;
        }
        int nWantFocus = m_setInCollection.count(m_nFocusId) ? m_nFocusId : -1;
        CXTPReportRow* pFocused = m_pGrid->GetFocusedRow();
        int nHaveFocus = pFocused != nullptr ? TagOf(pFocused) : -1;
        if (nHaveFocus != nWantFocus) {
            *pWhy = "focus on #" + std::to_string(nHaveFocus) + ", want #" + std::to_string(nWantFocus);
            return false;
        }
        for (int i = 0; i < pRows->GetCount(); i++) {
            int nId = TagOf(pRows->GetAt(i));
            bool bWant = m_setSelected.count(nId) > 0;
            if ((pRows->GetAt(i)->IsSelected() != FALSE) != bWant) {
                *pWhy = "#" + std::to_string(nId) + (bWant ? " not selected" : " selected");
                return false;
            }
        }
        // The reading after this Populate stands for the next.
        m_nFocusId = nWantFocus;
        return true;
    }

    CXTPReportControl* m_pGrid;
    std::mt19937 m_rng;
    std::string m_strLog;
    int m_nNextId = 0;
    std::vector<CXTPReportRecord*> m_aryAside;  // taken out, owned here
    int m_nFocusId = -1;
    std::set<int> m_setSelected;
    std::set<int> m_setInCollection;
    bool m_bPopulated = false;
};

class SortedPopulateTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        AddThreeColumns();
    }
    void TearDown() override {
        m_pGrid->GetRecords()->RemoveAll();
        GridTest::TearDown();
    }
};

TEST_F(SortedPopulateTest, RandomRunsGiveTheRowsOfAFullBuild) {
    std::vector<unsigned> arySeeds;
    if (const char* psz = std::getenv("VT_SORTED_SEED"))
        arySeeds.push_back((unsigned)std::strtoul(psz, nullptr, 10));
    else
        for (unsigned n = 1; n <= 300; n++)
            arySeeds.push_back(n);
    for (unsigned nSeed : arySeeds) {
        m_pGrid->GetRecords()->RemoveAll();
        m_pGrid->SetSortColumn(m_pGrid->GetColumns()->GetAt((int)(nSeed % 3)), nSeed % 2);
        m_pGrid->Populate();
        SortedPopulateRun run(m_pGrid, nSeed);
        std::string strLog;
        if (!run.Run(80, &strLog)) {
            ADD_FAILURE() << "seed " << nSeed << " (VT_SORTED_SEED=" << nSeed << "), sorted by column "
                          << nSeed % 3 << (nSeed % 2 ? " up" : " down") << ":\n"
                          << strLog;
            return;
        }
    }
}

}  // namespace

namespace {

// Rows of records whose sort items are equal stand in record order, also
// after many inserts at one place (the records' orders are spread again
// when two neighbours leave no room between them) and at both ends.
TEST_F(SortedPopulateTest, TiesKeepRecordOrderThroughManyInsertsAtOnePlace) {
    m_pGrid->SetSortColumn(m_pGrid->GetColumns()->GetAt(0), TRUE);
    int nId = 0;
    auto fnAdd = [&](int nAt, const char* pszKey) {
        auto* pRecord = new CTagRecord(nId++);
        pRecord->AddItem(new CXTPReportRecordItemText(pszKey));
        pRecord->AddItem(new CXTPReportRecordItemText(""));
        pRecord->AddItem(new CXTPReportRecordItemNumber(0));
        m_pGrid->GetRecords()->InsertAt(nAt, pRecord);
    };
    fnAdd(0, "b");
    fnAdd(1, "b");
    fnAdd(2, "a");  // sorts first
    m_pGrid->Populate();
    for (int i = 0; i < 400; i++) {
        int nCount = m_pGrid->GetRecords()->GetCount();
        fnAdd(i < 200 ? 1 : i % 2 == 0 ? 0 : nCount, "b");  // one place, then the front and the end
        if (i % 7 == 0)
            m_pGrid->Populate();
    }
    m_pGrid->Populate();
    CXTPReportRecords* pRecords = m_pGrid->GetRecords();
    CXTPReportRows* pRows = m_pGrid->GetRows();
    ASSERT_EQ(pRows->GetCount(), pRecords->GetCount());
    EXPECT_EQ(TagOf(pRows->GetAt(0)), 2);
    std::vector<int> aryWant, aryHave;
    for (int i = 0; i < pRecords->GetCount(); i++)
        if (static_cast<CTagRecord*>(pRecords->GetAt(i))->m_nId != 2)
            aryWant.push_back(static_cast<CTagRecord*>(pRecords->GetAt(i))->m_nId);
    for (int i = 1; i < pRows->GetCount(); i++)
        aryHave.push_back(TagOf(pRows->GetAt(i)));
    EXPECT_EQ(aryHave, aryWant);
}

}  // namespace
