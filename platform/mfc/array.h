// CArray: the class library's growable array; and CPtrArray, the array of
// untyped pointers. An index outside the array raises the invalid-argument
// exception (SetAtGrow and InsertAt grow the array instead).
#pragma once

#include <vector>

#include "platform/mfc/allocator.h"
#include "platform/mfc/object.h"
#include "platform/win32/types.h"

[[noreturn]] void AfxThrowInvalidArgException();

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_items.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    // New elements are value-initialised (zero for numbers and pointers). The
    // growth step is left to the storage.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
        (void)growBy;
        if (newSize < 0)
            AfxThrowInvalidArgException();
        m_items.resize(static_cast<std::size_t>(newSize));
    }
    void FreeExtra() { m_items.shrink_to_fit(); }
    void RemoveAll() {
        m_items.clear();
        m_items.shrink_to_fit();
    }

    const TYPE& GetAt(INT_PTR index) const { return m_items[Checked(index)]; }
    TYPE& GetAt(INT_PTR index) { return m_items[Checked(index)]; }
    void SetAt(INT_PTR index, ARG_TYPE value) { m_items[Checked(index)] = value; }
    const TYPE& ElementAt(INT_PTR index) const { return GetAt(index); }
    TYPE& ElementAt(INT_PTR index) { return GetAt(index); }
    const TYPE& operator[](INT_PTR index) const { return GetAt(index); }
    TYPE& operator[](INT_PTR index) { return GetAt(index); }

    // The elements in one block; null when the array is empty.
    const TYPE* GetData() const { return m_items.empty() ? nullptr : m_items.data(); }
    TYPE* GetData() { return m_items.empty() ? nullptr : m_items.data(); }

    void SetAtGrow(INT_PTR index, ARG_TYPE value) {
        if (index < 0)
            AfxThrowInvalidArgException();
        if (index >= GetSize()) {
            TYPE copy(value);  // value may live in this array
            SetSize(index + 1);
            m_items[static_cast<std::size_t>(index)] = std::move(copy);
            return;
        }
        m_items[static_cast<std::size_t>(index)] = value;
    }
    // Returns the new element's index.
    INT_PTR Add(ARG_TYPE value) {
        m_items.push_back(value);
        return GetUpperBound();
    }
    // Appends copies of another array's elements; returns the index of the first.
    INT_PTR Append(const CArray& source) {
        if (&source == this)
            AfxThrowInvalidArgException();
        INT_PTR first = GetSize();
        m_items.insert(m_items.end(), source.m_items.begin(), source.m_items.end());
        return first;
    }
    void Copy(const CArray& source) {
        if (&source != this)
            m_items = source.m_items;
    }

    // Inserts count copies of value at index; beyond the end the array grows to
    // reach it.
    void InsertAt(INT_PTR index, ARG_TYPE value, INT_PTR count = 1) {
        if (index < 0 || count <= 0)
            AfxThrowInvalidArgException();
        TYPE copy(value);  // value may live in this array
        if (index >= GetSize())
            SetSize(index);
        m_items.insert(m_items.begin() + index, static_cast<std::size_t>(count), copy);
    }
    void InsertAt(INT_PTR start, CArray* array) {
        if (start < 0 || !array)
            AfxThrowInvalidArgException();
        if (array->IsEmpty())
            return;
        Items copy(array->m_items);
        if (start >= GetSize())
            SetSize(start);
        m_items.insert(m_items.begin() + start, copy.begin(), copy.end());
    }
    void RemoveAt(INT_PTR index, INT_PTR count = 1) {
        if (index < 0 || count < 0 || count > GetSize() - index)
            AfxThrowInvalidArgException();
        m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
    }

private:
    using Items = std::vector<TYPE, platform::MfcAllocator<TYPE>>;

    std::size_t Checked(INT_PTR index) const {
        if (index < 0 || index >= GetSize())
            AfxThrowInvalidArgException();
        return static_cast<std::size_t>(index);
    }

    Items m_items;
};

class CPtrArray : public CArray<void*, void*> {};
