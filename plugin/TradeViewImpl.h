// TradeViewImpl.h - the view object the host holds for each view.
//
// CTradeViewImpl creates the view dialog as a child of the host's window,
// forwards the host's requests to it, registers its sink with the host and
// tears everything down on Release. The application object owns it; it owns
// its dialog.
#pragma once

#include "TradeViewInterface.h"

class CTaskViewBase;

class CTradeViewImpl : public ITradeView, public ITradeViewSink
{
public:
	CTradeViewImpl(ITradeViewHost* pHost, ITradeViewServices* pServices);
	virtual ~CTradeViewImpl();

	CTaskViewBase*      m_pView;      // the view dialog; owned; null before CreateView and after Release
	int                 m_nType;      // 0 until a view exists; 1 current tasks, 2 history
	ITradeViewHost*     m_pHost;      // from the Get export; not owned
	ITradeViewServices* m_pServices;  // from the Get export; not owned; may be null

	// Only the module calls these two.
	BOOL CreateView(HWND hParent, int nType);
	int GetFinishedTaskRecs(CPtrArray* pAryTaskRec);

	// ITradeView
	virtual HWND GetViewHwnd();
	virtual void Refresh();
	virtual int LoadTaskRecs(CPtrArray* pAryTaskRec);
	virtual int ReloadAccounts(BOOL bFlag);
	virtual int SetUserID(CString* pStrUserID);
	virtual void Release();

	// ITradeViewSink
	virtual int UpdateTaskRecs(int nUpdateType, CPtrArray* pAryTaskRec);

private:
	// Release's steps up to forgetting the view; TRUE when there was a view.
	BOOL DestroyView(int* pnType);
};
