// MessageBoxW's box as a dialog of this dialog manager (messageboxdialog.cpp);
// modal.cpp hands it to the window layer wherever the manager is linked.
#pragma once

#include "platform/user/handles.h"

#include <string>

namespace platform::dialogs {

// Shows the box modally over its owner; the ID* of the button chosen.
int RunMessageBoxDialog(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

}  // namespace platform::dialogs
