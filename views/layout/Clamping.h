// The two orders in which the layout clamps a value into [minimum, maximum]:
// the limit applied last wins when the two cross.
#pragma once

#include <algorithm>

namespace vis::layout {

// The minimum wins.
constexpr int ClampMaximumFirst(int value, int minimum, int maximum) {
    return std::max(std::min(value, maximum), minimum);
}
// The maximum wins.
constexpr int ClampMinimumFirst(int value, int minimum, int maximum) {
    return std::min(std::max(value, minimum), maximum);
}

}  // namespace vis::layout
