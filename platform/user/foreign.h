// Windows of other processes: where the shell plugs its cross-process
// requests into the window core. Only FindWindowW and WM_COPYDATA cross.
#pragma once

#include "platform/user/handles.h"
#include "platform/user/messages.h"

namespace platform {

struct ForeignWindowHooks {
    // FindWindowW's search among other processes, when no window of this one
    // matches: a handle that stands for the other process's window, or null.
    HWND (*find)(LPCWSTR className, LPCWSTR windowName) = nullptr;
    // SendMessageW to a handle that find returned: true when hwnd is one of
    // them, with the answer in *result.
    bool (*send)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = nullptr;
    // A top-level window without owner was created (true) or is being
    // destroyed (false), on its own thread.
    void (*topLevelChanged)(HWND hwnd, bool created) = nullptr;
    // The process ends without destroying its windows (the session ended):
    // whatever stands for them outside the process goes. Any thread.
    void (*processEnding)() = nullptr;
};

void SetForeignWindowHooks(const ForeignWindowHooks& hooks);

// The top-level window without owner of this process that FindWindowW would
// find by class (case ignored) and, unless windowName is null, title; null
// when there is none. Never asks other processes: an answer to another
// process's search must not start a search of its own, or the processes
// would ask each other in circles.
HWND FindOwnTopLevelWindow(LPCWSTR className, LPCWSTR windowName);

// Hands WM_COPYDATA from another process to a window of this one: its
// procedure runs on the window's own thread with a COPYDATASTRUCT of exactly
// these bytes and wParam 0 (the sender's handle means nothing here). Waits for
// the answer; an exception from the handler gives 0 and is reported on
// standard error. Any thread.
LRESULT DeliverForeignCopyData(HWND hwnd, ULONG_PTR dwData, const void* data, DWORD size);

}  // namespace platform
