// afxwnd_map.cpp - the per-module handle maps behind FromHandle.
//
// A module's map lives in its AFX_MODULE_STATE::m_pHandleMap, made on first
// use; the module state frees it through m_pfnFreeHandleMap. For each kind of
// handle (window, DC, GDI object, menu, image list) it holds:
//   - permanent wrappers: objects the program owns, entered by Attach and
//     removed by Detach; the map never frees them;
//   - temporary wrappers: made by FromHandle for a handle without a permanent
//     one; the map owns them.
// Clean-up points: when the outermost dispatch through the window procedure
// returns, the temporaries made during it are freed (in every module's map);
// AfxFreeTempMaps (CWinThread idle time) frees all of the current module's.
// A temporary that was superseded (Attach of its handle, the window died) is
// parked and freed at the next clean-up point, as a caller may still hold it.
#include "afxgdi.h"
#include "afxstate.h"
#include "afxwnd.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vt::afxmap {
namespace {

struct TempEntry {
    CObject* pObject;
    void (*pfnRelease)(CObject*);
    bool bInDispatch;  // made while a window procedure was running
};

struct HandleMap {
    std::unordered_map<const void*, CObject*> permanent[kKindCount];
    std::unordered_map<const void*, TempEntry> temporary[kKindCount];
    std::vector<TempEntry> parked;
};

std::unordered_set<HandleMap*>& AllMaps() {
    static auto* s = new std::unordered_set<HandleMap*>;  // lives until exit; maps unregister themselves
    return *s;
}

thread_local int t_nDispatchDepth = 0;

void ReleaseAll(std::vector<TempEntry>& v) {
    // Releasing may not re-enter the map (wrappers without handles do nothing
    // in their destructors), but move first so that it could.
    std::vector<TempEntry> items;
    items.swap(v);
    for (TempEntry& e : items) e.pfnRelease(e.pObject);
}

void FreeMap(void* p) {
    HandleMap* map = static_cast<HandleMap*>(p);
    AllMaps().erase(map);
    std::vector<TempEntry> items;
    items.swap(map->parked);
    for (auto& kind : map->temporary)
        for (auto& [h, e] : kind) items.push_back(e);
    delete map;
    ReleaseAll(items);
}

HandleMap* CurrentMap(bool bCreate) {
    AFX_MODULE_STATE* st = AfxGetModuleState();
    if (!st) return nullptr;
    if (!st->m_pHandleMap && bCreate) {
        auto* map = new HandleMap;
        st->m_pHandleMap = map;
        st->m_pfnFreeHandleMap = &FreeMap;
        AllMaps().insert(map);
    }
    return static_cast<HandleMap*>(st->m_pHandleMap);
}

// Frees the temporaries of one map: those made during a dispatch, or all.
void FreeTemps(HandleMap* map, bool bOnlyInDispatch) {
    std::vector<TempEntry> items;
    items.swap(map->parked);
    for (auto& kind : map->temporary) {
        for (auto it = kind.begin(); it != kind.end();) {
            // Wrappers of windows that died are swept at every clean-up point,
            // so that a long-running host does not collect them.
            const bool bDead = (&kind == &map->temporary[kWindow]) && !::IsWindow((HWND)const_cast<void*>(it->first));
            if (!bOnlyInDispatch || it->second.bInDispatch || bDead) {
                items.push_back(it->second);
                it = kind.erase(it);
            } else {
                ++it;
            }
        }
    }
    ReleaseAll(items);
}

}  // namespace

void SetPermanent(Kind kind, const void* handle, CObject* pObject) {
    if (HandleMap* map = CurrentMap(true)) map->permanent[kind][handle] = pObject;
}

// A wrapper may be detached while another module's state is current, so
// every map is searched for the pair.
void RemovePermanent(Kind kind, const void* handle, CObject* pObject) {
    for (HandleMap* map : AllMaps()) {
        auto it = map->permanent[kind].find(handle);
        if (it != map->permanent[kind].end() && it->second == pObject) map->permanent[kind].erase(it);
    }
}

CObject* FindPermanent(Kind kind, const void* handle) {
    HandleMap* map = CurrentMap(false);
    if (!map) return nullptr;
    auto it = map->permanent[kind].find(handle);
    return it == map->permanent[kind].end() ? nullptr : it->second;
}

CObject* FindOrMakeTemporary(Kind kind, const void* handle, CObject* (*pfnNew)(const void*),
                             void (*pfnRelease)(CObject*)) {
    HandleMap* map = CurrentMap(true);
    if (!map) return nullptr;
    auto it = map->temporary[kind].find(handle);
    if (it != map->temporary[kind].end()) return it->second.pObject;
    CObject* p = pfnNew(handle);
    map->temporary[kind][handle] = TempEntry{p, pfnRelease, t_nDispatchDepth > 0};
    return p;
}

void DropTemporary(Kind kind, const void* handle) {
    HandleMap* map = CurrentMap(false);
    if (!map) return;
    auto it = map->temporary[kind].find(handle);
    if (it == map->temporary[kind].end()) return;
    map->parked.push_back(it->second);
    map->temporary[kind].erase(it);
}

void EnterDispatch() { ++t_nDispatchDepth; }

void LeaveDispatch() {
    if (--t_nDispatchDepth > 0) return;
    t_nDispatchDepth = 0;
    std::vector<HandleMap*> maps(AllMaps().begin(), AllMaps().end());
    for (HandleMap* map : maps)
        if (AllMaps().count(map)) FreeTemps(map, true);
}

}  // namespace vt::afxmap

void AfxFreeTempMaps() {
    if (auto* st = AfxGetModuleState(); st && st->m_pHandleMap && st->m_pfnFreeHandleMap == &vt::afxmap::FreeMap)
        vt::afxmap::FreeTemps(static_cast<vt::afxmap::HandleMap*>(st->m_pHandleMap), false);
}
