// resources.cpp - the module's compiled resources: the string table
// (Traditional Chinese, Taiwan), dialog templates 1000 and 1100, and bitmap
// 2300. They are registered for this module's instance when it loads, so the
// module finds them through its own module state and never sees the host's.
#include "stdafx.h"
#include "resource.h"

#include <cstddef>

// Describes the module's user interface as constant tables that refer to one another by pointer.
// Strings, dialogs and bitmaps each form an array pairing a resource ID with its content, and one
// top-level record gathers the three arrays with their element counts. The macro on the last line
// takes that record, so the tables are built from the bottom up and everything has to be defined
// before it is named.
extern const unsigned char g_abReportBitmap[];
// The array above is declared without a bound, so sizeof cannot be applied to it here and its
// length has to come from this variable.
extern const size_t g_abReportBitmap_size;

// The entry count is computed from the array, so a string can be added or removed here without
// adjusting a number elsewhere.
static const VT_STRINGRES s_aStrings[] =
{
	{ IDS_MSG_CAPTION,          "訊息" },
	{ IDS_COL_STATUS,           "狀態" },
	{ IDS_COL_ACCOUNT,          "帳號" },
	{ IDS_COL_SETTIME,          "設定時間" },
	{ IDS_COL_TOUCHPROD,        "觸發商品" },
	{ IDS_COL_TYPE,             "類型" },
	{ IDS_COL_TOUCHCOND,        "觸發條件" },
	{ IDS_COL_TOUCHACT,         "觸發後" },
	{ IDS_COL_ORDERPROD,        "交易商品" },
	{ IDS_COL_ORDERCOND,        "交易條件" },
	{ IDS_COL_PURSUEPRICE,      "追價（檔）" },
	{ IDS_COL_SEPERATE,         "拆單（數量/筆）" },
	{ IDS_COL_SENDCOUNT,        "已送出" },
	{ IDS_BTN_DELETE,           "刪" },
	{ IDS_BTN_START,            "啟" },
	{ IDS_BTN_STOP,             "停" },
	{ IDS_BTN_APPLY,            "代入" },
	{ IDS_ALL_ACCOUNTS,         "全部帳號" },
	{ IDS_MSG_BAD_DATERANGE,    "輸入日期有誤, 請檢查日期是否正確" },
	{ IDS_MSG_CANNOT_DELETE,    "部分條件執行中, 無法刪除" },
	{ IDS_MSG_NO_SELECTION,     "請勾選條件" },
	{ IDS_MENU_SELECTALL,       "全部選取" },
	{ IDS_MENU_CLEARALL,        "全部取消" },
	{ IDS_COL_HISSAVETIME,      "記錄時間" },
	{ IDS_MSG_NO_ACCOUNT_RIGHT, "此筆資料之帳號已無權限，無法啟動" },
};

// Windows language ID: the sublanguage sits above the low ten bits, so (1 << 10) | 4 = 0x0404.
#define LANG_ZH_TW 0x0404

// Dialog 1000: the current-task view.
static const VT_DLGITEMTEMPLATE s_aItems1000[] =
{
	{ IDC_REPORT,             "XTPReport", "",           7,   25, 443, 172, 0x50010000, 0x00020000 },
	{ IDC_CBO_ACCOUNT,        "ComboBox",  "",           7,   7,  66,  100, 0x50230003, 0 },
	{ IDC_STC_STOCK,          "Static",    "股票",       83,  9,  20,  10,  0x50020000, 0 },
	{ IDC_EDT_STOCK,          "Edit",      "",           105, 7,  43,  14,  0x50810080, 0 },
	{ IDC_BTN_QUERY,          "Button",    "查詢",       153, 7,  35,  14,  0x50010000, 0 },
	{ IDC_BTN_SELECT,         "Button",    "選取",       192, 7,  30,  14,  0x50010000, 0 },
	{ IDC_BTN_STARTSELECT,    "Button",    "啟動選取",   226, 7,  48,  14,  0x50010000, 0 },
	{ IDC_BTN_STOPSELECT,     "Button",    "停止選取",   279, 7,  48,  14,  0x50010000, 0 },
	{ IDC_BTN_DELETESELECT,   "Button",    "刪除選取",   332, 7,  48,  14,  0x50010000, 0 },
	{ IDC_BTN_DELETEFINISHED, "Button",    "刪除已完成", 386, 7,  48,  14,  0x50010000, 0 },
};

// The report's width fits the dialog's with equal margins: 7 + 443 + 7 = 457. Changing one means
// changing the other.
static const VT_DLGTEMPLATE s_dlg1000 =
{
	0x400000C0, 0, 0, 0, 457, 202, "", "MS Sans Serif", 8, LANG_ZH_TW,
	s_aItems1000, (int)(sizeof(s_aItems1000) / sizeof(s_aItems1000[0])),
};

// Dialog 1100: the history view.
static const VT_DLGITEMTEMPLATE s_aItems1100[] =
{
	{ IDC_REPORT,      "XTPReport",         "",                7,   25, 353, 172, 0x50010000, 0x00020000 },
	{ IDC_CBO_ACCOUNT, "ComboBox",          "",                7,   7,  66,  100, 0x50210103, 0 },
	{ IDC_DTP_FROM,    "SysDateTimePick32", "DateTimePicker1", 78,  7,  76,  13,  0x50010024, 0 },
	{ IDC_STC_STOCK,   "Static",            " 至 ",            157, 9,  13,  10,  0x50020000, 0 },
	{ IDC_DTP_TO,      "SysDateTimePick32", "DateTimePicker1", 171, 7,  76,  13,  0x50010024, 0 },
	{ IDC_BTN_QUERY,   "Button",            "查詢",            255, 7,  35,  14,  0x50010000, 0 },
};

// Same layout rule as dialog 1000: 7 + 353 + 7 = 367. Control IDs need to be unique only within
// one dialog, so both templates use IDC_REPORT, IDC_CBO_ACCOUNT and IDC_BTN_QUERY, and
// IDC_STC_STOCK here labels the gap between the two dates.
static const VT_DLGTEMPLATE s_dlg1100 =
{
	0x400000C0, 0, 0, 0, 367, 202, "", "MS Sans Serif", 8, LANG_ZH_TW,
	s_aItems1100, (int)(sizeof(s_aItems1100) / sizeof(s_aItems1100[0])),
};

// Holds the templates' addresses, not copies, so they must live as long as this table; static
// storage ensures that.
static const VT_DLGRES s_aDialogs[] =
{
	{ IDD_VIEW_TASKRECORD, &s_dlg1000 },
	{ IDD_VIEW_HISTASKRECORD, &s_dlg1100 },
};

static const VT_BITMAPRES s_aBitmaps[] =
{
	{ IDB_REPORT, g_abReportBitmap, g_abReportBitmap_size },
};

static const VT_RESOURCES s_resources =
{
	s_aStrings, (int)(sizeof(s_aStrings) / sizeof(s_aStrings[0])),
	s_aDialogs, (int)(sizeof(s_aDialogs) / sizeof(s_aDialogs[0])),
	s_aBitmaps, (int)(sizeof(s_aBitmaps) / sizeof(s_aBitmaps[0])),
};

VT_REGISTER_RESOURCES(s_resources);
