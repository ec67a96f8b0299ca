// comdef.h - the COM support classes: _com_error, _com_issue_error, _bstr_t
// and _variant_t.
//
// Narrow text crosses to and from UTF-16 through the ANSI code page (950), as
// the multi-byte module expects.
//
// _bstr_t shares one reference-counted copy of its BSTR between copies of
// the object (copying a _bstr_t is cheap); the narrow form is made on the
// first conversion to const char* and kept with it. Attach takes over a BSTR
// the caller owns; Detach hands it back (the _bstr_t is then empty).
//
// _variant_t is a VARIANT that clears itself on destruction. Failures inside
// either class (memory, a conversion that VariantChangeType refuses) throw
// _com_error through _com_issue_error.
#pragma once

#include <oleauto.h>

// ---------------------------------------------------------------------------

class VT_API _com_error {
public:
    explicit _com_error(HRESULT hr) noexcept : m_hr(hr) {}
    _com_error(const _com_error& that) noexcept : m_hr(that.m_hr) {}
    _com_error& operator=(const _com_error& that) noexcept
    {
        m_hr = that.m_hr;
        return *this;
    }
    virtual ~_com_error() {}

    HRESULT Error() const noexcept { return m_hr; }
    // The 16-bit error code of an HRESULT of the FACILITY_ITF range, else 0.
    WORD WCode() const noexcept;
    // The system's text for the HRESULT, e.g. "Type mismatch." for
    // DISP_E_TYPEMISMATCH, or "Unknown error 0x8000XXXX". Narrow text (ANSI);
    // the pointer stays valid for the life of this object.
    LPCTSTR ErrorMessage() const noexcept;

private:
    HRESULT m_hr;
    mutable char m_szMessage[96] = {0};
};

// Throws _com_error(hr). Everything in this header reports failures this way.
[[noreturn]] VT_API void _com_issue_error(HRESULT hr);

// ---------------------------------------------------------------------------
// Narrow text and BSTRs: what CString::AllocSysString and the CString(LPCWSTR)
// constructor do, for code that holds a char pointer.

// A new BSTR holding the text (len bytes, or up to its terminator when -1)
// converted from the ANSI code page; null for a null psz or when memory runs
// out. The caller frees it with SysFreeString.
VT_API BSTR VtAnsiToBstr(LPCSTR psz, int len = -1);

// The BSTR of a name that a reader asks for again and again (the attribute
// names of the task files, for every record), converted once and kept: the
// caller never frees it. Null for a name that is not kept (longer than 64
// bytes, or no room left near its slot) and on threads other than the first
// that asks (the table is used by one thread, without locks): the caller
// then converts the name itself. _com_error when memory runs out.
VT_API BSTR VtKeptNameBstr(LPCSTR pszName);

// ---------------------------------------------------------------------------

class VT_API _bstr_t {
public:
    _bstr_t() noexcept : m_data(nullptr) {}
    _bstr_t(const _bstr_t& s) noexcept;
    _bstr_t(_bstr_t&& s) noexcept : m_data(s.m_data) { s.m_data = nullptr; }
    // Narrow text in the ANSI code page.
    _bstr_t(const char* s);
    _bstr_t(const OLECHAR* s);
    // fCopy FALSE takes over bstr (it is freed with this object).
    _bstr_t(BSTR bstr, bool fCopy);
    ~_bstr_t() noexcept;

    _bstr_t& operator=(const _bstr_t& s) noexcept;
    _bstr_t& operator=(_bstr_t&& s) noexcept;
    _bstr_t& operator=(const char* s);
    _bstr_t& operator=(const OLECHAR* s);
    _bstr_t& operator+=(const _bstr_t& s);
    _bstr_t operator+(const _bstr_t& s) const;

    // The UTF-16 text; null when empty-by-default.
    operator const OLECHAR*() const noexcept;
    operator OLECHAR*() const noexcept;
    // The text in the ANSI code page; null when the object holds nothing.
    operator const char*() const;
    operator char*() const;

    bool operator!() const noexcept;
    bool operator==(const _bstr_t& s) const noexcept;
    bool operator!=(const _bstr_t& s) const noexcept { return !(*this == s); }

    // Characters of the BSTR.
    unsigned int length() const noexcept;
    // A new BSTR with a copy of the text, owned by the caller (fCopy) or the
    // held BSTR itself.
    BSTR copy(bool fCopy = true) const;
    BSTR GetBSTR();
    // Empties the object and gives the address of its BSTR, for out
    // parameters.
    BSTR* GetAddress();
    void Assign(BSTR s);
    void Attach(BSTR s);
    BSTR Detach() noexcept;

private:
    struct Data;
    Data* m_data;
    // A data block of our own (copy on write) before the BSTR is changed.
    void Unshare();
};

// ---------------------------------------------------------------------------

class VT_API _variant_t : public tagVARIANT {
public:
    _variant_t() noexcept { VariantInit(this); }
    _variant_t(const VARIANT& var);
    _variant_t(const VARIANT* pvar);
    _variant_t(const _variant_t& var);
    // fCopy false takes over the VARIANT's contents (it is left VT_EMPTY).
    _variant_t(VARIANT& var, bool fCopy);
    // VT_I2 or VT_BOOL.
    _variant_t(short s, VARTYPE vt = VT_I2);
    // VT_I4, VT_ERROR or VT_BOOL.
    _variant_t(long l, VARTYPE vt = VT_I4);
    _variant_t(int i, VARTYPE vt = VT_INT);
    _variant_t(unsigned long ul);
    _variant_t(unsigned int ui);
    _variant_t(float f);
    // VT_R8 or VT_DATE.
    _variant_t(double d, VARTYPE vt = VT_R8);
    _variant_t(bool b);
    _variant_t(const _bstr_t& s);
    _variant_t(const char* s);
    _variant_t(const OLECHAR* s);
    // Holds a reference: AddRef'd when fAddRef (the default).
    _variant_t(IUnknown* p, bool fAddRef = true);
    _variant_t(IDispatch* p, bool fAddRef = true);
    ~_variant_t() noexcept;

    _variant_t& operator=(const VARIANT& var);
    _variant_t& operator=(const _variant_t& var);
    _variant_t& operator=(long l);
    _variant_t& operator=(int i);
    _variant_t& operator=(double d);
    _variant_t& operator=(bool b);
    _variant_t& operator=(const _bstr_t& s);
    _variant_t& operator=(const char* s);
    _variant_t& operator=(const OLECHAR* s);

    // Converting extractors: VariantChangeType to the type, _com_error on
    // failure.
    operator short() const;
    operator long() const;
    operator int() const;
    operator unsigned long() const;
    operator double() const;
    operator bool() const;
    operator _bstr_t() const;

    void Clear();
    // Replaces the contents by varSrc's, which takes over ownership (varSrc
    // becomes VT_EMPTY).
    void Attach(VARIANT& varSrc);
    VARIANT Detach() noexcept;
    // Converts in place (or from pSrc, when given).
    void ChangeType(VARTYPE vartype, const _variant_t* pSrc = nullptr);
};
