// xtp_report_sort.cpp - sorting the report grid's rows by a column.
//
//   captions ......... XTPCompareCaptions: numbers, dates and times, text
//   items ............ CXTPReportRecordItem::Compare, the number item's
//   control .......... SetSortColumn, SortRows (run by Populate), the header
//                      click that sets or reverses the sort
//
// Call flow: a click on a sortable column's header -> OnHeaderClickSort ->
// SetSortColumn (the same column again: the other direction) -> Populate,
// which builds the rows in record order and then SortRows: a stable sort of
// the rows by the items of the sort column, so rows whose items compare
// equal keep their record order, and a record added while a sort is set
// lands in its sorted place at the next Populate.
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
    std::unordered_map<const CXTPReportRecordItem*, CaptionKey> keys;
    keys.reserve(rows.size());
    struct KeysInUse {
        explicit KeysInUse(std::unordered_map<const CXTPReportRecordItem*, CaptionKey>* p) { g_pSortKeys = p; }
        ~KeysInUse() { g_pSortKeys = nullptr; }
    } inUse(&keys);
    std::stable_sort(rows.begin(), rows.end(), [pColumn, bIncreasing](CXTPReportRow* a, CXTPReportRow* b) {
        CXTPReportRecordItem* pA = a->m_pRecord != nullptr ? a->m_pRecord->GetItem(pColumn) : nullptr;
        CXTPReportRecordItem* pB = b->m_pRecord != nullptr ? b->m_pRecord->GetItem(pColumn) : nullptr;
        int n;
        if (pA != nullptr)
            n = pA->Compare(pColumn, pB);
        else
            n = pB != nullptr ? -pB->Compare(pColumn, nullptr) : 0;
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
