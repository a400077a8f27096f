// Starting files through the shell, showing a file in the file manager, the
// administrator test and the texts of system error codes.
#pragma once

#include "platform/mfc/afx.h"
#include "platform/user/handles.h"

// Starts a file through the shell with the verb "open", or "runas" when
// elevation is asked for and the user is no administrator, showing the wait
// cursor meanwhile. With exitCode, waits for the started program to end and
// stores its exit code (-1 when it cannot be read). A failure is shown to the
// user in an error box owned by parent, captioned with caption or else the
// application's title; the result is false then.
bool ExecuteShellCommand(HWND parent, LPCWSTR caption, LPCWSTR file, int show, LPCWSTR directory,
                         LPCWSTR parameters, bool elevate, int* exitCode);

// Opens the file manager on the file's folder with the file selected; false
// when the path names nothing.
bool ShowInExplorer(LPCWSTR path);

// Whether the user is a member of the built-in Administrators group.
bool IsUserAdmin();

// The system's text of an error code; codes it does not know give "Unknown
// error code (0x%08X)" (string-table text 10003) with the code.
CString GetSystemErrorText(DWORD code);
