// Searching a folder for names that match a pattern.
#pragma once

#include "platform/win32/file.h"

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];  // short names do not exist here: always empty
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;
using PWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

// Starts a search for the entries of a folder whose names match the last
// component of fileName: '*' stands for any run of characters, '?' for one, and
// "*.*" for every name. Names compare case-sensitively, as the file system does;
// entries come in byte order of their names, "." and ".." included when the
// pattern matches them. A last component without wildcards finds that one entry.
// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches, or
// ERROR_PATH_NOT_FOUND when the folder does not exist.
HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData);

// The next entry; FALSE with ERROR_NO_MORE_FILES after the last.
BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData);

BOOL FindClose(HANDLE findFile);
