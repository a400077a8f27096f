// The common dialogs for files and colours: GetOpenFileNameW,
// GetSaveFileNameW and ChooseColorW, with their extended error codes.
// A person gets Qt's dialogs; a test answers them (dialog_answers.h).
#pragma once

#include "platform/user/handles.h"
#include "platform/win32/types.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPCCHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// What a file dialog shows and, after OK, what was chosen. Hooks and
// templates are not used here: the dialog is the desktop's.
struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    // Pairs of name and patterns (';' between patterns), each text ending in
    // a zero character, the whole list in two.
    LPCWSTR lpstrFilter;
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    // In and out: the filter shown, counted from 1.
    DWORD nFilterIndex;
    // In: the name to start with. Out: the chosen path; with several chosen
    // files (OFN_ALLOWMULTISELECT) the folder, then each name, each ending in
    // a zero character, the list in two. nMaxFile: its size in characters.
    LPWSTR lpstrFile;
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;  // out: the chosen file's name without its folder
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;  // OFN_*
    WORD nFileOffset;     // out: where the (first) name starts in lpstrFile
    WORD nFileExtension;  // out: where its extension starts (after the '.'), 0 for none
    LPCWSTR lpstrDefExt;  // appended (after a '.') to a name without extension
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
using LPOPENFILENAMEW = OPENFILENAMEW*;
using OPENFILENAME = OPENFILENAMEW;
using LPOPENFILENAME = LPOPENFILENAMEW;

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;   // saving over a file asks first
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;      // no read-only check box (there is none here)
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;  // several files may be opened at once
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;     // the chosen file's folder exists
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;     // the chosen files exist
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_DONTADDTORECENT = 0x02000000;   // chosen files do not join the recent files

// Shows the dialog modally (the owner disabled meanwhile); TRUE for OK, with
// the result in *lpofn. FALSE for Cancel (CommDlgExtendedError 0) and for
// failures: a result that does not fit lpstrFile or lpstrFileTitle is not
// written and gives FNERR_BUFFERTOOSMALL, with the size needed (characters,
// the terminating zeros included) in lpstrFile[0].
BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn);
BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn);
inline BOOL GetOpenFileName(LPOPENFILENAMEW lpofn) { return GetOpenFileNameW(lpofn); }
inline BOOL GetSaveFileName(LPOPENFILENAMEW lpofn) { return GetSaveFileNameW(lpofn); }

// What the colour dialog starts with and, after OK, the chosen colour.
struct CHOOSECOLORW {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;     // in with CC_RGBINIT (else black), out after OK
    COLORREF* lpCustColors;  // 16 custom colours, in and out (also after Cancel)
    DWORD Flags;            // CC_*
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
};
using LPCHOOSECOLORW = CHOOSECOLORW*;
using CHOOSECOLOR = CHOOSECOLORW;
using LPCHOOSECOLOR = LPCHOOSECOLORW;

constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_ANYCOLOR = 0x00000100;

// Shows the colour dialog modally; TRUE for OK. The custom colours the user
// defined are written back however the dialog ends.
BOOL ChooseColorW(LPCHOOSECOLORW lpcc);
inline BOOL ChooseColor(LPCHOOSECOLORW lpcc) { return ChooseColorW(lpcc); }

// Why the calling thread's last common dialog failed; 0 after OK or Cancel.
DWORD CommDlgExtendedError();

constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
