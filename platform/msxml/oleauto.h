// oleauto.h - OLE Automation data of the platform layer: BSTR, VARIANT and
// the conversions between VARIANT types.
//
// BSTR: a UTF-16 string preceded by its length in bytes (a 32-bit count
// stored just before the first character) and followed by a terminating
// zero character. A BSTR may hold zero characters inside; the length prefix,
// not the terminator, gives its size. A null BSTR means the empty string to
// every function here. Only the Sys* functions allocate and free BSTRs.
//
// VARIANT: a tagged value. VariantClear frees what the VARIANT owns (its
// BSTR, the reference of its interface pointer) and leaves it VT_EMPTY;
// VariantCopy makes an independent copy. VariantChangeType converts between
// the scalar types and BSTR with the OLE Automation rules:
//   - text to number: blanks around the number, an optional sign (or
//     parentheses for a negative value), digits with optional thousands
//     separators ",", an optional fraction "." and exponent "e"/"E", or the
//     hexadecimal / octal forms "&H1F" / "&O17". A fraction is rounded to
//     the nearest integer, halves to even. Anything else, the empty string
//     included, gives DISP_E_TYPEMISMATCH; a value outside the target type
//     gives DISP_E_OVERFLOW.
//   - text to VT_BOOL: "True" / "False" (any letter case) or a number
//     (non-zero is VARIANT_TRUE).
//   - number to text: decimal, reals with up to 15 significant digits;
//     VT_BOOL to text gives "-1" / "0", or "True" / "False" with
//     VARIANT_ALPHABOOL.
//   - VT_EMPTY converts to 0, "" or VARIANT_FALSE; VT_NULL converts to
//     nothing but VT_NULL (DISP_E_TYPEMISMATCH); interface pointers convert
//     only to VT_UNKNOWN / VT_DISPATCH by QueryInterface;
//   - VT_CY, VT_DATE, VT_DECIMAL, arrays and by-reference values are not
//     converted (DISP_E_BADVARTYPE).
// The source and destination may be the same VARIANT. On failure the
// destination is left as it was.
#pragma once

#include <objbase.h>

typedef OLECHAR* BSTR;
typedef BSTR* LPBSTR;
typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
typedef double DATE;

#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

#ifndef DISP_E_BADVARTYPE
#define DISP_E_BADVARTYPE ((HRESULT)0x80020008)
#endif
#ifndef DISP_E_TYPEMISMATCH
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005)
#endif
#ifndef DISP_E_OVERFLOW
#define DISP_E_OVERFLOW ((HRESULT)0x8002000A)
#endif
#ifndef DISP_E_MEMBERNOTFOUND
#define DISP_E_MEMBERNOTFOUND ((HRESULT)0x80020003)
#endif

enum VARENUM {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0xFFF
};

// VariantChangeType flags.
#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02
#define VARIANT_NOUSEROVERRIDE 0x04
#define VARIANT_LOCALBOOL 0x10

// One flat union instead of the nested one of the Windows headers: the
// members are reached by the same names (v.vt, v.lVal, v.bstrVal, ...) and
// through the V_ accessors below. Arrays (VT_ARRAY) and by-reference values
// are not supported by the conversions.
typedef struct tagVARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        ULONGLONG ullVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        INT intVal;
        UINT uintVal;
        void* byref;
    };
} VARIANT, VARIANTARG;
typedef VARIANT* LPVARIANT;
typedef VARIANT* LPVARIANTARG;

#define V_VT(X) ((X)->vt)
#define V_ISBYREF(X) (V_VT(X) & VT_BYREF)
#define V_ISARRAY(X) (V_VT(X) & VT_ARRAY)
#define V_UI1(X) ((X)->bVal)
#define V_I1(X) ((X)->cVal)
#define V_I2(X) ((X)->iVal)
#define V_UI2(X) ((X)->uiVal)
#define V_I4(X) ((X)->lVal)
#define V_UI4(X) ((X)->ulVal)
#define V_I8(X) ((X)->llVal)
#define V_UI8(X) ((X)->ullVal)
#define V_INT(X) ((X)->intVal)
#define V_UINT(X) ((X)->uintVal)
#define V_R4(X) ((X)->fltVal)
#define V_R8(X) ((X)->dblVal)
#define V_DATE(X) ((X)->date)
#define V_BOOL(X) ((X)->boolVal)
#define V_ERROR(X) ((X)->scode)
#define V_BSTR(X) ((X)->bstrVal)
#define V_UNKNOWN(X) ((X)->punkVal)
#define V_DISPATCH(X) ((X)->pdispVal)
#define V_BYREF(X) ((X)->byref)

// ---------------------------------------------------------------------------
// BSTR. Every allocator returns null when the memory cannot be had.

// A copy of the zero-terminated psz; null for a null psz.
VT_API BSTR SysAllocString(const OLECHAR* psz);
// ui characters copied from pch (or zero-filled when pch is null).
VT_API BSTR SysAllocStringLen(const OLECHAR* pch, UINT ui);
// len bytes copied from psz (or zero-filled when psz is null); the BSTR's
// length is len bytes, which may be odd.
VT_API BSTR SysAllocStringByteLen(LPCSTR psz, UINT len);
VT_API void SysFreeString(BSTR bstr);
// Characters and bytes in the BSTR (0 for null).
VT_API UINT SysStringLen(BSTR bstr);
VT_API UINT SysStringByteLen(BSTR bstr);
// Replace *pbstr by a copy of psz (freeing the old one). FALSE, with *pbstr
// unchanged, when the memory cannot be had.
VT_API INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
VT_API INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len);

// ---------------------------------------------------------------------------
// VARIANT.

VT_API void VariantInit(VARIANTARG* pvarg);
// S_OK; DISP_E_BADVARTYPE for a type that is not a VARIANT type (the
// VARIANT is then left alone); E_INVALIDARG for a null pointer.
VT_API HRESULT VariantClear(VARIANTARG* pvarg);
VT_API HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
VT_API HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);
// The locale is ignored: conversions always use "." and "," as on an
// English or Traditional Chinese system.
typedef DWORD LCID;
VT_API HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags,
                                   VARTYPE vt);
