// render.cpp - renders the module's two views into PNG files.
//
//   vt_render OUTDIR
//
// A scripted host run: it loads the module, creates the current-task view
// and the history view in a host window, pushes a few tasks (one of them
// finished, which then moves to the history), and writes
// OUTDIR/current_tasks.png and OUTDIR/history.png. The user folders go to a
// temporary program folder that is removed afterwards.
#include "RecordingHost.h"

#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

static CTaskRecord* SampleTask(const char* pszID, int nStatus, __time32_t nSetTime, const char* pszAccount,
                               const char* pszProduct, const char* pszCond)
{
	CTaskRecord* pRecord = NewTestRecord(pszID, nStatus, nSetTime, pszAccount, 5);
	static const char* s_aszStatus[] = { "等待中", "執行中", "暫停", "", "觸發中", "", "", "", "已完成" };
	pRecord->strStatus = nStatus <= 8 ? s_aszStatus[nStatus] : "已結束";
	pRecord->strAccount = CString(pszAccount) + " 王小明";
	pRecord->strTouchProdID = pszProduct;
	pRecord->strTYPE = "觸價";
	pRecord->strTouchCond = pszCond;
	pRecord->strTouchAct = "下單";
	pRecord->strOrderProdID = pszProduct;
	pRecord->strOrderCond = "買進 1 張\n限價 612";
	pRecord->strPursuePrice = "2";
	pRecord->strSeperate = "1/1";
	pRecord->nSendCount = nStatus == 8 ? 1 : 0;
	return pRecord;
}

int main(int argc, char** argv)
{
	fs::path outDir = argc > 1 ? argv[1] : "out";
	fs::create_directories(outDir);
	char szTemplate[] = "/tmp/vt-render-XXXXXX";
	fs::path programDir = ::mkdtemp(szTemplate);

	// Taipei time, and a fixed moment, so the pictures are the same on every
	// machine and every run: 2026-12-22 10:15.
	setenv("TZ", "Asia/Taipei", 1);
	tzset();
	::CoInitialize(NULL);
	// The fixed moment, so the pictures are the same every run: 2026-12-22 10:15.
	::VtSetCurrentTime(1797905700);

	int nResult = 0;
	{
		CRecordingHost host;
		if (!host.Load(VT_MODULE_PATH, programDir.string()))
		{
			fprintf(stderr, "vt_render: cannot load the module %s\n", VT_MODULE_PATH);
			return 1;
		}
		host.m_aryAccounts = { { 1, "9801234", "9801234 王小明", "", "" }, { 1, "9805678", "9805678 陳大文", "", "" } };

		std::vector<std::unique_ptr<CTaskRecord>> aryTasks;
		aryTasks.emplace_back(SampleTask("T1", 0, 1797901200, "9801234", "2330 台積電", "成交價 >= 615"));
		aryTasks.emplace_back(SampleTask("T2", 1, 1797902100, "9801234", "2317 鴻海", "成交價 <= 105"));
		aryTasks.emplace_back(SampleTask("T3", 8, 1797903000, "9801234", "2454 聯發科", "漲幅 >= 3%"));
		aryTasks.emplace_back(SampleTask("T4", 4, 1797904800, "9805678", "0050 元大台灣50", "成交價 >= 150"));
		aryTasks.emplace_back(SampleTask("T5", 2, 1797905100, "9805678", "2603 長榮", "成交量 >= 5000"));

		// Like a real host, answer every query of the current view by pushing
		// the tasks it holds.
		ITradeViewSink* pCurrentSink = nullptr;
		host.m_fnOnCall = [&](const HostCall& call) {
			if (call.strOp != "RequestTaskRecs" || pCurrentSink == nullptr)
				return;
			std::vector<CTaskRecord*> aryLent;
			for (auto& p : aryTasks)
				aryLent.push_back(p.get());
			host.Push(6, aryLent, pCurrentSink);
		};

		ITradeView* pCurrent = host.GetTradeView();
		if (pCurrent != nullptr && !host.m_arySinks.empty())
			pCurrentSink = host.m_arySinks.back();
		ITradeView* pHistory = host.GetHisTradeView();
		if (pCurrent == nullptr || pHistory == nullptr)
		{
			fprintf(stderr, "vt_render: the module gave no view\n");
			return 1;
		}
		// The host places the two dialogs in its window and shows them.
		::MoveWindow(pCurrent->GetViewHwnd(), 0, 0, 1000, 300, TRUE);
		::MoveWindow(pHistory->GetViewHwnd(), 0, 300, 1000, 300, TRUE);
		::ShowWindow(pCurrent->GetViewHwnd(), SW_SHOW);
		::ShowWindow(pHistory->GetViewHwnd(), SW_SHOW);
		host.Pump();

		// The finished task moves to the history when the accounts are
		// reloaded with flag 0; the host then no longer holds it.
		pCurrent->ReloadAccounts(FALSE);
		aryTasks.erase(aryTasks.begin() + 2);
		host.Pump();
		pCurrent->Refresh();
		host.Pump();

		fs::path current = outDir / "current_tasks.png";
		fs::path history = outDir / "history.png";
		if (!::VtSaveWindowPng(pCurrent->GetViewHwnd(), current.c_str()) ||
		    !::VtSaveWindowPng(pHistory->GetViewHwnd(), history.c_str()))
		{
			fprintf(stderr, "vt_render: cannot write the PNG files\n");
			nResult = 1;
		}
		else
		{
			printf("%s\n%s\n", current.c_str(), history.c_str());
		}

		pCurrent->Release();
		pHistory->Release();
	}

	::CoUninitialize();
	fs::remove_all(programDir);
	return nResult;
}
