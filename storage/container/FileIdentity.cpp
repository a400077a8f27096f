/*
 * Turns an open handle, or a path opened just for the question, into the volume, index, size and
 * times that identify a file. IdentifyPath gets its answer by passing a handle of its own to
 * IdentifyFile and closes it before returning.
 */
#include "storage/container/FileIdentity.h"

#include "foundation/LongPath.h"
#include "platform/win32/windows.h"

namespace io {

std::optional<FileIdentity> IdentifyFile(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information;
    FILE_BASIC_INFO times;
    // Two queries are needed because the first structure has no change time; if either fails, no
    // half-filled identity is returned.
    if (!GetFileInformationByHandle(file, &information) ||
        !GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times))
        return std::nullopt;
    FileIdentity identity;
    identity.volume = information.dwVolumeSerialNumber;
    // Widened before the shift, as shifting a 32-bit value by 32 is undefined; high 1 and low 2
    // give 0x100000002.
    identity.index = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    identity.size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    identity.lastWrite = platform::FileTimeTicks(information.ftLastWriteTime);
    identity.lastChange = static_cast<std::uint64_t>(times.ChangeTime.QuadPart);
    return identity;
}

std::optional<FileIdentity> IdentifyPath(const wchar_t* path, std::optional<bool>* openForWriting) {
    // No access asked and every sharing given: no open of the file's, however
    // exclusive, refuses this one, and this one refuses none.
    const HANDLE file = CreateFileW(MakeLongPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<FileIdentity> identity = IdentifyFile(file);
    // Asked while the handle is still open. When the open above fails, the caller's value stays
    // untouched.
    if (openForWriting != nullptr)
        *openForWriting = platform::IsFileOpenForWritingElsewhere(file);
    CloseHandle(file);
    return identity;
}

}  // namespace io
