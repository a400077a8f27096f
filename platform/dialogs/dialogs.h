// The dialog manager: dialogs made from templates in either binary form,
// modal (DialogBox*) or modeless (CreateDialog*), their default window
// procedure and their keyboard interface.
#pragma once

#include "platform/user/dialogstyles.h"
#include "platform/user/window.h"
#include "platform/win32/resource.h"

using DLGPROC = INT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

// The header of a template in the classic form; the extended form
// (DLGTEMPLATEEX) is told apart by its first two words, 1 and 0xFFFF. A
// template pointer is read as far as the template reaches.
#pragma pack(push, 2)
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
};
#pragma pack(pop)
using LPDLGTEMPLATEW = DLGTEMPLATE*;
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;
using LPCDLGTEMPLATE = LPCDLGTEMPLATEW;

// The dialog class's window bytes: what the dialog procedure leaves as a
// message's result, the dialog procedure, and one value for the program.
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = DWLP_MSGRESULT + static_cast<int>(sizeof(LRESULT));
constexpr int DWLP_USER = DWLP_DLGPROC + static_cast<int>(sizeof(DLGPROC));
constexpr int DLGWINDOWEXTRA = 30;
// The class of dialogs whose template names none.
#define WC_DIALOG L"#32770"

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr UINT DM_REPOSITION = WM_USER + 2;
constexpr WORD DC_HASDEFID = 0x534B;  // the high word of DM_GETDEFID's answer

// Creates a dialog from a template: the dialog font (DS_SETFONT) sets the
// dialog units, the controls are made by ordinal or class name and get the
// font, WM_INITDIALOG goes to the dialog (wParam: the first tab stop, which
// gets the focus when the answer is non-zero) and a WS_VISIBLE dialog is
// shown afterwards. Null when the dialog or a control could not be made
// (DS_NOFAILCREATE keeps the dialog without the control).
HWND CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam);
// The same from a dialog resource (RT_DIALOG) of the module.
HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
// Runs a dialog modally: its owner (the top-level window of hWndParent) is
// disabled until the dialog ends, however it ends, and hears WM_ENTERIDLE
// while the queue is idle (not with DS_NOIDLEMSG). Returns EndDialog's
// result, or -1 when the dialog could not be made. A WM_QUIT ends the
// dialog and is posted again. Where nobody can answer (a test's answerer,
// or offscreen) the dialog is answered once initialised (dialoganswer.h).
INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam);
INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
// Ends a modal dialog with the result (its loop returns it) and hides it; a
// modeless dialog is only hidden.
BOOL EndDialog(HWND hDlg, INT_PTR nResult);

// The dialog class's procedure: the dialog procedure first (its TRUE takes
// DWLP_MSGRESULT as the result, or its own answer for WM_INITDIALOG and the
// WM_CTLCOLOR* messages), then the dialog's defaults: WM_CLOSE as IDCANCEL,
// the face-coloured background, focus kept across activation, DM_GETDEFID,
// DM_SETDEFID, WM_NEXTDLGCTL, WM_GETFONT.
LRESULT CALLBACK DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);

// Handles a message for a dialog, or any window whose children are
// controls: Tab and Shift+Tab move through the tab stops, arrows through a
// group (clicking an automatic radio button), Enter presses the focused push
// button or the default one (IDOK when there is none), Escape sends
// WM_COMMAND IDCANCEL with lParam 0, a mnemonic (Alt+letter, or the letter
// where the control takes no characters) focuses or presses its control.
// A key the focused control asks for with WM_GETDLGCODE goes to it. Every
// other message of the window or its children is dispatched. FALSE for
// messages of other windows.
BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg);

// The next (or previous) visible, enabled WS_TABSTOP control after hCtl,
// round the dialog; children with WS_EX_CONTROLPARENT count by their controls.
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
// The next (or previous) visible, enabled control of hCtl's group, which
// runs from a WS_GROUP control to the next one.
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);

// Dialog units of the dialog's font to pixels.
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);
// The base units of dialogs without a font of their own: width in the low word, height in the high.
LONG GetDialogBaseUnits();

BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
// The control's text as a number; *lpTranslated says whether it was one
// (leading and trailing blanks allowed, within the range of the sign).
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);

// --- The names without the W suffix ----------------------------------------
inline HWND CreateDialogIndirectParam(HINSTANCE i, LPCDLGTEMPLATEW t, HWND p, DLGPROC f, LPARAM l) {
    return CreateDialogIndirectParamW(i, t, p, f, l);
}
inline HWND CreateDialogParam(HINSTANCE i, LPCWSTR n, HWND p, DLGPROC f, LPARAM l) {
    return CreateDialogParamW(i, n, p, f, l);
}
inline INT_PTR DialogBoxIndirectParam(HINSTANCE i, LPCDLGTEMPLATEW t, HWND p, DLGPROC f, LPARAM l) {
    return DialogBoxIndirectParamW(i, t, p, f, l);
}
inline INT_PTR DialogBoxParam(HINSTANCE i, LPCWSTR n, HWND p, DLGPROC f, LPARAM l) {
    return DialogBoxParamW(i, n, p, f, l);
}
inline LRESULT DefDlgProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefDlgProcW(h, m, w, l); }
inline BOOL IsDialogMessage(HWND h, LPMSG m) { return IsDialogMessageW(h, m); }
inline BOOL SetDlgItemText(HWND h, int id, LPCWSTR s) { return SetDlgItemTextW(h, id, s); }
inline UINT GetDlgItemText(HWND h, int id, LPWSTR s, int n) { return GetDlgItemTextW(h, id, s, n); }
inline LRESULT SendDlgItemMessage(HWND h, int id, UINT m, WPARAM w, LPARAM l) {
    return SendDlgItemMessageW(h, id, m, w, l);
}
