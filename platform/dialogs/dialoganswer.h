// Modal dialogs and property sheets where no person answers them: a test's
// answerer (platform/user/messagebox.h) answers each one once it is
// initialised and its loop first idles, after driving its controls if it
// wants; offscreen without an answerer it is cancelled, and a line on
// standard error says so. No test ever blocks on one.
#pragma once

#include "platform/user/messagequeue.h"

#include <functional>

namespace platform {

// Whether modal dialogs of the calling thread are answered by RunAnsweredModalLoop.
bool ModalDialogsAreAnswered();

// What a modal loop does beside dispatching.
struct ModalLoopHooks {
    // Whether the owner of the loop still wants it (the dialog manager's own
    // end, EndDialog, always ends it).
    std::function<bool()> running;
    // A message's translation before dispatching (IsDialogMessageW, the class
    // library's PreTranslateMessage); true when it was handled.
    std::function<bool(MSG& msg)> preTranslate;
    // Idle work with its count since the last activity; false when no more is wanted.
    std::function<bool(LONG count)> idle;
};

// The modal loop of a dialog that nobody can answer: at its first idle the
// answer is given (the answerer's ID* button is pressed; 0 presses none and
// leaves the dialog to end itself); the dialog then runs until it ends, and
// once it idles with no work left while still open it is cancelled (its
// Cancel command, then EndDialog with IDCANCEL) and logged. Returns false
// when a WM_QUIT ended the loop (posted again for the outer loop).
bool RunAnsweredModalLoop(HWND dialog, const ModalLoopHooks& hooks);

}  // namespace platform
