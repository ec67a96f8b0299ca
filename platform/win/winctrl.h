// winctrl.h - the standard controls: their classes, styles, messages,
// notifications and the structures that travel with them.
//
// Index
//   DLGC_            WM_GETDLGCODE answers
//   ODT_ ODA_ ODS_   owner draw, DRAWITEMSTRUCT, MEASUREITEMSTRUCT
//   "Button"         BS_ BM_ BN_ BST_
//   "Static"         SS_ STM_ STN_
//   "Edit"           ES_ EM_ EN_
//   "ComboBox"       CBS_ CB_ CBN_ (and the LB_ values of its list)
//   "SysDateTimePick32"  DTS_ DTM_ DTN_ GDT_ GDTR_ NMDATETIMECHANGE
//   "SysMonthCal32"  MCS_ MCM_ MCN_ NMSELCHANGE
//
// The classes are registered when the platform library loads (global
// classes: any instance handle finds them). Every control takes the font of
// WM_SETFONT, asks its parent for colours with the WM_CTLCOLOR* message of
// its kind and tells its parent about changes by WM_COMMAND or WM_NOTIFY with
// its control ID, as on Win32. The window messages they use (WM_DRAWITEM,
// WM_CTLCOLOR*, WM_NOTIFY, ...), the WM_NOTIFY header NMHDR and the common
// NM_ notification codes belong to the window manager (winuser.h).
#pragma once

#include "windef.h"
#include "wintime.h"
#include "winuser.h"
#include "windlg.h"

// Class names.
#define WC_BUTTON "Button"
#define WC_STATIC "Static"
#define WC_EDIT "Edit"
#define WC_COMBOBOX "ComboBox"
#define WC_LISTBOX "ListBox"
#define DATETIMEPICK_CLASS "SysDateTimePick32"
#define MONTHCAL_CLASS "SysMonthCal32"
// The drop-down list window of a combo box (a top-level popup).
#define VT_COMBOLIST_CLASS "ComboLBox"

// ---------------------------------------------------------------------------
// WM_GETDLGCODE
// ---------------------------------------------------------------------------
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
// The same bit as DLGC_WANTMESSAGE, so an answer with 0x0004 set cannot tell which of the two
// names the control meant.
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
// Tells the dialog code that the control understands EM_SETSEL, which is how the text of an edit
// gets selected when the focus is tabbed into it.
#define DLGC_HASSETSEL 0x0008
// This bit and DLGC_UNDEFPUSHBUTTON tell a push button that is the default now from one that could
// become it, so the default frame can move with the focus.
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// ---------------------------------------------------------------------------
// Owner draw
// ---------------------------------------------------------------------------
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5

// The ODA_ bits say why a drawing request was sent, the ODS_ bits what state the item is in. A
// handler that repaints the whole item each time needs only the ODS_ bits.
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004

#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010
#define ODS_DEFAULT 0x0020
// Set when the item is drawn in the selection field of a combo box and not in its dropped list.
#define ODS_COMBOBOXEDIT 0x1000
#define ODS_HOTLIGHT 0x0040
#define ODS_INACTIVE 0x0080
#define ODS_NOACCEL 0x0100
#define ODS_NOFOCUSRECT 0x0200
#define ODS_NOFOCUSRECT 0x0200

// Travels by pointer in the lParam of WM_DRAWITEM. CtlType holds an ODT_ value and decides how the
// rest is read: for a menu, hwndItem is the menu handle and CtlID means nothing. rcItem is in the
// coordinates of hDC.
typedef struct tagDRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
} DRAWITEMSTRUCT, *PDRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

// Travels by pointer in the lParam of WM_MEASUREITEM; the owner answers by filling itemWidth and
// itemHeight. There is no window handle in it, so a handler tells controls apart by CtlID.
typedef struct tagMEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
} MEASUREITEMSTRUCT, *PMEASUREITEMSTRUCT, *LPMEASUREITEMSTRUCT;

// ---------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_USERBUTTON 0x00000008L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_PUSHBOX 0x0000000AL
#define BS_OWNERDRAW 0x0000000BL
// The button kinds are numbers from 0 to 11, not flags, so mask first and then compare.
// BS_AUTORADIOBUTTON is 9, which is 8 + 1, so a plain test for the BS_DEFPUSHBUTTON bit would take
// it for a default push button.
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L
#define BS_TEXT 0x00000000L
#define BS_ICON 0x00000040L
#define BS_BITMAP 0x00000080L
#define BS_LEFT 0x00000100L
#define BS_RIGHT 0x00000200L
// Both horizontal bits together: 0x100 | 0x200 = 0x300. Compare the masked pair, since a test for
// BS_LEFT alone is also true for centred text. BS_VCENTER combines BS_TOP and BS_BOTTOM in the
// same way.
#define BS_CENTER 0x00000300L
#define BS_TOP 0x00000400L
#define BS_BOTTOM 0x00000800L
#define BS_VCENTER 0x00000C00L
#define BS_PUSHLIKE 0x00001000L
#define BS_MULTILINE 0x00002000L
#define BS_NOTIFY 0x00004000L
#define BS_FLAT 0x00008000L
#define BS_RIGHTBUTTON BS_LEFTTEXT

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7

#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
// The check state is a number in the two low bits, while BST_PUSHED and BST_FOCUS are flags that a
// BM_GETSTATE answer adds to it: 0x0005 is a checked button held down.
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

// The code arrives in the high word of the WM_COMMAND wParam, with the control ID in the low word.
// A menu command also has 0 there; only its null lParam sets it apart from a click.
#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
// An alias with the value of BN_HILITE, so one switch cannot have a case for both names.
#define BN_PUSHED BN_HILITE
#define BN_UNPUSHED BN_UNHILITE
#define BN_DBLCLK BN_DOUBLECLICKED
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

// ---------------------------------------------------------------------------
// Statics
// ---------------------------------------------------------------------------
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_BLACKFRAME 0x00000007L
#define SS_GRAYFRAME 0x00000008L
#define SS_WHITEFRAME 0x00000009L
#define SS_USERITEM 0x0000000AL
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_OWNERDRAW 0x0000000DL
#define SS_BITMAP 0x0000000EL
#define SS_ENHMETAFILE 0x0000000FL
#define SS_ETCHEDHORZ 0x00000010L
#define SS_ETCHEDVERT 0x00000011L
#define SS_ETCHEDFRAME 0x00000012L
// Covers the kinds 0x00 to 0x12, which are numbers like the button kinds. SS_ETCHEDFRAME (0x12)
// contains the bit of SS_RIGHT (0x02), so compare only after masking.
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L
#define SS_RIGHTJUST 0x00000400L
#define SS_REALSIZEIMAGE 0x00000800L
#define SS_SUNKEN 0x00001000L
#define SS_ENDELLIPSIS 0x00004000L

#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
// The IMAGE_ values are the wParam of STM_SETIMAGE and BM_SETIMAGE and say which kind of handle
// the lParam carries.
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1

#define STN_CLICKED 0
#define STN_DBLCLK 1
#define STN_ENABLE 2
#define STN_DISABLE 3

// ---------------------------------------------------------------------------
// Edits (single line)
// ---------------------------------------------------------------------------
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_OEMCONVERT 0x0400L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L

#define EM_GETSEL 0x00B0
// Takes the start in wParam and the end in lParam; 0 and -1 select the whole text, and a start of
// -1 removes the selection.
#define EM_SETSEL 0x00B1
#define EM_GETRECT 0x00B2
#define EM_SETRECT 0x00B3
#define EM_SETRECTNP 0x00B4
#define EM_SCROLL 0x00B5
#define EM_LINESCROLL 0x00B6
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_LINEINDEX 0x00BB
// Takes a character index, not a line number; EM_LINEINDEX turns a line number into such an index.
#define EM_LINELENGTH 0x00C1
#define EM_REPLACESEL 0x00C2
// The caller puts the buffer size into the first WORD of the buffer before sending. The copied
// line gets no terminating null, so the returned length is needed to end it.
#define EM_GETLINE 0x00C4
#define EM_LIMITTEXT 0x00C5
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_LINEFROMCHAR 0x00C9
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_EMPTYUNDOBUFFER 0x00CD
#define EM_GETFIRSTVISIBLELINE 0x00CE
#define EM_SETREADONLY 0x00CF
#define EM_GETPASSWORDCHAR 0x00D2
#define EM_SETMARGINS 0x00D3
#define EM_GETMARGINS 0x00D4
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_GETLIMITTEXT 0x00D5
#define EM_POSFROMCHAR 0x00D6
#define EM_CHARFROMPOS 0x00D7

// The EC_ bits in wParam choose which margins EM_SETMARGINS changes; lParam has the left width in
// its low word and the right one in its high word.
#define EC_LEFTMARGIN 0x0001
#define EC_RIGHTMARGIN 0x0002
#define EC_USEFONTINFO 0xffff

#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

// ---------------------------------------------------------------------------
// Combo boxes and the list they drop
// ---------------------------------------------------------------------------
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
// Equals CBS_SIMPLE | CBS_DROPDOWN, so the kind must be read as style & 3. Testing only the
// CBS_DROPDOWN bit accepts a drop-down list too, which has no edit field.
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_OEMCONVERT 0x0080L
#define CBS_SORT 0x0100L
// Matters for owner-drawn combos: without it the lParam of CB_ADDSTRING is kept as the item's data
// and not read as text.
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L
#define CBS_DISABLENOSCROLL 0x0800L
#define CBS_UPPERCASE 0x2000L
#define CBS_LOWERCASE 0x4000L

#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_DIR 0x0145
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
// An index of -1 clears the selection. The parent gets no CBN_SELCHANGE for a change made by this
// message, so code that sets the selection must do any follow-up work itself.
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
// A wParam of -1 means the selection field; an index of 0 or more means the list items.
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_SETEXTENDEDUI 0x0155
#define CB_GETEXTENDEDUI 0x0156
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CB_SETLOCALE 0x0159
#define CB_GETLOCALE 0x015A
#define CB_GETTOPINDEX 0x015B
#define CB_SETTOPINDEX 0x015C
#define CB_GETHORIZONTALEXTENT 0x015D
#define CB_SETHORIZONTALEXTENT 0x015E
#define CB_GETDROPPEDWIDTH 0x015F
#define CB_SETDROPPEDWIDTH 0x0160
#define CB_INITSTORAGE 0x0161

#define CB_OKAY 0
// Also what CB_GETCURSEL answers when nothing is selected. With CB_GETITEMDATA it cannot be told
// from an item whose data is -1.
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

// As an unsigned high word of wParam this reads 0xFFFF, so it equals -1 only after a cast to a
// signed 16-bit type.
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// The list styles do not line up with the CBS_ ones and must be translated, not copied: CBS_SORT
// (0x0100) would read as LBS_NOINTEGRALHEIGHT. Only the two owner-draw bits, 0x0010 and 0x0020,
// agree.
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
#define LBS_HASSTRINGS 0x0040L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_DISABLENOSCROLL 0x1000L

#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETCURSEL 0x0186
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2
#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

// ---------------------------------------------------------------------------
// Date-time picker
// ---------------------------------------------------------------------------
#define DTS_UPDOWN 0x0001
#define DTS_SHOWNONE 0x0002
#define DTS_SHORTDATEFORMAT 0x0000
#define DTS_LONGDATEFORMAT 0x0004
#define DTS_SHORTDATECENTURYFORMAT 0x000C
// The formats overlap: this one is 0x0008 plus the DTS_UPDOWN bit, and the century format includes
// DTS_LONGDATEFORMAT. Masking with 0x000C separates them: 0 short, 4 long, 8 time, 0xC century.
#define DTS_TIMEFORMAT 0x0009
#define DTS_APPCANPARSE 0x0010
#define DTS_RIGHTALIGN 0x0020

// The same base as MCM_FIRST, so 0x1001 is DTM_GETSYSTEMTIME to a picker and MCM_GETCURSEL to a
// calendar. Such a message has meaning only together with the class of the window it goes to.
#define DTM_FIRST 0x1000
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2)
#define DTM_GETRANGE (DTM_FIRST + 3)
#define DTM_SETRANGE (DTM_FIRST + 4)
#define DTM_SETFORMATA (DTM_FIRST + 5)
#define DTM_SETMCCOLOR (DTM_FIRST + 6)
#define DTM_GETMCCOLOR (DTM_FIRST + 7)
#define DTM_GETMONTHCAL (DTM_FIRST + 8)
#define DTM_SETMCFONT (DTM_FIRST + 9)
#define DTM_GETMCFONT (DTM_FIRST + 10)

#define GDT_ERROR (-1)
#define GDT_VALID 0
#define GDT_NONE 1

// The GDTR_ bits say which ends of a range are set. The range itself is an array of two SYSTEMTIME
// values, minimum first.
#define GDTR_MIN 0x0001
#define GDTR_MAX 0x0002

#define DTN_FIRST (0U - 740U)
// Unsigned wrap-around keeps the codes comparable with an unsigned notification code:
// DTN_DATETIMECHANGE is 0U - 759U, or 4294966537. The date-time codes in use count down from here,
// while the MCN_ codes count up from their base.
#define DTN_FIRST2 (0U - 753U)
#define DTN_DATETIMECHANGE (DTN_FIRST2 - 6)
#define DTN_DROPDOWN (DTN_FIRST2 - 1)
#define DTN_CLOSEUP (DTN_FIRST2)

// The header comes first so that the lParam of WM_NOTIFY can be read as NMHDR, then cast once the
// code is known. With GDT_NONE in dwFlags, st holds no chosen date.
typedef struct tagNMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags;  // GDT_VALID or GDT_NONE
    SYSTEMTIME st;
} NMDATETIMECHANGE, *LPNMDATETIMECHANGE;

// ---------------------------------------------------------------------------
// Month calendar (the picker's drop-down, also usable on its own)
// ---------------------------------------------------------------------------
#define MCS_DAYSTATE 0x0001
#define MCS_MULTISELECT 0x0002
#define MCS_WEEKNUMBERS 0x0004
#define MCS_NOTODAYCIRCLE 0x0008
#define MCS_NOTODAY 0x0010

#define MCM_FIRST 0x1000
#define MCM_GETCURSEL (MCM_FIRST + 1)
#define MCM_SETCURSEL (MCM_FIRST + 2)
#define MCM_GETMINREQRECT (MCM_FIRST + 9)
#define MCM_SETTODAY (MCM_FIRST + 12)
#define MCM_HITTEST (MCM_FIRST + 14)
#define MCM_GETTODAY (MCM_FIRST + 13)
#define MCM_GETRANGE (MCM_FIRST + 17)
#define MCM_SETRANGE (MCM_FIRST + 18)

#define MCN_FIRST (0U - 750U)
#define MCN_SELCHANGE (MCN_FIRST + 1)
#define MCN_SELECT (MCN_FIRST + 4)

// MCM_HITTEST: what lies under a point of the calendar's client area.
typedef struct tagMCHITTESTINFO {
    // The sender fills cbSize and pt before MCM_HITTEST; uHit and, for a date, st carry the
    // answer.
    UINT cbSize;
    POINT pt;
    UINT uHit;
    SYSTEMTIME st;  // the date, for MCHT_CALENDARDATE*
} MCHITTESTINFO, *PMCHITTESTINFO;

#define MCHT_NOWHERE 0x00000000
#define MCHT_TITLE 0x00010000
#define MCHT_CALENDAR 0x00020000
// Has the bits of both MCHT_TITLE and MCHT_CALENDAR, so compare uHit & 0x00030000 with an area
// value; a test for the calendar bit alone would also accept the today link.
#define MCHT_TODAYLINK 0x00030000
#define MCHT_NEXT 0x01000000
#define MCHT_PREV 0x02000000
#define MCHT_TITLEBK MCHT_TITLE
#define MCHT_TITLEMONTH (MCHT_TITLE | 0x0001)
#define MCHT_TITLEYEAR (MCHT_TITLE | 0x0002)
#define MCHT_TITLEBTNNEXT (MCHT_TITLE | MCHT_NEXT | 0x0003)
#define MCHT_TITLEBTNPREV (MCHT_TITLE | MCHT_PREV | 0x0003)
#define MCHT_CALENDARBK MCHT_CALENDAR
#define MCHT_CALENDARDATE (MCHT_CALENDAR | 0x0001)
// Works out as 0x01020001: the calendar area, a date in it, and the direction bit for a day of the
// following month shown in this month's grid.
#define MCHT_CALENDARDATENEXT (MCHT_CALENDARDATE | MCHT_NEXT)
#define MCHT_CALENDARDATEPREV (MCHT_CALENDARDATE | MCHT_PREV)
#define MCHT_CALENDARDAY (MCHT_CALENDAR | 0x0002)

typedef struct tagNMSELCHANGE {
    NMHDR nmhdr;
    SYSTEMTIME stSelStart;
    SYSTEMTIME stSelEnd;
} NMSELCHANGE, *LPNMSELCHANGE;
// MCN_SELCHANGE and MCN_SELECT carry the same structure, so one handler can read both.
typedef NMSELCHANGE NMSELECT, *LPNMSELECT;

// ---------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------

// Registers the control classes (done once when the library loads; calling
// it again does nothing).
VT_API void VtRegisterControlClasses();
// Returns TRUE whatever happens, because the registration call gives no result to pass on.
inline BOOL InitCommonControls() { VtRegisterControlClasses(); return TRUE; }
