// Modal dialogs and property sheets where no person answers them: a test's
// answerer (platform/user/messagebox.h) answers each one once it is
// initialised, after driving its controls if it wants; offscreen without an
// answerer it is cancelled, and a line on standard error says so.
#pragma once

#include "platform/user/handles.h"

namespace platform {

// Answers a modal dialog or sheet that has just been initialised, unless a
// person can: the button the answer names is pressed (WM_COMMAND with
// BN_CLICKED, lParam the button), and a dialog that is still running then
// is ended with that answer, so no test ever blocks. Returns whether it was
// answered; *answer (when given) is the answer.
bool AnswerModalDialog(HWND dialog, int* answer = nullptr);

}  // namespace platform
