/*
 * Lets each MemoryFile claim the shared MemoryDisk in Open, as its one writer or one of its
 * readers, and give the claim back in Abort, which Close and the destructor also use. Open reports
 * a refusal through its result; reads, writes and seeks throw an io::FileException pointer when
 * nothing is open.
 */
#include "tests/support/MemoryFile.h"

#include <algorithm>
#include <cstring>

namespace test {

namespace {

bool Refuse(io::FileException* result, io::FileResult code) {
    if (result)
        *result = io::FileException(code, L"");
    return false;
}

}  // namespace

bool MemoryFile::Open(const wchar_t*, bool create, bool readOnly, io::FileException* result) {
    if (m_open)
        return Refuse(result, io::FileResult::AlreadyOpen);
    if (!create && !m_disk->exists)
        return Refuse(result, io::FileResult::FileNotFound);
    if (!readOnly && m_disk->writeProtected)
        return Refuse(result, io::FileResult::AccessDenied);
    // With two readers a third read-only open passes and a writable one is refused; a writer keeps
    // out both kinds.
    if (m_disk->writer || (!readOnly && m_disk->readers > 0))
        return Refuse(result, io::FileResult::SharingViolation);
    // Comes after every refusal, so that a refused create leaves the old bytes alone.
    if (create) {
        m_disk->bytes.clear();
        m_disk->exists = true;
    }
    if (readOnly)
        ++m_disk->readers;
    else
        m_disk->writer = true;
    m_open = true;
    m_readOnly = readOnly;
    m_position = 0;
    return true;
}

void MemoryFile::Abort() {
    // Without this, the destructor after a Close would release the claim twice.
    if (!m_open)
        return;
    if (m_readOnly)
        --m_disk->readers;
    else
        m_disk->writer = false;
    m_open = false;
}

std::uint32_t MemoryFile::Read(void* buffer, std::uint32_t count) {
    if (count == 0)
        return 0;
    RequireOpen();
    std::uint64_t size = m_disk->bytes.size();
    // Seek may go past the end; the test keeps the unsigned subtraction from wrapping.
    std::uint64_t available = m_position < size ? size - m_position : 0;
    auto read = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, available));
    if (read)
        std::memcpy(buffer, m_disk->bytes.data() + m_position, read);
    m_position += read;
    return read;
}

void MemoryFile::Write(const void* buffer, std::uint32_t count) {
    if (count == 0)
        return;
    RequireOpen();
    if (m_readOnly)
        throw new io::FileException(io::FileResult::AccessDenied, L"written while open for reading");
    // Four bytes written at 10 into a 6-byte file make it 14 long, with zeros in 6 to 9.
    if (m_disk->bytes.size() < m_position + count)
        m_disk->bytes.resize(m_position + count);
    std::memcpy(m_disk->bytes.data() + m_position, buffer, count);
    m_position += count;
}

void MemoryFile::SetLength(std::uint64_t length) {
    RequireOpen();
    if (m_readOnly)
        throw new io::FileException(io::FileResult::AccessDenied, L"length set while open for reading");
    m_disk->bytes.resize(length);
    m_position = length;
}

std::uint64_t MemoryFile::GetLength() {
    RequireOpen();
    return m_disk->bytes.size();
}

void MemoryFile::Seek(std::uint64_t position) {
    RequireOpen();
    m_position = position;
}

std::uint64_t MemoryFile::GetPosition() {
    RequireOpen();
    return m_position;
}

void MemoryFile::Flush() { RequireOpen(); }

void MemoryFile::RequireOpen() const {
    if (!m_open)
        throw new io::FileException(io::FileResult::FileNotFound, L"no file open");
}

}  // namespace test
