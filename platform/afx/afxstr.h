// afxstr.h - CString: the multi-byte string of the class library.
//
// Layout: a CString is exactly one pointer, m_pchData, pointing at the
// characters of a buffer allocated by the platform library:
//
//     [ CStringData: nRefs | nDataLength | nAllocLength ][ chars ... '\0' ]
//                                                           ^ m_pchData
//
// Copies share the buffer and bump nRefs; any change first makes the buffer
// private (copy on write). Every empty string points at one static empty
// buffer that is never freed. A buffer given out by GetBuffer / LockBuffer is
// private (nRefs = -1 while locked) until ReleaseBuffer / UnlockBuffer, so a
// copy made meanwhile gets its own characters.
//
// The text is code page 950 bytes. Lengths and indexes count bytes, as in
// the original; every search, replace, remove, trim, case change and reverse
// walks characters, so it never matches or splits the trail byte of a
// double-byte character (許 is B3 5C: Find('\\') does not find it).
//
// Buffers are allocated and freed inside the platform library, so a string
// made in one module can be freed in another. Allocation failure throws
// CMemoryException* (AfxThrowMemoryException).
//
// Format / AppendFormat follow printf. They are templates so that CString
// arguments to %s arrive as their characters (a class object passed straight
// through "..." would arrive as the address of a temporary copy on this ABI).
// FormatV takes a va_list as it is: a function of one's own with "..." must
// be called with (LPCTSTR)str, not str, for the same reason.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdarg>
#include <cstddef>

#include "afxobj.h"

// The characters of the empty buffer every empty CString points at.
namespace vt {
VT_API extern char* const g_pchEmptyString;
}

struct CStringData {
    std::atomic<long> nRefs;  // -1: locked (private to its one string), or the static empty buffer
    int nDataLength;          // bytes, without the terminator
    int nAllocLength;         // bytes available, without the terminator
    char* data() { return reinterpret_cast<char*>(this + 1); }
};

class VT_API CString {
public:
    // --- Construction ---
    CString();
    CString(const CString& stringSrc);
    CString(CString&& stringSrc) noexcept;
    CString(TCHAR ch, int nRepeat = 1);
    // A MAKEINTRESOURCE value loads that string from the current module's
    // string table.
    CString(LPCSTR lpsz);
    CString(LPCSTR lpch, int nLength);
    // Converted through the ANSI code page.
    CString(LPCWSTR lpsz);
    CString(LPCWSTR lpch, int nLength);
    CString(const unsigned char* psz);
    CString(std::nullptr_t);
    // Inline for the empty string, which holds no buffer: a record of
    // many texts, most of them empty, is destroyed without a call for each.
    ~CString() {
        if (m_pchData != vt::g_pchEmptyString) Release();
    }

    // --- Attributes and element access ---
    int GetLength() const { return GetData()->nDataLength; }
    BOOL IsEmpty() const { return GetData()->nDataLength == 0; }
    void Empty();
    TCHAR GetAt(int nIndex) const;
    TCHAR operator[](int nIndex) const { return GetAt(nIndex); }
    TCHAR operator[](unsigned int nIndex) const { return GetAt(static_cast<int>(nIndex)); }
    TCHAR operator[](long nIndex) const { return GetAt(static_cast<int>(nIndex)); }
    TCHAR operator[](unsigned long nIndex) const { return GetAt(static_cast<int>(nIndex)); }
    void SetAt(int nIndex, TCHAR ch);
    operator LPCTSTR() const { return m_pchData; }

    // --- Assignment and concatenation ---
    const CString& operator=(const CString& stringSrc);
    const CString& operator=(CString&& stringSrc) noexcept;
    const CString& operator=(TCHAR ch);
    const CString& operator=(LPCSTR lpsz);
    const CString& operator=(LPCWSTR lpsz);
    const CString& operator=(const unsigned char* psz);
    const CString& operator=(std::nullptr_t);

    const CString& operator+=(const CString& string);
    const CString& operator+=(TCHAR ch);
    const CString& operator+=(LPCTSTR lpsz);

    friend VT_API CString operator+(const CString& string1, const CString& string2);
    friend VT_API CString operator+(const CString& string, TCHAR ch);
    friend VT_API CString operator+(TCHAR ch, const CString& string);
    friend VT_API CString operator+(const CString& string, LPCTSTR lpsz);
    friend VT_API CString operator+(LPCTSTR lpsz, const CString& string);

    // --- Comparison ---
    // Compare: _mbscmp; CompareNoCase: _mbsicmp (ASCII letters fold).
    // Collate / CollateNoCase: the code-point order of code page 950.
    int Compare(LPCTSTR lpsz) const;
    int CompareNoCase(LPCTSTR lpsz) const;
    int Collate(LPCTSTR lpsz) const;
    int CollateNoCase(LPCTSTR lpsz) const;

    // --- Extraction (byte positions, clamped to the string as the original does) ---
    CString Mid(int nFirst, int nCount) const;
    CString Mid(int nFirst) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    // The leading run of characters that are (are not) in the set.
    CString SpanIncluding(LPCTSTR lpszCharSet) const;
    CString SpanExcluding(LPCTSTR lpszCharSet) const;

    // --- Changing in place (character by character) ---
    void MakeUpper();
    void MakeLower();
    void MakeReverse();
    // Each returns the number of replacements / removals.
    int Replace(TCHAR chOld, TCHAR chNew);
    int Replace(LPCTSTR lpszOld, LPCTSTR lpszNew);
    int Remove(TCHAR chRemove);
    // Each returns the new length.
    int Insert(int nIndex, TCHAR ch);
    int Insert(int nIndex, LPCTSTR pstr);
    int Delete(int nIndex, int nCount = 1);

    // Whitespace, one character, or any character of a set.
    void TrimRight();
    void TrimRight(TCHAR chTarget);
    void TrimRight(LPCTSTR lpszTargets);
    void TrimLeft();
    void TrimLeft(TCHAR chTarget);
    void TrimLeft(LPCTSTR lpszTargets);

    // --- Searching: byte index of the match, or -1 ---
    int Find(TCHAR ch) const;
    int Find(LPCTSTR lpszSub) const;
    int Find(TCHAR ch, int nStart) const;
    int Find(LPCTSTR lpszSub, int nStart) const;
    int ReverseFind(TCHAR ch) const;
    int FindOneOf(LPCTSTR lpszCharSet) const;

    // --- Formatting ---
    template <class... A>
    void Format(LPCTSTR lpszFormat, const A&... args) { FormatVarArgs_(lpszFormat, VtVarArg(args)...); }
    template <class... A>
    void Format(UINT nFormatID, const A&... args) {
        CString strFormat;
        strFormat.LoadString(nFormatID);
        FormatVarArgs_(strFormat, VtVarArg(args)...);
    }
    template <class... A>
    void AppendFormat(LPCTSTR lpszFormat, const A&... args) { AppendFormatVarArgs_(lpszFormat, VtVarArg(args)...); }
    void FormatV(LPCTSTR lpszFormat, va_list argList);
    void AppendFormatV(LPCTSTR lpszFormat, va_list argList);

    // Loads string nID of the current module's string table; FALSE (and the
    // string empty) when there is none.
    BOOL LoadString(UINT nID);

    // --- Raw buffer access ---
    // A private buffer of at least nMinBufLength bytes plus the terminator;
    // call ReleaseBuffer before using other members.
    LPTSTR GetBuffer(int nMinBufLength);
    // nNewLength -1: the length is up to the first zero byte.
    void ReleaseBuffer(int nNewLength = -1);
    LPTSTR GetBufferSetLength(int nNewLength);
    void FreeExtra();
    LPTSTR LockBuffer();
    void UnlockBuffer();
    int GetAllocLength() const { return GetData()->nAllocLength; }

    // Internal: the header of the buffer.
    CStringData* GetData() const { return reinterpret_cast<CStringData*>(m_pchData) - 1; }

    // Implementation of the templates above: C varargs with plain values.
    void FormatVarArgs_(LPCTSTR lpszFormat, ...);
    void AppendFormatVarArgs_(LPCTSTR lpszFormat, ...);

private:
    friend class CStringShares;
    LPTSTR m_pchData;

    void Init();
    void AllocBuffer(int nLen);
    void Release();
    void CopyBeforeWrite();
    void AllocBeforeWrite(int nLen);
    void AssignCopy(int nSrcLen, LPCTSTR lpszSrcData);
    void ConcatCopy(int nSrc1Len, LPCTSTR lpszSrc1Data, int nSrc2Len, LPCTSTR lpszSrc2Data);
    void ConcatInPlace(int nSrcLen, LPCTSTR lpszSrcData);
    void AssignWide(LPCWSTR lpsz, int nLength);
};

static_assert(sizeof(CString) == sizeof(void*), "CString is one pointer to its characters");

// Copies of a string that many strings are to share, for less than one
// atomic change of the buffer's count each: the shares of a buffer are
// counted in ahead, a few and then more at a time, handed out one by one,
// and those left over go back when the object turns to another buffer or
// goes away. A string made this way is an ordinary copy. One thread uses an
// object at a time.
class VT_API CStringShares {
public:
    CStringShares() = default;
    ~CStringShares() { GiveBack(); }
    CStringShares(CStringShares&& other) noexcept
        : m_pData(other.m_pData), m_nLeft(other.m_nLeft), m_nNextTake(other.m_nNextTake) {
        other.m_pData = nullptr;
        other.m_nLeft = 0;
    }

    // *pStr = str.
    void Share(const CString& str, CString* pStr);
    // The shares not handed out go back (a buffer that no string holds any
    // longer is freed).
    void GiveBack();

private:
    CStringData* m_pData = nullptr;
    long m_nLeft = 0;      // shares of m_pData counted in and not yet handed out
    long m_nNextTake = 1;  // how many the next counting in takes

    CStringShares(const CStringShares&) = delete;
    CStringShares& operator=(const CStringShares&) = delete;
};

// A CString handed to a printf-style call of the platform passes its characters.
inline LPCTSTR VtVarArg(const CString& s) { return static_cast<LPCTSTR>(s); }

// --- Comparison operators (Compare, i.e. _mbscmp) ---
VT_API bool operator==(const CString& s1, const CString& s2);
VT_API bool operator==(const CString& s1, LPCTSTR s2);
VT_API bool operator==(LPCTSTR s1, const CString& s2);
VT_API bool operator!=(const CString& s1, const CString& s2);
VT_API bool operator!=(const CString& s1, LPCTSTR s2);
VT_API bool operator!=(LPCTSTR s1, const CString& s2);
VT_API bool operator<(const CString& s1, const CString& s2);
VT_API bool operator<(const CString& s1, LPCTSTR s2);
VT_API bool operator<(LPCTSTR s1, const CString& s2);
VT_API bool operator>(const CString& s1, const CString& s2);
VT_API bool operator>(const CString& s1, LPCTSTR s2);
VT_API bool operator>(LPCTSTR s1, const CString& s2);
VT_API bool operator<=(const CString& s1, const CString& s2);
VT_API bool operator<=(const CString& s1, LPCTSTR s2);
VT_API bool operator<=(LPCTSTR s1, const CString& s2);
VT_API bool operator>=(const CString& s1, const CString& s2);
VT_API bool operator>=(const CString& s1, LPCTSTR s2);
VT_API bool operator>=(LPCTSTR s1, const CString& s2);

// The empty string every empty CString shares.
VT_API const CString& AfxGetEmptyString();
#define afxEmptyString AfxGetEmptyString()

// Extract one part of a separated list (the original's AfxExtractSubString).
VT_API BOOL AfxExtractSubString(CString& rString, LPCTSTR lpszFullString, int iSubString, TCHAR chSep = '\n');
