// The folders the program remembers per kind of file: the configured folder
// (from the folder settings) and the folder last used in a file dialog, and
// the filter of the file dialogs built from the document templates. The
// tables belong to the user-interface thread. Folders end with '/'.
#pragma once

#include "platform/mfc/afx.h"

class CWinApp;

enum FolderKind : int {
    FOLDER_TRACES = 0,     // configured as "TracePath"
    FOLDER_TEMPLATES = 1,  // "TemplatePath"
    FOLDER_SCRIPTS = 2,    // "ScriptPath"
    FOLDER_MISC = 3,       // "MiscPath": settings files and the like
};
constexpr int kFolderKinds = 4;

// Kinds outside the four are ignored by the setters and give empty texts.
CString GetDefaultFolder(FolderKind kind);
// Stores the whole path with a '/' appended when it has none (an empty path
// stays empty).
void SetDefaultFolder(FolderKind kind, LPCWSTR path);
// The last folder; while it is empty, the configured folder is copied into it
// first, so it keeps that value even when the configured folder changes.
CString GetLastFolder(FolderKind kind);
// Stores the path with a trailing '/'.
void SetLastFolder(FolderKind kind, LPCWSTR path);

// The user's documents folder as the shell names it, without a trailing '/';
// empty when the shell names none.
CString GetDocumentsFolder();
// The program's folder (named as the program, text 100) in the user's data
// folder, made where missing, with a trailing '/': where the program keeps
// what no folder of the user's choice takes. Empty when none can be had.
CString GetProgramDataFolder();

// The dialog filter of the application's document templates, in the class
// library's form ("name|*.ext|" per template), and the first template's
// extension without its '.' as the default extension. Both are emptied first;
// no application gives empty texts.
void GetDocTemplateFilter(CWinApp* application, CString& filter, CString& defaultExtension);
