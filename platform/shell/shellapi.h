// The shell's calls for starting documents and programs, dropped files and the
// recent-documents list.
//
// Here the desktop is a freedesktop one: documents, folders and addresses go
// to xdg-open, programs start from an argument vector (never through a shell),
// and the "default program" of a type is the one the desktop's MIME
// associations name.
#pragma once

#include "platform/user/handles.h"
#include "platform/user/window.h"
#include "platform/win32/types.h"

// SHELLEXECUTEINFOW fMask.
constexpr ULONG SEE_MASK_DEFAULT = 0x00000000;
constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
constexpr ULONG SEE_MASK_NOASYNC = 0x00000100;
constexpr ULONG SEE_MASK_FLAG_DDEWAIT = 0x00000100;
constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;
constexpr ULONG SEE_MASK_UNICODE = 0x00004000;
constexpr ULONG SEE_MASK_NO_CONSOLE = 0x00008000;

// The shell's failure codes, returned as hInstApp (values up to 32).
constexpr INT_PTR SE_ERR_FNF = 2;
constexpr INT_PTR SE_ERR_PNF = 3;
constexpr INT_PTR SE_ERR_ACCESSDENIED = 5;
constexpr INT_PTR SE_ERR_OOM = 8;
constexpr INT_PTR SE_ERR_SHARE = 26;
constexpr INT_PTR SE_ERR_ASSOCINCOMPLETE = 27;
constexpr INT_PTR SE_ERR_DDETIMEOUT = 28;
constexpr INT_PTR SE_ERR_DDEFAIL = 29;
constexpr INT_PTR SE_ERR_DDEBUSY = 30;
constexpr INT_PTR SE_ERR_NOASSOC = 31;
constexpr INT_PTR SE_ERR_DLLNOTFOUND = 32;

struct SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    union {
        HANDLE hIcon;
        HANDLE hMonitor;
    };
    HANDLE hProcess;
};
using LPSHELLEXECUTEINFOW = SHELLEXECUTEINFOW*;

// Verbs: "open" (or none) and "runas". "open" hands a document, a folder or an
// address (a URL with a scheme, "mailto:" included) to xdg-open as one
// absolute path or URL; an executable file (ELF or "#!") is started with
// lpParameters split by the Windows command-line rules, in lpDirectory.
// "runas" fails as a refused elevation (ERROR_CANCELLED). A missing file gives
// ERROR_FILE_NOT_FOUND (SE_ERR_FNF), no handler ERROR_NO_ASSOCIATION
// (SE_ERR_NOASSOC). With SEE_MASK_NOCLOSEPROCESS, hProcess is the started
// program's process; a document's handler is not waited for, and hProcess
// stays null for it. nShow is not passed on: the desktop places windows.
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* pExecInfo);

// The program that opens lpFile (lpDirectory: the folder a relative name is
// taken in): the desktop's default application for the file's type, as a full
// path in lpResult (MAX_PATH characters). Returns a value above 32 on success,
// SE_ERR_FNF for a missing file, SE_ERR_NOASSOC when the type has no program.
HINSTANCE FindExecutableW(LPCWSTR lpFile, LPCWSTR lpDirectory, LPWSTR lpResult);

// Dropped files. A window that accepts them (DragAcceptFiles) gets
// WM_DROPFILES for a drop of local files (file: URLs; other URLs in a drop
// are left out), wParam an HDROP in the documented DROPFILES layout that the
// receiver frees with DragFinish.
void DragAcceptFiles(HWND hWnd, BOOL fAccept);
// iFile 0xFFFFFFFF: the number of files. lpszFile null: the length of file
// iFile in characters, without the terminator. Otherwise copies at most cch - 1
// characters and a terminator, and returns the characters copied.
UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch);
BOOL DragQueryPoint(HDROP hDrop, POINT* ppt);
void DragFinish(HDROP hDrop);

// The documented header of an HDROP's memory block; the file names follow at
// pFiles, each ended by a zero, the list by another zero.
struct DROPFILES {
    DWORD pFiles;  // byte offset of the file list from the start of the block
    POINT pt;      // the drop point, client coordinates of the target
    BOOL fNC;      // dropped on the non-client area
    BOOL fWide;    // names are wide characters
};

// SHAddToRecentDocs uFlags.
constexpr UINT SHARD_PIDL = 0x00000001;
constexpr UINT SHARD_PATHA = 0x00000002;
constexpr UINT SHARD_PATHW = 0x00000003;

// Adds a file to the desktop's recently-used list
// ($XDG_DATA_HOME/recently-used.xbel). A list that cannot be read is left as
// it is; a null pv does nothing (there is no list to clear here).
void SHAddToRecentDocs(UINT uFlags, LPCVOID pv);

inline BOOL ShellExecuteEx(SHELLEXECUTEINFOW* info) { return ShellExecuteExW(info); }
inline UINT DragQueryFile(HDROP h, UINT i, LPWSTR s, UINT n) { return DragQueryFileW(h, i, s, n); }
using SHELLEXECUTEINFO = SHELLEXECUTEINFOW;
using LPSHELLEXECUTEINFO = LPSHELLEXECUTEINFOW;
