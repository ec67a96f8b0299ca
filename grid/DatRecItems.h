// DatRecItems.h - the active cells of the task grids: a row of small push
// buttons drawn inside one cell, and a check box that selects the row.
//
// CDatRecItemButtonText draws equal-width 3-D buttons, tracks which one is
// held down (press and release come from CDatReportCtrl through the item's
// mouse-move hook) and, when a held button is released, tells the view which
// button of which row was clicked (NM_ITEMBUTTONCLICK with the point
// (button ID, 0)). CDatVirtualRecItemButtonText is the same cell for the
// history grid, where one item serves every row: it tracks the press by
// position and reports every click on the cell with its real point.
// CDatRecItemCheck is a text cell with a check box.
//
// Ownership: a button item owns its CItemButtonList; the list owns its
// buttons; the kit deletes items with their record.
#pragma once

// Sent to the view by a button item, through the kit's SendMessageToParent.
#define NM_ITEMBUTTONCLICK 0x560

// The check item's notification for a click inside its box.
#define NM_ITEMCHECKCLICK (-53)

class CItemButton
{
public:
	CItemButton(int nID, LPCTSTR lpszCaption, BOOL bEnabled);

	int     m_nID;        // reported to the view when the button is clicked
	CString m_strCaption; // drawn centred on the button
	BOOL    m_bEnabled;   // FALSE: drawn raised with grey text, never fires
	BOOL    m_bPressed;   // held down
	RECT    m_rcButton;   // where the button was last drawn (control client coordinates)
};

// A pointer array of buttons that owns them.
class CItemButtonList : public CPtrArray
{
public:
	CItemButtonList();
	virtual ~CItemButtonList();

	CItemButton* GetButton(int nIndex) const { return (CItemButton*)GetAt(nIndex); }
};

class CDatRecItemButtonText : public CXTPReportRecordItem
{
	DECLARE_DYNAMIC(CDatRecItemButtonText)

public:
	CDatRecItemButtonText(CItemButtonList* pButtons, int nButtonWidth);
	virtual ~CDatRecItemButtonText();

	CItemButtonList* m_pButtons;     // owned
	int              m_nButtonWidth; // width of every button in pixels
	CFont            m_font;         // the item's own font

	virtual int  Draw(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs);
	virtual void OnClick(XTP_REPORTRECORDITEM_CLICKARGS* pClickArgs);
	virtual void OnMouseMove(UINT nFlags, CPoint point);

	virtual void DrawButtonCaption(CXTPReportPaintManager* pPaintManager, CDC* pDC, CXTPReportControl* pControl,
	                               RECT rcCaption, CString strCaption);

	// The button whose ID equals the x of the notification's point.
	static CItemButton* FindClickedButton(XTP_NM_REPORTRECORDITEM* pNotify);

protected:
	// Draws the buttons of the list in the cell; bByPosition draws an
	// enabled button sunken when its rectangle holds ptPressed, otherwise
	// when its pressed flag is set.
	void DrawButtons(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs, int nButtonWidth, CFont& font,
	                 BOOL bByPosition, CPoint ptPressed);
	static void CreateItemFont(CFont& font);
};

class CDatVirtualRecItemButtonText : public CDatRecItemButtonText
{
	DECLARE_DYNAMIC(CDatVirtualRecItemButtonText)

public:
	CDatVirtualRecItemButtonText(CItemButtonList* pButtons, int nButtonWidth);
	virtual ~CDatVirtualRecItemButtonText();

	CPoint m_ptPressed;            // point of the current press; (-1, -1) when none
	int    m_nVirtualButtonWidth;  // copy of the button width used by this class's drawing
	CFont  m_fontVirtual;          // copy of the font used by this class's drawing

	virtual int  Draw(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs);
	virtual void OnClick(XTP_REPORTRECORDITEM_CLICKARGS* pClickArgs);
	virtual void OnMouseMove(UINT nFlags, CPoint point);

	// The button whose rectangle spans the x of the notification's point;
	// the point is then rewritten to (button ID, 0).
	static CItemButton* FindClickedButton(XTP_NM_REPORTRECORDITEM* pNotify);
};

class CDatRecItemCheck : public CXTPReportRecordItemText
{
	DECLARE_DYNAMIC(CDatRecItemCheck)

public:
	CDatRecItemCheck(BOOL bChecked, LPCTSTR lpszCaption, LPCTSTR lpszText2);
	virtual ~CDatRecItemCheck();

	CString m_strText2;  // kept with the item; nothing reads it

	virtual void OnClick(XTP_REPORTRECORDITEM_CLICKARGS* pClickArgs);
	virtual void DrawCheckBox(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs, CRect& rcItem);
};
