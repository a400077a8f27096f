/*
 * Clamps wide positions in three steps: a sorted copy without duplicates, two passes that push its
 * values apart into range, and a lookup of each input in that copy. The lookup gives the result
 * the order of the input and gives equal inputs equal results.
 */
#include "document/DisplayPositions.h"

#include <algorithm>
#include <limits>

namespace doc {

std::vector<std::int32_t> PositionsInRange(const std::vector<absl::int128>& positions) {
    constexpr absl::int128 kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr absl::int128 kHighest = std::numeric_limits<std::int32_t>::max();
    std::vector<absl::int128> distinct = positions;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // Each value moves no further than its neighbour's moved value allows:
    // up from below the range, then down from above it.
    std::vector<absl::int128> moved = distinct;
    for (std::size_t i = 0; i < moved.size(); ++i)
        moved[i] = std::max(moved[i], i == 0 ? kLowest : moved[i - 1] + 1);
    // With M as kHighest, the values M and M + 5 pass the first loop unchanged; here the last
    // becomes M and its neighbour M - 1.
    for (std::size_t i = moved.size(); i-- > 0;)
        moved[i] = std::min(moved[i], i + 1 == moved.size() ? kHighest : moved[i + 1] - 1);
    std::vector<std::int32_t> result;
    result.reserve(positions.size());
    for (const absl::int128& position : positions) {
        const auto at = std::lower_bound(distinct.begin(), distinct.end(), position) - distinct.begin();
        result.push_back(static_cast<std::int32_t>(moved[static_cast<std::size_t>(at)]));
    }
    return result;
}

}  // namespace doc
