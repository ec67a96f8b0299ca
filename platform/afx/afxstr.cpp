// afxstr.cpp - CString.
//
// Index
//   buffer management   AllocBuffer, Release, CopyBeforeWrite, AllocBeforeWrite,
//                       AssignCopy, ConcatCopy, ConcatInPlace
//   construction and assignment, concatenation, comparison
//   extraction (Mid, Left, Right, Span*), changes (case, reverse, Replace,
//   Remove, Insert, Delete, Trim*), searches (Find, ReverseFind, FindOneOf)
//   Format / FormatV, LoadString, raw buffer access
//
// Ownership: a buffer belongs to the CStrings that point at it; nRefs counts
// them. nRefs is -1 for a buffer that is locked (GetBuffer / LockBuffer) and
// so belongs to one string alone, and for the static empty buffer, which is
// never freed. Buffers come from malloc inside this library and go back to
// free (or to this library's free lists of small buffers, see NewData) here,
// whichever module the CString object lives in.
#include "afxstr.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "vt_blockcache.h"


#include "afxstate.h"
#include "mbstring.h"
#include "winres.h"
#include "winnls.h"


namespace {

// The characters follow a real header, so GetData() also works on an empty string and reads length
// 0.
struct EmptyBuffer {
    CStringData header;
    char chars[sizeof(void*)];
};
// The count of -1 is also the mark of a locked buffer. Code that asks whether a string is locked
// must therefore compare with EmptyChars() first.
EmptyBuffer g_empty = {{{-1}, 0, 0}, {0}};
inline char* EmptyChars() { return g_empty.chars; }

inline bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
// Length of the character at p (1 or 2), as the mbstring routines count it.
inline int CharLen(const char* p) {
    // A lead byte right before the terminator counts as a single byte, so a walk by CharLen cannot
    // step over the end of the text.
    return (IsLead(static_cast<unsigned char>(*p)) && p[1] != 0) ? 2 : 1;
}
inline bool IsSpace(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// Null counts as empty text, which lets the operators below accept null pointers without a test of
// their own.
inline int SafeStrlen(LPCTSTR p) { return p == nullptr ? 0 : static_cast<int>(std::strlen(p)); }

// Reads the character at p as (lead << 8) | trail or one byte.
inline unsigned int CharAt(const char* p) {
    // The bytes are read unsigned so that values from 0x80 up are not sign-extended. The pair 0xB0
    // 0xA1 gives 0xB0A1.
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    return CharLen(p) == 2 ? (unsigned(u[0]) << 8) | u[1] : u[0];
}

// The set is walked by whole characters, so a trail byte in it cannot match a single-byte
// character of the same value.
bool InSet(unsigned int c, LPCTSTR set) {
    for (const char* p = set; *p; p += CharLen(p))
        if (CharAt(p) == c) return true;
    return false;
}

// Small buffers are recycled through the platform's block cache
// (vt_blockcache.h).

// The size of the block that holds a buffer of nAlloc characters.
inline size_t BlockSize(int nAlloc) {
    // The extra byte is for the terminator, which nAllocLength does not count.
    return vt::CachedBlockSize(sizeof(CStringData) + static_cast<size_t>(nAlloc) + 1);
}

CStringData* NewData(int nLen) {
    // The limit leaves room for the header and the terminator within INT_MAX. A negative length is
    // treated like a failed allocation.
    if (nLen < 0 || static_cast<size_t>(nLen) > size_t(INT_MAX) - sizeof(CStringData) - 1) AfxThrowMemoryException();
    size_t size = BlockSize(nLen);
    void* p = vt::TakeBlock(size);
    if (p == nullptr) AfxThrowMemoryException();
    CStringData* d = new (p) CStringData;
    // The new buffer starts with one owner and with its length equal to its capacity. Callers that
    // ask for spare room must set nDataLength themselves.
    d->nRefs.store(1, std::memory_order_relaxed);
    d->nDataLength = nLen;
    d->nAllocLength = nLen;
    d->data()[nLen] = 0;
    return d;
}

void FreeData(CStringData* d) {
    // The block size is worked out again from nAllocLength, so that field must keep the value
    // NewData gave it; otherwise the block would go back under the wrong size.
    size_t size = BlockSize(d->nAllocLength);
    d->~CStringData();
    vt::GiveBlock(d, size);
}

}  // namespace

char* const vt::g_pchEmptyString = g_empty.chars;

// --- Buffer management ---

void CString::Init() { m_pchData = EmptyChars(); }

// The old pointer is overwritten without being released, so the string must hold no buffer of its
// own when this is called. Length 0 takes the static empty buffer and allocates nothing.
void CString::AllocBuffer(int nLen) {
    if (nLen == 0) {
        Init();
        return;
    }
    m_pchData = NewData(nLen)->data();
}

void CString::Release() {
    if (m_pchData != EmptyChars()) {
        CStringData* d = GetData();
        // A buffer that this string alone holds (locked, or counted once) is
        // freed without the atomic decrement: no other string can take a
        // share of it meanwhile, since that would need this very string.
        long refs = d->nRefs.load(std::memory_order_acquire);
        if (refs < 0 || refs == 1 || d->nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) FreeData(d);
        // The string is left on the empty buffer, so it stays valid even if an allocation made
        // after Release throws.
        Init();
    }
}

void CString::CopyBeforeWrite() {
    CStringData* d = GetData();
    // A locked buffer has count -1 and is written in place, as is one with count 1. With a count
    // of 3, this string gets a copy with count 1 and the other two keep the old buffer. The copy
    // is cut to the text length, without the spare room.
    if (m_pchData != EmptyChars() && d->nRefs.load(std::memory_order_acquire) > 1) {
        CStringData* n = NewData(d->nDataLength);
        std::memcpy(n->data(), d->data(), static_cast<size_t>(d->nDataLength) + 1);
        Release();
        m_pchData = n->data();
    }
}

void CString::AllocBeforeWrite(int nLen) {
    CStringData* d = GetData();
    // The old text is lost when a new buffer is needed, and the string is empty if that allocation
    // fails. When the present buffer will do, its text and length stay as they were for the caller
    // to overwrite.
    if (m_pchData == EmptyChars() || d->nRefs.load(std::memory_order_acquire) > 1 || nLen > d->nAllocLength) {
        Release();
        AllocBuffer(nLen);
    }
}

void CString::AssignCopy(int nSrcLen, LPCTSTR lpszSrcData) {
    if (nSrcLen == 0) {
        Release();
        return;
    }
    // The source may lie inside this string's own (private) buffer.
    CStringData* d = GetData();
    if (m_pchData != EmptyChars() && d->nRefs.load(std::memory_order_acquire) <= 1 && nSrcLen <= d->nAllocLength) {
        // memmove, because the source may overlap the target when a string is assigned a part of
        // itself.
        std::memmove(m_pchData, lpszSrcData, static_cast<size_t>(nSrcLen));
    } else {
        // The new buffer is filled before the old one is released. The source may lie in the old
        // one, and if NewData throws, the string keeps its text.
        CStringData* n = NewData(nSrcLen);
        std::memcpy(n->data(), lpszSrcData, static_cast<size_t>(nSrcLen));
        Release();
        m_pchData = n->data();
    }
    GetData()->nDataLength = nSrcLen;
    m_pchData[nSrcLen] = 0;
}

void CString::ConcatCopy(int nSrc1Len, LPCTSTR lpszSrc1Data, int nSrc2Len, LPCTSTR lpszSrc2Data) {
    int nNewLen = nSrc1Len + nSrc2Len;
    if (nSrc2Len > INT_MAX - nSrc1Len) AfxThrowMemoryException();
    if (nNewLen == 0) return;
    CStringData* n = NewData(nNewLen);
    if (nSrc1Len) std::memcpy(n->data(), lpszSrc1Data, static_cast<size_t>(nSrc1Len));
    if (nSrc2Len) std::memcpy(n->data() + nSrc1Len, lpszSrc2Data, static_cast<size_t>(nSrc2Len));
    // Nothing is released here, so this is only for a string still on the empty buffer, like the
    // fresh locals in the operator+ functions.
    m_pchData = n->data();
}

void CString::ConcatInPlace(int nSrcLen, LPCTSTR lpszSrcData) {
    if (nSrcLen == 0) return;
    CStringData* d = GetData();
    int nOldLen = d->nDataLength;
    // Keeping the total within INT_MAX / 2 means that neither the sum nor the half added for
    // growth below can overflow an int.
    if (nSrcLen > INT_MAX / 2 - nOldLen) AfxThrowMemoryException();
    if (m_pchData == EmptyChars() || d->nRefs.load(std::memory_order_acquire) > 1 ||
        nOldLen + nSrcLen > d->nAllocLength) {
        // Grow geometrically so that appending in a loop stays linear.
        int nNewAlloc = nOldLen + nSrcLen;
        // Appending 1 character to a full buffer of 100 asks for max(101, 150) = 150, so the next
        // 49 single appends need no allocation. The first text put into an empty string gets
        // exactly its own size.
        if (m_pchData != EmptyChars() && nOldLen > 0) nNewAlloc = std::max(nNewAlloc, nOldLen + nOldLen / 2);
        CStringData* n = NewData(nNewAlloc);
        std::memcpy(n->data(), m_pchData, static_cast<size_t>(nOldLen));
        std::memcpy(n->data() + nOldLen, lpszSrcData, static_cast<size_t>(nSrcLen));  // source may be our old buffer
        // NewData set the length to the whole capacity, 150 in that example, so it is corrected to
        // the 101 characters in use.
        n->nDataLength = nOldLen + nSrcLen;
        n->data()[n->nDataLength] = 0;
        Release();
        m_pchData = n->data();
    } else {
        // The length was taken before the move, so appending a string to itself works: 5
        // characters at 0 to 4 are copied to 5 to 9, and only then is the terminator written.
        std::memmove(m_pchData + nOldLen, lpszSrcData, static_cast<size_t>(nSrcLen));
        d->nDataLength = nOldLen + nSrcLen;
        m_pchData[d->nDataLength] = 0;
    }
}

void CString::AssignWide(LPCWSTR lpsz, int nLength) {
    if (lpsz == nullptr || nLength == 0) {
        Release();
        return;
    }
    // The conversion is finished before the string is touched, so a failure leaves the old text.
    // Its C++ exceptions become the CMemoryException* that this class throws elsewhere.
    std::string ansi;
    try {
        ansi = VtUtf16ToAnsi(lpsz, nLength);
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    } catch (const std::length_error&) {
        AfxThrowMemoryException();
    }
    AssignCopy(static_cast<int>(ansi.size()), ansi.data());
}

// --- Construction ---

CString::CString() { Init(); }

CString::CString(const CString& stringSrc) {
    CStringData* d = stringSrc.GetData();
    // A counted buffer is shared by adding one to its count. A locked one is copied, since its
    // owner may still write through the raw pointer.
    if (stringSrc.m_pchData != EmptyChars() && d->nRefs.load(std::memory_order_acquire) >= 0) {
        d->nRefs.fetch_add(1, std::memory_order_relaxed);
        m_pchData = stringSrc.m_pchData;
    } else {
        Init();
        *this = static_cast<LPCTSTR>(stringSrc);
    }
}

// --- CStringShares ---

void CStringShares::Share(const CString& str, CString* pStr) {
    // Gives pStr the text of str like an assignment, but takes references in batches so that many
    // strings sharing one buffer need few atomic additions. The strings end up with ordinary
    // counts, and Release treats them like others.
    if (pStr->m_pchData == str.m_pchData) return;
    CStringData* d = str.GetData();
    bool mineLocked = pStr->m_pchData != EmptyChars() && pStr->GetData()->nRefs.load(std::memory_order_relaxed) < 0;
    // These cases cannot share: a locked target or source needs its own copy, and the empty buffer
    // is not counted.
    if (mineLocked || str.m_pchData == EmptyChars() || d->nRefs.load(std::memory_order_acquire) < 0) {
        *pStr = str;
        return;
    }
    // References taken in advance belong to one buffer, so the unused ones go back before another
    // buffer is served. The batch size then starts again at 1.
    if (d != m_pData) {
        GiveBack();
        m_pData = d;
        m_nNextTake = 1;
    }
    // Batches grow 1, 2, 4 and so on up to 1024: the first seven shares cost three additions, as 1
    // + 2 + 4 = 7.
    if (m_nLeft == 0) {
        // Taken from a string that holds the buffer: it cannot go meanwhile.
        d->nRefs.fetch_add(m_nNextTake, std::memory_order_relaxed);
        m_nLeft = m_nNextTake;
        if (m_nNextTake < 1024) m_nNextTake *= 2;
    }
    // One reference already counted passes to pStr, so the count itself does not change here.
    m_nLeft--;
    pStr->Release();
    pStr->m_pchData = str.m_pchData;
}

void CStringShares::GiveBack() {
    // The unused references are subtracted in one step. If they were all that was left, the
    // strings have gone already and the buffer is freed here. Until this runs the count is higher
    // than the number of strings, so even a sole owner copies before it writes.
    if (m_pData != nullptr && m_nLeft > 0 && m_pData->nRefs.fetch_sub(m_nLeft, std::memory_order_acq_rel) == m_nLeft)
        FreeData(m_pData);
    m_pData = nullptr;
    m_nLeft = 0;
}

CString::CString(CString&& stringSrc) noexcept {
    CStringData* d = stringSrc.GetData();
    if (stringSrc.m_pchData != EmptyChars() && d->nRefs.load(std::memory_order_relaxed) >= 0) {
        // The count stays the same, as one owner replaces another; the source must then be put on
        // the empty buffer so that it does not release the block.
        m_pchData = stringSrc.m_pchData;
        stringSrc.Init();
    } else {
        // A locked buffer stays with its string; copying may throw, so share nothing and copy.
        Init();
        // The constructor is noexcept, so a failed copy must not escape; the new string is then
        // empty.
        try {
            AssignCopy(stringSrc.GetLength(), stringSrc.m_pchData);
        } catch (...) {
            Init();
        }
    }
}

CString::CString(TCHAR ch, int nRepeat) {
    Init();
    if (nRepeat >= 1) {
        AllocBuffer(nRepeat);
        std::memset(m_pchData, ch, static_cast<size_t>(nRepeat));
    }
}

CString::CString(LPCSTR lpsz) {
    Init();
    // A pointer value below 0x10000 is a string resource number, as made by MAKEINTRESOURCE. Null
    // would pass that test too, so it is ruled out first.
    if (lpsz != nullptr && IS_INTRESOURCE(lpsz)) {
        LoadString(LOWORD(reinterpret_cast<ULONG_PTR>(lpsz)));
        return;
    }
    int n = SafeStrlen(lpsz);
    if (n) {
        AllocBuffer(n);
        std::memcpy(m_pchData, lpsz, static_cast<size_t>(n));
    }
}

CString::CString(LPCSTR lpch, int nLength) {
    Init();
    // Exactly nLength bytes are copied, zero bytes included, so the caller must have that many
    // readable.
    if (lpch != nullptr && nLength > 0) {
        AllocBuffer(nLength);
        std::memcpy(m_pchData, lpch, static_cast<size_t>(nLength));
    }
}

CString::CString(LPCWSTR lpsz) {
    Init();
    AssignWide(lpsz, -1);
}

CString::CString(LPCWSTR lpch, int nLength) {
    Init();
    // The test keeps out negative lengths, because AssignWide is given -1 to mean text up to its
    // terminator.
    if (nLength > 0) AssignWide(lpch, nLength);
}

CString::CString(const unsigned char* psz) : CString(reinterpret_cast<LPCSTR>(psz)) {}

// Without this overload a literal nullptr would be ambiguous between the pointer constructors.
CString::CString(std::nullptr_t) { Init(); }


// --- Attributes ---

void CString::Empty() { Release(); }

TCHAR CString::GetAt(int nIndex) const {
    // VtAssertFailed returns to its caller, so the function must leave by itself with a harmless
    // value.
    if (nIndex < 0 || nIndex > GetLength()) {
        VtAssertFailed(__FILE__, __LINE__, "CString::GetAt index out of range");
        return 0;
    }
    return m_pchData[nIndex];  // nIndex == length reads the terminator, as the original allows
}

void CString::SetAt(int nIndex, TCHAR ch) {
    // Unlike GetAt, the index of the terminator is refused, since writing there would break the
    // end of the text.
    if (nIndex < 0 || nIndex >= GetLength()) {
        VtAssertFailed(__FILE__, __LINE__, "CString::SetAt index out of range");
        return;
    }
    // Other strings may share the buffer and must not see the change.
    CopyBeforeWrite();
    m_pchData[nIndex] = ch;
}

// --- Assignment ---

const CString& CString::operator=(const CString& stringSrc) {
    if (m_pchData == stringSrc.m_pchData) return *this;
    CStringData* mine = GetData();
    CStringData* theirs = stringSrc.GetData();
    bool mineLocked = m_pchData != EmptyChars() && mine->nRefs.load(std::memory_order_relaxed) < 0;
    // Sharing needs a counted buffer in the source and an unlocked one here. Otherwise the text is
    // copied, into this string's own buffer if it fits.
    if (mineLocked || stringSrc.m_pchData == EmptyChars() || theirs->nRefs.load(std::memory_order_acquire) < 0) {
        AssignCopy(stringSrc.GetLength(), stringSrc.m_pchData);
    } else {
        theirs->nRefs.fetch_add(1, std::memory_order_relaxed);
        Release();
        m_pchData = stringSrc.m_pchData;
    }
    return *this;
}

const CString& CString::operator=(CString&& stringSrc) noexcept {
    // This covers both self-assignment and two strings that already share one buffer; in the
    // second case the source simply keeps its share.
    if (this == &stringSrc || m_pchData == stringSrc.m_pchData) return *this;
    bool mineLocked = m_pchData != EmptyChars() && GetData()->nRefs.load(std::memory_order_relaxed) < 0;
    bool theirsLocked =
        stringSrc.m_pchData != EmptyChars() && stringSrc.GetData()->nRefs.load(std::memory_order_relaxed) < 0;
    if (!mineLocked && !theirsLocked) {
        Release();
        m_pchData = stringSrc.m_pchData;
        stringSrc.Init();
        return *this;
    }
    // No exception may leave a noexcept function. AssignCopy allocates before it releases, so a
    // failed copy leaves this string with its old text.
    try {
        AssignCopy(stringSrc.GetLength(), stringSrc.m_pchData);
    } catch (...) {
    }
    return *this;
}

const CString& CString::operator=(TCHAR ch) {
    AssignCopy(1, &ch);
    return *this;
}

const CString& CString::operator=(LPCSTR lpsz) {
    if (lpsz != nullptr && IS_INTRESOURCE(lpsz)) {
        LoadString(LOWORD(reinterpret_cast<ULONG_PTR>(lpsz)));
        return *this;
    }
    AssignCopy(SafeStrlen(lpsz), lpsz);
    return *this;
}

const CString& CString::operator=(LPCWSTR lpsz) {
    AssignWide(lpsz, -1);
    return *this;
}

const CString& CString::operator=(const unsigned char* psz) { return *this = reinterpret_cast<LPCSTR>(psz); }

const CString& CString::operator=(std::nullptr_t) {
    Release();
    return *this;
}

// --- Concatenation ---

const CString& CString::operator+=(const CString& string) {
    ConcatInPlace(string.GetLength(), string.m_pchData);
    return *this;
}

const CString& CString::operator+=(TCHAR ch) {
    ConcatInPlace(1, &ch);
    return *this;
}

const CString& CString::operator+=(LPCTSTR lpsz) {
    ConcatInPlace(SafeStrlen(lpsz), lpsz);
    return *this;
}

CString operator+(const CString& string1, const CString& string2) {
    // ConcatCopy needs this fresh, empty string as its target, because it does not release what
    // the target holds.
    CString s;
    s.ConcatCopy(string1.GetLength(), string1, string2.GetLength(), string2);
    return s;
}

CString operator+(const CString& string, TCHAR ch) {
    CString s;
    s.ConcatCopy(string.GetLength(), string, 1, &ch);
    return s;
}

CString operator+(TCHAR ch, const CString& string) {
    CString s;
    s.ConcatCopy(1, &ch, string.GetLength(), string);
    return s;
}

CString operator+(const CString& string, LPCTSTR lpsz) {
    CString s;
    s.ConcatCopy(string.GetLength(), string, SafeStrlen(lpsz), lpsz);
    return s;
}

CString operator+(LPCTSTR lpsz, const CString& string) {
    CString s;
    s.ConcatCopy(SafeStrlen(lpsz), lpsz, string.GetLength(), string);
    return s;
}

// --- Comparison ---

int CString::Compare(LPCTSTR lpsz) const { return _mbscmp(m_pchData, lpsz ? lpsz : ""); }
// Null compares as empty text, as it does in the other three comparison methods.
int CString::CompareNoCase(LPCTSTR lpsz) const { return _mbsicmp(m_pchData, lpsz ? lpsz : ""); }
int CString::Collate(LPCTSTR lpsz) const { return _mbscoll(m_pchData, lpsz ? lpsz : ""); }
int CString::CollateNoCase(LPCTSTR lpsz) const { return _mbsicoll(m_pchData, lpsz ? lpsz : ""); }

bool operator==(const CString& s1, const CString& s2) {
    // The lengths are compared first, then the bytes, so zero bytes inside the text count. The
    // overloads that take an LPCTSTR go through Compare instead.
    return s1.GetLength() == s2.GetLength() && std::memcmp((LPCTSTR)s1, (LPCTSTR)s2, size_t(s1.GetLength())) == 0;
}
bool operator==(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) == 0; }
bool operator==(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) == 0; }
bool operator!=(const CString& s1, const CString& s2) { return !(s1 == s2); }
bool operator!=(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) != 0; }
bool operator!=(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) != 0; }
bool operator<(const CString& s1, const CString& s2) { return s1.Compare(s2) < 0; }
bool operator<(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) < 0; }
// With the plain text on the left, the comparison is made from the right operand and its sign is
// turned round.
bool operator<(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) > 0; }
bool operator>(const CString& s1, const CString& s2) { return s1.Compare(s2) > 0; }
bool operator>(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) > 0; }
bool operator>(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) < 0; }
bool operator<=(const CString& s1, const CString& s2) { return s1.Compare(s2) <= 0; }
bool operator<=(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) <= 0; }
bool operator<=(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) >= 0; }
bool operator>=(const CString& s1, const CString& s2) { return s1.Compare(s2) >= 0; }
bool operator>=(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) >= 0; }
bool operator>=(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) <= 0; }

// --- Extraction ---

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength() - (nFirst < 0 ? 0 : nFirst)); }

CString CString::Mid(int nFirst, int nCount) const {
    int nLen = GetLength();
    // Positions and counts are in bytes. The start is limited before the count so that nLen -
    // nFirst cannot be negative: with 5 characters, Mid(3, 10) gives the last 2 and Mid(9, 2)
    // gives an empty string.
    if (nFirst < 0) nFirst = 0;
    if (nCount < 0) nCount = 0;
    if (nFirst > nLen) nFirst = nLen;
    if (nCount > nLen - nFirst) nCount = nLen - nFirst;
    // The whole text is returned by copying the string object, which can share the buffer instead
    // of duplicating it.
    if (nFirst == 0 && nCount == nLen) return *this;
    return CString(m_pchData + nFirst, nCount);
}

CString CString::Left(int nCount) const {
    if (nCount < 0) nCount = 0;
    if (nCount >= GetLength()) return *this;
    return CString(m_pchData, nCount);
}

CString CString::Right(int nCount) const {
    if (nCount < 0) nCount = 0;
    int nLen = GetLength();
    if (nCount >= nLen) return *this;
    return CString(m_pchData + nLen - nCount, nCount);
}

CString CString::SpanIncluding(LPCTSTR lpszCharSet) const {
    // _mbsspn returns a number of bytes, which is what Left takes. A null set gives an empty
    // result here, but the whole string in SpanExcluding.
    return Left(static_cast<int>(_mbsspn(m_pchData, lpszCharSet ? lpszCharSet : "")));
}

CString CString::SpanExcluding(LPCTSTR lpszCharSet) const {
    return Left(static_cast<int>(_mbscspn(m_pchData, lpszCharSet ? lpszCharSet : "")));
}

// --- Changes ---

void CString::MakeUpper() {
    CopyBeforeWrite();
    // The _mbs routines change the text in place, so the buffer must be private first, and the
    // static empty buffer is left out.
    if (m_pchData != EmptyChars()) _mbsupr(m_pchData);
}

void CString::MakeLower() {
    CopyBeforeWrite();
    if (m_pchData != EmptyChars()) _mbslwr(m_pchData);
}

void CString::MakeReverse() {
    CopyBeforeWrite();
    if (m_pchData != EmptyChars()) _mbsrev(m_pchData);
}

int CString::Replace(TCHAR chOld, TCHAR chNew) {
    if (chOld == chNew) return 0;
    int nCount = 0;
    // Only single-byte characters are compared: a trail byte is never replaced.
    for (int i = 0; i < GetLength();) {
        int l = CharLen(m_pchData + i);
        if (l == 1 && m_pchData[i] == chOld) {
            // The copy is put off until the first match, so a string without chOld goes on sharing
            // its buffer. The loop works with an index, which stays right when the buffer changes
            // under it.
            if (nCount == 0) CopyBeforeWrite();
            m_pchData[i] = chNew;
            ++nCount;
        }
        i += l;
    }
    return nCount;
}

int CString::Replace(LPCTSTR lpszOld, LPCTSTR lpszNew) {
    int nSourceLen = SafeStrlen(lpszOld);
    if (nSourceLen == 0) return 0;
    int nReplacementLen = SafeStrlen(lpszNew);
    // Find every match at a character boundary, left to right, without overlaps.
    int nCount = 0;
    const char* start = m_pchData;
    const char* end = m_pchData + GetLength();
    // This pass only counts, so that the result can be allocated once at its exact size. In "aaaa"
    // the text "aa" is found twice, at 0 and 2.
    for (const char* p = start; p < end;) {
        if (end - p >= nSourceLen && std::memcmp(p, lpszOld, size_t(nSourceLen)) == 0) {
            ++nCount;
            p += nSourceLen;
        } else {
            p += CharLen(p);
        }
    }
    if (nCount == 0) return 0;
    // Worked out in long long because many matches with a long replacement can exceed an int.
    // Replacing "aa" by "b" in "aaaa" gives 4 + (1 - 2) * 2 = 2.
    long long nNewLength = GetLength() + (long long)(nReplacementLen - nSourceLen) * nCount;
    if (nNewLength > INT_MAX / 2) AfxThrowMemoryException();
    // The result is built apart, since lpszOld or lpszNew may point into this string's own text.
    CString result;
    if (nNewLength > 0) {
        CStringData* n = NewData(static_cast<int>(nNewLength));
        char* out = n->data();
        for (const char* p = start; p < end;) {
            // The test must stay the same as in the counting pass, or the output would not fit the
            // length just computed.
            if (end - p >= nSourceLen && std::memcmp(p, lpszOld, size_t(nSourceLen)) == 0) {
                if (nReplacementLen) std::memcpy(out, lpszNew, size_t(nReplacementLen));
                out += nReplacementLen;
                p += nSourceLen;
            } else {
                int l = CharLen(p);
                if (p + l > end) l = int(end - p);
                std::memcpy(out, p, size_t(l));
                out += l;
                p += l;
            }
        }
        result.m_pchData = n->data();
    }
    *this = std::move(result);
    return nCount;
}

int CString::Remove(TCHAR chRemove) {
    int nLen = GetLength();
    int nCount = 0;
    // Counting first means that a string without the character is neither copied nor written.
    for (int i = 0; i < nLen;) {
        int l = CharLen(m_pchData + i);
        if (l == 1 && m_pchData[i] == chRemove) ++nCount;
        i += l;
    }
    if (nCount == 0) return 0;
    CopyBeforeWrite();
    // Taken after CopyBeforeWrite, which may have replaced the buffer. dst never gets ahead of the
    // reading position, so unread text is not overwritten: "a-b-" without '-' becomes "ab", with a
    // length of 4 - 2.
    char* dst = m_pchData;
    for (int i = 0; i < nLen;) {
        int l = CharLen(m_pchData + i);
        if (!(l == 1 && m_pchData[i] == chRemove)) {
            std::memmove(dst, m_pchData + i, size_t(l));
            dst += l;
        }
        i += l;
    }
    *dst = 0;
    GetData()->nDataLength = nLen - nCount;
    return nCount;
}

int CString::Insert(int nIndex, TCHAR ch) {
    char s[2] = {ch, 0};
    // A zero character would be an empty text to insert, so the string stays as it is.
    if (ch == 0) return GetLength();
    return Insert(nIndex, s);
}

int CString::Insert(int nIndex, LPCTSTR pstr) {
    int nInsertLength = SafeStrlen(pstr);
    int nLen = GetLength();
    // An index out of range is moved to the nearer end: -1 inserts at the front and anything past
    // the end appends.
    if (nIndex < 0) nIndex = 0;
    if (nIndex > nLen) nIndex = nLen;
    if (nInsertLength == 0) return nLen;
    if (nInsertLength > INT_MAX / 2 - nLen) AfxThrowMemoryException();
    // A new buffer is always used, because pstr may point into the present one; that one is
    // released after all three pieces are copied. Inserting "XY" at 2 in "abcd" copies 2, 2 and 2
    // characters, and NewData has already set the length and terminator.
    CStringData* n = NewData(nLen + nInsertLength);
    std::memcpy(n->data(), m_pchData, size_t(nIndex));
    std::memcpy(n->data() + nIndex, pstr, size_t(nInsertLength));
    std::memcpy(n->data() + nIndex + nInsertLength, m_pchData + nIndex, size_t(nLen - nIndex));
    Release();
    m_pchData = n->data();
    return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
    int nLen = GetLength();
    if (nIndex < 0) nIndex = 0;
    if (nCount > 0 && nIndex < nLen) {
        if (nCount > nLen - nIndex) nCount = nLen - nIndex;
        CopyBeforeWrite();
        // The extra byte moves the terminator along. Delete(2, 3) on "abcdef" moves 6 - 2 - 3 + 1
        // = 2 bytes, the "f" and the zero, and leaves a length of 3.
        std::memmove(m_pchData + nIndex, m_pchData + nIndex + nCount, size_t(nLen - nIndex - nCount) + 1);
        GetData()->nDataLength = nLen - nCount;
    }
    return GetLength();
}

namespace {
// Byte index after the last character that is not trimmed.
template <class Pred>
int TrimRightEnd(const char* s, int nLen, Pred trimmed) {
    // The text is read from the front, since a byte seen from the back could be the trail of a
    // two-byte character. keep moves on after each character that stays: for "ab  " it ends at 2.
    int keep = 0;
    for (int i = 0; i < nLen;) {
        int l = CharLen(s + i);
        if (!trimmed(CharAt(s + i))) keep = i + l;
        i += l;
    }
    return keep;
}
template <class Pred>
int TrimLeftStart(const char* s, int nLen, Pred trimmed) {
    int i = 0;
    while (i < nLen && trimmed(CharAt(s + i))) i += CharLen(s + i);
    return i;
}
}  // namespace

// The string is copied and written only if something is trimmed. When nothing is left, the buffer
// is given back and the string returns to the static empty one.
#define VT_TRIM_RIGHT(pred)                                           \
    int nKeep = TrimRightEnd(m_pchData, GetLength(), pred);           \
    if (nKeep != GetLength()) {                                       \
        CopyBeforeWrite();                                            \
        m_pchData[nKeep] = 0;                                         \
        GetData()->nDataLength = nKeep;                               \
        if (nKeep == 0) Release();                                    \
    }
// The rest of the text slides to the front together with its terminator: "  ab" has nSkip 2 and
// moves 3 bytes. The new length is taken before the buffer may change.
#define VT_TRIM_LEFT(pred)                                            \
    int nSkip = TrimLeftStart(m_pchData, GetLength(), pred);          \
    if (nSkip != 0) {                                                 \
        int nNewLength = GetLength() - nSkip;                         \
        CopyBeforeWrite();                                            \
        std::memmove(m_pchData, m_pchData + nSkip, size_t(nNewLength) + 1); \
        GetData()->nDataLength = nNewLength;                          \
        if (nNewLength == 0) Release();                               \
    }

// The limit of 0x100 keeps two-byte characters out of the space test, as the cast would otherwise
// look at their trail byte alone.
void CString::TrimRight() { VT_TRIM_RIGHT([](unsigned c) { return c < 0x100 && IsSpace((unsigned char)c); }) }
void CString::TrimRight(TCHAR chTarget) {
    // CharAt gives unsigned values, so a target from 0x80 up must be widened without its sign or
    // it would never match.
    unsigned t = static_cast<unsigned char>(chTarget);
    VT_TRIM_RIGHT([t](unsigned c) { return c == t; })
}
void CString::TrimRight(LPCTSTR lpszTargets) {
    // A null set trims nothing.
    LPCTSTR set = lpszTargets ? lpszTargets : "";
    VT_TRIM_RIGHT([set](unsigned c) { return InSet(c, set); })
}
void CString::TrimLeft() { VT_TRIM_LEFT([](unsigned c) { return c < 0x100 && IsSpace((unsigned char)c); }) }
void CString::TrimLeft(TCHAR chTarget) {
    unsigned t = static_cast<unsigned char>(chTarget);
    VT_TRIM_LEFT([t](unsigned c) { return c == t; })
}
void CString::TrimLeft(LPCTSTR lpszTargets) {
    LPCTSTR set = lpszTargets ? lpszTargets : "";
    VT_TRIM_LEFT([set](unsigned c) { return InSet(c, set); })
}
#undef VT_TRIM_RIGHT
#undef VT_TRIM_LEFT

// --- Searching ---

int CString::Find(TCHAR ch) const { return Find(ch, 0); }

int CString::Find(TCHAR ch, int nStart) const {
    if (nStart < 0) nStart = 0;
    // Zero is refused because a search for it would find the terminator.
    if (nStart >= GetLength() || ch == 0) return -1;
    const char* p = _mbschr(m_pchData + nStart, static_cast<unsigned char>(ch));
    // The result counts from the start of the string, not from nStart: looking for ',' in "a,b,c"
    // from 2 gives 3.
    return p ? static_cast<int>(p - m_pchData) : -1;
}

int CString::Find(LPCTSTR lpszSub) const { return Find(lpszSub, 0); }

int CString::Find(LPCTSTR lpszSub, int nStart) const {
    if (lpszSub == nullptr) return -1;
    if (nStart < 0) nStart = 0;
    // A start equal to the length is allowed here, where the search sees just the terminator; the
    // search for a single character refuses it.
    if (nStart > GetLength()) return -1;
    const char* p = _mbsstr(m_pchData + nStart, lpszSub);
    return p ? static_cast<int>(p - m_pchData) : -1;
}

int CString::ReverseFind(TCHAR ch) const {
    if (ch == 0) return -1;
    const char* p = _mbsrchr(m_pchData, static_cast<unsigned char>(ch));
    return p ? static_cast<int>(p - m_pchData) : -1;
}

int CString::FindOneOf(LPCTSTR lpszCharSet) const {
    if (lpszCharSet == nullptr) return -1;
    const char* p = _mbspbrk(m_pchData, lpszCharSet);
    return p ? static_cast<int>(p - m_pchData) : -1;
}

// --- Formatting ---

void CString::FormatV(LPCTSTR lpszFormat, va_list argList) {
    // The text is formatted into a separate string because an argument may be this string's own
    // text, as in s.Format("%s!", (LPCTSTR)s).
    CString result;
    result.AppendFormatV(lpszFormat, argList);
    *this = std::move(result);
}

void CString::AppendFormatV(LPCTSTR lpszFormat, va_list argList) {
    if (lpszFormat == nullptr) return;
    va_list copy;
    // vsnprintf uses up the list it is given. The first pass therefore runs on a copy, and argList
    // stays fresh for the second pass of a long result.
    va_copy(copy, argList);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, lpszFormat, copy);
    va_end(copy);
    // A formatting error and an empty result both leave the string unchanged.
    if (n <= 0) return;
    // n does not count the terminator, so 255 characters still fit the local buffer and 256 take
    // the long way.
    if (static_cast<size_t>(n) < sizeof small) {
        ConcatInPlace(n, small);
        return;
    }
    // A long result goes through a scratch buffer: an argument may point
    // into this string's own characters.
    if (n > INT_MAX / 2 - GetLength()) AfxThrowMemoryException();
    char* scratch = static_cast<char*>(std::malloc(size_t(n) + 1));
    if (scratch == nullptr) AfxThrowMemoryException();
    std::vsnprintf(scratch, size_t(n) + 1, lpszFormat, argList);
    // The scratch buffer has no owner object, so it must be freed here before the exception goes
    // on.
    try {
        ConcatInPlace(n, scratch);
    } catch (...) {
        std::free(scratch);
        throw;
    }
    std::free(scratch);
}

void CString::FormatVarArgs_(LPCTSTR lpszFormat, ...) {
    va_list ap;
    va_start(ap, lpszFormat);
    FormatV(lpszFormat, ap);
    va_end(ap);
}

void CString::AppendFormatVarArgs_(LPCTSTR lpszFormat, ...) {
    va_list ap;
    va_start(ap, lpszFormat);
    AppendFormatV(lpszFormat, ap);
    va_end(ap);
}

// --- Resources ---

BOOL CString::LoadString(UINT nID) {
    // The text comes from the current module's resources, so the caller's module state has to be
    // set before this call.
    HINSTANCE hInst = ::AfxGetResourceHandle();
    char buf[256];
    int n = ::LoadString(hInst, nID, buf, int(sizeof buf));
    if (n <= 0) {
        Empty();
        return FALSE;
    }
    // LoadString cuts a long string at a character boundary, so a result
    // within one character of the buffer's end may be cut: grow and retry.
    int size = int(sizeof buf);
    // With the first buffer of 256, a result under 253 is surely whole; 253 or more leads to the
    // larger buffer.
    if (n < size - 3) {
        AssignCopy(n, buf);
        return TRUE;
    }
    while (true) {
        size *= 2;
        // GetBuffer does not count the terminator, so size - 1 characters make the size bytes
        // passed to LoadString.
        char* p = GetBuffer(size - 1);
        n = ::LoadString(hInst, nID, p, size);
        // The second condition ends the doubling at 1 << 25 bytes, where the text is taken as it
        // is.
        if (n < size - 3 || size > (1 << 24)) {
            ReleaseBuffer(n);
            return TRUE;
        }
        // Length 0 unlocks the buffer and drops the partial text, so the next GetBuffer does not
        // copy it.
        ReleaseBuffer(0);
    }
}

// --- Raw buffer access ---

LPTSTR CString::GetBuffer(int nMinBufLength) {
    if (nMinBufLength < 0) nMinBufLength = 0;
    CStringData* d = GetData();
    bool shared = m_pchData != EmptyChars() && d->nRefs.load(std::memory_order_acquire) > 1;
    // An empty string gets a real buffer even for length 0, so the caller's pointer and the lock
    // mark never touch the static one.
    if (m_pchData == EmptyChars() || shared || nMinBufLength > d->nAllocLength) {
        int nOldLen = GetLength();
        // At least the old text must fit, because it is kept for the caller to read or extend.
        int nAlloc = std::max(nMinBufLength, nOldLen);
        CStringData* n = NewData(nAlloc);
        std::memcpy(n->data(), m_pchData, size_t(nOldLen) + 1);
        n->nDataLength = nOldLen;
        Release();
        m_pchData = n->data();
    }
    // The buffer is this string's alone until ReleaseBuffer.
    GetData()->nRefs.store(-1, std::memory_order_release);
    return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength) {
    if (m_pchData == EmptyChars()) return;
    CStringData* d = GetData();
    // Without a GetBuffer before it the buffer may still be shared, and setting its count to 1
    // below would then take it from the other strings.
    if (d->nRefs.load(std::memory_order_acquire) > 1) CopyBeforeWrite();
    d = GetData();
    // -1 means that the text ends at its first zero byte. The search stops at the capacity in case
    // the caller wrote none.
    if (nNewLength == -1) nNewLength = static_cast<int>(strnlen(m_pchData, size_t(d->nAllocLength)));
    if (nNewLength < 0) nNewLength = 0;
    if (nNewLength > d->nAllocLength) nNewLength = d->nAllocLength;
    d->nDataLength = nNewLength;
    m_pchData[nNewLength] = 0;
    // From here on the buffer is counted again, and copies of the string can share it.
    d->nRefs.store(1, std::memory_order_release);
}

LPTSTR CString::GetBufferSetLength(int nNewLength) {
    if (nNewLength < 0) nNewLength = 0;
    GetBuffer(nNewLength);
    // The length holds at once and the buffer stays locked. Characters between the old text and
    // the new end are not filled in; the caller writes them.
    GetData()->nDataLength = nNewLength;
    m_pchData[nNewLength] = 0;
    return m_pchData;
}

void CString::FreeExtra() {
    CStringData* d = GetData();
    if (m_pchData == EmptyChars() || d->nDataLength == d->nAllocLength) return;
    // The lock state is read before Release gives up the old buffer, and is put on the new one
    // below. Pointers from an earlier GetBuffer do not survive this call.
    long refs = d->nRefs.load(std::memory_order_acquire);
    CStringData* n = NewData(d->nDataLength);
    std::memcpy(n->data(), m_pchData, size_t(d->nDataLength) + 1);
    Release();
    m_pchData = n->data();
    if (refs < 0) GetData()->nRefs.store(-1, std::memory_order_release);
}

LPTSTR CString::LockBuffer() {
    // Asking for 0 keeps text and capacity; what matters is that the buffer becomes private and is
    // marked as locked.
    LPTSTR p = GetBuffer(0);
    return p;
}

void CString::UnlockBuffer() {
    // The count is simply set to 1, so the string must be the buffer's one owner, as it is after
    // LockBuffer.
    if (m_pchData != EmptyChars()) GetData()->nRefs.store(1, std::memory_order_release);
}

// --- Helpers ---

const CString& AfxGetEmptyString() {
    static const CString s_empty;
    return s_empty;
}

BOOL AfxExtractSubString(CString& rString, LPCTSTR lpszFullString, int iSubString, TCHAR chSep) {
    if (lpszFullString == nullptr) return FALSE;
    // iSubString counts from 0 and each round skips one separator: 1 in "a,b,c" starts at "b".
    // When the separators run out, rString is emptied and the result is FALSE.
    while (iSubString--) {
        lpszFullString = _mbschr(lpszFullString, static_cast<unsigned char>(chSep));
        if (lpszFullString == nullptr) {
            rString.Empty();
            return FALSE;
        }
        ++lpszFullString;
    }
    const char* end = _mbschr(lpszFullString, static_cast<unsigned char>(chSep));
    // The last piece has no separator after it and runs to the end of the text.
    int n = end == nullptr ? SafeStrlen(lpszFullString) : static_cast<int>(end - lpszFullString);
    // The piece is copied to a temporary first, since lpszFullString may point into rString
    // itself.
    rString = CString(lpszFullString, n);
    return TRUE;
}
