// Where the program's own files go (the sockets of other programs' requests,
// the log, crash reports), for telling the user when no folder of theirs
// alone will hold them.
#pragma once

#include "platform/afxwin/afxwin.h"

// Each place as the program finds it now; empty where none can be had.
struct OwnFilePlaces {
    CString requests;      // the folder of this program's window sockets
    CString log;           // the log file
    CString crashReports;  // the folder a crash's dump goes to
};
OwnFilePlaces FindOwnFilePlaces();

// What start-up tells the user when the program's own files go to a folder
// of this session's, or nowhere, for want of one of the user's alone: each
// place, as FindOwnFilePlaces finds it. Empty when the user's own folder
// serves.
CString SessionFolderNotice();
