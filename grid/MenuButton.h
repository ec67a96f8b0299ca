// MenuButton.h - the 選取 button: a themed kit button that carries a popup
// menu and a table from menu command to view function, and draws a
// drop-down mark at its right edge.
#pragma once

// A view function reached from a menu command (no arguments, no result).
typedef void (CCmdTarget::*PFN_MENU_COMMAND)();

class CMenuButton : public CXTButton
{
public:
	CMenuButton();
	virtual ~CMenuButton();

	CMenu m_menu;  // the popup menu; created empty at construction
	CMap<UINT, UINT, PFN_MENU_COMMAND, PFN_MENU_COMMAND> m_mapCommands;  // command -> view function

	virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
};
