// MenuButton.cpp - the caption centred left of the mark, and the mark.
#include "stdafx.h"
#include "MenuButton.h"

CMenuButton::CMenuButton()
{
	m_menu.CreatePopupMenu();
}

CMenuButton::~CMenuButton()
{
	m_mapCommands.RemoveAll();
	m_menu.DestroyMenu();
}

void CMenuButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
	CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
	CRect rcItem = lpDrawItemStruct->rcItem;
	int g = GetBorderGap();

	// A 10-pixel mark area at the right; the caption is centred in the part
	// of the button left of it.
	CRect rcMark(rcItem.right - g - 10, rcItem.top, rcItem.right - g, rcItem.bottom);
	CRect rcText(rcItem.left + g, rcItem.top, rcItem.right - g - 11, rcItem.bottom);

	CString strText = GetButtonText(TRUE);
	CSize szText = pDC->GetTextExtent(strText);
	CPoint ptText(rcText.left + (rcText.Width() - szText.cx) / 2, rcItem.top + (rcItem.Height() - szText.cy) / 2);
	SetTextAndImagePos(GetImagePoint(), ptText, FALSE);

	CXTButton::DrawItem(lpDrawItemStruct);

	// Five strokes of a black pen, each up to but not including its second
	// point: a down-pointing triangle with doubled sides, whatever the state.
	int X = rcMark.left + 5;
	int Y = (rcItem.top + rcItem.bottom) / 2;
	const POINT aStrokes[5][2] =
	{
		{ { X, Y + 3 },     { X + 3, Y - 3 } },
		{ { X, Y + 4 },     { X + 3, Y - 2 } },
		{ { X - 4, Y - 2 }, { X - 1, Y + 4 } },
		{ { X - 1, Y + 4 }, { X - 5, Y - 3 } },
		{ { X - 4, Y - 2 }, { X + 4, Y - 2 } },
	};
	CPen aPens[5];
	for (int i = 0; i < 5; i++)
	{
		aPens[i].CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
		CPen* pOldPen = pDC->SelectObject(&aPens[i]);
		pDC->MoveTo(aStrokes[i][0]);
		pDC->LineTo(aStrokes[i][1]);
		pDC->SelectObject(pOldPen);
	}
	for (int i = 0; i < 5; i++)
		aPens[i].DeleteObject();
}
