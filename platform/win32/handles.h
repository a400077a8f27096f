// Kernel handles: closing them and waiting for them.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
// WAIT_TIMEOUT (258) is in errors.h, where Windows lists it.

// Closes a file, event or thread handle. FALSE with ERROR_INVALID_HANDLE for a
// handle that is not open (or is a find handle, which FindClose closes).
BOOL CloseHandle(HANDLE handle);

// Waits until the object is signalled (an event is set, a thread has ended) or
// the time-out in ms passes; INFINITE waits without limit, 0 only tests.
// WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED with the last error set.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
