// afxstate.cpp - one module state per module instance, and the current state
// of each thread.
#include "afxstate.h"

#include <map>
#include <mutex>

namespace {

// The mutex guards the map alone, not the fields of the states it points to.
struct StateTable {
    std::mutex mutex;
    std::map<HINSTANCE, AFX_MODULE_STATE*> states;
};

StateTable& Table() {
    // Never destroyed, and the states with it: modules and their static
    // objects use their state until the very end of the process.
    static StateTable* p = new StateTable;
    return *p;
}

// Null means that nothing was set on this thread, and AfxGetModuleState then falls back to the
// program's state.
thread_local AFX_MODULE_STATE* t_pCurrent = nullptr;

}  // namespace

AFX_MODULE_STATE* AfxGetModuleStateFor(HINSTANCE hInstance) {
    if (hInstance == nullptr) return nullptr;
    StateTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Indexing adds a null entry for a new handle. Filling it under the same lock ensures that two
    // threads asking at once get one state; if new throws, the entry stays null and the next call
    // tries again.
    AFX_MODULE_STATE*& slot = table.states[hInstance];
    if (slot == nullptr) {
        slot = new AFX_MODULE_STATE();
        slot->m_hCurrentInstanceHandle = hInstance;
        slot->m_hCurrentResourceHandle = hInstance;
        slot->m_bDLL = hInstance != GetModuleHandle(nullptr);
    }
    return slot;
}

AFX_MODULE_STATE* AfxGetAppModuleState() {
    static AFX_MODULE_STATE* const s_pApp = AfxGetModuleStateFor(GetModuleHandle(nullptr));
    return s_pApp;
}

AFX_MODULE_STATE* AfxGetModuleState() {
    return t_pCurrent != nullptr ? t_pCurrent : AfxGetAppModuleState();
}

AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* pNew) {
    // The effective state is returned, not the raw thread pointer, so the result is the program's
    // state when none was set. Passing it back later has the same effect as null.
    AFX_MODULE_STATE* pPrev = AfxGetModuleState();
    t_pCurrent = pNew;
    return pPrev;
}

void VtResetModuleState(HINSTANCE hInstance) {
    AFX_MODULE_STATE* pState = nullptr;
    {
        StateTable& table = Table();
        std::lock_guard<std::mutex> lock(table.mutex);
        auto it = table.states.find(hInstance);
        if (it == table.states.end()) return;
        // The lock ends with this block, before the free function runs: that function may ask for
        // a module state, and the mutex is not recursive.
        pState = it->second;
    }
    void* pMap = pState->m_pHandleMap;
    void (*pfnFree)(void*) = pState->m_pfnFreeHandleMap;
    // The slot is emptied before the map is freed, so code reached from the free function finds no
    // half-destroyed map.
    pState->m_pHandleMap = nullptr;
    pState->m_pfnFreeHandleMap = nullptr;
    pState->m_pCurrentWinApp = nullptr;
    pState->m_lpszCurrentAppName = nullptr;
    pState->m_hCurrentResourceHandle = pState->m_hCurrentInstanceHandle;
    if (pMap != nullptr && pfnFree != nullptr) pfnFree(pMap);
}

CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }
HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }
HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }
// The handle belongs to the module's state, so the change shows on every thread that has this
// state current.
void AfxSetResourceHandle(HINSTANCE hInstResource) { AfxGetModuleState()->m_hCurrentResourceHandle = hInstResource; }
LPCTSTR AfxGetAppName() { return AfxGetModuleState()->m_lpszCurrentAppName; }

HINSTANCE AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType) {
    HINSTANCE hCurrent = AfxGetResourceHandle();
    if (FindResource(hCurrent, lpszName, lpszType) != nullptr) return hCurrent;
    HINSTANCE hApp = AfxGetAppModuleState()->m_hCurrentResourceHandle;
    if (hApp != hCurrent && FindResource(hApp, lpszName, lpszType) != nullptr) return hApp;
    return hCurrent;
}
