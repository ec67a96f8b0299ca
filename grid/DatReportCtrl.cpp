// DatReportCtrl.cpp - press and release of in-cell buttons, and record
// placement.
#include "stdafx.h"
#include "DatReportCtrl.h"

IMPLEMENT_DYNCREATE(CDatReportCtrl, CXTPReportControl)

BEGIN_MESSAGE_MAP(CDatReportCtrl, CXTPReportControl)
	ON_WM_LBUTTONDOWN()
	ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CDatReportCtrl::CDatReportCtrl()
{
}

CDatReportCtrl::~CDatReportCtrl()
{
}

BOOL CDatReportCtrl::InsertRecord(CXTPReportRecord* pRecord, BOOL bNewRecord, int nIndex)
{
	CXTPReportRecords* pRecords = GetRecords();
	if (pRecord == NULL || pRecords == NULL)
		return FALSE;

	if (bNewRecord)
	{
		if (nIndex == -1)
			AddRecord(pRecord);
		else
			pRecords->InsertAt(nIndex, pRecord);
		return TRUE;
	}

	if (nIndex == -1)
		return FALSE;

	// The record already stands at the index: take the entry out without
	// destroying the record and put the record back in the same place.
	pRecords->TakeAt(nIndex);
	pRecords->InsertAt(nIndex, pRecord);
	return TRUE;
}

void CDatReportCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
	// The kit moves focus and selection to the clicked row first.
	CXTPReportControl::OnLButtonDown(nFlags, point);

	CXTPReportRow* pRow = HitTest(point);
	if (pRow == NULL || !pRow->IsFocused())
		return;
	CXTPReportRecordItem* pItem = pRow->HitTest(point, NULL, NULL);
	if (pItem != NULL)
		pItem->OnMouseMove(DATREPORT_PRESS, point);
}

void CDatReportCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
	if (GetSafeHwnd() == NULL)
		return;

	// The kit delivers the click here, so a button's notification always
	// comes before the release below.
	CXTPReportControl::OnLButtonUp(nFlags, point);

	CXTPReportRecords* pRecords = GetRecords();
	int nFocused = GetFocusedRowIndex();
	if (nFocused == -1 || pRecords == NULL || nFocused >= pRecords->GetCount())
		return;

	// The release goes to the focused row, not to the row under the cursor,
	// so a button pressed and then left by dragging is still released.
	CXTPReportRows* pScreenRows = GetScreenRows();
	CXTPReportRow* pFocusedRow = NULL;
	for (int i = 0; pScreenRows != NULL && i < pScreenRows->GetCount(); i++)
	{
		CXTPReportRow* pRow = pScreenRows->GetAt(i);
		if (pRow != NULL && pRow->GetIndex() == nFocused)
		{
			pFocusedRow = pRow;
			break;
		}
	}
	if (pFocusedRow == NULL || pFocusedRow->GetRecord() == NULL)
		return;

	CXTPReportRecord* pRecord = pFocusedRow->GetRecord();
	for (int i = 0; i < pRecord->GetItemCount(); i++)
	{
		CXTPReportRecordItem* pItem = pRecord->GetItem(i);
		if (pItem != NULL)
			pItem->OnMouseMove(DATREPORT_RELEASE, point);
	}
	RedrawControl();
}
