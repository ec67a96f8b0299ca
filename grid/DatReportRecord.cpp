// DatReportRecord.cpp - task ID and alternating row colours.
#include "stdafx.h"
#include "DatReportRecord.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CDatReportRecord, CXTPReportRecord)

BEGIN_MESSAGE_MAP(CDatReportRecord, CCmdTarget)
END_MESSAGE_MAP()

CDatReportRecord::CDatReportRecord()
	: m_clrEvenRow(RGB(255, 255, 255))
	, m_clrOddRow(RGB(255, 255, 255))
{
}

CDatReportRecord::~CDatReportRecord()
{
}

void CDatReportRecord::SetRowColors(COLORREF clrEvenRow, COLORREF clrOddRow)
{
	m_clrEvenRow = clrEvenRow;
	m_clrOddRow = clrOddRow;
}

void CDatReportRecord::SetTaskID(const CString& strTaskID)
{
	// IDs compare up to their first terminator: a refill with the same ID
	// changes nothing a lookup sees.
	if (strcmp(m_strTaskID, strTaskID) == 0)
		return;
	m_strTaskID = strTaskID;
	if (GetRecords() != NULL)
		GetRecords()->MarkChanged();
}

void CDatReportRecord::GetItemMetrics(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs, XTP_REPORTRECORDITEM_METRICS* pItemMetrics)
{
	if (pDrawArgs == NULL || pItemMetrics == NULL || pDrawArgs->pRow == NULL)
		return;
	// Text, font and foreground stay as they are.
	pItemMetrics->clrBackground = (pDrawArgs->pRow->GetIndex() % 2 == 0) ? m_clrEvenRow : m_clrOddRow;
}
