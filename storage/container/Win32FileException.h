// Win32FileException is the FileException of a failed system call, built
// from the calling thread's last error: its file result code and the
// system's text for it (empty when there is none, or when the error is 0).
// It must be built on the failing thread, right after the failing call.
#pragma once

#include "platform/win32/windows.h"
#include "storage/container/FileException.h"

namespace io {

class Win32FileException : public FileException {
public:
    Win32FileException();
};

// The file result code of a Win32 error; Generic for errors without one.
FileResult FileResultFromWin32Error(DWORD error);

// Throws a new Win32FileException for the calling thread's last error.
[[noreturn]] void ThrowLastError();

}  // namespace io
