// The dialog manager's keyboard interface: tab stops, groups, the default
// button, Escape and mnemonics.
#include "platform/dialogs/internal/dialogstate.h"

#include "platform/controls/commctrl.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <cwctype>
#include <string>

namespace platform::dialogs {
namespace {

// Turns keyboard messages into focus moves and button clicks. IsDialogMessageW asks the message's
// target through WM_GETDLGCODE which keys it wants for itself, and hands the others to the code
// for Tab, arrows, Enter, Escape or mnemonics. Tab, group and mnemonic searches run on the flat
// list from ControlsInOrder, built anew for each search, so window order decides where the focus
// goes. That list also holds hidden and disabled controls, which the searches skip.
DWORD StyleOf(HWND w) { return static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE)); }

bool Reachable(HWND control) { return IsWindowVisible(control) && IsWindowEnabled(control); }

// Walks depth first. A control parent never appears in the list itself; its children take its
// place, so A, page{B, C}, D gives A, B, C, D. A hidden or disabled one drops out with all its
// children.
void Collect(HWND parent, std::vector<HWND>& out) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
            if (Reachable(child))
                Collect(child, out);
        } else {
            out.push_back(child);
        }
    }
}

// The index of a control in the list, or of the list entry that contains it; -1 when none.
int IndexOf(const std::vector<HWND>& controls, HWND control) {
    // The focus may sit in a window inside a listed control, such as the edit of a combo box, so
    // the search climbs until a listed ancestor turns up.
    for (HWND w = control; w; w = GetParent(w)) {
        auto it = std::find(controls.begin(), controls.end(), w);
        if (it != controls.end())
            return static_cast<int>(it - controls.begin());
        // For a window that is not a child, GetParent can return its owner, and the climb would
        // leave the dialog.
        if (!(StyleOf(w) & WS_CHILD))
            break;
    }
    return -1;
}

HWND DefaultButton(HWND dialog, int* id) {
    const LRESULT answer = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    *id = HIWORD(static_cast<DWORD>(answer)) == DC_HASDEFID ? LOWORD(static_cast<DWORD>(answer)) : IDOK;
    return GetDlgItem(dialog, *id);
}

void PressEnter(HWND dialog, HWND focus) {
    // A push button reports one of these two codes, depending on whether it is the default at the
    // moment. A disabled one swallows Enter instead of passing it to the default button.
    if (focus && (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        if (IsWindowEnabled(focus))
            SendMessageW(focus, BM_CLICK, 0, 0);
        return;
    }
    int id = IDOK;
    HWND button = DefaultButton(dialog, &id);
    if (button && !IsWindowEnabled(button))
        return;  // a disabled default button is not pressed
    // The command goes out even when no control has this id, with a null handle, so a dialog
    // without an OK button still receives IDOK.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<UINT>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void MoveInGroup(HWND dialog, HWND focus, bool backwards) {
    HWND next = GetNextDlgGroupItem(dialog, focus, backwards);
    if (!next || next == focus)
        return;
    FocusControl(dialog, next);
    const LRESULT code = SendMessageW(next, WM_GETDLGCODE, 0, 0);
    // Only automatic radio buttons are clicked, so the selection follows the arrows; other
    // controls just get the focus.
    if ((code & DLGC_RADIOBUTTON) && (StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
        SendMessageW(next, BM_CLICK, 0, 0);
}

// The mnemonic of a control's text: the character after a single '&'.
wchar_t MnemonicOf(HWND control) {
    wchar_t text[256] = {};
    GetWindowTextW(control, text, 256);
    for (int i = 0; text[i] && text[i + 1]; ++i) {
        if (text[i] != L'&')
            continue;
        if (text[i + 1] != L'&')
            return static_cast<wchar_t>(std::towlower(text[i + 1]));
        // "&&" stands for a literal ampersand, so both are skipped: "A && &B" yields 'b'.
        ++i;
    }
    return 0;
}

bool Mnemonic(HWND dialog, wchar_t key) {
    key = static_cast<wchar_t>(std::towlower(key));
    std::vector<HWND> controls = ControlsInOrder(dialog);
    if (controls.empty())
        return false;
    const int start = IndexOf(controls, GetFocus());
    const int n = static_cast<int>(controls.size());
    for (int step = 1; step <= n; ++step) {
        // Starts after the focus and ends on it, so controls sharing a mnemonic take turns. With n
        // = 4 and start = 2 the order is 3, 0, 1, 2; a start of -1 begins at 0.
        HWND control = controls[static_cast<std::size_t>((start + step + n) % n)];
        if (!Reachable(control) || MnemonicOf(control) != key)
            continue;
        const LRESULT code = SendMessageW(control, WM_GETDLGCODE, 0, 0);
        // With SS_NOPREFIX the ampersand is ordinary text, not a mnemonic mark.
        if ((code & DLGC_STATIC) && (StyleOf(control) & SS_NOPREFIX))
            continue;
        const bool groupBox = (code & DLGC_BUTTON) && (StyleOf(control) & BS_TYPEMASK) == BS_GROUPBOX;
        if ((code & DLGC_STATIC) || groupBox) {
            // A label hands the focus to the control that follows it.
            if (HWND next = GetNextDlgTabItem(dialog, control, FALSE))
                FocusControl(dialog, next);
            return true;
        }
        FocusControl(dialog, control);
        if (code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON))
            SendMessageW(control, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

void Dispatch(MSG* msg) {
    TranslateMessage(msg);
    DispatchMessageW(msg);
}

}  // namespace

std::vector<HWND> ControlsInOrder(HWND dialog) {
    std::vector<HWND> controls;
    Collect(dialog, controls);
    return controls;
}

}  // namespace platform::dialogs

using namespace platform::dialogs;

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    std::vector<HWND> controls = ControlsInOrder(hDlg);
    const int n = static_cast<int>(controls.size());
    if (n == 0)
        return nullptr;
    int at = hCtl ? IndexOf(controls, hCtl) : -1;
    if (at < 0)
        at = bPrevious ? 0 : n - 1;  // so that the first step lands on the first (or last) control
    for (int step = 1; step <= n; ++step) {
        // Adding n after the first modulo keeps a backward step in range: n = 5, at = 0, step 1
        // gives -1, then 4. The last step returns to the starting control.
        HWND c = controls[static_cast<std::size_t>(((bPrevious ? at - step : at + step) % n + n) % n)];
        if (Reachable(c) && (StyleOf(c) & WS_TABSTOP))
            return c;
    }
    return hCtl;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    std::vector<HWND> controls = ControlsInOrder(hDlg);
    const int at = IndexOf(controls, hCtl);
    if (at < 0)
        return nullptr;
    // The group: from the nearest WS_GROUP control at or before hCtl to the next one.
    int first = at;
    while (first > 0 && !(StyleOf(controls[static_cast<std::size_t>(first)]) & WS_GROUP))
        --first;
    int end = at + 1;
    while (end < static_cast<int>(controls.size()) && !(StyleOf(controls[static_cast<std::size_t>(end)]) & WS_GROUP))
        ++end;
    // With WS_GROUP on controls 2 and 5 and hCtl at 4, first is 2 and end is 5. One step forward
    // wraps to 2, one step back gives 3.
    const int n = end - first;
    for (int step = 1; step < n; ++step) {
        int offset = ((at - first + (bPrevious ? -step : step)) % n + n) % n;
        HWND c = controls[static_cast<std::size_t>(first + offset)];
        if (Reachable(c))
            return c;
    }
    return hCtl;
}

// TRUE means that the message has been handled or dispatched, so the caller must not dispatch it
// again.
BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg) {
    if (!hDlg || !lpMsg || !lpMsg->hwnd || (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd)))
        return FALSE;
    MSG& msg = *lpMsg;
    // Alt combinations arrive as WM_SYSKEYDOWN and pass through here; translating them yields the
    // WM_SYSCHAR that is checked for mnemonics below.
    if (msg.message != WM_KEYDOWN && msg.message != WM_CHAR && msg.message != WM_SYSCHAR) {
        Dispatch(lpMsg);
        return TRUE;
    }
    const LRESULT code = SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(lpMsg));
    if (code & DLGC_WANTMESSAGE) {
        Dispatch(lpMsg);
        return TRUE;
    }
    HWND focus = GetFocus();
    if (msg.message == WM_KEYDOWN) {
        switch (msg.wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB)
                break;
            if (HWND next = GetNextDlgTabItem(hDlg, focus, GetKeyState(VK_SHIFT) < 0))
                FocusControl(hDlg, next);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (code & DLGC_WANTARROWS)
                break;
            if (focus && IsChild(hDlg, focus))
                MoveInGroup(hDlg, focus, msg.wParam == VK_LEFT || msg.wParam == VK_UP);
            return TRUE;
        case VK_RETURN:
            PressEnter(hDlg, focus && IsChild(hDlg, focus) ? focus : nullptr);
            return TRUE;
        case VK_ESCAPE:
            SendMessageW(hDlg, WM_COMMAND, IDCANCEL, 0);
            return TRUE;
        default:
            break;
        }
        Dispatch(lpMsg);
        return TRUE;
    }
    // A control that takes characters keeps plain typing, but Alt with a letter still searches the
    // mnemonics.
    const bool takesChars = msg.message == WM_CHAR && (code & DLGC_WANTCHARS);
    if (!takesChars && msg.wParam > L' ' && Mnemonic(hDlg, static_cast<wchar_t>(msg.wParam)))
        return TRUE;
    Dispatch(lpMsg);
    return TRUE;
}
