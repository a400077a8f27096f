// Paths of the process: full and long forms, the temporary folder and the
// current folder. Paths are POSIX paths: '/' separates, there are no drives.
// Functions that fill a buffer return the length without the terminating zero,
// or, when the buffer is too small, the size it needs including the zero (and
// leave it untouched); 0 with the last error on failure.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

#include <optional>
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

// Whether PrivateTempFolder's last answer came from the session's folder,
// for telling the user: nothing when the user's own folder served; the
// session's folder; or an empty text when not even that could be had.
std::optional<std::string> SessionPrivateFolder();

// What MakePrivateFolder found.
enum class PrivateFolder {
    kOwn,            // the user's alone: found so, made now, or closed to others now
    kPlaceNotFixed,  // another user may change a folder on the way to it: nothing made there
    kNotTheUsers,    // another user's folder, a link or no folder stands at its name
    kUnavailable,    // the system would not make or open it
};

// Makes the folder (UTF-8, mode 0700) when it is missing, only where it
// stays the user's, and tells whether it is the user's own that nobody else
// may enter: a folder of the user's, not a link, whose folder keeps it in
// place (see CheckedFolder), closed to its group and others (a folder of the
// user's that is not, is made so).
PrivateFolder MakePrivateFolder(const std::string& folder);

// Why a folder was passed over, for the log: "another user may change a
// folder on the way to it", ...
std::wstring PassedOverText(PrivateFolder found);

// The folder that holds a path's last component (trailing '/' ignored), by
// the text alone: "." for a name without one, "/" for the root and what is
// in it.
std::string FolderOf(const std::string& path);

}  // namespace platform
