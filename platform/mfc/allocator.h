// The allocator of the class library's strings and collections: running out of
// memory raises the class library's memory exception instead of std::bad_alloc,
// as the code above expects.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

[[noreturn]] void AfxThrowMemoryException();

namespace platform {

template <class T>
struct MfcAllocator {
    using value_type = T;

    MfcAllocator() = default;
    template <class U>
    MfcAllocator(const MfcAllocator<U>&) {}

    T* allocate(std::size_t n) {
        try {
            return std::allocator<T>().allocate(n);
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        }
    }
    void deallocate(T* p, std::size_t n) { std::allocator<T>().deallocate(p, n); }

    template <class U>
    bool operator==(const MfcAllocator<U>&) const {
        return true;
    }
};

}  // namespace platform
