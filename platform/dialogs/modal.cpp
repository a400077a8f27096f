// The modal loop of DialogBox*, EndDialog, and answering modal dialogs where
// nobody can.
#include "platform/dialogs/dialoganswer.h"
#include "platform/dialogs/internal/dialogstate.h"
#include "platform/dialogs/internal/messageboxdialog.h"

#include "platform/controls/button.h"
#include "platform/user/messagebox.h"
#include "platform/user/messageboxdialog.h"
#include "platform/user/sessionend.h"
#include "platform/user/winuser.h"
#include "platform/win32/standard_error.h"
#include "platform/win32/utf8.h"

#include <string>
#include <utility>

namespace platform {
namespace {

// Runs a modal dialog until EndDialog marks it ended, its window is gone or WM_QUIT arrives.
// RunModal chooses between a blocking message loop and RunAnsweredModalLoop, which answers the
// dialog itself; both ask StillRunning before each round. EndDialog only records the result, frees
// the owner and hides the window, while RunModal reads the result and then destroys it. A window
// without dialog state counts as running for as long as it exists.
bool StillRunning(HWND dialog) {
    if (!IsWindow(dialog))
        return false;
    dialogs::DialogState* state = dialogs::Find(dialog);
    return !state || !state->ended;
}

// Sends the command a click would send, without clicking; the dialog hears it even when no control
// has the id, with a null lParam.
void Press(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<UINT>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

std::wstring CaptionOf(HWND dialog) {
    wchar_t caption[256] = {};
    GetWindowTextW(dialog, caption, 256);
    return caption;
}

// Presses the button the answer names; 0 presses none.
void GiveAnswer(HWND dialog) {
    MessageBoxAnswerer answerer = CurrentMessageBoxAnswerer();
    int answer = IDCANCEL;
    // Tested before the answerer, so an ending session cancels the dialog even where an answerer
    // is set.
    if (SessionIsEnding()) {
        WriteStandardError("modal dialog while the session ends, cancelled: " +
                           WideToUtf8(CaptionOf(dialog)) + "\n");
    } else if (answerer) {
        MessageBoxRequest request{GetParent(dialog), L"", CaptionOf(dialog), 0};
        request.dialog = dialog;
        answer = answerer(request);
    } else {
        WriteStandardError("modal dialog without an answerer, cancelled: " +
                           WideToUtf8(CaptionOf(dialog)) + "\n");
    }
    // The answerer may have ended the dialog itself while driving its controls.
    if (answer != 0 && StillRunning(dialog))
        Press(dialog, answer);
}

void CancelLeftOpen(HWND dialog) {
    WriteStandardError("modal dialog left open with nothing to do, cancelled: " +
                       WideToUtf8(CaptionOf(dialog)) + "\n");
    // The dialog's own Cancel handling runs first; EndDialog follows only if that left it open.
    Press(dialog, IDCANCEL);
    if (StillRunning(dialog))
        EndDialog(dialog, IDCANCEL);
}

}  // namespace

// Wherever this dialog manager is linked, message boxes are its dialogs.
const bool g_messageBoxesAreDialogs = [] {
    SetMessageBoxDialog(&dialogs::RunMessageBoxDialog);
    return true;
}();

bool ModalDialogsAreAnswered() {
    return SessionIsEnding() || CurrentMessageBoxAnswerer() || !PersonCanAnswer();
}

bool RunAnsweredModalLoop(HWND dialog, const ModalLoopHooks& hooks) {
    auto running = [&] { return StillRunning(dialog) && (!hooks.running || hooks.running()); };
    bool answered = false;
    LONG idleCount = 0;
    while (running()) {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return false;
            }
            if (!(hooks.preTranslate && hooks.preTranslate(msg))) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            // Timer ticks and WM_NULL do not count as activity, so a repeating timer does not
            // start the idle work over from 0.
            if (msg.message != WM_NULL && msg.message != WM_TIMER)
                idleCount = 0;
            continue;
        }
        if (!answered) {
            // Set first, so the answer is given once. Going round again lets the messages it
            // caused be handled before the dialog can be judged left open.
            answered = true;
            GiveAnswer(dialog);
            continue;
        }
        if (hooks.idle && hooks.idle(idleCount++))
            continue;
        // Idle work may have posted a message or ended the dialog, so both are checked again
        // before cancelling.
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && running())
            CancelLeftOpen(dialog);
    }
    return true;
}

}  // namespace platform

namespace platform::dialogs {

INT_PTR RunModal(HWND dialog, ModalOwner& modal, std::function<bool(MSG&)> preTranslate) {
    const HWND owner = modal.Owner();
    // Lets EndDialog reach the owner and enable it before the dialog hides.
    if (DialogState* state = Find(dialog))
        state->owner = &modal;
    const bool idleMessages = owner && !(GetWindowLongW(dialog, GWL_STYLE) & DS_NOIDLEMSG);
    // A dialog that already ended in WM_INITDIALOG is never shown here.
    if (StillRunning(dialog) && !IsWindowVisible(dialog))
        ShowWindow(dialog, SW_SHOWNORMAL);
    ModalLoopHooks hooks;
    hooks.preTranslate = preTranslate ? std::move(preTranslate)
                                      : [dialog](MSG& msg) { return IsDialogMessageW(dialog, &msg) != FALSE; };
    hooks.idle = [&](LONG count) {
        if (idleMessages && count == 0)
            SendMessageW(owner, WM_ENTERIDLE, 0 /* MSGF_DIALOGBOX */, reinterpret_cast<LPARAM>(dialog));
        return false;
    };
    bool quit = false;
    int quitCode = 0;
    bool quitPosted = false;  // the answered loop posts the quit again itself
    if (ModalDialogsAreAnswered()) {
        quit = quitPosted = !RunAnsweredModalLoop(dialog, hooks);
    } else {
        bool idle = true;
        while (StillRunning(dialog)) {
            MSG msg;
            // The owner hears WM_ENTERIDLE once each time the queue runs empty; the flag is raised
            // again after a message was handled.
            if (idle && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
                hooks.idle(0);
                idle = false;
            }
            if (!GetMessageW(&msg, nullptr, 0, 0)) {
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
                break;
            }
            if (!hooks.preTranslate(msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            idle = true;
        }
    }
    // Stays 0 after WM_QUIT, or when the window was destroyed without EndDialog and took its state
    // with it.
    INT_PTR result = 0;
    if (DialogState* state = Find(dialog)) {
        result = quit ? 0 : state->result;
        state->owner = nullptr;
    }
    // Before DestroyWindow, so the owner is enabled again by the time the dialog goes. After
    // EndDialog this is the second End on the same object.
    modal.End();
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    if (quit && !quitPosted)
        PostQuitMessage(quitCode);
    return result;
}

}  // namespace platform::dialogs

BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
    platform::dialogs::DialogState* state = platform::dialogs::Find(hDlg);
    if (!state)
        return FALSE;
    // The loop sees this flag on its next round. A later call replaces the result, but the owner
    // is handed back only once, since its pointer is cleared below.
    state->ended = true;
    state->result = nResult;
    // As Windows does: the owner works again and has the activation back
    // before the dialog hides, so that no other window takes it meanwhile.
    if (platform::ModalOwner* owner = std::exchange(state->owner, nullptr))
        owner->End();
    ShowWindow(hDlg, SW_HIDE);
    PostMessageW(hDlg, WM_NULL, 0, 0);  // wakes the modal loop
    return TRUE;
}
