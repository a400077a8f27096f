// Message boxes. A person gets a real message box; a test installs an
// answer handler, which answers and records every box so that none blocks.
#pragma once

#include "platform/user/handles.h"

#include <functional>
#include <string>

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFBUTTON4 = 0x00000300;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_HELP = 0x00004000;
constexpr UINT MB_NOFOCUS = 0x00008000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;
constexpr UINT MB_RIGHT = 0x00080000;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_MODEMASK = 0x00003000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// Shows a modal message box owned by hWnd (disabled meanwhile) and returns
// the button chosen. The calling thread's windows keep receiving their
// messages while the box is open. A null caption is "Error".
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
inline int MessageBox(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
    return MessageBoxW(hWnd, lpText, lpCaption, uType);
}

namespace platform {

// What a message box would have shown.
struct MessageBoxRequest {
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT type;
    // A modal dialog or property sheet being answered instead (its caption
    // above, no text): its controls are live, so the answerer may drive them
    // before it returns the ID* of the button to press (0: none, the dialog
    // ends itself or is cancelled once it idles with nothing to do). Null for
    // a message box.
    HWND dialog = nullptr;
};

// Answers a message box instead of a person: returns an ID* result.
using MessageBoxAnswerer = std::function<int(const MessageBoxRequest&)>;

// Installs the answerer for message boxes of the calling thread (empty:
// none) and returns the previous one. Without any answerer a box under the
// offscreen platform, where no person can answer, takes its default button.
MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer);
// The same for every thread that has no answerer of its own.
MessageBoxAnswerer SetProcessMessageBoxAnswerer(MessageBoxAnswerer answerer);

// The answerer for the calling thread: its own, else the process's; empty
// when there is none.
MessageBoxAnswerer CurrentMessageBoxAnswerer();
// Whether a person can answer a modal window: not offscreen, nor without a desktop.
bool PersonCanAnswer();

// The button a box of this type takes by default (MB_DEFBUTTON*).
int DefaultMessageBoxAnswer(UINT type);

}  // namespace platform
