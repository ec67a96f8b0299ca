// xtp_report_sort.cpp - sorting the report grid's rows by a column.
//
//   captions ......... XTPCompareCaptions: numbers, dates and times, text
//   items ............ CXTPReportRecordItem::Compare, the number item's
//   control .......... SetSortColumn, SortRows (run by a full Populate), the
//                      header click that sets or reverses the sort,
//                      PopulateSortedByChanges (the sorted rows kept in step)
//
// Call flow: a click on a sortable column's header -> OnHeaderClickSort ->
// SetSortColumn (the same column again: the other direction) -> Populate,
// which builds the rows in record order and then SortRows: a stable sort of
// the rows by the items of the sort column, so rows whose items compare
// equal keep their record order. Later Populates with the same sort take
// only the records that changed since: PopulateSortedByChanges removes the
// rows of records that left the collection and of records whose items
// changed, and puts the row of each record inserted or changed where the
// full sort would (a binary search by SortsBefore: the same comparison, ties
// by the records' order, which CXTPReportRecord::m_nOrder tells without
// numbering the records). A record added while a sort is set thus lands in
// its sorted place at the next Populate at the cost of what changed.
#include "xtpreport.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

enum CaptionKind { kEmpty = 0, kNumber = 1, kDate = 2, kText = 3 };

struct CaptionKey {
    CaptionKind kind = kEmpty;
    double dNumber = 0.0;
    int64_t nDate = 0;
    CString strText;  // kText: the caption, for the collation
};

void Trim(const char*& p, const char*& e) {
    while (p < e && std::isspace((unsigned char)*p))
        p++;
    while (e > p && std::isspace((unsigned char)e[-1]))
        e--;
}

// "-1,234.5", "+3", "12%": optional sign, digits (commas between them),
// an optional fraction, an optional percent sign.
bool ParseNumber(const char* p, const char* e, double* pValue) {
    std::string digits;
    if (p < e && (*p == '+' || *p == '-'))
        digits += *p++;
    int nDigits = 0;
    while (p < e && (std::isdigit((unsigned char)*p) || (*p == ',' && nDigits > 0 && p + 1 < e &&
                                                         std::isdigit((unsigned char)p[1])))) {
        if (*p != ',') {
            digits += *p;
            nDigits++;
        }
        p++;
    }
    if (p < e && *p == '.') {
        digits += *p++;
        while (p < e && std::isdigit((unsigned char)*p)) {
            digits += *p++;
            nDigits++;
        }
    }
    if (p < e && *p == '%')
        p++;
    if (p != e || nDigits == 0)
        return false;
    *pValue = std::strtod(digits.c_str(), nullptr);
    return true;
}

// Reads 1 to nMax digits.
bool ReadInt(const char*& p, const char* e, int nMax, int* pValue) {
    int n = 0, v = 0;
    while (p < e && n < nMax && std::isdigit((unsigned char)*p)) {
        v = v * 10 + (*p++ - '0');
        n++;
    }
    *pValue = v;
    return n > 0;
}

bool ParseTime(const char*& p, const char* e, int* pSeconds) {
    int h = 0, m = 0, s = 0;
    const char* q = p;
    if (!ReadInt(q, e, 2, &h) || q >= e || *q != ':' || !ReadInt(++q, e, 2, &m))
        return false;
    if (q < e && *q == ':' && !ReadInt(++q, e, 2, &s))
        return false;
    if (h > 23 || m > 59 || s > 60)
        return false;
    *pSeconds = (h * 60 + m) * 60 + s;
    p = q;
    return true;
}

// "2026/12/22", "2026-12-22", either followed by a time ("09:15" or
// "09:15:00", after spaces or a line feed); or a time alone.
bool ParseDate(const char* p, const char* e, int64_t* pKey) {
    int y = 0, mo = 0, d = 0, t = 0;
    const char* q = p;
    if (ParseTime(q, e, &t) && q == e) {
        *pKey = t;
        return true;
    }
    q = p;
    if (!ReadInt(q, e, 4, &y) || q - p != 4 || q >= e || (*q != '/' && *q != '-'))
        return false;
    char sep = *q++;
    if (!ReadInt(q, e, 2, &mo) || q >= e || *q != sep || !ReadInt(++q, e, 2, &d))
        return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31)
        return false;
    if (q < e) {
        const char* r = q;
        while (r < e && std::isspace((unsigned char)*r))
            r++;
        if (r == q || !ParseTime(r, e, &t) || r != e)
            return false;
    }
    *pKey = ((int64_t)(y * 100 + mo) * 100 + d) * 86400 + t;
    return true;
}

CaptionKey KeyOf(LPCTSTR lpsz) {
    CaptionKey key;
    const char* p = lpsz != nullptr ? lpsz : "";
    const char* e = p + std::strlen(p);
    Trim(p, e);
    if (p == e)
        key.kind = kEmpty;
    else if (ParseNumber(p, e, &key.dNumber))
        key.kind = kNumber;
    else if (ParseDate(p, e, &key.nDate))
        key.kind = kDate;
    else {
        key.kind = kText;
        key.strText = lpsz;
    }
    return key;
}

int CompareKeys(const CaptionKey& a, const CaptionKey& b) {
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    switch (a.kind) {
    case kEmpty:
        return 0;
    case kNumber:
        return a.dNumber < b.dNumber ? -1 : a.dNumber > b.dNumber ? 1 : 0;
    case kDate:
        return a.nDate < b.nDate ? -1 : a.nDate > b.nDate ? 1 : 0;
    case kText:
        break;
    }
    return a.strText.Collate(b.strText);
}

// While SortRows runs: each item's caption key, made once per sort rather
// than at every comparison (the user-interface thread's only sort).
std::unordered_map<const CXTPReportRecordItem*, CaptionKey>* g_pSortKeys = nullptr;

}  // namespace

int XTPCompareCaptions(LPCTSTR lpszA, LPCTSTR lpszB) { return CompareKeys(KeyOf(lpszA), KeyOf(lpszB)); }

int CXTPReportRecordItem::Compare(CXTPReportColumn* pColumn, CXTPReportRecordItem* pItem) {
    if (pItem == nullptr)
        return GetCaption(pColumn).IsEmpty() ? 0 : 1;
    if (g_pSortKeys == nullptr)
        return XTPCompareCaptions(GetCaption(pColumn), pItem->GetCaption(pColumn));
    auto keyOf = [pColumn](CXTPReportRecordItem* p) -> const CaptionKey& {
        auto it = g_pSortKeys->find(p);
        if (it == g_pSortKeys->end())
            it = g_pSortKeys->emplace(p, KeyOf(p->GetCaption(pColumn))).first;
        return it->second;
    };
    const CaptionKey& a = keyOf(this);
    return CompareKeys(a, keyOf(pItem));
}

int CXTPReportRecordItemNumber::Compare(CXTPReportColumn* pColumn, CXTPReportRecordItem* pItem) {
    CXTPReportRecordItemNumber* pNumber = DYNAMIC_DOWNCAST(CXTPReportRecordItemNumber, pItem);
    if (pNumber == nullptr || !m_strCaption.IsEmpty() || !pNumber->m_strCaption.IsEmpty())
        return CXTPReportRecordItem::Compare(pColumn, pItem);
    return m_dValue < pNumber->m_dValue ? -1 : m_dValue > pNumber->m_dValue ? 1 : 0;
}

BOOL CXTPReportColumn::IsSorted() const { return m_pControl != nullptr && m_pControl->GetSortColumn() == this; }

BOOL CXTPReportColumn::IsSortedIncreasing() const { return !IsSorted() || m_pControl->IsSortIncreasing(); }

void CXTPReportControl::SetSortColumn(CXTPReportColumn* pColumn, BOOL bIncreasing) {
    if (pColumn != nullptr && (!pColumn->IsSortable() || IsVirtualMode() || m_pColumns->IndexOf(pColumn) < 0))
        return;
    m_pSortColumn = pColumn;
    m_bSortIncreasing = bIncreasing;
    RedrawControl();
}

void CXTPReportControl::OnHeaderClickSort(CXTPReportColumn* pColumn) {
    if (pColumn == nullptr || !pColumn->IsSortable() || IsVirtualMode())
        return;
    SetSortColumn(pColumn, m_pSortColumn == pColumn ? !m_bSortIncreasing : TRUE);
    Populate();
    // The new order is shown from its start.
    SetTopRow(0);
}

namespace {

// The sort's comparison of two rows' records by the column's items (a
// missing record or item as an empty one).
int CompareByColumn(CXTPReportColumn* pColumn, CXTPReportRecord* pRecordA, CXTPReportRecord* pRecordB) {
    CXTPReportRecordItem* pA = pRecordA != nullptr ? pRecordA->GetItem(pColumn) : nullptr;
    CXTPReportRecordItem* pB = pRecordB != nullptr ? pRecordB->GetItem(pColumn) : nullptr;
    if (pA != nullptr)
        return pA->Compare(pColumn, pB);
    return pB != nullptr ? -pB->Compare(pColumn, nullptr) : 0;
}

using SortKeys = std::unordered_map<const CXTPReportRecordItem*, CaptionKey>;

// Caption keys made once per item while a sort or a placement runs.
struct KeysInUse {
    explicit KeysInUse(SortKeys* p) { g_pSortKeys = p; }
    ~KeysInUse() { g_pSortKeys = nullptr; }
    KeysInUse(const KeysInUse&) = delete;
    KeysInUse& operator=(const KeysInUse&) = delete;
};

}  // namespace

BOOL CXTPReportControl::SortsBefore(CXTPReportRecord* pA, CXTPReportRecord* pB) const {
    int n = CompareByColumn(m_pSortColumn, pA, pB);
    if (n != 0)
        return m_bSortIncreasing ? n < 0 : n > 0;
    return pA->m_nOrder < pB->m_nOrder;
}

// Brings rows sorted by the current sort column and direction up to date by
// the records that left, came or changed since the last Populate, with what
// a full build and sort would give: the same rows in the same order, focus
// and selection with their records, the anchor dropped as the sort drops
// it. FALSE when the rows are not sorted and in step, or a record to place
// is filtered: the caller builds them all.
BOOL CXTPReportControl::PopulateSortedByChanges(CXTPReportRecord* pFocusedRecord) {
    if (!m_bRowsInStep || !m_bRowsSorted)
        return FALSE;
    if (IsVirtualMode() || m_pSortColumn == nullptr || m_pSortColumn != m_pRowsSortColumn ||
        m_bSortIncreasing != m_bRowsSortIncreasing || !m_pSortColumn->IsSortable() ||
        m_pColumns->IndexOf(m_pSortColumn) < 0)
        return FALSE;
    for (CXTPReportRecord* pRecord : m_arrSortPlace)
        if (pRecord->IsFiltered())
            return FALSE;

    for (CXTPReportRow* pRow : m_pScreenRows->m_arrRows)
        pRow->m_rcRow.SetRectEmpty();
    m_pScreenRows->Clear();
    m_nDownRow = -1;

    auto& rows = m_pRows->m_arrRows;
    SortKeys keys;
    KeysInUse inUse(&keys);
    auto fnOwnRow = [this](CXTPReportRecord* pRecord) {
        CXTPReportRow* pRow = pRecord->m_pRow;
        return pRow != nullptr && pRow->m_pRecord == pRecord && pRow->m_pControl == this ? pRow : nullptr;
    };

    // The rows to take out: those of records that left, and those of records
    // to place that do not stand between two rows that stay where they are.
    size_t nOut = m_arrSortDrops.size();
    CXTPReportRow* pFirstOut = nOut > 0 ? m_arrSortDrops[0] : nullptr;
    for (CXTPReportRecord* pRecord : m_arrSortPlace) {
        CXTPReportRow* pRow = fnOwnRow(pRecord);
        if (pRow == nullptr || pRow->m_nIndex < 0 || pRow->m_bDropLogged)
            continue;
        int nAt = m_pRows->IndexOf(pRow);
        if (nAt < 0)
            continue;
        auto fnStays = [&](int i) {
            CXTPReportRecord* p = rows[(size_t)i]->m_pRecord;
            return !rows[(size_t)i]->m_bDropLogged && p != nullptr && !p->m_bPlaceLogged;
        };
        BOOL bPrevOk = nAt == 0 || (fnStays(nAt - 1) && SortsBefore(rows[(size_t)nAt - 1]->m_pRecord, pRecord));
        BOOL bNextOk = nAt + 1 == (int)rows.size() ||
                       (fnStays(nAt + 1) && SortsBefore(pRecord, rows[(size_t)nAt + 1]->m_pRecord));
        if (bPrevOk && bNextOk)
            continue;  // still in its place: nothing moves
        pRow->m_bDropLogged = TRUE;
        if (nOut++ == 0)
            pFirstOut = pRow;
    }
    if (nOut == 1) {
        int nAt = m_pRows->IndexOf(pFirstOut);
        if (nAt >= 0) {
            rows.erase(rows.begin() + nAt);
            m_pRows->IndexesStaleFrom(nAt);
        }
        pFirstOut->m_bDropLogged = FALSE;
        pFirstOut->m_nIndex = -1;
    } else if (nOut > 1) {
        size_t nTo = 0;
        int nFirst = -1;
        for (size_t i = 0; i < rows.size(); i++) {
            CXTPReportRow* pRow = rows[i];
            if (pRow->m_bDropLogged) {
                pRow->m_bDropLogged = FALSE;
                pRow->m_nIndex = -1;
                if (nFirst < 0)
                    nFirst = (int)i;
                continue;
            }
            rows[nTo++] = pRow;
        }
        rows.resize(nTo);
        if (nFirst >= 0)
            m_pRows->IndexesStaleFrom(nFirst);
    }

    // Rows whose records left: gone, the selection kept on the record as a
    // full build keeps it.
    for (CXTPReportRow* pRow : m_arrSortDrops) {
        pRow->m_bDropLogged = FALSE;
        CXTPReportRecord* pRecord = pRow->m_pRecord;
        if (pRecord != nullptr && pRecord->m_bPlaceLogged && pRecord->m_pRow == pRow)
            continue;  // put back into the collection: it keeps its row
        if (pRecord != nullptr) {
            if (pRow->m_bSelected)
                pRecord->m_bSelectedMark = TRUE;
            if (pRecord->m_pRow == pRow)
                pRecord->m_pRow = nullptr;
        }
        pRow->m_pRecord = nullptr;
        pRow->m_nIndex = -1;
        if (!m_pRows->InBlock(pRow))
            delete pRow;
    }
    m_arrSortDrops.clear();

    // Each record to place gets its row (its own when it has one) where the
    // sorted rows would hold it.
    for (CXTPReportRecord* pRecord : m_arrSortPlace) {
        pRecord->m_bPlaceLogged = FALSE;
        CXTPReportRow* pRow = fnOwnRow(pRecord);
        if (pRow != nullptr && pRow->m_nIndex >= 0)
            continue;  // stayed in place
        if (pRow == nullptr) {
            pRow = new CXTPReportRow;
            pRow->m_pControl = this;
            pRow->m_pRecord = pRecord;
            pRow->m_bSelected = pRecord->m_bSelectedMark;
            pRecord->m_pRow = pRow;
        }
        pRecord->m_bSelectedMark = FALSE;
        size_t lo = 0, hi = rows.size();
        while (lo < hi) {
            size_t mid = lo + (hi - lo) / 2;
            if (SortsBefore(pRecord, rows[mid]->m_pRecord))
                hi = mid;
            else
                lo = mid + 1;
        }
        rows.insert(rows.begin() + (std::ptrdiff_t)lo, pRow);
        pRow->m_nIndex = (int)lo;
        m_pRows->IndexesStaleFrom((int)lo + 1);
    }
    m_arrSortPlace.clear();

    m_nFocusedRow = -1;
    if (pFocusedRecord != nullptr && pFocusedRecord->GetRecords() == m_pRecords) {
        if (CXTPReportRow* pRow = fnOwnRow(pFocusedRecord))
            m_nFocusedRow = m_pRows->IndexOf(pRow);
    }
    if (rows.size() >= 2)
        m_nSelectionAnchor = -1;  // as the full sort does
    if ((int)rows.size() != m_pRecords->GetCount()) {
        // Not what the log says: build them all.
        m_bRowsInStep = FALSE;
        return FALSE;
    }
    return TRUE;
}

void CXTPReportControl::SortRows() {
    if (m_pSortColumn != nullptr && (m_pColumns->IndexOf(m_pSortColumn) < 0 || !m_pSortColumn->IsSortable()))
        m_pSortColumn = nullptr;
    auto& rows = m_pRows->m_arrRows;
    if (m_pSortColumn == nullptr || IsVirtualMode() || rows.size() < 2)
        return;
    CXTPReportColumn* pColumn = m_pSortColumn;
    BOOL bIncreasing = m_bSortIncreasing;
    CXTPReportRecord* pFocused = m_nFocusedRow >= 0 && m_nFocusedRow < (int)rows.size()
                                     ? rows[(size_t)m_nFocusedRow]->m_pRecord
                                     : nullptr;
    SortKeys keys;
    keys.reserve(rows.size());
    KeysInUse inUse(&keys);
    std::stable_sort(rows.begin(), rows.end(), [pColumn, bIncreasing](CXTPReportRow* a, CXTPReportRow* b) {
        int n = CompareByColumn(pColumn, a->m_pRecord, b->m_pRecord);
        return bIncreasing ? n < 0 : n > 0;
    });
    m_nFocusedRow = -1;
    for (size_t i = 0; i < rows.size(); i++) {
        rows[i]->m_nIndex = (int)i;
        if (pFocused != nullptr && rows[i]->m_pRecord == pFocused)
            m_nFocusedRow = (int)i;
    }
    m_nSelectionAnchor = -1;
}
