// Files made new under a name nobody can guess, for what a program writes
// beside other files before it takes its final name (a repair's target, an
// export in the making). The file is made where its name is free, never
// opened where something already stands: whoever put a file, a link or a
// FIFO at a name first, it is neither written nor followed. Only the user may
// read it, unless it replaces a file others could read, and it is written
// through the handle made with it, never opened again by its name.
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
// could read it may read the new one. Nothing (an empty path), with the last
// error, when none could be made.
constexpr int kMaxNameDraws = 100;
NewFile CreateNewFileNamed(const std::function<CString(std::uint32_t)>& nameFor,
                           const std::function<std::uint32_t()>& draw = UnpredictableNumber,
                           LPCWSTR replaces = nullptr);

// Writes a file that replaces the one at path only once it is complete, so
// that a full disk or a failed write loses nothing: write gets a new file
// beside it, which it takes over, and tells whether it wrote and closed it
// whole; that file then takes path's name, and is deleted on every failure.
// It is named as path, a point, a number nobody can guess (eight hexadecimal
// digits) and ".partial", and takes the permissions of a file at path. False
// when path was not replaced.
bool ReplaceWhenWritten(LPCWSTR path, const std::function<bool(const NewFile& partial)>& write);
