/*
 * Carries a failed Win32 call's error code into an exception thrown by pointer. ThrowLastError
 * creates the exception, and its constructor captures the code once, then derives both the result
 * and the message from that copy.
 */
#include "storage/container/Win32FileException.h"

#include "platform/mfc/afx.h"

namespace io {

// The system groups its errors into the class library's file causes; the
// file results are those causes under numbers of their own.
FileResult FileResultFromWin32Error(DWORD error) {
    switch (CFileException::OsErrorToException(static_cast<LONG>(error))) {
        case CFileException::none:
            return FileResult::None;
        case CFileException::fileNotFound:
            return FileResult::FileNotFound;
        case CFileException::badPath:
            return FileResult::BadPath;
        case CFileException::tooManyOpenFiles:
            return FileResult::TooManyOpenFiles;
        case CFileException::accessDenied:
            return FileResult::AccessDenied;
        case CFileException::invalidFile:
            return FileResult::InvalidFile;
        case CFileException::removeCurrentDir:
            return FileResult::DirectoryInUse;
        case CFileException::directoryFull:  // the spooler's full disk
            return FileResult::NoSpoolSpace;
        case CFileException::badSeek:
            return FileResult::BadSeek;
        case CFileException::hardIO:
            return FileResult::HardwareError;
        case CFileException::sharingViolation:
            return FileResult::SharingViolation;
        case CFileException::lockViolation:
            return FileResult::LockViolation;
        case CFileException::diskFull:
            return FileResult::DiskFull;
        case CFileException::endOfFile:
            return FileResult::EndOfFile;
        // Also takes the class library's own generic cause, so that every error gets a result.
        default:
            return FileResult::Generic;
    }
}

namespace {

constexpr DWORD kMessageLength = 1024;  // characters, terminating zero included

std::wstring SystemText(DWORD error) {
    wchar_t text[kMessageLength] = {};
    // Without FORMAT_MESSAGE_IGNORE_INSERTS the call would look for arguments to fill placeholders
    // such as %1, and none are passed. It returns the length without the terminating zero, or 0 on
    // failure, so an unknown error gives an empty string.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                  MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, kMessageLength, nullptr);
    return std::wstring(text, length);
}

}  // namespace

Win32FileException::Win32FileException() {
    // Read before anything else here, since the calls below may themselves change the thread's
    // last error.
    DWORD error = GetLastError();
    code = FileResultFromWin32Error(error);
    if (error != ERROR_SUCCESS)
        message = SystemText(error);
}

// The handler receives a pointer and must delete the exception, as CRepairer does.
void ThrowLastError() { throw new Win32FileException(); }

}  // namespace io
