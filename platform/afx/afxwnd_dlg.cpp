// afxwnd_dlg.cpp - CDialog, data exchange and the dialog procedure shim.
//
// Call flow of a modeless Create:
//   CDialog::Create(id, parent)
//     -> FindResource / LoadResource / LockResource on AfxGetResourceHandle()
//     -> CreateIndirect: arms the creation hook, CreateDialogIndirectParam
//        with AfxDlgProc; the hook attaches the CDialog to the dialog window
//        before its first message and subclasses it with AfxWndProc (the
//        dialog class's procedure becomes the "super" procedure)
//     -> WM_INITDIALOG reaches the message map (HandleInitDialog), whose
//        default processing runs the dialog class procedure, which calls the
//        dialog procedure AfxDlgProc, which calls the virtual OnInitDialog;
//        the base OnInitDialog runs UpdateData(FALSE) -> DoDataExchange.
// AfxDlgProc answers nothing else: everything else goes through the map.
#include "afxwnd.h"

#include <cstdlib>


// ---------------------------------------------------------------------------
// CUserException and CDataExchange

IMPLEMENT_DYNAMIC(CUserException, CSimpleException)

CUserException::CUserException(BOOL bAutoDelete) : CSimpleException(bAutoDelete, "data exchange failed") {}

void AfxThrowUserException() { throw new CUserException; }

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND h = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    if (!h) {
        VtAssertFailed(__FILE__, __LINE__, "dialog control for data exchange not found");
        return nullptr;
    }
    m_hWndLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND h = PrepareCtrl(nIDC);
    m_bEditLastControl = h != nullptr;
    return h;
}

void CDataExchange::Fail() {
    if (!m_bSaveAndValidate) {
        VtAssertFailed(__FILE__, __LINE__, "data exchange failed while filling the controls");
    } else if (m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl) ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (rControl.m_hWnd) return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h) return;
    if (!rControl.SubclassWindow(h)) VtAssertFailed(__FILE__, __LINE__, "DDX_Control could not subclass the control");
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) {
        int n = ::GetWindowTextLengthA(h);
        ::GetWindowTextA(h, value.GetBuffer(n), n + 1);
        value.ReleaseBuffer();
    } else {
        ::SetWindowTextA(h, value);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) {
        char buf[64] = {0};
        ::GetWindowTextA(h, buf, sizeof buf);
        char* p = buf;
        while (*p == ' ' || *p == '\t') ++p;
        char* end = nullptr;
        long v = strtol(p, &end, 10);
        while (end && (*end == ' ' || *end == '\t')) ++end;
        if (end == p || !end || *end != '\0' || v < INT32_MIN || v > INT32_MAX) {
            AfxMessageBox("請輸入整數。", MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        value = (int)v;
    } else {
        char buf[32];
        snprintf(buf, sizeof buf, "%d", value);
        ::SetWindowTextA(h, buf);
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) value = (int)::SendMessageA(h, BM_GETCHECK, 0, 0);
    else ::SendMessageA(h, BM_SETCHECK, (WPARAM)value, 0);
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) index = (int)::SendMessageA(h, CB_GETCURSEL, 0, 0);
    else ::SendMessageA(h, CB_SETCURSEL, (WPARAM)index, 0);
}

// ---------------------------------------------------------------------------
// The dialog procedure

namespace {
thread_local CDialog* t_pDlgInit = nullptr;  // the dialog being created, for a dialog manager without hooks
}

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT nMsg, WPARAM, LPARAM) {
    CDialog* pDlg = DYNAMIC_DOWNCAST(CDialog, CWnd::FromHandlePermanent(hWnd));
    if (!pDlg && t_pDlgInit && !t_pDlgInit->m_hWnd) {
        // The creation hook did not see the window: attach it now.
        pDlg = t_pDlgInit;
        VtWndInternals::AttachForCreate(pDlg, hWnd);
    }
    if (nMsg != WM_INITDIALOG || !pDlg) return FALSE;
    if (pDlg->m_hWnd != hWnd) return FALSE;
    return VtWndInternals::RunInitDialog(pDlg);
}

BOOL VtWndInternals::RunInitDialog(CDialog* pDlg) {
    if (pDlg->m_bInitDone) return FALSE;
    pDlg->m_bInitDone = true;
    return pDlg->OnInitDialog();
}

// ---------------------------------------------------------------------------
// CDialog

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

LPCDLGTEMPLATE CDialog::FindTemplate() const {
    if (m_lpDialogTemplate) return m_lpDialogTemplate;
    if (!m_lpszTemplateName) return nullptr;
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRes = ::FindResourceA(hInst, m_lpszTemplateName, RT_DIALOG);
    if (!hRes) return nullptr;
    HGLOBAL hData = ::LoadResource(hInst, hRes);
    return hData ? (LPCDLGTEMPLATE)::LockResource(hData) : nullptr;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    if (m_nIDHelp == 0) m_nIDHelp = nIDTemplate;
    return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd);
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd) {
    m_lpszTemplateName = lpszTemplateName;
    LPCDLGTEMPLATE t = FindTemplate();
    if (!t) {
        fprintf(stderr, "vtplatform: dialog template not found in the current module's resources\n");
        return FALSE;
    }
    return CreateIndirect(t, pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd) {
    if (!lpDialogTemplate || m_hWnd) return FALSE;
    if (pParentWnd) m_pParentWnd = pParentWnd;
    HWND hParent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    m_bInitDone = false;
    CDialog* prevDlg = t_pDlgInit;
    t_pDlgInit = this;
    CWnd* prev = VtWndInternals::HookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParamA(AfxGetResourceHandle(), lpDialogTemplate, hParent, &AfxDlgProc,
                                             (LPARAM)this);
    VtWndInternals::UnhookWindowCreate(prev);
    t_pDlgInit = prevDlg;
    if (!hWnd) {
        if (m_hWnd) Detach();
        return FALSE;
    }
    return m_hWnd == hWnd;
}

INT_PTR CDialog::DoModal() {
    LPCDLGTEMPLATE t = FindTemplate();
    if (!t || m_hWnd) return -1;
    HWND hParent = nullptr;
    CWnd::GetSafeOwner(m_pParentWnd, &hParent);
    m_bModal = true;
    m_bInitDone = false;
    CDialog* prevDlg = t_pDlgInit;
    t_pDlgInit = this;
    CWnd* prev = VtWndInternals::HookWindowCreate(this);
    // The hook is needed only for the dialog window itself; AfxDlgProc
    // attaches the dialog if the hook was consumed elsewhere.
    INT_PTR nResult = ::DialogBoxIndirectParamA(AfxGetResourceHandle(), t, hParent, &AfxDlgProc, (LPARAM)this);
    VtWndInternals::UnhookWindowCreate(prev);
    t_pDlgInit = prevDlg;
    m_bModal = false;
    if (m_hWnd && !::IsWindow(m_hWnd)) Detach();
    return nResult;
}

void CDialog::EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    PreInitDialog();
    LRESULT lResult = Default();  // the dialog class procedure calls AfxDlgProc, which runs OnInitDialog
    // A dialog manager that answered WM_INITDIALOG itself still gets the initialisation.
    if (!m_bInitDone) lResult = VtWndInternals::RunInitDialog(this);
    return lResult;
}

BOOL CDialog::OnInitDialog() {
    if (!UpdateData(FALSE)) {
        EndDialog(-1);
        return FALSE;
    }
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CException* e) {
        if (!e->IsKindOf(RUNTIME_CLASS(CUserException))) throw;
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Dialog keys for the dialog and its controls: keyboard and mouse input goes
// through IsDialogMessage.
BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (!m_hWnd) return FALSE;
    const UINT m = pMsg->message;
    const bool bInput = (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST);
    if (!bInput) return FALSE;
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
    return ::IsDialogMessageA(m_hWnd, pMsg);
}

void CDialog::NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    if (pWndCtrl) ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, (WPARAM)pWndCtrl->m_hWnd, 1);
}
void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }
void CDialog::SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
DWORD CDialog::GetDefID() const { return (DWORD)::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0); }
