// Display positions ("ViewPos") worked out beyond the 32 bits a signal keeps
// them in, brought back into that range in the same order.
#pragma once

#include <absl/numeric/int128.h>

#include <cstdint>
#include <vector>

namespace doc {

// Positions that fit stay as they are. Those beyond the range, and as few
// next to them as must make room, take the nearest values inside it, so that
// no two change their order, become equal or part. (-1, "no position",
// would be reached only by more than 2^31 positions.)
std::vector<std::int32_t> PositionsInRange(const std::vector<absl::int128>& positions);

}  // namespace doc
