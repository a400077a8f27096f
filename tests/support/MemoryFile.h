// MemoryFile is an io::IFile whose bytes live in memory, in a MemoryDisk
// that outlives the file objects, so that a test can close a file, look at
// its bytes, damage them and open them again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "storage/container/IFile.h"

namespace test {

// One file on a simulated disk. Whatever path a MemoryFile is opened with,
// it opens this file.
struct MemoryDisk {
    std::vector<std::uint8_t> bytes;
    bool exists = false;
    bool writeProtected = false;  // a writable open is refused with AccessDenied
    // Sharing as a writable open is exclusive and read-only opens share.
    int readers = 0;
    bool writer = false;
};

class MemoryFile : public io::IFile {
public:
    explicit MemoryFile(std::shared_ptr<MemoryDisk> disk) : m_disk(std::move(disk)) {}
    ~MemoryFile() override { Abort(); }

    bool Open(const wchar_t* path, bool create, bool readOnly, io::FileException* result) override;
    bool IsOpen() const override { return m_open; }
    void Close() override { Abort(); }
    void Abort() override;
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    void Write(const void* buffer, std::uint32_t count) override;
    void SetLength(std::uint64_t length) override;
    std::uint64_t GetLength() override;
    void Seek(std::uint64_t position) override;
    std::uint64_t GetPosition() override;
    void Flush() override;

private:
    void RequireOpen() const;

    std::shared_ptr<MemoryDisk> m_disk;
    bool m_open = false;
    bool m_readOnly = false;
    std::uint64_t m_position = 0;
};

}  // namespace test
