// The repair job as the dialog runs it: the storage's repair engine, with
// rebuilt records named from the string table and typed by the data types.
#pragma once

#include <cstdint>
#include <memory>

#include "storage/repair/RepairJob.h"

// The largest sample size of the data-type table, in bytes: a placeholder
// sample of that size reads as one sample whatever the signal's type.
std::uint32_t LargestSampleSize();

// A job whose placeholder samples are LargestSampleSize bytes.
std::unique_ptr<IRepairJob> MakeDialogRepairJob();
