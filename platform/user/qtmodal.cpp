// A Qt dialog's modal loop on the thread's message queue.
#include "platform/user/qtmodal.h"

#include "platform/user/modalowner.h"
#include "platform/user/sessionend.h"
#include "platform/user/winuser.h"
#include "platform/win32/thread.h"

#include <QDialog>

namespace platform::user {

bool RunQtDialogModal(QDialog& dialog, HWND owner) {
    if (SessionIsEnding())
        return false;  // nobody is there to answer
    ModalOwner modal(owner);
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
    // The desktop's focus follows, whatever window the desktop would pick.
    modal.End();
    if (quit)
        PostQuitMessage(quitCode);
    return dialog.result() == QDialog::Accepted;
}

}  // namespace platform::user
