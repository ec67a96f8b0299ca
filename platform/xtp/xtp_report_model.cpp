// xtp_report_model.cpp - the report grid's model: items, records, the record
// collection (with virtual mode), columns, the header's hit tests and rows.
//
// Ownership: the collection owns its records, a record its items, the
// control its columns and rows. Rows only point at records; the pointer is
// cleared from either side when the row or the record dies, so a row never
// reaches a destroyed record.
#include "xtpreport.h"

#include <algorithm>
#include <cmath>

// Keeps the grid's data as records of items, and ties it to the screen: a column picks which item
// of a record a cell shows, a row maps a place on screen to a record, and an item draws itself and
// turns clicks into messages for the control's parent. Changes travel upward, from item to record
// and, through the record's collection, to the control. Records and rows carry their own index,
// which is checked when asked for and renumbered only from the first place that may be stale. In
// virtual mode the record list is empty and one shared record answers for every index.
IMPLEMENT_DYNAMIC(CXTPReportRecordItem, CCmdTarget)
IMPLEMENT_DYNAMIC(CXTPReportRecordItemText, CXTPReportRecordItem)
IMPLEMENT_DYNAMIC(CXTPReportRecordItemNumber, CXTPReportRecordItem)
IMPLEMENT_DYNAMIC(CXTPReportRecord, CCmdTarget)
IMPLEMENT_DYNAMIC(CXTPReportColumn, CCmdTarget)
IMPLEMENT_DYNAMIC(CXTPReportHeader, CCmdTarget)
IMPLEMENT_DYNAMIC(CXTPReportRow, CCmdTarget)

// ---------------------------------------------------------------------------
// Items

CXTPReportRecordItem::CXTPReportRecordItem() = default;

// The record must still be alive here, because the way to the control leads through it. Items of a
// record already detached from its collection die without the control being told.
CXTPReportRecordItem::~CXTPReportRecordItem() {
    if (m_pRecord != nullptr && m_pRecord->GetRecords() != nullptr) {
        CXTPReportControl* pControl = m_pRecord->GetRecords()->GetControl();
        if (pControl != nullptr)
            pControl->OnItemDestroyed(this);
    }
}

int CXTPReportRecordItem::GetIndex() const { return m_pRecord != nullptr ? m_pRecord->IndexOf(this) : -1; }

CString CXTPReportRecordItem::GetCaption(CXTPReportColumn* pColumn) {
    (void)pColumn;
    return m_strCaption;
}

// A null caption is stored as an empty one. For text and number items an empty caption brings back
// the caption made from their own value.
void CXTPReportRecordItem::SetCaption(LPCTSTR lpszCaption) {
    m_strCaption = lpszCaption != nullptr ? lpszCaption : "";
    NoteChanged();
}

// The change goes to the record, which counts it and passes it on to the control. An item not yet
// added to a record has nobody to tell.
void CXTPReportRecordItem::NoteChanged() {
    if (m_pRecord != nullptr)
        m_pRecord->NoteItemsChanged();
}

// The checkbox, if there is one, is drawn first and cuts its width off rcText, so the caption
// starts to the right of it. A caller that passes its own metrics must have painted the background
// already, since it is filled only when the metrics are missing.
int CXTPReportRecordItem::Draw(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs) {
    if (pDrawArgs == nullptr || pDrawArgs->pDC == nullptr || pDrawArgs->pControl == nullptr)
        return 0;
    CXTPReportControl* pControl = pDrawArgs->pControl;
    XTP_REPORTRECORDITEM_METRICS localMetrics;
    XTP_REPORTRECORDITEM_METRICS* pMetrics = pDrawArgs->pItemMetrics;
    if (pMetrics == nullptr) {
        // Called outside the kit's paint: prepare the metrics and the background here.
        pMetrics = &localMetrics;
        pControl->PrepareItemMetrics(pDrawArgs, pMetrics);
        pDrawArgs->pDC->FillSolidRect(&pDrawArgs->rcItem, pMetrics->clrBackground);
    }
    CRect rcText(pDrawArgs->rcItem);
    if (m_bHasCheckbox)
        DrawCheckBox(pDrawArgs, rcText);
    // The arguments are copied so that the caller's cell rectangle stays whole while the caption
    // gets the narrowed one.
    XTP_REPORTRECORDITEM_DRAWARGS textArgs = *pDrawArgs;
    textArgs.rcItem = rcText;
    pControl->GetPaintManager()->DrawItemCaption(&textArgs, pMetrics);
    return 0;
}

// Draws the box at the left of rcItem and moves rcItem.left past it for the caption. With left at
// 10 and a glyph 13 wide, the box spans 12 to 25 and the caption starts at 27.
void CXTPReportRecordItem::DrawCheckBox(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs, CRect& rcItem) {
    if (pDrawArgs == nullptr || pDrawArgs->pControl == nullptr)
        return;
    CXTPReportPaintManager* pPaintManager = pDrawArgs->pControl->GetPaintManager();
    BOOL bEnabled = IsEditable() && (pDrawArgs->pColumn == nullptr || pDrawArgs->pColumn->IsEditable());
    // Glyph 2 is an unchecked box and 3 a checked one; 4 and 5 are the same two when the item or
    // its column is not editable.
    int nGlyph = 2 + (m_bChecked ? 1 : 0) + (bEnabled ? 0 : 2);
    // This first call has no device context and serves to get the glyph's size, from which the
    // real rectangle is made for the second call.
    CSize szGlyph = pPaintManager->DrawGlyph(nullptr, rcItem, nGlyph);
    CRect rcGlyph(rcItem.left + 2, rcItem.top, rcItem.left + 2 + szGlyph.cx, rcItem.bottom);
    pPaintManager->DrawGlyph(pDrawArgs->pDC, rcGlyph, nGlyph);
    // Kept for OnClick, which tests the mouse point against the place where the box was last
    // drawn.
    m_rcGlyph = rcGlyph;
    rcItem.left = rcGlyph.right + 2;
}

// Asked before a click may toggle the checkbox. An override that returns FALSE stops the toggle,
// but the click message is still sent.
BOOL CXTPReportRecordItem::OnRequestEdit(XTP_REPORTRECORDITEM_CLICKARGS* pClickArgs) {
    (void)pClickArgs;
    return TRUE;
}

// A click on an editable checkbox sends two messages, first XTP_NM_REPORT_CHECKED with the new
// state already set, then NM_CLICK. A click elsewhere in the cell sends only NM_CLICK.
void CXTPReportRecordItem::OnClick(XTP_REPORTRECORDITEM_CLICKARGS* pClickArgs) {
    if (pClickArgs == nullptr || pClickArgs->pControl == nullptr)
        return;
    CXTPReportControl* pControl = pClickArgs->pControl;
    CPoint pt = pClickArgs->ptClient;
    if (m_bHasCheckbox && IsEditable() && (pClickArgs->pColumn == nullptr || pClickArgs->pColumn->IsEditable()) &&
        OnRequestEdit(pClickArgs)) {
        // One item draws every row in virtual mode: the box is where the
        // clicked cell is, not where the item was drawn last.
        if (pControl->IsVirtualMode()) {
            // Only top and bottom are taken from the clicked cell; left and right stay as last
            // drawn, since the box sits at the same place across the column in each row.
            m_rcGlyph.top = pClickArgs->rcItem.top;
            m_rcGlyph.bottom = pClickArgs->rcItem.bottom;
        }
        if (m_rcGlyph.PtInRect(pt) && pControl->IsAllowEdit()) {
            SetChecked(!IsChecked());
            pControl->RedrawControl();
            pControl->SendMessageToParent(pClickArgs->pRow, this, pClickArgs->pColumn, (UINT)XTP_NM_REPORT_CHECKED, &pt);
        }
    }
    pControl->SendMessageToParent(pClickArgs->pRow, this, pClickArgs->pColumn, (UINT)NM_CLICK, &pt);
}

void CXTPReportRecordItem::OnDblClick(XTP_REPORTRECORDITEM_CLICKARGS* pClickArgs) {
    if (pClickArgs == nullptr || pClickArgs->pControl == nullptr)
        return;
    CPoint pt = pClickArgs->ptClient;
    pClickArgs->pControl->SendMessageToParent(pClickArgs->pRow, this, pClickArgs->pColumn, (UINT)NM_DBLCLK, &pt);
}

void CXTPReportRecordItem::OnMouseMove(UINT nFlags, CPoint point) {
    (void)nFlags;
    (void)point;
}

CXTPReportRecordItemText::CXTPReportRecordItemText(LPCTSTR szText) : m_strText(szText != nullptr ? szText : "") {}

CXTPReportRecordItemText::~CXTPReportRecordItemText() = default;

// A caption set with SetCaption hides the item's own text for as long as it is not empty.
CString CXTPReportRecordItemText::GetCaption(CXTPReportColumn* pColumn) {
    (void)pColumn;
    return m_strCaption.IsEmpty() ? m_strText : m_strCaption;
}

CXTPReportRecordItemNumber::CXTPReportRecordItemNumber(double dValue) : m_dValue(dValue) {}

// The format is later given to CString::Format with the value as its one argument, so it must hold
// a single floating-point conversion such as %.2f. A null format counts as none.
CXTPReportRecordItemNumber::CXTPReportRecordItemNumber(double dValue, LPCTSTR strFormat)
    : m_dValue(dValue), m_strFormatString(strFormat != nullptr ? strFormat : "") {}

CXTPReportRecordItemNumber::~CXTPReportRecordItemNumber() = default;

CString CXTPReportRecordItemNumber::GetCaption(CXTPReportColumn* pColumn) {
    (void)pColumn;
    if (!m_strCaption.IsEmpty())
        return m_strCaption;
    // Without a format, whole numbers below 1e15 in size are written in full, because %g keeps six
    // significant digits: 1234567 gives "1234567" here, where %g would give "1.23457e+06". 2.5
    // falls through to %g and gives "2.5". Infinities and NaN are sorted out by isfinite before
    // floor is asked.
    CString str;
    if (!m_strFormatString.IsEmpty())
        str.Format(m_strFormatString, m_dValue);
    else if (std::isfinite(m_dValue) && m_dValue == std::floor(m_dValue) && std::fabs(m_dValue) < 1e15)
        str.Format("%.0f", m_dValue);
    else
        str.Format("%g", m_dValue);
    return str;
}

// ---------------------------------------------------------------------------
// Records

CXTPReportRecord::CXTPReportRecord() = default;

// The items go first, while the record they point back to still exists. After that the row, if it
// has one, loses its pointer to this record.
CXTPReportRecord::~CXTPReportRecord() {
    RemoveAll();
    if (m_pRow != nullptr)
        m_pRow->m_pRecord = nullptr;
}

// The record takes ownership and destroys the item in RemoveAll. The back pointer is set before
// the change is noted, so whoever is told finds the item complete and in the list.
CXTPReportRecordItem* CXTPReportRecord::AddItem(CXTPReportRecordItem* pItem) {
    if (pItem == nullptr)
        return nullptr;
    pItem->m_pRecord = this;
    m_arrItems.push_back(pItem);
    NoteItemsChanged();
    return pItem;
}

CXTPReportRecordItem* CXTPReportRecord::GetItem(int nIndex) const {
    if (nIndex < 0 || nIndex >= (int)m_arrItems.size())
        return nullptr;
    return m_arrItems[(size_t)nIndex];
}

// The column's item index, not its position on screen, selects the item, so moving columns leaves
// records untouched. A record with fewer items than the index asks for gives null.
CXTPReportRecordItem* CXTPReportRecord::GetItem(CXTPReportColumn* pColumn) const {
    return pColumn != nullptr ? GetItem(pColumn->GetItemIndex()) : nullptr;
}

int CXTPReportRecord::IndexOf(const CXTPReportRecordItem* pItem) const {
    for (size_t i = 0; i < m_arrItems.size(); i++)
        if (m_arrItems[i] == pItem)
            return (int)i;
    return -1;
}

void CXTPReportRecord::RemoveAll() {
    // Items are taken out of the list before they are destroyed, so that an
    // item's destructor never sees itself in a half-emptied record.
    std::vector<CXTPReportRecordItem*> items;
    items.swap(m_arrItems);
    NoteItemsChanged();
    for (CXTPReportRecordItem* pItem : items)
        delete pItem;
}

// The version goes up on each change, with or without a control. The control is not told in
// virtual mode, where the one record stands for all the rows rather than for one whose layout
// could be refreshed.
void CXTPReportRecord::NoteItemsChanged() {
    m_nItemsVersion++;
    if (m_pRecords != nullptr && !m_pRecords->IsVirtualMode() && m_pRecords->GetControl() != nullptr)
        m_pRecords->GetControl()->OnRecordItemsChanged(this);
}

// A virtual record is not in the list, so a search could not find it; the index it carries is
// returned as it is. SetVirtualMode starts it at -1.
int CXTPReportRecord::GetIndex() const {
    if (m_pRecords == nullptr || m_pRecords->IsVirtualMode())
        return m_nIndex;
    return m_pRecords->IndexOf(this);
}

void CXTPReportRecord::GetItemMetrics(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs, XTP_REPORTRECORDITEM_METRICS* pItemMetrics) {
    (void)pDrawArgs;
    (void)pItemMetrics;
}

BOOL CXTPReportRecord::IsFiltered() const { return FALSE; }

void CXTPReportRecord::DoPropExchange(CXTPPropExchange* pPX) { (void)pPX; }

// ---------------------------------------------------------------------------
// The record collection

CXTPReportRecords::CXTPReportRecords(CXTPReportControl* pControl) : m_pControl(pControl) {}

CXTPReportRecords::~CXTPReportRecords() {
    // The control is going away: nobody is to be told.
    m_pControl = nullptr;
    RemoveAll();
}

int CXTPReportRecords::GetCount() const { return m_bVirtual ? m_nVirtualCount : (int)m_arrRecords.size(); }

// In virtual mode each index below the virtual count gives the same record, so the caller has to
// keep the index if it matters which row is meant.
CXTPReportRecord* CXTPReportRecords::GetAt(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCount())
        return nullptr;
    return m_bVirtual ? m_pVirtualRecord : m_arrRecords[(size_t)nIndex];
}

int CXTPReportRecords::IndexOf(const CXTPReportRecord* pRecord) const {
    // A record is in the list once: the index it carries is right when the
    // list holds it there.
    int nIndex = pRecord->m_nIndex;
    if (nIndex >= 0 && nIndex < (int)m_arrRecords.size() && m_arrRecords[(size_t)nIndex] == pRecord)
        return nIndex;
    // Records below m_nIndexedBelow already carry the right index, so numbering resumes there and
    // runs to the end. Many lookups after one change thus cost a single pass. A record taken out
    // of the list carries -1 and gets that back.
    for (size_t i = (size_t)m_nIndexedBelow; i < m_arrRecords.size(); i++)
        m_arrRecords[i]->m_nIndex = (int)i;
    m_nIndexedBelow = (int)m_arrRecords.size();
    return pRecord->m_nIndex;
}

// The control hears of the record before the delete, while it can still read it and drop its
// pointers to it.
void CXTPReportRecords::Release(CXTPReportRecord* pRecord) {
    if (pRecord == nullptr)
        return;
    if (m_pControl != nullptr)
        m_pControl->OnRecordRemoved(pRecord);
    delete pRecord;
}

// In virtual mode the list is empty, so the index passed on is 0, and InsertAt leaves virtual mode
// before it inserts.
CXTPReportRecord* CXTPReportRecords::Add(CXTPReportRecord* pRecord) {
    if (pRecord == nullptr)
        return nullptr;
    InsertAt((int)m_arrRecords.size(), pRecord);
    return pRecord;
}

// Takes ownership of the record. Inserting a real record ends virtual mode and drops the virtual
// record. The control is told last, when list, order and index agree.
void CXTPReportRecords::InsertAt(int nIndex, CXTPReportRecord* pRecord) {
    if (pRecord == nullptr)
        return;
    if (m_bVirtual)
        SetVirtualMode(nullptr, 0);
    int nOldCount = (int)m_arrRecords.size();
    // An index out of range is moved to the nearest end: with three records, -1 inserts at 0 and
    // 10 appends at 3.
    nIndex = std::clamp(nIndex, 0, nOldCount);
    pRecord->m_pRecords = this;
    pRecord->m_nIndex = nIndex;
    m_arrRecords.insert(m_arrRecords.begin() + nIndex, pRecord);
    SetOrderAt(nIndex);
    m_nChanges++;
    if (nIndex == nOldCount && m_nIndexedBelow == nOldCount)
        m_nIndexedBelow = nOldCount + 1;  // appended: every index still holds
    else
        IndexesStaleFrom(nIndex);
    if (m_pControl != nullptr)
        m_pControl->OnRecordInserted(nIndex, pRecord);
}

namespace {
// Orders of records inserted at either end step by this much; an insert
// between two records takes the middle of their orders. Orders stay within
// +-kOrderBound, far from overflowing the sums below.
const int64_t kOrderStep = (int64_t)1 << 32;
const int64_t kOrderBound = (int64_t)1 << 62;
}  // namespace

// Gives the record just inserted an order between those of its neighbours, so that orders rise
// along the list and two records can be compared by order without knowing their indexes. The
// neighbours keep theirs unless there is no room. Between 0 and 2^32 the new order is 2^31;
// inserting again and again right after the first record halves the gap each time, until after 32
// inserts it is 1 and the orders have to be spread. A gap of 2 is the least that works, as the
// middle of a gap of 1 is the lower neighbour's own order.
void CXTPReportRecords::SetOrderAt(int nIndex) {
    size_t n = m_arrRecords.size();
    size_t i = (size_t)nIndex;
    CXTPReportRecord* pRecord = m_arrRecords[i];
    BOOL bPrev = i > 0, bNext = i + 1 < n;
    int64_t nPrev = bPrev ? m_arrRecords[i - 1]->m_nOrder : 0;
    int64_t nNext = bNext ? m_arrRecords[i + 1]->m_nOrder : 0;
    if (!bPrev && !bNext)
        pRecord->m_nOrder = 0;
    else if (!bPrev && nNext - kOrderStep > -kOrderBound)
        pRecord->m_nOrder = nNext - kOrderStep;
    else if (!bNext && nPrev + kOrderStep < kOrderBound)
        pRecord->m_nOrder = nPrev + kOrderStep;
    else if (bPrev && bNext && nNext - nPrev >= 2)
        pRecord->m_nOrder = nPrev + (nNext - nPrev) / 2;
    else
        SpreadOrdersAround(nIndex);
}

// No room for an order at the index: the records of a window around it are
// given orders evenly spread between the orders just outside the window,
// the window doubling until the room there is at least the square of the
// records in it (so that the next inserts at the same place find room
// between again for a while); with the whole collection in the window,
// every record is numbered afresh.
void CXTPReportRecords::SpreadOrdersAround(int nIndex) {
    // The window is [lo, hi) and includes the new record, whose own order is not read but
    // overwritten. With 1000 records and nIndex 100, the first window is 84 to 116, 33 records,
    // and needs a step of at least 33, so a gap of at least 34 * 33 = 1122 between the orders of
    // records 83 and 117. If that fails, the next window has 65 records.
    int64_t n = (int64_t)m_arrRecords.size();
    for (int64_t w = 16;; w *= 2) {
        int64_t lo = std::max<int64_t>(0, nIndex - w), hi = std::min<int64_t>(n, nIndex + w + 1);
        int64_t nCount = hi - lo;
        if (lo == 0 && hi == n) {
            // Numbering is centred on zero to leave the same room at both ends: three records get
            // -kOrderStep, 0 and kOrderStep. This case needs no gap, so the doubling ends here at
            // the latest.
            for (int64_t i = 0; i < n; i++)
                m_arrRecords[(size_t)i]->m_nOrder = (i - n / 2) * kOrderStep;
            return;
        }
        // One side of the window may be the end of the collection, where
        // there is room at a step per record.
        int64_t nLow, nHigh;
        // The case lo == 0 with hi == n has returned above, so record hi exists here, and in the
        // last branch both outer neighbours do.
        if (lo == 0) {
            nHigh = m_arrRecords[(size_t)hi]->m_nOrder;
            nLow = nHigh - (nCount + 1) * kOrderStep;
        } else if (hi == n) {
            nLow = m_arrRecords[(size_t)lo - 1]->m_nOrder;
            nHigh = nLow + (nCount + 1) * kOrderStep;
        } else {
            nLow = m_arrRecords[(size_t)lo - 1]->m_nOrder;
            nHigh = m_arrRecords[(size_t)hi]->m_nOrder;
        }
        if (nLow <= -kOrderBound || nHigh >= kOrderBound)
            continue;  // too near the bound: a wider window, at last the whole collection
        // nCount records make nCount + 1 gaps. The last order is nLow + nCount * nStep, which
        // stays below nHigh even when the division leaves a remainder.
        int64_t nStep = (nHigh - nLow) / (nCount + 1);
        if (nStep < std::max<int64_t>(nCount, 2))
            continue;
        for (int64_t i = 0; i < nCount; i++)
            m_arrRecords[(size_t)(lo + i)]->m_nOrder = nLow + (i + 1) * nStep;
        return;
    }
}

// Hands the record over to the caller, who now owns it. It is detached before the control is told,
// so the control sees the shortened list and gets the old index separately. Gives null in virtual
// mode or for an index out of range, and then nothing has changed.
CXTPReportRecord* CXTPReportRecords::TakeAt(int nIndex) {
    if (m_bVirtual || nIndex < 0 || nIndex >= (int)m_arrRecords.size())
        return nullptr;
    CXTPReportRecord* pRecord = m_arrRecords[(size_t)nIndex];
    m_arrRecords.erase(m_arrRecords.begin() + nIndex);
    m_nChanges++;
    IndexesStaleFrom(nIndex);
    pRecord->m_pRecords = nullptr;
    pRecord->m_nIndex = -1;
    if (m_pControl != nullptr) {
        m_pControl->OnRecordTaken(nIndex);
        m_pControl->OnRecordRemoved(pRecord);
    }
    return pRecord;
}

void CXTPReportRecords::RemoveAt(int nIndex) {
    CXTPReportRecord* pRecord = TakeAt(nIndex);
    if (pRecord != nullptr)
        delete pRecord;
}

// Accepts indexes in any order, with duplicates and values out of range; all of them refer to the
// list as it is before the call.
void CXTPReportRecords::RemoveAt(const std::vector<int>& aryGiven) {
    if (m_bVirtual || aryGiven.empty())
        return;
    int nCount = (int)m_arrRecords.size();
    std::vector<int> aryIndexes;
    aryIndexes.reserve(aryGiven.size());
    for (int nIndex : aryGiven)
        if (nIndex >= 0 && nIndex < nCount)
            aryIndexes.push_back(nIndex);
    if (!std::is_sorted(aryIndexes.begin(), aryIndexes.end()))
        std::sort(aryIndexes.begin(), aryIndexes.end());
    aryIndexes.erase(std::unique(aryIndexes.begin(), aryIndexes.end()), aryIndexes.end());
    if (aryIndexes.empty())
        return;
    // The kept records move down over the taken ones in one pass.
    std::vector<CXTPReportRecord*> aryTaken;
    aryTaken.reserve(aryIndexes.size());
    size_t nNext = 0;
    // Records before the first taken index do not move, so the pass starts there. With A B C D E
    // and indexes 3, 1, 3 the sorted list is 1, 3: B is taken, C moves to 1, D is taken, E moves
    // to 2, and the list is cut to three.
    size_t nOut = (size_t)aryIndexes[0];
    for (size_t i = nOut; i < (size_t)nCount; i++) {
        if (nNext < aryIndexes.size() && (size_t)aryIndexes[nNext] == i) {
            aryTaken.push_back(m_arrRecords[i]);
            nNext++;
        } else {
            m_arrRecords[nOut++] = m_arrRecords[i];
        }
    }
    m_arrRecords.resize(nOut);
    IndexesStaleFrom(aryIndexes[0]);
    // The control is told from the highest index down, so each number is still right when it hears
    // it: taking 3 does not shift 1. Going upward, the later indexes would have to be corrected
    // for the records already reported.
    for (size_t i = aryTaken.size(); i-- > 0;) {
        CXTPReportRecord* pRecord = aryTaken[i];
        m_nChanges++;
        pRecord->m_pRecords = nullptr;
        pRecord->m_nIndex = -1;
        if (m_pControl != nullptr) {
            m_pControl->OnRecordTaken(aryIndexes[i]);
            m_pControl->OnRecordRemoved(pRecord);
        }
        delete pRecord;
    }
}

// The control is told first, while the records still exist. The list is then swapped out, so
// anything called during the deletes finds an empty collection and not half-deleted records.
// Virtual mode ends here too.
void CXTPReportRecords::RemoveAll() {
    m_nChanges++;
    if (m_pControl != nullptr)
        m_pControl->OnRecordsReplaced();
    decltype(m_arrRecords) records;
    records.swap(m_arrRecords);
    m_nIndexedBelow = 0;
    for (CXTPReportRecord* pRecord : records) {
        // Detached before Release, so that the destructors of the record and its items find no way
        // back to the control for each item.
        pRecord->m_pRecords = nullptr;
        pRecord->m_nIndex = -1;
        Release(pRecord);
    }
    CXTPReportRecord* pVirtual = m_pVirtualRecord;
    m_pVirtualRecord = nullptr;
    m_bVirtual = FALSE;
    m_nVirtualCount = 0;
    Release(pVirtual);
}

void CXTPReportRecords::SetVirtualMode(CXTPReportRecord* pVirtualRecord, int nCount) {
    // Virtual rows stand for indexes only: the rows stay in step with a new
    // count, but records that are dropped take their rows with them.
    m_nChanges++;
    // With an empty list, as when only the virtual count changes, this notice is left out and the
    // rows are not dropped.
    if (m_pControl != nullptr && !m_arrRecords.empty())
        m_pControl->OnRecordsReplaced();
    CXTPReportRecord* pOld = m_pVirtualRecord;
    m_pVirtualRecord = nullptr;
    m_bVirtual = FALSE;
    m_nVirtualCount = 0;
    decltype(m_arrRecords) records;
    records.swap(m_arrRecords);
    m_nIndexedBelow = 0;
    for (CXTPReportRecord* pRecord : records) {
        pRecord->m_pRecords = nullptr;
        pRecord->m_nIndex = -1;
        Release(pRecord);
    }
    // The same record may be passed again to change the count; it must then outlive this call. A
    // different one is released, and so is the old one when null is passed to leave virtual mode.
    if (pOld != pVirtualRecord)
        Release(pOld);
    if (pVirtualRecord != nullptr) {
        pVirtualRecord->m_pRecords = this;
        pVirtualRecord->m_nIndex = -1;
        m_pVirtualRecord = pVirtualRecord;
        m_bVirtual = TRUE;
        // A negative count is treated as no rows.
        m_nVirtualCount = std::max(nCount, 0);
    }
}

// ---------------------------------------------------------------------------
// Columns

CXTPReportColumn::CXTPReportColumn(int nItemIndex, LPCTSTR strCaption, int nWidth, BOOL bAutoSize, int nIconID,
                                   BOOL bSortable, BOOL bVisible)
    : m_nItemIndex(nItemIndex),
      m_strCaption(strCaption != nullptr ? strCaption : ""),
      m_nWidth(std::max(nWidth, 0)),
      m_bAutoSize(bAutoSize),
      m_nIconID(nIconID),
      m_bSortable(bSortable),
      m_bVisible(bVisible) {
    // A column created narrower than the starting minimum lowers that minimum to its own width.
    // With a minimum of 10 and a width of 4, the minimum becomes 4; left at 10, the next
    // SetWidth(4) would widen the column.
    m_nMinWidth = std::min(m_nMinWidth, m_nWidth);
}

CXTPReportColumn::~CXTPReportColumn() = default;

// Returns the width before the call. A width below the minimum is raised to it, and the control is
// told only if the result differs from the old width.
int CXTPReportColumn::SetWidth(int nWidth) {
    int nOld = m_nWidth;
    m_nWidth = std::max(nWidth, m_nMinWidth);
    if (m_nWidth != nOld && m_pControl != nullptr)
        m_pControl->OnColumnsChanged();
    return nOld;
}

// A negative draw width means that none has been assigned, and the column's own width stands in
// for it.
int CXTPReportColumn::GetDrawWidth() const { return m_nDrawWidth >= 0 ? m_nDrawWidth : m_nWidth; }

// Raising the minimum above the present width widens the column through SetWidth, which also tells
// the control. Returns the old minimum.
int CXTPReportColumn::SetMinWidth(int nMinWidth) {
    int nOld = m_nMinWidth;
    m_nMinWidth = std::max(nMinWidth, 0);
    if (m_nWidth < m_nMinWidth)
        SetWidth(m_nMinWidth);
    return nOld;
}

void CXTPReportColumn::SetVisible(BOOL bVisible) {
    // Brought to TRUE or FALSE so that another nonzero value does not count as a change in the
    // comparison below.
    bVisible = bVisible ? TRUE : FALSE;
    if (m_bVisible == bVisible)
        return;
    m_bVisible = bVisible;
    if (m_pControl != nullptr)
        m_pControl->OnColumnsChanged();
}

void CXTPReportColumn::SetAlignment(int nAlignment) {
    if (m_nAlignment == nAlignment)
        return;
    m_nAlignment = nAlignment;  // word-break changes row heights
    if (m_pControl != nullptr)
        m_pControl->OnColumnsChanged();
}

void CXTPReportColumn::SetHeaderAlignment(int nAlignment) {
    m_nHeaderAlignment = nAlignment;
    if (m_pControl != nullptr)
        m_pControl->RedrawControl();
}

void CXTPReportColumn::SetHeaderIndent(int nIndent) {
    m_nHeaderIndent = std::max(nIndent, 0);
    if (m_pControl != nullptr)
        m_pControl->RedrawControl();
}

int CXTPReportColumn::GetIndex() const {
    return m_pControl != nullptr ? m_pControl->GetColumns()->IndexOf(this) : -1;
}

CXTPReportColumns::CXTPReportColumns(CXTPReportControl* pControl) : m_pControl(pControl) {}

// With the pointer cleared, Clear deletes the columns without calling a control that is being
// destroyed.
CXTPReportColumns::~CXTPReportColumns() {
    m_pControl = nullptr;
    Clear();
}

void CXTPReportColumns::Add(CXTPReportColumn* pColumn) {
    if (pColumn == nullptr)
        return;
    pColumn->m_pControl = m_pControl;
    m_arrColumns.push_back(pColumn);
    if (m_pControl != nullptr)
        m_pControl->OnColumnsChanged();
}

// The control is told between emptying the list and deleting the columns: it finds no columns to
// lay out, while pointers it still holds are valid and can be dropped.
void CXTPReportColumns::Clear() {
    std::vector<CXTPReportColumn*> columns;
    columns.swap(m_arrColumns);
    if (m_pControl != nullptr)
        m_pControl->OnColumnsChanged();
    for (CXTPReportColumn* pColumn : columns)
        delete pColumn;
}

CXTPReportColumn* CXTPReportColumns::GetAt(int nIndex) const {
    if (nIndex < 0 || nIndex >= (int)m_arrColumns.size())
        return nullptr;
    return m_arrColumns[(size_t)nIndex];
}

// Searches by the item index in the record, not by position. If several columns show the same
// item, the first in the present order is found.
CXTPReportColumn* CXTPReportColumns::Find(int nItemIndex) const {
    for (CXTPReportColumn* pColumn : m_arrColumns)
        if (pColumn->GetItemIndex() == nItemIndex)
            return pColumn;
    return nullptr;
}

int CXTPReportColumns::IndexOf(const CXTPReportColumn* pColumn) const {
    for (size_t i = 0; i < m_arrColumns.size(); i++)
        if (m_arrColumns[i] == pColumn)
            return (int)i;
    return -1;
}

int CXTPReportColumns::GetVisibleColumnsCount() const {
    int n = 0;
    for (CXTPReportColumn* pColumn : m_arrColumns)
        if (pColumn->IsVisible())
            n++;
    return n;
}

// nNewIndex is the position the column has afterwards, as it is inserted once it has been taken
// out. With A B C D, moving 0 to 2 gives B C A D, and moving 3 to 0 gives D A B C. An index out of
// range changes nothing.
void CXTPReportColumns::ChangeColumnOrder(int nNewIndex, int nOldIndex) {
    int n = (int)m_arrColumns.size();
    if (nOldIndex < 0 || nOldIndex >= n || nNewIndex < 0 || nNewIndex >= n || nNewIndex == nOldIndex)
        return;
    CXTPReportColumn* pColumn = m_arrColumns[(size_t)nOldIndex];
    m_arrColumns.erase(m_arrColumns.begin() + nOldIndex);
    m_arrColumns.insert(m_arrColumns.begin() + nNewIndex, pColumn);
    if (m_pControl != nullptr)
        m_pControl->OnColumnsChanged();
}

// ---------------------------------------------------------------------------
// Header

CXTPReportHeader::CXTPReportHeader(CXTPReportControl* pControl, CXTPReportColumns* pColumns)
    : m_pControl(pControl), m_pColumns(pColumns) {}

CXTPReportHeader::~CXTPReportHeader() = default;

void CXTPReportHeader::SetAutoColumnSizing(BOOL bAutoColumnSizing) {
    bAutoColumnSizing = bAutoColumnSizing ? TRUE : FALSE;
    if (m_bAutoColumnSizing == bAutoColumnSizing)
        return;
    m_bAutoColumnSizing = bAutoColumnSizing;
    m_pControl->OnColumnsChanged();
}

CRect CXTPReportHeader::GetRect() const { return m_pControl->GetHeaderRectangle(); }

// ColumnAtX looks at x alone, so the header rectangle has to be tested first.
CXTPReportColumn* CXTPReportHeader::HitTest(CPoint ptPoint) const {
    CRect rcHeader = GetRect();
    if (!rcHeader.PtInRect(ptPoint))
        return nullptr;
    return m_pControl->ColumnAtX(ptPoint.x);
}

// Finds the column whose right edge is within three pixels of the point: a column from 100 to 150
// is hit from 147 to 153. Only the height is checked against the header, so an edge at the
// header's border can be grabbed from just outside it.
CXTPReportColumn* CXTPReportHeader::HitTestResize(CPoint ptPoint) const {
    const int kTolerance = 3;
    CRect rcHeader = GetRect();
    if (!m_bAllowColumnResize || ptPoint.y < rcHeader.top || ptPoint.y >= rcHeader.bottom)
        return nullptr;
    CXTPReportColumn* pFound = nullptr;
    for (int i = 0; i < m_pColumns->GetCount(); i++) {
        CXTPReportColumn* pColumn = m_pColumns->GetAt(i);
        int nLeft = 0, nWidth = 0;
        if (!m_pControl->GetColumnExtent(pColumn, &nLeft, &nWidth))
            continue;
        int nRight = nLeft + nWidth;
        // An edge scrolled under the frozen columns cannot be grabbed.
        if (i >= m_pControl->GetFreezeColumnsCount() && nRight < m_pControl->GetFrozenColumnsWidth())
            continue;
        if (ptPoint.x >= nRight - kTolerance && ptPoint.x <= nRight + kTolerance)
            pFound = pColumn;  // the last one wins: a column dragged to zero width can grow again
    }
    return pFound;
}

// ---------------------------------------------------------------------------
// Rows

CXTPReportRow::CXTPReportRow() = default;

// The record's pointer is cleared only if it still names this row, because the record may have
// been given to another row since.
CXTPReportRow::~CXTPReportRow() {
    if (m_pRecord != nullptr && m_pRecord->m_pRow == this)
        m_pRecord->m_pRow = nullptr;
}

// A negative index marks a row without a position and is returned as it is. Otherwise the
// control's rows check the number and correct it if rows have moved.
int CXTPReportRow::GetIndex() const {
    if (m_nIndex < 0 || m_pControl == nullptr)
        return m_nIndex;
    return m_pControl->m_pRows->IndexOf(this);
}

// The test for nIndex >= 0 keeps a row without a position from matching a focused index of -1.
BOOL CXTPReportRow::IsFocused() const {
    int nIndex = GetIndex();
    return m_pControl != nullptr && nIndex >= 0 && m_pControl->GetFocusedRowIndex() == nIndex;
}

void CXTPReportRow::SetSelected(BOOL bSelected) {
    bSelected = bSelected ? TRUE : FALSE;
    if (m_bSelected == bSelected)
        return;
    m_bSelected = bSelected;
    if (m_pControl != nullptr)
        m_pControl->RedrawControl();
}

// In virtual mode a row is only an index: the shared record comes from the collection, or null if
// the index is past the virtual count.
CXTPReportRecord* CXTPReportRow::GetRecord() const {
    if (m_pControl != nullptr && m_pControl->IsVirtualMode())
        return m_pControl->GetRecords()->GetAt(GetIndex());
    return m_pRecord;
}

// Gives the item under the point, or null where there is no column or no item. On a miss *ppColumn
// is null, but *pRectItem keeps what the caller had in it.
CXTPReportRecordItem* CXTPReportRow::HitTest(CPoint pt, CRect* pRectItem, CXTPReportColumn** ppColumn) const {
    if (ppColumn != nullptr)
        *ppColumn = nullptr;
    if (m_pControl == nullptr)
        return nullptr;
    // The row's rectangle is read next, so a pending layout has to be done first. The report area
    // is tested as well, since a row may reach beyond its edge.
    m_pControl->EnsureLayout();
    if (!m_rcRow.PtInRect(pt) || !m_pControl->GetReportRectangle().PtInRect(pt))
        return nullptr;
    CXTPReportColumn* pColumn = m_pControl->ColumnAtX(pt.x);
    if (pColumn == nullptr)
        return nullptr;
    CXTPReportRecord* pRecord = GetRecord();
    CXTPReportRecordItem* pItem = pRecord != nullptr ? pRecord->GetItem(pColumn) : nullptr;
    if (pItem == nullptr)
        return nullptr;
    if (ppColumn != nullptr)
        *ppColumn = pColumn;
    if (pRectItem != nullptr)
        *pRectItem = GetItemRect(pColumn);
    return pItem;
}

// A row whose rectangle is empty, or a column without an extent, gives an empty rectangle.
CRect CXTPReportRow::GetItemRect(CXTPReportColumn* pColumn) const {
    int nLeft = 0, nWidth = 0;
    if (m_pControl == nullptr || m_rcRow.IsRectEmpty() || !m_pControl->GetColumnExtent(pColumn, &nLeft, &nWidth))
        return CRect(0, 0, 0, 0);
    return m_pControl->CellRect(m_rcRow, nLeft, nWidth);
}

int CXTPReportRow::GetHeight() {
    if (m_pControl == nullptr)
        return 0;
    return m_pControl->RowHeight(GetIndex());
}

CXTPReportRows::CXTPReportRows(BOOL bOwnsRows) : m_bOwnsRows(bOwnsRows) {}

CXTPReportRows::~CXTPReportRows() { Clear(); }

CXTPReportRow* CXTPReportRows::GetAt(int nIndex) const {
    if (nIndex < 0 || nIndex >= (int)m_arrRows.size())
        return nullptr;
    // A row of the control's rows handed out by its position carries it
    // from then on (the record's metrics of a row measured or drawn ask it).
    CXTPReportRow* pRow = m_arrRows[(size_t)nIndex];
    if (pRow->m_pControl != nullptr && pRow->m_pControl->GetRows() == this)
        pRow->m_nIndex = nIndex;
    return pRow;
}

int CXTPReportRows::IndexOf(const CXTPReportRow* pRow) const {
    // A row is in the list once: the position it carries is right when the
    // list holds it there.
    int nIndex = pRow->m_nIndex;
    if (nIndex >= 0 && nIndex < (int)m_arrRows.size() && m_arrRows[(size_t)nIndex] == pRow)
        return nIndex;
    // Numbers only as far as the row sought, unlike the records' version. With m_nIndexedBelow at
    // 3 and the row at 5, rows 3 to 5 are numbered and the mark moves to 6. A row not in the list
    // costs one pass to the end and gives -1.
    for (size_t i = (size_t)m_nIndexedBelow; i < m_arrRows.size(); i++) {
        m_arrRows[i]->m_nIndex = (int)i;
        if (m_arrRows[i] == pRow) {
            m_nIndexedBelow = (int)i + 1;
            return (int)i;
        }
    }
    m_nIndexedBelow = (int)m_arrRows.size();
    return -1;
}

void CXTPReportRows::Clear() {
    m_nIndexedBelow = 0;
    if (!m_bOwnsRows) {
        m_arrRows.clear();  // the rows on screen: laid out again at once, into the same storage
        return;
    }
    // The list is emptied before the rows are deleted, so it holds no dead row while their
    // destructors run.
    decltype(m_arrRows) rows;
    rows.swap(m_arrRows);
    if (!m_bOwnsRows)
        return;
    // Rows come either singly from new or together in m_pBlock. Those in the block must not be
    // deleted one by one; delete[] below destroys them all, and has to come after this loop, which
    // still asks InBlock.
    for (CXTPReportRow* pRow : rows)
        if (!InBlock(pRow))
            delete pRow;
    delete[] m_pBlock;
    m_pBlock = nullptr;
    m_nBlock = 0;
}
