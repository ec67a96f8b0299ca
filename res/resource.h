// resource.h - identifiers of the module's resources: dialog templates,
// controls, strings and the grid's bitmap.
#pragma once

// Dialog templates
#define IDD_VIEW_TASKRECORD             1000
// CTradeViewImpl::CreateView pairs this template with CViewHisTaskRecord for type 2, and
// IDD_VIEW_TASKRECORD with CViewTaskRecord for type 1; keep each id with its dialog class.
#define IDD_VIEW_HISTASKRECORD          1100

// Controls of both dialogs
#define IDC_REPORT                      1001
#define IDC_CBO_ACCOUNT                 1002
#define IDC_BTN_STOPSELECT              1005
#define IDC_BTN_DELETESELECT            1006
#define IDC_BTN_DELETEFINISHED          1007
#define IDC_BTN_STARTSELECT             1008
#define IDC_BTN_SELECT                  1009
// CTradeViewImpl::Refresh posts WM_COMMAND with this bare id as wParam. The high word is then 0,
// which equals BN_CLICKED, so the message reads as a click. The id must fit in 16 bits, because
// anything above 65535 would spill into the notification code.
#define IDC_BTN_QUERY                   1101
#define IDC_DTP_FROM                    1102
#define IDC_DTP_TO                      1103
#define IDC_STC_STOCK                   1104
#define IDC_EDT_STOCK                   1105

// Strings
#define IDS_MSG_CAPTION                 1900
#define IDS_COL_EMPTY                   2000   // not in the string table: captionless columns
#define IDS_COL_STATUS                  2001
#define IDS_COL_ACCOUNT                 2002
#define IDS_COL_SETTIME                 2003
#define IDS_COL_TOUCHPROD               2004
#define IDS_COL_TYPE                    2005
#define IDS_COL_TOUCHCOND               2006
#define IDS_COL_TOUCHACT                2007
#define IDS_COL_ORDERPROD               2008
#define IDS_COL_ORDERCOND               2009
#define IDS_COL_PURSUEPRICE             2010
#define IDS_COL_SEPERATE                2011
#define IDS_COL_SENDCOUNT               2012
#define IDS_BTN_DELETE                  2013
#define IDS_BTN_START                   2014
#define IDS_BTN_STOP                    2015
#define IDS_BTN_APPLY                   2016
#define IDS_ALL_ACCOUNTS                2017
#define IDS_MSG_BAD_DATERANGE           2018
#define IDS_MSG_CANNOT_DELETE           2019
#define IDS_MSG_NO_SELECTION            2020
#define IDS_MENU_SELECTALL              2022
#define IDS_MENU_CLEARALL               2023
// This column caption lies outside the unbroken run 2000 to 2012 of the other column ids, so code
// stepping from IDS_COL_EMPTY to IDS_COL_SENDCOUNT would not reach it.
#define IDS_COL_HISSAVETIME             2024
#define IDS_MSG_NO_ACCOUNT_RIGHT        2025

// Bitmaps
#define IDB_REPORT                      2300
