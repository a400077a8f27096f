// GapVector keeps elements in order in one array with a gap of unused slots
// where the last insertion or removal happened. A run of insertions at one
// place (a list filled again in front of the rows it still shows) then moves
// each element behind it once, not once per insertion; indexing costs one
// comparison more than a vector's.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace platform::controls {

template <class T>
class GapVector {
public:
    template <class Owner, class Value>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator(Owner* owner, std::size_t index) : m_owner(owner), m_index(index) {}
        reference operator*() const { return (*m_owner)[m_index]; }
        pointer operator->() const { return &(*m_owner)[m_index]; }
        Iterator& operator++() {
            ++m_index;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_index == other.m_index; }
        bool operator!=(const Iterator& other) const { return m_index != other.m_index; }

    private:
        Owner* m_owner;
        std::size_t m_index;
    };
    using iterator = Iterator<GapVector, T>;
    using const_iterator = Iterator<const GapVector, const T>;

    std::size_t size() const { return m_slots.size() - Gap(); }
    bool empty() const { return size() == 0; }
    T& operator[](std::size_t i) { return m_slots[i < m_gapStart ? i : i + Gap()]; }
    const T& operator[](std::size_t i) const { return m_slots[i < m_gapStart ? i : i + Gap()]; }
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size()); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // at <= size().
    void insert(std::size_t at, T value) {
        if (Gap() == 0) {
            // An empty gap may stand anywhere: it grows at the end, then moves.
            const std::size_t grow = std::max<std::size_t>(m_slots.size(), kMinimumGrowth);
            m_gapStart = m_gapEnd = m_slots.size();
            m_slots.resize(m_slots.size() + grow);
            m_gapEnd += grow;
        }
        MoveGap(at);
        m_slots[m_gapStart++] = std::move(value);
    }
    // at < size().
    void erase(std::size_t at) {
        MoveGap(at);
        m_slots[m_gapEnd++] = T();  // frees what the element held
    }
    void clear() {
        m_slots.clear();
        m_gapStart = m_gapEnd = 0;
    }
    void reserve(std::size_t count) { m_slots.reserve(count + Gap()); }
    // The elements become those of ordered, in its order.
    void assign(std::vector<T>&& ordered) {
        m_slots = std::move(ordered);
        m_gapStart = m_gapEnd = 0;
    }

private:
    static constexpr std::size_t kMinimumGrowth = 16;

    std::size_t Gap() const { return m_gapEnd - m_gapStart; }
    // Places the gap before element `at`.
    void MoveGap(std::size_t at) {
        if (Gap() == 0) {  // nothing to move (and no element moved onto itself)
            m_gapStart = m_gapEnd = at;
            return;
        }
        if (at < m_gapStart) {
            std::move_backward(m_slots.begin() + static_cast<std::ptrdiff_t>(at),
                               m_slots.begin() + static_cast<std::ptrdiff_t>(m_gapStart),
                               m_slots.begin() + static_cast<std::ptrdiff_t>(m_gapEnd));
        } else if (at > m_gapStart) {
            const std::size_t count = at - m_gapStart;
            std::move(m_slots.begin() + static_cast<std::ptrdiff_t>(m_gapEnd),
                      m_slots.begin() + static_cast<std::ptrdiff_t>(m_gapEnd + count),
                      m_slots.begin() + static_cast<std::ptrdiff_t>(m_gapStart));
        }
        const std::size_t gap = Gap();
        m_gapStart = at;
        m_gapEnd = at + gap;
    }

    std::vector<T> m_slots;  // elements, with the gap's unused slots between them
    std::size_t m_gapStart = 0;
    std::size_t m_gapEnd = 0;
};

}  // namespace platform::controls
