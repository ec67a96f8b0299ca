// VantorTradeView.h - the module's application object.
//
// One CVantorTradeViewApp exists per loaded module. It owns the two view
// objects the host can ask for (at most one of each kind), hands finished
// tasks from the current-task view to the history view (registered as the
// views' ITaskHandOver), and carries the trace channel into the host's log
// (installed as the module's trace sink).
#pragma once

#include "resource.h"
#include "TaskHandOver.h"

class CTradeViewImpl;
class ITradeViewHost;
class ITradeViewServices;

class CVantorTradeViewApp : public CWinApp, public ITaskHandOver
{
public:
	CVantorTradeViewApp();
	virtual ~CVantorTradeViewApp();

	CTradeViewImpl* m_pTradeView;     // the current-task view object (type 1), or null
	CTradeViewImpl* m_pHisTradeView;  // the history view object (type 2), or null

	CTradeViewImpl* CreateTradeView(HWND hParent, ITradeViewHost* pHost, ITradeViewServices* pServices);
	CTradeViewImpl* CreateHisTradeView(HWND hParent, ITradeViewHost* pHost, ITradeViewServices* pServices);
	void ReleaseTradeView();
	void ReleaseHisTradeView();

	// Moves the finished tasks of the current-task view into the history view.
	virtual BOOL SyncHisTaskRecs();

	// One diagnostic line to the host's log; dropped when no log is reachable.
	void Trace(LPCTSTR lpszText, int nFlag);

	DECLARE_MESSAGE_MAP()
};

extern CVantorTradeViewApp theApp;
