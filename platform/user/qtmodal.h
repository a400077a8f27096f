// Running a Qt dialog modally in the window layer's message loop: the narrow
// interface for the areas that show Qt's own dialogs (the common dialogs).
// Code above the platform never includes it; it names a Qt type.
#pragma once

#include "platform/user/handles.h"

class QDialog;

namespace platform::user {

// Shows the dialog and runs the calling thread's message loop until it ends,
// with the owner disabled meanwhile and the activation given back however
// the dialog ends (ModalOwner); a WM_QUIT ends the dialog as rejected and is
// posted again. True when the dialog was accepted. User-interface thread only.
bool RunQtDialogModal(QDialog& dialog, HWND owner);

}  // namespace platform::user
