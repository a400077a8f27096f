// Child processes: started from an argument vector (never through a shell),
// waited for through their handle; and the arguments this process was
// started with.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/thread.h"  // STILL_ACTIVE
#include "platform/win32/types.h"

#include <string>
#include <vector>

// The exit code of an ended process (a process ended by a signal: 128 + the
// signal number, as a shell reports it), or STILL_ACTIVE.
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);

namespace platform {

// Starts program (a path, or a name looked up in $PATH) with the arguments
// argv (argv[0] included) in folder directory (empty: the current one), its
// standard input on /dev/null, no other descriptor of ours inherited and
// SIGPIPE at its default (whatever this process does with it). The
// child is reaped in the background; the returned process handle (close it
// with CloseHandle) is signalled when it has ended. Null with the last error
// set (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ...) when it cannot start.
HANDLE StartProcess(const std::string& program, const std::vector<std::string>& argv,
                    const std::string& directory);

// The arguments this process was started with, argv[0] included, as the
// kernel keeps them (/proc/self/cmdline); empty when they cannot be read.
// It allocates: not for a signal handler.
std::vector<std::string> OwnProcessArguments();

}  // namespace platform
