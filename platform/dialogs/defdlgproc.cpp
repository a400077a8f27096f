// The dialog class's window procedure: the dialog procedure first, then the
// dialog's own defaults.
#include "platform/dialogs/internal/dialogstate.h"

#include "platform/gdi/wingdi.h"
#include "platform/controls/commctrl.h"
#include "platform/user/winuser.h"

namespace platform::dialogs {
namespace {

// Messages whose answer is the dialog procedure's own return value rather than DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
    // These answers are values in themselves, such as a brush handle or a comparison result;
    // DWLP_MSGRESULT, cleared before the call, would lose them.
    switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        return true;
    default:
        return false;
    }
}

bool IsPushButton(HWND control) {
    // Asks the control for its dialog codes instead of checking its class, so any class that
    // answers like a push button counts; null gives false.
    return control && (SendMessageW(control, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
}

// Gives the default-button look to the button with the id and takes it from the others.
void ShowDefault(HWND dialog, int defaultId, HWND focusedPush) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const LRESULT code = SendMessageW(child, WM_GETDLGCODE, 0, 0);
        if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            continue;
        // A focused push button takes the look ahead of the stored id. With default 1 and the
        // focus on button 2, button 2 shows it; when the focus moves to an edit, button 1 gets it
        // back.
        const bool isDefault = focusedPush ? child == focusedPush : GetDlgCtrlID(child) == defaultId;
        const bool shown = (code & DLGC_DEFPUSHBUTTON) != 0;
        if (isDefault != shown)
            SendMessageW(child, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

void RestoreFocus(HWND dialog, DialogState& state) {
    // The saved control may have been destroyed or moved to another parent, so it is checked
    // before use; otherwise the first tab stop serves.
    HWND target = state.savedFocus && IsWindow(state.savedFocus) && IsChild(dialog, state.savedFocus)
                      ? state.savedFocus
                      : GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (target)
        FocusControl(dialog, target);
}

LRESULT DialogDefault(HWND dialog, DialogState* state, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE: {
        // Closing is cancelling, unless the Cancel button is there and disabled.
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        // Only the command is sent; the window is not destroyed here, so the dialog procedure
        // decides what cancelling does. With no Cancel button, lParam is 0.
        if (!cancel || IsWindowEnabled(cancel))
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(dialog, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
        return TRUE;
    }
    case WM_ACTIVATE:
        if (!state)
            break;
        // Leaving remembers the focused control; coming back restores it only if the focus is not
        // already inside the dialog.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(dialog, focus))
                state->savedFocus = focus;
        } else if (HWND focus = GetFocus(); !focus || !IsChild(dialog, focus)) {
            RestoreFocus(dialog, *state);
        }
        return 0;
    case WM_SETFOCUS:
        if (state)
            RestoreFocus(dialog, *state);
        return 0;
    case WM_NEXTDLGCTL: {
        // A nonzero low word in lParam means wParam is the control itself; otherwise wParam is a
        // direction, nonzero for the previous tab stop.
        HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                     : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        if (target)
            FocusControl(dialog, target);
        return 0;
    }
    case DM_GETDEFID:
        if (state && state->defaultId)
            return MAKELRESULT(static_cast<unsigned>(state->defaultId), DC_HASDEFID);
        return 0;
    case DM_SETDEFID:
        if (state) {
            state->defaultId = static_cast<int>(wParam);
            // No focused button is passed, so the new default shows at once even while another
            // push button has the focus.
            ShowDefault(dialog, state->defaultId, nullptr);
        }
        return TRUE;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state ? state->font : nullptr);
    case WM_SETFONT:
        // Receiving the font already held changes nothing, which keeps ownership when creation
        // sends its own font. A different one belongs to its sender and is not deleted here.
        if (state && reinterpret_cast<HFONT>(wParam) != state->font) {
            if (state->ownsFont && state->font)
                DeleteObject(state->font);
            state->font = reinterpret_cast<HFONT>(wParam);
            state->ownsFont = false;
        }
        return 0;
    case WM_NCDESTROY: {
        // The state is dropped only after default processing, since this is the last message the
        // window receives.
        LRESULT result = DefWindowProcW(dialog, message, wParam, lParam);
        Forget(dialog);
        return result;
    }
    default:
        break;
    }
    return DefWindowProcW(dialog, message, wParam, lParam);
}

}  // namespace

void FocusControl(HWND dialog, HWND control) {
    SetFocus(control);
    // Controls that report DLGC_HASSETSEL, such as edits, get their whole text selected, so typing
    // replaces it.
    if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageW(control, EM_SETSEL, 0, -1);
    if (DialogState* state = Find(dialog))
        ShowDefault(dialog, state->defaultId, IsPushButton(control) ? control : nullptr);
}

}  // namespace platform::dialogs

using namespace platform::dialogs;

LRESULT CALLBACK DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
    AdoptIfCreating(hDlg);
    DialogState* state = Find(hDlg);
    if (auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC))) {
        // Cleared each time, so a procedure that returns TRUE without setting a result answers 0,
        // not a value left from an earlier message.
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
        INT_PTR handled = proc(hDlg, Msg, wParam, lParam);
        if (handled)
            return AnswersDirectly(Msg) ? handled : GetWindowLongPtrW(hDlg, DWLP_MSGRESULT);
        // Zero is itself the answer here: it tells CreateFromTemplate to leave the focus alone.
        if (Msg == WM_INITDIALOG)
            return FALSE;
        if (!IsWindow(hDlg))
            return 0;
        // The procedure can change the dialog's state while it runs, so the pointer fetched before
        // the call is looked up again.
        state = Find(hDlg);
    }
    return DialogDefault(hDlg, state, Msg, wParam, lParam);
}
