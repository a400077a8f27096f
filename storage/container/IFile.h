// IFile is the file interface under the trace storage. Sizes and positions
// are unsigned 64-bit byte counts; one read or write moves less than 4 GiB.
//
// Open reports failure through its result and never throws; every other
// operation that fails throws a pointer to a new FileException, which the
// catcher deletes. A file object is not synchronised: its owner serialises
// all calls, except that a file that says so may read at positions on
// several threads at once.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/win32/types.h"
#include "storage/container/FileException.h"
#include "storage/container/FileIdentity.h"

namespace io {

class IFile {
public:
    // Closes an open file without reporting a failure of that close.
    virtual ~IFile() = default;

    // Opens read-only (others may read too) or read-write (exclusive);
    // create makes a new, empty file in place of any existing one. An object
    // that already holds a file keeps it and reports AlreadyOpen.
    virtual bool Open(const wchar_t* path, bool create, bool readOnly, FileException* result) = 0;
    // Opens an existing file for reading that nobody else may open (read,
    // write or delete) while this one is open, where the system keeps to
    // sharing; an open of it elsewhere refuses this one. A file that knows
    // no sharing opens it read-only.
    virtual bool OpenForReadingAlone(const wchar_t* path, FileException* result) {
        return Open(path, false, true, result);
    }
    // Takes over the handle of a file made by other means, open for reading
    // and writing (so that its name is never opened again); false when this
    // kind of file cannot, or already holds one: the handle is not taken then.
    virtual bool Adopt(HANDLE) { return false; }
    virtual bool IsOpen() const = 0;
    // Nothing when no file is open.
    virtual void Close() = 0;
    // Closes without looking at the result; never throws. Used after an error.
    virtual void Abort() = 0;
    // Reads from the current position; fewer bytes than count at the end of
    // the file. A count of 0 makes no system call.
    virtual std::uint32_t Read(void* buffer, std::uint32_t count) = 0;
    // Writes at the current position; a short write throws DiskFull.
    virtual void Write(const void* buffer, std::uint32_t count) = 0;
    // Moves the position to length and ends the file there.
    virtual void SetLength(std::uint64_t length) = 0;
    virtual std::uint64_t GetLength() = 0;
    // Counted from the beginning of the file.
    virtual void Seek(std::uint64_t position) = 0;
    virtual std::uint64_t GetPosition() = 0;
    // Flushes the system's buffers of the file to the disk.
    virtual void Flush() = 0;
    // Reads at position: fewer bytes than count at the end of the file, 0 from
    // the end on; afterwards the position lies behind the bytes read. A count
    // of 0 makes no system call and leaves the position. A file that can read
    // at a position in one call overrides this seek and read.
    virtual std::uint32_t ReadAt(std::uint64_t position, void* buffer, std::uint32_t count) {
        if (count == 0)
            return 0;
        Seek(position);
        return Read(buffer, count);
    }
    // Whether ReadAt may run on several threads at once, beside each other
    // and nothing else (the position afterwards is then any one reader's).
    virtual bool ReadsAtOnceOnSeveralThreads() const { return false; }
    // What tells the open file apart and shows a change of it; nothing for a
    // file that is none of the file system's.
    virtual std::optional<FileIdentity> GetIdentity() { return std::nullopt; }
};

}  // namespace io
