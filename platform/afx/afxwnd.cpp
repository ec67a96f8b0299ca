// afxwnd.cpp - CCmdTarget routing, the window procedure, CWnd and CScrollBar.
//
// Index
//   message-map search ......... CCmdTarget::FindMessageEntry, OnCmdMsg
//   window registry / hooks .... the HWND -> CWnd table AfxWndProc dispatches
//                                with, the creation hook that attaches a CWnd
//                                before its window's first message
//   AfxWndProc / AfxCallWndProc  module state, current message, temp clean-up
//   CWnd handle map ............ FromHandle, Attach, SubclassWindow, ...
//   CWnd dispatch .............. WindowProc, OnWndMsg, OnCommand, OnNotify,
//                                reflection, Default
//   CWnd wrappers .............. the thin members over the window manager
//
// Two tables name window objects: the registry (process-wide, HWND to the
// permanent CWnd) is what AfxWndProc dispatches with, whichever module is
// current; the per-module handle maps (afxwnd_map.cpp) answer FromHandle and
// FromHandlePermanent for the current module, as the class library does.
#include "afxwnd.h"

#include "afxctl.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <strings.h>
#include <string>
#include <unordered_map>

// ---------------------------------------------------------------------------
// CCmdTarget

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::~CCmdTarget() = default;

// The root of every map chain: the null base function ends the walk in FindMessageEntry, and the
// single entry with a null pfn is the terminator that stops the scan of a table.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Searches the tables from the most derived class to the base and returns the first match, so a
// derived entry hides a base one for the same message, code and ID. IDs match as an inclusive
// range from nID to nLastID.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const {
    // Only 16 bits of the code are compared, because codes arrive packed in a word. A negative
    // notification code such as -2 is looked up as 0xFFFE.
    const UINT code = (WORD)nCode;
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (e->nMessage == nMessage && e->nCode == code && nID >= e->nID && nID <= e->nLastID) return e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if ((UINT)nCode == CN_UPDATE_COMMAND_UI) return FALSE;  // no command-UI updating in this system
    // nCode can carry a message in its high word and a code in its low word. 0x004EFFFE means
    // WM_NOTIFY with code -2, while a plain control code has a high word of 0 and is taken as
    // WM_COMMAND.
    UINT nMsg = HIWORD((UINT)nCode);
    UINT code = LOWORD((UINT)nCode);
    if (nMsg == 0) nMsg = WM_COMMAND;
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(nMsg, code, nID);
    if (!e) return FALSE;
    // With pHandlerInfo the call is only a query: it reports who would handle the command and does
    // not run the handler.
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pEntry = e;
        return TRUE;
    }
    LRESULT lResult = 0;
    if (nMsg == WM_NOTIFY || nMsg == WM_REFLECT_BASE + WM_NOTIFY) {
        AFX_NOTIFY* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
        if (!pNotify || !pNotify->pNMHDR) return FALSE;
        // The handler always gets somewhere to write its result, even when the caller does not
        // want one.
        LRESULT* pResult = pNotify->pResult ? pNotify->pResult : &lResult;
        // The entry's own return value is passed on, so a handler that reports FALSE counts as not
        // having handled the notification.
        return e->pfn(this, nMsg, (WPARAM)nID, (LPARAM)pNotify->pNMHDR, pResult);
    }
    return e->pfn(this, nMsg, MAKEWPARAM(nID, code), 0, &lResult);
}

// ---------------------------------------------------------------------------
// Registry and creation hook

namespace {

std::unordered_map<HWND, CWnd*>& Registry() {
    static auto* s = new std::unordered_map<HWND, CWnd*>;  // never freed: windows may outlive statics
    return *s;
}

CWnd* RegistryLookup(HWND h) {
    auto it = Registry().find(h);
    return it == Registry().end() ? nullptr : it->second;
}

// The message being dispatched on this thread. AfxCallWndProc sets and restores it; Default, the
// scroll handlers and SendChildNotifyLastMsg read it, so they make sense only while a message is
// being handled.
thread_local MSG t_msgCur{};
// The object whose window is about to be created. It is set by HookWindowCreate and taken by
// CreateHookProc at the first window it sees.
thread_local CWnd* t_pWndInit = nullptr;
thread_local HHOOK t_hHookCreate = nullptr;

CObject* NewWndTemp(const void* h) {
    HWND hWnd = (HWND)const_cast<void*>(h);
    // Zeroed so that a failed class query leaves an empty name, which matches no control and
    // yields a plain CWnd. Names are compared without regard to case, as window class names are.
    char cls[64] = {0};
    ::GetClassNameA(hWnd, cls, sizeof cls);
    // Give the temporary the class of its control where the library has one,
    // so that a handler's cast to that class names a real object of it.
    CWnd* p;
    if (strcasecmp(cls, "ScrollBar") == 0) p = new CScrollBar;
    else if (strcasecmp(cls, "Button") == 0) p = new CButton;
    else if (strcasecmp(cls, "Static") == 0) p = new CStatic;
    else if (strcasecmp(cls, "Edit") == 0) p = new CEdit;
    else if (strcasecmp(cls, "ComboBox") == 0) p = new CComboBox;
    else if (strcasecmp(cls, "SysDateTimePick32") == 0) p = new CDateTimeCtrl;
    else p = new CWnd;
    // The handle is only borrowed: the object is not entered in the registry, so no messages are
    // dispatched to it.
    p->m_hWnd = hWnd;
    return p;
}

void ReleaseWndTemp(CObject* p) {
    // Cleared before the delete so that ~CWnd sees no window and leaves the real one alone.
    static_cast<CWnd*>(p)->m_hWnd = nullptr;
    delete p;
}

}  // namespace

// The order is fixed: the object must be in the registry before AfxWndProc becomes the window
// procedure, or the first messages would find no CWnd and go to DefWindowProcA.
void VtWndInternals::AttachForCreate(CWnd* pWnd, HWND hWnd) {
    if (!pWnd->Attach(hWnd)) return;
    pWnd->PreSubclassWindow();
    WNDPROC old = (WNDPROC)::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)&AfxWndProc);
    // A window whose class already uses AfxWndProc has no previous procedure. Storing AfxWndProc
    // itself would make DefWindowProc call back into the dispatcher without end.
    pWnd->m_pfnSuper = (old == &AfxWndProc) ? nullptr : old;
}

namespace {

LRESULT CALLBACK CreateHookProc(int nCode, WPARAM wParam, LPARAM lParam) {
    // Copied first because PreSubclassWindow, run from AttachForCreate, may itself create a
    // window, and the end of that creation can clear t_hHookCreate.
    HHOOK hHook = t_hHookCreate;
    if (nCode == HCBT_CREATEWND && t_pWndInit) {
        CWnd* pWnd = t_pWndInit;
        // Cleared before attaching, so that windows created from within this creation, such as
        // children made while handling WM_CREATE, are not taken for the same object.
        t_pWndInit = nullptr;
        if (!pWnd->m_hWnd) VtWndInternals::AttachForCreate(pWnd, (HWND)wParam);
    }
    return ::CallNextHookEx(hHook, nCode, wParam, lParam);
}

}  // namespace

// Returns the object that was pending before, which the caller must hand back to
// UnhookWindowCreate. That pairing lets one creation run inside another while the thread shares a
// single hook.
CWnd* VtWndInternals::HookWindowCreate(CWnd* pWnd) {
    if (!t_hHookCreate) t_hHookCreate = ::SetWindowsHookExA(WH_CBT, &CreateHookProc, nullptr, ::VtGetCurrentThreadId());
    CWnd* prev = t_pWndInit;
    t_pWndInit = pWnd;
    return prev;
}

void VtWndInternals::UnhookWindowCreate(CWnd* pPrev) {
    t_pWndInit = pPrev;
    // The hook goes once no object is pending. An inner creation may already have removed it, and
    // then the outer call finds a null handle and does nothing.
    if (!pPrev && t_hHookCreate) {
        ::UnhookWindowsHookEx(t_hHookCreate);
        t_hHookCreate = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Window procedure

const MSG* AfxGetCurrentMessage() { return &t_msgCur; }

// Looks in the process-wide registry, not in the current module's map, so a window is served
// whichever module is current when its message arrives.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    CWnd* pWnd = RegistryLookup(hWnd);
    if (!pWnd) return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
    return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    // Temporaries made while this runs are freed when the outermost dispatch returns.
    struct DispatchScope {
        // The enter and leave calls are tied to a scope, so they stay balanced on every way out of
        // the function. A pointer from FromHandle that is not permanent should therefore not be
        // kept beyond the current message.
        DispatchScope() { vt::afxmap::EnterDispatch(); }
        ~DispatchScope() { vt::afxmap::LeaveDispatch(); }
    } scope;
    // Handlers run with the module state recorded by Attach, so lookups such as
    // FromHandlePermanent use the maps of the module that owns the object.
    AFX_MAINTAIN_STATE2 state(pWnd->m_pModuleState ? pWnd->m_pModuleState : AfxGetModuleState());
    // Dispatches nest: a handler for WM_PAINT may send another message, and after it returns
    // Default must still see WM_PAINT. So the whole record is saved and put back.
    const MSG saved = t_msgCur;
    t_msgCur = MSG{hWnd, nMsg, wParam, lParam, 0, {0, 0}};
    LRESULT lResult = 0;
    try {
        // After WM_NCDESTROY the object may be gone: pWnd is not used again.
        lResult = pWnd->WindowProc(nMsg, wParam, lParam);
    } catch (CException* e) {
        char text[256] = "";
        e->GetErrorMessage(text, sizeof text);
        fprintf(stderr, "vtplatform: exception in the window procedure (message 0x%04X): %s\n", nMsg, text);
        e->Delete();
        // Returning -1 from WM_CREATE makes the window manager abandon the creation; for other
        // messages 0 is returned. Catching here also ensures that t_msgCur is restored below.
        lResult = (nMsg == WM_CREATE) ? -1 : 0;
    } catch (...) {
        fprintf(stderr, "vtplatform: exception in the window procedure (message 0x%04X)\n", nMsg);
        lResult = (nMsg == WM_CREATE) ? -1 : 0;
    }
    t_msgCur = saved;
    if (nMsg == WM_NCDESTROY) {
        // A handler that did not reach CWnd::OnNcDestroy leaves the object
        // registered; the handle is dead now, so forget it.
        if (CWnd* p = RegistryLookup(hWnd)) {
            // Only the addresses are compared, since pWnd may already be deleted. The object is
            // used through p, which the registry still holds.
            if (p == pWnd) p->Detach();
        }
    }
    return lResult;
}

// ---------------------------------------------------------------------------
// CWnd: handle map

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

CWnd::CWnd() = default;
// Only stores the handle. Nothing is registered, so the object can be used to call window
// functions but receives no messages.
CWnd::CWnd(HWND hWnd) : m_hWnd(hWnd) {}

// Only an attached object destroys its window. By now the derived part is gone, so virtual calls
// made while the window is torn down reach CWnd's versions; a class that needs its own WM_DESTROY
// handling must destroy the window earlier.
CWnd::~CWnd() {
    if (m_hWnd && m_bPermanent) {
        if (::IsWindow(m_hWnd)) DestroyWindow();
        // DestroyWindow normally ends in WM_NCDESTROY, which has already detached the object. This
        // covers a window that was dead already or did not get that far.
        if (m_hWnd) Detach();
    }
}

// Looks for a permanent object first, then finds or makes a temporary one, so a live window always
// gets an object. For a dead handle it drops any temporary, so that a reused handle value does not
// meet the old object.
CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd) return nullptr;
    if (!::IsWindow(hWnd)) {
        vt::afxmap::DropTemporary(vt::afxmap::kWindow, hWnd);
        return nullptr;
    }
    if (CWnd* p = FromHandlePermanent(hWnd)) return p;
    return static_cast<CWnd*>(vt::afxmap::FindOrMakeTemporary(vt::afxmap::kWindow, hWnd, NewWndTemp, ReleaseWndTemp));
}

// Never makes an object, so null is a normal answer. The reflection and pre-translate code relies
// on this to reach only controls that have a real CWnd.
CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    if (!hWnd) return nullptr;
    return static_cast<CWnd*>(vt::afxmap::FindPermanent(vt::afxmap::kWindow, hWnd));
}

// Keeps the pairing one to one: an object holds at most one window and a window has at most one
// permanent object. The window procedure is not touched, so after Attach alone no messages come
// through this CWnd.
BOOL CWnd::Attach(HWND hWndNew) {
    if (!hWndNew || m_hWnd) {
        ASSERT(hWndNew != nullptr && m_hWnd == nullptr);
        return FALSE;
    }
    if (RegistryLookup(hWndNew)) {
        ASSERT(!"window already has a permanent object");
        return FALSE;
    }
    m_hWnd = hWndNew;
    m_bPermanent = true;
    m_pModuleState = AfxGetModuleState();
    Registry()[hWndNew] = this;
    // A temporary made earlier for the same handle is dropped before the permanent object goes in,
    // so that the map does not hold both.
    vt::afxmap::DropTemporary(vt::afxmap::kWindow, hWndNew);
    vt::afxmap::SetPermanent(vt::afxmap::kWindow, hWndNew, this);
    return TRUE;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h && m_bPermanent) {
        auto it = Registry().find(h);
        // The entry is erased only if it is this object's own, so detaching cannot unregister
        // another object.
        if (it != Registry().end() && it->second == this) Registry().erase(it);
        vt::afxmap::RemovePermanent(vt::afxmap::kWindow, h, this);
    }
    m_hWnd = nullptr;
    m_bPermanent = false;
    // The previous procedure is forgotten without being restored. Code that wants it back in the
    // window, as UnsubclassWindow and OnNcDestroy do, has to restore it before calling Detach.
    m_pfnSuper = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd)) return FALSE;
    // Runs with m_hWnd set but before the window procedure changes, so messages sent from an
    // override still go to the old procedure.
    PreSubclassWindow();
    WNDPROC old = (WNDPROC)::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)&AfxWndProc);
    // A null previous procedure means that the change failed, and the attachment is undone so the
    // object can be used again.
    if (!old) {
        Detach();
        return FALSE;
    }
    m_pfnSuper = (old == &AfxWndProc) ? nullptr : old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent) return FALSE;
    HWND h = ::GetDlgItem(pParent->m_hWnd, (int)nID);
    return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    if (!m_hWnd) return nullptr;
    // m_pfnSuper is null for a window that was only attached or whose class uses AfxWndProc
    // itself; its procedure is then left as it is.
    if (m_pfnSuper) ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
    return Detach();
}

// ---------------------------------------------------------------------------
// CWnd: creation

void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}
BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void* pContext) {
    // WS_CHILD is added here, so this overload makes child windows only. For a child the menu
    // argument carries the control ID, and the rectangle is turned from edges into width and
    // height.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    (HMENU)(UINT_PTR)nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr, (HMENU)(UINT_PTR)nID, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
    if (m_hWnd) return FALSE;
    CREATESTRUCT cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = (LONG)dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    // An override may change any field of cs, and the values it leaves are the ones used below. On
    // refusal PostNcDestroy still runs, so that an object which deletes itself there is freed;
    // nothing may touch this object afterwards.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // Chosen after PreCreateWindow, so an override can supply its own class first.
    if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));

    // Attaching through the hook makes the CWnd receive messages sent during creation, WM_CREATE
    // among them. Attaching after CreateWindowExA returned would be too late for those.
    CWnd* prev = VtWndInternals::HookWindowCreate(this);
    HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, (DWORD)cs.style, cs.x, cs.y, cs.cx, cs.cy,
                                  cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    if (t_pWndInit == this) t_pWndInit = nullptr;  // the hook did not see it
    VtWndInternals::UnhookWindowCreate(prev);
    // Fallback for a window the hook did not attach. hWnd is tested first here and in the return:
    // when creation fails after the hook ran, PostNcDestroy may have deleted this object, and then
    // m_hWnd must not be read.
    if (hWnd && !m_hWnd && ::IsWindow(hWnd)) SubclassWindow(hWnd);
    return hWnd != nullptr && m_hWnd == hWnd;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    HWND h = m_hWnd;
    // A window that runs through AfxWndProc detaches itself on WM_NCDESTROY
    // (and this object may be deleted by PostNcDestroy); one that was only
    // attached is detached here.
    const bool bHooked = RegistryLookup(h) == this && (WNDPROC)::GetWindowLongPtrA(h, GWLP_WNDPROC) == &AfxWndProc;
    BOOL bResult = ::DestroyWindow(h);
    if (!bHooked && m_hWnd == h) Detach();
    return bResult;
}

// ---------------------------------------------------------------------------
// CWnd: dispatch

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT lResult = 0;
    // The message map goes first; what it does not handle goes to the previous window procedure or
    // the system default.
    if (!OnWndMsg(message, wParam, lParam, &lResult)) lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT lResult = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        // A handled WM_COMMAND reports 1, whatever the handler itself did, since OnCmdMsg gives
        // back no result value.
        if (pResult) *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        NMHDR* pNMHDR = (NMHDR*)lParam;
        if (!pNMHDR || !OnNotify(wParam, lParam, &lResult)) return FALSE;
        if (pResult) *pResult = lResult;
        return TRUE;
    }
    // The WM_CTLCOLOR* requests meet the one WM_CTLCOLOR entry; the bare
    // message number itself is not a Win32 message and matches nothing.
    if (message == WM_CTLCOLOR) return FALSE;
    UINT key = message;
    // The seven colour messages 0x0132 to 0x0138 are looked up under one key, but the original
    // number is still passed to the entry, so the kind of control is not lost.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) key = WM_CTLCOLOR;
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(key, 0, 0);
    if (!e) return FALSE;
    // An entry that returns FALSE sends the message on to DefWindowProc, and anything it wrote to
    // lResult is dropped.
    if (!e->pfn(this, message, wParam, lParam, &lResult)) return FALSE;
    if (pResult) *pResult = lResult;
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The previous procedure has to be called through CallWindowProcA, because the value returned
    // by SetWindowLongPtrA may be a special handle and not a plain function address.
    if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Passes on the message as it arrived, not the arguments of the calling handler, so changing those
// arguments has no effect on the default processing.
LRESULT CWnd::Default() { return DefWindowProc(t_msgCur.message, t_msgCur.wParam, t_msgCur.lParam); }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT nID = LOWORD(wParam);
    HWND hWndCtrl = (HWND)lParam;
    int nCode = HIWORD(wParam);
    // Without a control handle the command comes from a menu or an accelerator. An accelerator
    // puts 1 in the high word, so the code is replaced by CN_COMMAND and both match the same
    // entry. ID 0 is not treated as a command.
    if (!hWndCtrl) {
        if (nID == 0) return FALSE;
        nCode = CN_COMMAND;
    } else {
        // The control may answer its own notification (ON_CONTROL_REFLECT).
        if (CWnd* pChild = FromHandlePermanent(hWndCtrl); pChild && pChild != this) {
            if (pChild->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
        }
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    NMHDR* pNMHDR = (NMHDR*)lParam;
    HWND hWndCtrl = pNMHDR->hwndFrom;
    UINT nID = (UINT)pNMHDR->idFrom;
    // As in OnCommand, the control is asked first, and its result goes straight into pResult.
    if (CWnd* pChild = FromHandlePermanent(hWndCtrl); pChild && pChild != this) {
        if (pChild->OnChildNotify(WM_NOTIFY, (WPARAM)nID, lParam, pResult)) return TRUE;
    }
    AFX_NOTIFY notify{pResult, pNMHDR};
    // Packs the message above the 16-bit code, the form OnCmdMsg unpacks. The AFX_NOTIFY lives on
    // the stack, so a handler must not keep a pointer to it.
    return OnCmdMsg(nID, MAKELONG(pNMHDR->code, WM_NOTIFY), &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    switch (message) {
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_PARENTNOTIFY:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_DELETEITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_COMPAREITEM:
            // Adding WM_REFLECT_BASE gives the message a number of its own, so a control can tell
            // its reflected message from the same message sent to it as a parent.
            return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
        case WM_COMMAND: {
            int nCode = HIWORD(wParam);
            // Reflected entries are looked up with ID 0, since the control handles its own
            // notification whatever its ID. The sum travels in the high word, so WM_REFLECT_BASE
            // plus the message must fit in 16 bits.
            if (OnCmdMsg(0, MAKELONG(nCode, WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr)) {
                if (pResult) *pResult = 1;
                return TRUE;
            }
            return FALSE;
        }
        case WM_NOTIFY: {
            NMHDR* pNMHDR = (NMHDR*)lParam;
            LRESULT dummy = 0;
            AFX_NOTIFY notify{pResult ? pResult : &dummy, pNMHDR};
            return OnCmdMsg(0, MAKELONG(pNMHDR->code, WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
        }
        default:
            if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
                // The kind of control is the distance from the first colour message:
                // WM_CTLCOLORSTATIC gives 0x0138 - 0x0132 = 6. All kinds then meet a single
                // reflected entry, and ctl is valid only during the call.
                AFX_CTLCOLOR ctl{m_hWnd, (HDC)wParam, message - WM_CTLCOLORMSGBOX};
                return OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, 0, (LPARAM)&ctl, pResult);
            }
            return FALSE;
    }
}

BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
    CWnd* pWnd = FromHandlePermanent(hWndChild);
    return pWnd ? pWnd->SendChildNotifyLastMsg(pResult) : FALSE;
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
    // Replays the parent's current message to this control, with the parameters as they arrived.
    // It is valid only while the parent is handling that message.
    return OnChildNotify(t_msgCur.message, t_msgCur.wParam, t_msgCur.lParam, pResult);
}

// Offers the message to its own window first, then to each parent in turn, skipping windows
// without a permanent object. The first TRUE ends the walk.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        if (CWnd* pWnd = FromHandlePermanent(hWnd)) {
            if (pWnd->PreTranslateMessage(pMsg)) return TRUE;
        }
        // Tested after the window has had its turn, so hWndStop itself is still asked.
        if (hWnd == hWndStop) break;
    }
    return FALSE;
}

// Default handlers of CWnd's own map: reflect to the control, else the
// previous window procedure.
HBRUSH CWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (pWnd && pDC) {
        // Looked up again by handle, because pWnd may be a temporary wrapper that has none of the
        // real control's handlers.
        if (CWnd* pChild = FromHandlePermanent(pWnd->m_hWnd)) {
            LRESULT lResult = 0;
            // Rebuilds the original message from the kind: 6 becomes 0x0138 again, which
            // ReflectChildNotify recognises as WM_CTLCOLORSTATIC.
            if (pChild->OnChildNotify(WM_CTLCOLORMSGBOX + nCtlColor, (WPARAM)pDC->m_hDC, (LPARAM)pWnd->m_hWnd,
                                      &lResult))
                return (HBRUSH)lResult;
        }
    }
    return (HBRUSH)Default();
}

void CWnd::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    // For a menu item hwndItem holds a menu handle, not a window, so only items of controls are
    // reflected.
    if (lpDrawItemStruct && lpDrawItemStruct->CtlType != ODT_MENU) {
        if (CWnd* pChild = FromHandlePermanent(lpDrawItemStruct->hwndItem)) {
            if (pChild->OnChildNotify(WM_DRAWITEM, (WPARAM)nIDCtl, (LPARAM)lpDrawItemStruct, nullptr)) return;
        }
    }
    Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    if (lpMeasureItemStruct && lpMeasureItemStruct->CtlType != ODT_MENU) {
        // MEASUREITEMSTRUCT carries no window handle, so the control is found by its ID.
        if (CWnd* pChild = FromHandlePermanent(::GetDlgItem(m_hWnd, nIDCtl))) {
            if (pChild->OnChildNotify(WM_MEASUREITEM, (WPARAM)nIDCtl, (LPARAM)lpMeasureItemStruct, nullptr)) return;
        }
    }
    Default();
}

// The control is named by the message itself (lParam), not through the
// pointer, whose object may be of another control class.
void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar) {
    // lParam is 0 for the window's own scroll bars, which have no control to reflect to; those go
    // to the default processing.
    if (pScrollBar && t_msgCur.lParam && ReflectLastMsg((HWND)t_msgCur.lParam)) return;
    Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar) {
    if (pScrollBar && t_msgCur.lParam && ReflectLastMsg((HWND)t_msgCur.lParam)) return;
    Default();
}

// The order is strict. Default needs m_hWnd and m_pfnSuper, so it runs before Detach clears them;
// the old procedure is put back while it is still known; PostNcDestroy comes last because the
// object may be gone after it.
void CWnd::OnNcDestroy() {
    HWND h = m_hWnd;
    WNDPROC cur = (WNDPROC)::GetWindowLongPtrA(h, GWLP_WNDPROC);
    Default();
    if (cur == &AfxWndProc && m_pfnSuper && ::IsWindow(h)) ::SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
    Detach();
    PostNcDestroy();  // may delete this
}

// The plain handlers from here on ignore their arguments and pass the current message on. They let
// an override call its base class version to get the default behaviour, and their return value is
// what the window procedure answered.
int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
UINT CWnd::OnGetDlgCode() { return (UINT)Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }

LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
void CWnd::OnSettingChange(UINT, LPCSTR) { Default(); }

// Only these messages have an entry at the CWnd level. The other handlers above run only when a
// derived class maps the message. WM_NCDESTROY is here so that every dispatched window detaches
// its object at the end.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_VSCROLL()
    ON_WM_HSCROLL()
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

// ---------------------------------------------------------------------------
// CWnd: messages, tree, geometry

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}
LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageA(::GetDlgItem(m_hWnd, nID), message, wParam, lParam);
}
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        ::SendMessageA(h, message, wParam, lParam);
        if (bDeep && ::GetWindow(h, GW_CHILD)) {
            // A wrapper on the stack that borrows the handle just for the recursion. It is cleared
            // before the destructor runs, so the child window is left alone.
            CWnd tmp(h);
            tmp.SendMessageToDescendants(message, wParam, lParam, TRUE);
            tmp.m_hWnd = nullptr;
        }
    }
}

// The result may be a temporary object; to keep the control beyond the current message, use the
// overload that returns the handle, or attach an object of your own.
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
void CWnd::GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
int CWnd::SetDlgCtrlID(int nID) { return (int)::SetWindowLongPtrA(m_hWnd, GWLP_ID, nID); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
    return FromHandle(::SetParent(m_hWnd, pWndNewParent ? pWndNewParent->m_hWnd : nullptr));
}

namespace {
// The parent of a child window, the owner of a top-level one.
HWND ParentOwner(HWND h) {
    if (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) return ::GetParent(h);
    return ::GetWindow(h, GW_OWNER);
}
}  // namespace

CWnd* CWnd::GetParentOwner() const {
    // Starts with the window itself, so a top-level window yields itself and a control yields the
    // dialog or frame around it. Owners are not followed.
    HWND h = m_hWnd;
    while (h && (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
    return FromHandle(h);
}

CWnd* CWnd::GetTopLevelParent() const {
    if (!m_hWnd) return nullptr;
    HWND h = m_hWnd;
    // Unlike GetParentOwner, this also climbs from a top-level window to its owner: for a button
    // in a dialog owned by a frame the result is the frame.
    for (HWND p; (p = ParentOwner(h)) != nullptr;) h = p;
    return FromHandle(h);
}

CWnd* CWnd::GetOwner() const { return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent(); }
// The owner is kept as a handle and not as a pointer, so a temporary CWnd may be passed. GetOwner
// turns it back into an object and uses the parent when no owner is set.
void CWnd::SetOwner(CWnd* pOwnerWnd) { m_hWndOwner = pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr; }
CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const {
    return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : nullptr, bPrevious));
}
CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const {
    return FromHandle(::GetNextDlgGroupItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : nullptr, bPrevious));
}
BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd); }

CWnd* CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop) {
    HWND h = pParent ? pParent->m_hWnd : nullptr;
    // Without a usable parent the main window is taken, and failing that the thread's active
    // window. The loop below then climbs to the outermost owner, and h may still be null at the
    // end.
    if (!h) {
        CWnd* pMain = AfxGetMainWnd();
        h = pMain ? pMain->m_hWnd : ::GetActiveWindow();
    }
    for (HWND p; h && (p = ParentOwner(h)) != nullptr;) h = p;
    if (pWndTop) *pWndTop = h;
    return FromHandle(h);
}

BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }

void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
// A RECT is laid out as two POINTs, so the left/top and right/bottom corners are converted one
// after the other, in place.
void CWnd::ClientToScreen(LPRECT lpRect) const {
    ::ClientToScreen(m_hWnd, (LPPOINT)&lpRect->left);
    ::ClientToScreen(m_hWnd, (LPPOINT)&lpRect->right);
}
void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
void CWnd::ScreenToClient(LPRECT lpRect) const {
    ::ScreenToClient(m_hWnd, (LPPOINT)&lpRect->left);
    ::ScreenToClient(m_hWnd, (LPPOINT)&lpRect->right);
}
void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const {
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, lpPoint, nCount);
}
void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const {
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, (LPPOINT)lpRect, 2);
}
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}
void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
}
// Pass wndTop, wndTopMost and the like for the special positions; their m_hWnd holds the matching
// HWND_ constant. A null pointer has the same effect as wndTop.
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }

// Centres on the owner (or parent for a child, or the given window), else on
// the screen; in the parent's client coordinates for a child window.
void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    RECT rcDlg;
    GetWindowRect(&rcDlg);
    const bool bChild = (GetStyle() & WS_CHILD) != 0;
    HWND hCenter = pAlternateOwner ? pAlternateOwner->m_hWnd : (bChild ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
    RECT rcCenter;
    if (hCenter) ::GetWindowRect(hCenter, &rcCenter);
    else rcCenter = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    int w = rcDlg.right - rcDlg.left, h = rcDlg.bottom - rcDlg.top;
    // Centre minus half the size: a window 200 wide over a rectangle from 0 to 1000 gets x = 500 -
    // 100 = 400. Both rectangles are in screen coordinates.
    POINT pt{(rcCenter.left + rcCenter.right) / 2 - w / 2, (rcCenter.top + rcCenter.bottom) / 2 - h / 2};
    // SetWindowPos takes a child's position relative to the parent's client area, so the screen
    // point has to be converted first.
    if (bChild && ::GetParent(m_hWnd)) ::ScreenToClient(::GetParent(m_hWnd), &pt);
    ::SetWindowPos(m_hWnd, nullptr, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------------------
// CWnd: painting, focus, styles, text

void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
// A null region invalidates the whole client area.
void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase) { ::InvalidateRgn(m_hWnd, pRgn ? pRgn->m_hObject : nullptr, bErase); }
void CWnd::ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags) {
    return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate ? prgnUpdate->m_hObject : nullptr, flags);
}
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* pDC) {
    if (!pDC) return 0;
    // The handle is read first, because pDC may be the very temporary that is dropped on the next
    // line. Dropping it before the release keeps a later DC with the same handle value from
    // meeting the old object.
    HDC h = pDC->m_hDC;
    vt::afxmap::DropTemporary(vt::afxmap::kDC, h);
    return ::ReleaseDC(m_hWnd, h);
}

// Returns the window that had the focus before, which is null if there was none and may be a
// temporary object.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }

DWORD CWnd::GetStyle() const { return (DWORD)::GetWindowLongA(m_hWnd, GWL_STYLE); }
DWORD CWnd::GetExStyle() const { return (DWORD)::GetWindowLongA(m_hWnd, GWL_EXSTYLE); }

namespace {
BOOL ModifyStyleImpl(HWND h, int nIndex, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    DWORD dwStyle = (DWORD)::GetWindowLongA(h, nIndex);
    // Removal comes before addition, so a bit named in both ends up set: style 6 with remove 2 and
    // add 3 gives 4 | 3 = 7.
    DWORD dwNew = (dwStyle & ~dwRemove) | dwAdd;
    // When nothing changes, the result is FALSE and nFlags is not applied either, so FALSE does
    // not mean failure.
    if (dwStyle == dwNew) return FALSE;
    ::SetWindowLongA(h, nIndex, (LONG)dwNew);
    // Non-zero nFlags, for example SWP_FRAMECHANGED, asks for a SetWindowPos call that lets the
    // window pick up the new style. The zero position and size are ignored because of the NOMOVE
    // and NOSIZE flags.
    if (nFlags) ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}
}  // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyStyleImpl(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyStyleImpl(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

void CWnd::SetWindowText(LPCSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }
int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const {
    return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
}
void CWnd::GetWindowText(CString& rString) const {
    // The count passed to the system includes the terminator, hence n + 1 with a buffer requested
    // for n characters. ReleaseBuffer then sets the length from the text actually copied.
    int n = ::GetWindowTextLengthA(m_hWnd);
    ::GetWindowTextA(m_hWnd, rString.GetBuffer(n), n + 1);
    rString.ReleaseBuffer();
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
void CWnd::SetDlgItemText(int nID, LPCSTR lpszString) { ::SetDlgItemTextA(m_hWnd, nID, lpszString); }
int CWnd::GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const {
    return (int)::GetDlgItemTextA(m_hWnd, nID, lpStr, nMaxCount);
}
int CWnd::GetDlgItemText(int nID, CString& rString) const {
    HWND h = ::GetDlgItem(m_hWnd, nID);
    // A missing control gives an empty string, so the caller never sees the old contents of
    // rString.
    if (!h) {
        rString.Empty();
        return 0;
    }
    int n = ::GetWindowTextLengthA(h);
    ::GetWindowTextA(h, rString.GetBuffer(n), n + 1);
    rString.ReleaseBuffer();
    return rString.GetLength();
}
void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}
void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
// The window only stores the font handle, so the CFont has to outlive its use there. A null pFont
// selects the system font.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    ::SendMessageA(m_hWnd, WM_SETFONT, (WPARAM)(pFont ? pFont->m_hObject : nullptr), bRedraw);
}
CFont* CWnd::GetFont() const { return CFont::FromHandle((HFONT)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)); }

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
    if (!lpszCaption) lpszCaption = AfxGetAppName();
    // The empty string matters: given a null caption, MessageBoxA would show its own default
    // title.
    return ::MessageBoxA(m_hWnd, lpszText, lpszCaption ? lpszCaption : "", nType);
}

// ---------------------------------------------------------------------------
// CWnd: scrolling and timers

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
    // The size field is filled in here, but for setting the caller must still choose fMask. The
    // function reports TRUE in all cases, since the system call returns the thumb position and not
    // success.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
    return TRUE;
}
BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) {
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
int CWnd::GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
}
void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const {
    ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos);
}
void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) { ::ShowScrollBar(m_hWnd, (int)nBar, bShow); }
// The largest position the thumb can reach: nMax - (nPage - 1).
int CWnd::GetScrollLimit(int nBar) {
    SCROLLINFO si{};
    if (!GetScrollInfo(nBar, &si, SIF_RANGE | SIF_PAGE)) return 0;
    // With a range of 0..99 and a page of 10 the limit is 99 - 9 = 90, where the thumb shows
    // 90..99. If the page is larger than the range the result would fall below nMin, so it is held
    // at nMin.
    int nLimit = si.nMax - (si.nPage > 0 ? (int)si.nPage - 1 : 0);
    return nLimit < si.nMin ? si.nMin : nLimit;
}
void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect, LPCRECT lpClipRect) {
    ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
}
// Switching drawing back on does not repaint what changed meanwhile; the caller has to invalidate
// the window.
void CWnd::SetRedraw(BOOL bRedraw) { ::SendMessageA(m_hWnd, WM_SETREDRAW, (WPARAM)bRedraw, 0); }
BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL bErase) { return ::GetUpdateRect(m_hWnd, lpRect, bErase); }
CWnd* CWnd::GetNextWindow(UINT nFlag) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
CWnd* CWnd::ChildWindowFromPoint(POINT point) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, point)); }
const MSG* CWnd::GetCurrentMessage() { return &t_msgCur; }

// These four wrap special constants, not real windows, and serve only as the pWndInsertAfter
// argument of SetWindowPos.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (*lpfnTimer)(HWND, UINT, UINT_PTR, DWORD)) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, (TIMERPROC)lpfnTimer);
}
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

// ---------------------------------------------------------------------------
// Window classes

LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    static std::set<std::string>* s_names = new std::set<std::string>;  // names handed out stay valid
    HINSTANCE hInst = AfxGetInstanceHandle();
    char name[128];
    // The name is built from all the arguments, so equal requests give the same name and share one
    // window class, while a different style, cursor, brush or icon gets a class of its own.
    snprintf(name, sizeof name, "Afx:%p:%x:%p:%p:%p", (void*)hInst, nClassStyle, (void*)hCursor, hbrBackground,
             (void*)hIcon);
    // Set elements do not move when others are inserted, so pointers returned by earlier calls
    // stay valid.
    LPCSTR pszName = s_names->insert(name).first->c_str();
    WNDCLASSA wc{};
    if (::GetClassInfoA(hInst, pszName, &wc)) return pszName;
    wc.style = nClassStyle;
    // Windows of these classes have AfxWndProc from the start, so attaching leaves m_pfnSuper null
    // and unhandled messages go to DefWindowProcA.
    wc.lpfnWndProc = &AfxWndProc;
    wc.hInstance = hInst;
    wc.hIcon = hIcon;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = pszName;
    ::RegisterClassA(&wc);
    return pszName;
}

// ---------------------------------------------------------------------------
// CScrollBar

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // The class is the system's scroll bar, whose own procedure becomes m_pfnSuper on creation and
    // does the drawing and tracking.
    return CWnd::Create("ScrollBar", nullptr, dwStyle, rect, pParentWnd, nID);
}
// SB_CTL addresses the control itself; SB_HORZ or SB_VERT would mean standard scroll bars attached
// to its window.
int CScrollBar::GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
int CScrollBar::SetScrollPos(int nPos, BOOL bRedraw) { return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw); }
void CScrollBar::GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const {
    ::GetScrollRange(m_hWnd, SB_CTL, lpMinPos, lpMaxPos);
}
void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw) {
    ::SetScrollRange(m_hWnd, SB_CTL, nMinPos, nMaxPos, bRedraw);
}
BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
    // The CWnd:: prefix is needed because the member of the same name in this class hides the base
    // version that takes a bar number.
    return CWnd::SetScrollInfo(SB_CTL, lpScrollInfo, bRedraw);
}
BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask) {
    return CWnd::GetScrollInfo(SB_CTL, lpScrollInfo, nMask);
}
int CScrollBar::GetScrollLimit() { return CWnd::GetScrollLimit(SB_CTL); }
void CScrollBar::ShowScrollBar(BOOL bShow) { ::ShowScrollBar(m_hWnd, SB_CTL, bShow); }
