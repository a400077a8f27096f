// HookedMemoryFile is a MemoryFile that asks a hook before each call that
// changes the disk or flushes it: the hook fails the call by throwing (an
// io::FileException*, as the file layer throws), holds it, or lets it pass.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "tests/support/MemoryFile.h"

namespace test {

enum class FileCall { Write, Flush, Cut };

class HookedMemoryFile : public MemoryFile {
public:
    // position: where a write goes, or the length a cut sets; count: bytes written.
    using Hook = std::function<void(FileCall call, std::uint64_t position, std::uint32_t count)>;

    HookedMemoryFile(std::shared_ptr<MemoryDisk> disk, Hook hook)
        : MemoryFile(std::move(disk)), m_hook(std::move(hook)) {}

    void Write(const void* buffer, std::uint32_t count) override {
        m_hook(FileCall::Write, GetPosition(), count);
        MemoryFile::Write(buffer, count);
    }
    void Flush() override {
        m_hook(FileCall::Flush, 0, 0);
        MemoryFile::Flush();
    }
    void SetLength(std::uint64_t length) override {
        m_hook(FileCall::Cut, length, 0);
        MemoryFile::SetLength(length);
    }

private:
    Hook m_hook;
};

}  // namespace test
