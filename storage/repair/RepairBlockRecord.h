// RepairBlockRecord is what the repair knows of one block pair found in a
// damaged trace file: the samples its time block announces for one data
// block. A signal's rebuilt directory is the ordered set of its records.
#pragma once

#include <cstdint>

namespace DM {

struct RepairBlockRecord {
    std::int64_t firstTime = 0;   // ns, gap flag cleared
    std::int64_t firstIndex = 0;  // index of the pair's first sample
    std::uint32_t timeBlockId = 0;
    std::uint32_t dataBlockId = 0;
    std::uint32_t listId = 0;  // the reference list of a shared time block; 0 for an own one
    std::uint32_t count = 0;   // samples
    std::int64_t lastTime = 0;  // ns of the last sample, gap flag cleared

    bool IsShared() const { return listId != 0; }
};

}  // namespace DM
