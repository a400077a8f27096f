// A Qt dialog's modal loop on the thread's message queue.
#include "platform/user/qtmodal.h"

#include "platform/user/internal/qtmodal.h"
#include "platform/user/modalowner.h"
#include "platform/user/sessionend.h"
#include "platform/user/winuser.h"
#include "platform/win32/thread.h"

#include <QDialog>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace platform::user {

namespace {

// The dialogs whose loops run on the user-interface thread, innermost last.
std::vector<QDialog*> g_running;

// Lists the dialog while its loop runs.
class Running {
public:
    explicit Running(QDialog& dialog) : dialog_(dialog) { g_running.push_back(&dialog_); }
    ~Running() { g_running.erase(std::remove(g_running.begin(), g_running.end(), &dialog_), g_running.end()); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    QDialog& dialog_;
};

bool IsInside(const QWidget* widget, const QWidget* ancestor) {
    for (const QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget())
        if (up == ancestor)
            return true;
    return false;
}

}  // namespace

bool RunQtDialogModal(QDialog& dialog, HWND owner) {
    if (SessionIsEnding())
        return false;  // nobody is there to answer
    ModalOwner modal(owner);
    Running running(dialog);
    bool finished = false;
    const DWORD thread = GetCurrentThreadId();
    auto finish = [&] {
        finished = true;
        PostThreadMessageW(thread, WM_NULL, 0, 0);  // wakes the loop below
    };
    QMetaObject::Connection wake = QObject::connect(&dialog, &QDialog::finished, finish);
    // Modal to the whole program, not to its parent window alone: Qt gives
    // the keyboard of a window blocked by a window-modal dialog to that
    // dialog's parent itself, past the window manager, whenever another
    // window of the parent's (a floating tool box) loses it, and the parent
    // then keeps it. The owner's windows are disabled meanwhile anyway.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // As the layer's own dialogs do: the window that was active has the
    // activation back as the dialog hides, while it still has the keyboard,
    // so that the window manager does not hand the keyboard on to a window
    // of its own choice (the dialog's parent) once it is gone. A dialog
    // hidden has ended (QDialog::done hides it first).
    QMetaObject::Connection hiding;
    if (QWindow* window = dialog.windowHandle())
        hiding = QObject::connect(window, &QWindow::visibleChanged, [&](bool visible) {
            if (visible)
                return;
            modal.End();
            finish();
        });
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
    QObject::disconnect(hiding);
    QObject::disconnect(wake);
    modal.End();
    if (quit)
        PostQuitMessage(quitCode);
    return dialog.result() == QDialog::Accepted;
}

void EndQtDialogsOver(QWidget* widget) {
    if (!widget)
        return;
    // Each loop listed runs further up the stack, so its dialog outlives this
    // call; a dialog's end runs the program's code, which may list others.
    const std::vector<QDialog*> running = g_running;
    for (QDialog* dialog : running)
        if (IsInside(dialog, widget)) {
            dialog->reject();
            dialog->setParent(nullptr, dialog->windowFlags());
        }
}

}  // namespace platform::user
