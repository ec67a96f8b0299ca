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
#include <iterator>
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
//
// The elements sit at the back of one buffer, with spare room after the last
// one (grown as a vector grows) and, once an insert near the front has asked
// for it, room before the first one. An insert or removal moves the shorter
// side of the array: a list that shows its newest entry first and inserts
// every new one at index 0 costs the same whatever it holds, where a plain
// vector would move every element on each insert. The room in front is made
// as large as what is held, so n front inserts move O(n) elements in all.
template <class TYPE, class ARG_TYPE>
class CVtArray {
public:
    CVtArray() = default;
    CVtArray(const CVtArray&) = delete;
    CVtArray& operator=(const CVtArray&) = delete;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(Count()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return Count() == 0; }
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
            size_t n = m_nFront + static_cast<size_t>(nNewSize);
            if (n > m_buf.capacity()) m_buf.reserve(GrowTo(n));
            m_buf.resize(n);
        });
    }
    void FreeExtra() {
        Guard([&] {
            if (m_nFront > 0) {
                std::vector<TYPE> buf(std::make_move_iterator(Begin()), std::make_move_iterator(m_buf.end()));
                m_buf.swap(buf);
                m_nFront = 0;
            }
            m_buf.shrink_to_fit();
        });
    }
    void RemoveAll() {
        std::vector<TYPE>().swap(m_buf);
        m_nFront = 0;
    }

    TYPE GetAt(INT_PTR nIndex) const {
        if (!Valid(nIndex)) {
            VtCollIndexError("GetAt", nIndex, GetSize());
            return TYPE();
        }
        return At(nIndex);
    }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) {
        if (!Valid(nIndex)) {
            VtCollIndexError("SetAt", nIndex, GetSize());
            return;
        }
        At(nIndex) = newElement;
    }
    TYPE& ElementAt(INT_PTR nIndex) {
        if (!Valid(nIndex)) {
            VtCollIndexError("ElementAt", nIndex, GetSize());
            static TYPE dummy;
            dummy = TYPE();
            return dummy;
        }
        return At(nIndex);
    }
    const TYPE& ElementAt(INT_PTR nIndex) const { return const_cast<CVtArray*>(this)->ElementAt(nIndex); }
    TYPE operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }

    const TYPE* GetData() const { return Count() == 0 ? nullptr : m_buf.data() + m_nFront; }
    TYPE* GetData() { return Count() == 0 ? nullptr : m_buf.data() + m_nFront; }

    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) {
        if (nIndex < 0) {
            VtCollIndexError("SetAtGrow", nIndex, GetSize());
            return;
        }
        TYPE copy(newElement);  // newElement may live inside this array
        if (nIndex >= GetSize()) SetSize(nIndex + 1);
        At(nIndex) = std::move(copy);
    }
    INT_PTR Add(ARG_TYPE newElement) {
        INT_PTR nIndex = GetSize();
        SetAtGrow(nIndex, newElement);
        return nIndex;
    }
    // Appends a copy of src's elements; returns the index of the first one.
    INT_PTR Append(const CVtArray& src) {
        INT_PTR nOldSize = GetSize();
        std::vector<TYPE> copy(src.Begin(), src.m_buf.end());  // src may be this array
        Guard([&] {
            Reserve(m_buf.size() + copy.size());
            for (auto& e : copy) m_buf.push_back(std::move(e));
        });
        return nOldSize;
    }
    void Copy(const CVtArray& src) {
        if (&src == this) return;
        Guard([&] {
            std::vector<TYPE> buf(src.Begin(), src.m_buf.end());
            m_buf.swap(buf);
            m_nFront = 0;
        });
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
            for (INT_PTR i = 0; i < nCount; ++i) At(nIndex + i) = copy;
            return;
        }
        Guard([&] {
            size_t nAt = static_cast<size_t>(nIndex);
            size_t n = static_cast<size_t>(nCount);
            if (nAt < Count() - nAt) {
                // Nearer the front: move the elements before nAt down into
                // the room in front.
                if (m_nFront < n) MakeFrontRoom(n);
                TYPE* pFirst = m_buf.data() + m_nFront;
                std::move(pFirst, pFirst + nAt, pFirst - n);
                std::fill(pFirst + nAt - n, pFirst + nAt, copy);
                m_nFront -= n;
                return;
            }
            Reserve(m_buf.size() + n);
            m_buf.insert(Begin() + static_cast<std::ptrdiff_t>(nAt), n, copy);
        });
    }
    // Inserts all elements of pNewArray at nStartIndex.
    void InsertArrayAt_(INT_PTR nStartIndex, CVtArray* pNewArray) {
        if (pNewArray == nullptr || nStartIndex < 0) {
            VtCollIndexError("InsertAt", nStartIndex, GetSize());
            return;
        }
        if (pNewArray->GetSize() == 0) return;
        std::vector<TYPE> copy(pNewArray->Begin(), pNewArray->m_buf.end());
        if (nStartIndex > GetSize()) SetSize(nStartIndex);
        Guard([&] {
            Reserve(m_buf.size() + copy.size());
            m_buf.insert(Begin() + nStartIndex, copy.begin(), copy.end());
        });
    }
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) {
        if (nIndex < 0 || nCount < 0 || nIndex + nCount > GetSize()) {
            VtCollIndexError("RemoveAt", nIndex, GetSize());
            return;
        }
        size_t nAt = static_cast<size_t>(nIndex);
        size_t n = static_cast<size_t>(nCount);
        if (n == 0) return;
        if (n == Count()) {
            m_buf.clear();
            m_nFront = 0;
            return;
        }
        if (nAt < Count() - nAt - n) {
            // Fewer elements before the removed ones than after: move those
            // up and give the freed slots to the room in front.
            TYPE* pFirst = m_buf.data() + m_nFront;
            std::move_backward(pFirst, pFirst + nAt, pFirst + nAt + n);
            std::fill(pFirst, pFirst + n, TYPE());
            m_nFront += n;
            return;
        }
        m_buf.erase(Begin() + nIndex, Begin() + nIndex + nCount);
    }

protected:
    std::vector<TYPE> m_buf;  // [0, m_nFront) is room, the elements follow
    size_t m_nFront = 0;
    INT_PTR m_nGrowBy = -1;

    size_t Count() const { return m_buf.size() - m_nFront; }
    TYPE& At(INT_PTR i) { return m_buf[m_nFront + static_cast<size_t>(i)]; }
    const TYPE& At(INT_PTR i) const { return m_buf[m_nFront + static_cast<size_t>(i)]; }
    typename std::vector<TYPE>::iterator Begin() { return m_buf.begin() + static_cast<std::ptrdiff_t>(m_nFront); }
    typename std::vector<TYPE>::const_iterator Begin() const {
        return m_buf.begin() + static_cast<std::ptrdiff_t>(m_nFront);
    }
    bool Valid(INT_PTR i) const { return i >= 0 && i < GetSize(); }
    size_t GrowTo(size_t n) const {
        size_t cur = m_buf.capacity();
        size_t step = m_nGrowBy > 0 ? static_cast<size_t>(m_nGrowBy)
                                    : std::min<size_t>(1024, std::max<size_t>(4, cur / 8));
        return std::max(n, cur + step);
    }
    void Reserve(size_t n) {
        if (n > m_buf.capacity()) m_buf.reserve(GrowTo(n));
    }
    // Moves the elements into a new buffer with room in front for at least
    // nNeed more, as much as is held (and a few slots at least).
    void MakeFrontRoom(size_t nNeed) {
        size_t nRoom = std::max({nNeed, Count(), size_t(8)});
        std::vector<TYPE> buf;
        buf.reserve(nRoom + (m_buf.capacity() - m_nFront));
        buf.resize(nRoom);
        buf.insert(buf.end(), std::make_move_iterator(Begin()), std::make_move_iterator(m_buf.end()));
        m_buf.swap(buf);
        m_nFront = nRoom;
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
