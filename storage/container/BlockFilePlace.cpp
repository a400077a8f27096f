// BlockFile: whether the file is still where it was opened, and its copy
// into a new file when it is not.
#include <algorithm>
#include <vector>

#include "storage/container/BlockFile.h"
#include "storage/container/File.h"
#include "storage/container/FileIdentity.h"

namespace DM {

namespace {

// Bytes copied at a time: large enough that a trace of gigabytes takes few
// calls, small enough to be no burden beside the cache.
constexpr std::uint32_t kCopyChunk = 1u << 20;

}  // namespace

bool BlockFile::IsAtItsPath() {
    const std::optional<io::FileIdentity> open = m_file->GetIdentity();
    if (!open)
        return true;
    const std::optional<io::FileIdentity> named = io::IdentifyPath(m_path.c_str());
    return named && named->IsSameFile(*open);
}

StorageResult BlockFile::CopyInto(HANDLE made, bool goOn) {
    auto copy = std::make_unique<io::File>();
    if (!copy->Adopt(made)) {
        CloseHandle(made);
        return StorageResult::InvalidCall;
    }
    std::unique_lock gate(m_readGate);
    if (!IsOpen())
        return StorageResult::InvalidCall;
    try {
        const std::uint64_t length = LearnLength();
        std::vector<std::uint8_t> chunk(kCopyChunk);
        for (std::uint64_t at = 0; at < length;) {
            const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(kCopyChunk, length - at));
            const std::uint32_t read = m_file->ReadAt(at, chunk.data(), count);
            if (read == 0)
                throw new io::FileException(io::FileResult::EndOfFile, L"");
            copy->Write(chunk.data(), read);
            at += read;
        }
        copy->Flush();
        if (!goOn)
            copy->Close();
    } catch (io::FileException* exception) {
        copy->Abort();
        return KeepError(exception);
    }
    if (goOn) {
        m_file->Abort();
        m_file = std::move(copy);
    }
    return StorageResult::Ok;
}

}  // namespace DM
