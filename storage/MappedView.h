// MappedView is a read-only shared mapping of a file's first bytes: reading a
// block through it takes no system call and no copy out of the page cache.
// Reads of it belong under ReadGuardingMappedPages (MappedPageGuard.h).
#pragma once

#include <cstdint>

namespace io {

class MappedView {
public:
    MappedView() = default;
    ~MappedView() { Unmap(); }
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;

    // Maps the first length bytes of the open file descriptor; false (and no
    // view) when length is 0 or the system refuses.
    bool Map(int descriptor, std::uint64_t length);
    void Unmap();
    // Lets go of the pages this process has touched through the view; they
    // stay in the page cache and are mapped again by the next read of them.
    void DropTouchedPages();

    const std::uint8_t* GetData() const { return m_data; }
    std::uint64_t GetLength() const { return m_length; }

private:
    std::uint8_t* m_data = nullptr;
    std::uint64_t m_length = 0;
};

}  // namespace io
