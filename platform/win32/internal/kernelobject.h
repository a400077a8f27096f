// Kernel objects behind HANDLE values: one table for files, events, threads and
// find handles (and later processes). A handle keeps its object alive; an object
// may outlive its handle (a running thread keeps its own object).
//
// This header is the layer's own plumbing; code above uses the Win32 calls.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {

class KernelObject {
public:
    virtual ~KernelObject() = default;

    // Find handles are closed with FindClose, never with CloseHandle.
    virtual bool IsClosedByCloseHandle() const { return true; }

    // Called by CloseHandle when it drops the last reference; reports the
    // error of closing the underlying resource (ERROR_SUCCESS when none).
    virtual DWORD Close() { return ERROR_SUCCESS; }
};

// An object that WaitForSingleObject can wait for. Its signal state is guarded by
// WaitLock(); whoever changes it calls NotifyWaiters() while holding that lock.
class Waitable : public KernelObject {
public:
    // Called with WaitLock() held: whether the object is signalled. An object
    // that resets itself on a successful wait (auto-reset event) consumes the
    // signal here.
    virtual bool TryConsumeSignal() = 0;
    // Called with WaitLock() held: whether the object is signalled, leaving it
    // as it is (a wait for all objects consumes only once all are signalled).
    virtual bool IsSignalled() = 0;
};

// The one lock and condition of every wait for objects. One pair for all
// objects keeps waits on several objects simple and atomic; the program has
// few threads.
std::mutex& WaitLock();
void NotifyWaiters();
std::condition_variable& WaitCondition();
// The condition of waits that watch a condition of their caller's as well (a
// thread's message queue): a posted message wakes only those, not every
// thread that waits for objects alone. NotifyWaiters wakes both kinds.
std::condition_variable& MessageWaitCondition();

// Enters an object into the handle table and returns its new handle.
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);

// The object of a handle, or null with ERROR_INVALID_HANDLE as the last error.
// The pseudo handle of the current thread yields the calling thread's object.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

// The object of a handle when it has type T; null with ERROR_INVALID_HANDLE otherwise.
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle);

// Removes a handle from the table and returns its object (null with
// ERROR_INVALID_HANDLE when the handle is not in the table).
std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle);

// The calling thread's own object (for the current-thread pseudo handle);
// defined with the threads.
std::shared_ptr<KernelObject> CurrentThreadObject();

// Implementation details follow.
void SetInvalidHandleError();

template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
    std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(LookupHandle(handle));
    if (!typed)
        SetInvalidHandleError();
    return typed;
}

}  // namespace platform
