// objbase.h - COM basics of the platform layer: HRESULT codes, GUIDs,
// IUnknown, per-thread COM initialisation and CoCreateInstance.
//
// COM here is in-process only. The classes that CoCreateInstance can make
// are the XML DOM documents (msxml2.h); every object is reference counted
// through IUnknown and frees itself when its last reference is released.
//
// Threads: CoInitialize / CoInitializeEx / CoUninitialize keep a count per
// thread. CoCreateInstance fails with CO_E_NOTINITIALIZED on a thread that
// has not initialised COM, as on Windows; objects themselves may be used from
// any thread that the caller serialises (the module uses one thread only).
#pragma once

#include <windows.h>

#ifndef STDMETHODCALLTYPE
#define STDMETHODCALLTYPE
#endif
#ifndef STDAPI
#define STDAPI extern VT_API HRESULT
#endif
#ifndef STDMETHOD
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#endif
#ifndef STDMETHODIMP
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#endif
#ifndef PURE
#define PURE = 0
#endif

typedef LONG SCODE;

// ---------------------------------------------------------------------------
// HRESULT codes (S_OK, S_FALSE, SUCCEEDED and FAILED are in windef.h).

#ifndef MAKE_HRESULT
#define MAKE_HRESULT(sev, fac, code) \
    ((HRESULT)(((unsigned long)(sev) << 31) | ((unsigned long)(fac) << 16) | ((unsigned long)(code))))
#endif
#ifndef HRESULT_CODE
#define HRESULT_CODE(hr) ((hr) & 0xFFFF)
#define HRESULT_FACILITY(hr) (((hr) >> 16) & 0x1FFF)
#define HRESULT_SEVERITY(hr) (((hr) >> 31) & 0x1)
#endif
#ifndef FACILITY_WIN32
#define FACILITY_NULL 0
#define FACILITY_RPC 1
#define FACILITY_DISPATCH 2
#define FACILITY_ITF 4
#define FACILITY_WIN32 7
#endif
#ifndef HRESULT_FROM_WIN32
#define HRESULT_FROM_WIN32(x) \
    ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x) & 0x0000FFFF) | (FACILITY_WIN32 << 16) | 0x80000000)))
#endif

#ifndef E_UNEXPECTED
#define E_UNEXPECTED ((HRESULT)0x8000FFFF)
#endif
#ifndef E_NOTIMPL
#define E_NOTIMPL ((HRESULT)0x80004001)
#endif
#ifndef E_OUTOFMEMORY
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG ((HRESULT)0x80070057)
#endif
#ifndef E_NOINTERFACE
#define E_NOINTERFACE ((HRESULT)0x80004002)
#endif
#ifndef E_POINTER
#define E_POINTER ((HRESULT)0x80004003)
#endif
#ifndef E_HANDLE
#define E_HANDLE ((HRESULT)0x80070006)
#endif
#ifndef E_ABORT
#define E_ABORT ((HRESULT)0x80004004)
#endif
#ifndef E_FAIL
#define E_FAIL ((HRESULT)0x80004005)
#endif
#ifndef E_ACCESSDENIED
#define E_ACCESSDENIED ((HRESULT)0x80070005)
#endif
#ifndef CO_E_NOTINITIALIZED
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0)
#endif
#ifndef REGDB_E_CLASSNOTREG
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)
#endif
#ifndef CLASS_E_NOAGGREGATION
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110)
#endif
#ifndef RPC_E_CHANGED_MODE
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106)
#endif

// ---------------------------------------------------------------------------
// GUIDs. DEFINE_GUID makes a constant usable in every translation unit (an
// inline variable), so no INITGUID dance is needed.

typedef struct _GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID;

typedef GUID IID;
typedef GUID CLSID;
typedef GUID* LPGUID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}

constexpr bool IsEqualGUID(REFGUID a, REFGUID b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)
constexpr bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
constexpr bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }

DEFINE_GUID(GUID_NULL, 0x00000000, 0x0000, 0x0000, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00);
DEFINE_GUID(IID_IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IDispatch, 0x00020400, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

// ---------------------------------------------------------------------------
// IUnknown: reference counting and interface discovery. Objects are
// destroyed by their own Release, never through an interface pointer.

struct IUnknown {
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) PURE;
    STDMETHOD_(ULONG, AddRef)() PURE;
    STDMETHOD_(ULONG, Release)() PURE;
};
typedef IUnknown* LPUNKNOWN;

// Automation's late binding is not provided: IDispatch is here as the base
// of the automation-compatible interfaces (the DOM) and as VT_DISPATCH's
// type, with IUnknown's methods only.
struct IDispatch : public IUnknown {
};
typedef IDispatch* LPDISPATCH;

// ---------------------------------------------------------------------------
// Initialisation, per thread and counted: the first call on a thread gives
// S_OK, further calls S_FALSE, and each needs its CoUninitialize.

typedef enum tagCOINIT {
    COINIT_MULTITHREADED = 0x0,
    COINIT_APARTMENTTHREADED = 0x2,
    COINIT_DISABLE_OLE1DDE = 0x4,
    COINIT_SPEED_OVER_MEMORY = 0x8
} COINIT;

// CoInitializeEx with COINIT_APARTMENTTHREADED.
VT_API HRESULT CoInitialize(LPVOID pvReserved);
// RPC_E_CHANGED_MODE when the thread is already initialised with the other
// threading model (the call then needs no CoUninitialize).
VT_API HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
VT_API void CoUninitialize();

// ---------------------------------------------------------------------------
// Object creation.

typedef enum tagCLSCTX {
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_REMOTE_SERVER = 0x10
} CLSCTX;
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

// Creates an object of a registered class and asks it for riid. Every class
// here is an in-process server, so the context must include
// CLSCTX_INPROC_SERVER. Results: S_OK with *ppv holding one reference;
// E_POINTER (ppv null), CO_E_NOTINITIALIZED (this thread has not initialised
// COM), CLASS_E_NOAGGREGATION (an outer object was given),
// REGDB_E_CLASSNOTREG (unknown class or no in-process context),
// E_NOINTERFACE (the class does not have riid) or E_OUTOFMEMORY, each with
// *ppv null.
VT_API HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                                LPVOID* ppv);

// The task allocator: CoTaskMemAlloc'd blocks are freed with CoTaskMemFree.
VT_API LPVOID CoTaskMemAlloc(SIZE_T cb);
VT_API LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
VT_API void CoTaskMemFree(LPVOID pv);

// How the platform registers a class: a factory that makes one object with
// one reference and asks it for riid. Used by the DOM to register its
// document classes; not something the module calls.
typedef HRESULT (*VtClassFactoryFn)(REFIID riid, void** ppv);
VT_API void VtRegisterComClass(REFCLSID rclsid, VtClassFactoryFn pfnCreate);

#include <oleauto.h>
