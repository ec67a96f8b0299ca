// winuser.h - the window manager: window classes, the window tree, geometry,
// the message queue, focus and capture, painting, scroll bars, the
// non-client area, system metrics and the host-facing input dispatch.
//
// Index
//   1. messages (WM_*, notification codes, NM_*)
//   2. styles (WS_*, WS_EX_*, CS_*) and the constants of the window calls
//      (SW_*, SWP_*, HWND_*, GW_*, GWL_*, GCL_*, HT*, SB_*, ESB_*, SIF_*,
//      RDW_*, DCX_*, MK_*, VK_*, SM_*, SPI_*, IDC_*, CTLCOLOR_*, ...)
//   3. structures (WNDCLASS, CREATESTRUCT, WINDOWPOS, PAINTSTRUCT, SCROLLINFO,
//      NMHDR, owner-draw structures, ...)
//   4. classes, creation and destruction, the tree, window data
//   5. visibility, enabling, geometry, z-order, text
//   6. messages and the queue, timers, hooks
//   7. focus, activation, capture, keyboard and mouse state, cursors, caret
//   8. painting and device contexts, scrolling
//   9. scroll bars of a window, metrics and parameters
//  10. host-facing seams: input injection, pumping, PNG of a window, message
//      hook (the presenter interface is in vt_present.h)
//
// Text is code page 950 bytes (the module is an ANSI program); only the
// narrow forms of the calls exist. Semantics follow Win32; where this layer
// differs the comment at the declaration says so.
#pragma once

#include "windef.h"

#include <vector>

namespace vt {
struct Surface;
}

// ---------------------------------------------------------------------------
// 1. Messages
// ---------------------------------------------------------------------------

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_SETTINGCHANGE 0x001A
#define WM_WININICHANGE WM_SETTINGCHANGE
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_GETMINMAXINFO 0x0024
#define WM_NEXTDLGCTL 0x0028
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_COMPAREITEM 0x0039
#define WM_COPYDATA 0x004A
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
#define WM_NOTIFYFORMAT 0x0055
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0108
#define WM_IME_STARTCOMPOSITION 0x010D
#define WM_IME_ENDCOMPOSITION 0x010E
#define WM_IME_COMPOSITION 0x010F
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
#define WM_CHANGEUISTATE 0x0127
#define WM_UPDATEUISTATE 0x0128
#define WM_QUERYUISTATE 0x0129
// WM_CHANGEUISTATE / WM_UPDATEUISTATE: MAKEWPARAM(action, flags).
#define UIS_SET 1
#define UIS_CLEAR 2
#define UIS_INITIALIZE 3
#define UISF_HIDEFOCUS 0x1
#define UISF_HIDEACCEL 0x2
#define UISF_ACTIVE 0x4
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSEHWHEEL 0x020E
#define WM_MOUSELAST 0x020E
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_NEXTMENU 0x0213
#define WM_SIZING 0x0214
#define WM_CAPTURECHANGED 0x0215
#define WM_MOVING 0x0216
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_IME_SETCONTEXT 0x0281
#define WM_IME_NOTIFY 0x0282
#define WM_MOUSEHOVER 0x02A1
#define WM_MOUSELEAVE 0x02A3
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318
#define WM_THEMECHANGED 0x031A
#define WM_USER 0x0400
#define WM_APP 0x8000

// WM_SIZE types.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define SIZE_MAXSHOW 3
#define SIZE_MAXHIDE 4

// WM_ACTIVATE states.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_MOUSEACTIVATE results.
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

// WM_NCCALCSIZE results (wParam TRUE).
#define WVR_ALIGNTOP 0x0010
#define WVR_ALIGNLEFT 0x0020
#define WVR_ALIGNBOTTOM 0x0040
#define WVR_ALIGNRIGHT 0x0080
#define WVR_HREDRAW 0x0100
#define WVR_VREDRAW 0x0200
#define WVR_REDRAW (WVR_HREDRAW | WVR_VREDRAW)
#define WVR_VALIDRECTS 0x0400

// WM_SYSCOMMAND codes.
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130
#define SC_CONTEXTHELP 0xF180

// WM_CTLCOLOR* kinds (the message is WM_CTLCOLORMSGBOX + kind).
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
#define CTLCOLOR_MAX 7

// Common-control notification codes (WM_NOTIFY, NMHDR.code).
#define NM_FIRST (0U - 0U)
#define NM_LAST (0U - 99U)
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)
#define NM_HOVER (NM_FIRST - 13)

// The owner-draw constants and structures are in winctrl.h.

// Scroll-bar control messages (a window's own bars forward SB_CTL calls to
// the control with these).
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_ENABLE_ARROWS 0x00E4
#define SBM_SETRANGEREDRAW 0x00E6
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA

// Scroll-bar control styles. The align styles give the control the system's
// bar thickness (or, for a size box, the bar thicknesses) at that side of the
// rectangle it is created with.
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L
#define SBS_TOPALIGN 0x0002L
#define SBS_LEFTALIGN 0x0002L
#define SBS_BOTTOMALIGN 0x0004L
#define SBS_RIGHTALIGN 0x0004L
#define SBS_SIZEBOXTOPLEFTALIGN 0x0002L
#define SBS_SIZEBOXBOTTOMRIGHTALIGN 0x0004L
#define SBS_SIZEBOX 0x0008L
#define SBS_SIZEGRIP 0x0010L

// ---------------------------------------------------------------------------
// 2. Styles and constants
// ---------------------------------------------------------------------------

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_TILEDWINDOW WS_OVERLAPPEDWINDOW
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_MDICHILD 0x00000040L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_RIGHT 0x00001000L
#define WS_EX_LEFT 0x00000000L
#define WS_EX_RTLREADING 0x00002000L
#define WS_EX_LTRREADING 0x00000000L
#define WS_EX_LEFTSCROLLBAR 0x00004000L
#define WS_EX_RIGHTSCROLLBAR 0x00000000L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_LAYERED 0x00080000L
#define WS_EX_NOINHERITLAYOUT 0x00100000L
#define WS_EX_LAYOUTRTL 0x00400000L
#define WS_EX_COMPOSITED 0x02000000L
#define WS_EX_NOACTIVATE 0x08000000L
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)
#define WS_EX_PALETTEWINDOW (WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST)

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000
#define CS_DROPSHADOW 0x00020000

#define CW_USEDEFAULT ((int)0x80000000)

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11
// WM_SHOWWINDOW lParam.
#define SW_PARENTCLOSING 1
#define SW_OTHERZOOM 2
#define SW_PARENTOPENING 3
#define SW_OTHERUNZOOM 4
// ScrollWindowEx flags.
#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATE 0x0002
#define SW_ERASE 0x0004
#define SW_SMOOTHSCROLL 0x0010

// SetWindowPos flags. SWP_NOCLIENTSIZE and SWP_NOCLIENTMOVE appear in the
// WINDOWPOS of WM_WINDOWPOSCHANGED when the client area kept its size or
// place; DefWindowProc sends WM_SIZE and WM_MOVE from them.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_NOSENDCHANGING 0x0400
#define SWP_NOCLIENTSIZE 0x0800
#define SWP_NOCLIENTMOVE 0x1000
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000

#define HWND_DESKTOP ((HWND)0)
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)(LONG_PTR)-1)
#define HWND_NOTOPMOST ((HWND)(LONG_PTR)-2)
#define HWND_MESSAGE ((HWND)(LONG_PTR)-3)
#define HWND_BROADCAST ((HWND)0xffff)

// GetWindow.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6

// GetAncestor.
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// Get/SetWindowLong(Ptr). Non-negative offsets address the cbWndExtra bytes.
#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWL_ID (-12)
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_USERDATA (-21)
#define GWLP_ID (-12)

// Get/SetClassLong(Ptr).
#define GCL_MENUNAME (-8)
#define GCL_HBRBACKGROUND (-10)
#define GCL_HCURSOR (-12)
#define GCL_HICON (-14)
#define GCL_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCL_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCW_ATOM (-32)
#define GCL_HICONSM (-34)
#define GCLP_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCLP_WNDPROC (-24)
#define GCLP_HICONSM (-34)

// WM_NCHITTEST results.
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTGROWBOX 4
#define HTSIZE HTGROWBOX
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTREDUCE HTMINBUTTON
#define HTZOOM HTMAXBUTTON
#define HTSIZEFIRST HTLEFT
#define HTSIZELAST HTBOTTOMRIGHT
#define HTOBJECT 19
#define HTCLOSE 20
#define HTHELP 21

// Scroll bars.
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_BOTH 0x0003
#define ESB_DISABLE_LEFT 0x0001
#define ESB_DISABLE_RIGHT 0x0002
#define ESB_DISABLE_UP 0x0001
#define ESB_DISABLE_DOWN 0x0002
#define ESB_DISABLE_LTUP ESB_DISABLE_LEFT
#define ESB_DISABLE_RTDN ESB_DISABLE_RIGHT
#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

// RedrawWindow.
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// GetDCEx.
#define DCX_WINDOW 0x00000001L
#define DCX_CACHE 0x00000002L
#define DCX_NORESETATTRS 0x00000004L
#define DCX_CLIPCHILDREN 0x00000008L
#define DCX_CLIPSIBLINGS 0x00000010L
#define DCX_PARENTCLIP 0x00000020L
#define DCX_EXCLUDERGN 0x00000040L
#define DCX_INTERSECTRGN 0x00000080L
#define DCX_EXCLUDEUPDATE 0x00000100L
#define DCX_INTERSECTUPDATE 0x00000200L
#define DCX_LOCKWINDOWUPDATE 0x00000400L
#define DCX_VALIDATE 0x00200000L

// PeekMessage.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Mouse-key state in the wParam of mouse messages.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
#define WHEEL_DELTA 120
#define GET_WHEEL_DELTA_WPARAM(wParam) ((short)HIWORD(wParam))
#define GET_KEYSTATE_WPARAM(wParam) (LOWORD(wParam))

// TrackMouseEvent.
#define TME_HOVER 0x00000001
#define TME_LEAVE 0x00000002
#define TME_NONCLIENT 0x00000010
#define TME_QUERY 0x40000000
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF

// Virtual keys. Letters and digits are their ASCII upper-case codes.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA       // ;:
#define VK_OEM_PLUS 0xBB    // =+
#define VK_OEM_COMMA 0xBC   // ,<
#define VK_OEM_MINUS 0xBD   // -_
#define VK_OEM_PERIOD 0xBE  // .>
#define VK_OEM_2 0xBF       // /?
#define VK_OEM_3 0xC0       // `~
#define VK_OEM_4 0xDB       // [{
#define VK_OEM_5 0xDC       // \|
#define VK_OEM_6 0xDD       // ]}
#define VK_OEM_7 0xDE       // '"

// GetSystemMetrics (the classic look at 96 dpi on a 1920x1080 screen).
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYKANJIWINDOW 18
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_MENUDROPALIGNMENT 40
#define SM_DBCSENABLED 42
#define SM_CMOUSEBUTTONS 43
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXSMSIZE 52
#define SM_CYSMSIZE 53
#define SM_CXMENUSIZE 54
#define SM_CYMENUSIZE 55
#define SM_CXMINIMIZED 57
#define SM_CYMINIMIZED 58
#define SM_CXMAXTRACK 59
#define SM_CYMAXTRACK 60
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_MOUSEWHEELPRESENT 75
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_CXFOCUSBORDER 83
#define SM_CYFOCUSBORDER 84

// SystemParametersInfo.
#define SPI_GETWORKAREA 0x0030
#define SPI_GETNONCLIENTMETRICS 0x0029
#define SPI_GETWHEELSCROLLLINES 0x0068
#define SPI_GETWHEELSCROLLCHARS 0x006C
#define SPI_GETKEYBOARDDELAY 0x0016
#define SPI_GETKEYBOARDSPEED 0x000A
#define SPI_GETMENUDROPALIGNMENT 0x001B
#define SPI_GETDRAGFULLWINDOWS 0x0026
#define SPI_GETFLATMENU 0x1022
#define SPI_GETFOCUSBORDERWIDTH 0x200E
#define SPI_GETFOCUSBORDERHEIGHT 0x2010

// Standard cursors and icons (LoadCursor / LoadIcon with a null instance).
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_WINLOGO MAKEINTRESOURCE(32517)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

// Class atoms given as names.
#define MAKEINTATOM(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))

// Windows hooks (only WH_CBT is delivered).
#define WH_MSGFILTER (-1)
#define WH_KEYBOARD 2
#define WH_GETMESSAGE 3
#define WH_CALLWNDPROC 4
#define WH_CBT 5
#define WH_MOUSE 7
#define WH_CALLWNDPROCRET 12
#define HCBT_MOVESIZE 0
#define HCBT_MINMAX 1
#define HCBT_QS 2
#define HCBT_CREATEWND 3
#define HCBT_DESTROYWND 4
#define HCBT_ACTIVATE 5
#define HCBT_CLICKSKIPPED 6
#define HCBT_KEYSKIPPED 7
#define HCBT_SYSCOMMAND 8
#define HCBT_SETFOCUS 9

// MessageBeep sounds.
#define MB_OK_BEEP 0x00000000L

// ---------------------------------------------------------------------------
// 3. Structures
// ---------------------------------------------------------------------------

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
struct HHOOK__ {
    int unused;
};
typedef HHOOK__* HHOOK;

typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA, *PWNDCLASSA, *LPWNDCLASSA;
typedef WNDCLASSA WNDCLASS;
typedef WNDCLASSA* LPWNDCLASS;

typedef struct tagWNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXA, *PWNDCLASSEXA, *LPWNDCLASSEXA;
typedef WNDCLASSEXA WNDCLASSEX;
typedef WNDCLASSEXA* LPWNDCLASSEX;

typedef struct tagCREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;
typedef CREATESTRUCTA CREATESTRUCT;
typedef CREATESTRUCTA* LPCREATESTRUCT;

typedef struct tagCBT_CREATEWNDA {
    CREATESTRUCTA* lpcs;
    HWND hwndInsertAfter;
} CBT_CREATEWNDA, *LPCBT_CREATEWNDA;
typedef CBT_CREATEWNDA CBT_CREATEWND;
typedef CBT_CREATEWNDA* LPCBT_CREATEWND;

typedef struct tagCBTACTIVATESTRUCT {
    BOOL fMouse;
    HWND hWndActive;
} CBTACTIVATESTRUCT, *LPCBTACTIVATESTRUCT;

typedef struct tagWINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

typedef struct tagNCCALCSIZE_PARAMS {
    RECT rgrc[3];
    PWINDOWPOS lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

typedef struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
} MINMAXINFO, *PMINMAXINFO, *LPMINMAXINFO;

typedef struct tagSTYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
} STYLESTRUCT, *LPSTYLESTRUCT;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagSCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

// The header of every WM_NOTIFY message.
typedef struct tagNMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
} NMHDR, *LPNMHDR;

typedef struct tagTRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
} TRACKMOUSEEVENT, *LPTRACKMOUSEEVENT;

// ---------------------------------------------------------------------------
// 4. Classes, creation, destruction, the tree, window data
// ---------------------------------------------------------------------------

// Class names compare case-insensitively. A class is found by (instance,
// name) first, then among CS_GLOBALCLASS classes, then under any instance:
// the last step is more lenient than Win32 so that a module can create the
// platform's controls with its own instance handle.
VT_API ATOM RegisterClassA(const WNDCLASSA* lpWndClass);
VT_API ATOM RegisterClassExA(const WNDCLASSEXA* lpWndClass);
VT_API BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);
VT_API BOOL GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASSA lpWndClass);
VT_API BOOL GetClassInfoExA(HINSTANCE hInstance, LPCSTR lpszClass, LPWNDCLASSEXA lpwcx);
VT_API int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);
VT_API ULONG_PTR GetClassLongPtrA(HWND hWnd, int nIndex);
VT_API ULONG_PTR SetClassLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
inline ATOM RegisterClass(const WNDCLASSA* p) { return RegisterClassA(p); }
inline ATOM RegisterClassEx(const WNDCLASSEXA* p) { return RegisterClassExA(p); }
inline BOOL UnregisterClass(LPCSTR n, HINSTANCE h) { return UnregisterClassA(n, h); }
inline BOOL GetClassInfo(HINSTANCE h, LPCSTR n, LPWNDCLASSA p) { return GetClassInfoA(h, n, p); }
inline BOOL GetClassInfoEx(HINSTANCE h, LPCSTR n, LPWNDCLASSEXA p) { return GetClassInfoExA(h, n, p); }
inline int GetClassName(HWND w, LPSTR s, int n) { return GetClassNameA(w, s, n); }
inline ULONG_PTR GetClassLongPtr(HWND w, int i) { return GetClassLongPtrA(w, i); }
inline ULONG_PTR SetClassLongPtr(HWND w, int i, LONG_PTR v) { return SetClassLongPtrA(w, i, v); }
inline DWORD GetClassLong(HWND w, int i) { return (DWORD)GetClassLongPtrA(w, i); }
inline DWORD SetClassLong(HWND w, int i, LONG v) { return (DWORD)SetClassLongPtrA(w, i, v); }

// Creation sends WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE and
// (for a child without WS_EX_NOPARENTNOTIFY) WM_PARENTNOTIFY; WS_VISIBLE is
// applied afterwards with ShowWindow. A child's hMenu is its control ID.
// hWndParent of a window that is not a child is its owner; HWND_MESSAGE
// makes a message-only window (never shown).
VT_API HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                            int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                            HINSTANCE hInstance, LPVOID lpParam);
inline HWND CreateWindowEx(DWORD ex, LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int cx, int cy,
                           HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
    return CreateWindowExA(ex, cls, name, style, x, y, cx, cy, parent, menu, inst, param);
}
inline HWND CreateWindowA(LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int cx, int cy, HWND parent,
                          HMENU menu, HINSTANCE inst, LPVOID param) {
    return CreateWindowExA(0, cls, name, style, x, y, cx, cy, parent, menu, inst, param);
}
inline HWND CreateWindow(LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int cx, int cy, HWND parent,
                         HMENU menu, HINSTANCE inst, LPVOID param) {
    return CreateWindowExA(0, cls, name, style, x, y, cx, cy, parent, menu, inst, param);
}
// Owned windows go first; then WM_DESTROY to the window and its descendants
// (parent first), then WM_NCDESTROY (children first). The handle is dead
// afterwards: IsWindow is FALSE and a handle is never reused for another
// window while it could still be in use (handles carry a generation).
VT_API BOOL DestroyWindow(HWND hWnd);
VT_API BOOL IsWindow(HWND hWnd);
VT_API BOOL IsChild(HWND hWndParent, HWND hWnd);
VT_API HWND GetParent(HWND hWnd);
VT_API HWND SetParent(HWND hWndChild, HWND hWndNewParent);
VT_API HWND GetWindow(HWND hWnd, UINT uCmd);
VT_API HWND GetTopWindow(HWND hWnd);
inline HWND GetNextWindow(HWND hWnd, UINT wCmd) { return GetWindow(hWnd, wCmd); }
VT_API HWND GetAncestor(HWND hwnd, UINT gaFlags);
VT_API HWND GetDesktopWindow();
VT_API HWND GetLastActivePopup(HWND hWnd);
VT_API BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
VT_API BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
VT_API BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam);
VT_API HWND FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow);
inline HWND FindWindowEx(HWND p, HWND a, LPCSTR c, LPCSTR w) { return FindWindowExA(p, a, c, w); }
inline HWND FindWindowA(LPCSTR c, LPCSTR w) { return FindWindowExA(nullptr, nullptr, c, w); }
inline HWND FindWindow(LPCSTR c, LPCSTR w) { return FindWindowExA(nullptr, nullptr, c, w); }
// The thread that created the window (an opaque per-thread number).
VT_API DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);

VT_API int GetDlgCtrlID(HWND hWnd);
VT_API HWND GetDlgItem(HWND hDlg, int nIDDlgItem);

VT_API LONG GetWindowLongA(HWND hWnd, int nIndex);
VT_API LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);
VT_API LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex);
VT_API LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
inline LONG GetWindowLong(HWND w, int i) { return GetWindowLongA(w, i); }
inline LONG SetWindowLong(HWND w, int i, LONG v) { return SetWindowLongA(w, i, v); }
inline LONG_PTR GetWindowLongPtr(HWND w, int i) { return GetWindowLongPtrA(w, i); }
inline LONG_PTR SetWindowLongPtr(HWND w, int i, LONG_PTR v) { return SetWindowLongPtrA(w, i, v); }

// Window properties.
VT_API BOOL SetPropA(HWND hWnd, LPCSTR lpString, HANDLE hData);
VT_API HANDLE GetPropA(HWND hWnd, LPCSTR lpString);
VT_API HANDLE RemovePropA(HWND hWnd, LPCSTR lpString);
inline BOOL SetProp(HWND w, LPCSTR s, HANDLE h) { return SetPropA(w, s, h); }
inline HANDLE GetProp(HWND w, LPCSTR s) { return GetPropA(w, s); }
inline HANDLE RemoveProp(HWND w, LPCSTR s) { return RemovePropA(w, s); }

// ---------------------------------------------------------------------------
// 5. Visibility, enabling, geometry, z-order, text
// ---------------------------------------------------------------------------

VT_API BOOL ShowWindow(HWND hWnd, int nCmdShow);
VT_API BOOL IsWindowVisible(HWND hWnd);  // WS_VISIBLE on the window and every ancestor
VT_API BOOL IsIconic(HWND hWnd);
VT_API BOOL IsZoomed(HWND hWnd);
VT_API BOOL EnableWindow(HWND hWnd, BOOL bEnable);
VT_API BOOL IsWindowEnabled(HWND hWnd);

VT_API BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
VT_API BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
VT_API BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
VT_API BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu);
VT_API BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
VT_API BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
VT_API int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
VT_API HWND WindowFromPoint(POINT Point);  // screen coordinates
#define CWP_ALL 0x0000
#define CWP_SKIPINVISIBLE 0x0001
#define CWP_SKIPDISABLED 0x0002
#define CWP_SKIPTRANSPARENT 0x0004
VT_API HWND ChildWindowFromPoint(HWND hWndParent, POINT Point);  // parent client coordinates
VT_API HWND ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags);
VT_API BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
VT_API BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
VT_API BOOL BringWindowToTop(HWND hWnd);

// Through WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH (DefWindowProc keeps
// the text). GetWindowText copies at most nMaxCount - 1 bytes and a zero.
VT_API BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString);
VT_API int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
VT_API int GetWindowTextLengthA(HWND hWnd);
inline BOOL SetWindowText(HWND w, LPCSTR s) { return SetWindowTextA(w, s); }
inline int GetWindowText(HWND w, LPSTR s, int n) { return GetWindowTextA(w, s, n); }
inline int GetWindowTextLength(HWND w) { return GetWindowTextLengthA(w); }

// ---------------------------------------------------------------------------
// 6. Messages and the queue, timers, hooks
// ---------------------------------------------------------------------------

// Sent messages call the window procedure directly, re-entrantly; a
// message sent from another thread also runs on the calling thread (there
// is no cross-thread marshalling). Sending to a dead handle returns 0.
VT_API LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessage(HWND w, UINT m, WPARAM wp, LPARAM lp) { return SendMessageA(w, m, wp, lp); }
VT_API BOOL SendNotifyMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
inline BOOL SendNotifyMessage(HWND w, UINT m, WPARAM wp, LPARAM lp) { return SendNotifyMessageA(w, m, wp, lp); }
// Posting is safe from any thread; the message goes to the queue of the
// window's thread (hWnd NULL: the calling thread's queue, as PostThreadMessage).
VT_API BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
inline BOOL PostMessage(HWND w, UINT m, WPARAM wp, LPARAM lp) { return PostMessageA(w, m, wp, lp); }
VT_API BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
inline BOOL PostThreadMessage(DWORD t, UINT m, WPARAM wp, LPARAM lp) { return PostThreadMessageA(t, m, wp, lp); }
VT_API void PostQuitMessage(int nExitCode);
// The calling thread's number for PostThreadMessage.
VT_API DWORD VtGetCurrentThreadId();

// Order of retrieval, as Win32: posted messages, then WM_QUIT (after
// PostQuitMessage), then input (mouse and keys, routed when they are
// retrieved, so that capture set by an earlier message applies), then
// WM_PAINT for windows with something to paint (parents before children),
// then WM_TIMER. The hWnd filter matches the window and its descendants;
// WM_QUIT is returned whatever the filter.
//
// GetMessage with nothing queued asks the presenter to wait for input
// (sleeping until the next timer is due first). The default offscreen
// presenter has no input source: when no timer is pending GetMessage then
// logs once and returns 0 with a WM_QUIT message, so a message loop ends
// instead of hanging; tests pump with PeekMessage loops or VtPumpMessages.
VT_API BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
VT_API BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
inline BOOL GetMessage(LPMSG m, HWND w, UINT a, UINT b) { return GetMessageA(m, w, a, b); }
inline BOOL PeekMessage(LPMSG m, HWND w, UINT a, UINT b, UINT r) { return PeekMessageA(m, w, a, b, r); }
// WM_KEYDOWN / WM_SYSKEYDOWN of a character key posts WM_CHAR / WM_SYSCHAR
// (US layout, Shift, Caps Lock and Ctrl applied).
VT_API BOOL TranslateMessage(const MSG* lpMsg);
// Calls the window procedure of msg.hwnd (a WM_TIMER with a TIMERPROC calls
// that); returns 0 for a dead handle. A WM_PAINT whose handler validated
// nothing is validated afterwards so that it does not repeat forever.
VT_API LRESULT DispatchMessageA(const MSG* lpMsg);
inline LRESULT DispatchMessage(const MSG* m) { return DispatchMessageA(m); }
VT_API BOOL WaitMessage();
// TRUE while handling a message sent from another thread.
VT_API BOOL InSendMessage();
VT_API DWORD GetMessagePos();   // screen position of the last retrieved message
VT_API LONG GetMessageTime();   // milliseconds, the clock of MSG.time
VT_API DWORD GetQueueStatus(UINT flags);
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT)
#define QS_ALLINPUT (QS_ALLEVENTS | QS_SENDMESSAGE)

VT_API LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
inline LRESULT CallWindowProc(WNDPROC p, HWND w, UINT m, WPARAM wp, LPARAM lp) { return CallWindowProcA(p, w, m, wp, lp); }
VT_API LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
inline LRESULT DefWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
VT_API UINT RegisterWindowMessageA(LPCSTR lpString);
inline UINT RegisterWindowMessage(LPCSTR s) { return RegisterWindowMessageA(s); }

// Timers: WM_TIMER is generated when the queue has nothing else.
VT_API UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
VT_API BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// Hooks: WH_CBT receives HCBT_CREATEWND (before any message to the new
// window; nonzero fails the creation), HCBT_DESTROYWND, HCBT_ACTIVATE and
// HCBT_SETFOCUS (nonzero prevents them). Other hook types are refused.
VT_API HHOOK SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId);
inline HHOOK SetWindowsHookEx(int id, HOOKPROC f, HINSTANCE h, DWORD t) { return SetWindowsHookExA(id, f, h, t); }
VT_API BOOL UnhookWindowsHookEx(HHOOK hhk);
VT_API LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam);

VT_API BOOL MessageBeep(UINT uType);  // makes no sound

// ---------------------------------------------------------------------------
// 7. Focus, activation, capture, keyboard and mouse state, cursors, caret
// ---------------------------------------------------------------------------

// SetFocus sends WM_KILLFOCUS (wParam: the new window) to the old window and
// then WM_SETFOCUS (wParam: the old window) to the new one, activating its
// top-level window first. It fails for a window that is disabled or under a
// disabled ancestor.
VT_API HWND SetFocus(HWND hWnd);
VT_API HWND GetFocus();
VT_API HWND GetActiveWindow();
VT_API HWND SetActiveWindow(HWND hWnd);
VT_API HWND GetForegroundWindow();
VT_API BOOL SetForegroundWindow(HWND hWnd);
VT_API HWND SetCapture(HWND hWnd);
VT_API BOOL ReleaseCapture();
VT_API HWND GetCapture();
// Key state follows the injected input: GetKeyState as of the last message
// retrieved, GetAsyncKeyState as of the last injection. Negative = down;
// bit 0 = toggled (Caps Lock).
VT_API SHORT GetKeyState(int nVirtKey);
VT_API SHORT GetAsyncKeyState(int vKey);
VT_API BOOL GetKeyboardState(LPBYTE lpKeyState);
VT_API BOOL GetCursorPos(LPPOINT lpPoint);
VT_API BOOL SetCursorPos(int X, int Y);
VT_API UINT GetDoubleClickTime();
VT_API BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack);
// Cursors and icons are remembered, not drawn (the presenter is told of
// cursor changes). Standard shapes only; a module's own resources give NULL.
VT_API HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
inline HCURSOR LoadCursor(HINSTANCE h, LPCSTR n) { return LoadCursorA(h, n); }
VT_API HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
inline HICON LoadIcon(HINSTANCE h, LPCSTR n) { return LoadIconA(h, n); }
VT_API HCURSOR SetCursor(HCURSOR hCursor);
VT_API HCURSOR GetCursor();
VT_API int ShowCursor(BOOL bShow);
VT_API BOOL DestroyCursor(HCURSOR hCursor);
VT_API BOOL DestroyIcon(HICON hIcon);
// The caret: one per thread, drawn by inverting its rectangle in the owner's
// surface while it is shown. It does not blink (pictures stay reproducible).
VT_API BOOL CreateCaret(HWND hWnd, HBITMAP hBitmap, int nWidth, int nHeight);
VT_API BOOL DestroyCaret();
VT_API BOOL ShowCaret(HWND hWnd);
VT_API BOOL HideCaret(HWND hWnd);
VT_API BOOL SetCaretPos(int X, int Y);
VT_API BOOL GetCaretPos(LPPOINT lpPoint);
VT_API UINT GetCaretBlinkTime();

// ---------------------------------------------------------------------------
// 8. Painting, device contexts, scrolling
// ---------------------------------------------------------------------------

// Update regions are per window, in client coordinates. Invalidating a
// window without WS_CLIPCHILDREN invalidates its children in the same area
// too, so that the parent's erase never hides a child.
VT_API BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
VT_API BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);  // by the region's bounding box
VT_API BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
VT_API BOOL ValidateRgn(HWND hWnd, HRGN hRgn);
VT_API BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
VT_API int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
VT_API BOOL UpdateWindow(HWND hWnd);
VT_API BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags);
// BeginPaint sends WM_NCPAINT when the frame needs it, then WM_ERASEBKGND
// when the update region asks for an erase; its DC is clipped to the update
// region within the window's visible part. The window is validated.
VT_API HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
VT_API BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
// GetDC(NULL) is a DC on a scratch screen (good for measuring text).
VT_API HDC GetDC(HWND hWnd);
VT_API HDC GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags);
VT_API HDC GetWindowDC(HWND hWnd);
VT_API int ReleaseDC(HWND hWnd, HDC hDC);
VT_API HWND WindowFromDC(HDC hDC);
// Scrolling moves children (ScrollWindow with no scroll rectangle, or
// SW_SCROLLCHILDREN) and repaints the whole scrolled area instead of
// copying pixels; prcUpdate receives that area.
VT_API BOOL ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect, const RECT* lpClipRect);
VT_API int ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip,
                          HRGN hrgnUpdate, LPRECT prcUpdate, UINT flags);
// While a window is locked (one at a time), it and its descendants draw
// nothing; LockWindowUpdate(NULL) unlocks it and repaints it whole.
VT_API BOOL LockWindowUpdate(HWND hWndLock);

// ---------------------------------------------------------------------------
// 9. Scroll bars of a window (WS_VSCROLL / WS_HSCROLL), metrics, parameters
// ---------------------------------------------------------------------------

// A window's own bar starts with the range 0..100. When its range no longer
// scrolls the bar is hidden (the style bit goes and the client area grows),
// unless SIF_DISABLENOSCROLL asks for a disabled bar instead. SB_CTL is
// forwarded to a scroll-bar control as SBM_* messages.
VT_API int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw);
VT_API BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi);
VT_API int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
VT_API int GetScrollPos(HWND hWnd, int nBar);
VT_API BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw);
VT_API BOOL GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos);
VT_API BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow);
VT_API BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows);

VT_API int GetSystemMetrics(int nIndex);
// SPI_GETWORKAREA (the whole screen: there is no task bar),
// SPI_GETWHEELSCROLLLINES (3) and the other SPI_GET* values above.
VT_API BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, LPVOID pvParam, UINT fWinIni);
inline BOOL SystemParametersInfo(UINT a, UINT p, LPVOID v, UINT f) { return SystemParametersInfoA(a, p, v, f); }

// ---------------------------------------------------------------------------
// 10. Host-facing seams
// ---------------------------------------------------------------------------

// Queues a mouse message for the top-level window at (x, y) in its client
// coordinates, the way Win32 queues real input: when it is retrieved it goes
// to the capture window if any, else to the deepest visible child under the
// point (WM_NCHITTEST; HTTRANSPARENT passes through), in that window's
// client coordinates; non-client hits become WM_NC* messages (and a press on
// a scroll bar works the bar). A disabled window takes the click and does
// nothing. msg: WM_MOUSEMOVE, WM_[LRM]BUTTON(DOWN|UP|DBLCLK), WM_MOUSEWHEEL
// (delta in the high word of keys; sent to the focus window with screen
// coordinates). The button and Shift/Ctrl state is added to keys.
// A double-click is only what the caller injects as one (windows whose class
// lacks CS_DBLCLKS receive it as a second button-down).
VT_API void VtInjectMouse(HWND hwndTopLevel, UINT msg, int x, int y, WPARAM keys = 0);
// Queues a key message (WM_KEYDOWN, WM_KEYUP, WM_CHAR, or the WM_SYS* forms)
// for the focus window (or the active window when nothing has the focus).
// Key downs and ups with Alt held become WM_SYSKEYDOWN / WM_SYSKEYUP. A zero
// lParam gets the repeat count 1 and, for key up, the transition bits.
VT_API void VtInjectKey(UINT msg, WPARAM vk, LPARAM lParam = 0);
// PeekMessage / pfnPreTranslate (non-zero: consumed) / TranslateMessage /
// DispatchMessage until nothing is queued and nothing needs painting (timers
// that come due meanwhile wait for the next call; a pending WM_QUIT stays
// queued for the program's own loop). Returns the number of messages handled.
VT_API int VtPumpMessages(BOOL (*pfnPreTranslate)(MSG*) = nullptr);
// Paints what is pending, then writes the window's rectangle of its
// top-level surface as a PNG. FALSE (and a logged line) for a window that is
// not visible, as hidden windows do not paint.
VT_API BOOL VtSaveWindowPng(HWND hWnd, const char* path);
// The surface of a top-level window (null for anything else).
VT_API const vt::Surface* VtGetWindowSurface(HWND hwndTopLevel);
// Sees every message as it is delivered to a window procedure (sent and
// dispatched), before the procedure runs. Null removes the hook.
typedef void (*VtMessageHookProc)(HWND, UINT, WPARAM, LPARAM, void* ctx);
VT_API void VtSetMessageHook(VtMessageHookProc hook, void* ctx);
// A window that leaves the range of its own scroll bars (SB_HORZ, SB_VERT)
// to be set later names the function that sets it: anything that reads or
// draws those bars (GetScrollInfo, GetScrollPos, GetScrollRange, the frame's
// drawing, a press on a bar and its tracking) calls it first, once; the
// function sets the bars and must not destroy the window. Null takes it back.
typedef void (*VtPendingScrollBarsProc)(HWND, void* ctx);
VT_API void VtSetPendingScrollBars(HWND hWnd, VtPendingScrollBarsProc pfnUpdate, void* ctx);
