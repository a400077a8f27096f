// The repair engine as the dialog makes it.
#pragma once

#include <cstdint>
#include <memory>

#include "storage/repair/RepairJob.h"

// The largest sample size of the data-type table, in bytes: a placeholder
// sample of that size reads as one sample whatever the signal's type.
std::uint32_t LargestSampleSize();

// An engine whose placeholder samples are LargestSampleSize bytes.
std::unique_ptr<IRepairJob> MakeRepairEngine();
