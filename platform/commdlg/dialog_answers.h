// Answering the common dialogs instead of a person. A test installs an
// answerer for the calling thread; the dialog calls it once it is set up,
// the answerer reads what the dialog shows, sets its choice and returns true
// for OK or false for Cancel. The dialog then applies its rules to the
// choice as it would to a person's (files that must exist, overwriting), so
// a choice the dialog would refuse ends it as cancelled.
// Without an answerer under the offscreen platform, where no person can
// answer, every dialog is cancelled and says so on standard error.
#pragma once

#include "platform/user/handles.h"
#include "platform/win32/types.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One entry of a file dialog's filter list.
struct FileFilter {
    std::wstring name;
    std::vector<std::wstring> patterns;  // "*.orv", "*.*"

    // Whether the dialog lists a file of this name under the filter: the
    // patterns' '*' and '?' match without regard to case, and "*.*" (or "*")
    // matches every name.
    bool Matches(std::wstring_view fileName) const;
};

// A file dialog as set up from OPENFILENAMEW.
struct FileDialogRequest {
    HWND owner = nullptr;
    bool save = false;  // GetSaveFileNameW
    DWORD flags = 0;    // OFN_*
    std::wstring title;
    std::wstring folder;    // the folder shown
    std::wstring fileName;  // the name field
    std::wstring defaultExtension;
    std::vector<FileFilter> filters;
    DWORD filterIndex = 0;  // the filter shown, from 1; 0 when there is none

    // The answer: the chosen files' full paths, and filterIndex the filter
    // shown when the dialog ended. A name without a folder is taken in
    // `folder`.
    std::vector<std::wstring> files;
};
using FileDialogAnswerer = std::function<bool(FileDialogRequest&)>;

// The colour dialog as set up from CHOOSECOLORW.
struct ColorDialogRequest {
    HWND owner = nullptr;
    DWORD flags = 0;      // CC_*
    COLORREF color = 0;   // the selected colour (0x00BBGGRR); the answer when OK
    std::array<COLORREF, 16> customColors{};  // kept however the dialog ends
};
using ColorDialogAnswerer = std::function<bool(ColorDialogRequest&)>;

// The folder picker once its callback has heard BFFM_INITIALIZED.
struct FolderDialogRequest {
    HWND dialog = nullptr;  // the picker's window: BFFM_SETSELECTIONW goes there
    HWND owner = nullptr;
    UINT flags = 0;  // BIF_*
    std::wstring title;
    std::wstring selection;  // the selected folder's path; empty: none

    // Selects a folder as a person's click does: the callback hears
    // BFFM_SELCHANGED. OK answers the selection.
    void Select(const std::wstring& folder) const;
};
using FolderDialogAnswerer = std::function<bool(FolderDialogRequest&)>;

// Each installs the answerer for the calling thread (empty: none) and
// returns the previous one.
FileDialogAnswerer SetFileDialogAnswerer(FileDialogAnswerer answerer);
ColorDialogAnswerer SetColorDialogAnswerer(ColorDialogAnswerer answerer);
FolderDialogAnswerer SetFolderDialogAnswerer(FolderDialogAnswerer answerer);

}  // namespace platform
