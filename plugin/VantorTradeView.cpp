// VantorTradeView.cpp - the application object and the module's four exports.
//
// Every function the host can call switches to this module's state first and
// restores the caller's state on every way out (AFX_MANAGE_STATE at the top
// of each export and of each interface operation of CTradeViewImpl). Nothing
// is thrown across the boundary.
#include "stdafx.h"
#include "VantorTradeView.h"
#include "TradeViewImpl.h"
#include "TradeViewInterface.h"
#include "TaskStorage.h"
#include "TraceSink.h"
#include "TaskViewBase.h"
#include "ViewTaskRecord.h"

#define VT_EXPORT extern "C" __attribute__((visibility("default")))

BEGIN_MESSAGE_MAP(CVantorTradeViewApp, CWinApp)
END_MESSAGE_MAP()

// The module's trace sink: every floor's trace lines go to theApp.Trace.
static void TraceToHost(LPCTSTR lpszText, int nFlag)
{
	theApp.Trace(lpszText, nFlag);
}

CVantorTradeViewApp::CVantorTradeViewApp()
	: CWinApp(NULL)
	, m_pTradeView(NULL)
	, m_pHisTradeView(NULL)
{
	SetTraceSink(&TraceToHost);
	SetTaskHandOver(this);
	try
	{
		// The kit takes its own resources from "XTPro.dll" in the host's
		// program folder.
		CString strFile;
		strFile.Format("%s\\%s", (LPCTSTR)GetProgramFolder(), "XTPro.dll");
		XTPResourceManager()->SetResourceFile(strFile);
	}
	catch (...)
	{
		// The kit keeps its default resource source.
	}
}

CVantorTradeViewApp::~CVantorTradeViewApp()
{
	// View objects the host did not release are not released here.
}

CVantorTradeViewApp theApp;

CTradeViewImpl* CVantorTradeViewApp::CreateTradeView(HWND hParent, ITradeViewHost* pHost, ITradeViewServices* pServices)
{
	if (m_pTradeView != NULL)
		return m_pTradeView;

	try
	{
		m_pTradeView = new CTradeViewImpl(pHost, pServices);
	}
	catch (...)
	{
		Trace("CVantorTradeViewApp::CreateTradeView new CTradeViewImpl Exception.", 0);
		return NULL;
	}
	// CreateView releases the object on failure, which clears the member.
	m_pTradeView->CreateView(hParent, 1);
	return m_pTradeView;
}

CTradeViewImpl* CVantorTradeViewApp::CreateHisTradeView(HWND hParent, ITradeViewHost* pHost, ITradeViewServices* pServices)
{
	if (m_pHisTradeView != NULL)
		return m_pHisTradeView;

	try
	{
		m_pHisTradeView = new CTradeViewImpl(pHost, pServices);
	}
	catch (...)
	{
		Trace("CVantorTradeViewApp::CreateHisTradeView new CTradeViewImpl Exception.", 0);
		return NULL;
	}
	m_pHisTradeView->CreateView(hParent, 2);
	return m_pHisTradeView;
}

void CVantorTradeViewApp::ReleaseTradeView()
{
	if (m_pTradeView != NULL)
	{
		CTradeViewImpl* pView = m_pTradeView;
		m_pTradeView = NULL;
		delete pView;
	}
}

void CVantorTradeViewApp::ReleaseHisTradeView()
{
	if (m_pHisTradeView != NULL)
	{
		CTradeViewImpl* pView = m_pHisTradeView;
		m_pHisTradeView = NULL;
		delete pView;
	}
}

BOOL CVantorTradeViewApp::SyncHisTaskRecs()
{
	if (m_pTradeView == NULL || m_pHisTradeView == NULL)
		return TRUE;

	// The array holds the current view's own records. The history view copies
	// them first; then the current view removes and frees them.
	CPtrArray aryFinished;
	m_pTradeView->GetFinishedTaskRecs(&aryFinished);
	m_pHisTradeView->UpdateTaskRecs(TASKREC_UPDATE_FINISHED, &aryFinished);
	m_pTradeView->UpdateTaskRecs(TASKREC_UPDATE_FINISHED, &aryFinished);
	return TRUE;
}

void CVantorTradeViewApp::Trace(LPCTSTR lpszText, int nFlag)
{
	// The choice is made on the pointers alone: a current-task view object
	// without services does not fall back to the history view object.
	CTradeViewImpl* pView = m_pTradeView != NULL ? m_pTradeView : m_pHisTradeView;
	if (pView == NULL)
		return;
	ITradeViewServices* pServices = pView->m_pServices;
	if (pServices == NULL)
		return;
	IUserService* pUserService = pServices->GetUserService();
	if (pUserService == NULL)
		return;
	IHostLog* pLog = pUserService->GetLog();
	if (pLog == NULL)
		return;
	CString strText = lpszText;
	pLog->WriteLog(nFlag == 1 ? 2 : 3, strText);
}

// ---------------------------------------------------------------------------
// Exports

VT_EXPORT ITradeView* GetTradeView(HWND hParent, ITradeViewHost* pHost, ITradeViewServices* pServices)
{
	AFX_MANAGE_STATE(AfxGetStaticModuleState());
	return theApp.CreateTradeView(hParent, pHost, pServices);
}

VT_EXPORT ITradeView* GetHisTradeView(HWND hParent, ITradeViewHost* pHost, ITradeViewServices* pServices)
{
	AFX_MANAGE_STATE(AfxGetStaticModuleState());
	return theApp.CreateHisTradeView(hParent, pHost, pServices);
}

VT_EXPORT int CheckData(CString* pStrUserID)
{
	AFX_MANAGE_STATE(AfxGetStaticModuleState());
	try
	{
		if (pStrUserID == NULL)
			return 0;
		return CViewTaskRecord::HasStoredTasks(*pStrUserID) ? 1 : 0;
	}
	catch (...)
	{
		return 0;
	}
}

VT_EXPORT BOOL NexoPluginPreTranslateMessage(MSG* pMsg)
{
	AFX_MANAGE_STATE(AfxGetStaticModuleState());
	if (pMsg == NULL)
		return FALSE;
	if (pMsg->hwnd != NULL && CWnd::FromHandle(pMsg->hwnd) == NULL)
		return FALSE;
	return theApp.PreTranslateMessage(pMsg);
}
