// Kernel handles: closing them and waiting for them.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
// WAIT_TIMEOUT (258) is in errors.h, where Windows lists it.
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// Closes a file, event or thread handle. FALSE with ERROR_INVALID_HANDLE for a
// handle that is not open (or is a find handle, which FindClose closes).
BOOL CloseHandle(HANDLE handle);

constexpr DWORD DUPLICATE_CLOSE_SOURCE = 0x00000001;
constexpr DWORD DUPLICATE_SAME_ACCESS = 0x00000002;

// A second handle on the object of source (an event, a file, a thread; the
// pseudo handle of the current thread gives a handle on the calling thread
// that any thread may use), to be closed on its own. Both processes must be
// GetCurrentProcess(); access is not checked. With DUPLICATE_CLOSE_SOURCE the
// source is closed. FALSE with ERROR_INVALID_HANDLE for a handle that is not
// open or is a find handle, ERROR_INVALID_PARAMETER for another process or no
// target.
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target, DWORD access,
                     BOOL inherit, DWORD options);

// Waits until the object is signalled (an event is set, a thread has ended) or
// the time-out in ms passes; INFINITE waits without limit, 0 only tests.
// WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED with the last error set.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Waits for one of the objects (bWaitAll: for all of them at once) or the
// time-out. WAIT_OBJECT_0 + the index of the first signalled object (with
// bWaitAll, WAIT_OBJECT_0; a wait for all consumes auto-reset events only once
// every object is signalled), WAIT_TIMEOUT, or WAIT_FAILED with the last error
// set (ERROR_INVALID_PARAMETER for 0 or more than MAXIMUM_WAIT_OBJECTS
// handles, ERROR_INVALID_HANDLE for a handle that cannot be waited for).
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);
