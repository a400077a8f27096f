// Paths of the process: full and long forms, the temporary folder and the
// current folder. Paths are POSIX paths: '/' separates, there are no drives.
// Functions that fill a buffer return the length without the terminating zero,
// or, when the buffer is too small, the size it needs including the zero (and
// leave it untouched); 0 with the last error on failure.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

#include <string>

// The absolute form of a path: relative to the current folder, with "." and ".."
// resolved and repeated '/' merged, by the text alone (links are not followed,
// the file need not exist). A trailing '/' stays. filePart (may be null) points
// at the last component in the buffer, or is null when the path ends with '/'.
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart);

// The long form, which is the path itself; the file must exist.
DWORD GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD bufferLength);

// The temporary folder, always with a trailing '/': $TMPDIR when set, else
// the user's own (platform::PrivateTempFolder), else /tmp.
DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);
BOOL SetCurrentDirectoryW(LPCWSTR pathName);

namespace platform {

// What GetTempPathW names, as text.
std::wstring TempFolder();

// The user's own temporary folder, with a trailing '/': "orvalen" in
// $XDG_RUNTIME_DIR, else in $XDG_CACHE_HOME (else ~/.cache, made 0700 when
// missing), the first that MakePrivateFolder accepts. When neither will do
// (a home another user may change), a folder of the session's own,
// "orvalen-<uid>-XXXXXX" in $TMPDIR (else /tmp), shared by the user's
// processes, which the log is told of; empty when not even that can be had.
// Windows gives every user a temporary folder of their own; /tmp is every
// user's, where another may have put a link, file or FIFO at any name first.
std::wstring PrivateTempFolder();

// The session's folder when it was PrivateTempFolder's last answer, for
// telling the user; empty otherwise.
std::string SessionPrivateFolder();

// Makes the folder (UTF-8, mode 0700) when it is missing and tells whether it
// is the user's own that nobody else may enter: a folder of the user's, not a
// link, on a real path no other user can change (see CheckedFolder), closed
// to its group and others (a folder of the user's that is not, is made so).
bool MakePrivateFolder(const std::string& folder);

// The folder that holds a path's last component (trailing '/' ignored), by
// the text alone: "." for a name without one, "/" for the root and what is
// in it.
std::string FolderOf(const std::string& path);

}  // namespace platform
