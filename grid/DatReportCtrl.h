// DatReportCtrl.h - the grid window of both views.
//
// Adds to the kit's report control a press-and-release protocol for the
// in-cell buttons: on button-down the item under the cursor of the focused
// row is told of the press; on button-up, after the kit has delivered the
// click, every item of the focused row is told of the release. Both travel
// as codes in the flags of the item's mouse-move hook. With these a button
// draws itself pressed and fires only when the click began on it.
#pragma once

// Codes passed to CXTPReportRecordItem::OnMouseMove in place of key flags.
#define DATREPORT_PRESS    0x8000
#define DATREPORT_RELEASE  0x4000

class CDatReportCtrl : public CXTPReportControl
{
	DECLARE_DYNCREATE(CDatReportCtrl)

public:
	CDatReportCtrl();
	virtual ~CDatReportCtrl();

	// Puts a record into the record collection: appended (new, index -1),
	// inserted at the index (new), or re-seated at its own index after the
	// caller refilled its items (not new). Does not repopulate.
	BOOL InsertRecord(CXTPReportRecord* pRecord, BOOL bNewRecord, int nIndex);

protected:
	afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
	afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
	DECLARE_MESSAGE_MAP()
};
