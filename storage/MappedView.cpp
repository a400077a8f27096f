#include "storage/MappedView.h"

#include <sys/mman.h>

#include <limits>

namespace io {

bool MappedView::Map(int descriptor, std::uint64_t length) {
    Unmap();
    if (descriptor < 0 || length == 0 || length > std::numeric_limits<std::size_t>::max())
        return false;
    void* data = mmap(nullptr, static_cast<std::size_t>(length), PROT_READ, MAP_SHARED, descriptor, 0);
    if (data == MAP_FAILED)
        return false;
    m_data = static_cast<std::uint8_t*>(data);
    m_length = length;
    return true;
}

void MappedView::Unmap() {
    if (m_data)
        munmap(m_data, static_cast<std::size_t>(m_length));
    m_data = nullptr;
    m_length = 0;
}

void MappedView::DropTouchedPages() {
    // On a shared file mapping this only removes the process's page-table
    // entries: nothing is written or lost.
    if (m_data)
        madvise(m_data, static_cast<std::size_t>(m_length), MADV_DONTNEED);
}

}  // namespace io
