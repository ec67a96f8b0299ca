// windlg.h - the dialog manager, message boxes and menus.
//
// Index
//   dialog styles, DWLP_ offsets, IDOK..., DM_ messages
//   CreateDialog*, DialogBox*, EndDialog, DefDlgProc        dialogs from VT_DLGTEMPLATE
//   MapDialogRect, GetDialogBaseUnits, MulDiv               dialog units
//   IsDialogMessage, GetNextDlgTabItem, GetNextDlgGroupItem dialog keyboard
//   SetDlgItemText, GetDlgItemInt, CheckDlgButton, ...      control helpers
//   MessageBox, MB_ styles, VtSetMessageBoxAnswerer          modal message box
//   CreateMenu ... TrackPopupMenu, VtSetPopupMenuAnswerer    menus and popup menus
//
// Dialogs are windows of the class "#32770" whose window procedure is
// DefDlgProc. The dialog procedure lives in the window's extra bytes at
// DWLP_DLGPROC, the message result at DWLP_MSGRESULT, the user value at
// DWLP_USER, exactly as the Win32 dialog manager keeps them, so that a
// framework can subclass the window and still reach the dialog procedure.
#pragma once

#include "windef.h"
#include "winres.h"
#include "winuser.h"

// The messages of the dialog manager (WM_INITDIALOG, WM_NEXTDLGCTL,
// WM_GETDLGCODE, WM_CTLCOLOR*, WM_USER, ...) are window messages: they are
// defined with the others in winuser.h.

typedef INT_PTR (CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// ---------------------------------------------------------------------------
// Dialog styles
// ---------------------------------------------------------------------------
#define DS_ABSALIGN 0x0001
#define DS_SYSMODAL 0x0002
#define DS_3DLOOK 0x0004
#define DS_FIXEDSYS 0x0008
#define DS_NOFAILCREATE 0x0010
#define DS_LOCALEDIT 0x0020
#define DS_SETFONT 0x0040
#define DS_MODALFRAME 0x0080
#define DS_NOIDLEMSG 0x0100
#define DS_SETFOREGROUND 0x0200
#define DS_CONTROL 0x0400
#define DS_CENTER 0x0800
#define DS_CENTERMOUSE 0x1000
#define DS_CONTEXTHELP 0x2000
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// The dialog window class ("#32770").
#define WC_DIALOG "#32770"

// Offsets into a dialog window's extra bytes (GetWindowLongPtr).
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC (DWLP_MSGRESULT + (int)sizeof(LRESULT))
#define DWLP_USER (DWLP_DLGPROC + (int)sizeof(DLGPROC))
#define DWL_MSGRESULT DWLP_MSGRESULT
#define DWL_DLGPROC DWLP_DLGPROC
#define DWL_USER DWLP_USER
// The extra bytes a window class needs to serve as a dialog.
#define DLGWINDOWEXTRA (DWLP_USER + (int)sizeof(LONG_PTR))

// Dialog box command IDs.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11

// Dialog manager messages.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
// HIWORD of DM_GETDEFID's answer when there is a default push button.
#define DC_HASDEFID 0x534B

// ---------------------------------------------------------------------------
// Dialogs
// ---------------------------------------------------------------------------

// Creates a modeless dialog from a template. The dialog's window, its
// controls (in template order) and WM_SETFONT / WM_INITDIALOG come as on
// Win32. A template with WS_CHILD (or DS_CONTROL) makes a child of hWndParent;
// otherwise the dialog is a top-level window owned by hWndParent. Returns
// null when the template is null or a window cannot be created.
VT_API HWND CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATE lpTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam);
// The same from the dialog resource of a module (FindResource with RT_DIALOG).
VT_API HWND CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Modal forms: the owner's top-level window is disabled and a nested message
// loop runs until EndDialog; the result is EndDialog's (-1 on failure).
VT_API INT_PTR DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATE hDialogTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam);
VT_API INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Ends a modal dialog (its loop returns nResult) or, for a modeless one,
// hides it; the caller destroys a modeless dialog.
VT_API BOOL EndDialog(HWND hDlg, INT_PTR nResult);
// The window procedure of the dialog class.
VT_API LRESULT DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);

inline HWND CreateDialogIndirectParam(HINSTANCE h, LPCDLGTEMPLATE t, HWND p, DLGPROC f, LPARAM l) {
    return CreateDialogIndirectParamA(h, t, p, f, l);
}
inline HWND CreateDialogParam(HINSTANCE h, LPCSTR n, HWND p, DLGPROC f, LPARAM l) {
    return CreateDialogParamA(h, n, p, f, l);
}
inline HWND CreateDialogIndirect(HINSTANCE h, LPCDLGTEMPLATE t, HWND p, DLGPROC f) {
    return CreateDialogIndirectParamA(h, t, p, f, 0);
}
inline HWND CreateDialog(HINSTANCE h, LPCSTR n, HWND p, DLGPROC f) { return CreateDialogParamA(h, n, p, f, 0); }
inline INT_PTR DialogBoxIndirectParam(HINSTANCE h, LPCDLGTEMPLATE t, HWND p, DLGPROC f, LPARAM l) {
    return DialogBoxIndirectParamA(h, t, p, f, l);
}
inline INT_PTR DialogBoxParam(HINSTANCE h, LPCSTR n, HWND p, DLGPROC f, LPARAM l) {
    return DialogBoxParamA(h, n, p, f, l);
}
inline INT_PTR DialogBoxIndirect(HINSTANCE h, LPCDLGTEMPLATE t, HWND p, DLGPROC f) {
    return DialogBoxIndirectParamA(h, t, p, f, 0);
}
inline INT_PTR DialogBox(HINSTANCE h, LPCSTR n, HWND p, DLGPROC f) { return DialogBoxParamA(h, n, p, f, 0); }
inline LRESULT DefDlgProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefDlgProcA(h, m, w, l); }

// Dialog units: x * base width / 4 and y * base height / 8 with the base
// units of the dialog's font (MulDiv rounding).
VT_API BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);
// The base units of the system font: LOWORD width, HIWORD height.
VT_API LONG GetDialogBaseUnits();
// nNumber * nNumerator / nDenominator with a 64-bit intermediate, rounded
// half away from zero; -1 when nDenominator is 0.
VT_API int MulDiv(int nNumber, int nNumerator, int nDenominator);

// Dialog keyboard: Tab / Shift+Tab over WS_TABSTOP controls, arrows within a
// group, Enter (default push button, IDOK when there is none), Escape
// (IDCANCEL). Translates and dispatches every other message for the dialog.
// FALSE when the message is not for hDlg or one of its descendants.
VT_API BOOL IsDialogMessageA(HWND hDlg, LPMSG lpMsg);
inline BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg) { return IsDialogMessageA(hDlg, lpMsg); }
VT_API HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
VT_API HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);

// Control helpers (through the control's messages).
VT_API LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
VT_API BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
VT_API UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax);
VT_API BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
// Reads a decimal number (leading and trailing blanks allowed); *lpTranslated
// is FALSE for text that is not a number or out of range.
VT_API UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
VT_API BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
VT_API UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
VT_API BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
inline LRESULT SendDlgItemMessage(HWND h, int id, UINT m, WPARAM w, LPARAM l) {
    return SendDlgItemMessageA(h, id, m, w, l);
}
inline BOOL SetDlgItemText(HWND h, int id, LPCSTR s) { return SetDlgItemTextA(h, id, s); }
inline UINT GetDlgItemText(HWND h, int id, LPSTR s, int n) { return GetDlgItemTextA(h, id, s, n); }

// ---------------------------------------------------------------------------
// Message boxes
// ---------------------------------------------------------------------------
#define MB_OK 0x00000000
#define MB_OKCANCEL 0x00000001
#define MB_ABORTRETRYIGNORE 0x00000002
#define MB_YESNOCANCEL 0x00000003
#define MB_YESNO 0x00000004
#define MB_RETRYCANCEL 0x00000005
#define MB_CANCELTRYCONTINUE 0x00000006
#define MB_ICONHAND 0x00000010
#define MB_ICONQUESTION 0x00000020
#define MB_ICONEXCLAMATION 0x00000030
#define MB_ICONASTERISK 0x00000040
#define MB_USERICON 0x00000080
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONSTOP MB_ICONHAND
#define MB_DEFBUTTON1 0x00000000
#define MB_DEFBUTTON2 0x00000100
#define MB_DEFBUTTON3 0x00000200
#define MB_DEFBUTTON4 0x00000300
#define MB_APPLMODAL 0x00000000
#define MB_SYSTEMMODAL 0x00001000
#define MB_TASKMODAL 0x00002000
#define MB_HELP 0x00004000
#define MB_NOFOCUS 0x00008000
#define MB_SETFOREGROUND 0x00010000
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000
#define MB_TOPMOST 0x00040000
#define MB_RIGHT 0x00080000
#define MB_RTLREADING 0x00100000
#define MB_TYPEMASK 0x0000000F
#define MB_ICONMASK 0x000000F0
#define MB_DEFMASK 0x00000F00
#define MB_MODEMASK 0x00003000
#define MB_MISCMASK 0x0000C000

// A modal box with the caption (null: "錯誤", as Windows titles a box without
// caption), icon, wrapped text and buttons of uType. The owner's top-level
// window is disabled while the box is up and a nested loop dispatches
// messages (posted ones included). Returns the ID of the chosen button
// (IDOK, IDCANCEL, IDYES, ...), 0 on failure.
VT_API int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
inline int MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    return MessageBoxA(hWnd, lpText, lpCaption, uType);
}

// The answerer seam: when one is set, MessageBox disables the owner, runs its
// nested loop until the queue is empty (posted messages are dispatched), then
// asks the answerer and returns its answer without showing a window. Null
// removes it.
typedef int (*VT_MESSAGEBOX_ANSWERER)(HWND owner, const char* text, const char* caption, UINT type, void* ctx);
VT_API void VtSetMessageBoxAnswerer(VT_MESSAGEBOX_ANSWERER pfn, void* ctx);

// ---------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------
#define MF_INSERT 0x00000000
#define MF_CHANGE 0x00000080
#define MF_APPEND 0x00000100
#define MF_DELETE 0x00000200
#define MF_REMOVE 0x00001000
#define MF_BYCOMMAND 0x00000000
#define MF_BYPOSITION 0x00000400
#define MF_SEPARATOR 0x00000800
#define MF_ENABLED 0x00000000
#define MF_GRAYED 0x00000001
#define MF_DISABLED 0x00000002
#define MF_UNCHECKED 0x00000000
#define MF_CHECKED 0x00000008
#define MF_USECHECKBITMAPS 0x00000200
#define MF_STRING 0x00000000
#define MF_BITMAP 0x00000004
#define MF_OWNERDRAW 0x00000100
#define MF_POPUP 0x00000010
#define MF_MENUBARBREAK 0x00000020
#define MF_MENUBREAK 0x00000040
#define MF_UNHILITE 0x00000000
#define MF_HILITE 0x00000080
#define MF_DEFAULT 0x00001000
#define MF_SYSMENU 0x00002000
#define MF_HELP 0x00004000
#define MF_RIGHTJUSTIFY 0x00004000
#define MF_MOUSESELECT 0x00008000

#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008
#define TPM_TOPALIGN 0x0000
#define TPM_VCENTERALIGN 0x0010
#define TPM_BOTTOMALIGN 0x0020
#define TPM_HORIZONTAL 0x0000
#define TPM_VERTICAL 0x0040
#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100

// The popup menu window class.
#define VT_MENU_CLASS "#32768"

typedef struct tagTPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
} TPMPARAMS, *LPTPMPARAMS;

// A menu handle names a live menu until DestroyMenu; a destroyed handle is
// never reused and IsMenu answers FALSE for it. DestroyMenu destroys the
// submenus of MF_POPUP items too; RemoveMenu detaches an item without
// destroying its submenu.
VT_API HMENU CreateMenu();
VT_API HMENU CreatePopupMenu();
VT_API BOOL DestroyMenu(HMENU hMenu);
VT_API BOOL IsMenu(HMENU hMenu);
// For MF_POPUP, uIDNewItem is the submenu's handle.
VT_API BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
VT_API BOOL InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
VT_API BOOL ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
VT_API BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
VT_API BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
VT_API int GetMenuItemCount(HMENU hMenu);                 // -1 for a dead handle
VT_API UINT GetMenuItemID(HMENU hMenu, int nPos);         // (UINT)-1 for a popup or a bad position
VT_API int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags);
VT_API HMENU GetSubMenu(HMENU hMenu, int nPos);
// Previous state (MF_ENABLED / MF_GRAYED / MF_DISABLED bits), or (UINT)-1.
VT_API UINT EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
// Previous state (MF_CHECKED or MF_UNCHECKED), or (UINT)-1.
VT_API DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
// The item's flags; for a popup item the submenu's item count in the high
// byte of the low word; (UINT)-1 when there is no such item.
VT_API UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
inline BOOL AppendMenu(HMENU h, UINT f, UINT_PTR id, LPCSTR s) { return AppendMenuA(h, f, id, s); }
inline BOOL InsertMenu(HMENU h, UINT p, UINT f, UINT_PTR id, LPCSTR s) { return InsertMenuA(h, p, f, id, s); }
inline BOOL ModifyMenu(HMENU h, UINT p, UINT f, UINT_PTR id, LPCSTR s) { return ModifyMenuA(h, p, f, id, s); }
inline int GetMenuString(HMENU h, UINT id, LPSTR s, int n, UINT f) { return GetMenuStringA(h, id, s, n, f); }

// Shows the popup menu at screen point (x, y) aligned by uFlags in a window
// of its own and runs a nested loop: hovering highlights, a click chooses, a
// click outside or Escape cancels. With TPM_RETURNCMD returns the chosen
// command (0 when cancelled) and posts nothing; otherwise posts WM_COMMAND
// with the command to hWnd (unless TPM_NONOTIFY) and returns TRUE.
VT_API BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);
VT_API BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hWnd, LPTPMPARAMS lptpm);
// The window of the popup menu being tracked (null when none): lets a test
// or a host deliver input to it.
VT_API HWND VtGetTrackedMenuWindow();

// The answerer seam: when one is set, TrackPopupMenu asks it instead of
// showing a window; its answer is the chosen command (0 = cancelled). Null
// removes it.
typedef UINT (*VT_POPUPMENU_ANSWERER)(HMENU hMenu, UINT flags, int x, int y, HWND owner, void* ctx);
VT_API void VtSetPopupMenuAnswerer(VT_POPUPMENU_ANSWERER pfn, void* ctx);
