// xtp_frontvec.h - a contiguous array of pointers that keeps spare room in
// front of its first element as well as after its last.
//
// The grid's record and row arrays are mostly grown at the front: a list
// that shows its newest entry first inserts every new record at index 0.
// A plain vector moves every element held on each such insert, which makes a
// push into a view holding n rows touch all n slots. Here an insert at the
// front takes a slot of the room in front (refilled by doubling, like the
// room at the back), and an erase at the front gives the slot back, so both
// cost the same whatever is held. Inserts and erases elsewhere move the
// elements after them, as a vector does. The elements stay contiguous: iterators are pointers,
// and the standard algorithms (stable_sort, find) work on begin()..end().
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace vt::xtp {

template <class T>
class FrontVector {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;
    using size_type = size_t;

    iterator begin() { return m_buf.data() + m_nFront; }
    iterator end() { return m_buf.data() + m_buf.size(); }
    const_iterator begin() const { return m_buf.data() + m_nFront; }
    const_iterator end() const { return m_buf.data() + m_buf.size(); }
    size_t size() const { return m_buf.size() - m_nFront; }
    bool empty() const { return size() == 0; }
    T& operator[](size_t i) { return m_buf[m_nFront + i]; }
    const T& operator[](size_t i) const { return m_buf[m_nFront + i]; }
    T& front() { return (*this)[0]; }
    T& back() { return m_buf.back(); }

    void clear() {
        m_buf.clear();
        m_nFront = 0;
    }
    void reserve(size_t n) { m_buf.reserve(m_nFront + n); }
    void resize(size_t n) { m_buf.resize(m_nFront + n); }
    void push_back(const T& v) { m_buf.push_back(v); }
    void swap(FrontVector& other) noexcept {
        m_buf.swap(other.m_buf);
        std::swap(m_nFront, other.m_nFront);
    }

    iterator insert(const_iterator pos, const T& v) {
        size_t nAt = (size_t)(pos - begin());
        if (nAt == 0) {
            T copy(v);  // v may be an element of this array
            if (m_nFront == 0)
                MakeFrontRoom();
            m_buf[--m_nFront] = std::move(copy);
            return begin();
        }
        m_buf.insert(m_buf.begin() + (std::ptrdiff_t)(m_nFront + nAt), v);
        return begin() + nAt;
    }
    iterator erase(const_iterator pos) {
        size_t nAt = (size_t)(pos - begin());
        if (nAt == 0) {
            m_buf[m_nFront++] = T();
            if (m_nFront == m_buf.size())
                clear();
            return begin();
        }
        m_buf.erase(m_buf.begin() + (std::ptrdiff_t)(m_nFront + nAt));
        return begin() + nAt;
    }

private:
    // Room in front as large as what is held (at least a few slots), so that
    // n inserts at the front move O(n) elements in all.
    void MakeFrontRoom() {
        size_t nRoom = std::max<size_t>(8, size());
        std::vector<T> buf;
        buf.reserve(nRoom + m_buf.capacity());
        buf.resize(nRoom);
        buf.insert(buf.end(), begin(), end());
        m_buf.swap(buf);
        m_nFront = nRoom;
    }

    std::vector<T> m_buf;  // [0, m_nFront) is room, the elements follow
    size_t m_nFront = 0;
};

}  // namespace vt::xtp
