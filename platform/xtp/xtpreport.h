// xtpreport.h - the report grid: a window that shows records as rows of
// items under a header of columns.
//
// The pieces and who owns what:
//   CXTPReportControl        the grid window (window class "XTPReport").
//                            Owns its record collection, its columns, its
//                            header, its paint manager and the rows built by
//                            Populate.
//   CXTPReportRecords        the records, in record order. A record added to
//                            it belongs to it: RemoveAt / RemoveAll destroy
//                            the record, TakeAt hands it back to the caller.
//                            In virtual mode it holds one record (owned) and a
//                            row count, and GetAt(i) answers that record for
//                            every valid i.
//   CXTPReportRecord         one record; owns its items (item i shows in the
//                            column whose item index is i).
//   CXTPReportRecordItem     one cell's content and behaviour: drawing, click,
//                            mouse-move hook, check box. Text and number kinds.
//   CXTPReportColumn(s)      the columns in display order; owned by the control.
//   CXTPReportHeader         the header strip: hit test, drag to resize.
//   CXTPReportRow(s)         rows built by Populate, one per record that is not
//                            filtered (record order), or one per virtual row.
//                            Rows do not own records; a record that is
//                            destroyed detaches itself from its row, so a row
//                            never points at a dead record.
//   CXTPReportPaintManager   fonts, colours, grid lines, check-box glyphs, row
//                            heights and caption drawing.
//
// Rows are laid out from the top row (the vertical scroll position counts
// rows, not pixels), so painting, hit testing and keyboard paging touch only
// the rows on screen however many rows there are.
//
// Display settings an owner commonly makes after creating a grid:
//   paint manager  m_strNoItems (text of an empty grid), m_bHideSelection,
//                  m_bUseAlternativeBackground, m_bShadeSortColumn,
//                  m_bDrawFocusRect, SetGridStyle
//   header         SetAutoColumnSizing, m_bAllowColumnResize,
//                  m_bAllowColumnReorder, m_bAllowColumnRemove
//   control        SetMultipleSelection, SetFreezeColumnsCount (leading
//                  columns that do not scroll sideways), AllowEdit
//   column         SetHeaderIndent, SetMinWidth, SetAlignment (cells, with
//                  DT_WORDBREAK to wrap) and SetHeaderAlignment (caption)
// Input the kit handles itself: a button-down on a row focuses and selects
// it; a click (down and up on the same item of the same row) calls the
// item's OnClick; Up/Down/PageUp/PageDown/Home/End move the focused row and
// keep it in view; the wheel and the scroll bars scroll; Left/Right and
// Shift+wheel scroll sideways; dragging a header cell's right edge resizes
// the column; a click on a sortable column's header sorts the rows by it
// (SetSortColumn), a second click reverses the order. Double clicks are not
// synthesised (the window class does not ask for them), so every press is a
// press.
#pragma once

#include <afxwin.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "xtp_frontvec.h"

class CXTPReportControl;
class CXTPReportRecord;
class CXTPReportRecords;
class CXTPReportRecordItem;
class CXTPReportColumn;
class CXTPReportColumns;
class CXTPReportRow;
class CXTPReportRows;
class CXTPReportHeader;
class CXTPReportPaintManager;
class CXTPPropExchange;

// Window class of the grid; dialog templates name it and DDX_Control
// subclasses the window with a CXTPReportControl object.
#define XTPREPORTCTRL_CLASSNAME "XTPReport"

// Registers the window class (idempotent). The first control object does it;
// a host that creates grids from dialog templates before constructing any
// control object may call it itself.
VT_API BOOL XTPRegisterReportControlClass();

// Two captions compared as a trader reads them: numbers as numbers ("1,200",
// "-3.5", "12%"), dates and times as such ("2026/12/22" with an optional
// time, "09:15:00"), numbers before dates before other text, other text by
// the code page's collation (Big5 order for Chinese), an empty caption
// first. Negative, 0 or positive.
VT_API int XTPCompareCaptions(LPCTSTR lpszA, LPCTSTR lpszB);

// Grid-line styles, for the lines between columns (vertical) and between
// rows (horizontal).
enum XTPReportGridStyle {
    xtpReportGridNoLines = 0,
    xtpReportGridSmallDots = 1,  // every other pixel
    xtpReportGridLargeDots = 2,  // two pixels on, two off
    xtpReportGridDashes = 3,     // four on, two off
    xtpReportGridSolid = 4,
};

// "Use the kit's colour": metrics colours start with the kit's own choice;
// a GetItemMetrics that stores this value keeps it.
#define XTP_REPORT_COLOR_DEFAULT ((COLORREF)-1)

// Notification codes the grid sends to its parent in WM_NOTIFY (all carry an
// XTP_NM_REPORTRECORDITEM unless said otherwise):
//   NM_CLICK                     a click on a row's cell (sent by the default
//                                item's OnClick, with row, item, column and the
//                                client point), or a click on the header (column
//                                and client point, no row or item): the parent
//                                may ask CXTPReportHeader::HitTest at the point.
//   NM_DBLCLK                    a double click on a row's cell.
//   XTP_NM_REPORT_CHECKED        the default item's OnClick toggled a check box.
//   XTP_NM_REPORT_FOCUS_CHANGING before the focused row changes; the parent may
//                                refuse it (XTP_NM_REPORTFOCUSCHANGING.bCancel).
//   XTP_NM_REPORT_SELCHANGED     after the focused row or the selection changed
//                                (plain NMHDR).
#define XTP_NM_REPORT_CHECKED (-53)
#define XTP_NM_REPORT_FOCUS_CHANGING (-61)
#define XTP_NM_REPORT_SELCHANGED (-62)

struct XTP_NM_REPORTRECORDITEM {
    NMHDR hdr;                    // hwndFrom = the grid, idFrom = its control ID, code
    CXTPReportRow* pRow;
    CXTPReportRecordItem* pItem;
    CXTPReportColumn* pColumn;
    int nHyperlink;
    POINT pt;                     // client coordinates of the grid; (-1, -1) when none was given
};

struct XTP_NM_REPORTFOCUSCHANGING {
    NMHDR hdr;
    CXTPReportRow* pNewRow;       // the row about to be focused (null: focus removed)
    BOOL bCancel;                 // set by the parent to keep the current focus
};

// What a record may change before an item is drawn. The kit fills every
// field first (the item's caption, the text font, the default colours, the
// column's alignment); whatever GetItemMetrics leaves there is drawn.
struct XTP_REPORTRECORDITEM_METRICS {
    CString strText;
    CFont* pFont = nullptr;
    COLORREF clrForeground = XTP_REPORT_COLOR_DEFAULT;
    COLORREF clrBackground = XTP_REPORT_COLOR_DEFAULT;
    int nColumnAlignment = DT_LEFT;
};

struct XTP_REPORTRECORDITEM_DRAWARGS {
    CDC* pDC = nullptr;
    CXTPReportControl* pControl = nullptr;
    CXTPReportRow* pRow = nullptr;
    CXTPReportColumn* pColumn = nullptr;
    CXTPReportRecordItem* pItem = nullptr;
    CRect rcItem;                 // the cell, client coordinates
    int nTextAlign = DT_LEFT;     // the column's item alignment (DT_LEFT/CENTER/RIGHT, DT_WORDBREAK)
    // The metrics the kit prepared for this cell (already passed through the
    // record's GetItemMetrics; the cell background is already filled). Null
    // when Draw is called outside the kit's paint: the default Draw then gets
    // the metrics and fills the background itself.
    XTP_REPORTRECORDITEM_METRICS* pItemMetrics = nullptr;
};

struct XTP_REPORTRECORDITEM_CLICKARGS {
    CXTPReportControl* pControl = nullptr;
    CXTPReportRow* pRow = nullptr;
    CXTPReportColumn* pColumn = nullptr;
    CXTPReportRecordItem* pItem = nullptr;
    CPoint ptClient;              // the point of the button-up, client coordinates
    CRect rcItem;                 // the cell
};

// ---------------------------------------------------------------------------
// Items

class VT_API CXTPReportRecordItem : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPReportRecordItem)
public:
    CXTPReportRecordItem();
    ~CXTPReportRecordItem() override;

    // Draws the cell: metrics (unless the kit already prepared them), the
    // background, the check box if the item has one (DrawCheckBox), then the
    // caption with the column's alignment. The result is not used by the kit.
    virtual int Draw(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs);
    // A click on the cell (button-down and button-up on the same item of the
    // same row). The default toggles the check box when the point lies in it
    // and editing is allowed (sending XTP_NM_REPORT_CHECKED), then sends NM_CLICK.
    virtual void OnClick(XTP_REPORTRECORDITEM_CLICKARGS* pClickArgs);
    virtual void OnDblClick(XTP_REPORTRECORDITEM_CLICKARGS* pClickArgs);
    // Called by the control with mouse moves over the item (key flags in
    // nFlags); derived controls also call it directly with their own codes.
    // The default does nothing.
    virtual void OnMouseMove(UINT nFlags, CPoint point);
    // Draws the check box at the left of rcItem and narrows rcItem for the
    // text that follows; records the box in the item's check-box rectangle.
    virtual void DrawCheckBox(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs, CRect& rcItem);
    // Asked before an edit of the item (the check-box toggle); TRUE allows it.
    virtual BOOL OnRequestEdit(XTP_REPORTRECORDITEM_CLICKARGS* pClickArgs);
    // The text of the cell; also the text by which the row's height is
    // measured (line feeds make taller rows).
    virtual CString GetCaption(CXTPReportColumn* pColumn);
    virtual void SetCaption(LPCTSTR lpszCaption);
    // Order of two items of a column when the rows are sorted by it:
    // negative, 0 or positive. The default compares the captions as a
    // reader does (XTPCompareCaptions).
    virtual int Compare(CXTPReportColumn* pColumn, CXTPReportRecordItem* pItem);

    BOOL HasCheckbox() const { return m_bHasCheckbox; }
    void SetHasCheckbox(BOOL bHasCheckbox) {
        m_bHasCheckbox = bHasCheckbox;
        NoteChanged();
    }
    BOOL IsChecked() const { return m_bChecked; }
    void SetChecked(BOOL bChecked) { m_bChecked = bChecked; }
    BOOL IsEditable() const { return m_bEditable; }
    void SetEditable(BOOL bEditable = TRUE) { m_bEditable = bEditable; }
    // Where the check box was last drawn (client coordinates).
    CRect GetCheckboxRect() const { return m_rcGlyph; }
    void SetCheckboxRect(const CRect& rc) { m_rcGlyph = rc; }

    // Own colours for the cell (XTP_REPORT_COLOR_DEFAULT: the kit's).
    void SetTextColor(COLORREF clr) { m_clrText = clr; }
    COLORREF GetTextColor() const { return m_clrText; }
    void SetBackgroundColor(COLORREF clr) { m_clrBackground = clr; }
    COLORREF GetBackgroundColor() const { return m_clrBackground; }

    // Position of the item in its record, -1 when it has none.
    int GetIndex() const;
    CXTPReportRecord* GetRecord() const { return m_pRecord; }

    // Tells the record that what sizes its row changed (the caption, the
    // value, the check box): the row is measured again, and in a sorted
    // grid the row takes its place again at the next Populate. Setters call
    // it; a derived item that changes its caption by other means calls it too.
    void NoteChanged();

protected:
    CString m_strCaption;
    BOOL m_bHasCheckbox = FALSE;
    BOOL m_bChecked = FALSE;
    BOOL m_bEditable = TRUE;
    CRect m_rcGlyph;             // the check-box rectangle
    COLORREF m_clrText = XTP_REPORT_COLOR_DEFAULT;
    COLORREF m_clrBackground = XTP_REPORT_COLOR_DEFAULT;
    CXTPReportRecord* m_pRecord = nullptr;

private:
    friend class CXTPReportRecord;
};

class VT_API CXTPReportRecordItemText : public CXTPReportRecordItem {
    DECLARE_DYNAMIC(CXTPReportRecordItemText)
public:
    explicit CXTPReportRecordItemText(LPCTSTR szText = "");
    ~CXTPReportRecordItemText() override;

    // The caption when one was set, otherwise the value.
    CString GetCaption(CXTPReportColumn* pColumn) override;
    void SetValue(LPCTSTR szText) {
        m_strText = szText;
        NoteChanged();
    }
    CString GetValue() const { return m_strText; }

protected:
    CString m_strText;
};

class VT_API CXTPReportRecordItemNumber : public CXTPReportRecordItem {
    DECLARE_DYNAMIC(CXTPReportRecordItemNumber)
public:
    // Without a format a whole value shows without decimals (3) and any other
    // value with up to six significant digits (2.5); a format string is a
    // printf format for one double.
    explicit CXTPReportRecordItemNumber(double dValue = 0.0);
    CXTPReportRecordItemNumber(double dValue, LPCTSTR strFormat);
    ~CXTPReportRecordItemNumber() override;

    CString GetCaption(CXTPReportColumn* pColumn) override;
    // By value against another number without a caption of its own,
    // otherwise by caption.
    int Compare(CXTPReportColumn* pColumn, CXTPReportRecordItem* pItem) override;
    void SetValue(double dValue) {
        m_dValue = dValue;
        NoteChanged();
    }
    double GetValue() const { return m_dValue; }
    void SetFormatString(LPCTSTR strFormat) {
        m_strFormatString = strFormat ? strFormat : "";
        NoteChanged();
    }

protected:
    double m_dValue;
    CString m_strFormatString;
};

// ---------------------------------------------------------------------------
// Records

class VT_API CXTPReportRecord : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPReportRecord)
public:
    CXTPReportRecord();
    // Destroys the items and detaches the record from its row.
    ~CXTPReportRecord() override;

    // The record takes the item (null is ignored); returns it.
    CXTPReportRecordItem* AddItem(CXTPReportRecordItem* pItem);
    CXTPReportRecordItem* GetItem(int nIndex) const;
    // The item shown in the column (by its item index).
    CXTPReportRecordItem* GetItem(CXTPReportColumn* pColumn) const;
    int GetItemCount() const { return (int)m_arrItems.size(); }
    int IndexOf(const CXTPReportRecordItem* pItem) const;
    // Destroys every item.
    void RemoveAll();
    void RemoveAllItems() { RemoveAll(); }

    // Position in the control's record collection, -1 when not in one (and
    // for the virtual-mode record).
    int GetIndex() const;
    CXTPReportRecords* GetRecords() const { return m_pRecords; }
    // The row the last Populate built for the record (null when filtered,
    // not populated yet, or for the virtual-mode record).
    CXTPReportRow* GetRow() const { return m_pRow; }

    // Called by the kit for every item before it is drawn or measured, with
    // the row, column and item in the draw arguments. The default changes nothing.
    virtual void GetItemMetrics(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs, XTP_REPORTRECORDITEM_METRICS* pItemMetrics);
    // A filtered record gets no row at Populate. The default: not filtered.
    // Asked when the record's row is built: a record without a row is not
    // shown. Populate keeps the rows of records that did not change, so a
    // record whose answer changes is taken out and put in again (or the
    // records are replaced) for its row to follow.
    virtual BOOL IsFiltered() const;
    // Persistence hook of the record's properties. The kit keeps no records
    // on disk, so nothing calls it; the default exchanges nothing.
    virtual void DoPropExchange(CXTPPropExchange* pPX);

protected:
    std::vector<CXTPReportRecordItem*> m_arrItems;

private:
    friend class CXTPReportRecords;
    friend class CXTPReportRow;
    friend class CXTPReportControl;
    friend class CXTPReportRecordItem;
    // The items changed (added, removed, a caption or value set): counted,
    // and told to the control, whose sorted rows may have to follow.
    void NoteItemsChanged();
    CXTPReportRecords* m_pRecords = nullptr;
    int m_nIndex = -1;
    // Increases with the record's position in its collection (not by one):
    // set when the record is inserted, so that two records' order is known
    // without numbering the records between them.
    int64_t m_nOrder = 0;
    UINT m_nItemsVersion = 0;         // counts changes of the items (added, removed, a caption or value set)
    CXTPReportRow* m_pRow = nullptr;  // the row built for it by the last Populate
    BOOL m_bSelectedMark = FALSE;     // carries the selection across Populate
    BOOL m_bPlaceLogged = FALSE;      // in the control's list of records whose sorted row is to be placed again
};

class VT_API CXTPReportRecords {
public:
    explicit CXTPReportRecords(CXTPReportControl* pControl = nullptr);
    ~CXTPReportRecords();
    CXTPReportRecords(const CXTPReportRecords&) = delete;
    CXTPReportRecords& operator=(const CXTPReportRecords&) = delete;

    // In virtual mode: the row count.
    int GetCount() const;
    // In virtual mode: the virtual record for every index below the count.
    CXTPReportRecord* GetAt(int nIndex) const;
    // Takes the record (null is ignored); returns it. Adding or inserting
    // leaves virtual mode first (its record is destroyed).
    CXTPReportRecord* Add(CXTPReportRecord* pRecord);
    // Takes the record and puts it at the index (clamped to 0 .. count).
    void InsertAt(int nIndex, CXTPReportRecord* pRecord);
    // Destroys the record at the index.
    void RemoveAt(int nIndex);
    // Destroys every record (and leaves virtual mode).
    void RemoveAll();
    // Takes the record at the index out of the collection without destroying
    // it; the caller owns it. Null for an index out of range.
    CXTPReportRecord* TakeAt(int nIndex);
    // Destroys the records at the indexes (as they stand before the call;
    // repeats and indexes out of range are ignored), in one pass over the
    // collection however many there are: what RemoveAt of each, the highest
    // index first, gives.
    void RemoveAt(const std::vector<int>& aryIndexes);

    BOOL IsVirtualMode() const { return m_bVirtual; }
    // Replaces the contents by one owned record serving nCount rows; the
    // previous records (or virtual record) are destroyed. A null record or a
    // count of 0 or less leaves virtual mode with no records (a given record
    // is still taken and destroyed).
    void SetVirtualMode(CXTPReportRecord* pVirtualRecord, int nCount);
    CXTPReportRecord* GetVirtualRecord() const { return m_pVirtualRecord; }

    // Counts the changes of which records the collection holds and where they
    // stand: every insert, removal, replacement and MarkChanged. Whoever keeps
    // something derived from the records (a lookup by a key they carry) may
    // trust it while the count is the one it was built at.
    UINT GetChangeCount() const { return m_nChanges; }
    // Tells the collection of a change it cannot see, such as a record's key
    // that a lookup by key depends on.
    void MarkChanged() { m_nChanges++; }

    CXTPReportControl* GetControl() const { return m_pControl; }

private:
    friend class CXTPReportRecord;
    // Records carry their index; an insert or removal leaves the indexes
    // after it stale, and they are numbered again only when one is asked for
    // (an insert at the top costs no walk over every record).
    int IndexOf(const CXTPReportRecord* pRecord) const;
    void IndexesStaleFrom(int nIndex) { m_nIndexedBelow = std::min(m_nIndexedBelow, nIndex); }
    void Release(CXTPReportRecord* pRecord);
    // Gives the record just inserted at the index its order between its
    // neighbours' (CXTPReportRecord::m_nOrder), spreading the orders of the
    // records around it when there is no room between them.
    void SetOrderAt(int nIndex);
    void SpreadOrdersAround(int nIndex);
    CXTPReportControl* m_pControl;
    vt::xtp::FrontVector<CXTPReportRecord*> m_arrRecords;  // newest first: inserted at the front
    mutable int m_nIndexedBelow = 0;  // records below this position carry their index
    BOOL m_bVirtual = FALSE;
    CXTPReportRecord* m_pVirtualRecord = nullptr;
    int m_nVirtualCount = 0;
    UINT m_nChanges = 0;
};

// ---------------------------------------------------------------------------
// Columns and header

class VT_API CXTPReportColumn : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPReportColumn)
public:
    CXTPReportColumn(int nItemIndex, LPCTSTR strCaption, int nWidth, BOOL bAutoSize = TRUE, int nIconID = -1,
                     BOOL bSortable = TRUE, BOOL bVisible = TRUE);
    ~CXTPReportColumn() override;

    int GetItemIndex() const { return m_nItemIndex; }
    CString GetCaption() const { return m_strCaption; }
    void SetCaption(LPCTSTR strCaption) { m_strCaption = strCaption ? strCaption : ""; }

    // The width the column asks for (with automatic column sizing the drawn
    // width may differ: GetDrawWidth).
    int GetWidth() const { return m_nWidth; }
    // Clamped to the minimum width; returns the previous width.
    int SetWidth(int nWidth);
    int GetDrawWidth() const;
    // The narrowest a header drag may make the column (default 10).
    int GetMinWidth() const { return m_nMinWidth; }
    int SetMinWidth(int nMinWidth);

    BOOL IsVisible() const { return m_bVisible; }
    void SetVisible(BOOL bVisible = TRUE);
    BOOL IsAutoSize() const { return m_bAutoSize; }
    void SetAutoSize(BOOL bAutoSize) { m_bAutoSize = bAutoSize; }
    BOOL IsSortable() const { return m_bSortable; }
    void SetSortable(BOOL bSortable) { m_bSortable = bSortable; }
    // Whether the control's rows are sorted by this column, and which way.
    BOOL IsSorted() const;
    BOOL IsSortedIncreasing() const;
    int GetIconID() const { return m_nIconID; }
    void SetIconID(int nIconID) { m_nIconID = nIconID; }
    BOOL IsEditable() const { return m_bEditable; }
    void SetEditable(BOOL bEditable = TRUE) { m_bEditable = bEditable; }

    // Alignment of the cells' text: DT_LEFT, DT_CENTER or DT_RIGHT, with
    // DT_WORDBREAK (0x10) to wrap long text at the column's width.
    int GetAlignment() const { return m_nAlignment; }
    void SetAlignment(int nAlignment);
    // Alignment of the header caption (same flags).
    int GetHeaderAlignment() const { return m_nHeaderAlignment; }
    void SetHeaderAlignment(int nAlignment);
    // Extra pixels before the header caption (default 0).
    int GetHeaderIndent() const { return m_nHeaderIndent; }
    void SetHeaderIndent(int nIndent);

    CXTPReportControl* GetControl() const { return m_pControl; }
    // Position among the control's columns, -1 when not added.
    int GetIndex() const;
    // The header cell at the last layout (client coordinates); empty for a
    // hidden column.
    CRect GetRect() const { return m_rcColumn; }

private:
    friend class CXTPReportColumns;
    friend class CXTPReportControl;
    friend class CXTPReportHeader;
    int m_nItemIndex;
    CString m_strCaption;
    int m_nWidth;
    int m_nMinWidth = 10;
    int m_nDrawWidth = -1;      // set by automatic sizing
    BOOL m_bAutoSize;
    int m_nIconID;
    BOOL m_bSortable;
    BOOL m_bVisible;
    BOOL m_bEditable = TRUE;
    int m_nAlignment = DT_LEFT;
    int m_nHeaderAlignment = DT_LEFT;
    int m_nHeaderIndent = 0;
    CXTPReportControl* m_pControl = nullptr;
    CRect m_rcColumn;
};

class VT_API CXTPReportColumns {
public:
    explicit CXTPReportColumns(CXTPReportControl* pControl);
    ~CXTPReportColumns();
    CXTPReportColumns(const CXTPReportColumns&) = delete;
    CXTPReportColumns& operator=(const CXTPReportColumns&) = delete;

    // Takes the column (null is ignored).
    void Add(CXTPReportColumn* pColumn);
    // Destroys every column.
    void Clear();
    int GetCount() const { return (int)m_arrColumns.size(); }
    CXTPReportColumn* GetAt(int nIndex) const;
    // The first column with the item index, or null.
    CXTPReportColumn* Find(int nItemIndex) const;
    int IndexOf(const CXTPReportColumn* pColumn) const;
    int GetVisibleColumnsCount() const;
    // Moves a column to a new position (header drag).
    void ChangeColumnOrder(int nNewIndex, int nOldIndex);

private:
    CXTPReportControl* m_pControl;
    std::vector<CXTPReportColumn*> m_arrColumns;
};

class VT_API CXTPReportHeader : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPReportHeader)
public:
    CXTPReportHeader(CXTPReportControl* pControl, CXTPReportColumns* pColumns);
    ~CXTPReportHeader() override;

    // With automatic sizing the auto-size columns share the client width left
    // by the others, in proportion to their widths; without it every column
    // is as wide as it asks and the grid scrolls horizontally.
    void SetAutoColumnSizing(BOOL bAutoColumnSizing);
    BOOL IsAutoColumnSizing() const { return m_bAutoColumnSizing; }

    // The column whose header cell holds the point (client coordinates of
    // the control); null outside the header strip or past the last column.
    CXTPReportColumn* HitTest(CPoint ptPoint) const;
    // The column whose right edge is within a few pixels of the point, or
    // null: where a drag resizes.
    CXTPReportColumn* HitTestResize(CPoint ptPoint) const;

    // The header strip (client coordinates of the control).
    CRect GetRect() const;
    CXTPReportControl* GetControl() const { return m_pControl; }

    BOOL m_bAllowColumnResize = TRUE;   // drag a right edge to resize
    BOOL m_bAllowColumnReorder = TRUE;  // drag a header cell sideways to move its column
    BOOL m_bAllowColumnRemove = TRUE;   // drag a header cell down off the header to hide its column

private:
    CXTPReportControl* m_pControl;
    CXTPReportColumns* m_pColumns;
    BOOL m_bAutoColumnSizing = TRUE;
};

// ---------------------------------------------------------------------------
// Rows

class VT_API CXTPReportRow : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPReportRow)
public:
    CXTPReportRow();
    ~CXTPReportRow() override;

    // Position in the control's rows, -1 when the row is not one of them.
    int GetIndex() const;
    BOOL IsFocused() const;
    BOOL IsSelected() const { return m_bSelected; }
    void SetSelected(BOOL bSelected);
    // The row's record; in virtual mode the control's virtual record while
    // the row index is below the row count. Null once the record is gone.
    CXTPReportRecord* GetRecord() const;
    CXTPReportControl* GetControl() const { return m_pControl; }

    // The item under the point (client coordinates) in this row, with its
    // cell and column when asked; null outside every cell.
    CXTPReportRecordItem* HitTest(CPoint pt, CRect* pRectItem = nullptr, CXTPReportColumn** ppColumn = nullptr) const;
    // The cell of a column in this row at the last layout.
    CRect GetItemRect(CXTPReportColumn* pColumn) const;
    // The row on screen at the last layout (client coordinates); empty when
    // the row is not on screen.
    CRect GetRect() const { return m_rcRow; }
    // The row's height (measured on demand).
    int GetHeight();

private:
    friend class CXTPReportControl;
    friend class CXTPReportRecord;
    friend class CXTPReportRows;
    CXTPReportControl* m_pControl = nullptr;
    CXTPReportRecord* m_pRecord = nullptr;  // not owned; null in virtual mode
    int m_nIndex = -1;                      // -1: not in the rows; else the position when last numbered
    int m_nHeight = -1;                     // valid when m_nHeightGeneration matches the control's
    int m_nHeightGeneration = 0;            // and the record's items are as they were measured:
    UINT m_nHeightItemsVersion = 0;         // its m_nItemsVersion then
    BOOL m_bSelected = FALSE;
    BOOL m_bDropLogged = FALSE;             // in the control's list of sorted rows whose record left
    CRect m_rcRow;
};

class VT_API CXTPReportRows {
public:
    // bOwnsRows: the list destroys its rows (the control's row list); the
    // list of rows on screen only refers to them.
    explicit CXTPReportRows(BOOL bOwnsRows = TRUE);
    ~CXTPReportRows();
    CXTPReportRows(const CXTPReportRows&) = delete;
    CXTPReportRows& operator=(const CXTPReportRows&) = delete;

    int GetCount() const { return (int)m_arrRows.size(); }
    CXTPReportRow* GetAt(int nIndex) const;

private:
    friend class CXTPReportControl;
    friend class CXTPReportRow;
    void Clear();
    // Rows carry their position. Inserting or removing rows leaves the
    // positions after the change stale; a row's position is numbered again
    // when it is asked for, from the first stale one up to the row only.
    int IndexOf(const CXTPReportRow* pRow) const;
    void IndexesStaleFrom(int nIndex) { m_nIndexedBelow = std::min(m_nIndexedBelow, nIndex); }
    void IndexesValid() { m_nIndexedBelow = (int)m_arrRows.size(); }
    mutable int m_nIndexedBelow = 0;    // rows below this position carry their position
    // Whether the row is one of the block's (else it was allocated alone).
    BOOL InBlock(const CXTPReportRow* pRow) const { return pRow >= m_pBlock && pRow < m_pBlock + m_nBlock; }
    BOOL m_bOwnsRows;
    vt::xtp::FrontVector<CXTPReportRow*> m_arrRows;  // inserted at the front as the records are
    CXTPReportRow* m_pBlock = nullptr;  // the rows of one full Populate, allocated together
    size_t m_nBlock = 0;                // rows in the block (some may have left the list)
};

// ---------------------------------------------------------------------------
// Paint manager

class VT_API CXTPReportPaintManager : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPReportPaintManager)
public:
    CXTPReportPaintManager();
    ~CXTPReportPaintManager() override;

    // Colours from the system colours and the two fonts (the grid's Ming
    // face at 12 pixels, resolved through the drawing layer).
    virtual void RefreshMetrics();

    CFont m_fontText;     // cells
    CFont m_fontCaption;  // header captions

    COLORREF m_clrControlBack;         // background of cells and of the empty area
    COLORREF m_clrWindowText;          // cell text
    COLORREF m_clrGridLine;            // grid lines
    COLORREF m_clrHeaderControl;       // header face
    COLORREF m_clrCaptionText;         // header text
    COLORREF m_clrBtnHighlight;        // header light edge
    COLORREF m_clrBtnShadow;           // header shadow edge
    COLORREF m_clrHighlight;           // selected rows while the grid has the focus
    COLORREF m_clrHighlightText;
    COLORREF m_clrSelectedRow;         // selected rows while it has not
    COLORREF m_clrSelectedRowText;
    COLORREF m_clrAlternativeBackground;  // odd rows when m_bUseAlternativeBackground
    COLORREF m_clrGrayText;            // disabled check boxes, "no items" text

    CString m_strNoItems;               // shown when there are no rows (empty: nothing)
    BOOL m_bHideSelection = FALSE;      // draw the selection only while the grid has the focus
    BOOL m_bUseAlternativeBackground = FALSE;  // odd rows in m_clrAlternativeBackground
    BOOL m_bShadeSortColumn = TRUE;     // shade the cells of the column the rows are sorted by
    BOOL m_bDrawFocusRect = TRUE;       // dotted frame around the focused row while the grid has the focus

    void SetGridStyle(BOOL bVertical, XTPReportGridStyle gridStyle);
    void SetGridStyle(BOOL bVertical, int nGridStyle) { SetGridStyle(bVertical, (XTPReportGridStyle)nGridStyle); }
    XTPReportGridStyle GetGridStyle(BOOL bVertical) const { return bVertical ? m_gridVertical : m_gridHorizontal; }
    void SetGridColor(COLORREF clr) { m_clrGridLine = clr; }

    // Check-box glyphs: 2 unchecked, 3 checked, 4 unchecked and disabled,
    // 5 checked and disabled; drawn at the left of rcGlyph, centred
    // vertically. With pDC null nothing is drawn. Returns the glyph's size
    // (0, 0 for an unknown glyph).
    virtual CSize DrawGlyph(CDC* pDC, CRect rcGlyph, int nGlyph);

    // Height of the text of one line in the text font.
    int GetTextLineHeight(CDC* pDC);
    // The row's height: the tallest of its visible items' captions (each
    // measured in the text font after the record's GetItemMetrics, wrapped at
    // the column's width when the column asks for word-break), plus padding;
    // never less than one line. The control keeps a row's height until its
    // record's items change through the kit (AddItem, RemoveAll, SetCaption,
    // SetValue, SetHasCheckbox, SetFormatString) or the text font, paddings
    // or columns change; a record whose GetItemMetrics picks another font by
    // state of its own calls its items' NoteChanged when that state changes.
    virtual int GetRowHeight(CDC* pDC, CXTPReportRow* pRow);
    virtual int GetHeaderHeight(CDC* pDC);

    // Draws pMetrics->strText in the cell with the metrics' font and colour
    // and the column's alignment; single lines are centred vertically,
    // several lines start at the top.
    virtual void DrawItemCaption(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs, XTP_REPORTRECORDITEM_METRICS* pMetrics);
    virtual void DrawColumnHeader(CDC* pDC, CXTPReportColumn* pColumn, CRect rcColumn, BOOL bPressed,
                                  CImageList* pImageList);
    // The background of a cell in the column the rows are sorted by: a
    // little darker than the row's own.
    virtual COLORREF ShadeSortColumn(COLORREF clrBackground);
    // The direction mark at the right of a sorted column's header cell;
    // returns its width with the gap before it (with pDC null: only that).
    virtual int DrawSortTriangle(CDC* pDC, CRect rcColumn, BOOL bIncreasing);
    // One grid line of the given style, 1 pixel wide or high.
    virtual void DrawGridLine(CDC* pDC, int x, int y, int nLength, BOOL bVertical);
    virtual void DrawNoItems(CDC* pDC, CRect rcBody);

    // Padding inside a cell: left/right of the text, and above/below it.
    int m_nTextPaddingX = 3;
    int m_nTextPaddingY = 3;

private:
    friend class CXTPReportControl;
    // The height DrawText gives a caption (DT_CALCRECT) in the font at the
    // width. Measured in the control's own measuring DC, the answer depends
    // on nothing else, and it is kept (by the font's description, the width,
    // the format and the text): rows measured again after a Populate cost a
    // look-up per caption instead of laying the text out again.
    int CaptionHeight(CDC* pDC, CFont* pFont, const CString& strCaption, int nWidth, UINT nFormat);
    CDC* m_pMeasureDC = nullptr;  // the control's measuring DC (not owned)
    std::unordered_map<std::string, int> m_mapCaptionHeights;
    std::string m_strCaptionKey;  // the key being looked up (its buffer is kept)
    int m_nLineHeight = 0;
    HGDIOBJ m_hLineFont = nullptr;
    int m_nHeaderHeight = 0;
    HGDIOBJ m_hHeaderFont = nullptr;
    XTPReportGridStyle m_gridVertical = xtpReportGridNoLines;
    XTPReportGridStyle m_gridHorizontal = xtpReportGridSolid;
    // A dotted or dashed line is drawn in two pattern fills instead of one
    // fill per dot: a mask that clears the "on" pixels and an ink that sets
    // them, one pair per style and direction, made for the line colour.
    struct GridPattern {
        COLORREF clr = 0;
        HBRUSH hMask = nullptr;
        HBRUSH hInk = nullptr;
    };
    GridPattern m_aGridPatterns[2][3];  // [vertical][style - small dots]
    BOOL DrawPatternLine(CDC* pDC, int x, int y, int nLength, BOOL bVertical, XTPReportGridStyle style, int nOn,
                         int nPeriod);
};

// ---------------------------------------------------------------------------
// The control

class VT_API CXTPReportControl : public CWnd {
    DECLARE_DYNAMIC(CXTPReportControl)
public:
    CXTPReportControl();
    ~CXTPReportControl() override;

    using CWnd::Create;
    // Creates the grid window as a child of pParentWnd.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Records, columns, header
    CXTPReportRecords* GetRecords() const { return m_pRecords; }
    // Appends to the records (Populate builds its row).
    CXTPReportRecord* AddRecord(CXTPReportRecord* pRecord);
    CXTPReportColumns* GetColumns() const { return m_pColumns; }
    CXTPReportColumn* AddColumn(CXTPReportColumn* pColumn);
    CXTPReportHeader* GetReportHeader() const { return m_pHeader; }
    void ShowHeader(BOOL bShow = TRUE);
    BOOL IsHeaderVisible() const { return m_bHeaderVisible; }

    // Rebuilds the rows from the records (in record order, filtered records
    // left out; in virtual mode rows 0 .. count - 1). The focused row and
    // the selection follow their records (by index in virtual mode). Then
    // adjusts the scroll bars and redraws.
    virtual void Populate();
    CXTPReportRows* GetRows() const { return m_pRows; }
    // Sorting: Populate orders the rows by the column's items (their
    // Compare), increasing or decreasing; items that compare equal keep
    // their record order. Null: rows in record order. A column that is not
    // sortable, and any column in virtual mode (its rows are the owner's
    // indexes), is not taken. Does not repopulate.
    void SetSortColumn(CXTPReportColumn* pColumn, BOOL bIncreasing = TRUE);
    CXTPReportColumn* GetSortColumn() const { return m_pSortColumn; }
    BOOL IsSortIncreasing() const { return m_bSortIncreasing; }
    // The rows laid out on screen now, top to bottom (including a last row
    // that is only partly visible).
    CXTPReportRows* GetScreenRows();

    // Virtual mode: one record draws every row. The control takes the record
    // and destroys the one it had (also when given null).
    void SetVirtualMode(CXTPReportRecord* pVirtualRecord, int nCount);
    BOOL IsVirtualMode() const;

    // Focus and selection. SetFocusedRow: with bControlKey the selection is
    // left alone; otherwise with bShiftKey (and multiple selection) the rows
    // from the last anchor to pRow become the selection, else pRow alone.
    // The row is scrolled into view. Null removes the focus.
    void SetFocusedRow(CXTPReportRow* pRow, BOOL bControlKey = FALSE);
    void SetFocusedRow(CXTPReportRow* pRow, BOOL bShiftKey, BOOL bControlKey);
    CXTPReportRow* GetFocusedRow() const;
    int GetFocusedRowIndex() const { return m_nFocusedRow; }
    void SetMultipleSelection(BOOL bMultipleSelection) { m_bMultipleSelection = bMultipleSelection; }
    BOOL IsMultipleSelection() const { return m_bMultipleSelection; }
    int GetSelectedRowsCount() const;

    // The row under the point (client coordinates), or null.
    CXTPReportRow* HitTest(CPoint pt) const;

    // Scrolling: the vertical position is the index of the top row, the
    // horizontal one a pixel offset of the columns after the frozen ones.
    int GetTopRowIndex() const;
    void SetTopRow(int nIndex);
    int GetHScrollPos() const { return m_nLeftOffset; }
    void SetHScrollPos(int nOffset);
    void EnsureVisible(CXTPReportRow* pRow);
    // The leading visible columns that stay in place when the grid scrolls
    // horizontally.
    void SetFreezeColumnsCount(int nCount);
    int GetFreezeColumnsCount() const { return m_nFreezeColumns; }
    // The width the frozen columns take at the left.
    int GetFrozenColumnsWidth() const {
        int nFrozen = 0;
        TotalColumnsWidth(&nFrozen);
        return nFrozen;
    }

    void SetImageList(CImageList* pImageList) { m_pImageList = pImageList; }
    CImageList* GetImageList() const { return m_pImageList; }

    // Recomputes the scroll ranges from the rows and the columns and shows
    // the scroll bars that are needed.
    void AdjustScrollBars();
    // Populate leaves the scroll bars' new range, and the top row's clamp to
    // it, for later when the bars shown cannot change by it (more rows than
    // fit, the vertical bar shown): they are set before the next paint,
    // before input reaches the window, and before anything reads or moves
    // the top row or lays the rows out. This sets them now when pending.
    void UpdatePendingScrollBars();
    // Invalidates the whole control (painted on the next WM_PAINT).
    void RedrawControl();

    CXTPReportPaintManager* GetPaintManager() const { return m_pPaintManager; }
    // Takes the paint manager (null is ignored).
    void SetPaintManager(CXTPReportPaintManager* pPaintManager);
    void SetGridStyle(BOOL bVertical, XTPReportGridStyle gridStyle);

    // Tips for cut-off text: when the pointer rests m_nTipDelay milliseconds
    // on a cell or a header cell whose text does not fit (cut at the side or
    // the bottom, or ended with an ellipsis), a tip next to the pointer shows
    // the whole text; it goes when the pointer moves to another cell, leaves
    // the grid, or a button or key is pressed. Text that fits shows none.
    BOOL m_bShowTips = TRUE;
    UINT m_nTipDelay = 500;
    // The whole text of the cell or header cell at the point when it is cut
    // off there, else empty.
    CString GetTipText(CPoint point);
    // The tip window while a tip is shown, else null.
    HWND GetTipWindow() const;

    // Editing permission of the whole grid: gates the check-box toggle.
    void AllowEdit(BOOL bAllowEdit) { m_bAllowEdit = bAllowEdit; }
    BOOL IsAllowEdit() const { return m_bAllowEdit; }

    // Sends WM_NOTIFY to the parent with an XTP_NM_REPORTRECORDITEM (this
    // control's ID, the code, row, item, column, hyperlink, the point or
    // (-1, -1)); returns the parent's answer (0 without a parent or window).
    LRESULT SendMessageToParent(CXTPReportRow* pRow, CXTPReportRecordItem* pItem, CXTPReportColumn* pColumn,
                                UINT nMessage, CPoint* pPoint, int nHyperlink = -1) const;
    // Fills hdr of the structure and sends it as WM_NOTIFY; null sends a bare NMHDR.
    LRESULT SendNotifyMessage(UINT nMessage, NMHDR* pNMHDR = nullptr) const;

    // Areas at the current layout, client coordinates.
    CRect GetReportRectangle() const;   // below the header
    CRect GetHeaderRectangle() const;
    // The x of a visible column's left edge and its drawn width at the
    // current scroll position; FALSE for a hidden column.
    BOOL GetColumnExtent(const CXTPReportColumn* pColumn, int* pnLeft, int* pnWidth) const;

    // The metrics of one cell as the kit draws it: the item's caption, the
    // text font, the default colours and the column's alignment, then the
    // record's GetItemMetrics, then the selection colours of a selected row.
    void PrepareItemMetrics(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs, XTP_REPORTRECORDITEM_METRICS* pMetrics);
    // The visible column under an x of the rows area (frozen columns first), or null.
    CXTPReportColumn* ColumnAtX(int x);
    // A cell of a row rectangle: the column's span, without the row's grid line.
    CRect CellRect(const CRect& rcRow, int nLeft, int nWidth) const;
    // The height of row nIndex (measured on demand and cached until the rows,
    // columns or fonts change).
    int RowHeight(int nIndex);
    // Lays the screen rows out again if anything changed since the last time.
    void EnsureLayout();

    // Called by the model when records, items or columns change.
    void OnRecordRemoved(CXTPReportRecord* pRecord);
    // The record collection reports every change, so that Populate can
    // bring the rows in step by what changed.
    void OnRecordInserted(int nIndex, CXTPReportRecord* pRecord);
    void OnRecordTaken(int nIndex);
    void OnRecordsReplaced();
    // A record's items changed (a caption, a value, items added or removed).
    void OnRecordItemsChanged(CXTPReportRecord* pRecord);
    void OnItemDestroyed(CXTPReportRecordItem* pItem);
    void OnColumnsChanged();

    // Message handlers; derived controls chain to them.
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnSysColorChange();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnMouseLeave();

    // Draws the whole control into a device context (what WM_PAINT does).
    virtual void OnDraw(CDC* pDC);

protected:
    DECLARE_MESSAGE_MAP()
    // Brings pending scroll bars up to date before input and scroll
    // messages reach the window (the bars' own hit tests read them).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class CXTPReportRow;
    friend class CXTPReportHeader;
    friend class CXTPReportColumn;

    // Tips (xtp_report_tip.cpp)
    struct TipTarget {
        int nRow = -1;                          // -1: a header cell
        CXTPReportColumn* pColumn = nullptr;    // null: nothing
        bool operator==(const TipTarget& o) const { return nRow == o.nRow && pColumn == o.pColumn; }
    };
    TipTarget TipTargetAt(CPoint point);
    void TrackTip(CPoint point);
    void ShowTip();
    void HideTip();
    TipTarget m_tipTarget;
    CPoint m_ptTip;
    HWND m_hwndTip = nullptr;
    BOOL m_bTipTimer = FALSE;
    BOOL m_bTrackingLeave = FALSE;

    // Sorting (after the rows are built)
    void SortRows();
    // Whether record a's row comes before record b's in the sorted rows: by
    // the sort column's items in the sort's direction, ties in record order
    // (what the stable sort of rows built in record order gives).
    BOOL SortsBefore(CXTPReportRecord* pA, CXTPReportRecord* pB) const;
    BOOL PopulateSortedByChanges(CXTPReportRecord* pFocusedRecord);
    void ClearSortedLog();
    BOOL SortedLogFull();
    void OnHeaderClickSort(CXTPReportColumn* pColumn);

    // Layout
    void UpdateColumnWidths() const;
    int MeasureRowHeight(CXTPReportRow* pRow);
    CDC* MeasureDC();
    void LayoutScreenRows();
    int RowsFittingFrom(int nTop);
    int TopForBottom(int nBottom);
    int MaxTopRow();
    int TotalColumnsWidth(int* pnFrozen) const;
    void ScrollBarsAfterPopulate();
    BOOL SetScrollBar(int nBar, const SCROLLINFO& si);
    static void UpdatePendingScrollBarsOf(HWND hWnd, void* pCtx);
    void InvalidateLayout();
    void InvalidateRowHeights();

    // Drawing
    void DrawHeader(CDC* pDC);
    void DrawRows(CDC* pDC);
    void DrawRow(CDC* pDC, CXTPReportRow* pRow);

    // Input
    void MoveFocus(int nNewIndex, BOOL bShift, BOOL bControl);
    void ScrollRows(int nDelta);
    void EndHeaderDrag(BOOL bApply, CPoint point);
    void ApplySelection(int nIndex, BOOL bShiftKey, BOOL bControlKey);
    BOOL CanChangeFocus(CXTPReportRow* pNewRow);

    CXTPReportRecords* m_pRecords;
    CXTPReportColumns* m_pColumns;
    CXTPReportHeader* m_pHeader;
    CXTPReportRows* m_pRows;
    CXTPReportRows* m_pScreenRows;
    CXTPReportPaintManager* m_pPaintManager;
    CImageList* m_pImageList = nullptr;
    CXTPReportColumn* m_pSortColumn = nullptr;
    BOOL m_bSortIncreasing = TRUE;

    BOOL m_bHeaderVisible = TRUE;
    BOOL m_bAllowEdit = TRUE;
    BOOL m_bMultipleSelection = TRUE;
    int m_nFocusedRow = -1;
    int m_nSelectionAnchor = -1;
    int m_nTopRow = 0;
    int m_nLeftOffset = 0;
    int m_nFreezeColumns = 0;
    BOOL m_bLayoutValid = FALSE;
    BOOL m_bAdjustingScrollBars = FALSE;
    BOOL m_bScrollBarsPending = FALSE;  // the bars' range and the top row's clamp wait for UpdatePendingScrollBars
    int m_nHeightGeneration = 1;    // row heights measured in another generation are stale
    int m_nVirtualRowHeight = -1;   // virtual mode: every row is as tall as row 0
    // What every row's height depends on besides its record's items (the
    // text font, the paddings, the columns' widths and alignments), as of
    // the last Populate: a Populate that finds it changed measures every
    // row again, otherwise only the rows whose records' items changed.
    std::string m_strHeightInputs;
    void CheckHeightInputs();
    std::vector<std::pair<int, int>> m_arrColumnExtents;  // DrawRow's columns: left edge and width
    CDC* m_pMeasureDC = nullptr;    // a memory DC for measuring while no window exists

    // Rows kept in step with the records between two Populates. After a full
    // build the rows are one per record, in the records' order (no record
    // filtered, or the virtual count); the changes of the records since then
    // are logged, and Populate applies them to the rows instead of building
    // them all again. A change that the log cannot express (the records
    // replaced as a whole, or too many changes) makes the next Populate a
    // full build.
    struct RowChange {
        BOOL bInsert;
        int nIndex;
        CXTPReportRecord* pRecord;  // the record inserted (it may be gone by the next Populate)
    };
    BOOL PopulateByChanges(CXTPReportRecord* pFocusedRecord, int nOldFocus);
    BOOL m_bRowsInStep = FALSE;       // the rows are one per record, as the last full build made them
    BOOL m_bRowsVirtual = FALSE;      // ... in virtual mode
    std::vector<RowChange> m_arrRowChanges;
    // Sorted rows in step: one per record, ordered by the sort column and
    // direction they were sorted by. Between two Populates the kit keeps,
    // instead of the log by index, the rows whose records left the
    // collection and the records whose rows are to be placed again (records
    // inserted, records whose items changed), each once; Populate removes
    // those rows and puts each such record's row where a full sort would.
    BOOL m_bRowsSorted = FALSE;
    CXTPReportColumn* m_pRowsSortColumn = nullptr;
    BOOL m_bRowsSortIncreasing = TRUE;
    std::vector<CXTPReportRow*> m_arrSortDrops;       // rows whose records were taken (the row may have lost its record)
    std::vector<CXTPReportRecord*> m_arrSortPlace;    // records in the collection, m_bPlaceLogged set

    // Mouse tracking between button-down and button-up.
    enum class Track { None, Rows, HeaderClick, HeaderResize };
    Track m_track = Track::None;
    int m_nDownRow = -1;
    CXTPReportRecordItem* m_pDownItem = nullptr;   // compared, never used, after the button-down
    CXTPReportColumn* m_pDownColumn = nullptr;
    CPoint m_ptDown;
    int m_nResizeStartWidth = 0;
    BOOL m_bHeaderDragMoved = FALSE;
};
