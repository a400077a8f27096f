// BlockFile: whether the file is still where it was opened and as this
// object left it, and its copy into a new file when it is not where it was.
#include <algorithm>
#include <cstring>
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

bool BlockFile::IsAsLeft() {
    std::unique_lock gate(m_readGate);
    if (!IsOpen())
        return true;
    try {
        return IsAsLeftGated(true);
    } catch (io::FileException* exception) {
        KeepError(exception);
        return true;  // what cannot be read back now is no sign of another writer
    }
}

StorageResult BlockFile::CheckLeftAs(bool readBack) {
    try {
        return IsAsLeftGated(readBack) ? StorageResult::Ok : StorageResult::WrittenElsewhere;
    } catch (io::FileException* exception) {
        return KeepError(exception);
    }
}

// The file's bytes decide, not its times. Only this object's writes change
// its size while it holds the file: another size is another program's
// write, cut or addition. Its times move for much that leaves the bytes as
// they were (touch, a backup or sync tool setting them, or writing the same
// bytes back in place; a rename, a second name, other permissions), and a
// write time may be set back: so whenever either time moved, the header and
// the directory of the last commit are read back, where another program's
// file over this one differs (each commit's header is unique). Before a
// commit, whose header write would take another program's place, and when
// asked from outside (IsAsLeft), they are read back in any case: a write
// within the file system's clock tick after this object's own leaves the
// times as they were.
bool BlockFile::IsAsLeftGated(bool readBack) {
    if (m_writtenElsewhere)
        return false;
    const std::optional<io::FileIdentity> now = m_file->GetIdentity();
    if (!m_leftAs || !now)
        return true;
    const bool written = now->size != m_leftAs->size || !now->IsSameFile(*m_leftAs);
    const bool asLeft = !written && ((*now == *m_leftAs && !readBack) || ReadsBackAsWritten());
    if (asLeft)
        m_leftAs = now;
    else
        m_writtenElsewhere = true;
    return asLeft;
}

// Whether the header on the disk is the last commit's as written, and the
// last commit's directory still begins where it did with the live header of
// a directory of its size.
bool BlockFile::ReadsBackAsWritten() {
    if (m_headerOnDiskKnown) {
        std::uint8_t header[FileHeader::kSize];
        if (m_file->ReadAt(0, header, FileHeader::kSize) != FileHeader::kSize ||
            std::memcmp(header, m_committedHeader.GetBytes(), FileHeader::kSize) != 0)
            return false;
    }
    if (m_committedDirectory) {
        std::uint8_t bytes[BlockHeader::kSize];
        if (m_file->ReadAt(m_committedDirectory->offset, bytes, BlockHeader::kSize) != BlockHeader::kSize)
            return false;
        const std::optional<BlockHeader> directory = DecodeListedHeader(bytes, kDirectoryId, false);
        if (!directory || directory->type != kBlockTypeDirectory ||
            directory->GetExtent() != m_committedDirectory->size)
            return false;
    }
    return true;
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
    // Another program's bytes are not this trace's, at any name.
    if (StorageResult left = CheckLeftAs(true); left != StorageResult::Ok)
        return left;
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
        NoteLeftAs();
    }
    return StorageResult::Ok;
}

}  // namespace DM
