// demo.cpp - an interactive host for the module: a small simulated terminal.
//
//   vt_demo [--program-dir DIR] [--verbose]      shows the host window (needs a display)
//   vt_demo --screenshot FILE [--program-dir DIR]  the same start without a display:
//                                                writes the host window as a PNG and exits
//
// The host window holds the current-task view in its upper half and the
// history view in its lower half. The terminal behind them keeps a few
// tasks and answers the views as a trading terminal would, a moment later
// (a posted message, never from inside the module's call):
//   RequestTaskRecs         pushes every task it holds
//   StartTasks              the tasks execute (status 1) and finish (status 8)
//                           a few seconds later; a finished task moves to the
//                           history a few seconds after that (account reload
//                           with flag 0, as a terminal does on its own schedule)
//   StopTasks               the tasks wait again (status 0)
//   DeleteTasks             the tasks are dropped and removed from the view
//                           with WM_REMOVE_TASKREC
//   ApplyTaskRule           prints the task's rule and settings to stdout
//   CheckAccountRight       allows every account
//   LookupProduct           knows a few stock codes and names
// Then it runs the message loop (GetMessage, the module's pre-translate hook,
// TranslateMessage, DispatchMessage) until the host window is closed, and
// releases both views.
//
// The user folders go to a temporary program folder that is removed at the
// end, unless --program-dir names one to keep.
#include "TestHost.h"

#include <vt_sdl_presenter.h>

#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Posted to the host window: deliver what the terminal has to tell the views.
#define WM_DEMO_DELIVER (WM_APP + 1)
#define DEMO_TIMER_ID 1
#define DEMO_TIMER_MS 250
#define DEMO_EXECUTE_MS 4000   // a started task finishes after this long
#define DEMO_HISTORY_MS 3000   // and moves to the history after this long

static const char s_szMainClass[] = "VtDemoHostWindow";

static uint64_t NowMs()
{
	return ::GetTickCount();
}

static std::string ToUtf8(const CString& str)
{
	return ::VtAnsiToUtf8((LPCTSTR)str);
}

// ---------------------------------------------------------------------------
// The simulated terminal

struct DemoTask
{
	std::unique_ptr<CTaskRecord> pRecord;
	uint64_t nFinishAt = 0;    // executing: when it finishes
	uint64_t nHistoryAt = 0;   // finished: when it moves to the history
};

class CDemoTerminal : public CTestHost
{
public:
	HWND m_hMain = nullptr;
	ITradeView* m_pCurrent = nullptr;
	ITradeView* m_pHistory = nullptr;
	ITradeViewSink* m_pCurrentSink = nullptr;
	bool m_bVerbose = false;

	void AddSampleTasks(__time32_t nNow);
	void Deliver();
	void Tick();
	void MoveFinishedToHistory();

	// ITradeViewHost
	void StartTasks(CStringArray* pAryTaskID) override;
	void StopTasks(CStringArray* pAryTaskID) override;
	void DeleteTasks(CStringArray* pAryTaskID) override;
	void ApplyTaskRule(CTaskRecord* pRecord, CString* pStrRawRuleData, CString* pStrRawSettingData) override;
	void RequestTaskRecs() override;
	// IHostLog
	void WriteLog(int nLevel, CString& strText) override;

private:
	DemoTask* Find(const CString& strTaskID);
	void SetStatus(DemoTask& task, int nStatus, const char* pszStatus);
	void PostDeliver();

	std::vector<DemoTask> m_aryTasks;   // newest set time first
	bool m_bAnswerAll = false;          // a query waits for its answer
	std::set<std::string> m_setChanged; // task IDs whose new state waits to be pushed
	std::vector<std::string> m_aryRemoved;  // task IDs to remove from the view
};

static CTaskRecord* NewSampleTask(const char* pszID, int nStatus, __time32_t nSetTime, const char* pszAccount,
                                  const char* pszName, const char* pszCode, const char* pszProduct,
                                  const char* pszCond, const char* pszOrder)
{
	CTaskRecord* pRecord = NewTestRecord(pszID, nStatus, nSetTime, pszAccount, 5);
	pRecord->strStatus = "等待中";
	pRecord->strAccount = CString(pszAccount) + " " + pszName;
	pRecord->strTouchProdID = pszProduct;
	pRecord->strTYPE = "觸價";
	pRecord->strTouchCond = pszCond;
	pRecord->strTouchAct = "下單";
	pRecord->strOrderProdID = pszProduct;
	pRecord->strOrderCond = pszOrder;
	pRecord->strPursuePrice = "2";
	pRecord->strSeperate = "1/1";
	pRecord->nSendCount = 0;
	pRecord->m_strProd1 = pszCode;
	pRecord->strRawRuleData = CString("<Rule Prod=\"") + pszCode + "\" Cond=\"" + pszCond + "\"/>";
	pRecord->strRawSettingData = CString("<Setting Order=\"") + pszOrder + "\" Pursue=\"2\" Split=\"1/1\"/>";
	return pRecord;
}

void CDemoTerminal::AddSampleTasks(__time32_t nNow)
{
	struct Sample
	{
		const char* pszID;
		int nMinutesAgo;
		const char* pszAccount;
		const char* pszName;
		const char* pszCode;
		const char* pszProduct;
		const char* pszCond;
		const char* pszOrder;
	};
	static const Sample s_aSamples[] = {
		{ "D1", 5, "9805678", "陳大文", "2603", "2603 長榮", "成交量 >= 5000", "賣出 2 張\n市價" },
		{ "D2", 12, "9805678", "陳大文", "0050", "0050 元大台灣50", "成交價 >= 150", "買進 1 張\n限價 150" },
		{ "D3", 25, "9801234", "王小明", "2454", "2454 聯發科", "漲幅 >= 3%", "買進 1 張\n限價 1200" },
		{ "D4", 40, "9801234", "王小明", "2317", "2317 鴻海", "成交價 <= 105", "買進 3 張\n限價 105" },
		{ "D5", 55, "9801234", "王小明", "2330", "2330 台積電", "成交價 >= 615", "買進 1 張\n限價 612" },
		{ "D6", 70, "9801234", "王小明", "2330", "2330 台積電", "跌幅 >= 2%", "賣出 1 張\n限價 598" },
	};
	for (const Sample& s : s_aSamples)
	{
		DemoTask task;
		task.pRecord.reset(NewSampleTask(s.pszID, 0, nNow - s.nMinutesAgo * 60, s.pszAccount, s.pszName, s.pszCode,
		                                 s.pszProduct, s.pszCond, s.pszOrder));
		m_aryTasks.push_back(std::move(task));
	}
	// The oldest one finished before the terminal started: it goes to the
	// history shortly.
	DemoTask& finished = m_aryTasks.back();
	finished.pRecord->nStatus = 8;
	finished.pRecord->strStatus = "已完成";
	finished.pRecord->nSendCount = 1;
	finished.nHistoryAt = NowMs() + DEMO_HISTORY_MS;
}

DemoTask* CDemoTerminal::Find(const CString& strTaskID)
{
	for (DemoTask& task : m_aryTasks)
		if (task.pRecord->strTaskID == strTaskID)
			return &task;
	return nullptr;
}

void CDemoTerminal::SetStatus(DemoTask& task, int nStatus, const char* pszStatus)
{
	task.pRecord->nStatus = nStatus;
	task.pRecord->strStatus = pszStatus;
	m_setChanged.insert((LPCTSTR)task.pRecord->strTaskID);
	PostDeliver();
}

void CDemoTerminal::PostDeliver()
{
	if (m_hMain != nullptr)
		::PostMessage(m_hMain, WM_DEMO_DELIVER, 0, 0);
}

void CDemoTerminal::StartTasks(CStringArray* pAryTaskID)
{
	CTestHost::StartTasks(pAryTaskID);
	for (int i = 0; pAryTaskID != nullptr && i < pAryTaskID->GetSize(); i++)
	{
		DemoTask* pTask = Find(pAryTaskID->GetAt(i));
		if (pTask == nullptr || IsTaskFinished(pTask->pRecord->nStatus))
			continue;
		pTask->nFinishAt = NowMs() + DEMO_EXECUTE_MS;
		SetStatus(*pTask, 1, "執行中");
	}
}

void CDemoTerminal::StopTasks(CStringArray* pAryTaskID)
{
	CTestHost::StopTasks(pAryTaskID);
	for (int i = 0; pAryTaskID != nullptr && i < pAryTaskID->GetSize(); i++)
	{
		DemoTask* pTask = Find(pAryTaskID->GetAt(i));
		if (pTask == nullptr || IsTaskFinished(pTask->pRecord->nStatus))
			continue;
		pTask->nFinishAt = 0;
		SetStatus(*pTask, 0, "已停止");
	}
}

void CDemoTerminal::DeleteTasks(CStringArray* pAryTaskID)
{
	CTestHost::DeleteTasks(pAryTaskID);
	for (int i = 0; pAryTaskID != nullptr && i < pAryTaskID->GetSize(); i++)
	{
		CString strID = pAryTaskID->GetAt(i);
		for (auto it = m_aryTasks.begin(); it != m_aryTasks.end(); ++it)
		{
			if (it->pRecord->strTaskID == strID)
			{
				m_aryTasks.erase(it);
				m_setChanged.erase((LPCTSTR)strID);
				m_aryRemoved.push_back((LPCTSTR)strID);
				break;
			}
		}
	}
	PostDeliver();
}

void CDemoTerminal::ApplyTaskRule(CTaskRecord* pRecord, CString* pStrRawRuleData, CString* pStrRawSettingData)
{
	CTestHost::ApplyTaskRule(pRecord, pStrRawRuleData, pStrRawSettingData);
	printf("ApplyTaskRule task %s (%s)\n  rule:    %s\n  setting: %s\n",
	       pRecord != nullptr ? ToUtf8(pRecord->strTaskID).c_str() : "?",
	       pRecord != nullptr ? ToUtf8(pRecord->strTouchProdID).c_str() : "?",
	       pStrRawRuleData != nullptr ? ToUtf8(*pStrRawRuleData).c_str() : "",
	       pStrRawSettingData != nullptr ? ToUtf8(*pStrRawSettingData).c_str() : "");
	fflush(stdout);
}

void CDemoTerminal::RequestTaskRecs()
{
	CTestHost::RequestTaskRecs();
	m_bAnswerAll = true;
	PostDeliver();
}

void CDemoTerminal::WriteLog(int nLevel, CString& strText)
{
	if (m_bVerbose)
		fprintf(stderr, "[log %d] %s\n", nLevel, ToUtf8(strText).c_str());
}

// Pushes what changed since the last delivery (everything, when a query asked).
void CDemoTerminal::Deliver()
{
	if (m_pCurrent == nullptr || m_pCurrentSink == nullptr)
		return;
	std::vector<CTaskRecord*> aryPush;
	for (DemoTask& task : m_aryTasks)
		if (m_bAnswerAll || m_setChanged.count((LPCTSTR)task.pRecord->strTaskID))
			aryPush.push_back(task.pRecord.get());
	m_bAnswerAll = false;
	m_setChanged.clear();
	std::vector<std::string> aryRemoved;
	aryRemoved.swap(m_aryRemoved);
	if (!aryPush.empty())
		Push(6, aryPush, m_pCurrentSink);
	HWND hView = m_pCurrent->GetViewHwnd();
	for (const std::string& strID : aryRemoved)
	{
		if (hView == nullptr)
			break;
		// The host gives the record up with the message; the view frees it.
		CTaskRecord* pRecord = new CTaskRecord;
		pRecord->strTaskID = strID.c_str();
		::SendMessage(hView, WM_REMOVE_TASKREC, 0, (LPARAM)pRecord);
	}
}

// The terminal's clock: executing tasks finish, finished ones go to history.
void CDemoTerminal::Tick()
{
	uint64_t nNow = NowMs();
	bool bMoveToHistory = false;
	for (DemoTask& task : m_aryTasks)
	{
		if (task.pRecord->nStatus == 1 && task.nFinishAt != 0 && task.nFinishAt <= nNow)
		{
			task.nFinishAt = 0;
			task.nHistoryAt = nNow + DEMO_HISTORY_MS;
			task.pRecord->nSendCount = 1;
			SetStatus(task, 8, "已完成");
		}
		else if (IsTaskFinished(task.pRecord->nStatus) && task.nHistoryAt != 0 && task.nHistoryAt <= nNow)
		{
			bMoveToHistory = true;
		}
	}
	// Not while a message box of a view is up: the trader is answering it.
	if (bMoveToHistory && ::IsWindowEnabled(m_hMain))
		MoveFinishedToHistory();
}

void CDemoTerminal::MoveFinishedToHistory()
{
	if (m_pCurrent == nullptr)
		return;
	// The reload with flag 0 hands the current view's finished tasks to the
	// history view; the terminal then forgets them. A reload with flag 1
	// follows, as saving stays off after a reload with flag 0.
	for (auto it = m_aryTasks.begin(); it != m_aryTasks.end();)
	{
		if (IsTaskFinished(it->pRecord->nStatus))
		{
			m_setChanged.erase((LPCTSTR)it->pRecord->strTaskID);
			it = m_aryTasks.erase(it);
		}
		else
		{
			++it;
		}
	}
	m_pCurrent->ReloadAccounts(FALSE);
	m_pCurrent->ReloadAccounts(TRUE);
}

// ---------------------------------------------------------------------------
// The host window

static CDemoTerminal* s_pTerminal = nullptr;

static void LayoutViews(HWND hWnd)
{
	if (s_pTerminal == nullptr || s_pTerminal->m_pCurrent == nullptr || s_pTerminal->m_pHistory == nullptr)
		return;
	RECT rc;
	::GetClientRect(hWnd, &rc);
	int nHalf = (rc.bottom - rc.top) / 2;
	::MoveWindow(s_pTerminal->m_pCurrent->GetViewHwnd(), 0, 0, rc.right, nHalf, TRUE);
	::MoveWindow(s_pTerminal->m_pHistory->GetViewHwnd(), 0, nHalf, rc.right, rc.bottom - nHalf, TRUE);
}

static LRESULT CALLBACK MainWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
	switch (nMsg)
	{
	case WM_SIZE:
		LayoutViews(hWnd);
		return 0;
	case WM_TIMER:
		if (wParam == DEMO_TIMER_ID && s_pTerminal != nullptr)
		{
			s_pTerminal->Tick();
			s_pTerminal->ClearRecords();  // the records are for tests; a long run keeps none
		}
		return 0;
	case WM_DEMO_DELIVER:
		if (s_pTerminal != nullptr)
			s_pTerminal->Deliver();
		return 0;
	case WM_CLOSE:
		// The views are released before the window goes (after the loop).
		::PostQuitMessage(0);
		return 0;
	}
	return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
}

static HWND CreateMainWindow()
{
	WNDCLASS wc;
	memset(&wc, 0, sizeof(wc));
	wc.lpfnWndProc = MainWndProc;
	wc.hInstance = ::GetModuleHandle(NULL);
	wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
	wc.hCursor = ::LoadCursor(NULL, IDC_ARROW);
	wc.lpszClassName = s_szMainClass;
	::RegisterClass(&wc);
	return ::CreateWindowEx(0, s_szMainClass, "條件單任務 - VantorTradeView 示範主程式",
	                        WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40, 1100, 700, NULL, NULL,
	                        ::GetModuleHandle(NULL), NULL);
}

// ---------------------------------------------------------------------------

static void Usage()
{
	fprintf(stderr, "usage: vt_demo [--screenshot FILE] [--program-dir DIR] [--verbose]\n");
}

int main(int argc, char** argv)
{
	const char* pszScreenshot = nullptr;
	const char* pszProgramDir = nullptr;
	bool bVerbose = false;
	for (int i = 1; i < argc; i++)
	{
		if (strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
			pszScreenshot = argv[++i];
		else if (strcmp(argv[i], "--program-dir") == 0 && i + 1 < argc)
			pszProgramDir = argv[++i];
		else if (strcmp(argv[i], "--verbose") == 0)
			bVerbose = true;
		else
		{
			Usage();
			return 2;
		}
	}

	fs::path programDir;
	if (pszProgramDir != nullptr)
	{
		programDir = pszProgramDir;
		fs::create_directories(programDir);
	}
	else
	{
		char szTemplate[] = "/tmp/vt-demo-XXXXXX";
		if (::mkdtemp(szTemplate) == nullptr)
		{
			perror("vt_demo: mkdtemp");
			return 1;
		}
		programDir = szTemplate;
	}

	if (getenv("TZ") == nullptr)
		setenv("TZ", "Asia/Taipei", 1);
	tzset();
	::CoInitialize(NULL);
	// A picture is the same on every run: 2026-12-22 10:15 in Taipei.
	if (pszScreenshot != nullptr)
		::VtSetCurrentTime(1797905700);
	else
		::VtUseSystemClock();

	int nResult = 0;
	{
		CDemoTerminal host;
		host.m_bVerbose = bVerbose;
		if (!host.Load(VT_MODULE_PATH, programDir.string()))
		{
			fprintf(stderr, "vt_demo: cannot load the module %s\n", VT_MODULE_PATH);
			return 1;
		}
		// The test host's own window stays hidden; the views live in ours.
		::ShowWindow(host.GetWindow(), SW_HIDE);
		host.m_aryAccounts = { { 1, "9801234", "9801234 王小明", "", "" }, { 1, "9805678", "9805678 陳大文", "", "" } };
		host.m_mapProducts = {
			{ "2330", { "2330", "2330 台積電" } }, { "台積電", { "2330", "2330 台積電" } },
			{ "2317", { "2317", "2317 鴻海" } },   { "鴻海", { "2317", "2317 鴻海" } },
			{ "2454", { "2454", "2454 聯發科" } }, { "聯發科", { "2454", "2454 聯發科" } },
			{ "0050", { "0050", "0050 元大台灣50" } },
			{ "2603", { "2603", "2603 長榮" } },   { "長榮", { "2603", "2603 長榮" } },
		};
		host.AddSampleTasks(::VtGetCurrentTime());
		s_pTerminal = &host;

		HWND hMain = CreateMainWindow();
		if (hMain == nullptr)
		{
			fprintf(stderr, "vt_demo: cannot create the host window\n");
			return 1;
		}
		host.m_hMain = hMain;
		ITradeViewHost* pHost = &host;
		ITradeViewServices* pServices = &host;
		host.m_pCurrent = host.GetTradeViewWith(hMain, pHost, pServices);
		if (host.m_pCurrent != nullptr && !host.m_arySinks.empty())
			host.m_pCurrentSink = host.m_arySinks.back();
		host.m_pHistory = host.GetHisTradeViewWith(hMain, pHost, pServices);
		if (host.m_pCurrent == nullptr || host.m_pHistory == nullptr)
		{
			fprintf(stderr, "vt_demo: the module gave no view\n");
			return 1;
		}
		LayoutViews(hMain);
		::ShowWindow(host.m_pCurrent->GetViewHwnd(), SW_SHOW);
		::ShowWindow(host.m_pHistory->GetViewHwnd(), SW_SHOW);
		::ShowWindow(hMain, SW_SHOW);

		if (pszScreenshot != nullptr)
		{
			// The views' queries and the terminal's answers, until nothing is left.
			for (int i = 0; i < 50 && host.Pump() > 0; i++)
			{
			}
			host.MoveFinishedToHistory();
			for (int i = 0; i < 50 && host.Pump() > 0; i++)
			{
			}
			fs::path shot = pszScreenshot;
			if (shot.has_parent_path())
				fs::create_directories(shot.parent_path());
			if (!::VtSaveWindowPng(hMain, shot.c_str()))
			{
				fprintf(stderr, "vt_demo: cannot write %s\n", shot.c_str());
				nResult = 1;
			}
			else
			{
				printf("%s\n", shot.c_str());
			}
		}
		else
		{
			vt::SdlPresenter presenter;
			if (!presenter.Start())
			{
				fprintf(stderr, "vt_demo: %s; try --screenshot FILE\n",
				        presenter.Error().c_str());
				nResult = 1;
			}
			else
			{
				::SetTimer(hMain, DEMO_TIMER_ID, DEMO_TIMER_MS, NULL);
				MSG msg;
				while (::GetMessage(&msg, NULL, 0, 0) > 0)
				{
					if (host.PreTranslate(&msg))
						continue;
					::TranslateMessage(&msg);
					::DispatchMessage(&msg);
				}
				::KillTimer(hMain, DEMO_TIMER_ID);
			}
			// Release while the presenter still shows the windows being torn down.
			host.m_pCurrent->Release();
			host.m_pHistory->Release();
			host.m_pCurrent = host.m_pHistory = nullptr;
			::DestroyWindow(hMain);
			presenter.Stop();
		}
		if (host.m_pCurrent != nullptr)
		{
			host.m_pCurrent->Release();
			host.m_pHistory->Release();
			host.m_pCurrent = host.m_pHistory = nullptr;
			::DestroyWindow(hMain);
		}
		s_pTerminal = nullptr;
	}

	::CoUninitialize();
	if (pszProgramDir == nullptr)
		fs::remove_all(programDir);
	return nResult;
}
