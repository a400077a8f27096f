// The window layer's objects: window classes, windows, message queues and the
// per-thread state, with the one lock that guards them.
//
// Locking: Registry::lock guards every field of every Window and WindowClass
// and the registry's tables. It is held only for short reads and writes,
// never while a window procedure, a hook or Qt runs, so that procedures may
// call back into the layer and other threads may wait for each other. A
// queue's mutex guards that queue; whoever needs both takes the registry's
// lock first.
#pragma once

#include "platform/user/messagequeue.h"
#include "platform/user/messages.h"
#include "platform/user/messagestructs.h"
#include "platform/user/messagebox.h"
#include "platform/user/window.h"

#include <QRegion>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class QAbstractEventDispatcher;

namespace platform::user {

class WindowWidget;
class Surface;
class MessageQueue;

using Clock = std::chrono::steady_clock;

struct WindowClass {
    std::wstring name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int classExtraBytes = 0;
    int windowExtraBytes = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::wstring menuName;
    LPCWSTR menuId = nullptr;  // an integer menu name
    int windows = 0;           // live windows of the class
};

// One standard scroll bar of a window.
struct ScrollBarState {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool tracking = false;
    UINT disabledArrows = 0;    // ESB_DISABLE_*
    bool disabledUnneeded = false;  // disabled by SIF_DISABLENOSCROLL, not by EnableScrollBar
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // child windows
    HWND owner = nullptr;   // top-level windows
    HWND lastActive = nullptr;  // a root owner: the window of its owner tree that was active last
    bool messageOnly = false;
    UINT_PTR id = 0;  // child windows: control id; top-level windows: menu
    HINSTANCE instance = nullptr;
    std::wstring text;
    RECT rect{};    // parent client coordinates (children), screen (top-level)
    RECT client{};  // the client area in window coordinates
    std::vector<HWND> children;  // front to back
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;
    DWORD threadId = 0;
    std::shared_ptr<MessageQueue> queue;

    bool destroying = false;
    bool destroyed = false;

    // Painting, client coordinates.
    QRegion update;
    bool erase = false;
    bool ncPaint = false;
    bool internalPaint = false;
    bool redraw = true;  // WM_SETREDRAW

    // SetWindowRgn: the part of the window (window coordinates) that is
    // shown, hit and painted; the whole window without one.
    QRegion shape;
    bool shaped = false;

    ScrollBarState bars[2];  // SB_HORZ, SB_VERT
    RECT normalRect{};       // the restored rectangle of a maximised/minimised window
    bool restoreMaximised = false;  // a window minimised from maximised is restored maximised
    WORD uiState = 0;

    WindowWidget* widget = nullptr;  // user-interface thread only
    std::shared_ptr<Surface> surface;

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
};

using WindowPtr = std::shared_ptr<Window>;

// Input as it arrived from the desktop; its target and message are found
// when it is retrieved, as Windows does, so that what the handlers of
// earlier input did (capture, focus, activation) decides where it goes.
struct RawInput {
    enum class Kind { None, Mouse, Key };
    Kind kind = Kind::None;
    int action = 0;      // MouseAction
    POINT screen{};
    int button = 0;      // Qt::MouseButton
    int wheelDelta = 0;
    bool horizontal = false;
    UINT vk = 0;
    bool down = false;
    LPARAM keyData = 0;  // the key message's lParam, but for the context bit
};

struct QueuedMessage {
    MSG msg{};
    std::shared_ptr<const std::array<BYTE, 256>> keys;  // input: key state at the event
    std::wstring chars;                                 // key down: what it types
    RawInput raw;
    std::uint64_t sequence = 0;                         // tells queued input apart
};

// A message sent from another thread (or work marshalled to the window's
// thread), waiting for the owner thread to handle it.
struct SentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::function<LRESULT()> job;  // instead of a message
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<MessageQueue> sender;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    Clock::time_point due;
};

// The message queue of one thread.
class MessageQueue {
public:
    explicit MessageQueue(DWORD thread) : threadId(thread) {}

    // Wakes the owner thread from GetMessage/WaitMessage.
    void Wake();

    const DWORD threadId;
    std::mutex mutex;  // guards the fields below
    std::condition_variable changed;
    std::uint64_t changes = 0;  // counts Wake calls
    std::deque<QueuedMessage> posted;
    std::deque<QueuedMessage> input;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    bool alive = true;

    // Set once the thread runs Qt's event loop: it made the application, or
    // waits in the loop.
    std::atomic<QAbstractEventDispatcher*> dispatcher{nullptr};
};

// The largest number of posted messages a queue holds.
constexpr std::size_t kPostedMessageQuota = 10000;

struct Hook {
    HHOOK handle;
    int type;
    HOOKPROC proc;
};

// What each thread knows of its input and its queue.
struct ThreadState {
    ThreadState();
    ~ThreadState();

    std::shared_ptr<MessageQueue> queue;
    HWND focus = nullptr;
    HWND active = nullptr;
    DWORD lastTime = 0;
    POINT lastPos{};
    std::array<BYTE, 256> keys{};  // synchronous key state
    MSG lastKeyMessage{};           // the last key message retrieved, and
    std::wstring lastKeyChars;      // the characters it types
    // VK_MENU or VK_F10 while it is the last key that went down (its release
    // then enters the menu bar), else 0; key input taken from the queue sets
    // it, whichever window handles the key.
    int menuKeyAlone = 0;
    std::vector<Hook> hooks;
    int sentByOthersHandled = 0;  // messages of other threads being handled (InSendMessage)
    platform::MessageBoxAnswerer messageBoxAnswerer;
};

ThreadState& CurrentThread();
DWORD CurrentThreadId();

// The process-wide tables.
struct Registry {
    std::recursive_mutex lock;
    std::unordered_map<HWND, WindowPtr> windows;
    std::vector<HWND> topLevels;  // front to back
    std::map<std::wstring, std::shared_ptr<WindowClass>> classes;  // by lower-case name
    std::map<std::wstring, ATOM> atoms;                            // by lower-case name
    std::map<ATOM, std::wstring> atomNames;
    ATOM nextAtom = 0xC000;
    ULONG_PTR nextHandle = 0x10010;
    std::map<DWORD, std::weak_ptr<MessageQueue>> queues;
    HWND desktop = nullptr;
    HWND capture = nullptr;
    HWND updateLocked = nullptr;  // LockWindowUpdate's window: it and its children paint nothing
};

Registry& Reg();
using Guard = std::lock_guard<std::recursive_mutex>;

// The live window behind a handle, or null (the desktop is not one of them).
WindowPtr Find(HWND hwnd);
// As Find, setting ERROR_INVALID_WINDOW_HANDLE when there is none.
WindowPtr FindOrFail(HWND hwnd);
bool IsOwnedByCallingThread(const Window& w);
// An atom for a name, made when new (lower-case key).
ATOM AtomFor(const std::wstring& name);
std::wstring LowerCase(std::wstring_view text);
DWORD TickCount();

// Calls the window's procedure on the calling thread (which owns it).
LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Runs work on the window's own thread, waiting for it from other threads.
LRESULT RunOnWindowThread(HWND hwnd, const std::function<LRESULT()>& work);
// Handles the messages other threads sent to the calling thread.
void ReceiveSentMessages();
// Tells a thread that a window of it needs painting.
void WakeQueueOf(const Window& w);

// The window tree; callers hold the lock.
bool IsDescendant(const Window& ancestor, HWND hwnd);
HWND TopLevelOf(HWND hwnd);
POINT ClientOriginOnScreen(const Window& w);
RECT WindowRectOnScreen(const Window& w);
bool IsVisibleOnScreen(const Window& w);
// Whether the window or a parent of it is LockWindowUpdate's window (caller holds the lock).
bool IsUpdateLocked(const Window& w);
bool IsEnabledForInput(const Window& w);

}  // namespace platform::user
