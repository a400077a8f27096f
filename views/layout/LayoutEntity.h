// LayoutEntity is anything whose size a layout can query and set: panels, and
// the signal rows whose heights the graph fits to its room.
#pragma once

#include <cstdint>

namespace vis::layout {

// Dimensions: 0 the horizontal extent (width, x), 1 the vertical one (height, y).
constexpr int kHorizontal = 0;
constexpr int kVertical = 1;

class LayoutEntity {
public:
    virtual ~LayoutEntity() = default;

    // Sizes in device pixels.
    virtual int GetSize(int dim) const = 0;
    virtual void SetSize(int value, int dim) = 0;
    // A priority of -1 asks for the entity's own limit; a layout asks with the
    // priority of the round it is placing (see Panel).
    virtual int GetMinSize(int dim, std::int64_t priority) const = 0;
    virtual int GetMaxSize(int dim, std::int64_t priority) const = 0;
};

}  // namespace vis::layout
