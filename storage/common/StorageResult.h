// The result code that every operation of the trace storage returns. Errors
// travel as these values; no exception leaves the storage.
#pragma once

#include <cstdint>
#include <ostream>

namespace DM {

enum class StorageResult : std::uint32_t {
    Ok = 0,
    IoException = 1,             // a file operation failed; see the block file's last error text
    NotTraceFile = 2,            // header too short, wrong checksum or unknown magic
    Corrupt = 3,                 // a structure of the file breaks its rules
    NewerVersion = 4,            // written by a newer version of the format
    CompressionUnavailable = 5,  // no codec for a compression id, or a codec failed to compress
    BlockNotFound = 6,
    LimitReached = 7,            // block ids or the block count are exhausted
    ErrorState = 8,              // the store refuses work after an earlier failure
    NoFreeSourceSlot = 9,
    ThreadStartFailed = 10,
    InvalidCall = 11,  // the call does not fit the state
    BlockLocked = 12,  // the block is in use by another holder
    InUse = 13,        // open: another program holds the file open for writing
    // Another program wrote, cut or lengthened the file since this one last
    // wrote it: nothing more is written into it, nor cut off it.
    WrittenElsewhere = 14,
};

// Shows a result as its number, so that test failures and logs read plainly.
inline std::ostream& operator<<(std::ostream& out, StorageResult result) {
    return out << static_cast<std::uint32_t>(result);
}

}  // namespace DM
