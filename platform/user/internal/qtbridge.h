// Where the window layer meets Qt's application object and event loop.
//
// The user-interface thread is the process's main thread once a
// QApplication exists there; the layer creates it on the first need (a
// visible window, a message box, the screens). Only that thread touches
// widgets.
#pragma once

#include "platform/user/internal/state.h"
#include "platform/user/platformwindow.h"

#include <optional>

namespace platform::user {

bool IsMainThread();
// The dots per inch of the primary screen when the application was made
// (96 before that, and on other threads until then).
UINT SystemDpi();
// The platform plug-in is the offscreen one: no person sees or answers.
bool IsOffscreen();

// Sends WM_SYSCOLORCHANGE to the thread's top-level windows whenever the
// desktop's style or colours change; called once the application exists.
void WatchDesktopStyle();
// Lets the layer's key and button state follow the input that reaches the
// program's other widgets (pop-up menus, Qt's dialogs); called once the
// application exists.
void WatchInputElsewhere();

// Lets Qt deliver what is pending, without waiting.
void ProcessQtEvents();
// Closes every pop-up of Qt's that is open (menus, drop-down lists), which
// ends the loops they run once the caller returns to them.
void CloseQtPopups();
// Has the queue's thread take what other threads sent it in whichever of
// Qt's loops it runs: a pop-up menu's, a drag's or a Qt dialog's own loop,
// nested in the thread's, knows nothing of the layer's queue, and a sender
// (the session's end, another program's request) waits until its message is
// taken. Nothing for a thread that runs no loop of Qt's. Any thread.
void TakeSentMessagesInQtLoops(MessageQueue& queue);
// Waits in Qt's event loop until an event arrives, the queue is woken after
// the caller saw `observedChanges`, or the deadline passes.
void WaitInQtEventLoop(MessageQueue& queue, std::uint64_t observedChanges,
                       std::optional<Clock::time_point> deadline);

}  // namespace platform::user
