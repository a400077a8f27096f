// Internal entry points of the message queues for input, painting and timers.
#pragma once

#include "platform/user/internal/state.h"

#include <optional>

namespace platform::user {

// Appends input to the calling thread's queue; a mouse move replaces a mouse
// move with the same buttons still waiting at the end.
void QueueInput(QueuedMessage input);
// Removes the mouse input waiting in the calling thread's queue: a menu loop
// takes the mouse while it runs, so presses, releases and moves that arrived
// before it closed (the release of the button that opened it among them)
// never reach the windows under the menu.
void DropQueuedMouseInput();
// The characters a key types on a US keyboard layout with the given key state.
std::wstring CharactersForKey(UINT virtualKey, const std::array<BYTE, 256>& keys);
// Sends WM_PAINT to each window of the calling thread that needs painting,
// parents first, each once, as the thread's message loop would between
// messages: for the loops that are not the layer's own (a pop-up menu's).
void PaintInvalidWindows();
// What a loop of Qt's own (a pop-up menu's, a drag's, a Qt dialog's) does
// each time before it waits, as the layer's loop takes its messages: the
// sent messages, the messages posted to windows (keys and the mouse aside,
// which are that loop's), the timers due, then paint. False when a handler
// threw: the exception comes out of the next retrieval of the layer's loop,
// and nothing more is taken until then. User-interface thread only.
bool DispatchMessagesInQtLoop();
// The sent messages alone, taken so when another thread sends while a
// loop of Qt's runs; false and kept for the layer's loop as above when a
// handler threw.
bool ReceiveSentMessagesInQtLoop();
// When the next of those timers falls due; none while an exception waits.
std::optional<Clock::time_point> NextTimerDueInQtLoop();
// The next message for a loop that waits for a person (the menu bar
// entered from the keyboard, a window moved by the arrow keys); false when
// the loop is to end for lack of one: the application quits (WM_QUIT is
// posted again for the loop outside), or, where no person is at the
// keyboard (offscreen), nothing is waiting.
bool NextMessageForPerson(MSG* msg);
// Kills every timer of a window that is going away.
void KillTimersOf(HWND hwnd);
// Removes the messages posted to a window that is going away.
void DropMessagesFor(HWND hwnd);

}  // namespace platform::user
