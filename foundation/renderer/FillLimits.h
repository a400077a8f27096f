// The limits every back-end puts on FillRect: nothing for an empty rectangle
// or one that lies wholly beyond +-100000 pixels; edges clamped to that square,
// so huge values (an infinite sample drawn at 100000) stay drawable.
#pragma once

#include <algorithm>
#include <optional>

#include "foundation/renderer/RendererTypes.h"

namespace common::renderer {

inline constexpr float kFillLimit = 100000.0f;

// The rectangle to fill, clamped, or nothing.
inline std::optional<RectF> ClampFillRect(float x, float y, float width, float height) {
    if (!(width > 0) || !(height > 0) || !(x < kFillLimit) || !(x + width > -kFillLimit) || !(y < kFillLimit) ||
        !(y + height > -kFillLimit))
        return std::nullopt;
    const RectF clamped{std::max(x, -kFillLimit), std::max(y, -kFillLimit), std::min(x + width, kFillLimit),
                        std::min(y + height, kFillLimit)};
    if (!(clamped.right > clamped.left) || !(clamped.bottom > clamped.top))
        return std::nullopt;
    return clamped;
}

}  // namespace common::renderer
