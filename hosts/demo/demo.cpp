// demo.cpp - an interactive host for the module: a simulated trading terminal.
//
//   vt_demo [--program-dir DIR] [--seed N] [--verbose]   shows the host window (needs a display)
//   vt_demo --screenshot FILE [--program-dir DIR]         the start without a display: writes the
//                                                         host window as a PNG and exits
//   vt_demo --tour DIR                                    a scripted session (resize, sort, tip,
//                                                         代入) written as PNG files into DIR, on
//                                                         the display if there is one (Xvfb)
//
// The host window: a quote strip at the top, the current-task view and the
// history view on the left, an order ticket on the right. Behind them:
//   CDemoMarket     a seeded random walk of price and volume per product,
//                   one step per timer tick (four a second)
//   rule engine     every started task's condition is tested against the
//                   market at each tick; a task goes 監控中 (1) -> 已觸發 (4)
//                   -> 已下單 (2, its orders sent) -> 已完成 (8), and the
//                   moment it finishes it is handed to the history (account
//                   reload with flag 0); 停 on an ordered task cancels it
//                   (已取消, 16), which also finishes it
//   terminal        answers the views a moment later (a posted message,
//                   never from inside the module's call): RequestTaskRecs
//                   pushes every task, StartTasks / StopTasks / DeleteTasks
//                   change them, ApplyTaskRule (代入) fills the order ticket
//   book            the first start with a program folder generates a few
//                   hundred tasks under three accounts and the history day
//                   files of the last two months; later starts take the
//                   tasks back from the view (LoadTaskRecs: TaskRecord.xml
//                   keeps their rule and setting data)
//
// The program folder is DIR, or ~/.local/share/vt-demo; --screenshot and
// --tour without --program-dir use a temporary one that is removed at exit.
#include "DemoMarket.h"
#include "RecordingHost.h"

#include <vt_sdl_presenter.h>

#include <objbase.h>
#include <vt_surface.h>
#include <xtpkit.h>

#include <unistd.h>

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

#define WM_DEMO_DELIVER (WM_APP + 1)   // deliver what the terminal has to tell the views
#define DEMO_TIMER_ID 1
#define DEMO_TIMER_MS 250
#define DEMO_TRIGGER_MS 800   // triggered -> its orders are sent
#define DEMO_FILL_MS 1500     // ordered -> filled
#define DEMO_BOOK_TASKS 300
#define DEMO_HISTORY_DAYS 60
#define DEMO_STRIP_HEIGHT 24
#define DEMO_TICKET_WIDTH 240

enum
{
	IDC_TICKET_GROUP = 3000,
	IDC_TICKET_ACCOUNT,
	IDC_TICKET_PRODUCT,
	IDC_TICKET_SIDE,
	IDC_TICKET_PRICE,
	IDC_TICKET_QTY,
	IDC_TICKET_SEND,
	IDC_TICKET_NOTE,
	IDC_TICKET_LABEL   // the labels: IDC_TICKET_LABEL + n
};

static const char s_szMainClass[] = "VtDemoHostWindow";

static uint64_t NowMs()
{
	return ::GetTickCount();
}

static std::string Fmt(const char* pszFormat, double d)
{
	char sz[64];
	snprintf(sz, sizeof sz, pszFormat, d);
	return sz;
}

// ---------------------------------------------------------------------------
// The simulated terminal

struct DemoTask
{
	std::unique_ptr<CTaskRecord> pRecord;
	DemoRule rule;
	uint64_t nStepAt = 0;   // triggered or ordered: when the next step comes
};

class CDemoTerminal : public CRecordingHost
{
public:
	explicit CDemoTerminal(uint32_t nSeed) : m_market(nSeed) {}

	HWND m_hMain = nullptr;
	ITradeView* m_pCurrent = nullptr;
	ITradeView* m_pHistory = nullptr;
	ITradeViewSink* m_pCurrentSink = nullptr;
	bool m_bVerbose = false;
	CDemoMarket m_market;

	// Generates the book (first start: TRUE) or takes it back from the view.
	bool OpenBook(const fs::path& userFolder);
	void Deliver();
	void Tick();
	void MoveFinishedToHistory();
	size_t TaskCount() const { return m_aryTasks.size(); }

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
	void AddTask(const DemoRule& rule, int nStatus);
	void PostDeliver();

	std::vector<DemoTask> m_aryTasks;   // newest set time first
	bool m_bAnswerAll = false;          // a query waits for its answer
	bool m_bFinished = false;           // a task finished: hand it to the history after the push
	std::set<std::string> m_setChanged; // task IDs whose new state waits to be pushed
	std::vector<std::string> m_aryRemoved;  // task IDs to remove from the view
};

static std::string AccountName(const std::string& strID)
{
	for (const DemoAccount& a : DemoAccounts())
		if (a.strID == strID)
			return a.strName;
	return "";
}

void CDemoTerminal::AddTask(const DemoRule& rule, int nStatus)
{
	DemoTask task;
	task.rule = rule;
	task.pRecord.reset(NewDemoTask(rule, m_market, rule.nSetTime, AccountName(rule.strAccount)));
	if (nStatus == 1)
	{
		task.pRecord->nStatus = 1;
		task.pRecord->strStatus = "監控中";
	}
	m_aryTasks.push_back(std::move(task));
}

bool CDemoTerminal::OpenBook(const fs::path& userFolder)
{
	bool bFirstStart = !fs::exists(userFolder / "TaskRecord.xml");
	if (bFirstStart)
	{
		fs::create_directories(userFolder);
		__time32_t nNow = ::VtGetCurrentTime();
		int nHistory = WriteDemoHistory(m_market, userFolder.string(), nNow, DEMO_HISTORY_DAYS);
		std::vector<DemoRule> aryRules = MakeDemoBook(m_market, DEMO_BOOK_TASKS, nNow);
		for (size_t i = 0; i < aryRules.size(); i++)
			AddTask(aryRules[i], i % 10 < 3 ? 1 : 0);   // about a third already started
		printf("vt_demo: a new book of %zu tasks and %d history records in %s\n", m_aryTasks.size(), nHistory,
		       userFolder.c_str());
		return true;
	}
	// The view read TaskRecord.xml when it was made: the open tasks' rules.
	CPtrArray aryLoaded;
	m_pCurrent->LoadTaskRecs(&aryLoaded);
	for (int i = 0; i < aryLoaded.GetSize(); i++)
	{
		CTaskRecord* pRecord = (CTaskRecord*)aryLoaded.GetAt(i);
		DemoRule rule;
		if (pRecord != nullptr && DemoRule::Parse(pRecord->strRawRuleData, pRecord->strRawSettingData, &rule))
			AddTask(rule, 0);
	}
	printf("vt_demo: %zu tasks taken back from %s\n", m_aryTasks.size(), userFolder.c_str());
	return false;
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
	if (IsTaskFinished(nStatus))
		m_bFinished = true;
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
	CRecordingHost::StartTasks(pAryTaskID);
	for (int i = 0; pAryTaskID != nullptr && i < pAryTaskID->GetSize(); i++)
	{
		DemoTask* pTask = Find(pAryTaskID->GetAt(i));
		if (pTask != nullptr && (pTask->pRecord->nStatus == 0))
			SetStatus(*pTask, 1, "監控中");
	}
}

void CDemoTerminal::StopTasks(CStringArray* pAryTaskID)
{
	CRecordingHost::StopTasks(pAryTaskID);
	for (int i = 0; pAryTaskID != nullptr && i < pAryTaskID->GetSize(); i++)
	{
		DemoTask* pTask = Find(pAryTaskID->GetAt(i));
		if (pTask == nullptr)
			continue;
		pTask->nStepAt = 0;
		if (pTask->pRecord->nStatus == 2)
			SetStatus(*pTask, 16, "已取消");   // the orders out are cancelled
		else if (pTask->pRecord->nStatus == 1 || pTask->pRecord->nStatus == 4)
			SetStatus(*pTask, 0, "已停止");
	}
}

void CDemoTerminal::DeleteTasks(CStringArray* pAryTaskID)
{
	CRecordingHost::DeleteTasks(pAryTaskID);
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

static void SetTicketText(HWND hMain, int nID, const std::string& str)
{
	::SetDlgItemText(hMain, nID, str.c_str());
}

void CDemoTerminal::ApplyTaskRule(CTaskRecord* pRecord, CString* pStrRawRuleData, CString* pStrRawSettingData)
{
	CRecordingHost::ApplyTaskRule(pRecord, pStrRawRuleData, pStrRawSettingData);
	DemoRule rule;
	if (pStrRawRuleData == nullptr || pStrRawSettingData == nullptr ||
	    !DemoRule::Parse(*pStrRawRuleData, *pStrRawSettingData, &rule))
	{
		SetTicketText(m_hMain, IDC_TICKET_NOTE, "此任務沒有可代入的規則");
		return;
	}
	const DemoQuote* pQuote = m_market.Find(rule.strCode);
	SetTicketText(m_hMain, IDC_TICKET_ACCOUNT, rule.strAccount + " " + AccountName(rule.strAccount));
	SetTicketText(m_hMain, IDC_TICKET_PRODUCT, rule.strCode + " " + (pQuote != nullptr ? pQuote->strName : ""));
	::SendDlgItemMessage(m_hMain, IDC_TICKET_SIDE, CB_SETCURSEL, rule.bBuy ? 0 : 1, 0);
	double dTick = CDemoMarket::TickSize(rule.dLimitPrice);
	SetTicketText(m_hMain, IDC_TICKET_PRICE,
	              rule.bMarketPrice ? "市價" : Fmt(dTick >= 1 ? "%.0f" : dTick >= 0.1 ? "%.1f" : "%.2f", rule.dLimitPrice));
	SetTicketText(m_hMain, IDC_TICKET_QTY, std::to_string(rule.nQuantity));
	SetTicketText(m_hMain, IDC_TICKET_NOTE, "由任務 " + rule.strTaskID + " 代入");
}

void CDemoTerminal::RequestTaskRecs()
{
	CRecordingHost::RequestTaskRecs();
	m_bAnswerAll = true;
	PostDeliver();
}

void CDemoTerminal::WriteLog(int nLevel, CString& strText)
{
	if (m_bVerbose)
		fprintf(stderr, "[log %d] %s\n", nLevel, ::VtAnsiToUtf8((LPCTSTR)strText).c_str());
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
	// A task that finished goes to the history now that the view has it.
	// Not while a message box of a view is up: the trader is answering it.
	if (m_bFinished && ::IsWindowEnabled(m_hMain))
	{
		m_bFinished = false;
		MoveFinishedToHistory();
	}
}

// One market step and the rule engine over the started tasks.
void CDemoTerminal::Tick()
{
	m_market.Tick();
	uint64_t nNow = NowMs();
	for (DemoTask& task : m_aryTasks)
	{
		CTaskRecord& rec = *task.pRecord;
		if (rec.nStatus == 1)
		{
			const DemoQuote* pQuote = m_market.Find(task.rule.strCode);
			if (pQuote != nullptr && task.rule.Holds(*pQuote))
			{
				task.nStepAt = nNow + DEMO_TRIGGER_MS;
				SetStatus(task, 4, "已觸發");
			}
		}
		else if (rec.nStatus == 4 && task.nStepAt != 0 && task.nStepAt <= nNow)
		{
			task.nStepAt = nNow + DEMO_FILL_MS;
			rec.nSendCount = task.rule.OrderCount();
			SetStatus(task, 2, "已下單");
		}
		else if (rec.nStatus == 2 && task.nStepAt != 0 && task.nStepAt <= nNow)
		{
			task.nStepAt = 0;
			SetStatus(task, 8, "已完成");
		}
	}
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
// The host window: quote strip, views, order ticket

static CDemoTerminal* s_pTerminal = nullptr;
static HFONT s_hFont = nullptr;

static void PaintQuoteStrip(HWND hWnd, HDC hDC)
{
	RECT rc;
	::GetClientRect(hWnd, &rc);
	rc.bottom = DEMO_STRIP_HEIGHT;
	HBRUSH hBack = ::CreateSolidBrush(RGB(0x20, 0x20, 0x28));
	::FillRect(hDC, &rc, hBack);
	::DeleteObject(hBack);
	if (s_pTerminal == nullptr)
		return;
	HGDIOBJ hOld = ::SelectObject(hDC, s_hFont);
	::SetBkMode(hDC, TRANSPARENT);
	int x = 6;
	for (const DemoQuote& q : s_pTerminal->m_market.Quotes())
	{
		double dChange = q.ChangePercent();
		// As Taiwanese quotes show it: up in red, down in green.
		COLORREF clr = dChange > 0.0001 ? RGB(0xFF, 0x50, 0x50) : dChange < -0.0001 ? RGB(0x40, 0xE0, 0x40)
		                                                                            : RGB(0xE0, 0xE0, 0xE0);
		double dTick = CDemoMarket::TickSize(q.dPrice);
		std::string strName = q.strCode + " " + q.strName;
		std::string strQuote = Fmt(dTick >= 1 ? " %.0f" : dTick >= 0.1 ? " %.1f" : " %.2f", q.dPrice) +
		                       Fmt(" %+.2f%%", dChange) + Fmt(" 量%.0f", (double)q.nVolume);
		RECT rName{ x, 0, x + 400, DEMO_STRIP_HEIGHT };
		::SetTextColor(hDC, RGB(0xE0, 0xE0, 0xE0));
		::DrawText(hDC, strName.c_str(), -1, &rName, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_CALCRECT);
		rName.top = 0;
		rName.bottom = DEMO_STRIP_HEIGHT;
		::DrawText(hDC, strName.c_str(), -1, &rName, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
		RECT rQuote{ rName.right, 0, rName.right + 400, DEMO_STRIP_HEIGHT };
		::SetTextColor(hDC, clr);
		::DrawText(hDC, strQuote.c_str(), -1, &rQuote, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_CALCRECT);
		rQuote.top = 0;
		rQuote.bottom = DEMO_STRIP_HEIGHT;
		::DrawText(hDC, strQuote.c_str(), -1, &rQuote, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
		x = rQuote.right + 16;
		if (x > rc.right)
			break;
	}
	::SelectObject(hDC, hOld);
}

static void CreateTicket(HWND hMain)
{
	HINSTANCE hInst = ::GetModuleHandle(NULL);
	auto make = [&](const char* pszClass, const char* pszText, DWORD dwStyle, int nID) {
		HWND h = ::CreateWindowEx(0, pszClass, pszText, WS_CHILD | WS_VISIBLE | dwStyle, 0, 0, 10, 10, hMain,
		                          (HMENU)(INT_PTR)nID, hInst, NULL);
		::SendMessage(h, WM_SETFONT, (WPARAM)s_hFont, TRUE);
		return h;
	};
	make("Button", "委託單", BS_GROUPBOX, IDC_TICKET_GROUP);
	static const char* s_aszLabels[] = { "帳號", "商品", "買賣", "價格", "數量" };
	for (int i = 0; i < 5; i++)
		make("Static", s_aszLabels[i], SS_LEFT, IDC_TICKET_LABEL + i);
	make("Edit", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, IDC_TICKET_ACCOUNT);
	make("Edit", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, IDC_TICKET_PRODUCT);
	HWND hSide = make("ComboBox", "", WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, IDC_TICKET_SIDE);
	::SendMessage(hSide, CB_ADDSTRING, 0, (LPARAM) "買進");
	::SendMessage(hSide, CB_ADDSTRING, 0, (LPARAM) "賣出");
	::SendMessage(hSide, CB_SETCURSEL, 0, 0);
	make("Edit", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, IDC_TICKET_PRICE);
	make("Edit", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, IDC_TICKET_QTY);
	make("Button", "送出委託", WS_TABSTOP | BS_PUSHBUTTON, IDC_TICKET_SEND);
	make("Static", "按任務的「代入」把規則帶進委託單", SS_LEFT, IDC_TICKET_NOTE);
}

static void LayoutWindow(HWND hWnd)
{
	RECT rc;
	::GetClientRect(hWnd, &rc);
	int nTicketLeft = std::max<int>(rc.right - DEMO_TICKET_WIDTH, 200);
	int nTop = DEMO_STRIP_HEIGHT;
	if (s_pTerminal != nullptr && s_pTerminal->m_pCurrent != nullptr && s_pTerminal->m_pHistory != nullptr)
	{
		int nHalf = nTop + (rc.bottom - nTop) / 2;
		::MoveWindow(s_pTerminal->m_pCurrent->GetViewHwnd(), 0, nTop, nTicketLeft, nHalf - nTop, TRUE);
		::MoveWindow(s_pTerminal->m_pHistory->GetViewHwnd(), 0, nHalf, nTicketLeft, rc.bottom - nHalf, TRUE);
	}
	int x = nTicketLeft + 8, w = DEMO_TICKET_WIDTH - 16, y = nTop + 8;
	::MoveWindow(::GetDlgItem(hWnd, IDC_TICKET_GROUP), x, y, w, 250, TRUE);
	static const int s_anFields[] = { IDC_TICKET_ACCOUNT, IDC_TICKET_PRODUCT, IDC_TICKET_SIDE, IDC_TICKET_PRICE,
	                                  IDC_TICKET_QTY };
	for (int i = 0; i < 5; i++)
	{
		int yRow = y + 24 + i * 30;
		::MoveWindow(::GetDlgItem(hWnd, IDC_TICKET_LABEL + i), x + 10, yRow + 3, 40, 16, TRUE);
		::MoveWindow(::GetDlgItem(hWnd, s_anFields[i]), x + 54, yRow, w - 64, i == 2 ? 120 : 22, TRUE);
	}
	::MoveWindow(::GetDlgItem(hWnd, IDC_TICKET_SEND), x + 54, y + 176, 100, 26, TRUE);
	::MoveWindow(::GetDlgItem(hWnd, IDC_TICKET_NOTE), x + 10, y + 212, w - 20, 32, TRUE);
	RECT rcStrip{ 0, 0, rc.right, DEMO_STRIP_HEIGHT };
	::InvalidateRect(hWnd, &rcStrip, FALSE);
}

static LRESULT CALLBACK MainWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
	switch (nMsg)
	{
	case WM_SIZE:
		LayoutWindow(hWnd);
		return 0;
	case WM_PAINT:
	{
		PAINTSTRUCT ps;
		HDC hDC = ::BeginPaint(hWnd, &ps);
		PaintQuoteStrip(hWnd, hDC);
		::EndPaint(hWnd, &ps);
		return 0;
	}
	case WM_TIMER:
		if (wParam == DEMO_TIMER_ID && s_pTerminal != nullptr)
		{
			s_pTerminal->Tick();
			s_pTerminal->ClearRecords();  // the records are for tests; a long run keeps none
			RECT rc;
			::GetClientRect(hWnd, &rc);
			rc.bottom = DEMO_STRIP_HEIGHT;
			::InvalidateRect(hWnd, &rc, FALSE);
		}
		return 0;
	case WM_COMMAND:
		if (LOWORD(wParam) == IDC_TICKET_SEND && HIWORD(wParam) == BN_CLICKED)
		{
			char szProduct[64] = "", szPrice[32] = "", szQty[16] = "";
			::GetDlgItemText(hWnd, IDC_TICKET_PRODUCT, szProduct, sizeof szProduct);
			::GetDlgItemText(hWnd, IDC_TICKET_PRICE, szPrice, sizeof szPrice);
			::GetDlgItemText(hWnd, IDC_TICKET_QTY, szQty, sizeof szQty);
			bool bBuy = ::SendDlgItemMessage(hWnd, IDC_TICKET_SIDE, CB_GETCURSEL, 0, 0) == 0;
			std::string strNote = szProduct[0] == 0 ? std::string("請先選擇商品")
			                                        : std::string("模擬委託已送出: ") + (bBuy ? "買進 " : "賣出 ") +
			                                              szProduct + " " + szQty + " 張 " + szPrice;
			::SetDlgItemText(hWnd, IDC_TICKET_NOTE, strNote.c_str());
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
	                        WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40, 1280, 760, NULL, NULL,
	                        ::GetModuleHandle(NULL), NULL);
}

// ---------------------------------------------------------------------------
// Pictures and the scripted tour

// The host window as the trader sees it: its surface with the popups that
// float over it (a tip, an open drop-down list) where they are.
static bool SaveScreen(HWND hMain, const fs::path& path)
{
	::RedrawWindow(hMain, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
	const vt::Surface* pMain = ::VtGetWindowSurface(hMain);
	if (pMain == nullptr)
		return false;
	vt::Surface shot = *pMain;
	RECT rcMain;
	::GetWindowRect(hMain, &rcMain);
	for (HWND h = ::GetTopWindow(NULL); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
	{
		if (h == hMain || !::IsWindowVisible(h) || ::GetAncestor(h, GA_ROOTOWNER) != hMain)
			continue;
		const vt::Surface* pPopup = ::VtGetWindowSurface(h);
		RECT rc;
		::GetWindowRect(h, &rc);
		for (int y = 0; pPopup != nullptr && y < pPopup->height; y++)
			for (int x = 0; x < pPopup->width; x++)
			{
				int sx = rc.left - rcMain.left + x, sy = rc.top - rcMain.top + y;
				if (sx >= 0 && sy >= 0 && sx < shot.width && sy < shot.height)
					shot.pixels[(size_t)sy * shot.width + sx] = pPopup->At(x, y);
			}
	}
	if (path.has_parent_path())
		fs::create_directories(path.parent_path());
	return vt::SaveSurfacePng(shot, path.c_str());
}

static void PumpFor(CDemoTerminal& host, int nMs)
{
	uint64_t nEnd = NowMs() + nMs;
	do
	{
		host.Pump();
		::usleep(10000);
	} while (NowMs() < nEnd);
	host.Pump();
}

// The module's state: its window objects are found through it.
static AFX_MODULE_STATE* ModuleStateOf(ITradeView* pView)
{
	return ::AfxGetModuleStateFor(::VtInstanceFromAddress(*(void**)pView));
}

static CXTPReportControl* GridOf(ITradeView* pView)
{
	HWND hGrid = ::GetDlgItem(pView->GetViewHwnd(), 1001);
	AFX_MAINTAIN_STATE2 state(ModuleStateOf(pView));
	return DYNAMIC_DOWNCAST(CXTPReportControl, CWnd::FromHandlePermanent(hGrid));
}

static void MouseAt(HWND hMain, HWND hWnd, POINT pt, UINT nMsg, WPARAM keys = 0)
{
	::MapWindowPoints(hWnd, hMain, &pt, 1);
	::VtInjectMouse(hMain, nMsg, pt.x, pt.y, keys);
}

static void ClickAt(CDemoTerminal& host, HWND hMain, HWND hWnd, POINT pt)
{
	MouseAt(hMain, hWnd, pt, WM_LBUTTONDOWN, MK_LBUTTON);
	host.Pump();
	MouseAt(hMain, hWnd, pt, WM_LBUTTONUP);
	host.Pump();
}

// Resize, sort, tip and 代入, each as a picture; FALSE when a step did not
// show what it should.
static bool RunTour(CDemoTerminal& host, HWND hMain, const fs::path& dir)
{
	bool bOk = true;
	auto check = [&](bool b, const char* pszWhat) {
		if (!b)
			fprintf(stderr, "vt_demo tour: %s\n", pszWhat);
		bOk = bOk && b;
	};
	RECT rc;
	::GetWindowRect(hMain, &rc);
	// Sizes up, down and back, as a window manager does.
	::SetWindowPos(hMain, NULL, 0, 0, 1400, 860, SWP_NOMOVE | SWP_NOZORDER);
	PumpFor(host, 100);
	::SetWindowPos(hMain, NULL, 0, 0, 1000, 620, SWP_NOMOVE | SWP_NOZORDER);
	PumpFor(host, 100);
	::SetWindowPos(hMain, NULL, 0, 0, rc.right - rc.left, rc.bottom - rc.top, SWP_NOMOVE | SWP_NOZORDER);
	PumpFor(host, 300);
	check(SaveScreen(hMain, dir / "demo_resized.png"), "cannot write demo_resized.png");

	CXTPReportControl* pCurrent = GridOf(host.m_pCurrent);
	CXTPReportControl* pHistory = GridOf(host.m_pHistory);
	if (pCurrent == nullptr || pHistory == nullptr)
		return false;
	HWND hCurrent = pCurrent->GetSafeHwnd(), hHistory = pHistory->GetSafeHwnd();
	// 觸發商品, twice: decreasing.
	CRect rcHeader = pCurrent->GetColumns()->Find(6)->GetRect();
	ClickAt(host, hMain, hCurrent, rcHeader.CenterPoint());
	ClickAt(host, hMain, hCurrent, rcHeader.CenterPoint());
	PumpFor(host, 100);
	check(pCurrent->GetSortColumn() == pCurrent->GetColumns()->Find(6) && !pCurrent->IsSortIncreasing(),
	      "the header clicks did not sort the grid");
	check(SaveScreen(hMain, dir / "demo_sorted.png"), "cannot write demo_sorted.png");

	// All accounts in the history, as the trader picks them in its combo.
	HWND hHistoryView = host.m_pHistory->GetViewHwnd();
	HWND hCombo = ::GetDlgItem(hHistoryView, 1002);
	int nAll = (int)::SendMessage(hCombo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "全部帳號");
	if (nAll >= 0)
	{
		::SendMessage(hCombo, CB_SETCURSEL, nAll, 0);
		::SendMessage(hHistoryView, WM_COMMAND, MAKEWPARAM(1002, CBN_SELCHANGE), (LPARAM)hCombo);
		PumpFor(host, 100);
	}
	// A tip: the history's 觸發後 text is longer than its rows hold.
	pHistory->m_nTipDelay = 200;
	CPoint ptTip(-1, -1);
	// The cells' texts come from the history view, which the record finds
	// with the module's state in force (as it is while the grid paints).
	{
		AFX_MAINTAIN_STATE2 state(ModuleStateOf(host.m_pHistory));
		CXTPReportRows* pScreen = pHistory->GetScreenRows();
		for (int i = 0; i < pScreen->GetCount() && ptTip.x < 0; i++)
		{
			CXTPReportColumn* pColumn = pHistory->GetColumns()->Find(9);
			CRect rcCell = pScreen->GetAt(i)->GetItemRect(pColumn);
			CPoint pt(rcCell.left + 8, rcCell.CenterPoint().y);
			if (!rcCell.IsRectEmpty() && !pHistory->GetTipText(pt).IsEmpty())
				ptTip = pt;
		}
	}
	check(ptTip.x >= 0, "no cut-off cell in the history");
	if (ptTip.x >= 0)
	{
		MouseAt(hMain, hHistory, ptTip, WM_MOUSEMOVE);
		PumpFor(host, 400);
		check(pHistory->GetTipWindow() != nullptr, "the tip did not show");
		check(SaveScreen(hMain, dir / "demo_tip.png"), "cannot write demo_tip.png");
		MouseAt(hMain, hMain, POINT{ 5, 5 }, WM_MOUSEMOVE);
		PumpFor(host, 50);
	}

	// 代入 of the top row fills the order ticket.
	pCurrent->EnsureLayout();
	CXTPReportRows* pRows = pCurrent->GetScreenRows();
	if (pRows->GetCount() > 0)
	{
		CRect rcButton = pRows->GetAt(0)->GetItemRect(pCurrent->GetColumns()->Find(2));
		ClickAt(host, hMain, hCurrent, rcButton.CenterPoint());
		PumpFor(host, 100);
	}
	char szProduct[64] = "", szQty[16] = "";
	::GetDlgItemText(hMain, IDC_TICKET_PRODUCT, szProduct, sizeof szProduct);
	::GetDlgItemText(hMain, IDC_TICKET_QTY, szQty, sizeof szQty);
	check(szProduct[0] != 0 && szQty[0] != 0, "代入 did not fill the order ticket");
	check(SaveScreen(hMain, dir / "demo_ticket.png"), "cannot write demo_ticket.png");
	return bOk;
}

// ---------------------------------------------------------------------------

static void Usage()
{
	fprintf(stderr, "usage: vt_demo [--screenshot FILE | --tour DIR] [--program-dir DIR] [--seed N] [--verbose]\n");
}

int main(int argc, char** argv)
{
	const char* pszScreenshot = nullptr;
	const char* pszTour = nullptr;
	const char* pszProgramDir = nullptr;
	uint32_t nSeed = 20261222;
	bool bVerbose = false;
	for (int i = 1; i < argc; i++)
	{
		if (strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
			pszScreenshot = argv[++i];
		else if (strcmp(argv[i], "--tour") == 0 && i + 1 < argc)
			pszTour = argv[++i];
		else if (strcmp(argv[i], "--program-dir") == 0 && i + 1 < argc)
			pszProgramDir = argv[++i];
		else if (strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
			nSeed = (uint32_t)strtoul(argv[++i], nullptr, 10);
		else if (strcmp(argv[i], "--verbose") == 0)
			bVerbose = true;
		else
		{
			Usage();
			return 2;
		}
	}
	bool bScripted = pszScreenshot != nullptr || pszTour != nullptr;

	fs::path programDir;
	bool bTemporary = false;
	if (pszProgramDir != nullptr)
		programDir = pszProgramDir;
	else if (!bScripted && getenv("HOME") != nullptr)
		programDir = fs::path(getenv("XDG_DATA_HOME") != nullptr ? getenv("XDG_DATA_HOME")
		                                                         : std::string(getenv("HOME")) + "/.local/share") /
		             "vt-demo";
	else
	{
		char szTemplate[] = "/tmp/vt-demo-XXXXXX";
		if (::mkdtemp(szTemplate) == nullptr)
		{
			perror("vt_demo: mkdtemp");
			return 1;
		}
		programDir = szTemplate;
		bTemporary = true;
	}
	std::error_code ec;
	fs::create_directories(programDir, ec);

	// The trader's zone, unless the user has a zone of their own; a scripted
	// run's pictures are always Taipei's.
	if (bScripted || getenv("TZ") == nullptr)
		setenv("TZ", "Asia/Taipei", 1);
	tzset();
	::CoInitialize(NULL);
	// A picture is the same on every run: 2026-12-22 10:15 in Taipei.
	if (bScripted)
		::VtSetCurrentTime(1797905700);
	else
		::VtUseSystemClock();
	s_hFont = ::CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "新細明體");

	int nResult = 0;
	{
		CDemoTerminal host(nSeed);
		host.m_bVerbose = bVerbose;
		if (!host.Load(VT_MODULE_PATH, programDir.string()))
		{
			fprintf(stderr, "vt_demo: cannot load the module %s\n", VT_MODULE_PATH);
			return 1;
		}
		// The host kit's own window stays hidden; the views live in ours.
		::ShowWindow(host.GetWindow(), SW_HIDE);
		for (const DemoAccount& a : DemoAccounts())
			host.m_aryAccounts.push_back({ 1, a.strID, a.strID + " " + a.strName, "", "" });
		for (const DemoQuote& q : host.m_market.Quotes())
		{
			host.m_mapProducts[q.strCode] = { q.strCode, q.strCode + " " + q.strName };
			host.m_mapProducts[q.strName] = { q.strCode, q.strCode + " " + q.strName };
		}
		s_pTerminal = &host;

		HWND hMain = CreateMainWindow();
		if (hMain == nullptr)
		{
			fprintf(stderr, "vt_demo: cannot create the host window\n");
			return 1;
		}
		host.m_hMain = hMain;
		CreateTicket(hMain);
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
		if (host.OpenBook(programDir / "user" / "VTrade" / host.m_strUserID))
			host.m_pHistory->ReloadAccounts(TRUE);   // the history files are new: read the range again
		LayoutWindow(hMain);
		::ShowWindow(host.m_pCurrent->GetViewHwnd(), SW_SHOW);
		::ShowWindow(host.m_pHistory->GetViewHwnd(), SW_SHOW);
		::ShowWindow(hMain, SW_SHOW);

		vt::SdlPresenter presenter;
		bool bShown = false;
		if (pszScreenshot == nullptr)
		{
			bShown = presenter.Start();
			if (!bShown && pszTour == nullptr)
			{
				fprintf(stderr, "vt_demo: %s; try --screenshot FILE\n", presenter.Error().c_str());
				nResult = 1;
			}
		}
		if (bScripted)
		{
			// The views' queries and the terminal's answers, until nothing is left.
			for (int i = 0; i < 50 && host.Pump() > 0; i++)
			{
			}
			if (pszScreenshot != nullptr)
			{
				if (!SaveScreen(hMain, pszScreenshot))
				{
					fprintf(stderr, "vt_demo: cannot write %s\n", pszScreenshot);
					nResult = 1;
				}
				else
					printf("%s\n", pszScreenshot);
			}
			else
			{
				printf("vt_demo tour: %s\n", bShown ? "on the display" : "offscreen (no display)");
				// A few market steps, so that the strip and some tasks move.
				for (int i = 0; i < 8; i++)
				{
					host.Tick();
					host.Pump();
				}
				nResult = RunTour(host, hMain, pszTour) ? 0 : 1;
			}
		}
		else if (nResult == 0)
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
		if (bShown)
			presenter.Stop();
		s_pTerminal = nullptr;
	}

	::DeleteObject(s_hFont);
	::CoUninitialize();
	if (bTemporary)
		fs::remove_all(programDir);
	return nResult;
}
