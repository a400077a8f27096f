// The trace file writer as the tests name it: the writer itself lives with
// the tools, which write sample traces with it too.
#pragma once

#include "tools/TraceFileWriter.h"

namespace test {

using tools::BlockContents;
using tools::BlockForm;
using tools::BlockPairIds;
using tools::EncodeFixedSamples;
using tools::EncodeVaryingSamples;
using tools::ReadClosedBlock;
using tools::RegisterTimeCodecs;
using tools::RewriteBlock;
using tools::TraceFileWriter;

}  // namespace test
