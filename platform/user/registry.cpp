// The process-wide tables: windows by handle, classes, atoms, queues by
// thread; and the per-thread state.
#include "platform/user/internal/state.h"

#include "platform/user/internal/lifecycle.h"
#include "platform/win32/errors.h"
#include "platform/win32/thread.h"

#include <unistd.h>

#include <cwctype>

namespace platform::user {

// Holds the tables the threads share and the state that belongs to one thread. Find leads from a
// handle to a live window, and the walks up the parents go through it step by step, so a missing
// parent ends them. CurrentThread builds a thread's state and queue on first use and enters the
// queue in the registry; when the thread ends, the destructor answers waiting senders and removes
// the entry.
Registry& Reg() {
    // Never destroyed: windows may outlive static destruction order.
    static Registry* registry = new Registry;
    return *registry;
}

DWORD CurrentThreadId() { return GetCurrentThreadId(); }

DWORD TickCount() {
    using namespace std::chrono;
    // Cut to 32 bits, the count starts again at 0 after about 49.7 days, so times should be
    // compared by their difference.
    return static_cast<DWORD>(duration_cast<milliseconds>(Clock::now().time_since_epoch()).count());
}

ThreadState::ThreadState() : queue(std::make_shared<MessageQueue>(CurrentThreadId())) {
    Guard guard(Reg().lock);
    Reg().queues[queue->threadId] = queue;
}

ThreadState::~ThreadState() {
    ForgetWindowsOfEndingThread(queue->threadId);
    std::deque<std::shared_ptr<SentMessage>> unanswered;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->alive = false;
        // Swapped out so that the senders' mutexes are locked with this queue's released; two
        // threads that end while sending to each other could block otherwise.
        unanswered.swap(queue->sent);
    }
    // Whoever waits for this thread gets 0, as for a window that went away.
    for (auto& message : unanswered) {
        {
            std::lock_guard<std::mutex> lock(message->sender->mutex);
            message->done = true;
        }
        message->sender->Wake();
    }
    Guard guard(Reg().lock);
    Reg().queues.erase(queue->threadId);
}

ThreadState& CurrentThread() {
    static thread_local ThreadState state;
    return state;
}

WindowPtr Find(HWND hwnd) {
    if (!hwnd)
        return nullptr;
    Guard guard(Reg().lock);
    auto it = Reg().windows.find(hwnd);
    // A destroyed window may still be in the table but counts as gone. The pointer returned keeps
    // the object alive, not the window undestroyed.
    if (it == Reg().windows.end() || it->second->destroyed)
        return nullptr;
    return it->second;
}

WindowPtr FindOrFail(HWND hwnd) {
    WindowPtr w = Find(hwnd);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

bool IsOwnedByCallingThread(const Window& w) { return w.threadId == CurrentThreadId(); }

std::wstring LowerCase(std::wstring_view text) {
    std::wstring lower(text);
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return lower;
}

ATOM AtomFor(const std::wstring& name) {
    Registry& reg = Reg();
    Guard guard(reg.lock);
    std::wstring key = LowerCase(name);
    auto it = reg.atoms.find(key);
    if (it != reg.atoms.end())
        return it->second;
    if (reg.nextAtom == 0)  // all 16,384 numbers given out
        return 0;
    // The 16-bit number wraps from 0xFFFF to 0, which marks the table as full; known names are
    // still found. Case does not matter: "Foo" and "FOO" share an atom, and the first spelling is
    // kept.
    ATOM atom = reg.nextAtom++;
    reg.atoms[key] = atom;
    reg.atomNames[atom] = name;
    return atom;
}

// A window is not its own descendant.
bool IsDescendant(const Window& ancestor, HWND hwnd) {
    WindowPtr w = Find(hwnd);
    while (w && w->IsChild()) {
        if (w->parent == ancestor.handle)
            return true;
        w = Find(w->parent);
    }
    return false;
}

HWND TopLevelOf(HWND hwnd) {
    WindowPtr w = Find(hwnd);
    while (w && w->IsChild() && w->parent) {
        WindowPtr parent = Find(w->parent);
        if (!parent)
            break;
        w = parent;
    }
    return w ? w->handle : nullptr;
}

POINT ClientOriginOnScreen(const Window& w) {
    POINT origin{w.rect.left + w.client.left, w.rect.top + w.client.top};
    if (w.IsChild()) {
        if (WindowPtr parent = Find(w.parent)) {
            // With a parent's client origin at x = 108, a child at 10 with a client offset of 2
            // gives 120.
            POINT parentOrigin = ClientOriginOnScreen(*parent);
            origin.x += parentOrigin.x;
            origin.y += parentOrigin.y;
        }
    }
    return origin;
}

RECT WindowRectOnScreen(const Window& w) {
    RECT r = w.rect;
    if (w.IsChild()) {
        if (WindowPtr parent = Find(w.parent)) {
            POINT parentOrigin = ClientOriginOnScreen(*parent);
            r.left += parentOrigin.x;
            r.right += parentOrigin.x;
            r.top += parentOrigin.y;
            r.bottom += parentOrigin.y;
        }
    }
    return r;
}

bool IsVisibleOnScreen(const Window& w) {
    if (!(w.style & WS_VISIBLE) || w.messageOnly)
        return false;
    if (!w.IsChild())
        return true;
    // A child whose parent is gone counts as hidden.
    WindowPtr parent = Find(w.parent);
    return parent && IsVisibleOnScreen(*parent);
}

bool IsEnabledForInput(const Window& w) {
    if (w.style & WS_DISABLED)
        return false;
    if (!w.IsChild())
        return true;
    WindowPtr parent = Find(w.parent);
    return parent && IsEnabledForInput(*parent);
}

}  // namespace platform::user

using namespace platform::user;

UINT RegisterWindowMessageW(LPCWSTR lpString) {
    if (!lpString || !*lpString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return AtomFor(lpString);
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return 0;
    // The registry holds this process's windows, so its id fits them all.
    if (lpdwProcessId)
        *lpdwProcessId = static_cast<DWORD>(::getpid());
    Guard guard(Reg().lock);
    return w->threadId;
}
