// host.cpp - an example host of the VantorTradeView module.
//
//   vt_example_host [OUTDIR] [--module PATH] [--program-dir DIR]
//
// What a host does, in order: COM on the calling thread; the program folder
// (the module keeps the user's task files below it); dlopen of the module
// and dlsym of its four exports; a parent window; the two views from
// GetTradeView and GetHisTradeView; the tasks pushed through the sink the
// module registers; every message through NexoPluginPreTranslateMessage
// before the host dispatches it. It writes OUTDIR/current_tasks.png and
// OUTDIR/history.png (OUTDIR defaults to "out").
#include <TradeViewInterface.h>
#include <objbase.h>
#include <windows.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The host side of every interface the module calls. Commands change the
// host's own task list and push the new state back, as a terminal does.
class CExampleHost : public ITradeViewHost, public ITradeViewServices, public IUserService,
                     public IHostLog, public ITradeService
{
public:
	std::vector<std::unique_ptr<CTaskRecord>> m_aryTasks;
	std::vector<ITradeViewSink*> m_arySinks;
	ITradeViewSink* m_pCurrentSink = nullptr;

	void PushAll()
	{
		if (m_pCurrentSink == nullptr)
			return;
		CPtrArray ary;  // the records are lent: the view copies what it keeps
		for (auto& p : m_aryTasks)
			ary.Add(p.get());
		m_pCurrentSink->UpdateTaskRecs(6, &ary);
	}

	// ITradeViewHost
	void RegisterSink(ITradeViewSink* pSink) override { m_arySinks.push_back(pSink); }
	void UnregisterSink(ITradeViewSink* pSink) override
	{
		std::erase(m_arySinks, pSink);
		if (m_pCurrentSink == pSink)
			m_pCurrentSink = nullptr;
	}
	void StartTasks(CStringArray* pAry) override { SetStatus(pAry, 1, "執行中"); }
	void StopTasks(CStringArray* pAry) override { SetStatus(pAry, 2, "暫停"); }
	void DeleteTasks(CStringArray* pAry) override
	{
		for (int i = 0; i < pAry->GetSize(); i++)
			std::erase_if(m_aryTasks, [&](auto& p) { return p->strTaskID == pAry->GetAt(i); });
		PushAll();
	}
	void ApplyTaskRule(CTaskRecord*, CString*, CString*) override {}
	void RequestTaskRecs() override { PushAll(); }
	void PrepareStartTasks(CPtrArray*) override {}
	BOOL ConvertRawRuleData(CTaskRecord*, CString*, CString*) override { return FALSE; }

	// ITradeViewServices
	IUserService* GetUserService() override { return this; }
	ITradeService* GetTradeService() override { return this; }

	// IUserService and IHostLog
	IHostLog* GetLog() override { return this; }
	CString GetUserID() override { return "A123456"; }
	void LookupProduct(CWnd*, CString, CString*, CString*) override {}
	void WriteLog(int nLevel, CString& strText) override { fprintf(stderr, "log %d: %s\n", nLevel, (LPCTSTR)strText); }

	// ITradeService
	BOOL IsReady() override { return TRUE; }
	void GetAccounts(CPtrArray* pAry, int, int) override
	{
		const char* aszAccounts[][2] = { { "9801234", "9801234 王小明" }, { "9805678", "9805678 陳大文" } };
		for (auto& a : aszAccounts)
		{
			// Allocated with the shared operator new; the view frees it.
			ACCOUNT_ENTRY* pEntry = new ACCOUNT_ENTRY;
			memset(pEntry, 0, sizeof(ACCOUNT_ENTRY));
			pEntry->nAccKind = 1;
			strncpy(pEntry->szAccID, a[0], sizeof(pEntry->szAccID) - 1);
			strncpy(pEntry->szName, a[1], sizeof(pEntry->szName) - 1);
			pAry->Add(pEntry);
		}
	}
	COLORREF GetColor(int nIndex) override
	{
		return nIndex == 4 ? RGB(236, 233, 216) : nIndex == 46 ? RGB(240, 244, 250) : RGB(255, 255, 255);
	}
	int CheckAccountRight(CString, CString, CString, int, int) override { return 1; }

private:
	void SetStatus(CStringArray* pAry, int nStatus, const char* pszStatus)
	{
		for (auto& p : m_aryTasks)
			for (int i = 0; i < pAry->GetSize(); i++)
				if (p->strTaskID == pAry->GetAt(i))
				{
					p->nStatus = nStatus;
					p->strStatus = pszStatus;
				}
		PushAll();
	}
};

CTaskRecord* Task(const char* pszID, int nStatus, const char* pszStatus, __time32_t nSetTime, const char* pszAccID,
                  const char* pszAccount, const char* pszProduct, const char* pszCond)
{
	CTaskRecord* p = new CTaskRecord;
	p->strTaskID = pszID;
	p->strRuleID = CString("R-") + pszID;
	p->nStatus = nStatus;
	p->strStatus = pszStatus;
	p->nSetTime = nSetTime;
	p->strAccTradeID = pszAccID;
	p->nAccType = 5;  // an account type of kind 1, the kind of the accounts below
	p->strAccount = pszAccount;
	p->strTouchProdID = pszProduct;
	p->strTYPE = "觸價";
	p->strTouchCond = pszCond;
	p->strTouchAct = "下單";
	p->strOrderProdID = pszProduct;
	p->strOrderCond = "買進 1 張\n限價 612";
	p->strPursuePrice = "2";
	p->strSeperate = "1/1";
	return p;
}

PFN_PRETRANSLATEMESSAGE g_pfnPreTranslate = nullptr;

// The message loop: the module's hook sees every message first.
BOOL PreTranslate(MSG* pMsg) { return g_pfnPreTranslate(pMsg); }
void Pump() { ::VtPumpMessages(PreTranslate); }

LRESULT CALLBACK HostWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
	return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv)
{
	fs::path outDir = "out";
	std::string strModule = VT_MODULE_PATH;
	fs::path programDir;
	for (int i = 1; i < argc; i++)
	{
		std::string arg = argv[i];
		if (arg == "--module" && i + 1 < argc)
			strModule = argv[++i];
		else if (arg == "--program-dir" && i + 1 < argc)
			programDir = argv[++i];
		else if (!arg.empty() && arg[0] != '-')
			outDir = arg;
		else
		{
			fprintf(stderr, "usage: vt_example_host [OUTDIR] [--module PATH] [--program-dir DIR]\n");
			return 2;
		}
	}
	bool bTempProgramDir = programDir.empty();
	if (bTempProgramDir)
	{
		char szTemplate[] = "/tmp/vt-example-XXXXXX";
		if (::mkdtemp(szTemplate) == nullptr)
			return 1;
		programDir = szTemplate;
	}
	fs::create_directories(outDir);

	// The module is a COM client on the host's thread; its user folders go
	// below the host program's folder (PROGRAM_DIR/user/VTrade/<user ID>/).
	::CoInitialize(NULL);
	::VtSetProgramPath((programDir / "host").c_str());

	void* hModule = ::dlopen(strModule.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (hModule == nullptr)
	{
		fprintf(stderr, "vt_example_host: %s\n", dlerror());
		return 1;
	}
	auto pfnGetTradeView = (PFN_GETTRADEVIEW)::dlsym(hModule, "GetTradeView");
	auto pfnGetHisTradeView = (PFN_GETTRADEVIEW)::dlsym(hModule, "GetHisTradeView");
	auto pfnCheckData = (PFN_CHECKDATA)::dlsym(hModule, "CheckData");
	g_pfnPreTranslate = (PFN_PRETRANSLATEMESSAGE)::dlsym(hModule, "NexoPluginPreTranslateMessage");
	if (!pfnGetTradeView || !pfnGetHisTradeView || !pfnCheckData || !g_pfnPreTranslate)
	{
		fprintf(stderr, "vt_example_host: %s lacks an export\n", strModule.c_str());
		return 1;
	}

	int nResult = 0;
	{
		WNDCLASS wc;
		memset(&wc, 0, sizeof(wc));
		wc.lpfnWndProc = HostWndProc;
		wc.hInstance = ::GetModuleHandle(NULL);
		wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
		wc.lpszClassName = "VtExampleHost";
		::RegisterClass(&wc);
		HWND hWnd = ::CreateWindowEx(0, "VtExampleHost", "Example host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
		                             1000, 600, NULL, NULL, ::GetModuleHandle(NULL), NULL);

		CExampleHost host;
		__time32_t now = (__time32_t)time(nullptr);
		host.m_aryTasks.emplace_back(Task("T1", 0, "等待中", now - 3600, "9801234", "9801234 王小明", "2330 台積電", "成交價 >= 615"));
		host.m_aryTasks.emplace_back(Task("T2", 1, "執行中", now - 2400, "9805678", "9805678 陳大文", "2317 鴻海", "成交價 <= 105"));
		host.m_aryTasks.emplace_back(Task("T3", 8, "已完成", now - 1200, "9801234", "9801234 王小明", "2454 聯發科", "漲幅 >= 3%"));

		CString strUserID = host.GetUserID();
		printf("CheckData(%s) = %d\n", (LPCTSTR)strUserID, pfnCheckData(&strUserID));

		// The current-task view registers its sink while it is created; the
		// host answers its request for the tasks through that sink.
		size_t nSinks = host.m_arySinks.size();
		ITradeView* pCurrent = pfnGetTradeView(hWnd, &host, &host);
		if (pCurrent != nullptr && host.m_arySinks.size() > nSinks)
			host.m_pCurrentSink = host.m_arySinks.back();
		ITradeView* pHistory = pfnGetHisTradeView(hWnd, &host, &host);
		if (pCurrent == nullptr || pHistory == nullptr)
		{
			fprintf(stderr, "vt_example_host: the module gave no view\n");
			return 1;
		}
		::MoveWindow(pCurrent->GetViewHwnd(), 0, 0, 1000, 300, TRUE);
		::MoveWindow(pHistory->GetViewHwnd(), 0, 300, 1000, 300, TRUE);
		::ShowWindow(pCurrent->GetViewHwnd(), SW_SHOW);
		::ShowWindow(pHistory->GetViewHwnd(), SW_SHOW);
		host.PushAll();
		Pump();

		// A reload of the accounts with flag 0 moves the finished task T3
		// into the history; the host then no longer holds it.
		pCurrent->ReloadAccounts(FALSE);
		host.m_aryTasks.pop_back();
		Pump();
		pCurrent->Refresh();
		Pump();

		fs::path current = outDir / "current_tasks.png";
		fs::path history = outDir / "history.png";
		if (::VtSaveWindowPng(pCurrent->GetViewHwnd(), current.c_str()) &&
		    ::VtSaveWindowPng(pHistory->GetViewHwnd(), history.c_str()))
			printf("%s\n%s\n", current.c_str(), history.c_str());
		else
		{
			fprintf(stderr, "vt_example_host: cannot write the PNG files\n");
			nResult = 1;
		}

		// Releasing a view saves its tasks into the user's folder.
		pCurrent->Release();
		pHistory->Release();
		Pump();
		::DestroyWindow(hWnd);
	}
	::dlclose(hModule);
	::CoUninitialize();
	if (bTempProgramDir)
		fs::remove_all(programDir);
	return nResult;
}
