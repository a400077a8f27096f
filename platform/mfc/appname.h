// The application's name as the class library keeps it: the title the program
// shows and names its files after (the log file). Until the program sets it,
// the string-table text AFX_IDS_APP_TITLE of the resource module, or, without
// one, the program file's name without its extension.
#pragma once

#include "platform/win32/windows.h"

#ifndef AFX_IDS_APP_TITLE
#define AFX_IDS_APP_TITLE 0xE000
#endif

// Any thread.
LPCTSTR AfxGetAppName();

namespace platform {

// Sets the application's name; null goes back to the default. Set it at
// start-up, before other threads ask for it: earlier results become invalid.
void SetAppName(LPCWSTR name);

}  // namespace platform
