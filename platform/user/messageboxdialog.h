// Where the dialog manager plugs its message box into MessageBoxW: a box the
// window layer draws as it draws every window of the program (its caption
// with the buttons its style asks for: close alone), so that no window
// manager adds minimise or maximise buttons to it.
#pragma once

#include "platform/user/handles.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Shows a modal box owned by owner and returns the ID* of the button chosen.
using MessageBoxDialog = int (*)(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);
// Without one, MessageBoxW shows a Qt message box.
void SetMessageBoxDialog(MessageBoxDialog dialog);

// The buttons of a box of the type (MB_OK ... MB_CANCELTRYCONTINUE), in
// order, as the ID* each returns (DefaultMessageBoxAnswer: the default one),
// and a button's text ("OK", "&Yes", ...).
std::vector<int> MessageBoxButtons(UINT type);
std::wstring MessageBoxButtonText(int id);
// What a box of the type answers when closed without a button (Escape, the
// caption's close button): Cancel, else its only button, else a question's
// No, as the desktop's dialogs take Escape; nothing for Abort/Retry/Ignore,
// which only a button ends.
std::optional<int> MessageBoxAnswerWithoutButton(UINT type);
// The top-left corner of a box of this size (its whole window): centred on
// its owner's window while it shows, else on the owner's (or the primary)
// screen's work area, and moved into that work area, caption first.
POINT MessageBoxWindowPosition(SIZE box, HWND owner);

}  // namespace platform
