// Creating and destroying windows, and the creation hooks.
#include "platform/user/internal/lifecycle.h"
#include "platform/user/internal/menubar.h"
#include "platform/user/menubar.h"

#include "platform/user/internal/foreign.h"
#include "platform/user/internal/input.h"
#include "platform/user/internal/metrics.h"
#include "platform/user/internal/qtmodal.h"
#include "platform/user/internal/queue.h"
#include "platform/user/internal/widget.h"
#include "platform/user/platformwindow.h"
#include "platform/user/window.h"
#include "platform/win32/errors.h"

#include <algorithm>

namespace platform::user {

namespace {

// Creates windows, keeps them in the shared registry and takes them down again. Creation checks
// the arguments, registers the window, makes its widget, runs the hooks and then sends the
// creation messages; destruction sends WM_DESTROY from the parent down, then frees the children
// before the parent. Hooks and message handlers may destroy the very window being worked on, so
// handles are looked up again after such calls. The registry lock is held in short blocks and
// released before a message is sent, while handles are handed out, in steps of 4, only with it
// held.
HWND NewHandle() {
    Registry& reg = Reg();
    HWND handle = reinterpret_cast<HWND>(reg.nextHandle);
    reg.nextHandle += 4;
    return handle;
}

// Call with the registry lock held. A child is removed from its parent's list, and nothing happens
// if the parent is already gone; other windows are removed from the top-level list, where a
// message-only window is simply not found.
void Unlink(Window& w) {
    Registry& reg = Reg();
    if (w.IsChild()) {
        if (WindowPtr parent = Find(w.parent)) {
            auto& list = parent->children;
            list.erase(std::remove(list.begin(), list.end(), w.handle), list.end());
        }
    } else {
        auto& list = reg.topLevels;
        list.erase(std::remove(list.begin(), list.end(), w.handle), list.end());
    }
}

// Where a top-level window goes when it asks for the default position and
// size: cascading down the primary monitor's work area.
void DefaultPlacement(int& x, int& y, int& cx, int& cy, bool defaultPosition, bool defaultSize) {
    RECT work = PrimaryWorkArea();
    static int cascade = 0;
    if (defaultPosition) {
        // The offset wraps after eight windows: 0, 26, 52 up to 182, then 0 again, which keeps the
        // cascade near the work area's corner.
        int step = (cascade++ % 8) * 26;
        x = work.left + step;
        y = work.top + step;
    }
    if (defaultSize) {
        cx = (work.right - work.left) * 3 / 4;
        cy = (work.bottom - work.top) * 3 / 4;
    }
}

// Calls the thread's creation hooks, newest first; true when one refuses.
bool CreationRefusedByHook(HWND hwnd, CREATESTRUCTW& cs) {
    // Works on a copy, because a hook may install or remove hooks while the walk goes on. The
    // first refusal ends the walk, so older hooks are not asked.
    std::vector<Hook> hooks = CurrentThread().hooks;
    CBT_CREATEWNDW cbt{&cs, HWND_TOP};
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
        if (it->type == WH_CBT && it->proc(HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd),
                                           reinterpret_cast<LPARAM>(&cbt)) != 0)
            return true;
    return false;
}

// Results are ignored: a hook hears of the destruction but cannot stop it.
void CallDestroyHooks(HWND hwnd) {
    std::vector<Hook> hooks = CurrentThread().hooks;
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
        if (it->type == WH_CBT)
            it->proc(HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0);
}

// Removes a window from every table: the last step of its destruction.
void Forget(HWND hwnd) {
    // Menus and widget go while the handle is still registered; the entry itself is erased last.
    ForgetMenusOf(hwnd, GetMenu(hwnd));
    DestroyWidgetOf(hwnd);
    Registry& reg = Reg();
    Guard guard(reg.lock);
    auto it = reg.windows.find(hwnd);
    if (it == reg.windows.end())
        return;
    // This reference keeps the window object alive past the erase. Code elsewhere that still holds
    // one can tell from the destroyed flag that the window is gone.
    WindowPtr w = it->second;
    if (reg.updateLocked == hwnd)
        reg.updateLocked = nullptr;
    Unlink(*w);
    w->destroyed = true;
    if (w->cls)
        --w->cls->windows;
    reg.windows.erase(it);
}

// WM_DESTROY to the window, then to its children.
void SendDestroy(HWND hwnd) {
    SendMessageW(hwnd, WM_DESTROY, 0, 0);
    // Read after the handler has run, so children it destroyed itself are no longer listed. The
    // copy also survives changes made by the children's handlers.
    std::vector<HWND> children;
    {
        Guard guard(Reg().lock);
        if (WindowPtr w = Find(hwnd))
            children = w->children;
    }
    for (HWND child : children) {
        {
            Guard guard(Reg().lock);
            WindowPtr c = Find(child);
            // A child already being destroyed is skipped, so it does not get WM_DESTROY twice.
            // Marking the others makes a DestroyWindow call from their handlers return at once.
            if (!c || c->destroying)
                continue;
            c->destroying = true;
        }
        SendDestroy(child);
    }
}

// The children go first, then WM_NCDESTROY, then the window's handle.
void Free(HWND hwnd) {
    // A copy is needed because freeing a child removes it from this window's own list.
    std::vector<HWND> children;
    {
        Guard guard(Reg().lock);
        if (WindowPtr w = Find(hwnd))
            children = w->children;
    }
    for (HWND child : children)
        Free(child);
    KillTimersOf(hwnd);
    DropMessagesFor(hwnd);
    ForgetInputOf(hwnd);
    // The handle still resolves during this message, so the handler can use its window one last
    // time; Forget then removes it.
    SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    Forget(hwnd);
}

}  // namespace

namespace {

// Calls notify(parent) for each parent up the chain, from the child's own,
// while the window below is a child without WS_EX_NOPARENTNOTIFY.
template <class Notify>
void ForEachNotifiedParent(HWND child, Notify&& notify) {
    // Each round looks the window up afresh, as notify may have destroyed it. For a button in a
    // panel in a top-level window, the panel is told, then the top-level window, and the next
    // round stops because that one is not a child.
    for (HWND current = child;;) {
        HWND parent = nullptr;
        {
            Guard guard(Reg().lock);
            WindowPtr w = Find(current);
            if (!w || !w->IsChild() || (w->exStyle & WS_EX_NOPARENTNOTIFY))
                return;
            parent = w->parent;
        }
        notify(parent);
        current = parent;
    }
}

}  // namespace

// Each parent up the chain gets the same message: the low 16 bits of the first child's id in the
// high word, and that child's handle in lParam.
void NotifyParents(HWND child, UINT event) {
    UINT_PTR id = 0;
    {
        Guard guard(Reg().lock);
        if (WindowPtr w = Find(child))
            id = w->id;
    }
    ForEachNotifiedParent(child, [&](HWND parent) {
        SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, static_cast<WORD>(id)),
                     reinterpret_cast<LPARAM>(child));
    });
}

void NotifyParentsOfPress(HWND child, WORD buttonDown, WORD xButton, POINT screen) {
    ForEachNotifiedParent(child, [&](HWND parent) {
        // Each parent needs the point in its own client coordinates, so the conversion starts from
        // the untouched screen point every time.
        POINT at = screen;
        ScreenToClient(parent, &at);
        SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(buttonDown, xButton),
                     MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
    });
}

// Only takes the thread's windows out of the registry: no hooks run and no messages are sent.
void ForgetWindowsOfEndingThread(DWORD thread) {
    Registry& reg = Reg();
    Guard guard(reg.lock);
    // Handles are gathered first, since erasing from the map inside the loop over it would break
    // the iteration. The order does not matter, because Unlink copes with a parent that went
    // earlier.
    std::vector<HWND> ending;
    for (const auto& [handle, w] : reg.windows)
        if (w->threadId == thread)
            ending.push_back(handle);
    for (HWND handle : ending) {
        WindowPtr w = reg.windows[handle];
        Unlink(*w);
        w->destroyed = true;
        if (w->cls)
            --w->cls->windows;
        reg.windows.erase(handle);
    }
}

}  // namespace platform::user

using namespace platform::user;

// Arguments are checked before anything is registered, so those failures only set the last error;
// later ones have to take the window down again. The result is also null when a hook or handler
// destroyed the window during creation.
HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
    std::shared_ptr<WindowClass> cls = FindClass(lpClassName);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    bool messageOnly = hWndParent == HWND_MESSAGE;
    bool child = !messageOnly && (dwStyle & WS_CHILD);
    WindowPtr parent;
    if (child) {
        parent = Find(hWndParent);
        if (!parent) {
            SetLastError(hWndParent ? ERROR_INVALID_WINDOW_HANDLE : ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        // A child of a message-only window is message-only as well, however deep it sits.
        messageOnly = parent->messageOnly;
    } else if (hWndParent && !messageOnly && !Find(hWndParent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (messageOnly && !child)
        dwStyle &= ~WS_CHILD;

    // Overlapped top-level windows always have a caption and clip their siblings.
    if (!child && !messageOnly) {
        dwStyle |= WS_CLIPSIBLINGS;
        if (!(dwStyle & WS_POPUP))
            dwStyle |= WS_CAPTION;
    }
    bool overlapped = !child && !messageOnly && !(dwStyle & WS_POPUP);
    bool defaultPosition = X == CW_USEDEFAULT;
    bool defaultSize = nWidth == CW_USEDEFAULT;
    // X alone decides whether the position is the default one, and nWidth whether the size is.
    // Only overlapped windows get the cascade; popups and children get zeros instead.
    if (overlapped && (defaultPosition || defaultSize)) {
        DefaultPlacement(X, Y, nWidth, nHeight, defaultPosition, defaultSize);
    } else {
        if (defaultPosition)
            X = Y = 0;
        if (defaultSize)
            nWidth = nHeight = 0;
    }
    nWidth = std::max(nWidth, 0);
    nHeight = std::max(nHeight, 0);
    // The wish to be visible or maximized is remembered and its style bits cleared, so the window
    // stays hidden and normal through the creation messages until ShowWindow applies it at the
    // end.
    bool wantVisible = (dwStyle & WS_VISIBLE) != 0;
    bool wantMaximized = (dwStyle & WS_MAXIMIZE) != 0;
    dwStyle &= ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);

    auto w = std::make_shared<Window>();
    HWND hwnd = nullptr;
    {
        Registry& reg = Reg();
        // Filling in and listing the window under one lock keeps other threads from finding it
        // half set up.
        Guard guard(reg.lock);
        hwnd = NewHandle();
        w->handle = hwnd;
        w->cls = cls;
        ++cls->windows;
        w->proc = cls->proc;
        w->style = dwStyle;
        w->exStyle = dwExStyle;
        w->messageOnly = messageOnly;
        w->parent = child ? parent->handle : nullptr;
        // An owner is always a top-level window: given a child, its top-level ancestor is taken.
        w->owner = (!child && !messageOnly && hWndParent) ? TopLevelOf(hWndParent) : nullptr;
        w->id = reinterpret_cast<UINT_PTR>(hMenu);
        w->instance = hInstance;
        w->text = lpWindowName ? lpWindowName : L"";
        w->rect = RECT{X, Y, X + nWidth, Y + nHeight};
        // A first value that covers the whole window; WM_NCCALCSIZE below replaces it.
        w->client = RECT{0, 0, nWidth, nHeight};
        w->normalRect = w->rect;
        w->extra.assign(static_cast<std::size_t>(std::max(cls->windowExtraBytes, 0)), 0);
        w->threadId = CurrentThreadId();
        w->queue = CurrentThread().queue;
        reg.windows[hwnd] = w;
        if (child)
            parent->children.push_back(hwnd);  // new children go to the bottom: creation order is tab order
        else if (!messageOnly)
            reg.topLevels.insert(reg.topLevels.begin(), hwnd);
    }
    CreateWidgetFor(hwnd);

    CREATESTRUCTW cs{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X, static_cast<LONG>(dwStyle),
                     lpWindowName, lpClassName, dwExStyle};
    // Undoes a refusal by a hook or WM_NCCREATE. The window gets WM_NCDESTROY but no WM_DESTROY,
    // as it never saw WM_CREATE. The lookup covers a handler that has already destroyed it.
    auto fail = [&]() -> HWND {
        if (Find(hwnd))
            Free(hwnd);
        return nullptr;
    };
    if (CreationRefusedByHook(hwnd, cs))
        return fail();
    if (!Find(hwnd))
        return nullptr;

    if (!child && !messageOnly && (overlapped || (dwStyle & WS_THICKFRAME))) {
        MINMAXINFO info = DefaultMinMaxInfo(hwnd);
        SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        Guard guard(Reg().lock);
        // With a maximum of 1900, a requested width of 3000 becomes 1900. The new size goes into
        // cs too, so WM_NCCREATE and WM_CREATE report what the window really has.
        int cx = std::clamp<int>(w->Width(), 0, info.ptMaxTrackSize.x);
        int cy = std::clamp<int>(w->Height(), 0, info.ptMaxTrackSize.y);
        w->rect.right = w->rect.left + cx;
        w->rect.bottom = w->rect.top + cy;
        cs.cx = cx;
        cs.cy = cy;
    }
    if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)))
        return fail();
    if (!Find(hwnd))
        return nullptr;
    RECT calc{};
    {
        Guard guard(Reg().lock);
        calc = w->rect;
    }
    SendMessageW(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
    {
        Guard guard(Reg().lock);
        // The handler turns the window rectangle into the client rectangle in the same
        // coordinates; here it is made relative to the window's corner. With the window's left
        // edge at 100 and a result of 108, client.left is 8.
        w->client = RECT{calc.left - w->rect.left, calc.top - w->rect.top, calc.right - w->rect.left,
                         calc.bottom - w->rect.top};
        // If the handler returns a rectangle turned inside out, the client area becomes empty
        // rather than negative.
        w->client.right = std::max(w->client.right, w->client.left);
        w->client.bottom = std::max(w->client.bottom, w->client.top);
    }
    // Comes before WM_CREATE, whose handler often makes child windows that need the client area in
    // place.
    SyncWidget(hwnd);
    // By now the window has seen WM_NCCREATE and WM_CREATE, so it goes through the full
    // DestroyWindow, unlike the earlier refusals.
    if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (Find(hwnd))
            DestroyWindow(hwnd);
        return nullptr;
    }
    if (!Find(hwnd))
        return nullptr;
    // Read again because the WM_CREATE handler may have moved or sized the window. WM_MOVE reports
    // the client area's corner, hence the sum of both offsets.
    RECT client{};
    RECT rect{};
    {
        Guard guard(Reg().lock);
        client = w->client;
        rect = w->rect;
    }
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right - client.left, client.bottom - client.top));
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(rect.left + client.left, rect.top + client.top));
    if (child)
        NotifyParents(hwnd, WM_CREATE);
    if (!Find(hwnd))
        return nullptr;
    NotifyTopLevelChanged(hwnd, true);
    if (wantMaximized)
        ShowWindow(hwnd, wantVisible ? SW_SHOWMAXIMIZED : SW_MAXIMIZE);
    else if (wantVisible)
        ShowWindow(hwnd, (dwExStyle & WS_EX_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    // Showing the window runs handlers too, so it may be gone by now.
    return Find(hwnd) ? hwnd : nullptr;
}

// Fails for an unknown handle, for the desktop window and for windows of other threads.
BOOL DestroyWindow(HWND hWnd) {
    WindowPtr w = FindOrFail(hWnd);
    if (!w || w->handle == Reg().desktop)
        return FALSE;
    if (!IsOwnedByCallingThread(*w)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    {
        // Test and mark happen under one lock. A second call, for instance from the window's own
        // WM_DESTROY handler, reports success and leaves the work to the first.
        Guard guard(Reg().lock);
        if (w->destroying)
            return TRUE;
        w->destroying = true;
    }
    CallDestroyHooks(hWnd);
    NotifyTopLevelChanged(hWnd, false);

    // A Qt dialog running over the window ends first, as a modal dialog it
    // owns would, while the window can still take the activation back.
    EndQtDialogsOver(WidgetOf(hWnd));
    // Owned windows go first.
    std::vector<HWND> owned;
    {
        Guard guard(Reg().lock);
        for (HWND top : Reg().topLevels)
            if (WindowPtr t = Find(top); t && t->owner == hWnd)
                owned.push_back(top);
    }
    for (HWND o : owned)
        DestroyWindow(o);

    bool visible = false;
    {
        Guard guard(Reg().lock);
        visible = (w->style & WS_VISIBLE) != 0;
    }
    // Hidden while it and its children are still whole, before any of them gets WM_DESTROY.
    if (visible)
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (w->IsChild())
        NotifyParents(hWnd, WM_DESTROY);
    // Done here before the WM_DESTROY handlers run; Free repeats it for this window and each child
    // afterwards.
    ForgetInputOf(hWnd);
    SendDestroy(hWnd);
    Free(hWnd);
    return TRUE;
}

// Stays true through WM_NCDESTROY, since the handle is erased only after that message.
BOOL IsWindow(HWND hWnd) { return Find(hWnd) != nullptr; }

// Made on the first call, under the lock, so that all threads get the same handle. It is not put
// in the top-level list, and DestroyWindow refuses it.
HWND GetDesktopWindow() {
    Registry& reg = Reg();
    Guard guard(reg.lock);
    if (!reg.desktop) {
        auto cls = std::make_shared<WindowClass>();
        cls->name = L"#32769";
        cls->proc = DefWindowProcW;
        auto w = std::make_shared<Window>();
        w->handle = NewHandle();
        w->cls = cls;
        w->proc = DefWindowProcW;
        w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        w->messageOnly = true;  // it has no widget and takes no posted messages
        reg.windows[w->handle] = w;
        reg.desktop = w->handle;
    }
    return reg.desktop;
}

// Accepts WH_CBT hooks for the calling thread only; a thread id of 0 also means that thread. New
// hooks go to the end of the list, which is why the callers walk it backwards.
HHOOK SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD dwThreadId) {
    if (idHook != WH_CBT || !lpfn || (dwThreadId != 0 && dwThreadId != CurrentThreadId())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    static std::atomic<ULONG_PTR> next{0x100};
    HHOOK handle = reinterpret_cast<HHOOK>(next.fetch_add(4));
    CurrentThread().hooks.push_back(Hook{handle, idHook, lpfn});
    return handle;
}

// Searches the calling thread's hooks only, so a handle obtained on another thread is reported as
// invalid.
BOOL UnhookWindowsHookEx(HHOOK hhk) {
    auto& hooks = CurrentThread().hooks;
    auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hhk; });
    if (it == hooks.end()) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    hooks.erase(it);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK, int, WPARAM, LPARAM) {
    // The layer calls every hook itself; a hook's result stands on its own.
    return 0;
}
