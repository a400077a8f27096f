#include "platform/win32/file.h"

#include "platform/win32/errors.h"
#include "platform/win32/systemtime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>

namespace {

FILETIME FileTimeOf(const struct statx_timestamp& time) {
    return platform::FileTimeFromUnixTime(time.tv_sec, time.tv_nsec);
}

// The device in 32 bits: 12 bits of major and 20 of minor number hold every
// device the system hands out for file systems.
DWORD VolumeSerialOf(std::uint32_t major, std::uint32_t minor) { return (major << 20) | (minor & 0xFFFFF); }

// The status of the file a handle holds; false with the last error set.
bool StatusOf(HANDLE file, struct statx& status) {
    const int descriptor = platform::FileDescriptorFromHandle(file);
    if (descriptor < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (::statx(descriptor, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &status) != 0) {
        SetLastError(platform::Win32ErrorFromErrno(errno));
        return false;
    }
    return true;
}

// Whether a call takes what it is given: the one kind it knows, in a buffer
// of at least the size that kind needs; false with the last error if not.
bool IsKindTaken(FILE_INFO_BY_HANDLE_CLASS kind, FILE_INFO_BY_HANDLE_CLASS taken, LPVOID information, DWORD bytes,
                 std::size_t needed) {
    if (kind != taken || information == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (bytes < needed) {
        SetLastError(ERROR_BAD_LENGTH);
        return false;
    }
    return true;
}

LARGE_INTEGER TicksOf(const struct statx_timestamp& time) {
    LARGE_INTEGER value;
    value.QuadPart = static_cast<LONGLONG>(platform::FileTimeTicks(FileTimeOf(time)));
    return value;
}

}  // namespace

BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) {
    if (information == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    struct statx status {};
    if (!StatusOf(file, status))
        return FALSE;
    *information = {};
    information->dwFileAttributes = platform::FileAttributesFromMode(status.stx_mode);
    if (status.stx_mask & STATX_BTIME)
        information->ftCreationTime = FileTimeOf(status.stx_btime);
    information->ftLastAccessTime = FileTimeOf(status.stx_atime);
    information->ftLastWriteTime = FileTimeOf(status.stx_mtime);
    information->dwVolumeSerialNumber = VolumeSerialOf(status.stx_dev_major, status.stx_dev_minor);
    information->nFileSizeHigh = static_cast<DWORD>(status.stx_size >> 32);
    information->nFileSizeLow = static_cast<DWORD>(status.stx_size);
    information->nNumberOfLinks = status.stx_nlink;
    information->nFileIndexHigh = static_cast<DWORD>(status.stx_ino >> 32);
    information->nFileIndexLow = static_cast<DWORD>(status.stx_ino);
    return TRUE;
}

BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD bytes) {
    if (!IsKindTaken(kind, FileBasicInfo, information, bytes, sizeof(FILE_BASIC_INFO)))
        return FALSE;
    struct statx status {};
    if (!StatusOf(file, status))
        return FALSE;
    auto* basic = static_cast<FILE_BASIC_INFO*>(information);
    *basic = {};
    if (status.stx_mask & STATX_BTIME)
        basic->CreationTime = TicksOf(status.stx_btime);
    basic->LastAccessTime = TicksOf(status.stx_atime);
    basic->LastWriteTime = TicksOf(status.stx_mtime);
    basic->ChangeTime = TicksOf(status.stx_ctime);
    basic->FileAttributes = platform::FileAttributesFromMode(status.stx_mode);
    return TRUE;
}

BOOL SetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD bytes) {
    if (!IsKindTaken(kind, FileAllocationInfo, information, bytes, sizeof(FILE_ALLOCATION_INFO)))
        return FALSE;
    const LONGLONG size = static_cast<const FILE_ALLOCATION_INFO*>(information)->AllocationSize.QuadPart;
    struct statx status {};
    if (!StatusOf(file, status))
        return FALSE;
    if (size < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int descriptor = platform::FileDescriptorFromHandle(file);
    int result = 0;
    if (static_cast<std::uint64_t>(size) < status.stx_size) {
        result = ::ftruncate(descriptor, static_cast<off_t>(size));
    } else if (size > 0) {
        result = ::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
        // A file system that reserves nothing gives room as the writes come.
        if (result != 0 && errno == EOPNOTSUPP)
            result = 0;
    }
    if (result != 0) {
        SetLastError(platform::Win32ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

namespace platform {

// A read lease can be had only while no open of the file may write it. It is
// given back at once; should an open for writing come meanwhile, the break
// signals SIGURG, which nothing here handles and whose default is to ignore
// it, not SIGIO, whose default ends the process. Only the file's owner (or
// a holder of CAP_LEASE) gets an answer: anyone else is refused with
// EACCES, as a file system without leases refuses everyone (EINVAL), and a
// refusal tells nothing of the file's writers.
std::optional<bool> IsFileOpenForWritingElsewhere(HANDLE file) {
    const int descriptor = FileDescriptorFromHandle(file);
    if (descriptor < 0 || ::fcntl(descriptor, F_SETSIG, SIGURG) != 0)
        return std::nullopt;
    if (::fcntl(descriptor, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(descriptor, F_SETLEASE, F_UNLCK);
        return false;
    }
    if (errno == EAGAIN)
        return true;
    return std::nullopt;
}

}  // namespace platform
