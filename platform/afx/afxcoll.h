// afxcoll.h - the collections: arrays, lists and ordered maps.
//
// Arrays (CStringArray, CPtrArray, CDWordArray, CUIntArray, CByteArray,
// CWordArray, CObArray) keep their elements contiguous (GetData) and grow by
// nGrowBy elements (or by a size-dependent step when nGrowBy is -1 / 0).
// Pointer collections never own what their pointers point at.
//
// Maps (CMap and the CMapXxxToYyy classes) are ordered by key: walking them
// with GetStartPosition / GetNextAssoc visits the keys in ascending order.
// A POSITION stays valid while its entry is in the collection.
//
// Storage is allocated through the C++ heap shared by every module of the
// process; running out of it throws CMemoryException*.
#pragma once

#include <windows.h>

#include <algorithm>
#include <climits>
#include <list>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "afxobj.h"
#include "afxstr.h"

struct __POSITION {};
typedef __POSITION* POSITION;

#define BEFORE_START_POSITION ((POSITION)-1L)

// Out-of-range indexes are programming errors: they are reported like a
// failed ASSERT. Reads then return a default element and writes are dropped.
VT_API void VtCollIndexError(const char* where, INT_PTR nIndex, INT_PTR nSize);

// The shared implementation of the MFC array classes.
template <class TYPE, class ARG_TYPE>
class CVtArray {
public:
    CVtArray() = default;
    CVtArray(const CVtArray&) = delete;
    CVtArray& operator=(const CVtArray&) = delete;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) {
        if (nGrowBy >= 0) m_nGrowBy = nGrowBy;
        if (nNewSize < 0) {
            VtCollIndexError("SetSize", nNewSize, GetSize());
            return;
        }
        // Sizes beyond the module's 32-bit data model cannot be allocated.
        if (nNewSize > INT_MAX) AfxThrowMemoryException();
        Guard([&] {
            size_t n = static_cast<size_t>(nNewSize);
            if (n > m_data.capacity()) m_data.reserve(GrowTo(n));
            m_data.resize(n);
        });
    }
    void FreeExtra() { Guard([&] { m_data.shrink_to_fit(); }); }
    void RemoveAll() { std::vector<TYPE>().swap(m_data); }

    TYPE GetAt(INT_PTR nIndex) const {
        if (!Valid(nIndex)) {
            VtCollIndexError("GetAt", nIndex, GetSize());
            return TYPE();
        }
        return m_data[static_cast<size_t>(nIndex)];
    }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) {
        if (!Valid(nIndex)) {
            VtCollIndexError("SetAt", nIndex, GetSize());
            return;
        }
        m_data[static_cast<size_t>(nIndex)] = newElement;
    }
    TYPE& ElementAt(INT_PTR nIndex) {
        if (!Valid(nIndex)) {
            VtCollIndexError("ElementAt", nIndex, GetSize());
            static TYPE dummy;
            dummy = TYPE();
            return dummy;
        }
        return m_data[static_cast<size_t>(nIndex)];
    }
    const TYPE& ElementAt(INT_PTR nIndex) const { return const_cast<CVtArray*>(this)->ElementAt(nIndex); }
    TYPE operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }

    const TYPE* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    TYPE* GetData() { return m_data.empty() ? nullptr : m_data.data(); }

    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) {
        if (nIndex < 0) {
            VtCollIndexError("SetAtGrow", nIndex, GetSize());
            return;
        }
        TYPE copy(newElement);  // newElement may live inside this array
        if (nIndex >= GetSize()) SetSize(nIndex + 1);
        m_data[static_cast<size_t>(nIndex)] = std::move(copy);
    }
    INT_PTR Add(ARG_TYPE newElement) {
        INT_PTR nIndex = GetSize();
        SetAtGrow(nIndex, newElement);
        return nIndex;
    }
    // Appends a copy of src's elements; returns the index of the first one.
    INT_PTR Append(const CVtArray& src) {
        INT_PTR nOldSize = GetSize();
        std::vector<TYPE> copy(src.m_data);  // src may be this array
        Guard([&] {
            Reserve(m_data.size() + copy.size());
            for (auto& e : copy) m_data.push_back(std::move(e));
        });
        return nOldSize;
    }
    void Copy(const CVtArray& src) {
        if (&src == this) return;
        Guard([&] { m_data = src.m_data; });
    }
    // Inserts nCount copies of newElement at nIndex (growing the array when
    // nIndex is past its end).
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1) {
        if (nIndex < 0 || nCount <= 0) {
            if (nIndex < 0 || nCount < 0) VtCollIndexError("InsertAt", nIndex, GetSize());
            return;
        }
        TYPE copy(newElement);
        if (nIndex >= GetSize()) {
            SetSize(nIndex + nCount);
            for (INT_PTR i = 0; i < nCount; ++i) m_data[static_cast<size_t>(nIndex + i)] = copy;
            return;
        }
        Guard([&] {
            Reserve(m_data.size() + static_cast<size_t>(nCount));
            m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), copy);
        });
    }
    // Inserts all elements of pNewArray at nStartIndex.
    void InsertArrayAt_(INT_PTR nStartIndex, CVtArray* pNewArray) {
        if (pNewArray == nullptr || nStartIndex < 0) {
            VtCollIndexError("InsertAt", nStartIndex, GetSize());
            return;
        }
        if (pNewArray->GetSize() == 0) return;
        std::vector<TYPE> copy(pNewArray->m_data);
        if (nStartIndex > GetSize()) SetSize(nStartIndex);
        Guard([&] {
            Reserve(m_data.size() + copy.size());
            m_data.insert(m_data.begin() + nStartIndex, copy.begin(), copy.end());
        });
    }
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) {
        if (nIndex < 0 || nCount < 0 || nIndex + nCount > GetSize()) {
            VtCollIndexError("RemoveAt", nIndex, GetSize());
            return;
        }
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }

protected:
    std::vector<TYPE> m_data;
    INT_PTR m_nGrowBy = -1;

    bool Valid(INT_PTR i) const { return i >= 0 && i < GetSize(); }
    size_t GrowTo(size_t n) const {
        size_t cur = m_data.capacity();
        size_t step = m_nGrowBy > 0 ? static_cast<size_t>(m_nGrowBy)
                                    : std::min<size_t>(1024, std::max<size_t>(4, cur / 8));
        return std::max(n, cur + step);
    }
    void Reserve(size_t n) {
        if (n > m_data.capacity()) m_data.reserve(GrowTo(n));
    }
    template <class F>
    static void Guard(F&& f) {
        try {
            f();
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        } catch (const std::length_error&) {
            AfxThrowMemoryException();
        }
    }
};

#define VT_DECLARE_ARRAY(class_name, TYPE, ARG_TYPE)                      \
    class VT_API class_name : public CObject, public CVtArray<TYPE, ARG_TYPE> { \
        DECLARE_DYNAMIC(class_name)                                       \
    public:                                                               \
        class_name() {}                                                   \
        ~class_name() override;                                           \
        INT_PTR Append(const class_name& src) { return CVtArray::Append(src); } \
        void Copy(const class_name& src) { CVtArray::Copy(src); }        \
        using CVtArray::InsertAt;                                         \
        void InsertAt(INT_PTR nStartIndex, class_name* pNewArray) { CVtArray::InsertArrayAt_(nStartIndex, pNewArray); } \
    }

VT_DECLARE_ARRAY(CStringArray, CString, LPCTSTR);
VT_DECLARE_ARRAY(CPtrArray, void*, void*);
VT_DECLARE_ARRAY(CObArray, CObject*, CObject*);
VT_DECLARE_ARRAY(CDWordArray, DWORD, DWORD);
VT_DECLARE_ARRAY(CUIntArray, UINT, UINT);
VT_DECLARE_ARRAY(CByteArray, BYTE, BYTE);
VT_DECLARE_ARRAY(CWordArray, WORD, WORD);

// --- Lists: doubly linked; a POSITION is the element's node ---
template <class TYPE, class ARG_TYPE>
class CVtList {
    struct Node {
        Node* pNext;
        Node* pPrev;
        TYPE data;
    };

public:
    CVtList() = default;
    CVtList(const CVtList&) = delete;
    CVtList& operator=(const CVtList&) = delete;
    ~CVtList() { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    TYPE& GetHead() { return m_pHead->data; }
    const TYPE& GetHead() const { return m_pHead->data; }
    TYPE& GetTail() { return m_pTail->data; }
    const TYPE& GetTail() const { return m_pTail->data; }

    TYPE RemoveHead() {
        Node* p = m_pHead;
        TYPE v = p->data;
        Unlink(p);
        return v;
    }
    TYPE RemoveTail() {
        Node* p = m_pTail;
        TYPE v = p->data;
        Unlink(p);
        return v;
    }
    POSITION AddHead(ARG_TYPE newElement) { return InsertNode(nullptr, m_pHead, newElement); }
    POSITION AddTail(ARG_TYPE newElement) { return InsertNode(m_pTail, nullptr, newElement); }
    void RemoveAll() {
        while (m_pHead) Unlink(m_pHead);
    }

    POSITION GetHeadPosition() const { return Pos(m_pHead); }
    POSITION GetTailPosition() const { return Pos(m_pTail); }
    TYPE& GetNext(POSITION& rPosition) {
        Node* p = N(rPosition);
        rPosition = Pos(p->pNext);
        return p->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const { return const_cast<CVtList*>(this)->GetNext(rPosition); }
    TYPE& GetPrev(POSITION& rPosition) {
        Node* p = N(rPosition);
        rPosition = Pos(p->pPrev);
        return p->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const { return const_cast<CVtList*>(this)->GetPrev(rPosition); }
    TYPE& GetAt(POSITION position) { return N(position)->data; }
    const TYPE& GetAt(POSITION position) const { return N(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { N(pos)->data = newElement; }
    void RemoveAt(POSITION position) { Unlink(N(position)); }
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
        if (!position) return AddHead(newElement);
        Node* p = N(position);
        return InsertNode(p->pPrev, p, newElement);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
        if (!position) return AddTail(newElement);
        Node* p = N(position);
        return InsertNode(p, p->pNext, newElement);
    }
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const {
        Node* p = startAfter ? N(startAfter)->pNext : m_pHead;
        for (; p; p = p->pNext)
            if (p->data == searchValue) return Pos(p);
        return nullptr;
    }
    POSITION FindIndex(INT_PTR nIndex) const {
        if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
        Node* p = m_pHead;
        while (nIndex--) p = p->pNext;
        return Pos(p);
    }

private:
    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    INT_PTR m_nCount = 0;

    static Node* N(POSITION p) { return reinterpret_cast<Node*>(p); }
    static POSITION Pos(Node* p) { return reinterpret_cast<POSITION>(p); }
    POSITION InsertNode(Node* prev, Node* next, ARG_TYPE v) {
        Node* p = new (std::nothrow) Node{next, prev, TYPE(v)};
        if (!p) AfxThrowMemoryException();
        (prev ? prev->pNext : m_pHead) = p;
        (next ? next->pPrev : m_pTail) = p;
        ++m_nCount;
        return Pos(p);
    }
    void Unlink(Node* p) {
        (p->pPrev ? p->pPrev->pNext : m_pHead) = p->pNext;
        (p->pNext ? p->pNext->pPrev : m_pTail) = p->pPrev;
        --m_nCount;
        delete p;
    }
};

#define VT_DECLARE_LIST(class_name, TYPE, ARG_TYPE)                      \
    class VT_API class_name : public CObject, public CVtList<TYPE, ARG_TYPE> { \
        DECLARE_DYNAMIC(class_name)                                      \
    public:                                                              \
        explicit class_name(INT_PTR nBlockSize = 10) { (void)nBlockSize; } \
        ~class_name() override;                                          \
    }

VT_DECLARE_LIST(CPtrList, void*, void*);
VT_DECLARE_LIST(CObList, CObject*, CObject*);
VT_DECLARE_LIST(CStringList, CString, LPCTSTR);

// --- Ordered maps ---
// CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>: KEY needs operator<. A POSITION names
// an entry; GetNextAssoc moves to the entry with the next larger key.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
    typedef std::map<KEY, VALUE> Map;

public:
    explicit CMap(INT_PTR nBlockSize = 10) { (void)nBlockSize; }
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;

    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_map.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    BOOL IsEmpty() const { return m_map.empty(); }

    // The ordered map has no hash table: accepted and ignored.
    void InitHashTable(UINT nHashSize, BOOL bAllocNow = TRUE) {
        (void)nHashSize;
        (void)bAllocNow;
    }
    UINT GetHashTableSize() const { return 0; }

    BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
        auto it = m_map.find(KEY(key));
        if (it == m_map.end()) return FALSE;
        rValue = it->second;
        return TRUE;
    }
    // The value for key, inserted (value-initialised) when missing.
    VALUE& operator[](ARG_KEY key) {
        try {
            return m_map[KEY(key)];
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        }
    }
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(ARG_KEY key) { return m_map.erase(KEY(key)) ? TRUE : FALSE; }
    void RemoveAll() { m_map.clear(); }

    POSITION GetStartPosition() const { return m_map.empty() ? nullptr : Pos(&*m_map.begin()); }
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
        const typename Map::value_type* p = reinterpret_cast<const typename Map::value_type*>(rNextPosition);
        rKey = p->first;
        rValue = p->second;
        auto it = m_map.upper_bound(p->first);
        rNextPosition = it == m_map.end() ? nullptr : Pos(&*it);
    }

protected:
    Map m_map;

    static POSITION Pos(const typename Map::value_type* p) {
        return reinterpret_cast<POSITION>(const_cast<typename Map::value_type*>(p));
    }
};

// A raw pointer is ordered by its address.
class VT_API CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    explicit CMapPtrToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
    ~CMapPtrToPtr() override;
};
class VT_API CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
    DECLARE_DYNAMIC(CMapWordToPtr)
public:
    explicit CMapWordToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
    ~CMapWordToPtr() override;
};
// Keys are compared with CString::Compare (byte order of code page 950).
class VT_API CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {
    DECLARE_DYNAMIC(CMapStringToPtr)
public:
    explicit CMapStringToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
    ~CMapStringToPtr() override;
    void GetNextAssoc(POSITION& rNextPosition, CString& rKey, void*& rValue) const {
        CMap::GetNextAssoc(rNextPosition, rKey, rValue);
    }
};
class VT_API CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR> {
    DECLARE_DYNAMIC(CMapStringToString)
public:
    explicit CMapStringToString(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
    ~CMapStringToString() override;
};
class VT_API CMapStringToOb : public CMap<CString, LPCTSTR, CObject*, CObject*> {
    DECLARE_DYNAMIC(CMapStringToOb)
public:
    explicit CMapStringToOb(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
    ~CMapStringToOb() override;
};
