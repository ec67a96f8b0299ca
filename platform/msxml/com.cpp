// com.cpp - per-thread COM initialisation, the class registry behind
// CoCreateInstance, and the task allocator.
#include <objbase.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

// The DOM registers its document classes here (xmldom.cpp).
void VtRegisterDomClasses();

namespace {

// Per-thread state, so each thread must initialise for itself; model has meaning only while count
// is above zero.
struct ThreadCom {
    int count = 0;     // CoInitialize calls not yet matched by CoUninitialize
    DWORD model = 0;   // COINIT_APARTMENTTHREADED or COINIT_MULTITHREADED
};
thread_local ThreadCom t_com;

struct ClassEntry {
    CLSID clsid;
    VtClassFactoryFn create;
};

struct Registry {
    std::mutex lock;
    std::vector<ClassEntry> classes;
};

Registry& registry()
{
    static Registry* r = new Registry;  // lives for the process
    return *r;
}

// Runs before CoCreateInstance takes the registry lock, because VtRegisterComClass takes that same
// non-recursive mutex.
void registerBuiltins()
{
    static std::once_flag once;
    std::call_once(once, [] { VtRegisterDomClasses(); });
}

}  // namespace

HRESULT CoInitialize(LPVOID pvReserved)
{
    return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

HRESULT CoInitializeEx(LPVOID, DWORD dwCoInit)
{
    // Only the apartment bit counts; other flags are dropped before the models are compared.
    DWORD model = (dwCoInit & COINIT_APARTMENTTHREADED) ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED;
    // A nested call with the same model returns S_FALSE but still needs its own CoUninitialize. A
    // refused model change leaves count as it was, so it must not be matched by one.
    if (t_com.count > 0) {
        if (t_com.model != model)
            return RPC_E_CHANGED_MODE;
        ++t_com.count;
        return S_FALSE;
    }
    t_com.count = 1;
    t_com.model = model;
    return S_OK;
}

void CoUninitialize()
{
    if (t_com.count > 0)
        --t_com.count;
}

void VtRegisterComClass(REFCLSID rclsid, VtClassFactoryFn pfnCreate)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Registering a CLSID again replaces its factory, which keeps one entry per class.
    for (ClassEntry& e : r.classes) {
        if (e.clsid == rclsid) {
            e.create = pfnCreate;
            return;
        }
    }
    r.classes.push_back(ClassEntry{rclsid, pfnCreate});
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (t_com.count <= 0)
        return CO_E_NOTINITIALIZED;
    if (pUnkOuter != nullptr)
        return CLASS_E_NOAGGREGATION;
    if ((dwClsContext & CLSCTX_INPROC_SERVER) == 0)
        return REGDB_E_CLASSNOTREG;

    registerBuiltins();
    VtClassFactoryFn create = nullptr;
    {
        // The factory pointer is copied out and the lock released before the call, so a factory
        // can create or register other classes without deadlock.
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        for (const ClassEntry& e : r.classes)
            if (e.clsid == rclsid)
                create = e.create;
    }
    if (create == nullptr)
        return REGDB_E_CLASSNOTREG;
    HRESULT hr = create(riid, ppv);
    if (FAILED(hr))
        *ppv = nullptr;
    return hr;
}

LPVOID CoTaskMemAlloc(SIZE_T cb)
{
    // malloc(0) may return null, which would look like a failure, so zero becomes one byte.
    return std::malloc(cb ? cb : 1);
}

LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb)
{
    // A null pv allocates a new block; on failure the old block stays valid and still belongs to
    // the caller.
    return std::realloc(pv, cb ? cb : 1);
}

void CoTaskMemFree(LPVOID pv)
{
    std::free(pv);
}
