// A mark that a file the program makes for itself (with CreateOwnFileW)
// carries while it is in the making for one purpose, such as a repair's
// target: a later run can then tell what a process left behind when it ended
// before it could delete it from any file of the user's with a like name.
// The mark names its purpose and the very file it was put on (its device and
// inode), so that a copy of the file does not count as marked. It lives in
// an extended attribute; on a file system without them nothing is marked,
// and so nothing counts as marked.
#pragma once

#include "platform/win32/types.h"

namespace platform {

// Marks the open file for purpose; false where the file system keeps no mark.
bool MarkOwnFile(HANDLE file, const char* purpose);

// Whether the name is the user's own regular file with no other name (not a
// link) that carries the mark of purpose put on that very file.
bool IsMarkedOwnFile(LPCWSTR path, const char* purpose);

}  // namespace platform
