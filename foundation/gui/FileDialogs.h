// The program's file dialogs and folder picker. The file dialogs start in the
// kind's last folder, add an "All Files" filter and remember the folder of
// the chosen file; cancelled or failed dialogs change nothing.
#pragma once

#include "foundation/gui/Folders.h"
#include "platform/user/handles.h"

#include <vector>

class CWnd;

// Opens one file, or several when multi is given (the list then holds every
// chosen path and path the first of them). filter has the class library's
// form ("name|pattern|..."). chosenFilter, when given, receives the chosen
// filter's name and pattern joined by '|'. True when the user confirmed.
bool ShowOpenFileDialog(FolderKind kind, CWnd* parent, LPCWSTR title, LPCWSTR filter, LPCWSTR defaultExtension,
                        CString& path, bool addToRecent, std::vector<CString>* multi = nullptr,
                        CString* chosenFilter = nullptr);

// Saves to one file, asking before overwriting one when overwritePrompt is set.
bool ShowSaveFileDialog(FolderKind kind, CWnd* parent, LPCWSTR title, LPCWSTR filter, LPCWSTR defaultExtension,
                        CString& path, bool addToRecent, bool overwritePrompt);

// The folder picker, starting at folder; the chosen folder replaces it, with
// a trailing '/'. False, with folder unchanged, when nothing was chosen.
bool BrowseForFolder(CWnd* parent, CString& folder);

// The picker's callback: selects the start folder (data: its path) once the
// picker is set up.
int BrowseForFolderCallback(HWND hwnd, UINT message, LPARAM lParam, LPARAM data);
