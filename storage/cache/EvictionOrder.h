// EvictionOrder lists the unlocked blocks of the cache in the order they
// leave it: lowest priority first, then the one unlocked longest ago; blocks
// with equal keys in the order they were put in.
#pragma once

#include <cstdint>
#include <iterator>
#include <list>
#include <map>
#include <memory_resource>

#include "storage/cache/Block.h"

namespace DM {

// Not synchronised: the cache calls it under its cache lock. A block's
// priority must not change while it is listed (holders change it only on
// blocks they hold, which are never listed).
//
// Every block is put in when it is unlocked, stamped with the unlock time
// just before under the same lock, so the order of insertion is the order of
// unlock times: each priority keeps a plain list, and a block knows its place
// in it. Putting a block in and taking it out cost no search, which matters
// as every borrowing of a block takes it out and puts it back.
class EvictionOrder {
private:
    using Class = BlockList;
    using Classes = std::map<std::int32_t, Class>;

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Block*;
        using difference_type = std::ptrdiff_t;
        using pointer = Block* const*;
        using reference = Block* const&;

        const_iterator() = default;
        reference operator*() const { return *m_block; }
        const_iterator& operator++() {
            ++m_block;
            Settle();
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const {
            return m_class == other.m_class && (m_class == m_classesEnd || m_block == other.m_block);
        }

    private:
        friend class EvictionOrder;
        const_iterator(Classes::const_iterator first, Classes::const_iterator end) : m_class(first), m_classesEnd(end) {
            if (m_class != m_classesEnd)
                m_block = m_class->second.begin();
            Settle();
        }
        // Moves past the end of a class to the first block of the next one.
        void Settle() {
            while (m_class != m_classesEnd && m_block == m_class->second.end()) {
                if (++m_class != m_classesEnd)
                    m_block = m_class->second.begin();
            }
        }
        Classes::const_iterator m_class;
        Classes::const_iterator m_classesEnd;
        Class::const_iterator m_block;
    };

    void Insert(Block& block);
    // Nothing when the block is not listed.
    void Remove(Block& block);
    void Clear() { m_classes.clear(); }

    // Taking out the block an iterator stood on before it moved on leaves the
    // iterator valid.
    const_iterator begin() const { return const_iterator(m_classes.begin(), m_classes.end()); }
    const_iterator end() const { return const_iterator(m_classes.end(), m_classes.end()); }

private:
    std::pmr::unsynchronized_pool_resource m_nodes;  // of every class's list
    Classes m_classes;  // by priority, each in the order its blocks were put in
};

}  // namespace DM
