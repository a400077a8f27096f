// The bisection the drawing routines share to find where a row of samples
// passes a point (a column's end, the right edge).
#pragma once

namespace plotting {

// The first index of [low, high) at which beyond(i) holds, where beyond holds
// for every index after one at which it does; high when it holds at none.
template <class Beyond>
int FirstWhere(int low, int high, Beyond&& beyond) {
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (beyond(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

}  // namespace plotting
