// VirtualHisTaskRecord.h - the one record that draws every row of the
// history grid in the kit's virtual mode.
//
// It owns one set of items that serves every row and fills the kit's item
// metrics for each cell from the history view: the cell's text, the row's
// background, and a sizing text that makes every row as tall as the view's
// line count. The grid owns the record once it is handed over.
#pragma once

#include "DatReportRecord.h"

class CVirtualHisTaskRecord : public CDatReportRecord
{
public:
	CVirtualHisTaskRecord();
	virtual ~CVirtualHisTaskRecord();

	virtual void GetItemMetrics(XTP_REPORTRECORDITEM_DRAWARGS* pDrawArgs, XTP_REPORTRECORDITEM_METRICS* pItemMetrics);
};
