// ole32's CoWaitForMultipleHandles: a wait for kernel objects that dispatches
// the calling thread's messages meanwhile, as a single-threaded apartment does.
#pragma once

#include "platform/user/messagequeue.h"
#include "platform/user/messages.h"
#include "platform/user/messagestructs.h"

constexpr DWORD COWAIT_DEFAULT = 0x0000;
constexpr DWORD COWAIT_WAITALL = 0x0001;
constexpr DWORD COWAIT_ALERTABLE = 0x0002;
constexpr DWORD COWAIT_INPUTAVAILABLE = 0x0004;
// The time-out of CoWaitForMultipleHandles.
constexpr HRESULT RPC_S_CALLPENDING = static_cast<HRESULT>(0x80010115u);

// Waits until one of the handles is signalled (S_OK, its index in
// *lpdwindex) or the time-out passes (RPC_S_CALLPENDING), dispatching the
// messages of the calling thread meanwhile; messages that keep coming do not
// stretch the time-out. A WM_QUIT that arrives during the wait ends the
// dispatching and is posted again when the wait ends, so that the caller's
// loop still sees it. E_INVALIDARG for no handles, a null index pointer or
// COWAIT_WAITALL (not offered); the HRESULT of the wait's error for a handle
// that cannot be waited for.
HRESULT CoWaitForMultipleHandles(DWORD dwFlags, DWORD dwTimeout, ULONG cHandles, const HANDLE* pHandles,
                                 LPDWORD lpdwindex);
