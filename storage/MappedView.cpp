/*
 * Maps the start of a file read-only and bounds the resident memory that reads through it build
 * up. NoteRead marks the spans a read touches and drops the pages once too many are marked.
 */
#include "storage/MappedView.h"

#include <sys/mman.h>

#include <algorithm>
#include <limits>

namespace io {

bool MappedView::Map(int descriptor, std::uint64_t length) {
    // The old view goes first, so a failed Map leaves none.
    Unmap();
    if (descriptor < 0 || length == 0 || length > std::numeric_limits<std::size_t>::max())
        return false;
    void* data = mmap(nullptr, static_cast<std::size_t>(length), PROT_READ, MAP_SHARED, descriptor, 0);
    if (data == MAP_FAILED)
        return false;
    m_data = static_cast<std::uint8_t*>(data);
    m_length = length;
    // Rounded up, so a partial last span has its own flag: 65537 bytes give 2 spans.
    m_touched.assign(static_cast<std::size_t>((length + kSpan - 1) / kSpan), false);
    m_touchedSpans = 0;
    return true;
}

void MappedView::Unmap() {
    if (m_data)
        munmap(m_data, static_cast<std::size_t>(m_length));
    m_data = nullptr;
    m_length = 0;
    m_touched.clear();
    m_touchedSpans = 0;
}

void MappedView::NoteRead(std::uint64_t offset, std::uint64_t length) {
    if (!m_data || length == 0 || offset >= m_length)
        return;
    const std::uint64_t last = std::min(offset + length, m_length) - 1;
    for (std::uint64_t span = offset / kSpan; span <= last / kSpan; ++span) {
        if (m_touched[span])
            continue;
        m_touched[span] = true;
        ++m_touchedSpans;
    }
    // 256 spans of 64 KiB are exactly 16 MiB and stay; the 257th lets go.
    if (m_touchedSpans * kSpan <= kKeptBytes)
        return;
    // On a shared file mapping this only removes the process's page-table
    // entries: nothing is written or lost.
    madvise(m_data, static_cast<std::size_t>(m_length), MADV_DONTNEED);
    m_touched.assign(m_touched.size(), false);
    m_touchedSpans = 0;
}

}  // namespace io
