// DatReportCtrl.cpp - press and release of in-cell buttons, and record
// placement.
#include "stdafx.h"
#include "DatReportCtrl.h"

IMPLEMENT_DYNCREATE(CDatReportCtrl, CXTPReportControl)

BEGIN_MESSAGE_MAP(CDatReportCtrl, CXTPReportControl)
	ON_WM_LBUTTONDOWN()
	ON_WM_LBUTTONUP()
	ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CDatReportCtrl::CDatReportCtrl()
	: m_bInButtonUp(FALSE)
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
	m_bInButtonUp = TRUE;
	CXTPReportControl::OnLButtonUp(nFlags, point);
	m_bInButtonUp = FALSE;
	if (GetSafeHwnd() == NULL)
		return;

	ReleaseButtons(point);
	RedrawControl();
}

void CDatReportCtrl::OnCaptureChanged(CWnd* pWnd)
{
	CXTPReportControl::OnCaptureChanged(pWnd);
	if (m_bInButtonUp || (pWnd != NULL && pWnd->GetSafeHwnd() == GetSafeHwnd()))
		return;
	// The press ends without a click.
	ReleaseButtons(CPoint(-1, -1));
	RedrawControl();
}

void CDatReportCtrl::ReleaseButtons(CPoint point)
{
	CXTPReportRecords* pRecords = GetRecords();
	if (pRecords == NULL)
		return;
	// In virtual mode one record serves every row.
	int nCount = pRecords->IsVirtualMode() ? 1 : pRecords->GetCount();
	for (int i = 0; i < nCount; i++)
	{
		CXTPReportRecord* pRecord = pRecords->IsVirtualMode() ? pRecords->GetVirtualRecord() : pRecords->GetAt(i);
		if (pRecord == NULL)
			continue;
		for (int j = 0; j < pRecord->GetItemCount(); j++)
		{
			CXTPReportRecordItem* pItem = pRecord->GetItem(j);
			if (pItem != NULL)
				pItem->OnMouseMove(DATREPORT_RELEASE, point);
		}
	}
}
