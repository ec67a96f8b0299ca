// DatReportRecord.h - the record (row) of the current-task grid and the base
// of the history grid's virtual record.
//
// Carries the task ID of its row, by which the views map a row back to a
// task, and paints rows in two alternating background colours. Records
// belong to the control's record collection once added; their items belong
// to the record.
#pragma once

class CDatReportRecord : public CXTPReportRecord
{
	DECLARE_DYNAMIC(CDatReportRecord)

public:
	CDatReportRecord();
	virtual ~CDatReportRecord();

	CString  m_strTaskID;    // the task shown in this row; empty after construction
	COLORREF m_clrEvenRow;   // background of rows with an even index
	COLORREF m_clrOddRow;    // background of rows with an odd index

	void SetRowColors(COLORREF clrEvenRow, COLORREF clrOddRow);
	// Sets m_strTaskID; a new ID tells the grid's records that a lookup of
	// rows by task ID must be made again. Write the ID through here.
	void SetTaskID(const CString& strTaskID);

	virtual void GetItemMetrics(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs, XTP_REPORTRECORDITEM_METRICS* pItemMetrics);

	DECLARE_MESSAGE_MAP()
};
