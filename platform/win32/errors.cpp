/*
 * Keeps a last-error code for each thread and translates between errno values and Win32 error
 * codes. One table serves both directions, and a search takes the first line that matches, so the
 * order of the lines decides wherever a value appears twice. The setters read errno as the failed
 * call left it, so they must run before anything else can change it.
 */
#include "platform/win32/errors.h"

#include "platform/win32/path.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

struct ErrnoMapping {
    int posixError;
    DWORD win32Error;
};

// The first line for a Win32 error is also the errno whose text describes it.
constexpr ErrnoMapping kErrnoMappings[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {ELOOP, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EEXIST, ERROR_FILE_EXISTS},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {EBUSY, ERROR_BUSY},
    {EBUSY, ERROR_SHARING_VIOLATION},  // text only: a better text than ETXTBSY's
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EAGAIN, ERROR_LOCK_VIOLATION},
    {ETIMEDOUT, ERROR_TIMEOUT},
    {ENOSYS, ERROR_CALL_NOT_IMPLEMENTED},
    {ENOTSUP, ERROR_NOT_SUPPORTED},
    {EFBIG, ERROR_FILE_TOO_LARGE},
    {ESPIPE, ERROR_SEEK_ON_DEVICE},
    {EPIPE, ERROR_BROKEN_PIPE},
    {ENODEV, ERROR_DEV_NOT_EXIST},
    {ENXIO, ERROR_DEV_NOT_EXIST},
    {EIO, ERROR_GEN_FAILURE},
    {EINTR, ERROR_OPERATION_ABORTED},
    {ECANCELED, ERROR_OPERATION_ABORTED},
    {E2BIG, ERROR_BAD_LENGTH},
    {ERANGE, ERROR_INSUFFICIENT_BUFFER},
    {EILSEQ, ERROR_NO_UNICODE_TRANSLATION},
    // Text only: codes the layer sets itself, described by the nearest errno.
    {EEXIST, ERROR_ALREADY_EXISTS},
    {ENOENT, ERROR_NO_MORE_FILES},
};

// stat follows links, so a link to a folder counts; a folder that cannot be examined counts as
// absent.
bool FolderExists(const std::string& folder) {
    struct stat info;
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD error) { t_lastError = error; }

namespace platform {

DWORD Win32ErrorFromErrno(int posixError) {
    if (posixError == 0)
        return ERROR_SUCCESS;
    // EBUSY stands on two lines: the first gives ERROR_BUSY, so only ETXTBSY leads to
    // ERROR_SHARING_VIOLATION.
    for (const ErrnoMapping& m : kErrnoMappings)
        if (m.posixError == posixError)
            return m.win32Error;
    return ERROR_GEN_FAILURE;
}

// Zero comes back both for ERROR_SUCCESS and for a code the table lacks, so the result alone
// cannot tell them apart.
int ErrnoFromWin32Error(DWORD error) {
    for (const ErrnoMapping& m : kErrnoMappings)
        if (m.win32Error == error)
            return m.posixError;
    return 0;
}

DWORD SetLastErrorFromErrno() {
    DWORD error = Win32ErrorFromErrno(errno);
    SetLastError(error);
    return error;
}

// ENOENT does not say whether the file or its folder is missing, so the folder is looked up: for
// /a/b without /a the result is ERROR_PATH_NOT_FOUND. That lookup may change errno.
DWORD Win32ErrorFromErrnoForPath(int posixError, const char* path) {
    if (posixError != ENOENT || path == nullptr)
        return Win32ErrorFromErrno(posixError);
    return FolderExists(FolderOf(path)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD SetLastErrorFromErrnoForPath(const char* path) {
    DWORD error = Win32ErrorFromErrnoForPath(errno, path);
    SetLastError(error);
    return error;
}

}  // namespace platform
