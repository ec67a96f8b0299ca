// DatReportCtrl.h - the grid window of both views.
//
// Adds to the kit's report control a press-and-release protocol for the
// in-cell buttons: on button-down the item under the cursor of the focused
// row is told of the press; on button-up, after the kit has delivered the
// click, every item of every row is told of the release, and so it is when
// the grid loses the mouse capture. Both travel as codes in the flags of the
// item's mouse-move hook. With these a button draws itself pressed and fires
// only when the click began on it. The release goes to every row, not only
// the focused one: a host push during the press moves the focus to its new
// row, and a press left behind in the old row would fire at its next click.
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
	// Sends the release code to every item of every record.
	void ReleaseButtons(CPoint point);

	afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
	afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
	afx_msg void OnCaptureChanged(CWnd* pWnd);
	DECLARE_MESSAGE_MAP()

	BOOL m_bInButtonUp;  // the kit's button-up gives the capture back itself
};
