// TradeViewInterface.h - the interfaces between the host and the module.
//
// The host receives an ITradeView for each view and the module registers an
// ITradeViewSink with the host; in the other direction the module reaches the
// host only through ITradeViewHost and ITradeViewServices and the objects
// they hand out. Every interface is an abstract class with one table of
// virtual operations; the position of each operation in its table is part of
// the contract, so the operations this module does not call still stand at
// their positions as named placeholders, and a host built from this header
// lines up with the module. Strings, string arrays and pointer arrays cross
// the boundary as the shared platform's CString, CStringArray and CPtrArray;
// heap blocks allocated on one side may be freed on the other.
#pragma once

#include <afxwin.h>

#include "TaskRecord.h"

#include <cstddef>

class ITradeViewSink;
class IHostLog;
class IUserService;
class ITradeService;

// Sent by the host to a view's window: lParam is a heap-allocated CTaskRecord
// that the host gives up; the view removes that task and frees the record.
#define WM_REMOVE_TASKREC (WM_USER + 400)

// The update type with which the module itself hands finished tasks from the
// current-task view to the history view.
#define TASKREC_UPDATE_FINISHED 5

// The two update types of the host's own pushes that the history view takes
// in as well (what tells them apart is the host's business); the history
// ignores every other type, the current-task view takes every type but
// TASKREC_UPDATE_FINISHED as new or changed tasks.
#define TASKREC_UPDATE_PUSH     6
#define TASKREC_UPDATE_PUSH_ALT 9

// The host's account record (4280 bytes), allocated by the host with the
// shared operator new and freed by the view that holds it. Only the fields
// below are the module's business; the rest belongs to the host.
struct ACCOUNT_ENTRY
{
	int  nAccKind;            // 0: account kind, compared with the task's account type
	char szAccID[544];        // 4: account ID; empty in the all-accounts entry
	char szName[288];         // 548: text shown in the account combo
	char szRightText1[2068];  // 836: first text passed to CheckAccountRight
	char szRightText2[1376];  // 2904: second text passed to CheckAccountRight
};
static_assert(offsetof(ACCOUNT_ENTRY, nAccKind) == 0, "ACCOUNT_ENTRY layout");
static_assert(offsetof(ACCOUNT_ENTRY, szAccID) == 4, "ACCOUNT_ENTRY layout");
static_assert(offsetof(ACCOUNT_ENTRY, szName) == 548, "ACCOUNT_ENTRY layout");
static_assert(offsetof(ACCOUNT_ENTRY, szRightText1) == 836, "ACCOUNT_ENTRY layout");
static_assert(offsetof(ACCOUNT_ENTRY, szRightText2) == 2904, "ACCOUNT_ENTRY layout");
static_assert(sizeof(ACCOUNT_ENTRY) == 4280, "ACCOUNT_ENTRY is 4280 bytes");

// The interface the host holds for each view (from GetTradeView and
// GetHisTradeView).
class ITradeView
{
public:
	virtual HWND GetViewHwnd() = 0;                        // 0
	virtual void Refresh() = 0;                            // 1
	virtual int  LoadTaskRecs(CPtrArray* pAryTaskRec) = 0; // 2
	virtual int  ReloadAccounts(BOOL bFlag) = 0;           // 3
	virtual int  SetUserID(CString* pStrUserID) = 0;       // 4
	virtual void Release() = 0;                            // 5
	virtual ~ITradeView() {}                               // 6
};

// The callback the module registers with the host.
class ITradeViewSink
{
public:
	virtual int UpdateTaskRecs(int nUpdateType, CPtrArray* pAryTaskRec) = 0;  // 0
};

// The host interface given to the Get exports.
class ITradeViewHost
{
public:
	virtual void RegisterSink(ITradeViewSink* pSink) = 0;                 // 0
	virtual void UnregisterSink(ITradeViewSink* pSink) = 0;               // 1
	virtual void HostReserved2() {}                                       // 2
	virtual void StartTasks(CStringArray* pAryTaskID) = 0;                // 3
	virtual void StopTasks(CStringArray* pAryTaskID) = 0;                 // 4
	virtual void DeleteTasks(CStringArray* pAryTaskID) = 0;               // 5
	virtual void ApplyTaskRule(CTaskRecord* pRecord, CString* pStrRawRuleData,
	                           CString* pStrRawSettingData) = 0;          // 6
	virtual void RequestTaskRecs() = 0;                                   // 7
	virtual void HostReserved8() {}                                       // 8
	virtual void HostReserved9() {}                                       // 9
	virtual void PrepareStartTasks(CPtrArray* pAryTaskRec) = 0;           // 10
	virtual void HostReserved11() {}                                      // 11
	virtual void HostReserved12() {}                                      // 12
	virtual void HostReserved13() {}                                      // 13
	virtual void HostReserved14() {}                                      // 14
	virtual void HostReserved15() {}                                      // 15
	virtual BOOL ConvertRawRuleData(CTaskRecord* pRecord, CString* pStrIn,
	                                CString* pStrOut) = 0;                // 16
};

// The services interface given to the Get exports.
class ITradeViewServices
{
public:
	virtual void ServicesReserved0() {}                 // 0
	virtual void ServicesReserved1() {}                 // 1
	virtual void ServicesReserved2() {}                 // 2
	virtual void ServicesReserved3() {}                 // 3
	virtual void ServicesReserved4() {}                 // 4
	virtual void ServicesReserved5() {}                 // 5
	virtual void ServicesReserved6() {}                 // 6
	virtual void ServicesReserved7() {}                 // 7
	virtual void ServicesReserved8() {}                 // 8
	virtual void ServicesReserved9() {}                 // 9
	virtual void ServicesReserved10() {}                // 10
	virtual void ServicesReserved11() {}                // 11
	virtual void ServicesReserved12() {}                // 12
	virtual void ServicesReserved13() {}                // 13
	virtual void ServicesReserved14() {}                // 14
	virtual void ServicesReserved15() {}                // 15
	virtual void ServicesReserved16() {}                // 16
	virtual void ServicesReserved17() {}                // 17
	virtual void ServicesReserved18() {}                // 18
	virtual void ServicesReserved19() {}                // 19
	virtual void ServicesReserved20() {}                // 20
	virtual IUserService*  GetUserService() = 0;        // 21
	virtual ITradeService* GetTradeService() = 0;       // 22
};

// The host's user service.
class IUserService
{
public:
	virtual void UserReserved0() {}                                          // 0
	virtual IHostLog* GetLog() = 0;                                          // 1
	virtual void UserReserved2() {}                                          // 2
	virtual void UserReserved3() {}                                          // 3
	virtual void UserReserved4() {}                                          // 4
	virtual void UserReserved5() {}                                          // 5
	virtual void UserReserved6() {}                                          // 6
	virtual void UserReserved7() {}                                          // 7
	virtual void UserReserved8() {}                                          // 8
	virtual void UserReserved9() {}                                          // 9
	virtual void UserReserved10() {}                                         // 10
	virtual CString GetUserID() = 0;                                         // 11
	virtual void UserReserved12() {}                                         // 12
	virtual void UserReserved13() {}                                         // 13
	virtual void UserReserved14() {}                                         // 14
	virtual void UserReserved15() {}                                         // 15
	virtual void LookupProduct(CWnd* pWnd, CString strText, CString* pStrProdID,
	                           CString* pStrDisplay) = 0;                    // 16
};

// The host's log.
class IHostLog
{
public:
	virtual void WriteLog(int nLevel, CString& strText) = 0;  // 0
};

// The host's trade service.
class ITradeService
{
public:
	virtual BOOL IsReady() = 0;                                              // 0
	virtual void TradeReserved1() {}                                         // 1
	virtual void GetAccounts(CPtrArray* pAryAccount, int nParam1, int nParam2) = 0; // 2
	virtual COLORREF GetColor(int nIndex) = 0;                               // 3
	virtual void TradeReserved4() {}                                         // 4
	virtual void TradeReserved5() {}                                         // 5
	virtual void TradeReserved6() {}                                         // 6
	virtual void TradeReserved7() {}                                         // 7
	virtual void TradeReserved8() {}                                         // 8
	virtual void TradeReserved9() {}                                         // 9
	virtual void TradeReserved10() {}                                        // 10
	virtual void TradeReserved11() {}                                        // 11
	virtual void TradeReserved12() {}                                        // 12
	virtual void TradeReserved13() {}                                        // 13
	virtual void TradeReserved14() {}                                        // 14
	virtual void TradeReserved15() {}                                        // 15
	virtual void TradeReserved16() {}                                        // 16
	virtual void TradeReserved17() {}                                        // 17
	virtual int  CheckAccountRight(CString strText1, CString strText2, CString strAccID,
	                               int nAccKind, int nParam) = 0;            // 18
};

// The module's exports, as a host declares them for dlsym.
extern "C" {
typedef ITradeView* (*PFN_GETTRADEVIEW)(HWND hParent, ITradeViewHost* pHost, ITradeViewServices* pServices);
typedef int (*PFN_CHECKDATA)(CString* pStrUserID);
typedef BOOL (*PFN_PRETRANSLATEMESSAGE)(MSG* pMsg);
}
