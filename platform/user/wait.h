// Waiting for kernel objects while the thread's own messages keep flowing:
// user32's MsgWaitForMultipleObjects and ole32's CoWaitForMultipleHandles,
// the wait that dispatches the calling thread's messages meanwhile.
#pragma once

#include "platform/user/messages.h"

constexpr DWORD MWMO_WAITALL = 0x0001;
constexpr DWORD MWMO_ALERTABLE = 0x0002;
constexpr DWORD MWMO_INPUTAVAILABLE = 0x0004;

// Waits until one of the objects is signalled (WAIT_OBJECT_0 + its index),
// the calling thread's queue holds a message of the QS_* kinds in
// dwWakeMask (WAIT_OBJECT_0 + nCount), or the time-out passes
// (WAIT_TIMEOUT). A message already waiting counts, as with
// MWMO_INPUTAVAILABLE; messages sent from other threads are handled during
// the wait, as PeekMessage handles them. MWMO_ALERTABLE has no effect (there
// are no asynchronous procedure calls here); MWMO_WAITALL is not offered and
// fails, as more than MAXIMUM_WAIT_OBJECTS - 1 handles do, with
// ERROR_INVALID_PARAMETER; a handle that cannot be waited for fails with
// ERROR_INVALID_HANDLE.
DWORD MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE* pHandles, DWORD dwMilliseconds, DWORD dwWakeMask,
                                  DWORD dwFlags);
// The same, with bWaitAll FALSE (TRUE fails as MWMO_WAITALL does).
DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask);

constexpr DWORD COWAIT_DEFAULT = 0x0000;
constexpr DWORD COWAIT_WAITALL = 0x0001;
constexpr DWORD COWAIT_ALERTABLE = 0x0002;
constexpr DWORD COWAIT_INPUTAVAILABLE = 0x0004;
// The time-out of CoWaitForMultipleHandles.
constexpr HRESULT RPC_S_CALLPENDING = static_cast<HRESULT>(0x80010115u);

// Waits until one of the handles is signalled (S_OK, its index in
// *lpdwindex) or the time-out passes (RPC_S_CALLPENDING), dispatching the
// messages of the calling thread meanwhile, as a single-threaded apartment
// does. A WM_QUIT that arrives during the wait ends the dispatching and is
// posted again when the wait ends, so that the caller's loop still sees it.
// E_INVALIDARG for no handles, a null index pointer or COWAIT_WAITALL (not
// offered); the HRESULT of ERROR_INVALID_HANDLE for a handle that cannot be
// waited for.
HRESULT CoWaitForMultipleHandles(DWORD dwFlags, DWORD dwTimeout, ULONG cHandles, const HANDLE* pHandles,
                                 LPDWORD lpdwindex);
