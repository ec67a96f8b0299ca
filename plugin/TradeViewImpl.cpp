// TradeViewImpl.cpp - the view object: creation of the view dialog, the
// host's operations, the sink, and release.
#include "stdafx.h"
#include "TradeViewImpl.h"
#include "VantorTradeView.h"
#include "TaskViewBase.h"
#include "ViewTaskRecord.h"
#include "ViewHisTaskRecord.h"

CTradeViewImpl::CTradeViewImpl(ITradeViewHost* pHost, ITradeViewServices* pServices)
	: m_pView(NULL)
	, m_nType(0)
	, m_pHost(pHost)
	, m_pServices(pServices)
{
}

CTradeViewImpl::~CTradeViewImpl()
{
	// The host may delete a live object directly: run Release's steps, but
	// this object's memory is being freed right now, so the application
	// object only forgets it. It forgets it also when the object has no
	// view: the next Get must not hand back freed memory.
	AFX_MANAGE_STATE(AfxGetStaticModuleState());
	int nType = 0;
	if (DestroyView(&nType) && (nType == 1 || nType == 2) && m_pHost != NULL)
		m_pHost->UnregisterSink(static_cast<ITradeViewSink*>(this));
	if (theApp.m_pTradeView == this)
		theApp.m_pTradeView = NULL;
	if (theApp.m_pHisTradeView == this)
		theApp.m_pHisTradeView = NULL;
}

BOOL CTradeViewImpl::CreateView(HWND hParent, int nType)
{
	try
	{
		CWnd* pParent = CWnd::FromHandle(hParent);
		if (nType == 1 && m_pView == NULL)
		{
			CViewTaskRecord* pView = new CViewTaskRecord(m_pHost, pParent, 1);
			m_pView = pView;
			pView->SetServices(m_pServices);
			pView->Create(IDD_VIEW_TASKRECORD, pParent);
			m_nType = 1;
		}
		else if (nType == 2 && m_pView == NULL)
		{
			CViewHisTaskRecord* pView = new CViewHisTaskRecord(m_pHost, pParent, 2);
			m_pView = pView;
			pView->SetServices(m_pServices);
			pView->Create(IDD_VIEW_HISTASKRECORD, pParent);
			m_nType = 2;
		}
		m_pHost->RegisterSink(static_cast<ITradeViewSink*>(this));
		return TRUE;
	}
	catch (...)
	{
		theApp.Trace("CTradeViewImpl::CreateView Exception.", 0);
		// With a view stored this deletes the object; without one it stays.
		Release();
		return FALSE;
	}
}

int CTradeViewImpl::GetFinishedTaskRecs(CPtrArray* pAryTaskRec)
{
	if (m_pView == NULL)
		return 0;
	return m_pView->GetFinishedTaskRecs(pAryTaskRec);
}

HWND CTradeViewImpl::GetViewHwnd()
{
	AFX_MANAGE_STATE(AfxGetStaticModuleState());
	if (m_pView == NULL)
		return NULL;
	return m_pView->GetSafeHwnd();
}

void CTradeViewImpl::Refresh()
{
	AFX_MANAGE_STATE(AfxGetStaticModuleState());
	if (m_pView == NULL)
		return;
	// A click of the query button, run when the host's loop dispatches it.
	m_pView->PostMessage(WM_COMMAND, IDC_BTN_QUERY, 0);
}

int CTradeViewImpl::LoadTaskRecs(CPtrArray* pAryTaskRec)
{
	AFX_MANAGE_STATE(AfxGetStaticModuleState());
	if (m_pView != NULL)
		m_pView->LoadTaskRecs(pAryTaskRec);
	return 1;
}

int CTradeViewImpl::ReloadAccounts(BOOL bFlag)
{
	AFX_MANAGE_STATE(AfxGetStaticModuleState());
	if (m_pView != NULL)
		m_pView->ReloadAccounts(bFlag);
	return 1;
}

int CTradeViewImpl::SetUserID(CString* pStrUserID)
{
	AFX_MANAGE_STATE(AfxGetStaticModuleState());
	if (m_pView == NULL)
		return 0;
	m_pView->SetUserID(pStrUserID);
	return 1;
}

BOOL CTradeViewImpl::DestroyView(int* pnType)
{
	if (m_pView == NULL)
		return FALSE;

	theApp.SyncHisTaskRecs();

	CTaskViewBase* pView = m_pView;
	pView->SaveTaskFile();
	pView->DestroyWindow();
	delete pView;

	*pnType = m_nType;
	m_pView = NULL;
	return TRUE;
}

void CTradeViewImpl::Release()
{
	AFX_MANAGE_STATE(AfxGetStaticModuleState());
	int nType = 0;
	if (!DestroyView(&nType))
		return;

	// Both calls below end with this object deleted: nothing may touch it after.
	if (nType == 1)
	{
		m_pHost->UnregisterSink(static_cast<ITradeViewSink*>(this));
		theApp.ReleaseTradeView();
	}
	else if (nType == 2)
	{
		m_pHost->UnregisterSink(static_cast<ITradeViewSink*>(this));
		theApp.ReleaseHisTradeView();
	}
}

int CTradeViewImpl::UpdateTaskRecs(int nUpdateType, CPtrArray* pAryTaskRec)
{
	AFX_MANAGE_STATE(AfxGetStaticModuleState());
	if (m_pView == NULL)
		return 0;
	return m_pView->UpdateTaskRecs(nUpdateType, pAryTaskRec);
}
