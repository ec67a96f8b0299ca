// VirtualHisTaskRecord.cpp - items and metrics of the history grid's record.
#include "stdafx.h"
#include "VirtualHisTaskRecord.h"
#include "DatRecItems.h"
#include "ViewHisTaskRecord.h"
#include "TraceSink.h"
#include "resource.h"

CVirtualHisTaskRecord::CVirtualHisTaskRecord()
{
	CItemButtonList* pButtons = NULL;
	try
	{
		AddItem(new CDatRecItemCheck(FALSE, "", ""));

		CString strCaption;
		strCaption.LoadString(IDS_BTN_APPLY);
		pButtons = new CItemButtonList;
		pButtons->Add(new CItemButton(ITEMBUTTON_APPLY, strCaption, TRUE));
		AddItem(new CDatVirtualRecItemButtonText(pButtons, 40));
		pButtons = NULL;

		for (int i = 2; i <= 11; i++)
			AddItem(new CXTPReportRecordItemText(""));
		AddItem(new CXTPReportRecordItemNumber(0));
		AddItem(new CXTPReportRecordItemNumber(0));
	}
	catch (...)
	{
		// The record is used with the items made so far.
		delete pButtons;
		TraceLine("CVirtualHisTaskRecord::CVirtualHisTaskRecord constructor Exception.", 0);
	}
}

CVirtualHisTaskRecord::~CVirtualHisTaskRecord()
{
}

void CVirtualHisTaskRecord::GetItemMetrics(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs, XTP_REPORTRECORDITEM_METRICS* pItemMetrics)
{
	if (pDrawArgs == NULL || pItemMetrics == NULL || pDrawArgs->pControl == NULL)
		return;

	// The record serves only the grid of a history view, whose parent is
	// always that view.
	CViewHisTaskRecord* pView = DYNAMIC_DOWNCAST(CViewHisTaskRecord, pDrawArgs->pControl->GetParent());
	if (pDrawArgs->pRow == NULL || pView == NULL)
		return;

	int nRow = pDrawArgs->pRow->GetIndex();
	if (pDrawArgs->pItem != NULL)
		pDrawArgs->pItem->SetCaption(pView->GetRowHeightText(nRow));
	if (pDrawArgs->pColumn != NULL)
	{
		pItemMetrics->strText = pView->GetCellText(pDrawArgs->pColumn->GetItemIndex(), nRow);
		CDatReportRecord::GetItemMetrics(pDrawArgs, pItemMetrics);
	}
}
