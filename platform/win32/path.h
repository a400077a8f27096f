// Paths of the process: full and long forms, the temporary folder and the
// current folder. Paths are POSIX paths: '/' separates, there are no drives.
// Functions that fill a buffer return the length without the terminating zero,
// or, when the buffer is too small, the size it needs including the zero (and
// leave it untouched); 0 with the last error on failure.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

// The absolute form of a path: relative to the current folder, with "." and ".."
// resolved and repeated '/' merged, by the text alone (links are not followed,
// the file need not exist). A trailing '/' stays. filePart (may be null) points
// at the last component in the buffer, or is null when the path ends with '/'.
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart);

// The long form, which is the path itself; the file must exist.
DWORD GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD bufferLength);

// $TMPDIR when set, else /tmp, always with a trailing '/'.
DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);
BOOL SetCurrentDirectoryW(LPCWSTR pathName);
