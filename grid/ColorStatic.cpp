// ColorStatic.cpp - colours of the label, answered through reflection.
#include "stdafx.h"
#include "ColorStatic.h"

BEGIN_MESSAGE_MAP(CColorStatic, CStatic)
	ON_WM_CTLCOLOR_REFLECT()
	ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CColorStatic::CColorStatic()
	: m_clrText(::GetSysColor(COLOR_BTNTEXT))
	, m_clrBack(::GetSysColor(COLOR_BTNFACE))
	, m_clrDisabledText(::GetSysColor(COLOR_GRAYTEXT))
	, m_clrDisabledBack(::GetSysColor(COLOR_BTNFACE))
{
}

CColorStatic::~CColorStatic()
{
}

HBRUSH CColorStatic::CtlColor(CDC* pDC, UINT /*nCtlColor*/)
{
	// The null brush leaves the label's background unpainted.
	pDC->SetTextColor(m_clrText);
	pDC->SetBkColor(m_clrBack);
	pDC->SetBkMode(TRANSPARENT);
	return (HBRUSH)::GetStockObject(NULL_BRUSH);
}

HBRUSH CColorStatic::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
	// The request is reflected to the label itself and answered by CtlColor.
	CWnd* pTarget = (pWnd != NULL && pWnd->GetSafeHwnd() == GetSafeHwnd()) ? pWnd : this;
	return CStatic::OnCtlColor(pDC, pTarget, nCtlColor);
}
