// afxobj.h - CObject and run-time classes, exceptions, diagnostics.
//
// Run-time classes: every class declared with DECLARE_DYNAMIC (or
// DECLARE_DYNCREATE) has one static CRuntimeClass naming its base, so
// IsKindOf and DYNAMIC_DOWNCAST walk the chain; DYNCREATE classes can also be
// made from their CRuntimeClass.
//
// Exceptions are thrown as pointers, `throw new CXxxException`, and caught as
// pointers; the catcher calls e->Delete() (which frees heap-allocated
// exceptions and leaves static ones alone).
//
// How allocation failure surfaces:
//   - the platform's own allocations (CString buffers, the collections'
//     storage) throw CMemoryException* through AfxThrowMemoryException();
//   - plain operator new in any code throws std::bad_alloc, as C++ does;
//   - module code that must survive anything catches with catch (...).
//
// Diagnostics: ASSERT(f) and VERIFY(f) evaluate f in every build. When f is
// false they write "file(line): ASSERT failed: f" to standard error and go on;
// they never abort (the module is a guest in the host's process, and a release
// build of the original does not stop there either). Tests can read the
// number of failures from VtGetAssertFailureCount(). TRACE writes to standard
// error only when the environment variable VT_TRACE is set and not "0".
#pragma once

#include <windows.h>

#include <cstddef>

typedef UINT* PUINT;

class CObject;
class CArchive;
class CDumpContext;

struct VT_API CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;  // 0xFFFF for classes that are not serializable
    CObject* (*m_pfnCreateObject)();  // null unless DYNCREATE
    CRuntimeClass* m_pBaseClass;      // null for CObject

    // A new object of the class, or null if the class is not DYNCREATE.
    CObject* CreateObject();
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

class VT_API CObject {
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();

    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    BOOL IsSerializable() const;

    virtual void AssertValid() const {}
    virtual void Dump(CDumpContext&) const {}

    static const CRuntimeClass classCObject;

protected:
    CObject() {}

private:
    CObject(const CObject&) = delete;
    void operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) (const_cast<CRuntimeClass*>(&class_name::class##class_name))

#define DECLARE_DYNAMIC(class_name) \
public:                             \
    static const CRuntimeClass class##class_name; \
    virtual CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

#define VT_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                              \
    const CRuntimeClass class_name::class##class_name = {#class_name, (int)sizeof(class class_name), wSchema, \
                                                         pfnNew, RUNTIME_CLASS(base_class_name)};            \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    VT_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                     \
    CObject* class_name::CreateObject() { return new class_name; }          \
    VT_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)               \
    CObject* class_name::CreateObject() { return new class_name; }          \
    VT_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject)

// The object as a class_name*, or null when it is null or of another class.
VT_API CObject* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject);
#define DYNAMIC_DOWNCAST(class_name, object) \
    (static_cast<class_name*>(AfxDynamicDownCast(RUNTIME_CLASS(class_name), (CObject*)(object))))
// As DYNAMIC_DOWNCAST, but a wrong class is a programming error: it is
// reported like a failed ASSERT and the result is null.
VT_API CObject* AfxStaticDownCast(CRuntimeClass* pClass, CObject* pObject);
#define STATIC_DOWNCAST(class_name, object) \
    (static_cast<class_name*>(AfxStaticDownCast(RUNTIME_CLASS(class_name), (CObject*)(object))))

// --- Diagnostics ---
VT_API void VtAssertFailed(const char* file, int line, const char* expr);
VT_API long VtGetAssertFailureCount();
VT_API BOOL VtTraceEnabled();
VT_API void VtTraceV_(const char* fmt, ...);

template <class... A>
inline void VtTrace(const char* fmt, const A&... a) {
    if (VtTraceEnabled()) VtTraceV_(fmt, VtVarArg(a)...);
}

#define ASSERT(f) ((f) ? (void)0 : VtAssertFailed(__FILE__, __LINE__, #f))
#define VERIFY(f) ASSERT(f)
#define ASSERT_VALID(p) \
    (((p) != nullptr) ? (p)->AssertValid() : VtAssertFailed(__FILE__, __LINE__, "ASSERT_VALID(" #p ")"))
#define ASSERT_KINDOF(class_name, object) ASSERT((object)->IsKindOf(RUNTIME_CLASS(class_name)))
#define TRACE(...) VtTrace(__VA_ARGS__)
#define TRACE0(s) VtTrace(s)
#define TRACE1(s, a) VtTrace(s, a)
#define TRACE2(s, a, b) VtTrace(s, a, b)
#define TRACE3(s, a, b, c) VtTrace(s, a, b, c)
#ifndef DEBUG_NEW
#define DEBUG_NEW new
#endif

// --- Exceptions ---
class VT_API CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    // bAutoDelete: the exception lives on the heap and Delete() frees it.
    explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}
    ~CException() override;

    // Frees the exception if it was allocated with new; call it in the catch
    // block instead of delete.
    void Delete();
    // Copies a description into lpszError (at most nMaxError bytes with the
    // terminator); FALSE when there is no text.
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr);

    BOOL m_bAutoDelete;
};

// An exception with a fixed message text.
class VT_API CSimpleException : public CException {
    DECLARE_DYNAMIC(CSimpleException)
public:
    explicit CSimpleException(BOOL bAutoDelete = TRUE, LPCSTR pszMessage = nullptr);
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) override;

protected:
    LPCSTR m_pszMessage;
};

class VT_API CMemoryException : public CSimpleException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    explicit CMemoryException(BOOL bAutoDelete = TRUE);
};

class VT_API CNotSupportedException : public CSimpleException {
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    explicit CNotSupportedException(BOOL bAutoDelete = TRUE);
};

class VT_API CInvalidArgException : public CSimpleException {
    DECLARE_DYNAMIC(CInvalidArgException)
public:
    explicit CInvalidArgException(BOOL bAutoDelete = TRUE);
};

// Throw a CXxxException*. The memory exception is a static object (there
// may be no memory to allocate one); Delete() leaves it alone.
[[noreturn]] VT_API void AfxThrowMemoryException();
[[noreturn]] VT_API void AfxThrowNotSupportedException();
[[noreturn]] VT_API void AfxThrowInvalidArgException();
