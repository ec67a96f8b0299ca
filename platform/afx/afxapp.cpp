// afxapp.cpp - CWinThread (message pump and pre-translation) and CWinApp.
//
// Pre-translation of one message (CWinThread::PreTranslateMessage):
//   1. from the target window up to its top-level parent, each window that
//      has a permanent window object gets PreTranslateMessage (the first TRUE
//      consumes the message); dialogs do their dialog keys there;
//   2. then, if nothing took it, dialog-key handling for the top level: the
//      main window's PreTranslateMessage when the target is not below it,
//      else IsDialogMessage on a top-level dialog without a window object.
#include "afxwnd.h"

#include <cstring>

// ---------------------------------------------------------------------------
// CWinThread

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread() = default;
CWinThread::~CWinThread() = default;

BOOL CWinThread::InitInstance() { return TRUE; }
int CWinThread::ExitInstance() { return (int)m_msgCur.wParam; }
CWnd* CWinThread::GetMainWnd() { return m_pMainWnd; }

namespace {
HWND TopLevelOf(HWND h) {
    while (h && (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) {
        HWND p = ::GetParent(h);
        if (!p) break;
        h = p;
    }
    return h;
}

bool IsDialogClass(HWND h) {
    char cls[32] = {0};
    ::GetClassNameA(h, cls, sizeof cls);
    return strcmp(cls, WC_DIALOG) == 0;
}
}  // namespace

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
    if (!pMsg || !pMsg->hwnd) return FALSE;
    HWND hTop = TopLevelOf(pMsg->hwnd);
    if (CWnd::WalkPreTranslateTree(hTop, pMsg)) return TRUE;

    CWnd* pMainWnd = GetMainWnd();
    if (pMainWnd && pMainWnd->m_hWnd && pMainWnd->m_hWnd != hTop) return pMainWnd->PreTranslateMessage(pMsg);

    // A top-level dialog without a window object still gets its dialog keys.
    const UINT m = pMsg->message;
    if (m >= WM_KEYFIRST && m <= WM_KEYLAST && hTop && !CWnd::FromHandlePermanent(hTop) && IsDialogClass(hTop))
        return ::IsDialogMessageA(hTop, pMsg);
    return FALSE;
}

BOOL CWinThread::PumpMessage() {
    if (!::GetMessageA(&m_msgCur, nullptr, 0, 0)) return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::OnIdle(LONG) {
    AfxFreeTempMaps();
    return FALSE;
}

// Mouse moves that do not move and the caret-blink timer do not restart idle processing.
BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        if (m_ptCursorLast.x == pMsg->pt.x && m_ptCursorLast.y == pMsg->pt.y && pMsg->message == m_nMsgLast)
            return FALSE;
        m_ptCursorLast = pMsg->pt;
        m_nMsgLast = pMsg->message;
        return TRUE;
    }
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118;  // 0x0118: the system caret timer
}

int CWinThread::Run() {
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;) {
        MSG peek;
        while (bIdle && !::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(lIdleCount++)) bIdle = FALSE;
        }
        do {
            if (!PumpMessage()) return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

// ---------------------------------------------------------------------------
// CWinApp

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinApp::CWinApp(LPCSTR lpszAppName) {
    // The module is the one whose image holds this object (a global object of
    // the module, as an application object is); an object elsewhere (on the
    // heap or stack of a test) belongs to the current module.
    m_hInstance = VtInstanceFromAddress(this);
    AFX_MODULE_STATE* pState = m_hInstance ? AfxGetModuleStateFor(m_hInstance) : nullptr;
    if (!pState) {
        pState = AfxGetModuleState();
        m_hInstance = pState ? pState->m_hCurrentInstanceHandle : nullptr;
    }

    char path[MAX_PATH] = {0};
    ::GetModuleFileNameA(m_hInstance, path, MAX_PATH);
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') base = p + 1;
    m_strExeName = base;
    int dot = m_strExeName.ReverseFind('.');
    if (dot > 0) m_strExeName = m_strExeName.Left(dot);
    m_strAppName = lpszAppName ? CString(lpszAppName) : m_strExeName;
    m_pszAppName = m_strAppName;
    m_pszExeName = m_strExeName;

    if (pState) {
        pState->m_pCurrentWinApp = this;
        pState->m_lpszCurrentAppName = m_pszAppName;
    }
}

CWinApp::~CWinApp() {
    AFX_MODULE_STATE* pState = m_hInstance ? AfxGetModuleStateFor(m_hInstance) : nullptr;
    if (pState && pState->m_pCurrentWinApp == this) {
        pState->m_pCurrentWinApp = nullptr;
        pState->m_lpszCurrentAppName = nullptr;
    }
}

BOOL CWinApp::InitInstance() { return TRUE; }
// The exit code of the loop: WM_QUIT's, 0 before the loop ran.
int CWinApp::ExitInstance() { return (int)m_msgCur.wParam; }

int CWinApp::Run() {
    // An application without a main window handles what is queued and ends.
    if (!m_pMainWnd) ::PostQuitMessage(0);
    return CWinThread::Run();
}

CWnd* AfxGetMainWnd() {
    CWinApp* pApp = AfxGetApp();
    return pApp ? pApp->GetMainWnd() : nullptr;
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT) {
    HWND hOwner = nullptr;
    CWnd::GetSafeOwner(nullptr, &hOwner);
    LPCSTR caption = AfxGetAppName();
    return ::MessageBoxA(hOwner, lpszText, caption ? caption : "", nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    CString text;
    text.LoadString(nIDPrompt);
    return AfxMessageBox((LPCSTR)text, nType, nIDHelp);
}

// ---------------------------------------------------------------------------
// Wait cursor

void CWinApp::DoWaitCursor(int nCode) {
    if (nCode == 0) {
        if (m_nWaitCursorCount > 0) ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        return;
    }
    m_nWaitCursorCount += nCode > 0 ? 1 : -1;
    if (m_nWaitCursorCount > 0) {
        HCURSOR hPrevious = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        if (nCode > 0 && m_nWaitCursorCount == 1) m_hcurWaitCursorRestore = hPrevious;
    } else {
        m_nWaitCursorCount = 0;
        ::SetCursor(m_hcurWaitCursorRestore);
    }
}

void CCmdTarget::BeginWaitCursor() {
    if (CWinApp* pApp = AfxGetApp()) pApp->DoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor() {
    if (CWinApp* pApp = AfxGetApp()) pApp->DoWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor() {
    if (CWinApp* pApp = AfxGetApp()) pApp->DoWaitCursor(0);
}

CWaitCursor::CWaitCursor() {
    if (CWinApp* pApp = AfxGetApp()) pApp->BeginWaitCursor();
}

CWaitCursor::~CWaitCursor() {
    if (CWinApp* pApp = AfxGetApp()) pApp->EndWaitCursor();
}

void CWaitCursor::Restore() {
    if (CWinApp* pApp = AfxGetApp()) pApp->RestoreWaitCursor();
}
