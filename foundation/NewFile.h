// Files made new under a name nobody can guess, for what a program writes
// beside other files before it takes its final name (a repair's target, an
// export in the making). The file is made where its name is free, never
// opened where something already stands: whoever put a file, a link or a
// FIFO at a name first, it is neither written nor followed. Only the user may
// read it, unless it is made to replace a file (see CreateNewFileNamed), and
// it is written through the handle made with it, never opened again by its
// name.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/mfc/afx.h"

// A number from the system's random source: not to be guessed from the
// program's start time, as the C run time's rand is.
std::uint32_t UnpredictableNumber();

// A file CreateNewFileNamed made: its path and its handle, open for reading
// and writing and shared with nobody, which the caller writes through and
// closes (or hands on to what does).
struct NewFile {
    CString path;  // empty when none was made
    HANDLE handle = INVALID_HANDLE_VALUE;
};

// Makes a new, empty file at nameFor(draw()), drawing again while the name is
// taken, up to kMaxNameDraws times. A file made to replace another one
// (replaces, when not null) takes that one's permissions and group: whoever
// could read it may read the new one; where replaces names no file, it gets
// those of any new file of the user's (see platform::TakeModeOf). Nothing
// (an empty path), with the last error, when none could be made.
constexpr int kMaxNameDraws = 100;
NewFile CreateNewFileNamed(const std::function<CString(std::uint32_t)>& nameFor,
                           const std::function<std::uint32_t()>& draw = UnpredictableNumber,
                           LPCWSTR replaces = nullptr);

// Writes a file that replaces the one at path only once it is complete, so
// that a full disk or a failed write loses nothing: write gets a new file
// beside it, which it takes over, and tells whether it wrote and closed it
// whole; that file then takes path's name, and is deleted on every failure.
// Where path is a link of the user's, the file it leads to is the one
// replaced, and the link stays (platform::WrittenFileOf). The new file is
// named as that file, a point, a number nobody can guess (eight hexadecimal
// digits) and ".partial", and takes its permissions, or those of any new file
// of the user's where there is none: a file the user asks for is theirs to
// share. False when nothing was replaced.
bool ReplaceWhenWritten(LPCWSTR path, const std::function<bool(const NewFile& partial)>& write);
