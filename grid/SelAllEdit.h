// SelAllEdit.h - the stock input: an edit that selects its whole text on the
// click that gives it the focus.
#pragma once

class CSelAllEdit : public CEdit
{
public:
	CSelAllEdit();
	virtual ~CSelAllEdit();

	BOOL m_bClickSelect;  // from gaining the focus until the next button release or focus loss

protected:
	afx_msg void OnSetFocus(CWnd* pOldWnd);
	afx_msg void OnKillFocus(CWnd* pNewWnd);
	afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
	afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
	afx_msg void OnMouseMove(UINT nFlags, CPoint point);
	DECLARE_MESSAGE_MAP()
};
