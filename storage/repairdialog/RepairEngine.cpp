/*
 * Makes the repairer, giving it the largest sample size found by asking for the size of every
 * signal data type in turn.
 */
#include "storage/repairdialog/RepairEngine.h"

#include <algorithm>

#include "datatypes/SignalDataType.h"

std::uint32_t LargestSampleSize() {
    std::uint32_t largest = 0;
    for (SignalDataType type = 0; type < kSignalDataTypeCount; ++type)
        largest = std::max(largest, GetDataTypeSize(type));
    return largest;
}

std::unique_ptr<CRepairer> MakeRepairEngine() { return std::make_unique<CRepairer>(LargestSampleSize()); }
