// ColorStatic.h - the 股票 label: a static text drawn in its own colours on a
// transparent background.
#pragma once

class CColorStatic : public CStatic
{
public:
	CColorStatic();
	virtual ~CColorStatic();

	COLORREF m_clrText;          // button text colour at construction
	COLORREF m_clrBack;          // button face colour at construction
	COLORREF m_clrDisabledText;  // grey text colour; not used in painting
	COLORREF m_clrDisabledBack;  // button face colour; not used in painting

protected:
	afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
	afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
	DECLARE_MESSAGE_MAP()
};
