// xtp_report_control.cpp - the report grid window.
//
// Index
//   window class and creation ........ XTPRegisterReportControlClass, constructor, Create
//   model ............................ AddRecord, AddColumn, SetVirtualMode, Populate
//   layout ........................... UpdateColumnWidths, GetColumnExtent, ColumnAtX,
//                                      RowHeight, LayoutScreenRows, TopForBottom
//   scrolling ........................ AdjustScrollBars, SetTopRow, EnsureVisible,
//                                      OnVScroll, OnHScroll, OnMouseWheel
//   focus and selection .............. SetFocusedRow, ApplySelection, CanChangeFocus
//   paint ............................ OnPaint, OnDraw, DrawRows, DrawRow, DrawHeader,
//                                      PrepareItemMetrics
//   hit test ......................... HitTest (row), CXTPReportRow::HitTest (item),
//                                      CXTPReportHeader::HitTest (column)
//   input ............................ OnLButtonDown / Up, OnMouseMove, OnKeyDown
//   notifications .................... SendMessageToParent, SendNotifyMessage
//
// Call flow
//   Populate brings the rows in step with the records, keeps focus and
//   selection with their records, then AdjustScrollBars and a redraw. Rows
//   that the last Populate built one per record are updated by the records'
//   logged inserts and removals (PopulateByChanges: the work follows what
//   changed, and a Populate after no change builds nothing). Rows sorted by
//   a column are brought up to date the same way (PopulateSortedByChanges,
//   xtp_report_sort.cpp): the rows of records that left are removed, and the
//   rows of records inserted or whose items changed are put where the sort
//   puts them. Otherwise (the first Populate, the records replaced, a record
//   filtered, another sort column or direction, too many changes) every row
//   is built again (linear in the records) and sorted. Layout and row heights wait
//   for the paint, which measures only the rows it shows. A row keeps its
//   measured height across Populate while its record's items are as they
//   were (CXTPReportRecord::m_nItemsVersion) and the text font and the
//   columns are too (CheckHeightInputs); keeping the last row in view after
//   a push thus measures the new row, not a screen of rows.
//   Paint: EnsureLayout lays out the rows from the top row down to the bottom
//   of the client area (measuring only those rows), then each screen row is
//   drawn cell by cell: PrepareItemMetrics (the record's GetItemMetrics), the
//   cell's background, the item's Draw; then the grid lines, the focus frame
//   and the header on top.
//   Button-down on a row: focus and selection move to it first, then the
//   press is tracked (capture). Button-up on the same item of the same row
//   calls the item's OnClick. Button-down on the header either starts a
//   resize (near a column's right edge) or a header click, which reaches the
//   parent as NM_CLICK with the column and the point on button-up.
#include "xtpreport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

IMPLEMENT_DYNAMIC(CXTPReportControl, CWnd)

BEGIN_MESSAGE_MAP(CXTPReportControl, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    ON_WM_VSCROLL()
    ON_WM_HSCROLL()
    ON_WM_GETDLGCODE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_CAPTURECHANGED()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_SETCURSOR()
    ON_WM_TIMER()
    ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

namespace {
const int kWheelRows = 3;         // rows per wheel notch
const int kLineScrollPixels = 20; // horizontal line scroll
const int kDragThreshold = 4;     // pixels before a header press becomes a drag
}  // namespace

// ---------------------------------------------------------------------------
// Window class and creation

BOOL XTPRegisterReportControlClass() {
    static BOOL s_bRegistered = FALSE;
    if (s_bRegistered)
        return TRUE;
    WNDCLASS wc;
    std::memset(&wc, 0, sizeof(wc));
    // A global class: dialog templates of any module create it. Its window
    // procedure is the default one until a control object subclasses it.
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = VtInstanceFromAddress((const void*)&XTPRegisterReportControlClass);
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = XTPREPORTCTRL_CLASSNAME;
    if (::RegisterClass(&wc) == 0) {
        WNDCLASS existing;
        if (!::GetClassInfo(nullptr, XTPREPORTCTRL_CLASSNAME, &existing))
            return FALSE;
    }
    s_bRegistered = TRUE;
    return TRUE;
}

namespace {
// Registered when the library loads, so that dialog templates can create
// grids before any control object exists.
struct ReportClassLoader {
    ReportClassLoader() { XTPRegisterReportControlClass(); }
} s_reportClassLoader;
}  // namespace

CXTPReportControl::CXTPReportControl() {
    XTPRegisterReportControlClass();
    m_pRecords = new CXTPReportRecords(this);
    m_pColumns = new CXTPReportColumns(this);
    m_pHeader = new CXTPReportHeader(this, m_pColumns);
    m_pRows = new CXTPReportRows(TRUE);
    m_pScreenRows = new CXTPReportRows(FALSE);
    m_pPaintManager = new CXTPReportPaintManager();
}

CXTPReportControl::~CXTPReportControl() {
    // The window goes first, so that no message reaches a half-destroyed
    // control; then rows (they point at records), records, columns.
    HideTip();
    if (m_hwndTip != nullptr && ::IsWindow(m_hwndTip))
        ::DestroyWindow(m_hwndTip);
    m_hwndTip = nullptr;
    if (m_hWnd != nullptr) {
        ::VtSetPendingScrollBars(m_hWnd, nullptr, nullptr);
        DestroyWindow();
    }
    m_pScreenRows->Clear();
    m_pRows->Clear();
    delete m_pScreenRows;
    delete m_pRows;
    delete m_pRecords;
    m_pRecords = nullptr;
    delete m_pHeader;
    delete m_pColumns;
    m_pColumns = nullptr;
    delete m_pPaintManager;
    delete m_pMeasureDC;
}

BOOL CXTPReportControl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    XTPRegisterReportControlClass();
    return CWnd::Create(XTPREPORTCTRL_CLASSNAME, nullptr, dwStyle, rect, pParentWnd, nID);
}

// ---------------------------------------------------------------------------
// Model

CXTPReportRecord* CXTPReportControl::AddRecord(CXTPReportRecord* pRecord) { return m_pRecords->Add(pRecord); }

CXTPReportColumn* CXTPReportControl::AddColumn(CXTPReportColumn* pColumn) {
    m_pColumns->Add(pColumn);
    return pColumn;
}

void CXTPReportControl::ShowHeader(BOOL bShow) {
    m_bHeaderVisible = bShow ? TRUE : FALSE;
    InvalidateLayout();
    AdjustScrollBars();
    RedrawControl();
}

BOOL CXTPReportControl::IsVirtualMode() const { return m_pRecords->IsVirtualMode(); }

void CXTPReportControl::SetVirtualMode(CXTPReportRecord* pVirtualRecord, int nCount) {
    m_pRecords->SetVirtualMode(pVirtualRecord, nCount);
    m_nVirtualRowHeight = -1;
    InvalidateLayout();
}

namespace {
// Changes logged between two Populates before the next one builds every row
// instead: replaying more costs about what a full build does.
const size_t kMostLoggedChanges = 64;
}  // namespace

void CXTPReportControl::OnRecordRemoved(CXTPReportRecord* pRecord) {
    if (m_pDownItem != nullptr && m_pDownItem->GetRecord() == pRecord)
        m_pDownItem = nullptr;
    InvalidateLayout();
    if (!m_bRowsInStep || !m_bRowsSorted)
        return;
    // Taken out of the collection (it may be destroyed next): it is no
    // longer to be placed, and its row is to go.
    if (pRecord->m_bPlaceLogged) {
        pRecord->m_bPlaceLogged = FALSE;
        m_arrSortPlace.erase(std::find(m_arrSortPlace.begin(), m_arrSortPlace.end(), pRecord));
    }
    CXTPReportRow* pRow = pRecord->m_pRow;
    if (pRow != nullptr && pRow->m_pRecord == pRecord && pRow->m_pControl == this && pRow->m_nIndex >= 0 &&
        !pRow->m_bDropLogged) {
        pRow->m_bDropLogged = TRUE;
        m_arrSortDrops.push_back(pRow);
        SortedLogFull();
    }
}

void CXTPReportControl::OnRecordItemsChanged(CXTPReportRecord* pRecord) {
    if (!m_bRowsInStep || !m_bRowsSorted || pRecord->m_bPlaceLogged || pRecord->GetRecords() != m_pRecords)
        return;
    pRecord->m_bPlaceLogged = TRUE;
    m_arrSortPlace.push_back(pRecord);
    SortedLogFull();
}

BOOL CXTPReportControl::SortedLogFull() {
    if (m_arrSortDrops.size() + m_arrSortPlace.size() <= kMostLoggedChanges)
        return FALSE;
    m_bRowsInStep = FALSE;
    ClearSortedLog();
    return TRUE;
}

void CXTPReportControl::ClearSortedLog() {
    // Logged records are in the collection and logged rows are in the rows
    // (Populate alone destroys rows): both are alive.
    for (CXTPReportRecord* pRecord : m_arrSortPlace)
        pRecord->m_bPlaceLogged = FALSE;
    for (CXTPReportRow* pRow : m_arrSortDrops)
        pRow->m_bDropLogged = FALSE;
    m_arrSortPlace.clear();
    m_arrSortDrops.clear();
}

void CXTPReportControl::OnRecordInserted(int nIndex, CXTPReportRecord* pRecord) {
    if (!m_bRowsInStep)
        return;
    if (m_bRowsSorted) {
        OnRecordItemsChanged(pRecord);  // its row is placed by its items
        return;
    }
    if (m_arrRowChanges.size() >= kMostLoggedChanges) {
        m_bRowsInStep = FALSE;  // a full build is cheaper than the log
        m_arrRowChanges.clear();
        return;
    }
    m_arrRowChanges.push_back({TRUE, nIndex, pRecord});
}

void CXTPReportControl::OnRecordTaken(int nIndex) {
    if (!m_bRowsInStep || m_bRowsSorted)
        return;  // sorted rows: OnRecordRemoved, which names the record
    if (m_arrRowChanges.size() >= kMostLoggedChanges) {
        m_bRowsInStep = FALSE;
        m_arrRowChanges.clear();
        return;
    }
    m_arrRowChanges.push_back({FALSE, nIndex, nullptr});
}

void CXTPReportControl::OnRecordsReplaced() {
    m_bRowsInStep = FALSE;
    m_arrRowChanges.clear();
    ClearSortedLog();
}

void CXTPReportControl::OnItemDestroyed(CXTPReportRecordItem* pItem) {
    if (m_pDownItem == pItem)
        m_pDownItem = nullptr;
}

void CXTPReportControl::OnColumnsChanged() {
    if (m_pColumns == nullptr)
        return;  // being destroyed
    if (m_pSortColumn != nullptr && m_pColumns->IndexOf(m_pSortColumn) < 0)
        m_pSortColumn = nullptr;
    if (m_pDownColumn != nullptr && m_pColumns->IndexOf(m_pDownColumn) < 0) {
        m_pDownColumn = nullptr;
        if (m_track == Track::HeaderClick || m_track == Track::HeaderResize)
            m_track = Track::None;
    }
    InvalidateRowHeights();
    AdjustScrollBars();
    RedrawControl();
}

// Brings rows that are in step with the records up to date by the logged
// changes, with the result a full build would give: one row per record in
// the records' order, focus and selection kept with their records (by index
// in virtual mode), the press being tracked dropped. FALSE when the rows are
// not in step, or an inserted record is filtered; the caller then builds
// them all.
BOOL CXTPReportControl::PopulateByChanges(CXTPReportRecord* pFocusedRecord, int nOldFocus) {
    BOOL bVirtual = IsVirtualMode();
    if (!m_bRowsInStep || bVirtual != m_bRowsVirtual || m_pSortColumn != nullptr || m_bRowsSorted)
        return FALSE;  // sorted rows: PopulateSortedByChanges
    auto& rows = m_pRows->m_arrRows;
    int nRecords = m_pRecords->GetCount();

    for (CXTPReportRow* pRow : m_pScreenRows->m_arrRows)
        pRow->m_rcRow.SetRectEmpty();
    m_pScreenRows->Clear();
    m_nDownRow = -1;

    if (bVirtual) {
        // Every row stands for its index: rows are added or taken at the end.
        int nOld = (int)rows.size();
        if (nRecords < nOld) {
            for (int i = nRecords; i < nOld; i++)
                if (!m_pRows->InBlock(rows[(size_t)i]))
                    delete rows[(size_t)i];
                else
                    rows[(size_t)i]->m_nIndex = -1;
            rows.resize((size_t)nRecords);
        }
        for (int i = nOld; i < nRecords; i++) {
            CXTPReportRow* pRow = new CXTPReportRow;
            pRow->m_pControl = this;
            pRow->m_nIndex = i;
            rows.push_back(pRow);
        }
        m_pRows->IndexesValid();
        m_nFocusedRow = nOldFocus >= 0 && nOldFocus < nRecords ? nOldFocus : -1;
    } else {
        // The log is replayed on the rows by index. A record inserted since
        // the last Populate may have been taken out and destroyed again, so
        // the new rows reach their records only once the replay is done.
        // The rows after a change keep the positions they carried (they are
        // numbered again when asked for); the positions of the new rows and
        // of the focused one follow the log.
        struct Tracked {
            CXTPReportRow* pRow;
            int nIndex;
        };
        std::vector<Tracked> aryNew;
        CXTPReportRow* pFocusRow = pFocusedRecord != nullptr ? pFocusedRecord->m_pRow : nullptr;
        int nFocus = -1;
        if (pFocusRow != nullptr)
            nFocus = m_pRows->GetAt(nOldFocus) == pFocusRow ? nOldFocus : m_pRows->IndexOf(pFocusRow);
        for (const RowChange& change : m_arrRowChanges) {
            int nIndex = std::clamp(change.nIndex, 0, (int)rows.size());
            if (change.bInsert) {
                for (Tracked& t : aryNew)
                    if (t.nIndex >= nIndex)
                        t.nIndex++;
                if (nFocus >= nIndex)
                    nFocus++;
                CXTPReportRow* pRow = new CXTPReportRow;
                pRow->m_pControl = this;
                pRow->m_pRecord = change.pRecord;
                rows.insert(rows.begin() + nIndex, pRow);
                aryNew.push_back({pRow, nIndex});
            } else if (nIndex < (int)rows.size()) {
                CXTPReportRow* pRow = rows[(size_t)nIndex];
                rows.erase(rows.begin() + nIndex);
                if (nFocus == nIndex)
                    nFocus = -1;
                else if (nFocus > nIndex)
                    nFocus--;
                BOOL bNew = FALSE;
                for (size_t i = 0; i < aryNew.size(); i++) {
                    if (aryNew[i].nIndex == nIndex) {
                        bNew = TRUE;
                        aryNew.erase(aryNew.begin() + (std::ptrdiff_t)i--);
                    } else if (aryNew[i].nIndex > nIndex) {
                        aryNew[i].nIndex--;
                    }
                }
                if (bNew) {
                    pRow->m_pRecord = nullptr;
                    delete pRow;
                } else {
                    // A record taken out keeps its selection, as a full build
                    // keeps it: put back, its new row is selected.
                    if (pRow->m_pRecord != nullptr && pRow->m_bSelected)
                        pRow->m_pRecord->m_bSelectedMark = TRUE;
                    if (pRow->m_pRecord != nullptr && pRow->m_pRecord->m_pRow == pRow)
                        pRow->m_pRecord->m_pRow = nullptr;
                    pRow->m_pRecord = nullptr;
                    if (m_pRows->InBlock(pRow))
                        pRow->m_nIndex = -1;
                    else
                        delete pRow;
                }
            }
            m_pRows->IndexesStaleFrom(nIndex);
        }
        if (nFocus >= 0)
            pFocusRow->m_nIndex = nFocus;
        BOOL bFiltered = FALSE;
        for (const Tracked& t : aryNew) {
            t.pRow->m_nIndex = t.nIndex;
            CXTPReportRecord* pRecord = t.pRow->m_pRecord;
            pRecord->m_pRow = t.pRow;
            t.pRow->m_bSelected = pRecord->m_bSelectedMark;
            pRecord->m_bSelectedMark = FALSE;
            bFiltered = bFiltered || pRecord->IsFiltered();
        }
        if (bFiltered) {
            // The rows are no longer one per record: build them all.
            m_arrRowChanges.clear();
            m_bRowsInStep = FALSE;
            return FALSE;
        }
        m_nFocusedRow = -1;
        if (pFocusedRecord != nullptr && pFocusedRecord->m_pRow != nullptr)
            m_nFocusedRow = m_pRows->IndexOf(pFocusedRecord->m_pRow);
    }
    m_arrRowChanges.clear();
    if ((int)rows.size() != nRecords) {
        // Not what the log says: build them all.
        m_bRowsInStep = FALSE;
        return FALSE;
    }
    return TRUE;
}

void CXTPReportControl::Populate() {
    // Remember focus and selection: by record, or by index in virtual mode.
    CXTPReportRecord* pFocusedRecord = nullptr;
    if (CXTPReportRow* pFocused = GetFocusedRow())
        pFocusedRecord = pFocused->m_pRecord;
    int nOldFocus = m_nFocusedRow;
    if (PopulateSortedByChanges(pFocusedRecord) || PopulateByChanges(pFocusedRecord, nOldFocus)) {
        if (m_nSelectionAnchor >= (int)m_pRows->m_arrRows.size())
            m_nSelectionAnchor = -1;
        if (IsVirtualMode())
            InvalidateRowHeights();  // one record sizes every row: it may have changed
        else
            CheckHeightInputs();
        ScrollBarsAfterPopulate();
        RedrawControl();
        return;
    }
    BOOL bVirtual = IsVirtualMode();
    std::vector<int> selectedIndexes;
    for (CXTPReportRow* pRow : m_pRows->m_arrRows) {
        if (!pRow->m_bSelected)
            continue;
        if (bVirtual)
            selectedIndexes.push_back(pRow->m_nIndex);
        else if (pRow->m_pRecord != nullptr)
            pRow->m_pRecord->m_bSelectedMark = TRUE;
    }

    ClearSortedLog();
    m_pScreenRows->Clear();
    m_pRows->Clear();
    m_nFocusedRow = -1;
    m_nDownRow = -1;

    auto& rows = m_pRows->m_arrRows;
    int nRecords = m_pRecords->GetCount();
    CXTPReportRow* pBlock = nRecords > 0 ? new CXTPReportRow[(size_t)nRecords] : nullptr;
    m_pRows->m_pBlock = pBlock;
    m_pRows->m_nBlock = (size_t)std::max(nRecords, 0);
    m_arrRowChanges.clear();
    m_bRowsVirtual = bVirtual;
    m_bRowsInStep = TRUE;
    if (bVirtual) {
        int nCount = nRecords;
        rows.reserve((size_t)nCount);
        for (int i = 0; i < nCount; i++) {
            CXTPReportRow* pRow = &pBlock[i];
            pRow->m_pControl = this;
            pRow->m_nIndex = i;
            rows.push_back(pRow);
        }
        for (int nIndex : selectedIndexes)
            if (nIndex < nCount)
                rows[(size_t)nIndex]->m_bSelected = TRUE;
        if (nOldFocus >= 0 && nOldFocus < nCount)
            m_nFocusedRow = nOldFocus;
    } else {
        rows.reserve((size_t)nRecords);
        for (int i = 0; i < nRecords; i++) {
            CXTPReportRecord* pRecord = m_pRecords->GetAt(i);
            BOOL bSelected = pRecord->m_bSelectedMark;
            pRecord->m_bSelectedMark = FALSE;
            if (pRecord->IsFiltered()) {
                pRecord->m_pRow = nullptr;
                m_bRowsInStep = FALSE;
                continue;
            }
            CXTPReportRow* pRow = &pBlock[rows.size()];
            pRow->m_pControl = this;
            pRow->m_pRecord = pRecord;
            pRow->m_nIndex = (int)rows.size();
            pRow->m_bSelected = bSelected;
            pRecord->m_pRow = pRow;
            rows.push_back(pRow);
            if (pRecord == pFocusedRecord)
                m_nFocusedRow = pRow->m_nIndex;
        }
    }
    m_pRows->IndexesValid();
    SortRows();
    // Sorted rows are kept in step by the records whose items change.
    m_bRowsSorted = m_pSortColumn != nullptr && !bVirtual;
    m_pRowsSortColumn = m_pSortColumn;
    m_bRowsSortIncreasing = m_bSortIncreasing;
    if (m_nSelectionAnchor >= (int)rows.size())
        m_nSelectionAnchor = -1;
    if (bVirtual)
        InvalidateRowHeights();
    else
        CheckHeightInputs();  // new rows are measured when asked
    ScrollBarsAfterPopulate();
    RedrawControl();
}

CXTPReportRows* CXTPReportControl::GetScreenRows() {
    EnsureLayout();
    return m_pScreenRows;
}

// ---------------------------------------------------------------------------
// Layout

void CXTPReportControl::InvalidateLayout() { m_bLayoutValid = FALSE; }

void CXTPReportControl::InvalidateRowHeights() {
    m_nHeightGeneration++;
    m_nVirtualRowHeight = -1;
    InvalidateLayout();
}

void CXTPReportControl::CheckHeightInputs() {
    std::string strInputs;
    auto fnAdd = [&strInputs](long n) { strInputs.append((const char*)&n, sizeof(n)); };
    CXTPReportPaintManager* pm = m_pPaintManager;
    fnAdd((long)(intptr_t)pm);
    HGDIOBJ hFont = pm->m_fontText.GetSafeHandle();
    fnAdd((long)(intptr_t)hFont);
    LOGFONT lf;
    if (hFont != nullptr && ::GetObject(hFont, (int)sizeof(lf), &lf) == (int)sizeof(lf))
        strInputs.append((const char*)&lf, sizeof(lf));
    fnAdd(pm->GetTextLineHeight(MeasureDC()));
    fnAdd(pm->m_nTextPaddingX);
    fnAdd(pm->m_nTextPaddingY);
    UpdateColumnWidths();
    for (int i = 0; i < m_pColumns->GetCount(); i++) {
        CXTPReportColumn* pColumn = m_pColumns->GetAt(i);
        fnAdd((long)(intptr_t)pColumn);
        fnAdd(pColumn->IsVisible() ? pColumn->GetDrawWidth() : -1);
        fnAdd(pColumn->GetAlignment());
        fnAdd(pColumn->GetItemIndex());
    }
    if (strInputs != m_strHeightInputs) {
        m_strHeightInputs.swap(strInputs);
        InvalidateRowHeights();
    } else {
        InvalidateLayout();
    }
}

CRect CXTPReportControl::GetHeaderRectangle() const {
    CRect rcClient(0, 0, 0, 0);
    if (m_hWnd != nullptr)
        GetClientRect(&rcClient);
    int nHeight = 0;
    if (m_bHeaderVisible) {
        CXTPReportControl* pThis = const_cast<CXTPReportControl*>(this);
        nHeight = m_pPaintManager->GetHeaderHeight(pThis->MeasureDC());
    }
    return CRect(rcClient.left, rcClient.top, rcClient.right, std::min<int>(rcClient.top + nHeight, rcClient.bottom));
}

CRect CXTPReportControl::GetReportRectangle() const {
    CRect rcClient(0, 0, 0, 0);
    if (m_hWnd != nullptr)
        GetClientRect(&rcClient);
    CRect rcHeader = GetHeaderRectangle();
    return CRect(rcClient.left, rcHeader.bottom, rcClient.right, rcClient.bottom);
}

CDC* CXTPReportControl::MeasureDC() {
    // A memory DC measures text like the window's DC (both use the drawing
    // layer's fonts), and it exists before and without the window.
    if (m_pMeasureDC == nullptr) {
        m_pMeasureDC = new CDC();
        m_pMeasureDC->CreateCompatibleDC(nullptr);
    }
    return m_pMeasureDC;
}

void CXTPReportControl::UpdateColumnWidths() const {
    BOOL bAuto = m_pHeader->IsAutoColumnSizing();
    int nFixed = 0, nAuto = 0;
    for (int i = 0; i < m_pColumns->GetCount(); i++) {
        CXTPReportColumn* pColumn = m_pColumns->GetAt(i);
        pColumn->m_nDrawWidth = -1;
        if (!pColumn->IsVisible())
            continue;
        if (bAuto && pColumn->IsAutoSize())
            nAuto += pColumn->GetWidth();
        else
            nFixed += pColumn->GetWidth();
    }
    if (!bAuto || nAuto <= 0 || m_hWnd == nullptr)
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    int nAvailable = std::max<int>(rcClient.Width() - nFixed, 0);
    // Proportional shares; the last auto-size column takes the rounding rest.
    CXTPReportColumn* pLast = nullptr;
    int nGiven = 0;
    for (int i = 0; i < m_pColumns->GetCount(); i++) {
        CXTPReportColumn* pColumn = m_pColumns->GetAt(i);
        if (!pColumn->IsVisible() || !pColumn->IsAutoSize())
            continue;
        int nShare = (int)((long long)pColumn->GetWidth() * nAvailable / nAuto);
        pColumn->m_nDrawWidth = std::max(nShare, pColumn->GetMinWidth());
        nGiven += pColumn->m_nDrawWidth;
        pLast = pColumn;
    }
    if (pLast != nullptr)
        pLast->m_nDrawWidth = std::max(pLast->m_nDrawWidth + nAvailable - nGiven, pLast->GetMinWidth());
}

int CXTPReportControl::TotalColumnsWidth(int* pnFrozen) const {
    int nTotal = 0, nFrozen = 0;
    for (int i = 0; i < m_pColumns->GetCount(); i++) {
        CXTPReportColumn* pColumn = m_pColumns->GetAt(i);
        if (!pColumn->IsVisible())
            continue;
        nTotal += pColumn->GetDrawWidth();
        if (i < m_nFreezeColumns)
            nFrozen += pColumn->GetDrawWidth();
    }
    if (pnFrozen != nullptr)
        *pnFrozen = nFrozen;
    return nTotal;
}

BOOL CXTPReportControl::GetColumnExtent(const CXTPReportColumn* pColumn, int* pnLeft, int* pnWidth) const {
    if (pColumn == nullptr || !pColumn->IsVisible())
        return FALSE;
    int nFrozenRight = 0;
    TotalColumnsWidth(&nFrozenRight);
    int x = 0;
    for (int i = 0; i < m_pColumns->GetCount(); i++) {
        CXTPReportColumn* pCol = m_pColumns->GetAt(i);
        if (!pCol->IsVisible())
            continue;
        if (pCol == pColumn) {
            int nLeft = i < m_nFreezeColumns ? x : x - m_nLeftOffset;
            if (pnLeft != nullptr)
                *pnLeft = nLeft;
            if (pnWidth != nullptr)
                *pnWidth = pCol->GetDrawWidth();
            return TRUE;
        }
        x += pCol->GetDrawWidth();
    }
    return FALSE;
}

CXTPReportColumn* CXTPReportControl::ColumnAtX(int xPoint) {
    EnsureLayout();
    int nFrozenRight = 0;
    TotalColumnsWidth(&nFrozenRight);
    int x = 0;
    for (int i = 0; i < m_pColumns->GetCount(); i++) {
        CXTPReportColumn* pColumn = m_pColumns->GetAt(i);
        if (!pColumn->IsVisible())
            continue;
        int nWidth = pColumn->GetDrawWidth();
        BOOL bFrozen = i < m_nFreezeColumns;
        int nLeft = bFrozen ? x : x - m_nLeftOffset;
        int nVisibleLeft = bFrozen ? nLeft : std::max(nLeft, nFrozenRight);
        if (xPoint >= nVisibleLeft && xPoint < nLeft + nWidth)
            return pColumn;
        x += nWidth;
    }
    return nullptr;
}

CRect CXTPReportControl::CellRect(const CRect& rcRow, int nLeft, int nWidth) const {
    int nBottom = rcRow.bottom;
    if (m_pPaintManager->GetGridStyle(FALSE) != xtpReportGridNoLines)
        nBottom--;  // the row's last pixel row holds its grid line
    return CRect(nLeft, rcRow.top, nLeft + nWidth, nBottom);
}

int CXTPReportControl::MeasureRowHeight(CXTPReportRow* pRow) {
    m_pPaintManager->m_pMeasureDC = MeasureDC();
    return m_pPaintManager->GetRowHeight(MeasureDC(), pRow);
}

int CXTPReportControl::RowHeight(int nIndex) {
    CXTPReportRow* pRow = m_pRows->GetAt(nIndex);
    if (pRow == nullptr)
        return 0;
    if (IsVirtualMode()) {
        // One record draws every row: the rows share the height of row 0.
        if (m_nVirtualRowHeight < 0)
            m_nVirtualRowHeight = MeasureRowHeight(m_pRows->GetAt(0));
        return m_nVirtualRowHeight;
    }
    // A row keeps its height while its record's items stay as they were.
    UINT nItemsVersion = pRow->m_pRecord != nullptr ? pRow->m_pRecord->m_nItemsVersion : 0;
    if (pRow->m_nHeightGeneration != m_nHeightGeneration || pRow->m_nHeightItemsVersion != nItemsVersion) {
        UpdateColumnWidths();
        pRow->m_nHeight = MeasureRowHeight(pRow);
        pRow->m_nHeightGeneration = m_nHeightGeneration;
        // Measuring may set captions (a record that sizes by GetItemMetrics).
        pRow->m_nHeightItemsVersion = pRow->m_pRecord != nullptr ? pRow->m_pRecord->m_nItemsVersion : 0;
    }
    return pRow->m_nHeight;
}

void CXTPReportControl::EnsureLayout() {
    if (!m_bLayoutValid)
        LayoutScreenRows();
}

void CXTPReportControl::LayoutScreenRows() {
    UpdatePendingScrollBars();
    m_bLayoutValid = TRUE;
    UpdateColumnWidths();
    for (CXTPReportRow* pRow : m_pScreenRows->m_arrRows)
        pRow->m_rcRow.SetRectEmpty();
    m_pScreenRows->Clear();
    CRect rcBody = GetReportRectangle();
    if (m_hWnd == nullptr || rcBody.IsRectEmpty())
        return;
    int nCount = m_pRows->GetCount();
    m_nTopRow = std::clamp(m_nTopRow, 0, std::max(nCount - 1, 0));
    int y = rcBody.top;
    for (int i = m_nTopRow; i < nCount && y < rcBody.bottom; i++) {
        CXTPReportRow* pRow = m_pRows->GetAt(i);
        int nHeight = RowHeight(i);
        pRow->m_rcRow = CRect(rcBody.left, y, rcBody.right, y + nHeight);
        m_pScreenRows->m_arrRows.push_back(pRow);
        y += nHeight;
    }
}

int CXTPReportControl::RowsFittingFrom(int nTop) {
    int nBody = GetReportRectangle().Height();
    int nCount = m_pRows->GetCount();
    int nFit = 0, y = 0;
    for (int i = nTop; i < nCount; i++) {
        y += RowHeight(i);
        if (y > nBody)
            break;
        nFit++;
    }
    return nFit;
}

int CXTPReportControl::TopForBottom(int nBottom) {
    // The smallest top row that still shows row nBottom completely (nBottom
    // itself when even it alone does not fit).
    int nBody = GetReportRectangle().Height();
    int nTop = nBottom, y = 0;
    for (int i = nBottom; i >= 0; i--) {
        y += RowHeight(i);
        if (y > nBody)
            break;
        nTop = i;
    }
    return nTop;
}

int CXTPReportControl::MaxTopRow() {
    int nCount = m_pRows->GetCount();
    return nCount > 0 ? TopForBottom(nCount - 1) : 0;
}

// ---------------------------------------------------------------------------
// Scrolling

void CXTPReportControl::AdjustScrollBars() {
    if (m_hWnd == nullptr || m_bAdjustingScrollBars)
        return;
    m_bAdjustingScrollBars = TRUE;
    if (m_bScrollBarsPending) {
        m_bScrollBarsPending = FALSE;
        ::VtSetPendingScrollBars(m_hWnd, nullptr, nullptr);
    }
    // Showing or hiding a bar changes the client area; two rounds settle it.
    BOOL bFrameChanged = FALSE;
    for (int nRound = 0; nRound < 2; nRound++) {
        CRect rcBefore;
        GetClientRect(&rcBefore);
        InvalidateLayout();
        UpdateColumnWidths();
        int nCount = m_pRows->GetCount();
        int nMaxTop = MaxTopRow();
        m_nTopRow = std::clamp(m_nTopRow, 0, nMaxTop);
        SCROLLINFO si;
        std::memset(&si, 0, sizeof(si));
        si.cbSize = sizeof(si);
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        si.nMax = std::max(nCount - 1, 0);
        si.nPage = (UINT)(nCount - nMaxTop);
        si.nPos = m_nTopRow;
        if (nCount == 0)
            si.nPage = 1;
        bFrameChanged = SetScrollBar(SB_VERT, si) || bFrameChanged;

        int nFrozen = 0;
        int nTotal = TotalColumnsWidth(&nFrozen);
        CRect rcClient;
        GetClientRect(&rcClient);
        int nPage = std::max<int>(rcClient.Width() - nFrozen, 1);
        int nScrollable = nTotal - nFrozen;
        int nMaxLeft = std::max(nScrollable - nPage, 0);
        m_nLeftOffset = std::clamp(m_nLeftOffset, 0, nMaxLeft);
        std::memset(&si, 0, sizeof(si));
        si.cbSize = sizeof(si);
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        si.nMax = std::max(nScrollable - 1, 0);
        si.nPage = (UINT)nPage;
        si.nPos = m_nLeftOffset;
        bFrameChanged = SetScrollBar(SB_HORZ, si) || bFrameChanged;

        CRect rcAfter;
        GetClientRect(&rcAfter);
        if (rcAfter == rcBefore)
            break;
    }
    // The bars are drawn with the next paint (each change drew the frame at
    // once before: a push of many tasks drew it for every task).
    if (bFrameChanged)
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    InvalidateLayout();
    m_bAdjustingScrollBars = FALSE;
}

// A bar that already shows the range, page and position is left as it is;
// otherwise they are set without drawing. TRUE when the bar changed.
BOOL CXTPReportControl::SetScrollBar(int nBar, const SCROLLINFO& si) {
    SCROLLINFO cur;
    std::memset(&cur, 0, sizeof(cur));
    cur.cbSize = sizeof(cur);
    cur.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (GetScrollInfo(nBar, &cur) && cur.nMin == si.nMin && cur.nMax == si.nMax && cur.nPage == si.nPage &&
        cur.nPos == si.nPos) {
        BOOL bScrollable = si.nMax - std::max<int>((int)si.nPage - 1, 0) > si.nMin;
        BOOL bShown = (GetStyle() & (nBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
        if (bShown == bScrollable)
            return FALSE;
    }
    SCROLLINFO set = si;
    SetScrollInfo(nBar, &set, FALSE);
    return TRUE;
}

void CXTPReportControl::UpdatePendingScrollBars() {
    if (m_bScrollBarsPending)
        AdjustScrollBars();
}

void CXTPReportControl::UpdatePendingScrollBarsOf(HWND hWnd, void* pCtx) {
    (void)hWnd;
    static_cast<CXTPReportControl*>(pCtx)->UpdatePendingScrollBars();
}

// After Populate the columns and the client area are as they were; only the
// rows changed. Every row is at least one line of text plus its padding and
// grid line tall, so with more rows than that many fit in the rows area the
// vertical bar stays shown whatever their heights, and with it the client
// area and the horizontal bar. Then the bars' new range and the top row's
// clamp wait; otherwise they are set now.
void CXTPReportControl::ScrollBarsAfterPopulate() {
    if (m_hWnd == nullptr)
        return;
    BOOL bDefer = (GetStyle() & WS_VSCROLL) != 0 && !m_bAdjustingScrollBars &&
                  typeid(*m_pPaintManager) == typeid(CXTPReportPaintManager);
    if (bDefer) {
        int nMinHeight = m_pPaintManager->GetTextLineHeight(MeasureDC()) + 2 * m_pPaintManager->m_nTextPaddingY + 1;
        int nBody = GetReportRectangle().Height();
        int nMostFitting = nMinHeight > 0 ? nBody / nMinHeight : 0;
        bDefer = nMostFitting >= 1 && m_pRows->GetCount() > nMostFitting;
    }
    if (!bDefer) {
        AdjustScrollBars();
        return;
    }
    InvalidateLayout();
    // Whoever reads the bars before the control does gets them set first.
    m_bScrollBarsPending = TRUE;
    ::VtSetPendingScrollBars(m_hWnd, &CXTPReportControl::UpdatePendingScrollBarsOf, this);
}

LRESULT CXTPReportControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_bScrollBarsPending) {
        BOOL bInput = (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
                      (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
                      (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK) || message == WM_NCHITTEST ||
                      message == WM_VSCROLL || message == WM_HSCROLL || message == WM_NCPAINT || message == WM_PAINT ||
                      message == WM_SETCURSOR;
        if (bInput)
            UpdatePendingScrollBars();
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

int CXTPReportControl::GetTopRowIndex() const {
    const_cast<CXTPReportControl*>(this)->UpdatePendingScrollBars();
    return m_nTopRow;
}

void CXTPReportControl::SetTopRow(int nIndex) {
    UpdatePendingScrollBars();
    int nTop = std::clamp(nIndex, 0, MaxTopRow());
    if (nTop == m_nTopRow)
        return;
    m_nTopRow = nTop;
    InvalidateLayout();
    if (m_hWnd != nullptr) {
        SetScrollPos(SB_VERT, m_nTopRow, FALSE);
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);  // drawn with the rows
    }
    RedrawControl();
}

void CXTPReportControl::SetHScrollPos(int nOffset) {
    int nFrozen = 0;
    int nTotal = TotalColumnsWidth(&nFrozen);
    CRect rcClient(0, 0, 0, 0);
    if (m_hWnd != nullptr)
        GetClientRect(&rcClient);
    int nMaxLeft = std::max<int>(nTotal - nFrozen - std::max<int>(rcClient.Width() - nFrozen, 1), 0);
    int nLeft = std::clamp(nOffset, 0, nMaxLeft);
    if (nLeft == m_nLeftOffset)
        return;
    m_nLeftOffset = nLeft;
    InvalidateLayout();
    if (m_hWnd != nullptr)
        SetScrollPos(SB_HORZ, m_nLeftOffset, TRUE);
    RedrawControl();
}

void CXTPReportControl::SetFreezeColumnsCount(int nCount) {
    m_nFreezeColumns = std::max(nCount, 0);
    InvalidateLayout();
    AdjustScrollBars();
    RedrawControl();
}

void CXTPReportControl::EnsureVisible(CXTPReportRow* pRow) {
    if (pRow == nullptr || m_pRows->GetAt(pRow->GetIndex()) != pRow || m_hWnd == nullptr)
        return;
    UpdatePendingScrollBars();
    int nIndex = pRow->GetIndex();
    if (nIndex < m_nTopRow)
        SetTopRow(nIndex);
    else {
        int nTop = TopForBottom(nIndex);
        if (nTop > m_nTopRow)
            SetTopRow(nTop);
    }
}

void CXTPReportControl::ScrollRows(int nDelta) {
    UpdatePendingScrollBars();
    SetTopRow(m_nTopRow + nDelta);
}

void CXTPReportControl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    HideTip();
    UpdatePendingScrollBars();
    (void)nPos;
    (void)pScrollBar;
    int nPage = std::max(RowsFittingFrom(m_nTopRow), 1);
    switch (nSBCode) {
    case SB_LINEUP: ScrollRows(-1); break;
    case SB_LINEDOWN: ScrollRows(1); break;
    case SB_PAGEUP: ScrollRows(-nPage); break;
    case SB_PAGEDOWN: ScrollRows(nPage); break;
    case SB_TOP: SetTopRow(0); break;
    case SB_BOTTOM: SetTopRow(MaxTopRow()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO si;
        std::memset(&si, 0, sizeof(si));
        si.cbSize = sizeof(si);
        si.fMask = SIF_TRACKPOS;
        if (GetScrollInfo(SB_VERT, &si, SIF_TRACKPOS))
            SetTopRow(si.nTrackPos);
        break;
    }
    default: break;
    }
}

void CXTPReportControl::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    HideTip();
    (void)nPos;
    (void)pScrollBar;
    int nFrozen = 0;
    TotalColumnsWidth(&nFrozen);
    CRect rcClient;
    GetClientRect(&rcClient);
    int nPage = std::max<int>(rcClient.Width() - nFrozen, 1);
    switch (nSBCode) {
    case SB_LINELEFT: SetHScrollPos(m_nLeftOffset - kLineScrollPixels); break;
    case SB_LINERIGHT: SetHScrollPos(m_nLeftOffset + kLineScrollPixels); break;
    case SB_PAGELEFT: SetHScrollPos(m_nLeftOffset - nPage); break;
    case SB_PAGERIGHT: SetHScrollPos(m_nLeftOffset + nPage); break;
    case SB_LEFT: SetHScrollPos(0); break;
    case SB_RIGHT: SetHScrollPos(1 << 30); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO si;
        std::memset(&si, 0, sizeof(si));
        si.cbSize = sizeof(si);
        si.fMask = SIF_TRACKPOS;
        if (GetScrollInfo(SB_HORZ, &si, SIF_TRACKPOS))
            SetHScrollPos(si.nTrackPos);
        break;
    }
    default: break;
    }
}

BOOL CXTPReportControl::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    HideTip();
    (void)pt;
    if (nFlags & MK_SHIFT)
        SetHScrollPos(m_nLeftOffset - zDelta * kLineScrollPixels / WHEEL_DELTA);
    else
        ScrollRows(-zDelta * kWheelRows / WHEEL_DELTA);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Focus and selection

CXTPReportRow* CXTPReportControl::GetFocusedRow() const { return m_pRows->GetAt(m_nFocusedRow); }

int CXTPReportControl::GetSelectedRowsCount() const {
    int n = 0;
    for (CXTPReportRow* pRow : m_pRows->m_arrRows)
        if (pRow->m_bSelected)
            n++;
    return n;
}

BOOL CXTPReportControl::CanChangeFocus(CXTPReportRow* pNewRow) {
    XTP_NM_REPORTFOCUSCHANGING nm;
    std::memset(&nm, 0, sizeof(nm));
    nm.pNewRow = pNewRow;
    nm.bCancel = FALSE;
    SendNotifyMessage((UINT)XTP_NM_REPORT_FOCUS_CHANGING, &nm.hdr);
    return !nm.bCancel;
}

void CXTPReportControl::ApplySelection(int nIndex, BOOL bShiftKey, BOOL bControlKey) {
    if (bControlKey)
        return;  // the focus moves, the selection stays
    auto& rows = m_pRows->m_arrRows;
    int nFrom = nIndex, nTo = nIndex;
    if (bShiftKey && m_bMultipleSelection && m_nSelectionAnchor >= 0 && nIndex >= 0) {
        nFrom = std::min(m_nSelectionAnchor, nIndex);
        nTo = std::max(m_nSelectionAnchor, nIndex);
    } else {
        m_nSelectionAnchor = nIndex;
    }
    for (size_t i = 0; i < rows.size(); i++)
        rows[i]->m_bSelected = (int)i >= nFrom && (int)i <= nTo && nFrom >= 0;
}

void CXTPReportControl::SetFocusedRow(CXTPReportRow* pRow, BOOL bControlKey) { SetFocusedRow(pRow, FALSE, bControlKey); }

void CXTPReportControl::SetFocusedRow(CXTPReportRow* pRow, BOOL bShiftKey, BOOL bControlKey) {
    int nIndex = -1;
    if (pRow != nullptr) {
        if (m_pRows->GetAt(pRow->GetIndex()) != pRow)
            return;  // not one of this control's current rows
        nIndex = pRow->GetIndex();
    }
    if (nIndex != m_nFocusedRow && !CanChangeFocus(pRow))
        return;
    ApplySelection(nIndex, bShiftKey, bControlKey);
    m_nFocusedRow = nIndex;
    EnsureVisible(pRow);
    RedrawControl();
    SendNotifyMessage((UINT)XTP_NM_REPORT_SELCHANGED);
}

void CXTPReportControl::MoveFocus(int nNewIndex, BOOL bShift, BOOL bControl) {
    int nCount = m_pRows->GetCount();
    if (nCount == 0)
        return;
    nNewIndex = std::clamp(nNewIndex, 0, nCount - 1);
    SetFocusedRow(m_pRows->GetAt(nNewIndex), bShift, bControl);
}

// ---------------------------------------------------------------------------
// Hit test

CXTPReportRow* CXTPReportControl::HitTest(CPoint pt) const {
    CXTPReportControl* pThis = const_cast<CXTPReportControl*>(this);
    pThis->EnsureLayout();
    if (!GetReportRectangle().PtInRect(pt))
        return nullptr;
    for (CXTPReportRow* pRow : m_pScreenRows->m_arrRows)
        if (pRow->m_rcRow.PtInRect(pt))
            return pRow;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Paint

void CXTPReportControl::RedrawControl() {
    if (m_hWnd != nullptr)
        Invalidate(FALSE);
}

void CXTPReportControl::SetPaintManager(CXTPReportPaintManager* pPaintManager) {
    if (pPaintManager == nullptr || pPaintManager == m_pPaintManager)
        return;
    delete m_pPaintManager;
    m_pPaintManager = pPaintManager;
    InvalidateRowHeights();
    AdjustScrollBars();
    RedrawControl();
}

void CXTPReportControl::SetGridStyle(BOOL bVertical, XTPReportGridStyle gridStyle) {
    m_pPaintManager->SetGridStyle(bVertical, gridStyle);
    InvalidateRowHeights();
    RedrawControl();
}

void CXTPReportControl::PrepareItemMetrics(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs,
                                           XTP_REPORTRECORDITEM_METRICS* pMetrics) {
    if (pDrawArgs == nullptr || pMetrics == nullptr)
        return;
    CXTPReportPaintManager* pm = m_pPaintManager;
    CXTPReportRecordItem* pItem = pDrawArgs->pItem;
    CXTPReportRow* pRow = pDrawArgs->pRow;
    pMetrics->strText = pItem != nullptr ? pItem->GetCaption(pDrawArgs->pColumn) : CString();
    pMetrics->pFont = &pm->m_fontText;
    pMetrics->clrForeground = pItem != nullptr && pItem->GetTextColor() != XTP_REPORT_COLOR_DEFAULT
                                  ? pItem->GetTextColor()
                                  : pm->m_clrWindowText;
    COLORREF clrBack = pm->m_clrControlBack;
    if (pm->m_bUseAlternativeBackground && pRow != nullptr && (pRow->GetIndex() % 2) == 1)
        clrBack = pm->m_clrAlternativeBackground;
    if (pItem != nullptr && pItem->GetBackgroundColor() != XTP_REPORT_COLOR_DEFAULT)
        clrBack = pItem->GetBackgroundColor();
    pMetrics->clrBackground = clrBack;
    pMetrics->nColumnAlignment = pDrawArgs->pColumn != nullptr ? pDrawArgs->pColumn->GetAlignment() : DT_LEFT;

    CXTPReportRecord* pRecord = pRow != nullptr ? pRow->GetRecord() : nullptr;
    if (pRecord == nullptr && pItem != nullptr)
        pRecord = pItem->GetRecord();
    if (pRecord != nullptr)
        pRecord->GetItemMetrics(pDrawArgs, pMetrics);

    if (pMetrics->pFont == nullptr)
        pMetrics->pFont = &pm->m_fontText;
    if (pMetrics->clrForeground == XTP_REPORT_COLOR_DEFAULT)
        pMetrics->clrForeground = pm->m_clrWindowText;
    if (pMetrics->clrBackground == XTP_REPORT_COLOR_DEFAULT)
        pMetrics->clrBackground = clrBack;
    if (pm->m_bShadeSortColumn && pDrawArgs->pColumn != nullptr && pDrawArgs->pColumn == m_pSortColumn)
        pMetrics->clrBackground = pm->ShadeSortColumn(pMetrics->clrBackground);
    if (pRow != nullptr && pRow->IsSelected()) {
        BOOL bFocused = m_hWnd != nullptr && ::GetFocus() == m_hWnd;
        if (bFocused) {
            pMetrics->clrBackground = pm->m_clrHighlight;
            pMetrics->clrForeground = pm->m_clrHighlightText;
        } else if (!pm->m_bHideSelection) {
            pMetrics->clrBackground = pm->m_clrSelectedRow;
            pMetrics->clrForeground = pm->m_clrSelectedRowText;
        }
    }
}

void CXTPReportControl::OnPaint() {
    UpdatePendingScrollBars();
    CPaintDC dc(this);
    OnDraw(&dc);
}

BOOL CXTPReportControl::OnEraseBkgnd(CDC* pDC) {
    (void)pDC;
    return TRUE;  // the paint covers every pixel
}

void CXTPReportControl::OnDraw(CDC* pDC) {
    if (pDC == nullptr)
        return;
    UpdatePendingScrollBars();
    EnsureLayout();
    CRect rcClient;
    GetClientRect(&rcClient);
    CRect rcBody = GetReportRectangle();
    // The area below the last row.
    int nRowsBottom = rcBody.top;
    if (m_pScreenRows->GetCount() > 0)
        nRowsBottom = m_pScreenRows->GetAt(m_pScreenRows->GetCount() - 1)->m_rcRow.bottom;
    if (nRowsBottom < rcBody.bottom)
        pDC->FillSolidRect(rcBody.left, nRowsBottom, rcBody.Width(), rcBody.bottom - nRowsBottom,
                           m_pPaintManager->m_clrControlBack);
    DrawRows(pDC);
    if (m_pRows->GetCount() == 0)
        m_pPaintManager->DrawNoItems(pDC, rcBody);
    DrawHeader(pDC);
}

void CXTPReportControl::DrawRows(CDC* pDC) {
    for (CXTPReportRow* pRow : m_pScreenRows->m_arrRows)
        DrawRow(pDC, pRow);
}

void CXTPReportControl::DrawRow(CDC* pDC, CXTPReportRow* pRow) {
    CRect rcRow = pRow->m_rcRow;
    CRect rcBody = GetReportRectangle();
    CRect rcVisibleRow;
    rcVisibleRow.IntersectRect(&rcRow, &rcBody);
    if (rcVisibleRow.IsRectEmpty())
        return;
    CXTPReportRecord* pRecord = pRow->GetRecord();
    CXTPReportPaintManager* pm = m_pPaintManager;
    // Every column's left edge and width, in one pass (GetColumnExtent for
    // each column; -1 for a hidden one), with the total and the frozen part.
    std::vector<std::pair<int, int>>& extents = m_arrColumnExtents;
    int nColumns = m_pColumns->GetCount();
    extents.assign((size_t)nColumns, {0, -1});
    int nTotal = 0, nFrozenRight = 0;
    for (int i = 0; i < nColumns; i++) {
        CXTPReportColumn* pColumn = m_pColumns->GetAt(i);
        if (!pColumn->IsVisible())
            continue;
        int nWidth = pColumn->GetDrawWidth();
        extents[(size_t)i] = {i < m_nFreezeColumns ? nTotal : nTotal - m_nLeftOffset, nWidth};
        nTotal += nWidth;
        if (i < m_nFreezeColumns)
            nFrozenRight += nWidth;
    }

    // Row background past the last column (and behind rows without a record).
    int nColumnsRight = std::max(nFrozenRight, nTotal - m_nLeftOffset);
    COLORREF clrRowBack = pm->m_clrControlBack;
    if (pRow->IsSelected() && ::GetFocus() == m_hWnd)
        clrRowBack = pm->m_clrHighlight;
    if (pRecord == nullptr)
        nColumnsRight = rcRow.left;
    if (nColumnsRight < rcVisibleRow.right)
        pDC->FillSolidRect(std::max<int>(nColumnsRight, rcVisibleRow.left), rcVisibleRow.top,
                           rcVisibleRow.right - std::max<int>(nColumnsRight, rcVisibleRow.left),
                           rcVisibleRow.Height(), clrRowBack);

    // Scrolled columns first, frozen ones last: an item that sets its own clip
    // region cannot paint over the frozen columns.
    if (pRecord != nullptr) {
        for (int nPass = 0; nPass < 2; nPass++) {
            for (int i = 0; i < m_pColumns->GetCount(); i++) {
                BOOL bFrozen = i < m_nFreezeColumns;
                if ((nPass == 0) == bFrozen)
                    continue;
                CXTPReportColumn* pColumn = m_pColumns->GetAt(i);
                int nLeft = extents[(size_t)i].first, nWidth = extents[(size_t)i].second;
                if (nWidth <= 0)
                    continue;
                CRect rcCell = CellRect(rcRow, nLeft, nWidth);
                CRect rcClip(rcCell);
                if (!bFrozen)
                    rcClip.left = std::max<int>(rcClip.left, nFrozenRight);
                rcClip.IntersectRect(&rcClip, &rcBody);
                if (rcClip.IsRectEmpty())
                    continue;
                CXTPReportRecordItem* pItem = pRecord->GetItem(pColumn);
                XTP_REPORTRECORDITEM_DRAWARGS args;
                args.pDC = pDC;
                args.pControl = this;
                args.pRow = pRow;
                args.pColumn = pColumn;
                args.pItem = pItem;
                args.rcItem = rcCell;
                args.nTextAlign = pColumn->GetAlignment();
                XTP_REPORTRECORDITEM_METRICS metrics;
                // Each cell starts from the same state: clipped to its visible
                // part, the text font selected, a transparent text background.
                int nSaved = pDC->SaveDC();
                pDC->IntersectClipRect(&rcClip);
                pDC->SelectObject(&pm->m_fontText);
                pDC->SetBkMode(TRANSPARENT);
                pDC->SetTextColor(pm->m_clrWindowText);
                if (pItem != nullptr) {
                    PrepareItemMetrics(&args, &metrics);
                    pDC->FillSolidRect(&rcCell, metrics.clrBackground);
                    args.pItemMetrics = &metrics;
                    pItem->Draw(&args);
                } else {
                    pDC->FillSolidRect(&rcCell, clrRowBack);
                }
                pDC->RestoreDC(nSaved);
            }
        }
    }

    // Grid lines, clipped to the rows area.
    int nSaved = pDC->SaveDC();
    pDC->IntersectClipRect(&rcBody);
    pm->DrawGridLine(pDC, rcRow.left, rcRow.bottom - 1, std::min(nColumnsRight, (int)rcRow.right) - rcRow.left, FALSE);
    for (int i = 0; i < nColumns; i++) {
        int nLeft = extents[(size_t)i].first, nWidth = extents[(size_t)i].second;
        if (nWidth < 0)
            continue;  // hidden
        int xLine = nLeft + nWidth - 1;
        if (i >= m_nFreezeColumns && xLine < nFrozenRight)
            continue;
        pm->DrawGridLine(pDC, xLine, rcRow.top, rcRow.Height(), TRUE);
    }
    if (pm->m_bDrawFocusRect && pRow->IsFocused() && ::GetFocus() == m_hWnd) {
        CRect rcFocus(rcRow.left, rcRow.top, std::min(nColumnsRight, (int)rcRow.right), rcRow.bottom - 1);
        if (!rcFocus.IsRectEmpty())
            pDC->DrawFocusRect(&rcFocus);
    }
    pDC->RestoreDC(nSaved);
}

void CXTPReportControl::DrawHeader(CDC* pDC) {
    CRect rcHeader = GetHeaderRectangle();
    if (rcHeader.IsRectEmpty())
        return;
    CXTPReportPaintManager* pm = m_pPaintManager;
    int nFrozenRight = 0;
    int nTotal = TotalColumnsWidth(&nFrozenRight);
    int nSaved = pDC->SaveDC();
    pDC->IntersectClipRect(&rcHeader);
    // Header face past the last column.
    int nColumnsRight = std::max(nFrozenRight, nTotal - m_nLeftOffset);
    if (nColumnsRight < rcHeader.right)
        pDC->FillSolidRect(nColumnsRight, rcHeader.top, rcHeader.right - nColumnsRight, rcHeader.Height(),
                           pm->m_clrHeaderControl);
    for (int nPass = 0; nPass < 2; nPass++) {
        for (int i = 0; i < m_pColumns->GetCount(); i++) {
            BOOL bFrozen = i < m_nFreezeColumns;
            if ((nPass == 0) == bFrozen)
                continue;
            CXTPReportColumn* pColumn = m_pColumns->GetAt(i);
            int nLeft = 0, nWidth = 0;
            if (!GetColumnExtent(pColumn, &nLeft, &nWidth)) {
                pColumn->m_rcColumn.SetRectEmpty();
                continue;
            }
            CRect rcColumn(nLeft, rcHeader.top, nLeft + nWidth, rcHeader.bottom);
            pColumn->m_rcColumn = rcColumn;
            int nInner = pDC->SaveDC();
            CRect rcClip(rcColumn);
            if (!bFrozen)
                rcClip.left = std::max<int>(rcClip.left, nFrozenRight);
            pDC->IntersectClipRect(&rcClip);
            BOOL bPressed = m_track == Track::HeaderClick && m_pDownColumn == pColumn;
            pm->DrawColumnHeader(pDC, pColumn, rcColumn, bPressed, m_pImageList);
            pDC->RestoreDC(nInner);
        }
    }
    pDC->RestoreDC(nSaved);
}

// ---------------------------------------------------------------------------
// Input

void CXTPReportControl::OnLButtonDown(UINT nFlags, CPoint point) {
    HideTip();
    if (m_hWnd != nullptr && ::GetFocus() != m_hWnd)
        SetFocus();
    EnsureLayout();
    m_track = Track::None;
    m_pDownItem = nullptr;
    m_nDownRow = -1;
    m_pDownColumn = nullptr;
    m_ptDown = point;

    if (GetHeaderRectangle().PtInRect(point)) {
        if (CXTPReportColumn* pResize = m_pHeader->HitTestResize(point)) {
            m_track = Track::HeaderResize;
            m_pDownColumn = pResize;
            m_nResizeStartWidth = pResize->GetDrawWidth();
            SetCapture();
            return;
        }
        if (CXTPReportColumn* pColumn = m_pHeader->HitTest(point)) {
            m_track = Track::HeaderClick;
            m_pDownColumn = pColumn;
            m_bHeaderDragMoved = FALSE;
            SetCapture();
            RedrawControl();
        }
        return;
    }

    CXTPReportRow* pRow = HitTest(point);
    if (pRow == nullptr)
        return;
    BOOL bShift = (nFlags & MK_SHIFT) != 0;
    BOOL bControl = (nFlags & MK_CONTROL) != 0;
    // Focus and selection move before anything else sees the press.
    if (bControl && m_bMultipleSelection) {
        if (pRow->GetIndex() != m_nFocusedRow && !CanChangeFocus(pRow)) {
            pRow = nullptr;
        } else {
            pRow->m_bSelected = !pRow->m_bSelected;
            m_nSelectionAnchor = pRow->GetIndex();
            m_nFocusedRow = pRow->GetIndex();
            RedrawControl();
            SendNotifyMessage((UINT)XTP_NM_REPORT_SELCHANGED);
        }
    } else if (pRow->GetIndex() != m_nFocusedRow && !CanChangeFocus(pRow)) {
        // The parent refused the focus: the press is still tracked for the click.
    } else {
        ApplySelection(pRow->GetIndex(), bShift, FALSE);
        m_nFocusedRow = pRow->GetIndex();
        RedrawControl();
        SendNotifyMessage((UINT)XTP_NM_REPORT_SELCHANGED);
    }
    if (pRow == nullptr)
        return;
    m_track = Track::Rows;
    m_nDownRow = pRow->GetIndex();
    m_pDownItem = pRow->HitTest(point, nullptr, nullptr);
    SetCapture();
}

void CXTPReportControl::EndHeaderDrag(BOOL bApply, CPoint point) {
    CXTPReportColumn* pColumn = m_pDownColumn;
    m_pDownColumn = nullptr;
    if (!bApply || pColumn == nullptr)
        return;
    CRect rcHeader = GetHeaderRectangle();
    if (!m_bHeaderDragMoved) {
        if (m_pHeader->HitTest(point) == pColumn) {
            OnHeaderClickSort(pColumn);
            SendMessageToParent(nullptr, nullptr, pColumn, (UINT)NM_CLICK, &point);
        }
        return;
    }
    if (m_pHeader->m_bAllowColumnRemove && point.y >= rcHeader.bottom + rcHeader.Height()) {
        pColumn->SetVisible(FALSE);
        return;
    }
    if (m_pHeader->m_bAllowColumnReorder) {
        CXTPReportColumn* pTarget = m_pHeader->HitTest(CPoint(point.x, (rcHeader.top + rcHeader.bottom) / 2));
        if (pTarget != nullptr && pTarget != pColumn)
            m_pColumns->ChangeColumnOrder(m_pColumns->IndexOf(pTarget), m_pColumns->IndexOf(pColumn));
    }
}

void CXTPReportControl::OnLButtonUp(UINT nFlags, CPoint point) {
    (void)nFlags;
    Track track = m_track;
    m_track = Track::None;
    if (m_hWnd != nullptr && ::GetCapture() == m_hWnd)
        ReleaseCapture();

    switch (track) {
    case Track::HeaderResize:
        m_pDownColumn = nullptr;
        AdjustScrollBars();
        RedrawControl();
        return;
    case Track::HeaderClick:
        EndHeaderDrag(TRUE, point);
        RedrawControl();
        return;
    case Track::Rows: {
        int nDownRow = m_nDownRow;
        CXTPReportRecordItem* pDownItem = m_pDownItem;
        m_nDownRow = -1;
        m_pDownItem = nullptr;
        CXTPReportRow* pRow = HitTest(point);
        if (pRow == nullptr || pRow->GetIndex() != nDownRow || pDownItem == nullptr)
            return;
        XTP_REPORTRECORDITEM_CLICKARGS args;
        CXTPReportColumn* pColumn = nullptr;
        CRect rcItem;
        CXTPReportRecordItem* pItem = pRow->HitTest(point, &rcItem, &pColumn);
        if (pItem == nullptr || pItem != pDownItem)
            return;
        args.pControl = this;
        args.pRow = pRow;
        args.pColumn = pColumn;
        args.pItem = pItem;
        args.ptClient = point;
        args.rcItem = rcItem;
        // The item may repopulate the grid: nothing here touches the row or
        // the item after the call.
        pItem->OnClick(&args);
        return;
    }
    case Track::None:
        return;
    }
}

void CXTPReportControl::OnLButtonDblClk(UINT nFlags, CPoint point) {
    (void)nFlags;
    CXTPReportRow* pRow = HitTest(point);
    if (pRow == nullptr)
        return;
    XTP_REPORTRECORDITEM_CLICKARGS args;
    CXTPReportColumn* pColumn = nullptr;
    CRect rcItem;
    CXTPReportRecordItem* pItem = pRow->HitTest(point, &rcItem, &pColumn);
    if (pItem == nullptr)
        return;
    args.pControl = this;
    args.pRow = pRow;
    args.pColumn = pColumn;
    args.pItem = pItem;
    args.ptClient = point;
    args.rcItem = rcItem;
    pItem->OnDblClick(&args);
}

void CXTPReportControl::OnMouseMove(UINT nFlags, CPoint point) {
    switch (m_track) {
    case Track::HeaderResize:
        if (m_pDownColumn != nullptr) {
            int nWidth = std::max(m_nResizeStartWidth + (int)(point.x - m_ptDown.x), m_pDownColumn->GetMinWidth());
            if (m_pHeader->IsAutoColumnSizing() && m_pDownColumn->IsAutoSize()) {
                // Sized columns ask for widths in proportion: scale the request.
                int nDraw = std::max(m_pDownColumn->GetDrawWidth(), 1);
                nWidth = (int)((long long)nWidth * m_pDownColumn->GetWidth() / nDraw);
            }
            m_pDownColumn->SetWidth(nWidth);
        }
        return;
    case Track::HeaderClick:
        if (std::abs((int)(point.x - m_ptDown.x)) > kDragThreshold ||
            std::abs((int)(point.y - m_ptDown.y)) > kDragThreshold)
            m_bHeaderDragMoved = TRUE;
        return;
    default:
        break;
    }
    TrackTip(point);
    CXTPReportRow* pRow = HitTest(point);
    if (pRow == nullptr)
        return;
    CXTPReportRecordItem* pItem = pRow->HitTest(point, nullptr, nullptr);
    if (pItem != nullptr)
        pItem->OnMouseMove(nFlags, point);
}

void CXTPReportControl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    HideTip();
    UpdatePendingScrollBars();
    (void)nRepCnt;
    (void)nFlags;
    BOOL bShift = ::GetKeyState(VK_SHIFT) < 0;
    BOOL bControl = ::GetKeyState(VK_CONTROL) < 0;
    int nCount = m_pRows->GetCount();
    int nFocused = m_nFocusedRow;
    switch (nChar) {
    case VK_UP: MoveFocus(nFocused < 0 ? 0 : nFocused - 1, bShift, bControl); break;
    case VK_DOWN: MoveFocus(nFocused < 0 ? 0 : nFocused + 1, bShift, bControl); break;
    case VK_HOME: MoveFocus(0, bShift, bControl); break;
    case VK_END: MoveFocus(nCount - 1, bShift, bControl); break;
    case VK_PRIOR: {
        // To the top row on screen, or a page up from there.
        int nTarget = m_nTopRow;
        if (nFocused <= m_nTopRow)
            nTarget = TopForBottom(std::max(nFocused, 0));
        MoveFocus(nTarget, bShift, bControl);
        break;
    }
    case VK_NEXT: {
        // To the last fully visible row, or a page down from there.
        int nLastVisible = m_nTopRow + std::max(RowsFittingFrom(m_nTopRow), 1) - 1;
        int nTarget = nLastVisible;
        if (nFocused >= nLastVisible)
            nTarget = std::max(nFocused, 0) + std::max(RowsFittingFrom(std::max(nFocused, 0)), 2) - 1;
        MoveFocus(nTarget, bShift, bControl);
        break;
    }
    case VK_LEFT: SetHScrollPos(m_nLeftOffset - kLineScrollPixels); break;
    case VK_RIGHT: SetHScrollPos(m_nLeftOffset + kLineScrollPixels); break;
    default: Default(); break;
    }
}

UINT CXTPReportControl::OnGetDlgCode() { return DLGC_WANTARROWS; }

void CXTPReportControl::OnSetFocus(CWnd* pOldWnd) {
    (void)pOldWnd;
    RedrawControl();
}

void CXTPReportControl::OnKillFocus(CWnd* pNewWnd) {
    (void)pNewWnd;
    RedrawControl();
}

void CXTPReportControl::OnCaptureChanged(CWnd* pWnd) {
    if (pWnd != nullptr && pWnd->GetSafeHwnd() == m_hWnd)
        return;
    // Capture taken away mid-press: the press ends without a click.
    if (m_track != Track::None) {
        m_track = Track::None;
        m_pDownColumn = nullptr;
        m_pDownItem = nullptr;
        m_nDownRow = -1;
        RedrawControl();
    }
}

BOOL CXTPReportControl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (nHitTest == HTCLIENT) {
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        if (m_track == Track::HeaderResize || m_pHeader->HitTestResize(pt) != nullptr) {
            ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CXTPReportControl::OnSysColorChange() {
    m_pPaintManager->RefreshMetrics();
    RedrawControl();
}

void CXTPReportControl::OnSize(UINT nType, int cx, int cy) {
    (void)nType;
    (void)cx;
    (void)cy;
    InvalidateLayout();
    AdjustScrollBars();
    RedrawControl();
}

// ---------------------------------------------------------------------------
// Notifications

LRESULT CXTPReportControl::SendNotifyMessage(UINT nMessage, NMHDR* pNMHDR) const {
    if (m_hWnd == nullptr)
        return 0;
    HWND hParent = ::GetParent(m_hWnd);
    if (hParent == nullptr)
        return 0;
    NMHDR nmBare;
    if (pNMHDR == nullptr)
        pNMHDR = &nmBare;
    pNMHDR->hwndFrom = m_hWnd;
    pNMHDR->idFrom = (UINT_PTR)::GetDlgCtrlID(m_hWnd);
    pNMHDR->code = nMessage;
    return ::SendMessage(hParent, WM_NOTIFY, (WPARAM)pNMHDR->idFrom, (LPARAM)pNMHDR);
}

LRESULT CXTPReportControl::SendMessageToParent(CXTPReportRow* pRow, CXTPReportRecordItem* pItem,
                                               CXTPReportColumn* pColumn, UINT nMessage, CPoint* pPoint,
                                               int nHyperlink) const {
    XTP_NM_REPORTRECORDITEM nm;
    std::memset(&nm, 0, sizeof(nm));
    nm.pRow = pRow;
    nm.pItem = pItem;
    nm.pColumn = pColumn;
    nm.nHyperlink = nHyperlink;
    nm.pt.x = pPoint != nullptr ? pPoint->x : -1;
    nm.pt.y = pPoint != nullptr ? pPoint->y : -1;
    return SendNotifyMessage(nMessage, &nm.hdr);
}
