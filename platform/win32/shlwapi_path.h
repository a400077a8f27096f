// The shell's path functions (shlwapi) on the native path syntax: '/' is the
// only separator and the root is a lone leading '/', where Windows has '\',
// drives and UNC names. Buffers hold MAX_PATH characters, as there.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

// Removes the last component of the path and the '/' before it, in place; the
// root keeps its '/' ("/a" gives "/"), a name without '/' becomes empty and a
// path ending with '/' loses only that '/'. TRUE when something was removed.
BOOL PathRemoveFileSpecW(LPWSTR path);

// Writes the path into buffer (MAX_PATH characters) with "." dropped and each
// ".." removing the component before it. The root cannot be removed: ".." at
// the root stays there, and surplus ".." of a relative path are dropped. Runs
// of '/' count as one; a trailing '/' stays. Windows writes "\" for a path
// that ends up empty; here an empty relative result stays empty, since "/"
// would name the file-system root. FALSE with ERROR_INVALID_PARAMETER for a
// null argument, with ERROR_FILENAME_EXCED_RANGE when the path does not fit
// MAX_PATH (the buffer is then left untouched).
BOOL PathCanonicalizeW(LPWSTR buffer, LPCWSTR path);

// Reduces the path to its last component, in place: "/usr/lib/a.so" gives
// "a.so". A trailing '/' stays with the component it ends ("/a/b/" gives
// "b/"); the root and a name without '/' stay as they are. Null does nothing.
void PathStripPathW(LPWSTR path);
