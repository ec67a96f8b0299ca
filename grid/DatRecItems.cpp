// DatRecItems.cpp - in-cell buttons and the check item.
//
// Drawing a button cell (Draw -> DrawButtons):
//   clip to the cell (its top moved up by one pixel), measure 國 in the DC's
//   current font (height h), narrow the band to about h + 4 pixels for a cell
//   that is not one text line high, fill the band with the button face, then
//   draw each button left to right: its rectangle is remembered for the hit
//   tests, its frame is sunken (pressed) or raised (two 3-D rectangles), and
//   its caption is centred in the frame's inside less two pixels top and
//   bottom. Buttons that reach past the cell's right edge are cut off.
// Colours come from the kit's colour manager by system colour index.
#include "stdafx.h"
#include "DatRecItems.h"
#include "DatReportCtrl.h"

// System colour indexes used by the buttons.
enum
{
	CLR_WINDOW_IDX = 5,       // light edge of raised buttons; bottom-right edge of a pressed one
	CLR_WINDOWTEXT_IDX = 8,   // caption of an enabled button
	CLR_BTNFACE_IDX = 15,     // cell fill; outer top-left edge of raised buttons
	CLR_BTNSHADOW_IDX = 16,   // inner bottom-right edge of raised buttons
	CLR_GRAYTEXT_IDX = 17,    // caption of a disabled button
	CLR_3DDKSHADOW_IDX = 21,  // outer bottom-right edge of raised buttons; top-left of a pressed one
};

static COLORREF ItemColor(int nIndex)
{
	return XTPColorManager()->GetColor(nIndex);
}

// ---------------------------------------------------------------------------
// CItemButton, CItemButtonList

CItemButton::CItemButton(int nID, LPCTSTR lpszCaption, BOOL bEnabled)
	: m_nID(nID)
	, m_strCaption(lpszCaption)
	, m_bEnabled(bEnabled)
	, m_bPressed(FALSE)
{
	::SetRectEmpty(&m_rcButton);
}

CItemButtonList::CItemButtonList()
{
}

CItemButtonList::~CItemButtonList()
{
	for (int i = 0; i < GetSize(); i++)
		delete GetButton(i);
	RemoveAll();
}

// ---------------------------------------------------------------------------
// CDatRecItemButtonText

IMPLEMENT_DYNAMIC(CDatRecItemButtonText, CXTPReportRecordItem)

CDatRecItemButtonText::CDatRecItemButtonText(CItemButtonList* pButtons, int nButtonWidth)
	: m_pButtons(pButtons)
	, m_nButtonWidth(nButtonWidth)
{
	CreateItemFont(m_font);
}

CDatRecItemButtonText::~CDatRecItemButtonText()
{
	delete m_pButtons;
	m_pButtons = NULL;
}

void CDatRecItemButtonText::CreateItemFont(CFont& font)
{
	// When creation fails the item draws with the DC's current font.
	font.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "新細明體");
}

int CDatRecItemButtonText::Draw(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs)
{
	if (pDrawArgs == NULL)
		return 0;
	DrawButtons(pDrawArgs, m_nButtonWidth, m_font, FALSE, CPoint(-1, -1));
	return 0;
}

void CDatRecItemButtonText::DrawButtons(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs, int nButtonWidth, CFont& font,
                                        BOOL bByPosition, CPoint ptPressed)
{
	CDC* pDC = pDrawArgs->pDC;
	if (pDC == NULL || pDrawArgs->pControl == NULL)
		return;

	CRect rcItem = pDrawArgs->rcItem;
	CRgn rgnClip;
	rgnClip.CreateRectRgn(rcItem.left, rcItem.top - 1, rcItem.right, rcItem.bottom);
	pDC->SelectClipRgn(&rgnClip);

	// The band: the full cell for one text line, otherwise about h + 4
	// pixels in the middle.
	int h = pDC->GetTextExtent("國").cy;
	CRect rcBand = rcItem;
	if (h > 0 && rcItem.Height() / h != 1)
	{
		int g = (rcItem.Height() - h - 4) / 2;
		rcBand.top = rcItem.top + g;
		rcBand.bottom = rcItem.bottom - g;
	}

	pDC->FillSolidRect(&rcBand, ItemColor(CLR_BTNFACE_IDX));
	pDC->SetTextColor(ItemColor(CLR_WINDOWTEXT_IDX));
	CFont* pOldFont = NULL;
	if (font.GetSafeHandle() != NULL)
		pOldFont = pDC->SelectObject(&font);

	if (m_pButtons != NULL)
	{
		CRect rcButton(rcBand.left, rcBand.top, rcBand.left + nButtonWidth, rcBand.bottom);
		for (int i = 0; i < m_pButtons->GetSize(); i++)
		{
			CItemButton* pButton = m_pButtons->GetButton(i);
			if (pButton == NULL)
				continue;

			pDC->SetTextColor(ItemColor(CLR_WINDOWTEXT_IDX));
			pButton->m_rcButton = rcButton;

			BOOL bPressed = bByPosition ? rcButton.PtInRect(ptPressed) : pButton->m_bPressed;
			CRect rcWork = rcButton;
			if (pButton->m_bEnabled && bPressed)
			{
				pDC->Draw3dRect(&rcWork, ItemColor(CLR_3DDKSHADOW_IDX), ItemColor(CLR_WINDOW_IDX));
			}
			else
			{
				pDC->Draw3dRect(&rcWork, ItemColor(CLR_BTNFACE_IDX), ItemColor(CLR_3DDKSHADOW_IDX));
				rcWork.DeflateRect(1, 1);
				pDC->Draw3dRect(&rcWork, ItemColor(CLR_WINDOW_IDX), ItemColor(CLR_BTNSHADOW_IDX));
				if (!pButton->m_bEnabled)
					pDC->SetTextColor(ItemColor(CLR_GRAYTEXT_IDX));
			}

			CRect rcCaption = rcWork;
			rcCaption.top += 2;
			rcCaption.bottom -= 2;
			DrawButtonCaption(pDrawArgs->pControl->GetPaintManager(), pDC, pDrawArgs->pControl, rcCaption,
			                  pButton->m_strCaption);

			rcButton.OffsetRect(nButtonWidth, 0);
		}
	}

	if (pOldFont != NULL)
		pDC->SelectObject(pOldFont);
	pDC->SelectClipRgn(NULL);
	rgnClip.DeleteObject();
}

void CDatRecItemButtonText::DrawButtonCaption(CXTPReportPaintManager* /*pPaintManager*/, CDC* pDC,
                                              CXTPReportControl* /*pControl*/, RECT rcCaption, CString strCaption)
{
	pDC->DrawText(strCaption, &rcCaption, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CDatRecItemButtonText::OnMouseMove(UINT nFlags, CPoint point)
{
	if (m_pButtons == NULL)
		return;
	for (int i = 0; i < m_pButtons->GetSize(); i++)
	{
		CItemButton* pButton = m_pButtons->GetButton(i);
		if (pButton == NULL)
			continue;
		if (nFlags == DATREPORT_PRESS)
		{
			// Disabled buttons are marked too; they still never fire.
			if (::PtInRect(&pButton->m_rcButton, point))
				pButton->m_bPressed = TRUE;
		}
		else if (nFlags == DATREPORT_RELEASE)
		{
			pButton->m_bPressed = FALSE;
		}
	}
}

void CDatRecItemButtonText::OnClick(XTP_REPORTRECORDITEM_CLICKARGS* pClickArgs)
{
	if (pClickArgs == NULL || pClickArgs->pControl == NULL)
		return;
	CXTPReportControl* pControl = pClickArgs->pControl;

	// Only the pressed button under the click fires: a press left on another
	// button (or released over another one) is no click of it. The view's
	// answer to the notification may refill or remove this row, destroying
	// this item: after sending, nothing of the item is touched again.
	LRESULT lResult = 0;
	if (m_pButtons != NULL)
	{
		for (int i = 0; i < m_pButtons->GetSize(); i++)
		{
			CItemButton* pButton = m_pButtons->GetButton(i);
			if (pButton == NULL || !pButton->m_bEnabled || !pButton->m_bPressed ||
			    !::PtInRect(&pButton->m_rcButton, pClickArgs->ptClient))
				continue;
			pButton->m_bPressed = FALSE;
			pClickArgs->ptClient = CPoint(pButton->m_nID, 0);
			lResult = pControl->SendMessageToParent(pClickArgs->pRow, this, pClickArgs->pColumn,
			                                        NM_ITEMBUTTONCLICK, &pClickArgs->ptClient, -1);
			break;
		}
	}

	if (pControl->GetSafeHwnd() != NULL)
	{
		if (lResult != 0)
			pControl->Populate();
		pControl->RedrawControl();
	}
}

// The buttons of the notification's item, or null when it has none.
static CItemButtonList* NotifiedButtons(XTP_NM_REPORTRECORDITEM* pNotify)
{
	if (pNotify == NULL)
		return NULL;
	CDatRecItemButtonText* pItem = DYNAMIC_DOWNCAST(CDatRecItemButtonText, pNotify->pItem);
	if (pItem == NULL || pItem->m_pButtons == NULL || pItem->m_pButtons->GetSize() == 0)
		return NULL;
	return pItem->m_pButtons;
}

// The last button of the list, in list order, that the test accepts.
template <typename Test>
static CItemButton* FindLastButton(CItemButtonList* pButtons, Test test)
{
	CItemButton* pFound = NULL;
	for (int i = 0; pButtons != NULL && i < pButtons->GetSize(); i++)
	{
		CItemButton* pButton = pButtons->GetButton(i);
		if (pButton != NULL && test(pButton))
			pFound = pButton;
	}
	return pFound;
}

CItemButton* CDatRecItemButtonText::FindClickedButton(XTP_NM_REPORTRECORDITEM* pNotify)
{
	CItemButtonList* pButtons = NotifiedButtons(pNotify);
	if (pButtons == NULL)
		return NULL;
	return FindLastButton(pButtons, [pNotify](CItemButton* pButton) { return pButton->m_nID == pNotify->pt.x; });
}

// ---------------------------------------------------------------------------
// CDatVirtualRecItemButtonText

IMPLEMENT_DYNAMIC(CDatVirtualRecItemButtonText, CDatRecItemButtonText)

CDatVirtualRecItemButtonText::CDatVirtualRecItemButtonText(CItemButtonList* pButtons, int nButtonWidth)
	: CDatRecItemButtonText(pButtons, nButtonWidth)
	, m_ptPressed(-1, -1)
	, m_nVirtualButtonWidth(nButtonWidth)
{
	CreateItemFont(m_fontVirtual);
}

CDatVirtualRecItemButtonText::~CDatVirtualRecItemButtonText()
{
}

int CDatVirtualRecItemButtonText::Draw(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs)
{
	if (pDrawArgs == NULL)
		return 0;
	// One item draws every row: only the button under the press, in the row
	// under the press, looks sunken.
	DrawButtons(pDrawArgs, m_nVirtualButtonWidth, m_fontVirtual, TRUE, m_ptPressed);
	return 0;
}

void CDatVirtualRecItemButtonText::OnMouseMove(UINT nFlags, CPoint point)
{
	if (nFlags == DATREPORT_PRESS)
		m_ptPressed = point;
	else if (nFlags == DATREPORT_RELEASE)
		m_ptPressed = CPoint(-1, -1);
}

void CDatVirtualRecItemButtonText::OnClick(XTP_REPORTRECORDITEM_CLICKARGS* pClickArgs)
{
	CPoint ptPressed = m_ptPressed;
	m_ptPressed = CPoint(-1, -1);
	if (pClickArgs == NULL || pClickArgs->pControl == NULL)
		return;
	// A click whose press this item did not see in the clicked cell is no
	// click: a host push during the press gives the grid a new record, whose
	// items know no press, and moves the rows.
	if (!::PtInRect(&pClickArgs->rcItem, ptPressed))
		return;
	// Every click on the cell, with its real point; the view finds the
	// button by position. The control redraws on button-up.
	pClickArgs->pControl->SendMessageToParent(pClickArgs->pRow, this, pClickArgs->pColumn, NM_ITEMBUTTONCLICK,
	                                          &pClickArgs->ptClient, -1);
}

CItemButton* CDatVirtualRecItemButtonText::FindClickedButton(XTP_NM_REPORTRECORDITEM* pNotify)
{
	CItemButtonList* pButtons = NotifiedButtons(pNotify);
	if (pButtons == NULL)
		return NULL;
	// Both edges count as inside; y is not looked at.
	CItemButton* pFound = FindLastButton(pButtons, [pNotify](CItemButton* pButton) {
		return pNotify->pt.x >= pButton->m_rcButton.left && pNotify->pt.x <= pButton->m_rcButton.right;
	});
	if (pFound != NULL)
		pNotify->pt = CPoint(pFound->m_nID, 0);
	return pFound;
}

// ---------------------------------------------------------------------------
// CDatRecItemCheck

IMPLEMENT_DYNAMIC(CDatRecItemCheck, CXTPReportRecordItemText)

CDatRecItemCheck::CDatRecItemCheck(BOOL bChecked, LPCTSTR lpszCaption, LPCTSTR lpszText2)
	: CXTPReportRecordItemText(lpszCaption)
	, m_strText2(lpszText2)
{
	SetHasCheckbox(TRUE);
	SetChecked(bChecked);
}

CDatRecItemCheck::~CDatRecItemCheck()
{
}

void CDatRecItemCheck::DrawCheckBox(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs, CRect& rcItem)
{
	if (pDrawArgs == NULL || pDrawArgs->pControl == NULL)
		return;
	CXTPReportPaintManager* pPaintManager = pDrawArgs->pControl->GetPaintManager();
	if (pPaintManager == NULL)
		return;

	BOOL bEnabled = IsEditable() && (pDrawArgs->pColumn == NULL || pDrawArgs->pColumn->IsEditable());
	int nGlyph = 2 + (IsChecked() ? 1 : 0) + (bEnabled ? 0 : 2);

	CRect rcBox = rcItem;
	int w = pPaintManager->DrawGlyph(NULL, rcBox, nGlyph).cx;
	if (GetCaption(pDrawArgs->pColumn).IsEmpty())
	{
		rcBox.left = (rcItem.left + rcItem.right) / 2 - w / 2 - 1;
		CSize szDrawn = pPaintManager->DrawGlyph(pDrawArgs->pDC, rcBox, nGlyph);
		rcBox.right = rcBox.left + szDrawn.cx;
	}
	else
	{
		int nCellLeft = rcItem.left;
		rcBox.left = nCellLeft + 2;
		CSize szDrawn = pPaintManager->DrawGlyph(pDrawArgs->pDC, rcBox, nGlyph);
		rcItem.left = nCellLeft + szDrawn.cx + 2;
		rcBox.right = rcItem.left - 1;
	}
	rcBox.top = rcItem.top;
	rcBox.bottom = rcItem.bottom;
	SetCheckboxRect(rcBox);
}

void CDatRecItemCheck::OnClick(XTP_REPORTRECORDITEM_CLICKARGS* pClickArgs)
{
	if (pClickArgs == NULL || pClickArgs->pControl == NULL)
		return;
	CXTPReportControl* pControl = pClickArgs->pControl;

	if (IsEditable() && HasCheckbox() && (pClickArgs->pColumn == NULL || pClickArgs->pColumn->IsEditable()) &&
	    OnRequestEdit(pClickArgs))
	{
		CRect rcBox = GetCheckboxRect();
		// In virtual mode one item serves every row: the box lies in the
		// clicked cell.
		if (pControl->IsVirtualMode())
		{
			rcBox.top = pClickArgs->rcItem.top;
			rcBox.bottom = pClickArgs->rcItem.bottom;
			SetCheckboxRect(rcBox);
		}
		if (rcBox.PtInRect(pClickArgs->ptClient))
		{
			if (pControl->IsAllowEdit())
				SetChecked(!IsChecked());
			pControl->RedrawControl();
			pControl->SendMessageToParent(pClickArgs->pRow, this, pClickArgs->pColumn, (UINT)NM_ITEMCHECKCLICK,
			                              &pClickArgs->ptClient, -1);
		}
	}
	pControl->SendMessageToParent(pClickArgs->pRow, this, pClickArgs->pColumn, (UINT)NM_CLICK,
	                              &pClickArgs->ptClient, -1);
}
