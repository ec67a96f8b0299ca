// RecordingHost.h - the host kit: a host for the module, as the trading
// terminal would be one. The hosts (demo, render), the integration tests, the
// simulator, the boundary benchmark and the fuzz targets are built on it.
//
// It implements every host interface at its positions, records each call the
// module makes with its arguments (so tests can assert order), lets a test
// set every answer, owns a top-level window as the views' parent, pumps the
// message loop the way a host does (every message through the module's
// pre-translate hook first), and reaches the module only through dlopen,
// dlsym and the four exports.
#pragma once

#include "TradeViewInterface.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

struct HostCall
{
	std::string strOp;                  // e.g. "StartTasks"
	std::vector<std::string> aryArgs;   // arguments as text (task ID lists joined with ',')
};

struct HostAccount
{
	int nKind;
	std::string strID;
	std::string strName;
	std::string strRight1;
	std::string strRight2;
};

class CRecordingHost : public ITradeViewHost, public ITradeViewServices, public IUserService,
                       public IHostLog, public ITradeService
{
public:
	CRecordingHost();
	virtual ~CRecordingHost();

	// Loading the module. Load() also points the program path at strProgramDir
	// (the user folders land below it) and creates the host window.
	bool Load(const char* pszModulePath, const std::string& strProgramDir);
	void Unload();
	bool IsLoaded() const { return m_hModule != nullptr; }
	// The loaded module's instance (its resources are registered for it) and
	// its MFC module state (its handle maps); null when it is not loaded.
	HINSTANCE ModuleInstance() const;
	AFX_MODULE_STATE* ModuleState() const;

	// The exports.
	ITradeView* GetTradeView(bool bWithServices = true);
	ITradeView* GetHisTradeView(bool bWithServices = true);
	ITradeView* GetTradeViewWith(HWND hParent, ITradeViewHost* pHost, ITradeViewServices* pServices);
	ITradeView* GetHisTradeViewWith(HWND hParent, ITradeViewHost* pHost, ITradeViewServices* pServices);
	int CheckData(const char* pszUserID);
	BOOL PreTranslate(MSG* pMsg);

	// The message loop: every message through the module's hook first.
	int Pump();

	HWND GetWindow() const { return m_hWnd; }

	// What the host answers.
	BOOL m_bReady = TRUE;
	std::vector<HostAccount> m_aryAccounts;
	std::map<int, COLORREF> m_mapColors;
	int m_nAccountRight = 1;
	std::function<BOOL(CTaskRecord*, CString*, CString*)> m_fnConvertRawRuleData;
	// A production host converts rule data without keeping a log of it; off,
	// the calls are answered the same but not recorded (a benchmark times the
	// module's save without the recorder's cost of 100,000 log entries).
	bool m_bRecordRuleData = true;
	std::map<std::string, std::pair<std::string, std::string>> m_mapProducts;  // text -> (ID, display)
	std::string m_strUserID = "A123456";
	bool m_bHasLog = true;
	bool m_bHasUserService = true;
	bool m_bHasTradeService = true;
	bool m_bThrowOnRegisterSink = false;
	// Called after a command is recorded, e.g. to push the new task state.
	std::function<void(const HostCall&)> m_fnOnCall;

	// What the module did.
	std::vector<HostCall> m_aryCalls;
	std::vector<std::pair<int, std::string>> m_aryLog;   // (level, text)
	std::vector<ITradeViewSink*> m_arySinks;             // registered, in order
	std::vector<std::string> m_aryPreTranslated;         // "hook" per message seen by Pump
	size_t CountCalls(const std::string& strOp) const;
	const HostCall* LastCall(const std::string& strOp) const;
	std::vector<std::string> CallNames() const;
	void ClearRecords();

	// Pushes records through the last registered sink (the records are lent).
	int Push(int nUpdateType, const std::vector<CTaskRecord*>& aryRecords, ITradeViewSink* pSink = nullptr);

	// ITradeViewHost
	void RegisterSink(ITradeViewSink* pSink) override;
	void UnregisterSink(ITradeViewSink* pSink) override;
	void StartTasks(CStringArray* pAryTaskID) override;
	void StopTasks(CStringArray* pAryTaskID) override;
	void DeleteTasks(CStringArray* pAryTaskID) override;
	void ApplyTaskRule(CTaskRecord* pRecord, CString* pStrRawRuleData, CString* pStrRawSettingData) override;
	void RequestTaskRecs() override;
	void PrepareStartTasks(CPtrArray* pAryTaskRec) override;
	BOOL ConvertRawRuleData(CTaskRecord* pRecord, CString* pStrIn, CString* pStrOut) override;

	// ITradeViewServices
	IUserService* GetUserService() override;
	ITradeService* GetTradeService() override;

	// IUserService
	IHostLog* GetLog() override;
	CString GetUserID() override;
	void LookupProduct(CWnd* pWnd, CString strText, CString* pStrProdID, CString* pStrDisplay) override;

	// IHostLog
	void WriteLog(int nLevel, CString& strText) override;

	// ITradeService
	BOOL IsReady() override;
	void GetAccounts(CPtrArray* pAryAccount, int nParam1, int nParam2) override;
	COLORREF GetColor(int nIndex) override;
	int CheckAccountRight(CString strText1, CString strText2, CString strAccID, int nAccKind, int nParam) override;

private:
	void Record(const char* pszOp, std::vector<std::string> aryArgs);

	void* m_hModule = nullptr;
	PFN_GETTRADEVIEW m_pfnGetTradeView = nullptr;
	PFN_GETTRADEVIEW m_pfnGetHisTradeView = nullptr;
	PFN_CHECKDATA m_pfnCheckData = nullptr;
	PFN_PRETRANSLATEMESSAGE m_pfnPreTranslate = nullptr;
	HWND m_hWnd = nullptr;
};

// A record with the fields tests usually set.
CTaskRecord* NewTestRecord(const char* pszTaskID, int nStatus, __time32_t nSetTime, const char* pszAccTradeID = "",
                           int nAccType = 0);

// Task ID lists as "a,b,c".
std::string JoinTaskIDs(const CStringArray* pAry);

// The text the kit would draw in a grid cell, from the row's record's item
// metrics (a virtual-mode grid's cells exist only so); "<no row>" when the row
// or its record is missing. The caller makes the module's state current.
class CXTPReportControl;
std::string DrawnCellText(CXTPReportControl* pGrid, int nRow, int nColumn);

// Whole files as bytes, for the tests' fixtures; WriteTestFile makes the
// missing folders.
std::string ReadTestFile(const std::string& strPath);
void WriteTestFile(const std::string& strPath, const std::string& strBytes);
