// Change notifications of a folder: a waitable handle that becomes signalled
// when something the filter names changes in the folder. Here they stand on
// inotify; a watcher thread of the layer turns the folder's events into the
// handle's signal.
#pragma once

#include "platform/win32/handles.h"
#include "platform/win32/types.h"

constexpr DWORD FILE_NOTIFY_CHANGE_FILE_NAME = 0x00000001;
constexpr DWORD FILE_NOTIFY_CHANGE_DIR_NAME = 0x00000002;
constexpr DWORD FILE_NOTIFY_CHANGE_ATTRIBUTES = 0x00000004;
constexpr DWORD FILE_NOTIFY_CHANGE_SIZE = 0x00000008;
constexpr DWORD FILE_NOTIFY_CHANGE_LAST_WRITE = 0x00000010;

// Watches one folder (sub-folders are not watched: bWatchSubtree TRUE fails
// with ERROR_NOT_SUPPORTED). Name changes are files or folders created,
// deleted or renamed in it; the folder itself deleted or renamed signals the
// handle too, as a change of every name in it. INVALID_HANDLE_VALUE with the
// last error set for a missing folder (as for any missing path), a file that
// is no folder (ERROR_DIRECTORY), or a filter with none of the bits above
// (ERROR_INVALID_PARAMETER). Close the handle with FindCloseChangeNotification.
HANDLE FindFirstChangeNotificationW(LPCWSTR lpPathName, BOOL bWatchSubtree, DWORD dwNotifyFilter);

// Asks for the next change: the handle is reset, or stays signalled when
// further changes came after the one that signalled it.
BOOL FindNextChangeNotification(HANDLE hChangeHandle);

BOOL FindCloseChangeNotification(HANDLE hChangeHandle);

inline HANDLE FindFirstChangeNotification(LPCWSTR p, BOOL s, DWORD f) { return FindFirstChangeNotificationW(p, s, f); }
