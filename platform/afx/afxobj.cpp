// afxobj.cpp - CObject, run-time classes, exceptions and diagnostics.
#include "afxobj.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// --- Run-time classes ---

CObject* CRuntimeClass::CreateObject() {
    // Classes set up with IMPLEMENT_DYNAMIC have a null maker, so asking for an object of one is
    // reported and gives null rather than an exception.
    if (m_pfnCreateObject == nullptr) {
        std::fprintf(stderr, "CRuntimeClass::CreateObject: %s is not DYNCREATE\n",
                     m_lpszClassName ? m_lpszClassName : "?");
        return nullptr;
    }
    // The makers that IMPLEMENT_DYNCREATE writes use plain new. A bad_alloc from one becomes the
    // CMemoryException* that callers of the class library catch; other exceptions pass through
    // unchanged.
    try {
        return m_pfnCreateObject();
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    // The walk starts at this class itself, so a class counts as derived from itself.
    // CMemoryException, for example, passes CSimpleException and CException before it reaches
    // CObject. A null pBaseClass gives FALSE, because the loop ends before null is compared.
    for (const CRuntimeClass* p = this; p != nullptr; p = p->m_pBaseClass)
        if (p == pBaseClass) return TRUE;
    return FALSE;
}

// The root of the chain: its null base pointer is what ends the walk in IsDerivedFrom.
const CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

CObject::~CObject() = default;

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

CObject* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject) {
    return (pObject != nullptr && pObject->IsKindOf(pClass)) ? pObject : nullptr;
}

CObject* AfxStaticDownCast(CRuntimeClass* pClass, CObject* pObject) {
    if (pObject == nullptr) return nullptr;
    // A null object is no error and returned earlier; only a live object of the wrong class is
    // counted as a failure.
    if (!pObject->IsKindOf(pClass)) {
        VtAssertFailed(__FILE__, __LINE__, "STATIC_DOWNCAST to a class the object is not");
        return nullptr;
    }
    return pObject;
}

// --- Diagnostics ---

namespace {
std::atomic<long> g_assertFailures{0};
}

void VtAssertFailed(const char* file, int line, const char* expr) {
    g_assertFailures.fetch_add(1, std::memory_order_relaxed);
    std::fprintf(stderr, "%s(%d): ASSERT failed: %s\n", file ? file : "?", line, expr ? expr : "?");
}

long VtGetAssertFailureCount() { return g_assertFailures.load(std::memory_order_relaxed); }

BOOL VtTraceEnabled() {
    // The variable is read once, on the first call, so changing it later has no effect. Unset,
    // empty and "0" mean off.
    static const bool enabled = [] {
        const char* v = std::getenv("VT_TRACE");
        return v != nullptr && *v != 0 && std::strcmp(v, "0") != 0;
    }();
    return enabled ? TRUE : FALSE;
}

void VtTraceV_(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
}

// --- Exceptions ---

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)

CException::~CException() = default;

void CException::Delete() {
    // After this call the pointer may be dangling, so the catcher must not touch the exception
    // again.
    if (m_bAutoDelete > 0) delete this;
}

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
    // There is no text at this level, but both outputs are still cleared so that a caller ignoring
    // the result reads defined values.
    if (pnHelpContext) *pnHelpContext = 0;
    if (lpszError && nMaxError) *lpszError = 0;
    return FALSE;
}

// Only the pointer is kept, so the text must outlive the exception, as the string literals passed
// below do.
CSimpleException::CSimpleException(BOOL bAutoDelete, LPCSTR pszMessage)
    : CException(bAutoDelete), m_pszMessage(pszMessage) {}

BOOL CSimpleException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
    if (pnHelpContext) *pnHelpContext = 0;
    if (lpszError == nullptr || nMaxError == 0) return FALSE;
    if (m_pszMessage == nullptr) {
        *lpszError = 0;
        return FALSE;
    }
    // strncpy adds no terminator when the text fills the space, hence the explicit zero. With
    // nMaxError 4, "Out of memory." becomes "Out".
    std::strncpy(lpszError, m_pszMessage, nMaxError - 1);
    lpszError[nMaxError - 1] = 0;
    return TRUE;
}

CMemoryException::CMemoryException(BOOL bAutoDelete) : CSimpleException(bAutoDelete, "Out of memory.") {}
CNotSupportedException::CNotSupportedException(BOOL bAutoDelete)
    : CSimpleException(bAutoDelete, "An unsupported operation was attempted.") {}
CInvalidArgException::CInvalidArgException(BOOL bAutoDelete)
    : CSimpleException(bAutoDelete, "Encountered an improper argument.") {}

void AfxThrowMemoryException() {
    // Static: throwing must not need memory. Delete() leaves it alone.
    static CMemoryException s_memoryException(FALSE);
    throw &s_memoryException;
}

void AfxThrowNotSupportedException() { throw new CNotSupportedException; }

void AfxThrowInvalidArgException() { throw new CInvalidArgException; }
