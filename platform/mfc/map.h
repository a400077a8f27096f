// CMap: the class library's hash map, with a fixed number of buckets (17
// unless InitHashTable chooses another) and HashKey as its hash. Iteration
// (GetStartPosition, GetNextAssoc) walks the buckets in order and each bucket
// from its newest entry; the entry just returned may be removed while walking.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/mfc/allocator.h"
#include "platform/mfc/cstring.h"
#include "platform/mfc/object.h"
#include "platform/mfc/position.h"
#include "platform/win32/types.h"

[[noreturn]] void AfxThrowInvalidArgException();

// The hash of a key: integers and pointers by their value, strings by their
// characters. Overloads for other key types may be added beside their type.
template <class ARG_KEY>
UINT HashKey(ARG_KEY key) {
    if constexpr (std::is_pointer_v<ARG_KEY>)
        return static_cast<UINT>(reinterpret_cast<DWORD_PTR>(key) >> 4);
    else
        return static_cast<UINT>(static_cast<DWORD_PTR>(key) >> 4);
}
UINT HashKey(LPCWSTR key);
UINT HashKey(LPCSTR key);
UINT HashKey(const CStringW& key);
UINT HashKey(const CStringA& key);

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
public:
    // Entries are allocated one by one; the block size is accepted as the class
    // library takes it.
    explicit CMap(INT_PTR blockSize = 10) { (void)blockSize; }
    ~CMap() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }

    BOOL Lookup(ARG_KEY key, VALUE& value) const {
        Assoc* assoc = Find(key);
        if (!assoc)
            return FALSE;
        value = assoc->value;
        return TRUE;
    }
    // The value of key, inserted value-initialised when it is missing.
    VALUE& operator[](ARG_KEY key) {
        if (Assoc* assoc = Find(key))
            return assoc->value;
        if (m_buckets.empty())
            m_buckets.assign(m_tableSize, nullptr);
        UINT hash = HashKey(key);
        Assoc*& bucket = m_buckets[hash % m_tableSize];
        bucket = NewAssoc(key, hash, bucket);
        ++m_count;
        return bucket->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
    BOOL RemoveKey(ARG_KEY key) {
        if (m_buckets.empty())
            return FALSE;
        for (Assoc** link = &m_buckets[HashKey(key) % m_tableSize]; *link; link = &(*link)->next) {
            if ((*link)->key == key) {
                Assoc* assoc = *link;
                *link = assoc->next;
                FreeAssoc(assoc);
                --m_count;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll() {
        for (Assoc*& bucket : m_buckets)
            while (Assoc* assoc = bucket) {
                bucket = assoc->next;
                FreeAssoc(assoc);
            }
        m_buckets.clear();
        m_count = 0;
    }

    POSITION GetStartPosition() const { return m_count == 0 ? nullptr : BEFORE_START_POSITION; }
    // Gives the entry at next and moves next on; null after the last entry.
    void GetNextAssoc(POSITION& next, KEY& key, VALUE& value) const {
        if (!next || m_buckets.empty())
            AfxThrowInvalidArgException();
        Assoc* assoc = next == BEFORE_START_POSITION ? FirstFrom(0) : reinterpret_cast<Assoc*>(next);
        if (!assoc)
            AfxThrowInvalidArgException();
        Assoc* following = assoc->next ? assoc->next : FirstFrom(assoc->hash % m_tableSize + 1);
        next = reinterpret_cast<POSITION>(following);
        key = assoc->key;
        value = assoc->value;
    }

    UINT GetHashTableSize() const { return m_tableSize; }
    // Chooses the number of buckets; entries already present are kept.
    void InitHashTable(UINT size, BOOL allocNow = TRUE) {
        if (size == 0)
            AfxThrowInvalidArgException();
        std::vector<Assoc*> old;
        old.swap(m_buckets);
        m_tableSize = size;
        if (allocNow || !old.empty())
            m_buckets.assign(m_tableSize, nullptr);
        for (Assoc* bucket : old)
            while (Assoc* assoc = bucket) {
                bucket = assoc->next;
                Assoc*& target = m_buckets[assoc->hash % m_tableSize];
                assoc->next = target;
                target = assoc;
            }
    }

private:
    struct Assoc {
        Assoc(ARG_KEY k, UINT h, Assoc* n) : next(n), hash(h), key(k), value() {}
        Assoc* next;
        UINT hash;
        KEY key;
        VALUE value;
    };
    using AssocAllocator = platform::MfcAllocator<Assoc>;

    static Assoc* NewAssoc(ARG_KEY key, UINT hash, Assoc* next) {
        AssocAllocator allocator;
        Assoc* assoc = allocator.allocate(1);
        try {
            return std::construct_at(assoc, key, hash, next);
        } catch (...) {
            allocator.deallocate(assoc, 1);
            throw;
        }
    }
    static void FreeAssoc(Assoc* assoc) {
        std::destroy_at(assoc);
        AssocAllocator().deallocate(assoc, 1);
    }

    Assoc* Find(ARG_KEY key) const {
        if (m_buckets.empty())
            return nullptr;
        for (Assoc* assoc = m_buckets[HashKey(key) % m_tableSize]; assoc; assoc = assoc->next)
            if (assoc->key == key)
                return assoc;
        return nullptr;
    }
    Assoc* FirstFrom(std::size_t bucket) const {
        for (; bucket < m_buckets.size(); ++bucket)
            if (m_buckets[bucket])
                return m_buckets[bucket];
        return nullptr;
    }

    std::vector<Assoc*> m_buckets;  // empty until the first entry
    UINT m_tableSize = 17;
    INT_PTR m_count = 0;
};
