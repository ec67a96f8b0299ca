// afxstate.h - module state: which module's application object and
// resources are current.
//
// Every module (the host program and each shared object built on the class
// library, such as the plug-in) has one AFX_MODULE_STATE, made on first use
// by AfxGetModuleStateFor(its instance handle). Each thread has a current
// state; when none was set it is the program's own. Functions that a host
// calls in a plug-in switch to the plug-in's state on entry and restore the
// caller's on every way out:
//
//     extern "C" int Export() {
//         AFX_MANAGE_STATE(AfxGetStaticModuleState());
//         ...   // AfxGetApp(), AfxGetResourceHandle(), CString::LoadString
//     }         // now name this module
//
// AfxGetStaticModuleState() is an inline function with internal linkage, so
// every shared object that includes this header has its own copy, which finds
// its own module from an address inside itself.
//
// Ownership: the states are owned by the platform and live until the process
// ends (a module may be unloaded and loaded again at the same address; it then
// finds its old state, whose application pointer its new CWinApp resets).
// The window-handle map slot is owned by the window layer: it stores the map
// in m_pHandleMap and the function that frees it in m_pfnFreeHandleMap;
// VtResetModuleState calls that function.
#pragma once

#include <windows.h>

class CWinApp;

struct AFX_MODULE_STATE {
    // The module's own instance handle (its load address).
    HINSTANCE m_hCurrentInstanceHandle;
    // Where its resources are looked up; the instance unless changed with
    // AfxSetResourceHandle.
    HINSTANCE m_hCurrentResourceHandle;
    // The application's name, set by the CWinApp of the module.
    LPCTSTR m_lpszCurrentAppName;
    // The module's application object, set by its CWinApp constructor.
    CWinApp* m_pCurrentWinApp;
    // TRUE for a shared object, FALSE for the program.
    BOOL m_bDLL;
    // Slot of the window layer: its handle map for this module and the
    // function that frees it.
    void* m_pHandleMap;
    void (*m_pfnFreeHandleMap)(void*);
    // A free slot for other layers that need one pointer per module.
    void* m_pUserData;
};

// The calling thread's current state (the program's when none is set).
VT_API AFX_MODULE_STATE* AfxGetModuleState();
// Makes pNew the thread's current state (null: the program's) and returns
// the previous one.
VT_API AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* pNew);
// The state of the module with that instance handle, made on first use with
// its instance and resource handles set to hInstance. Null for a null handle.
VT_API AFX_MODULE_STATE* AfxGetModuleStateFor(HINSTANCE hInstance);
// The program's state.
VT_API AFX_MODULE_STATE* AfxGetAppModuleState();
// Frees the module's handle map (through m_pfnFreeHandleMap) and clears its
// application pointer and name; the state itself stays valid.
VT_API void VtResetModuleState(HINSTANCE hInstance);

// The state of the module that contains the calling code.
static inline AFX_MODULE_STATE* AfxGetStaticModuleState() {
    static const char s_chAnchor = 0;  // lives inside this shared object
    static AFX_MODULE_STATE* const s_pState = AfxGetModuleStateFor(VtInstanceFromAddress(&s_chAnchor));
    return s_pState;
}

// Switches the thread to a module's state for the lifetime of the object
// and restores the caller's state when it goes out of scope, on return and
// on exceptions alike.
class AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pModuleState) noexcept
        : m_pPrevModuleState(AfxSetModuleState(pModuleState)) {}
    ~AFX_MAINTAIN_STATE2() { AfxSetModuleState(m_pPrevModuleState); }

    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

protected:
    AFX_MODULE_STATE* m_pPrevModuleState;
};
typedef AFX_MAINTAIN_STATE2 AFX_MAINTAIN_STATE;

#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p)

// Shortcuts into the current state.
VT_API CWinApp* AfxGetApp();
VT_API HINSTANCE AfxGetInstanceHandle();
VT_API HINSTANCE AfxGetResourceHandle();
VT_API void AfxSetResourceHandle(HINSTANCE hInstResource);
VT_API LPCTSTR AfxGetAppName();
// The module whose resources hold that resource: the current resource
// handle when it has it, else the program's when it has it, else the
// current resource handle.
VT_API HINSTANCE AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType);
