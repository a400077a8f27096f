// Per-thread message queues: posting, sending across threads, retrieval in
// Windows' order (sent, posted, input, quit, paint, timer), dispatching and
// timers.
#include "platform/user/internal/foreign.h"
#include "platform/user/internal/queue.h"

#include "platform/user/input.h"
#include "platform/user/internal/input.h"
#include "platform/user/internal/paint.h"
#include "platform/user/internal/qtbridge.h"
#include "platform/win32/errors.h"
#include "platform/win32/handles.h"
#include "platform/win32/objectwait.h"

#include <QAbstractEventDispatcher>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace platform::user {

// Moves messages between threads and hands them out in retrieval order. Posting, sending, input
// and quitting change a MessageQueue under its mutex and then call Wake, which locks that mutex
// again, so callers release it first. Wake raises a counter; PeekInternal reads it before it
// looks, and WaitForChange sleeps while it stays the same, so an arrival in between is not lost. A
// send to another thread blocks until the answer is there, and the sender serves its own sent
// messages meanwhile. Loops of Qt's own take their share through the InQtLoop functions, which
// keep a throw for the next PeekInternal.
void MessageQueue::Wake() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++changes;
    }
    changed.notify_all();
    if (QAbstractEventDispatcher* d = dispatcher.load())
        d->wakeUp();
    // A thread in MsgWaitForMultipleObjects waits with the kernel objects.
    platform::WakeObjectWaiters();
}

void WakeQueueOf(const Window& w) {
    if (w.queue)
        w.queue->Wake();
}

// Runs the window's procedure on the calling thread; choosing the right thread is the caller's
// part. A window that is gone answers 0.
LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = nullptr;
    {
        Guard guard(Reg().lock);
        // Find takes the registry's lock a second time here, so that lock has to be recursive.
        WindowPtr w = Find(hwnd);
        if (!w)
            return 0;
        // The procedure is copied out and called with the lock released. It may run for long or
        // send to another thread, which needs the registry to answer; with the lock held across
        // the call, both would block.
        proc = w->proc;
    }
    return proc ? proc(hwnd, message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

namespace {

// The result and the done flag change under the sender's mutex, the one SendToOtherThread holds
// while it tests them.
void Complete(SentMessage& message, LRESULT result) {
    {
        std::lock_guard<std::mutex> lock(message.sender->mutex);
        message.result = result;
        message.done = true;
    }
    message.sender->Wake();
}

// Hands a message or work to another thread and waits for its answer,
// handling what is sent to this thread meanwhile (two threads may send to
// each other).
LRESULT SendToOtherThread(const std::shared_ptr<MessageQueue>& target, std::shared_ptr<SentMessage> message) {
    std::shared_ptr<MessageQueue> me = CurrentThread().queue;
    message->sender = me;
    {
        // The alive test and the push happen under one lock, and ~ThreadState clears alive and
        // takes the sent list under the same one. A message is thus either refused here with 0 or
        // answered there, and its sender does not wait on an ended thread.
        std::lock_guard<std::mutex> lock(target->mutex);
        if (!target->alive)
            return 0;
        target->sent.push_back(message);
    }
    target->Wake();
    TakeSentMessagesInQtLoops(*target);
    for (;;) {
        // Called without the mutex, which it locks itself. Say thread A sends to B, whose handler
        // sends back to A: A wakes because its sent list is no longer empty, answers here, and B
        // can then finish A's message.
        ReceiveSentMessages();
        std::unique_lock<std::mutex> lock(me->mutex);
        if (message->done)
            return message->result;
        me->changed.wait(lock, [&] { return message->done || !me->sent.empty(); });
        if (message->done)
            return message->result;
    }
}

}  // namespace

// Handles messages in order of arrival until the list is empty, including those that arrive while
// it runs.
void ReceiveSentMessages() {
    std::shared_ptr<MessageQueue> me = CurrentThread().queue;
    for (;;) {
        std::shared_ptr<SentMessage> message;
        {
            std::lock_guard<std::mutex> lock(me->mutex);
            if (me->sent.empty())
                return;
            // Taken off the list before it is handled: a handler that sends to another thread
            // comes back into this function and must not find the same message again.
            message = me->sent.front();
            me->sent.pop_front();
        }
        // Counted while it is handled (InSendMessage), uncounted also when
        // the handler throws.
        const struct Handling {
            int& depth = CurrentThread().sentByOthersHandled;
            Handling() { ++depth; }
            ~Handling() { --depth; }
        } handling;
        LRESULT result = 0;
        try {
            result = message->job ? message->job()
                                  : CallWindowProcedure(message->hwnd, message->message, message->wParam,
                                                        message->lParam);
        } catch (...) {
            // The sender gets 0 as from a window that is gone, rather than
            // waiting for an answer that never comes; the throw goes on here.
            Complete(*message, 0);
            throw;
        }
        Complete(*message, result);
    }
}

// Has the window's thread run the work and blocks until its result is back. On that thread itself,
// or for a window without a queue, the work runs at once. A window that is gone gives 0 without
// running it, which looks the same as a result of 0.
LRESULT RunOnWindowThread(HWND hwnd, const std::function<LRESULT()>& work) {
    WindowPtr w = Find(hwnd);
    if (!w)
        return 0;
    if (!w->queue || IsOwnedByCallingThread(*w))
        return work();
    auto message = std::make_shared<SentMessage>();
    message->hwnd = hwnd;
    message->job = work;
    return SendToOtherThread(w->queue, message);
}

void QueueInput(QueuedMessage input) {
    std::shared_ptr<MessageQueue> queue = CurrentThread().queue;
    static std::atomic<std::uint64_t> sequence{1};
    // The number lets TakeInput find the same entry again after it has let go of the mutex.
    input.sequence = sequence++;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        // A mouse entry with action 0 replaces a last entry of the same sort if both carry a key
        // state with the same left, right and middle buttons. Three in a row with the left button
        // down leave one, the newest; a key between two of them keeps both.
        if (input.raw.kind == RawInput::Kind::Mouse && input.raw.action == 0 && !queue->input.empty()) {
            const QueuedMessage& last = queue->input.back();
            if (last.raw.kind == RawInput::Kind::Mouse && last.raw.action == 0 && last.keys && input.keys &&
                (*last.keys)[VK_LBUTTON] == (*input.keys)[VK_LBUTTON] &&
                (*last.keys)[VK_RBUTTON] == (*input.keys)[VK_RBUTTON] &&
                (*last.keys)[VK_MBUTTON] == (*input.keys)[VK_MBUTTON])
                queue->input.pop_back();
        }
        queue->input.push_back(std::move(input));
    }
    queue->Wake();
}

// Removes the mouse entries and leaves the keyboard ones. Dropped entries do not pass through
// NoteRetrieved, so the last one that carries a key state supplies the button states below.
void DropQueuedMouseInput() {
    std::shared_ptr<MessageQueue> queue = CurrentThread().queue;
    if (!queue)
        return;
    std::shared_ptr<const std::array<BYTE, 256>> last;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        std::erase_if(queue->input, [&](const QueuedMessage& q) {
            if (q.raw.kind != RawInput::Kind::Mouse)
                return false;
            if (q.keys)
                last = q.keys;
            return true;
        });
    }
    // The buttons as the menu left them: a release it took is no longer down
    // for GetKeyState.
    if (last)
        for (int vk : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2})
            CurrentThread().keys[static_cast<std::size_t>(vk)] = (*last)[static_cast<std::size_t>(vk)];
}

// Works on the queue of the window's thread, which need not be the caller's. Find does not return
// a window marked destroyed, so this has to run before the mark is set.
void KillTimersOf(HWND hwnd) {
    WindowPtr w = Find(hwnd);
    if (!w || !w->queue)
        return;
    std::lock_guard<std::mutex> lock(w->queue->mutex);
    auto& timers = w->queue->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                 timers.end());
}

// Only posted messages need dropping here: input gets its target at retrieval, and a message
// already sent is answered with 0 by CallWindowProcedure once the window is gone. The window must
// still be findable, as for KillTimersOf.
void DropMessagesFor(HWND hwnd) {
    WindowPtr w = Find(hwnd);
    if (!w || !w->queue)
        return;
    std::lock_guard<std::mutex> lock(w->queue->mutex);
    auto& list = w->queue->posted;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const QueuedMessage& m) { return m.msg.hwnd == hwnd; }),
               list.end());
}

}  // namespace platform::user

using namespace platform::user;

namespace {

POINT CursorPosition() {
    POINT p{};
    GetCursorPos(&p);
    return p;
}

// On failure the last error is set and nothing is queued. Time and cursor position are those of
// the posting, and GetMessageTime and GetMessagePos report them after retrieval.
bool PostToQueue(const std::shared_ptr<MessageQueue>& queue, HWND hwnd, UINT message, WPARAM wParam,
                 LPARAM lParam) {
    QueuedMessage queued;
    queued.msg = MSG{hwnd, message, wParam, lParam, TickCount(), CursorPosition()};
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        if (!queue->alive) {
            SetLastError(ERROR_INVALID_THREAD_ID);
            return false;
        }
        if (queue->posted.size() >= kPostedMessageQuota) {
            SetLastError(ERROR_NOT_ENOUGH_QUOTA);
            return false;
        }
        queue->posted.push_back(std::move(queued));
    }
    queue->Wake();
    return true;
}

// Which messages a retrieval looks for.
struct Filter {
    // Null takes messages for whatever window and for the thread itself, -1 just those without a
    // window, and a handle those of that window and its descendants.
    HWND hwnd;
    // Both bounds 0 let every number pass; otherwise both ends belong to the range, so WM_KEYDOWN
    // to WM_KEYUP takes 0x0100 and 0x0101.
    UINT min;
    UINT max;
    UINT kinds;  // QS_* bits

    bool Window(HWND target) const {
        if (!hwnd)
            return true;
        if (hwnd == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))
            return target == nullptr;
        if (target == hwnd)
            return true;
        // Find locks the registry, so a caller that filters with a queue's mutex held must have
        // taken the registry's lock before it.
        WindowPtr filterWindow = Find(hwnd);
        return filterWindow && IsDescendant(*filterWindow, target);
    }
    bool Range(UINT message) const { return (min == 0 && max == 0) || (message >= min && message <= max); }
    bool Wants(UINT kind) const { return (kinds & kind) != 0; }
    bool Takes(const MSG& m) const { return Range(m.message) && Window(m.hwnd); }
};

// The button kind is the remainder: whatever is neither a key nor a move counts as one.
UINT KindOfInput(UINT message) {
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST)
        return QS_KEY;
    if (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE)
        return QS_MOUSEMOVE;
    return QS_MOUSEBUTTON;
}

// A key that went down and is no repeat: the menu key alone so far, or any
// other key, after which the menu key's release enters no menu.
void NoteKeyDown(const MSG& key) {
    // Bit 30 of a key message's lParam says that the key was down already.
    if (key.lParam & (1 << 30))
        return;  // a repeat keeps what the first press said
    const auto vk = static_cast<int>(key.wParam);
    // GetKeyState is negative while a key is down, so F10 counts as a menu key unless Shift is
    // held. Alt pressed stores VK_MENU; F pressed after it stores 0.
    CurrentThread().menuKeyAlone = (vk == VK_MENU || (vk == VK_F10 && GetKeyState(VK_SHIFT) >= 0)) ? vk : 0;
}

// Remembers what the thread retrieved: time, position, and for input the key
// state of that moment.
void NoteRetrieved(const QueuedMessage& queued) {
    ThreadState& ts = CurrentThread();
    ts.lastTime = queued.msg.time;
    ts.lastPos = queued.msg.pt;
    if (queued.keys)
        ts.keys = *queued.keys;
    UINT m = queued.msg.message;
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
        // Message and characters are kept together so that TranslateMessage can recognise this
        // very key press and post the characters that came with it.
        ts.lastKeyMessage = queued.msg;
        ts.lastKeyChars = queued.chars;
    }
}

// Takes the first match and leaves earlier messages that do not match in place, so the rest keep
// their order. The caller holds the registry's lock and the queue's mutex. A look without removal
// leaves the thread's state alone.
bool TakeQueued(std::deque<QueuedMessage>& list, const Filter& filter, bool remove, MSG* out) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (!filter.Takes(it->msg))
            continue;
        // Copied first, since erasing destroys the entry while NoteRetrieved still needs it.
        QueuedMessage queued = *it;
        if (remove)
            list.erase(it);
        *out = queued.msg;
        if (remove)
            NoteRetrieved(queued);
        return true;
    }
    return false;
}

// A window inside a minimised child shows nothing: it is painted once it
// shows again. Callers hold the registry's lock.
bool InsideMinimised(const Window& w) {
    // The walk begins at the parent and ends at the first window that is no child, so neither a
    // minimised child itself nor a minimised top-level window counts.
    for (WindowPtr up = w.IsChild() ? Find(w.parent) : nullptr; up && up->IsChild(); up = Find(up->parent))
        if (up->style & WS_MINIMIZE)
            return true;
    return false;
}

// A window of this thread that needs painting: parents (older handles)
// first; those in `passed` are passed over.
HWND WindowToPaint(const Filter& filter, const std::vector<HWND>& passed = {}) {
    DWORD thread = CurrentThreadId();
    HWND best = nullptr;
    Guard guard(Reg().lock);
    for (const auto& [handle, w] : Reg().windows) {
        if (w->destroyed || w->threadId != thread || !IsVisibleOnScreen(*w) || IsUpdateLocked(*w))
            continue;
        // A waiting frame or internal paint is reason enough for a WM_PAINT, even with an empty
        // update region.
        if ((w->update.isEmpty() && !w->ncPaint && !w->internalPaint) || InsideMinimised(*w))
            continue;
        if (!filter.Window(handle) || std::find(passed.begin(), passed.end(), handle) != passed.end())
            continue;
        // The smallest handle value wins whatever the table's order: with 0x10 and 0x24 both
        // invalid, 0x10 comes first.
        if (!best || reinterpret_cast<ULONG_PTR>(handle) < reinterpret_cast<ULONG_PTR>(best))
            best = handle;
    }
    return best;
}

// The first queued input that the filter takes. Its target is found now,
// and only once it is removed does it do what input does (activation,
// cursor, double clicks); input that goes nowhere is dropped on the way.
bool TakeInput(MessageQueue& queue, const Filter& filter, bool remove, MSG* out) {
    // The index counts the entries passed over, which stay queued for a retrieval with another
    // filter. The mutex is not held across ResolveInput, so the queue may change between the
    // steps.
    for (std::size_t i = 0;; ++i) {
        QueuedMessage input;
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            if (i >= queue.input.size())
                return false;
            input = queue.input[i];
        }
        MSG candidate{};
        bool goes = ResolveInput(input, false, &candidate);
        if (goes && (!filter.Wants(KindOfInput(candidate.message)) || !filter.Takes(candidate)))
            continue;
        if (goes && !remove) {
            *out = candidate;
            return true;
        }
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            // Looked up by its number, as a different entry may stand at the index by now.
            auto it = std::find_if(queue.input.begin(), queue.input.end(),
                                   [&](const QueuedMessage& q) { return q.sequence == input.sequence; });
            if (it != queue.input.end())
                queue.input.erase(it);
        }
        // At index 0 this wraps the unsigned value, and the loop's increment brings it back to 0.
        --i;  // the next input moved into this place
        if (!goes)
            continue;
        NoteRetrieved(input);
        // Input may still go nowhere at this point; it is used up then, and the search goes on
        // with the next.
        if (!ResolveInput(input, true, out))
            continue;
        // NoteRetrieved saw the entry as it was queued. The resolved message now replaces its
        // time, position and key press, which GetMessageTime, GetMessagePos and TranslateMessage
        // go by.
        CurrentThread().lastTime = out->time;
        CurrentThread().lastPos = out->pt;
        if (out->message == WM_KEYDOWN || out->message == WM_SYSKEYDOWN) {
            CurrentThread().lastKeyMessage = *out;
            CurrentThread().lastKeyChars = input.chars;
            NoteKeyDown(*out);
        }
        return true;
    }
}

// A timer with neither window nor procedure is the thread's own: only its
// loop knows what it means.
bool IsThreadsOwn(const Timer& t) { return !t.hwnd && !t.proc; }

// Picks the timer that has been due longest, so a short one cannot starve the others: at time 50,
// a timer due at 10 goes before one due at 40.
bool TakeTimer(MessageQueue& queue, const Filter& filter, bool remove, MSG* out, bool passThreadsOwn = false) {
    auto now = Clock::now();
    Guard guard(Reg().lock);  // the registry's lock always comes before a queue's
    std::lock_guard<std::mutex> lock(queue.mutex);
    Timer* due = nullptr;
    for (Timer& t : queue.timers)
        if (t.due <= now && filter.Window(t.hwnd) && !(passThreadsOwn && IsThreadsOwn(t)) &&
            (!due || t.due < due->due))
            due = &t;
    if (!due)
        return false;
    *out = MSG{due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc), TickCount(), CursorPosition()};
    // Armed again from now, not from the old due time, so missed ticks do not pile up: a 100 ms
    // timer taken 350 ms late gives one WM_TIMER and is due again 100 ms from now. After a mere
    // look it stays due.
    if (remove)
        due->due = now + std::chrono::milliseconds(due->elapse);
    return true;
}

// Empty when there is no timer to wait for; the time lies in the past when one is due already.
std::optional<Clock::time_point> NextTimerDue(MessageQueue& queue, bool passThreadsOwn = false) {
    std::lock_guard<std::mutex> lock(queue.mutex);
    std::optional<Clock::time_point> next;
    for (const Timer& t : queue.timers)
        if (!(passThreadsOwn && IsThreadsOwn(t)) && (!next || t.due < *next))
            next = t.due;
    return next;
}

// What a message's handler threw inside a loop of Qt's own, which cannot
// carry it: it comes out of the layer's loop that takes messages next, as
// it would have had that loop dispatched the message. User-interface thread
// only.
std::exception_ptr g_thrownInQtLoop;

bool PeekInternal(MSG* msg, const Filter& filter, bool remove, std::uint64_t* observedChanges) {
    // Cleared before it is thrown, so it comes out once and the next retrieval works again.
    if (g_thrownInQtLoop)
        std::rethrow_exception(std::exchange(g_thrownInQtLoop, nullptr));
    ThreadState& ts = CurrentThread();
    MessageQueue& queue = *ts.queue;
    {
        // Read before the search: a message that arrives during it raises the counter past this
        // value, and WaitForChange returns at once. Read afterwards, the value would already
        // include that message and the thread would sleep on it.
        std::lock_guard<std::mutex> lock(queue.mutex);
        *observedChanges = queue.changes;
    }
    ReceiveSentMessages();
    if (IsGuiThread()) {
        FlushSurfacesToScreen();
        ProcessQtEvents();
        // Others may have sent something while Qt's events ran.
        ReceiveSentMessages();
    }
    {
        Guard guard(Reg().lock);  // the registry's lock always comes before a queue's
        std::lock_guard<std::mutex> lock(queue.mutex);
        if (filter.Wants(QS_POSTMESSAGE) && TakeQueued(queue.posted, filter, remove, msg))
            return true;
    }
    if (filter.Wants(QS_INPUT) && TakeInput(queue, filter, remove, msg))
        return true;
    {
        Guard guard(Reg().lock);
        std::lock_guard<std::mutex> lock(queue.mutex);
        // WM_QUIT is retrieved whatever the filter asks for.
        if (queue.quit) {
            *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, TickCount(), CursorPosition()};
            if (remove)
                queue.quit = false;
            return true;
        }
    }
    // Removal plays no part here: WM_PAINT is made from the window's state and comes again until
    // the window no longer needs painting.
    if (filter.Wants(QS_PAINT) && filter.Range(WM_PAINT)) {
        if (HWND hwnd = WindowToPaint(filter)) {
            *msg = MSG{hwnd, WM_PAINT, 0, 0, TickCount(), CursorPosition()};
            return true;
        }
    }
    if (filter.Wants(QS_TIMER) && filter.Range(WM_TIMER) && TakeTimer(queue, filter, remove, msg))
        return true;
    return false;
}

// Returns on a change or when the earliest timer falls due. Neither promises a message the
// caller's filter takes, so the caller has to look again.
void WaitForChange(std::uint64_t observedChanges) {
    MessageQueue& queue = *CurrentThread().queue;
    std::optional<Clock::time_point> deadline = NextTimerDue(queue);
    if (IsGuiThread()) {
        WaitInQtEventLoop(queue, observedChanges, deadline);
        return;
    }
    std::unique_lock<std::mutex> lock(queue.mutex);
    // Tested before sleeping as well as on waking, which covers both a change made since the
    // search and a wake-up without cause.
    auto changed = [&] { return queue.changes != observedChanges; };
    if (deadline)
        queue.changed.wait_until(lock, *deadline, changed);
    else
        queue.changed.wait(lock, changed);
}

Filter MakeFilter(HWND hwnd, UINT min, UINT max, UINT flags) {
    // The kinds sit in the upper 16 bits. PM_REMOVE alone leaves 0 there, which means all kinds;
    // PM_REMOVE | (QS_PAINT << 16) leaves QS_PAINT, and PeekInternal then skips posted messages,
    // input and timers.
    UINT kinds = flags >> 16;
    if (kinds == 0)
        kinds = QS_ALLINPUT | QS_ALLPOSTMESSAGE;
    if (kinds & QS_POSTMESSAGE)
        kinds |= QS_ALLPOSTMESSAGE;
    return Filter{hwnd, min, max, kinds};
}

bool IsValidFilterWindow(HWND hwnd) {
    return !hwnd || hwnd == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) || Find(hwnd);
}

// Keys and the mouse are the Qt loop's own (the menu takes them); what was
// posted of them (TranslateMessage's characters) waits for the layer's loop.
bool IsInputMessage(UINT m) {
    return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
           (m >= WM_NCMOUSEMOVE && m <= WM_NCXBUTTONDBLCLK);
}

// The first message posted to a window that is not input, taken off the queue.
bool TakePostedToWindow(MessageQueue& queue, MSG* out) {
    QueuedMessage queued;
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        // This test needs no window lookup, so the queue's mutex is enough without the registry's
        // lock.
        auto it = std::find_if(queue.posted.begin(), queue.posted.end(), [](const QueuedMessage& q) {
            return q.msg.hwnd && !IsInputMessage(q.msg.message);
        });
        if (it == queue.posted.end())
            return false;
        queued = std::move(*it);
        queue.posted.erase(it);
    }
    *out = queued.msg;
    NoteRetrieved(queued);
    return true;
}

// One round of the messages a loop of Qt's own takes. Each message posted or
// timer due when it starts is handled once at most, so that a handler that
// posts again or a short timer cannot hold the loop.
void DispatchRoundInQtLoop() {
    MessageQueue& queue = *CurrentThread().queue;
    ReceiveSentMessages();
    std::size_t posted = 0;
    std::size_t timers = 0;
    {
        // The counts are upper bounds. With three messages posted, one of them a character, two
        // are dispatched and the third turn finds nothing unless a handler has posted more.
        std::lock_guard<std::mutex> lock(queue.mutex);
        posted = queue.posted.size();
        timers = queue.timers.size();
    }
    MSG msg{};
    for (std::size_t i = 0; i < posted && TakePostedToWindow(queue, &msg); ++i) {
        DispatchMessageW(&msg);
        // Senders on other threads are answered between two messages and need not wait for the
        // whole round.
        ReceiveSentMessages();
    }
    const Filter all = MakeFilter(nullptr, 0, 0, 0);
    // The last argument leaves the thread's own timers due, for the thread's own loop to take.
    for (std::size_t i = 0; i < timers && TakeTimer(queue, all, true, &msg, true); ++i)
        DispatchMessageW(&msg);
    PaintInvalidWindows();
}

// Runs what a loop of Qt's takes; what a handler throws there is kept for
// the layer's loop (g_thrownInQtLoop), and nothing more is taken until then.
template <class Take>
bool TakeInQtLoop(Take&& take) {
    if (g_thrownInQtLoop)
        return false;
    try {
        take();
        return true;
    } catch (...) {
        g_thrownInQtLoop = std::current_exception();
        return false;
    }
}

}  // namespace

namespace platform::user {

// False when this round threw or an earlier throw is still kept; nothing is taken until
// PeekInternal has passed it on.
bool DispatchMessagesInQtLoop() { return TakeInQtLoop(DispatchRoundInQtLoop); }

bool ReceiveSentMessagesInQtLoop() { return TakeInQtLoop(ReceiveSentMessages); }

// Offscreen it takes what is there and returns false on an empty queue instead of blocking.
// Otherwise it waits, and false means WM_QUIT, whose flag the retrieval cleared and which is
// therefore set again.
bool NextMessageForPerson(MSG* msg) {
    if (IsOffscreen())
        return PeekMessageW(msg, nullptr, 0, 0, PM_REMOVE) != FALSE;
    if (GetMessageW(msg, nullptr, 0, 0))
        return true;
    PostQuitMessage(static_cast<int>(msg->wParam));  // for the loop outside
    return false;
}

std::optional<Clock::time_point> NextTimerDueInQtLoop() {
    // No time is given while a throw is kept: timers are not taken then, and a due one would wake
    // Qt's loop again and again for nothing.
    return g_thrownInQtLoop ? std::nullopt : NextTimerDue(*CurrentThread().queue, true);
}

void PaintInvalidWindows() {
    const Filter all = MakeFilter(nullptr, 0, 0, 0);
    // A window its paint leaves invalid waits for the next round.
    std::vector<HWND> painted;
    // Searched anew after each paint, since a handler may invalidate, hide or destroy other
    // windows. The list of painted windows ends the loop even if a handler invalidates its own
    // window again.
    while (HWND hwnd = WindowToPaint(all, painted)) {
        painted.push_back(hwnd);
        const MSG paint{hwnd, WM_PAINT, 0, 0, TickCount(), CursorPosition()};
        DispatchMessageW(&paint);
    }
}

}  // namespace platform::user

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (!hWnd)
        return PostToQueue(CurrentThread().queue, nullptr, Msg, wParam, lParam);
    if (hWnd == HWND_BROADCAST) {
        std::vector<WindowPtr> targets;
        {
            Guard guard(Reg().lock);
            for (HWND top : Reg().topLevels)
                if (WindowPtr w = Find(top))
                    targets.push_back(w);
        }
        for (const WindowPtr& w : targets)
            if (w->queue)
                PostToQueue(w->queue, w->handle, Msg, wParam, lParam);
        // A broadcast reports success even if single queues refused the message.
        return TRUE;
    }
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return FALSE;
    if (!w->queue)  // the desktop takes nothing
        return TRUE;
    return PostToQueue(w->queue, hWnd, Msg, wParam, lParam);
}

BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<MessageQueue> queue;
    {
        Guard guard(Reg().lock);
        auto it = Reg().queues.find(idThread);
        // The registry holds weak references, so an ended thread's queue comes out null. A thread
        // gets its queue with its first CurrentThread call; until then its id is unknown here.
        if (it != Reg().queues.end())
            queue = it->second.lock();
    }
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return PostToQueue(queue, nullptr, Msg, wParam, lParam);
}

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd == HWND_BROADCAST) {
        // The handles are copied and the sends made without the lock, since handlers may create or
        // destroy windows. The sends run one after another, so one slow window holds up the rest.
        std::vector<HWND> targets;
        {
            Guard guard(Reg().lock);
            targets = Reg().topLevels;
        }
        for (HWND top : targets)
            SendMessageW(top, Msg, wParam, lParam);
        return 0;
    }
    WindowPtr w = Find(hWnd);
    if (!w) {
        // A handle the registry does not know is offered to the hook first. FindOrFail sets the
        // last error after that, when the hook has not taken the message.
        if (LRESULT foreign = 0; ForeignHooks().send && ForeignHooks().send(hWnd, Msg, wParam, lParam, &foreign))
            return foreign;
        w = FindOrFail(hWnd);
    }
    if (!w)
        return 0;
    // A send within the thread is a plain call and overtakes whatever is posted.
    if (!w->queue || IsOwnedByCallingThread(*w))
        return CallWindowProcedure(hWnd, Msg, wParam, lParam);
    auto message = std::make_shared<SentMessage>();
    message->hwnd = hWnd;
    message->message = Msg;
    message->wParam = wParam;
    message->lParam = lParam;
    return SendToOtherThread(w->queue, message);
}

// A count and not a flag, because handlers nest: a second sent message may be handled while the
// first one still waits for an answer.
BOOL InSendMessage() { return CurrentThread().sentByOthersHandled > 0 ? TRUE : FALSE; }

// Even a look that finds nothing handles sent messages and, on the user-interface thread, Qt's
// events, so handlers may run inside this call.
BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg)
        return FALSE;
    if (!IsValidFilterWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::uint64_t observed = 0;
    return PeekInternal(lpMsg, MakeFilter(hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg),
                        (wRemoveMsg & PM_REMOVE) != 0, &observed);
}

BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (!lpMsg || !IsValidFilterWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    Filter filter = MakeFilter(hWnd, wMsgFilterMin, wMsgFilterMax, 0);
    for (;;) {
        std::uint64_t observed = 0;
        // WM_QUIT gives FALSE and other messages TRUE. The -1 for bad arguments also counts as
        // true in a plain loop condition.
        if (PeekInternal(lpMsg, filter, true, &observed))
            return lpMsg->message != WM_QUIT;
        WaitForChange(observed);
    }
}

BOOL WaitMessage() {
    MSG msg;
    std::uint64_t observed = 0;
    if (!PeekInternal(&msg, MakeFilter(nullptr, 0, 0, 0), false, &observed))
        WaitForChange(observed);
    return TRUE;
}

// Quitting is a flag beside the queue and not a posted message: matching posted messages and input
// are still retrieved first, and a second call replaces the exit code.
void PostQuitMessage(int nExitCode) {
    MessageQueue& queue = *CurrentThread().queue;
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.quit = true;
        queue.quitCode = nExitCode;
    }
    queue.Wake();
}

LRESULT DispatchMessageW(const MSG* lpMsg) {
    if (!lpMsg)
        return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        // Only the procedure of a live timer is called.
        auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        MessageQueue& queue = *CurrentThread().queue;
        bool live = false;
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            // A KillTimer may have come between retrieval and dispatch, so window, id and
            // procedure must still match a timer in the queue.
            for (const Timer& t : queue.timers)
                live = live || (t.hwnd == lpMsg->hwnd && t.id == lpMsg->wParam && t.proc == proc);
        }
        // Called with the mutex released, since the procedure may call SetTimer or KillTimer,
        // which lock it.
        if (live)
            proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, TickCount());
        return 0;
    }
    if (!lpMsg->hwnd)
        return 0;
    WindowPtr w = FindOrFail(lpMsg->hwnd);
    // A procedure runs on its window's own thread, so a message for another thread's window is not
    // delivered here.
    if (!w || !IsOwnedByCallingThread(*w))
        return 0;
    return CallWindowProcedure(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL TranslateMessage(const MSG* lpMsg) {
    if (!lpMsg)
        return FALSE;
    UINT m = lpMsg->message;
    if (m == WM_KEYUP || m == WM_SYSKEYUP)
        return TRUE;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN)
        return FALSE;
    ThreadState& ts = CurrentThread();
    const MSG& last = ts.lastKeyMessage;
    // A message equal to the last key press retrieved uses the characters stored with it; others
    // have theirs worked out from the thread's present key state.
    bool known = last.hwnd == lpMsg->hwnd && last.message == m && last.wParam == lpMsg->wParam &&
                 last.lParam == lpMsg->lParam && last.time == lpMsg->time;
    std::wstring chars = known ? ts.lastKeyChars : CharactersForKey(static_cast<UINT>(lpMsg->wParam), ts.keys);
    UINT charMessage = m == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    // Posted messages are retrieved before input, so the characters come ahead of the next key in
    // the queue.
    for (wchar_t c : chars)
        PostMessageW(lpMsg->hwnd, charMessage, static_cast<WPARAM>(c), lpMsg->lParam);
    return TRUE;
}

LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

DWORD GetMessagePos() {
    const POINT& p = CurrentThread().lastPos;
    // The low word holds x and the high word y, cut to 16 bits each: x = -5, y = 10 gives
    // 0x000AFFFB, and callers must read the words as signed.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

LONG GetMessageTime() { return static_cast<LONG>(CurrentThread().lastTime); }

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    std::shared_ptr<MessageQueue> queue = CurrentThread().queue;
    if (hWnd) {
        WindowPtr w = FindOrFail(hWnd);
        if (!w)
            return 0;
        if (!IsOwnedByCallingThread(*w)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    // An interval below the minimum is raised, so 0 becomes 10 ms.
    uElapse = std::clamp(uElapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    std::lock_guard<std::mutex> lock(queue->mutex);
    auto& timers = queue->timers;
    auto existing = std::find_if(timers.begin(), timers.end(),
                                 [&](const Timer& t) { return t.hwnd == hWnd && t.id == nIDEvent; });
    if (!hWnd && (nIDEvent == 0 || existing == timers.end())) {
        // A thread timer gets a new id of its own unless it replaces one.
        static std::atomic<UINT_PTR> nextThreadTimer{0x7FF0};
        // The counter is shared by the threads: the first such timer gets 0x7FF0, the next 0x7FF1.
        // An id that names an existing thread timer skips this and replaces that timer.
        nIDEvent = nextThreadTimer++;
        existing = timers.end();
    }
    Timer timer{hWnd, nIDEvent, uElapse, lpTimerFunc, Clock::now() + std::chrono::milliseconds(uElapse)};
    // Replacing a timer also starts its interval afresh.
    if (existing != timers.end())
        *existing = timer;
    else
        timers.push_back(timer);
    // A window's timer may have the id 0 and is stored under it; 1 is returned then because 0
    // means failure.
    return hWnd ? (nIDEvent ? nIDEvent : 1) : nIDEvent;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    std::shared_ptr<MessageQueue> queue = CurrentThread().queue;
    if (hWnd) {
        WindowPtr w = FindOrFail(hWnd);
        if (!w)
            return FALSE;
        // A window's timers are kept in the queue of its own thread.
        queue = w->queue;
    }
    std::lock_guard<std::mutex> lock(queue->mutex);
    auto& timers = queue->timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
    if (it == timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    timers.erase(it);
    return TRUE;
}

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask) {
    if (fWaitAll) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return WAIT_FAILED;
    }
    platform::ObjectWait wait;
    if (!wait.Open(nCount, pHandles))
        return WAIT_FAILED;
    MessageQueue& queue = *CurrentThread().queue;
    std::uint64_t observed = 0;
    MSG msg;
    // The mask moves to the upper word, where MakeFilter reads the kinds, and the message found
    // stays queued for the caller. The result is the index after the handles: with two handles, 0
    // and 1 name them and 2 means a message.
    if (dwWakeMask && PeekInternal(&msg, MakeFilter(nullptr, 0, 0, (dwWakeMask & 0xFFFF) << 16), false, &observed))
        return WAIT_OBJECT_0 + nCount;
    std::optional<Clock::time_point> deadline;
    if (dwMilliseconds != INFINITE)
        deadline = Clock::now() + std::chrono::milliseconds(dwMilliseconds);
    std::optional<Clock::time_point> timer = (dwWakeMask & QS_TIMER) ? NextTimerDue(queue) : std::nullopt;
    std::optional<Clock::time_point> until = deadline;
    // The earlier time ends the wait: with a limit of 500 ms and a timer due in 200 ms, it is 200
    // ms.
    if (timer && (!until || *timer < *until))
        until = timer;
    return wait.Wait(
        [&] {
            // Without a wake mask nothing was looked at and the observed count is still 0, so
            // comparing it would end the wait wrongly.
            if (dwWakeMask) {
                std::lock_guard<std::mutex> queueLock(queue.mutex);
                if (queue.changes != observed)
                    return true;
            }
            return timer && *timer <= Clock::now();  // a WM_TIMER is due
        },
        until);
}
