// How far apart two colours look, for tests that read a control's pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace test {

// Per colour channel, out of 255: a fill a person sees at a glance on its
// background.
constexpr int kPlainlyVisibleGap = 48;

// The largest difference of one channel (0 to 255) between two colours of one
// layout: both COLORREF (0x00BBGGRR) or both 0x00RRGGBB.
inline int ChannelGap(std::uint32_t a, std::uint32_t b) {
    int gap = 0;
    for (int shift : {0, 8, 16})
        gap = std::max(gap, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return gap;
}

}  // namespace test
