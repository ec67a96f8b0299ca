// afxwnd.h - command targets, message maps, windows, dialogs, data exchange,
// the thread and application objects.
//
// Index
//   AFX_MSGMAP_ENTRY / AFX_MSGMAP   the message-map tables
//   DECLARE_MESSAGE_MAP, BEGIN_MESSAGE_MAP, END_MESSAGE_MAP and the ON_ entries
//   CCmdTarget                       command routing through message maps
//   CWnd                             a window object over an HWND
//   CScrollBar                       thin scroll-bar control wrapper
//   CDialog, CDataExchange, DDX_     dialogs from templates and data exchange
//   CWinThread, CWinApp              message pump, pre-translation, the application
//
// Message flow
//   ::DispatchMessage / ::SendMessage
//     -> AfxWndProc (the window procedure of every subclassed window)
//        switches to the module state the window object was created in,
//        records the current message (for Default and reflection)
//     -> CWnd::WindowProc -> CWnd::OnWndMsg
//          WM_COMMAND -> OnCommand: reflect to the control first, then OnCmdMsg
//          WM_NOTIFY  -> OnNotify:  reflect to the control first, then OnCmdMsg
//          other      -> the map entry for the message, walking to the base maps
//     -> CWnd::DefWindowProc when no entry handled it: the window procedure that
//        was in place before subclassing (m_pfnSuper), else ::DefWindowProc.
//
// Message-map entries are type-safe: each entry holds a small generated
// function (a capture-less lambda) that unpacks wParam / lParam and calls the
// member with its usual signature, so a handler with a wrong signature does
// not compile. Handlers are named bare, as in ON_WM_PAINT() or
// ON_BN_CLICKED(IDC_QUERY, OnBtnQuery); the map must follow
// BEGIN_MESSAGE_MAP(ThisClass, BaseClass) in the class's source file.
//
// Creation: Create / CreateEx and CDialog::Create attach the object to its
// window through a creation hook (WH_CBT) before the window's first message,
// so WM_CREATE and WM_INITDIALOG reach the object's map. Controls made by a
// dialog template are attached later, by DDX_Control / SubclassDlgItem.
//
// Reflection: a control's WM_COMMAND and WM_NOTIFY, the WM_CTLCOLOR* requests,
// WM_DRAWITEM, WM_MEASUREITEM and the scroll messages that its parent receives
// are offered to the control's own object first (ON_CONTROL_REFLECT,
// ON_NOTIFY_REFLECT, ON_WM_CTLCOLOR_REFLECT, CButton::DrawItem); what the
// control handles does not reach the parent's map.
//
// Window objects are found through the handle map of the current module state
// (AFX_MODULE_STATE::m_pHandleMap): FromHandlePermanent gives the object that
// was attached to a window; FromHandle gives that object or, for a live
// window without one, a temporary CWnd that the framework frees at its
// clean-up point (when the outermost dispatch through AfxWndProc returns for
// temporaries made during it, and those of windows that died; at
// CWinThread::OnIdle for all); FromHandle of a handle that names no live
// window is null.
#pragma once

#include <windows.h>

#include "afxobj.h"
#include "afxstr.h"
#include "afxstate.h"
#include "afxgdi.h"

#define afx_msg

// Control-colour request as a single message: the WM_CTLCOLOR* messages of
// Win32 reach ON_WM_CTLCOLOR handlers with the kind in nCtlColor.
#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif
// Messages reflected back to the control that sent them.
#define WM_REFLECT_BASE 0xBC00

// nCode values of OnCmdMsg for WM_COMMAND routing.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

class CCmdTarget;
class CWnd;
class CDC;
class CMenu;
class CScrollBar;
class CDataExchange;
class CWinThread;
class CWinApp;

// A message-map entry: nMessage is the window message (WM_COMMAND and
// WM_NOTIFY for control notifications and commands, WM_REFLECT_BASE + msg for
// reflected ones), nCode the notification code (low 16 bits), nID .. nLastID
// the control or command IDs it answers. pfn unpacks the message and calls the
// handler; it returns FALSE when the handler declined (reflect-EX entries, a
// null brush from a reflected colour request).
typedef BOOL (*AFX_PMSGTHUNK)(CCmdTarget* pTarget, UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    AFX_PMSGTHUNK pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Passed as pExtra of OnCmdMsg for WM_NOTIFY routing.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// lParam of a reflected control-colour request (WM_REFLECT_BASE + WM_CTLCOLOR).
struct AFX_CTLCOLOR {
    HWND hWnd;
    HDC hDC;
    UINT nCtlType;
};

// Filled by OnCmdMsg when a caller only asks whether a handler exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    const AFX_MSGMAP_ENTRY* pEntry;
};

#define DECLARE_MESSAGE_MAP()                          \
protected:                                             \
    static const AFX_MSGMAP* GetThisMessageMap();      \
    virtual const AFX_MSGMAP* GetMessageMap() const;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                         \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }   \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                  \
        using ThisClass [[maybe_unused]] = theClass;                                   \
        using TheBaseClass = baseClass;                                                \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                               \
            {0, 0, 0, 0, nullptr}};                                                     \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap;                                                             \
    }

// One entry whose thunk runs the statements given (pThis, wParam, lParam and
// pResult are in scope; the statements return TRUE when handled).
#define VT_MSGMAP_ENTRY(msg, code, id, lastId, ...)                                                   \
    {(UINT)(msg), (UINT)(WORD)(code), (UINT)(WORD)(id), (UINT)(WORD)(lastId),                         \
     [](CCmdTarget* pTarget_, UINT nMsg_, WPARAM wParam, LPARAM lParam, LRESULT* pResult) -> BOOL {   \
         ThisClass* pThis = static_cast<ThisClass*>(pTarget_);                                        \
         (void)nMsg_; (void)wParam; (void)lParam; (void)pResult; (void)pThis;                         \
         __VA_ARGS__                                                                                  \
     }},
#define VT_MSG_VOID(msg, ...) VT_MSGMAP_ENTRY(msg, 0, 0, 0, __VA_ARGS__; *pResult = 0; return TRUE;)
#define VT_PT_LPARAM CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))

// Window messages
#define ON_WM_CREATE() VT_MSGMAP_ENTRY(WM_CREATE, 0, 0, 0, \
    *pResult = (LRESULT)pThis->OnCreate((LPCREATESTRUCT)lParam); return TRUE;)
#define ON_WM_DESTROY() VT_MSG_VOID(WM_DESTROY, pThis->OnDestroy())
#define ON_WM_NCDESTROY() VT_MSG_VOID(WM_NCDESTROY, pThis->OnNcDestroy())
#define ON_WM_CLOSE() VT_MSG_VOID(WM_CLOSE, pThis->OnClose())
#define ON_WM_PAINT() VT_MSG_VOID(WM_PAINT, pThis->OnPaint())
#define ON_WM_NCPAINT() VT_MSG_VOID(WM_NCPAINT, pThis->OnNcPaint())
#define ON_WM_ERASEBKGND() VT_MSGMAP_ENTRY(WM_ERASEBKGND, 0, 0, 0, \
    *pResult = (LRESULT)pThis->OnEraseBkgnd(CDC::FromHandle((HDC)wParam)); return TRUE;)
#define ON_WM_SIZE() VT_MSG_VOID(WM_SIZE, pThis->OnSize((UINT)wParam, (int)LOWORD(lParam), (int)HIWORD(lParam)))
#define ON_WM_MOVE() VT_MSG_VOID(WM_MOVE, pThis->OnMove((int)(short)LOWORD(lParam), (int)(short)HIWORD(lParam)))
#define ON_WM_SETFOCUS() VT_MSG_VOID(WM_SETFOCUS, pThis->OnSetFocus(CWnd::FromHandle((HWND)wParam)))
#define ON_WM_KILLFOCUS() VT_MSG_VOID(WM_KILLFOCUS, pThis->OnKillFocus(CWnd::FromHandle((HWND)wParam)))
#define ON_WM_LBUTTONDOWN() VT_MSG_VOID(WM_LBUTTONDOWN, pThis->OnLButtonDown((UINT)wParam, VT_PT_LPARAM))
#define ON_WM_LBUTTONUP() VT_MSG_VOID(WM_LBUTTONUP, pThis->OnLButtonUp((UINT)wParam, VT_PT_LPARAM))
#define ON_WM_LBUTTONDBLCLK() VT_MSG_VOID(WM_LBUTTONDBLCLK, pThis->OnLButtonDblClk((UINT)wParam, VT_PT_LPARAM))
#define ON_WM_RBUTTONDOWN() VT_MSG_VOID(WM_RBUTTONDOWN, pThis->OnRButtonDown((UINT)wParam, VT_PT_LPARAM))
#define ON_WM_RBUTTONUP() VT_MSG_VOID(WM_RBUTTONUP, pThis->OnRButtonUp((UINT)wParam, VT_PT_LPARAM))
#define ON_WM_RBUTTONDBLCLK() VT_MSG_VOID(WM_RBUTTONDBLCLK, pThis->OnRButtonDblClk((UINT)wParam, VT_PT_LPARAM))
#define ON_WM_MOUSEMOVE() VT_MSG_VOID(WM_MOUSEMOVE, pThis->OnMouseMove((UINT)wParam, VT_PT_LPARAM))
// The wheel point is in screen coordinates, as the message carries it.
#define ON_WM_MOUSEWHEEL() VT_MSGMAP_ENTRY(WM_MOUSEWHEEL, 0, 0, 0, \
    *pResult = (LRESULT)pThis->OnMouseWheel((UINT)LOWORD(wParam), (short)HIWORD(wParam), VT_PT_LPARAM); return TRUE;)
#define ON_WM_KEYDOWN() VT_MSG_VOID(WM_KEYDOWN, pThis->OnKeyDown((UINT)wParam, (UINT)LOWORD(lParam), (UINT)HIWORD(lParam)))
#define ON_WM_KEYUP() VT_MSG_VOID(WM_KEYUP, pThis->OnKeyUp((UINT)wParam, (UINT)LOWORD(lParam), (UINT)HIWORD(lParam)))
#define ON_WM_CHAR() VT_MSG_VOID(WM_CHAR, pThis->OnChar((UINT)wParam, (UINT)LOWORD(lParam), (UINT)HIWORD(lParam)))
#define ON_WM_GETDLGCODE() VT_MSGMAP_ENTRY(WM_GETDLGCODE, 0, 0, 0, \
    *pResult = (LRESULT)pThis->OnGetDlgCode(); return TRUE;)
// pScrollBar is the sending control's window object (null for a window's own
// bars); a control of another class arrives under the CScrollBar type, as in
// the class library, so handlers should only compare it or read m_hWnd.
#define ON_WM_VSCROLL() VT_MSG_VOID(WM_VSCROLL, pThis->OnVScroll((UINT)LOWORD(wParam), (UINT)(short)HIWORD(wParam), \
    reinterpret_cast<CScrollBar*>(CWnd::FromHandle((HWND)lParam))))
#define ON_WM_HSCROLL() VT_MSG_VOID(WM_HSCROLL, pThis->OnHScroll((UINT)LOWORD(wParam), (UINT)(short)HIWORD(wParam), \
    reinterpret_cast<CScrollBar*>(CWnd::FromHandle((HWND)lParam))))
#define ON_WM_SETCURSOR() VT_MSGMAP_ENTRY(WM_SETCURSOR, 0, 0, 0, \
    *pResult = (LRESULT)pThis->OnSetCursor(CWnd::FromHandle((HWND)wParam), (UINT)LOWORD(lParam), (UINT)HIWORD(lParam)); return TRUE;)
#define ON_WM_CAPTURECHANGED() VT_MSG_VOID(WM_CAPTURECHANGED, pThis->OnCaptureChanged(CWnd::FromHandle((HWND)lParam)))
// nCtlColor is CTLCOLOR_EDIT, CTLCOLOR_STATIC, ... (the message minus WM_CTLCOLORMSGBOX).
#define ON_WM_CTLCOLOR() VT_MSGMAP_ENTRY(WM_CTLCOLOR, 0, 0, 0, \
    *pResult = (LRESULT)pThis->OnCtlColor(CDC::FromHandle((HDC)wParam), CWnd::FromHandle((HWND)lParam), \
        nMsg_ - WM_CTLCOLORMSGBOX); return TRUE;)
// The control's answer to its parent's colour request; a null brush lets the
// parent's default answer stand.
#define ON_WM_CTLCOLOR_REFLECT() VT_MSGMAP_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, \
    AFX_CTLCOLOR* pCtl_ = (AFX_CTLCOLOR*)lParam; \
    HBRUSH hbr_ = pThis->CtlColor(CDC::FromHandle(pCtl_->hDC), pCtl_->nCtlType); \
    if (hbr_ == nullptr) return FALSE; *pResult = (LRESULT)hbr_; return TRUE;)
// Reflected scroll and owner-draw messages, answered by the control itself.
#define ON_WM_VSCROLL_REFLECT() VT_MSG_VOID(WM_REFLECT_BASE + WM_VSCROLL, \
    pThis->VScroll((UINT)LOWORD(wParam), (UINT)(short)HIWORD(wParam)))
#define ON_WM_HSCROLL_REFLECT() VT_MSG_VOID(WM_REFLECT_BASE + WM_HSCROLL, \
    pThis->HScroll((UINT)LOWORD(wParam), (UINT)(short)HIWORD(wParam)))
#define ON_WM_DRAWITEM_REFLECT() VT_MSG_VOID(WM_REFLECT_BASE + WM_DRAWITEM, pThis->DrawItem((LPDRAWITEMSTRUCT)lParam))
#define ON_WM_MEASUREITEM_REFLECT() VT_MSG_VOID(WM_REFLECT_BASE + WM_MEASUREITEM, \
    pThis->MeasureItem((LPMEASUREITEMSTRUCT)lParam))
#define ON_WM_DRAWITEM() VT_MSG_VOID(WM_DRAWITEM, pThis->OnDrawItem((int)wParam, (LPDRAWITEMSTRUCT)lParam))
#define ON_WM_MEASUREITEM() VT_MSG_VOID(WM_MEASUREITEM, pThis->OnMeasureItem((int)wParam, (LPMEASUREITEMSTRUCT)lParam))
#define ON_WM_SYSCOLORCHANGE() VT_MSG_VOID(WM_SYSCOLORCHANGE, pThis->OnSysColorChange())
#define ON_WM_TIMER() VT_MSG_VOID(WM_TIMER, pThis->OnTimer((UINT_PTR)wParam))
#define ON_WM_CONTEXTMENU() VT_MSG_VOID(WM_CONTEXTMENU, pThis->OnContextMenu(CWnd::FromHandle((HWND)wParam), VT_PT_LPARAM))
#define ON_WM_SHOWWINDOW() VT_MSG_VOID(WM_SHOWWINDOW, pThis->OnShowWindow((BOOL)wParam, (UINT)lParam))
#define ON_WM_ENABLE() VT_MSG_VOID(WM_ENABLE, pThis->OnEnable((BOOL)wParam))

#define ON_WM_NCHITTEST() VT_MSGMAP_ENTRY(WM_NCHITTEST, 0, 0, 0, \
    *pResult = (LRESULT)pThis->OnNcHitTest(VT_PT_LPARAM); return TRUE;)
#define ON_WM_MOUSEACTIVATE() VT_MSGMAP_ENTRY(WM_MOUSEACTIVATE, 0, 0, 0, \
    *pResult = (LRESULT)pThis->OnMouseActivate(CWnd::FromHandle((HWND)wParam), (UINT)LOWORD(lParam), (UINT)HIWORD(lParam)); return TRUE;)
#define ON_WM_ACTIVATE() VT_MSG_VOID(WM_ACTIVATE, pThis->OnActivate((UINT)LOWORD(wParam), CWnd::FromHandle((HWND)lParam), (BOOL)HIWORD(wParam)))
#define ON_WM_MBUTTONDOWN() VT_MSG_VOID(WM_MBUTTONDOWN, pThis->OnMButtonDown((UINT)wParam, VT_PT_LPARAM))
#define ON_WM_MBUTTONUP() VT_MSG_VOID(WM_MBUTTONUP, pThis->OnMButtonUp((UINT)wParam, VT_PT_LPARAM))
#define ON_WM_SYSKEYDOWN() VT_MSG_VOID(WM_SYSKEYDOWN, pThis->OnSysKeyDown((UINT)wParam, (UINT)LOWORD(lParam), (UINT)HIWORD(lParam)))
#define ON_WM_SYSKEYUP() VT_MSG_VOID(WM_SYSKEYUP, pThis->OnSysKeyUp((UINT)wParam, (UINT)LOWORD(lParam), (UINT)HIWORD(lParam)))
#define ON_WM_CANCELMODE() VT_MSG_VOID(WM_CANCELMODE, pThis->OnCancelMode())
#define ON_WM_MOUSELEAVE() VT_MSG_VOID(WM_MOUSELEAVE, pThis->OnMouseLeave())
#define ON_WM_WINDOWPOSCHANGING() VT_MSG_VOID(WM_WINDOWPOSCHANGING, pThis->OnWindowPosChanging((WINDOWPOS*)lParam))
#define ON_WM_WINDOWPOSCHANGED() VT_MSG_VOID(WM_WINDOWPOSCHANGED, pThis->OnWindowPosChanged((WINDOWPOS*)lParam))
#define ON_WM_GETMINMAXINFO() VT_MSG_VOID(WM_GETMINMAXINFO, pThis->OnGetMinMaxInfo((MINMAXINFO*)lParam))
#define ON_WM_NCCALCSIZE() VT_MSG_VOID(WM_NCCALCSIZE, pThis->OnNcCalcSize((BOOL)wParam, (NCCALCSIZE_PARAMS*)lParam))
#define ON_WM_SETTINGCHANGE() VT_MSG_VOID(WM_SETTINGCHANGE, pThis->OnSettingChange((UINT)wParam, (LPCSTR)lParam))

// ON_MESSAGE: LRESULT OnMyMessage(WPARAM, LPARAM)
#define ON_MESSAGE(message, memberFxn) VT_MSGMAP_ENTRY(message, 0, 0, 0, \
    *pResult = (LRESULT)pThis->memberFxn(wParam, lParam); return TRUE;)

// Commands and control notifications (WM_COMMAND): void memberFxn()
#define ON_COMMAND(id, memberFxn) VT_MSGMAP_ENTRY(WM_COMMAND, CN_COMMAND, id, id, \
    pThis->memberFxn(); *pResult = 0; return TRUE;)
// void memberFxn(UINT nID)
#define ON_COMMAND_RANGE(id, idLast, memberFxn) VT_MSGMAP_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, \
    pThis->memberFxn((UINT)LOWORD(wParam)); *pResult = 0; return TRUE;)
#define ON_CONTROL(wNotifyCode, id, memberFxn) VT_MSGMAP_ENTRY(WM_COMMAND, wNotifyCode, id, id, \
    pThis->memberFxn(); *pResult = 0; return TRUE;)
// void memberFxn(UINT nID)
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) VT_MSGMAP_ENTRY(WM_COMMAND, wNotifyCode, id, idLast, \
    pThis->memberFxn((UINT)LOWORD(wParam)); *pResult = 0; return TRUE;)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)

// WM_NOTIFY: void memberFxn(NMHDR* pNMHDR, LRESULT* pResult)
#define ON_NOTIFY(wNotifyCode, id, memberFxn) VT_MSGMAP_ENTRY(WM_NOTIFY, wNotifyCode, id, id, \
    pThis->memberFxn((NMHDR*)lParam, pResult); return TRUE;)
// void memberFxn(UINT id, NMHDR* pNMHDR, LRESULT* pResult)
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn) VT_MSGMAP_ENTRY(WM_NOTIFY, wNotifyCode, id, idLast, \
    pThis->memberFxn((UINT)((NMHDR*)lParam)->idFrom, (NMHDR*)lParam, pResult); return TRUE;)
// Reflected to the control that sent it: void memberFxn(NMHDR*, LRESULT*).
// The parent does not see a notification that its control handled.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn) VT_MSGMAP_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, wNotifyCode, 0, 0, \
    pThis->memberFxn((NMHDR*)lParam, pResult); return TRUE;)
// BOOL memberFxn(NMHDR*, LRESULT*): FALSE lets the parent handle it too.
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn) VT_MSGMAP_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, wNotifyCode, 0, 0, \
    return pThis->memberFxn((NMHDR*)lParam, pResult) ? TRUE : FALSE;)
// void memberFxn()
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) VT_MSGMAP_ENTRY(WM_REFLECT_BASE + WM_COMMAND, wNotifyCode, 0, 0, \
    pThis->memberFxn(); return TRUE;)
// BOOL memberFxn(): FALSE lets the parent handle it too.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) VT_MSGMAP_ENTRY(WM_REFLECT_BASE + WM_COMMAND, wNotifyCode, 0, 0, \
    return pThis->memberFxn() ? TRUE : FALSE;)

// ---------------------------------------------------------------------------

class VT_API CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override;

    // Routes a command or notification through this object's message map.
    // nCode: the notification code, with the routing message in the high word
    // (0 for WM_COMMAND, WM_NOTIFY, WM_REFLECT_BASE + WM_COMMAND or + WM_NOTIFY);
    // pExtra is an AFX_NOTIFY* for notifications. With pHandlerInfo it only
    // reports whether there is a handler.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // The entry answering (nMessage, nCode, nID) in this object's maps, or null.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;

    // The hourglass while long work runs on the window's thread: the
    // application's DoWaitCursor with 1, -1 and 0 (shown again after
    // something, a message box say, changed the cursor).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

typedef LRESULT (*VT_AFXWNDPROC)(HWND, UINT, WPARAM, LPARAM);

class VT_API CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    HWND m_hWnd = nullptr;

    CWnd();
    explicit CWnd(HWND hWnd);  // a wrapper that is not attached (as a temporary is)
    // Destroys the window if it still exists and this object is its permanent owner.
    ~CWnd() override;

    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    BOOL operator==(const CWnd& wnd) const { return wnd.m_hWnd == m_hWnd; }
    BOOL operator!=(const CWnd& wnd) const { return wnd.m_hWnd != m_hWnd; }

    // Handle map
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    // Replaces the window procedure with AfxWndProc and keeps the old one for Default.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    // Creation and destruction
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PreSubclassWindow();
    // Called after the window's last message; the default does nothing.
    virtual void PostNcDestroy();

    // Message handling
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The previous window procedure with the message being handled now.
    LRESULT Default();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Gives the current message to the child's OnChildNotify (reflection).
    static BOOL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
    BOOL SendChildNotifyLastMsg(LRESULT* pResult = nullptr);
    // Runs PreTranslateMessage of each window object from hWnd up to (and
    // including) hWndStop; TRUE when one of them took the message.
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);

    // Tree
    CWnd* GetDlgItem(int nID) const;
    void GetDlgItem(int nID, HWND* phWnd) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    CWnd* GetParentOwner() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetOwner() const;
    void SetOwner(CWnd* pOwnerWnd);
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    BOOL IsChild(const CWnd* pWnd) const;
    // The window to own a modal box for pParent (or the main window): its top-level parent.
    static CWnd* GetSafeOwner(CWnd* pParent = nullptr, HWND* pWndTop = nullptr);
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;

    // Geometry
    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
    void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    BOOL ShowWindow(int nCmdShow);
    BOOL EnableWindow(BOOL bEnable = TRUE);
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    void BringWindowToTop();

    // Painting
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void InvalidateRgn(CRgn* pRgn, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* pDC);

    // Focus and capture
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    static CWnd* GetActiveWindow();
    CWnd* SetActiveWindow();
    static CWnd* GetDesktopWindow();
    BOOL SetForegroundWindow();

    // Styles
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);

    // Text and font
    void SetWindowText(LPCSTR lpszString);
    int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int nID, LPCSTR lpszString);
    int GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const;
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;
    // The caption defaults to the application's name.
    int MessageBox(LPCSTR lpszText, LPCSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // Scrolling
    BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    int GetScrollPos(int nBar) const;
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const;
    void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);
    int GetScrollLimit(int nBar);
    void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr);

    // Repainting on and off (WM_SETREDRAW).
    void SetRedraw(BOOL bRedraw = TRUE);
    BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE);
    CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const;
    CWnd* GetTopWindow() const;
    CWnd* ChildWindowFromPoint(POINT point) const;
    // The message being handled now on this thread.
    static const MSG* GetCurrentMessage();

    // Insert-after values for SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // Timers
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (*lpfnTimer)(HWND, UINT, UINT_PTR, DWORD));
    BOOL KillTimer(UINT_PTR nIDEvent);

protected:
    // The window procedure this object replaced (null: ::DefWindowProc).
    WNDPROC m_pfnSuper = nullptr;

    // Default handlers of CWnd's own map.
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnNcDestroy();
    // The rest answer with the default processing, so that derived classes
    // can call the base class's handler as MFC code does.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg void OnNcPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg UINT OnGetDlgCode();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnSysColorChange();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnEnable(BOOL bEnable);

    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnCancelMode();
    afx_msg void OnMouseLeave();
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnSettingChange(UINT uFlags, LPCSTR lpszSection);

    DECLARE_MESSAGE_MAP()

private:
    friend LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
    friend struct VtWndInternals;
    AFX_MODULE_STATE* m_pModuleState = nullptr;  // the module whose handle map holds this object
    HWND m_hWndOwner = nullptr;                  // set by SetOwner; else the parent is the owner
    bool m_bPermanent = false;
};

// The window procedure of every subclassed window.
VT_API LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
VT_API LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// The message the window procedure is handling now on this thread (all zero outside a dispatch).
VT_API const MSG* AfxGetCurrentMessage();
// Frees the temporary window, DC, GDI-object and menu wrappers of the current module.
VT_API void AfxFreeTempMaps();
// Registers (once) a window class whose procedure is AfxWndProc and returns its name.
VT_API LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                                  HICON hIcon = nullptr);

// ---------------------------------------------------------------------------

class VT_API CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetScrollPos() const;
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
    void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const;
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
    int GetScrollLimit();
    void ShowScrollBar(BOOL bShow = TRUE);
};

// ---------------------------------------------------------------------------
// Dialogs

class VT_API CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);
    BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;

    // The control's handle; a missing control is a programming error
    // (reported like a failed ASSERT) and yields null.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Validation failed: puts the focus back on the last control and throws
    // a CUserException* that UpdateData catches.
    [[noreturn]] void Fail();
};

// Thrown by CDataExchange::Fail; UpdateData turns it into a FALSE result.
class VT_API CUserException : public CSimpleException {
    DECLARE_DYNAMIC(CUserException)
public:
    explicit CUserException(BOOL bAutoDelete = TRUE);
};
[[noreturn]] VT_API void AfxThrowUserException();

// Attaches rControl to control nIDC of the dialog (SubclassDlgItem) unless
// it already has a window.
VT_API void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
VT_API void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
VT_API void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
VT_API void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
VT_API void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);

class VT_API CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Modeless: the template comes from the current module's resources
    // (AfxGetResourceHandle). Returns TRUE when the window exists.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);
    // Modal: runs a nested loop until EndDialog; returns its result (-1 on failure).
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void MapDialogRect(LPRECT lpRect) const;
    void SetDefID(UINT nID);
    DWORD GetDefID() const;

    UINT m_nIDHelp = 0;
    LPCSTR m_lpszTemplateName = nullptr;  // integer resource name when IS_INTRESOURCE
    LPCDLGTEMPLATE m_lpDialogTemplate = nullptr;
    CWnd* m_pParentWnd = nullptr;
    HWND m_hWndTop = nullptr;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();
    virtual void OnCancel();
    // Called before OnInitDialog while WM_INITDIALOG is being handled.
    virtual void PreInitDialog() {}

    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    friend struct VtWndInternals;
    LPCDLGTEMPLATE FindTemplate() const;
    bool m_bModal = false;
    bool m_bInitDone = false;
};

// The dialog procedure behind every CDialog window (the window procedure is AfxWndProc).
VT_API INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// Framework internals shared by the window and the dialog code.
struct VT_API VtWndInternals {
    // Attaches pWnd to a window being created and subclasses it with AfxWndProc.
    static void AttachForCreate(CWnd* pWnd, HWND hWnd);
    // Arms the creation hook for the next window this thread creates and
    // returns the object that was pending before (creation may nest).
    static CWnd* HookWindowCreate(CWnd* pWnd);
    static void UnhookWindowCreate(CWnd* pPrev);
    // OnInitDialog, once per dialog window.
    static BOOL RunInitDialog(CDialog* pDlg);
};

// ---------------------------------------------------------------------------
// Thread and application

class VT_API CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    ~CWinThread() override;

    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    MSG m_msgCur{};

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // Gets, pre-translates and dispatches messages until WM_QUIT; the exit code.
    virtual int Run();
    // From the target window up to its top-level parent, each window object's
    // PreTranslateMessage (the first TRUE wins); then dialog keys through
    // IsDialogMessage on the top-level dialog or the main window.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // One message: FALSE on WM_QUIT.
    virtual BOOL PumpMessage();
    // Frees temporary wrappers; TRUE when more idle work is wanted.
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual CWnd* GetMainWnd();

private:
    POINT m_ptCursorLast{-1, -1};
    UINT m_nMsgLast = 0;
};

class VT_API CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // Registers this object as the application of the module that contains
    // it. Without a name, the application is named after its program file.
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCSTR m_pszAppName = nullptr;
    LPCSTR m_pszExeName = nullptr;
    HINSTANCE m_hInstance = nullptr;

    BOOL InitInstance() override;
    int ExitInstance() override;
    int Run() override;

    // 1: one more wait (the first shows the wait cursor), -1: one fewer (the
    // last puts back the cursor the first one replaced), 0: show it again
    // while waits are open.
    virtual void DoWaitCursor(int nCode);
    int m_nWaitCursorCount = 0;
    HCURSOR m_hcurWaitCursorRestore = nullptr;

private:
    CString m_strAppName;
    CString m_strExeName;
};

// The wait cursor for the life of the object (BeginWaitCursor /
// EndWaitCursor of the module's application).
class VT_API CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();
};

VT_API CWnd* AfxGetMainWnd();
VT_API int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
VT_API int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
