// Where the program's own files go (the sockets of other programs' requests,
// the log, crash reports), for telling the user when no folder of theirs
// alone will hold them.
#pragma once

#include "platform/afxwin/afxwin.h"

// What start-up tells the user when the program's own files go to a folder
// of this session's, or nowhere, for want of one of the user's alone: each
// place as the program finds it now, "nowhere" where none can be had. Empty
// when the user's own folder serves.
CString SessionFolderNotice();
