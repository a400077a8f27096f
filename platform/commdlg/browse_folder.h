// The shell's folder picker: SHBrowseForFolderW with its selection callback.
// A person gets Qt's folder dialog; a test answers it (dialog_answers.h).
#pragma once

#include "platform/shell/shlobj.h"
#include "platform/user/messages.h"

// The picker calls this back with BFFM_INITIALIZED (lParam 0) once it is set
// up and BFFM_SELCHANGED (lParam: the selected folder's item list, valid
// during the call) whenever the selection changes; lpData is
// BROWSEINFOW::lParam. It returns 0.
using BFFCALLBACK = int (*)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

struct BROWSEINFOW {
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot;  // not used: every folder can be chosen
    LPWSTR pszDisplayName;        // out: the chosen folder's name, MAX_PATH characters
    LPCWSTR lpszTitle;
    UINT ulFlags;  // BIF_*
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};
using LPBROWSEINFOW = BROWSEINFOW*;
using BROWSEINFO = BROWSEINFOW;
using LPBROWSEINFO = LPBROWSEINFOW;

constexpr UINT BIF_RETURNONLYFSDIRS = 0x00000001;
constexpr UINT BIF_DONTGOBELOWDOMAIN = 0x00000002;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x00000040;

// Messages to the callback.
constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
// Messages to the picker: selects a folder, given by its path (wParam TRUE)
// or its item list (wParam FALSE).
constexpr UINT BFFM_SETSELECTIONW = WM_USER + 103;
constexpr UINT BFFM_SETSELECTION = BFFM_SETSELECTIONW;

// Shows the picker modally (the owner disabled meanwhile). Returns the chosen
// folder's item list (free it with CoTaskMemFree or ILFree), or null when the
// user cancelled or the chosen name does not fit pszDisplayName.
PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi);
inline PIDLIST_ABSOLUTE SHBrowseForFolder(LPBROWSEINFOW lpbi) { return SHBrowseForFolderW(lpbi); }
