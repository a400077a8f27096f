// BlockFile: whether the file is still where it was opened, and its copy
// into a new file when it is not.
#include <algorithm>
#include <vector>

#include "platform/win32/windows.h"
#include "storage/container/BlockFile.h"
#include "storage/container/File.h"
#include "storage/container/FileIdentity.h"

namespace DM {

namespace {

// Bytes copied at a time (1 MiB): the calls cost little beside the bytes they
// move, the buffer little beside the cache.
constexpr std::uint32_t kCopyChunk = 1u << 20;

}  // namespace

bool BlockFile::IsAtItsPath() {
    const std::optional<io::FileIdentity> open = m_file->GetIdentity();
    if (!open)
        return true;
    const std::optional<io::FileIdentity> named = io::IdentifyPath(m_path.c_str());
    if (named)
        return named->IsSameFile(*open);
    // A name that cannot be looked at now (its folder closed to the user, an
    // I/O error) may well still hold the file.
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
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
