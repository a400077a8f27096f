// A Qt dialog's modal loop on the thread's message queue.
#include "platform/user/qtmodal.h"

#include "platform/user/internal/input.h"
#include "platform/user/sessionend.h"
#include "platform/user/winuser.h"
#include "platform/win32/thread.h"

#include <QDialog>

namespace platform::user {

bool RunQtDialogModal(QDialog& dialog, HWND owner) {
    if (SessionIsEnding())
        return false;  // nobody is there to answer
    const bool ownerWasEnabled = owner && IsWindow(owner) && IsWindowEnabled(owner);
    // The dialog takes the activation, as a window of the thread would: the
    // active window hears so (a dialog keeps its focus control for later)
    // before its owner is disabled.
    if (GetActiveWindow())
        ActivateWindow(nullptr, WA_INACTIVE);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    bool finished = false;
    const DWORD thread = GetCurrentThreadId();
    QMetaObject::Connection wake = QObject::connect(&dialog, &QDialog::finished, [&] {
        finished = true;
        PostThreadMessageW(thread, WM_NULL, 0, 0);  // wakes the loop below
    });
    dialog.open();
    bool quit = false;
    int quitCode = 0;
    while (!finished) {
        MSG msg;
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            dialog.reject();
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    QObject::disconnect(wake);
    if (ownerWasEnabled && IsWindow(owner))
        EnableWindow(owner, TRUE);
    // The activation goes back to the owner (its focus control with it), and
    // the desktop's focus follows, whatever window the desktop would pick.
    if (owner && IsWindow(owner) && IsWindowEnabled(owner))
        SetActiveWindow(owner);
    if (quit)
        PostQuitMessage(quitCode);
    return dialog.result() == QDialog::Accepted;
}

}  // namespace platform::user
