// RecordingHost.cpp - the host kit: recording host interfaces, dlopen of the
// module, the host window and the message loop.
#include "RecordingHost.h"

#include <xtpkit.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Plays the host program around the trade-view module. Load opens the library, resolves its
// exports and creates the parent window. The GetTradeView family then hands the module this object
// as its host and, if asked, its services. Callbacks that go through Record append their name and
// arguments to m_aryCalls, so a caller can create a view, Push records, Pump messages and then
// examine what the module asked for. Load must succeed before views, CheckData or PreTranslate are
// used, because they call the resolved pointers untested. The pointer below names the host whose
// Pump is running and is null outside it.
static CRecordingHost* s_pPumpingHost = nullptr;

static LRESULT CALLBACK HostWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
	return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
}

static const char s_szHostClass[] = "VtRecordingHostWindow";

static void RegisterHostClass()
{
	// The window class outlives each host object, so a later Load in the same process must skip
	// the registration.
	static bool s_bRegistered = false;
	if (s_bRegistered)
		return;
	WNDCLASS wc;
	memset(&wc, 0, sizeof(wc));
	wc.lpfnWndProc = HostWndProc;
	wc.hInstance = ::GetModuleHandle(NULL);
	// Win32 takes a system colour index plus one here, so that index 0 is not mistaken for a null
	// brush.
	wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
	wc.lpszClassName = s_szHostClass;
	::RegisterClass(&wc);
	s_bRegistered = true;
}

CRecordingHost::CRecordingHost()
{
	// Colours that GetColor answers with; an index not set in the map comes back black.
	m_mapColors[4] = RGB(236, 233, 216);
	m_mapColors[47] = RGB(255, 255, 255);
	m_mapColors[46] = RGB(240, 244, 250);
}

CRecordingHost::~CRecordingHost()
{
	Unload();
}

// Returns false when the library cannot be opened, an export is missing or the window is not
// created. In the last case the module stays loaded until Unload or the destructor runs.
bool CRecordingHost::Load(const char* pszModulePath, const std::string& strProgramDir)
{
	// The module takes its storage folder from the host program's path.
	std::string strProgram = strProgramDir + "/host";
	::VtSetProgramPath(strProgram.c_str());

	// RTLD_NOW makes an unresolved function fail here instead of at its first call. RTLD_LOCAL
	// keeps the module's symbols out of the global scope, so the exports are fetched through the
	// handle.
	m_hModule = ::dlopen(pszModulePath, RTLD_NOW | RTLD_LOCAL);
	if (m_hModule == nullptr)
	{
		fprintf(stderr, "dlopen %s: %s\n", pszModulePath, dlerror());
		return false;
	}
	m_pfnGetTradeView = (PFN_GETTRADEVIEW)::dlsym(m_hModule, "GetTradeView");
	m_pfnGetHisTradeView = (PFN_GETTRADEVIEW)::dlsym(m_hModule, "GetHisTradeView");
	m_pfnCheckData = (PFN_CHECKDATA)::dlsym(m_hModule, "CheckData");
	m_pfnPreTranslate = (PFN_PRETRANSLATEMESSAGE)::dlsym(m_hModule, "NexoPluginPreTranslateMessage");
	// All four exports are required; Unload also clears the ones that were found, leaving no
	// half-loaded state.
	if (!m_pfnGetTradeView || !m_pfnGetHisTradeView || !m_pfnCheckData || !m_pfnPreTranslate)
	{
		Unload();
		return false;
	}

	RegisterHostClass();
	m_hWnd = ::CreateWindowEx(0, s_szHostClass, "Host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1000, 600,
	                          NULL, NULL, ::GetModuleHandle(NULL), NULL);
	return m_hWnd != nullptr;
}

// The window goes first: destroying it also destroys its child windows, whose code may lie in the
// module and must still be mapped. Every handle and pointer is then nulled, so a second call, such
// as the destructor's, does nothing.
void CRecordingHost::Unload()
{
	if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
		::DestroyWindow(m_hWnd);
	m_hWnd = nullptr;
	if (m_hModule != nullptr)
		::dlclose(m_hModule);
	m_hModule = nullptr;
	m_pfnGetTradeView = m_pfnGetHisTradeView = nullptr;
	m_pfnCheckData = nullptr;
	m_pfnPreTranslate = nullptr;
}

ITradeView* CRecordingHost::GetTradeView(bool bWithServices)
{
	// Without services the module still receives this object as its host; only the third argument
	// becomes null.
	return GetTradeViewWith(m_hWnd, this, bWithServices ? static_cast<ITradeViewServices*>(this) : nullptr);
}

ITradeView* CRecordingHost::GetHisTradeView(bool bWithServices)
{
	return GetHisTradeViewWith(m_hWnd, this, bWithServices ? static_cast<ITradeViewServices*>(this) : nullptr);
}

ITradeView* CRecordingHost::GetTradeViewWith(HWND hParent, ITradeViewHost* pHost, ITradeViewServices* pServices)
{
	return m_pfnGetTradeView(hParent, pHost, pServices);
}

ITradeView* CRecordingHost::GetHisTradeViewWith(HWND hParent, ITradeViewHost* pHost, ITradeViewServices* pServices)
{
	return m_pfnGetHisTradeView(hParent, pHost, pServices);
}

int CRecordingHost::CheckData(const char* pszUserID)
{
	// The export takes a pointer to a CString, so the text is copied into a local that lives for
	// the whole call.
	CString strUserID = pszUserID;
	return m_pfnCheckData(&strUserID);
}

HINSTANCE CRecordingHost::ModuleInstance() const
{
	// The address of an exported function identifies the module that holds it; before Load and
	// after Unload the result is NULL.
	return m_pfnGetTradeView != nullptr ? ::VtInstanceFromAddress((const void*)m_pfnGetTradeView) : NULL;
}

AFX_MODULE_STATE* CRecordingHost::ModuleState() const
{
	HINSTANCE hInstance = ModuleInstance();
	return hInstance != NULL ? ::AfxGetModuleStateFor(hInstance) : nullptr;
}

BOOL CRecordingHost::PreTranslate(MSG* pMsg)
{
	return m_pfnPreTranslate(pMsg);
}

static BOOL PumpPreTranslate(MSG* pMsg)
{
	if (s_pPumpingHost == nullptr)
		return FALSE;
	// Recorded before the module sees the message, so one that it consumes is listed too. The
	// number is decimal: WM_LBUTTONDOWN, 0x0201, appears as "513".
	s_pPumpingHost->m_aryPreTranslated.push_back(std::to_string(pMsg->message));
	return s_pPumpingHost->PreTranslate(pMsg);
}

int CRecordingHost::Pump()
{
	// The pump callback carries no context argument, hence the static pointer. Saving the previous
	// host lets a Pump started inside another one, say from a call hook, hand the outer host back
	// when it ends.
	CRecordingHost* pPrevious = s_pPumpingHost;
	s_pPumpingHost = this;
	int nCount = ::VtPumpMessages(PumpPreTranslate);
	s_pPumpingHost = pPrevious;
	return nCount;
}

// ---------------------------------------------------------------------------
// Records

void CRecordingHost::Record(const char* pszOp, std::vector<std::string> aryArgs)
{
	// The call is stored before the hook runs, so the hook already finds it in m_aryCalls. The
	// hook runs inside the module's call and can act in the middle of it.
	m_aryCalls.push_back(HostCall{ pszOp, std::move(aryArgs) });
	if (m_fnOnCall)
		m_fnOnCall(m_aryCalls.back());
}

size_t CRecordingHost::CountCalls(const std::string& strOp) const
{
	size_t n = 0;
	for (const HostCall& call : m_aryCalls)
		n += call.strOp == strOp;
	// The comparison adds 1 for a match and 0 otherwise.
	return n;
}

// Searches from the newest call backwards and returns null if there is none. The result points
// into m_aryCalls, so do not keep it across ClearRecords.
const HostCall* CRecordingHost::LastCall(const std::string& strOp) const
{
	for (auto it = m_aryCalls.rbegin(); it != m_aryCalls.rend(); ++it)
		if (it->strOp == strOp)
			return &*it;
	return nullptr;
}

std::vector<std::string> CRecordingHost::CallNames() const
{
	std::vector<std::string> aryNames;
	for (const HostCall& call : m_aryCalls)
		aryNames.push_back(call.strOp);
	return aryNames;
}

// Sinks, hooks and configured answers stay, so connected views keep working after a clear.
void CRecordingHost::ClearRecords()
{
	m_aryCalls.clear();
	m_aryLog.clear();
	m_aryPreTranslated.clear();
}

// A null pSink selects the sink registered last; with no sink registered the result is -1,
// otherwise it is the sink's own answer.
int CRecordingHost::Push(int nUpdateType, const std::vector<CTaskRecord*>& aryRecords, ITradeViewSink* pSink)
{
	if (pSink == nullptr)
	{
		if (m_arySinks.empty())
			return -1;
		pSink = m_arySinks.back();
	}
	// The array holds bare pointers and does not delete the records when it goes out of scope.
	CPtrArray ary;
	for (CTaskRecord* pRecord : aryRecords)
		ary.Add(pRecord);
	return pSink->UpdateTaskRecs(nUpdateType, &ary);
}

// The items of pAry as text (fnText of each), joined with ","; "<null>" for
// no array.
template <class TArray, class TText>
static std::string JoinItems(const TArray* pAry, TText fnText)
{
	// IDs T1 and T2 give "T1,T2"; an empty array gives an empty string, which differs from
	// "<null>".
	std::string strResult;
	if (pAry == nullptr)
		return "<null>";
	for (int i = 0; i < pAry->GetSize(); i++)
	{
		if (i > 0)
			strResult += ",";
		strResult += fnText(pAry->GetAt(i));
	}
	return strResult;
}

std::string JoinTaskIDs(const CStringArray* pAry)
{
	// The returned pointer is appended within the same expression, while the string it points into
	// still exists.
	return JoinItems(pAry, [](const CString& str) { return (LPCTSTR)str; });
}

static std::string JoinRecords(const CPtrArray* pAry)
{
	// A null entry keeps its place: T1 followed by null gives "T1,<null>".
	return JoinItems(pAry, [](void* p) {
		CTaskRecord* pRecord = (CTaskRecord*)p;
		return pRecord != nullptr ? (LPCTSTR)pRecord->strTaskID : "<null>";
	});
}

// Allocates a record that nothing in this file deletes. The rule ID derives from the task ID, "T1"
// giving "R-T1", and pszAccTradeID fills both strAccTradeID and strAccount.
CTaskRecord* NewTestRecord(const char* pszTaskID, int nStatus, __time32_t nSetTime, const char* pszAccTradeID,
                           int nAccType)
{
	CTaskRecord* pRecord = new CTaskRecord;
	pRecord->strTaskID = pszTaskID;
	pRecord->strRuleID = CString("R-") + pszTaskID;
	pRecord->nStatus = nStatus;
	pRecord->nSetTime = nSetTime;
	pRecord->strAccTradeID = pszAccTradeID;
	pRecord->nAccType = nAccType;
	pRecord->strAccount = pszAccTradeID;
	return pRecord;
}

// ---------------------------------------------------------------------------
// ITradeViewHost

void CRecordingHost::RegisterSink(ITradeViewSink* pSink)
{
	// Recorded before the possible throw, so a refused registration still counts as a call
	// although the sink is not added.
	Record("RegisterSink", {});
	if (m_bThrowOnRegisterSink)
		throw std::runtime_error("host refuses the sink");
	m_arySinks.push_back(pSink);
}

void CRecordingHost::UnregisterSink(ITradeViewSink* pSink)
{
	Record("UnregisterSink", {});
	for (auto it = m_arySinks.begin(); it != m_arySinks.end(); ++it)
	{
		// One matching entry is removed per call. The loop must stop after the erase, which
		// invalidates the iterator.
		if (*it == pSink)
		{
			m_arySinks.erase(it);
			break;
		}
	}
}

void CRecordingHost::StartTasks(CStringArray* pAryTaskID)
{
	// The IDs are turned into one text argument at once, so the record does not depend on the
	// caller's array afterwards.
	Record("StartTasks", { JoinTaskIDs(pAryTaskID) });
}

void CRecordingHost::StopTasks(CStringArray* pAryTaskID)
{
	Record("StopTasks", { JoinTaskIDs(pAryTaskID) });
}

void CRecordingHost::DeleteTasks(CStringArray* pAryTaskID)
{
	Record("DeleteTasks", { JoinTaskIDs(pAryTaskID) });
}

void CRecordingHost::ApplyTaskRule(CTaskRecord* pRecord, CString* pStrRawRuleData, CString* pStrRawSettingData)
{
	Record("ApplyTaskRule", { pRecord != nullptr ? (LPCTSTR)pRecord->strTaskID : "<null>",
	                          pStrRawRuleData != nullptr ? (LPCTSTR)*pStrRawRuleData : "<null>",
	                          pStrRawSettingData != nullptr ? (LPCTSTR)*pStrRawSettingData : "<null>" });
}

void CRecordingHost::RequestTaskRecs()
{
	Record("RequestTaskRecs", {});
}

void CRecordingHost::PrepareStartTasks(CPtrArray* pAryTaskRec)
{
	Record("PrepareStartTasks", { JoinRecords(pAryTaskRec) });
}

BOOL CRecordingHost::ConvertRawRuleData(CTaskRecord* pRecord, CString* pStrIn, CString* pStrOut)
{
	// The flag silences only the recording; the conversion hook below runs either way.
	if (m_bRecordRuleData)
		Record("ConvertRawRuleData", { pRecord != nullptr ? (LPCTSTR)pRecord->strTaskID : "<null>",
		                               pStrIn != nullptr ? (LPCTSTR)*pStrIn : "<null>" });
	if (m_fnConvertRawRuleData)
		return m_fnConvertRawRuleData(pRecord, pStrIn, pStrOut);
	// With no hook the conversion reports failure and leaves pStrOut untouched.
	return FALSE;
}

// ---------------------------------------------------------------------------
// ITradeViewServices, IUserService, IHostLog

IUserService* CRecordingHost::GetUserService()
{
	// Null plays a host that lacks this service. The query itself is not recorded, unlike
	// GetUserID on the service it returns.
	return m_bHasUserService ? static_cast<IUserService*>(this) : nullptr;
}

ITradeService* CRecordingHost::GetTradeService()
{
	return m_bHasTradeService ? static_cast<ITradeService*>(this) : nullptr;
}

IHostLog* CRecordingHost::GetLog()
{
	return m_bHasLog ? static_cast<IHostLog*>(this) : nullptr;
}

CString CRecordingHost::GetUserID()
{
	Record("GetUserID", {});
	return CString(m_strUserID.c_str());
}

void CRecordingHost::LookupProduct(CWnd* /*pWnd*/, CString strText, CString* pStrProdID, CString* pStrDisplay)
{
	Record("LookupProduct", { (LPCTSTR)strText });
	auto it = m_mapProducts.find((LPCTSTR)strText);
	// An unknown text leaves both outputs as the caller set them.
	if (it == m_mapProducts.end())
		return;
	if (pStrProdID != nullptr)
		*pStrProdID = it->second.first.c_str();
	if (pStrDisplay != nullptr)
		*pStrDisplay = it->second.second.c_str();
}

void CRecordingHost::WriteLog(int nLevel, CString& strText)
{
	// Log lines go to their own list, so they neither appear among the calls nor trigger the call
	// hook.
	m_aryLog.emplace_back(nLevel, (LPCTSTR)strText);
}

// ---------------------------------------------------------------------------
// ITradeService

BOOL CRecordingHost::IsReady()
{
	Record("IsReady", {});
	return m_bReady;
}

void CRecordingHost::GetAccounts(CPtrArray* pAryAccount, int nParam1, int nParam2)
{
	Record("GetAccounts", { std::to_string(nParam1), std::to_string(nParam2) });
	for (const HostAccount& account : m_aryAccounts)
	{
		// Allocated with the shared operator new; the view frees it.
		ACCOUNT_ENTRY* pEntry = new ACCOUNT_ENTRY;
		// The zero fill supplies the terminators: each strncpy below copies at most size minus one
		// characters, so the last byte stays zero and longer text is cut.
		memset(pEntry, 0, sizeof(ACCOUNT_ENTRY));
		pEntry->nAccKind = account.nKind;
		strncpy(pEntry->szAccID, account.strID.c_str(), sizeof(pEntry->szAccID) - 1);
		strncpy(pEntry->szName, account.strName.c_str(), sizeof(pEntry->szName) - 1);
		strncpy(pEntry->szRightText1, account.strRight1.c_str(), sizeof(pEntry->szRightText1) - 1);
		strncpy(pEntry->szRightText2, account.strRight2.c_str(), sizeof(pEntry->szRightText2) - 1);
		pAryAccount->Add(pEntry);
	}
}

COLORREF CRecordingHost::GetColor(int nIndex)
{
	Record("GetColor", { std::to_string(nIndex) });
	// Uses find because operator[] would add the unknown index to the map.
	auto it = m_mapColors.find(nIndex);
	return it != m_mapColors.end() ? it->second : RGB(0, 0, 0);
}

int CRecordingHost::CheckAccountRight(CString strText1, CString strText2, CString strAccID, int nAccKind, int nParam)
{
	Record("CheckAccountRight", { (LPCTSTR)strText1, (LPCTSTR)strText2, (LPCTSTR)strAccID, std::to_string(nAccKind),
	                              std::to_string(nParam) });
	// The answer is the configured value, whatever account or texts are asked about.
	return m_nAccountRight;
}

// Gets the cell's text by asking the record for its metrics, without painting anything.
std::string DrawnCellText(CXTPReportControl* pGrid, int nRow, int nColumn)
{
	CXTPReportRow* pRow = pGrid->GetRows()->GetAt(nRow);
	if (pRow == nullptr || pRow->GetRecord() == nullptr)
		return "<no row>";
	XTP_REPORTRECORDITEM_DRAWARGS args;
	args.pControl = pGrid;
	args.pRow = pRow;
	args.pColumn = pGrid->GetColumns()->Find(nColumn);
	// A column at or beyond the record's item count is passed with a null item, leaving the text
	// to GetItemMetrics.
	args.pItem = nColumn < pRow->GetRecord()->GetItemCount() ? pRow->GetRecord()->GetItem(nColumn) : nullptr;
	XTP_REPORTRECORDITEM_METRICS metrics;
	pRow->GetRecord()->GetItemMetrics(&args, &metrics);
	return (LPCTSTR)metrics.strText;
}

// ---------------------------------------------------------------------------
// Files

std::string ReadTestFile(const std::string& strPath)
{
	// Binary mode keeps line ends as stored. A file that cannot be opened reads as an empty
	// string, just like an empty file.
	std::ifstream in(strPath, std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

void WriteTestFile(const std::string& strPath, const std::string& strBytes)
{
	std::filesystem::path path(strPath);
	// A bare file name has no parent path, so there is no folder to create.
	if (path.has_parent_path())
		std::filesystem::create_directories(path.parent_path());
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	// Writes by length, so zero bytes inside the content are kept.
	out.write(strBytes.data(), (std::streamsize)strBytes.size());
}
