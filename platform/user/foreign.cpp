/*
 * Holds the table of cross-process callbacks and does the local half of the work around them.
 * FindWindowW searches this process's top-level windows under the registry lock, then turns to the
 * find hook with that lock released, while FindOwnTopLevelWindow stops after the local search.
 * Incoming WM_COPYDATA is carried to the window's own thread, and exceptions are caught there,
 * before they can leave the callback.
 */
#include "platform/user/internal/foreign.h"

#include "platform/user/internal/state.h"
#include "platform/user/window.h"
#include "platform/win32/resource.h"
#include "platform/win32/standard_error.h"

#include <exception>

namespace platform::user {

namespace {

ForeignWindowHooks g_hooks;

// A null class or title matches any window. The title must match exactly, case included. Callers
// hold the registry lock, since w's fields are read here.
bool MatchesFindWindow(const Window& w, LPCWSTR className, LPCWSTR windowName) {
    if (w.messageOnly || w.destroying)
        return false;
    if (className != nullptr && LowerCase(className) != LowerCase(w.cls->name))
        return false;
    return windowName == nullptr || w.text == windowName;
}

}  // namespace

const ForeignWindowHooks& ForeignHooks() { return g_hooks; }

void NotifyTopLevelChanged(HWND hwnd, bool created) {
    if (g_hooks.topLevelChanged == nullptr)
        return;
    {
        // The guard's scope ends before the hook is called. The window must still be registered:
        // for one that Find no longer returns, nothing is reported.
        Guard guard(Reg().lock);
        WindowPtr w = Find(hwnd);
        if (!w || w->IsChild() || w->messageOnly || w->owner != nullptr)
            return;
    }
    g_hooks.topLevelChanged(hwnd, created);
}

}  // namespace platform::user

namespace platform {

void SetForeignWindowHooks(const ForeignWindowHooks& hooks) { user::g_hooks = hooks; }

HWND FindOwnTopLevelWindow(LPCWSTR className, LPCWSTR windowName) {
    user::Guard guard(user::Reg().lock);
    for (HWND top : user::Reg().topLevels)
        if (user::WindowPtr w = user::Find(top);
            w && !w->IsChild() && w->owner == nullptr && user::MatchesFindWindow(*w, className, windowName))
            return top;
    return nullptr;
}

LRESULT DeliverForeignCopyData(HWND hwnd, ULONG_PTR dwData, const void* data, DWORD size) {
    return user::RunOnWindowThread(hwnd, [&]() -> LRESULT {
        COPYDATASTRUCT copy{dwData, size, const_cast<void*>(data)};
        try {
            return user::CallWindowProcedure(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
        } catch (const std::exception& e) {
            WriteStandardError(std::string("WM_COPYDATA from another process: the handler failed: ") +
                               e.what() + "\n");
        } catch (...) {
            WriteStandardError("WM_COPYDATA from another process: the handler failed\n");
        }
        return 0;
    });
}

}  // namespace platform

using namespace platform::user;

HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
    // IS_INTRESOURCE is also true for null, which here means any class and must pass.
    if (IS_INTRESOURCE(lpClassName) && lpClassName != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);  // class atoms are not looked up here
        return nullptr;
    }
    {
        Guard guard(Reg().lock);
        for (HWND top : Reg().topLevels)
            if (WindowPtr w = Find(top); w && MatchesFindWindow(*w, lpClassName, lpWindowName))
                return top;
    }
    // A search by title alone stays within this process.
    if (lpClassName != nullptr && g_hooks.find != nullptr)
        return g_hooks.find(lpClassName, lpWindowName);
    return nullptr;
}
