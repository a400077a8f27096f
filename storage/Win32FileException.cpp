/*
 * Turns the calling thread's last Win32 error into an exception that carries a portable result
 * code and the system's own message text. ThrowLastError creates the exception, whose constructor
 * reads the error code, looks it up in a fixed table and asks Windows for the text. The code comes
 * from per-thread state, so the throw has to follow the failed call before another API call
 * replaces it.
 */
#include "storage/Win32FileException.h"

namespace io {

namespace {

struct ErrorMapping {
    DWORD error;
    FileResult result;
};

// Many Windows codes fold into one result, so the original code cannot be recovered from the
// result. The search takes the first match, so a second row for the same error would have no
// effect.
constexpr ErrorMapping kErrorMappings[] = {
    {ERROR_SUCCESS, FileResult::None},
    {ERROR_FILE_NOT_FOUND, FileResult::FileNotFound},
    {ERROR_INVALID_HANDLE, FileResult::FileNotFound},
    {ERROR_NO_MORE_FILES, FileResult::FileNotFound},
    {ERROR_DISK_CHANGE, FileResult::FileNotFound},
    {ERROR_PATH_NOT_FOUND, FileResult::BadPath},
    {ERROR_INVALID_DRIVE, FileResult::BadPath},
    {ERROR_NOT_SAME_DEVICE, FileResult::BadPath},
    {ERROR_WRONG_DISK, FileResult::BadPath},
    {ERROR_DUP_NAME, FileResult::BadPath},
    {ERROR_BAD_NETPATH, FileResult::BadPath},
    {ERROR_DEV_NOT_EXIST, FileResult::BadPath},
    {ERROR_BAD_NET_NAME, FileResult::BadPath},
    {ERROR_SHARING_PAUSED, FileResult::BadPath},
    {ERROR_ALREADY_ASSIGNED, FileResult::BadPath},
    {ERROR_BUFFER_OVERFLOW, FileResult::BadPath},
    {ERROR_INVALID_NAME, FileResult::BadPath},
    {ERROR_INVALID_LEVEL, FileResult::BadPath},
    {ERROR_NO_VOLUME_LABEL, FileResult::BadPath},
    {ERROR_DIR_NOT_ROOT, FileResult::BadPath},
    {ERROR_LABEL_TOO_LONG, FileResult::BadPath},
    {ERROR_BAD_PATHNAME, FileResult::BadPath},
    {ERROR_FILENAME_EXCED_RANGE, FileResult::BadPath},
    {ERROR_META_EXPANSION_TOO_LONG, FileResult::BadPath},
    {ERROR_DIRECTORY, FileResult::BadPath},
    {ERROR_TOO_MANY_OPEN_FILES, FileResult::TooManyOpenFiles},
    {ERROR_SHARING_BUFFER_EXCEEDED, FileResult::TooManyOpenFiles},
    {ERROR_TOO_MANY_NAMES, FileResult::TooManyOpenFiles},
    {ERROR_NO_MORE_SEARCH_HANDLES, FileResult::TooManyOpenFiles},
    {ERROR_ACCESS_DENIED, FileResult::AccessDenied},
    {ERROR_INVALID_ACCESS, FileResult::AccessDenied},
    {ERROR_WRITE_PROTECT, FileResult::AccessDenied},
    {ERROR_WRITE_FAULT, FileResult::AccessDenied},
    {ERROR_NETWORK_BUSY, FileResult::AccessDenied},
    {ERROR_BAD_NET_RESP, FileResult::AccessDenied},
    {ERROR_NETNAME_DELETED, FileResult::AccessDenied},
    {ERROR_NETWORK_ACCESS_DENIED, FileResult::AccessDenied},
    {ERROR_REQ_NOT_ACCEP, FileResult::AccessDenied},
    {ERROR_FILE_EXISTS, FileResult::AccessDenied},
    {ERROR_CANNOT_MAKE, FileResult::AccessDenied},
    {ERROR_INVALID_PASSWORD, FileResult::AccessDenied},
    {ERROR_BUSY, FileResult::AccessDenied},
    {ERROR_ALREADY_EXISTS, FileResult::AccessDenied},
    {ERROR_SWAPERROR, FileResult::AccessDenied},
    {ERROR_BAD_FORMAT, FileResult::InvalidFile},
    {ERROR_NOT_DOS_DISK, FileResult::InvalidFile},
    {ERROR_BAD_REM_ADAP, FileResult::InvalidFile},
    {ERROR_BAD_DEV_TYPE, FileResult::InvalidFile},
    {ERROR_INVALID_TARGET_HANDLE, FileResult::InvalidFile},
    {ERROR_INVALID_ORDINAL, FileResult::InvalidFile},
    {ERROR_INVALID_EXE_SIGNATURE, FileResult::InvalidFile},
    {ERROR_BAD_EXE_FORMAT, FileResult::InvalidFile},
    {ERROR_CURRENT_DIRECTORY, FileResult::DirectoryInUse},
    {ERROR_DIR_NOT_EMPTY, FileResult::DirectoryInUse},
    {ERROR_BAD_UNIT, FileResult::HardwareError},
    {ERROR_NOT_READY, FileResult::HardwareError},
    {ERROR_BAD_COMMAND, FileResult::HardwareError},
    {ERROR_CRC, FileResult::HardwareError},
    {ERROR_ADAP_HDW_ERR, FileResult::HardwareError},
    {ERROR_UNEXP_NET_ERR, FileResult::HardwareError},
    {ERROR_NET_WRITE_FAULT, FileResult::HardwareError},
    {ERROR_INVALID_CATEGORY, FileResult::HardwareError},
    {ERROR_OPERATION_ABORTED, FileResult::HardwareError},
    {ERROR_IO_INCOMPLETE, FileResult::HardwareError},
    {ERROR_IO_PENDING, FileResult::HardwareError},
    {ERROR_BAD_LENGTH, FileResult::BadSeek},
    {ERROR_SEEK, FileResult::BadSeek},
    {ERROR_SECTOR_NOT_FOUND, FileResult::BadSeek},
    {ERROR_READ_FAULT, FileResult::BadSeek},
    {ERROR_NEGATIVE_SEEK, FileResult::BadSeek},
    {ERROR_SEEK_ON_DEVICE, FileResult::BadSeek},
    {ERROR_SHARING_VIOLATION, FileResult::SharingViolation},
    {ERROR_LOCK_VIOLATION, FileResult::LockViolation},
    {ERROR_DRIVE_LOCKED, FileResult::LockViolation},
    {ERROR_LOCK_FAILED, FileResult::LockViolation},
    {ERROR_HANDLE_EOF, FileResult::EndOfFile},
    {ERROR_HANDLE_DISK_FULL, FileResult::DiskFull},
    {ERROR_DISK_FULL, FileResult::DiskFull},
    {ERROR_NO_SPOOL_SPACE, FileResult::NoSpoolSpace},
};

}  // namespace

// Scans the table from the top. ERROR_SHARING_VIOLATION, for example, gives SharingViolation,
// while ERROR_NOT_ENOUGH_MEMORY has no row and gives Generic.
FileResult FileResultFromWin32Error(DWORD error) {
    for (const ErrorMapping& mapping : kErrorMappings)
        if (mapping.error == error)
            return mapping.result;
    // An unlisted error still counts as a failure; None is returned just for ERROR_SUCCESS.
    return FileResult::Generic;
}

}  // namespace io

namespace io {

namespace {

constexpr DWORD kMessageLength = 1024;  // characters, terminating zero included

// Returns an empty string when the system has no text for the code, or when the text does not fit
// the buffer.
std::wstring SystemText(DWORD error) {
    wchar_t text[kMessageLength] = {};
    // The ignore-inserts flag leaves placeholders such as %1 in the text as they are. Without it
    // the call would look for arguments, and none are passed here.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                  MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, kMessageLength, nullptr);
    // The returned length excludes the terminating zero and is 0 on failure, so it serves as the
    // string length in both cases. A line break that ends the system's text is kept.
    return std::wstring(text, length);
}

}  // namespace

Win32FileException::Win32FileException() {
    // Saved before anything else in the body, because the FormatMessageW call in SystemText can
    // itself change the thread's last error.
    DWORD error = GetLastError();
    code = FileResultFromWin32Error(error);
    // Windows has a text for success too; skipping it keeps that text out of the exception, whose
    // code is then None.
    if (error != ERROR_SUCCESS)
        message = SystemText(error);
}

// Throws a pointer to a heap object, so a handler must catch it by pointer; a catch by reference
// to the class does not match.
void ThrowLastError() { throw new Win32FileException(); }

}  // namespace io
