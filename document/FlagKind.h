// What a flag marks. Trace files store the numbers, and import modules hand
// them to the document as plain integers: they never change.
#pragma once

#include <cstdint>

namespace doc {

// A group reports Mixed when its members differ in kind and None when it has
// no members.
enum class FlagKind : std::int32_t {
    None = 0,
    Flag = 1,
    TimeMeasurement = 2,
    BinaryMeasurement = 3,
    Shading = 4,
    Mixed = 5,
};

}  // namespace doc
