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
// (replaces, when not null) takes that one's permissions, group and access
// list: whoever could read it may read the new one (platform::TakeModeOf);
// where replaces names no file, it is made as any new file of the user's
// there (platform::CreateUsersNewFileW). Nothing (an empty path), with the
// last error, when none could be made.
constexpr int kMaxNameDraws = 100;
NewFile CreateNewFileNamed(const std::function<CString(std::uint32_t)>& nameFor,
                           const std::function<std::uint32_t()>& draw = UnpredictableNumber,
                           LPCWSTR replaces = nullptr);

// Why ReplaceWhenWritten wrote nothing, or not all.
enum class ReplaceFailure {
    kNone,                // written
    kOthersLink,          // the name is a link another user may have made where others may write: not followed
    kFolderMissing,       // a folder on the way (where a link leads, too) does not exist
    kFolderNotPermitted,  // the user may not make a file in the folder, or not reach it
    kFileNotPermitted,    // the user may not write the file there (or it is read-only)
    kNotAFile,            // a folder, a FIFO or a device stands there
    kNotWritten,          // the write or the system failed: nothing was changed
    kWrittenInPart,       // the system failed while the file itself was written over
};

// What ReplaceWhenWritten did: true when the file holds what write wrote.
struct ReplaceOutcome {
    ReplaceFailure failure = ReplaceFailure::kNone;
    CString written;  // the file a write of the name lands on; empty where it lands nowhere
    CString missing;  // kFolderMissing: the folder that does not exist
    DWORD error = ERROR_SUCCESS;  // the system's error, where it gave one
    explicit operator bool() const { return failure == ReplaceFailure::kNone; }
};

// Writes the file that opening path for writing, truncating it, would write,
// in a way that a full disk or a failed write loses nothing: write gets a
// new file, which it takes over, and tells whether it wrote and closed it
// whole; it is deleted on every path. Through a link of the user's that is
// the file the link leads to, and the link stays (platform::WrittenFileOf);
// where that file's folder does not exist, nothing is written.
// - No file there: the new file is made beside it as any new file of the
//   user's (the umask, or the folder's default access list) and takes its
//   name, never over a file that came meanwhile.
// - The user's own file: the new file, with its permissions, group and
//   access list, takes its name, as editors save.
// - Another user's file, or one whose name no file of the user's may take
//   (a folder the user may not write, the sticky bit): the file is written
//   in place, opened as any program opens it for writing (a file the user
//   may not write is refused and left as it is), keeping its owner and all.
// The new file is named as the file, a point, a number nobody can guess
// (eight hexadecimal digits) and ".partial", where the user may make it,
// else in the user's own temporary folder.
ReplaceOutcome ReplaceWhenWritten(LPCWSTR path, const std::function<bool(const NewFile& partial)>& write);
