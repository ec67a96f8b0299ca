// SelAllEdit.cpp - select all on the focusing click.
#include "stdafx.h"
#include "SelAllEdit.h"

BEGIN_MESSAGE_MAP(CSelAllEdit, CEdit)
	ON_WM_SETFOCUS()
	ON_WM_KILLFOCUS()
	ON_WM_LBUTTONDOWN()
	ON_WM_LBUTTONUP()
	ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CSelAllEdit::CSelAllEdit()
	: m_bClickSelect(FALSE)
{
}

CSelAllEdit::~CSelAllEdit()
{
}

void CSelAllEdit::OnSetFocus(CWnd* /*pOldWnd*/)
{
	m_bClickSelect = TRUE;
	Default();
}

void CSelAllEdit::OnKillFocus(CWnd* /*pNewWnd*/)
{
	m_bClickSelect = FALSE;
	Default();
}

void CSelAllEdit::OnLButtonDown(UINT /*nFlags*/, CPoint /*point*/)
{
	// A click into an edit without focus moves the focus here first, which
	// sets the flag.
	Default();
	if (m_bClickSelect)
		SendMessage(EM_SETSEL, 0, -1);
}

void CSelAllEdit::OnLButtonUp(UINT /*nFlags*/, CPoint /*point*/)
{
	m_bClickSelect = FALSE;
	Default();
}

void CSelAllEdit::OnMouseMove(UINT /*nFlags*/, CPoint /*point*/)
{
	// While the focusing click is held the move is swallowed, so dragging
	// cannot shrink the selection.
	if (!m_bClickSelect)
		Default();
}
