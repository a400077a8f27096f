// What the common dialogs share: the calling thread's answerers and extended
// error, and the owner of a person's dialog.
#pragma once

#include "platform/commdlg/dialog_answers.h"

class QWidget;

namespace platform::commdlg {

FileDialogAnswerer& CurrentFileAnswerer();
ColorDialogAnswerer& CurrentColorAnswerer();
FolderDialogAnswerer& CurrentFolderAnswerer();

// CommDlgExtendedError's value for the calling thread.
void SetExtendedError(DWORD error);

// True when no person can answer a dialog: there is no user interface on
// this thread, or it is the offscreen platform. The dialog is then cancelled
// and `what` (the dialog and its title) goes to standard error.
bool CancelWhenNobodyCanAnswer(const char* dialog, const std::wstring& title);

// The widget of the owner's top-level window, or null.
QWidget* OwnerWidget(HWND owner);

}  // namespace platform::commdlg
