// MappedView is a read-only shared mapping of a file's first bytes: reading a
// block through it takes no system call and no copy out of the page cache.
// Reads of it belong under ReadGuardingMappedPages (MappedPageGuard.h).
#pragma once

#include <cstdint>
#include <vector>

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
    // Notes a read of length bytes at offset. Pages read through the view
    // count as the process's resident memory until it lets go of them: once
    // reads have reached more than kKeptBytes of distinct pages, it lets go of
    // all of them (they stay in the page cache; a later read maps them
    // again). Counted in spans of kSpan bytes, so reads of the same pages
    // (a file smaller than kKeptBytes read again and again) never let go.
    void NoteRead(std::uint64_t offset, std::uint64_t length);
    static constexpr std::uint64_t kKeptBytes = 16 * 1024 * 1024;
    static constexpr std::uint64_t kSpan = 64 * 1024;

    const std::uint8_t* GetData() const { return m_data; }
    std::uint64_t GetLength() const { return m_length; }

private:
    std::uint8_t* m_data = nullptr;
    std::uint64_t m_length = 0;
    std::vector<bool> m_touched;  // per span: read since the view last let go
    std::uint64_t m_touchedSpans = 0;
};

}  // namespace io
