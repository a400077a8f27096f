// BlockManagerStatistics is a snapshot of a block cache's state and of the
// file under it, as BlockManager::GetStatistics fills it.
#pragma once

#include <cstdint>
#include <string>

#include "storage/common/StorageResult.h"

namespace DM {

struct BlockManagerStatistics {
    bool open = false;
    std::uint64_t freeBytes = 0;       // from the file header
    std::uint64_t abandonedBytes = 0;  // from the file header
    bool readOnly = false;
    // Read-only because another program holds the file open: a writable
    // open was refused for sharing, not for the file's attribute.
    bool readOnlyForSharing = false;
    StorageResult lastResult = StorageResult::Ok;  // the sticky result
    bool failedReading = false;  // the sticky result is a failed read, not a failed write
    // The block file's last error text, or when that is empty the name of the
    // last failing operation followed by " failed.".
    std::wstring errorText;
    std::uint64_t memoryLimit = 0;    // bytes
    std::uint64_t cachedBytes = 0;    // capacities of the unlocked cached blocks
    std::uint64_t modifiedBytes = 0;  // used sizes of those of them that are modified
    std::uint64_t fileLength = 0;     // 0 when closed
    // Reads of samples that found their blocks damaged or missing since the
    // store opened; they fail alone and leave the sticky result as it is.
    std::uint64_t damagedReads = 0;
};

}  // namespace DM
