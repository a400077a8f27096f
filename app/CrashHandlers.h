// What the program does with errors nobody catches: a parameter error in a
// run-time call becomes an exception, and a crash leaves a dump in the
// temporary folder and a message to the user.
#pragma once

#include "platform/afxwin/afxwin.h"

// Makes the run time's parameter errors throw std::invalid_argument.
void InstallInvalidParameterHandler();
// Installs CrashDumpExceptionFilter as the unhandled-exception filter.
void InstallCrashDumpFilter();

// The dump's path: the temporary folder, the application name with blanks
// made '_' and dots dropped, the build number and the local time
// ("%Y%m%d%H%M%S"), as "<folder><name>_<build>_<time>.dmp".
CString CrashDumpPath(const CString& tempFolder, const CString& appName, unsigned build, const CString& time);

// The folder a crash's dump would go to now: the temporary folder, else the
// user's own temporary folder, whichever first may hold a file of the
// program's own (platform::MayHoldOwnFiles); empty when neither may.
CString CrashDumpFolder();

// Creates the dump's file in the temporary folder, or, where that name is not
// the user's to write (another user's link, file, FIFO or folder in a folder
// others can write), under the same name in the user's own temporary folder.
// INVALID_HANDLE_VALUE when neither can be made; path receives the file made.
HANDLE CreateCrashDumpFile(const CString& tempFolder, const CString& appName, unsigned build, const CString& time,
                           CString& path);

// Writes the dump, shows it in the file manager, tells the user; the process
// then ends.
LONG CrashDumpExceptionFilter(EXCEPTION_POINTERS* pointers);
