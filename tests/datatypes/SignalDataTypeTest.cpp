#include "datatypes/SignalDataType.h"

#include <gtest/gtest.h>

namespace {

TEST(SignalDataTypeTest, SampleSizesPerIdAndZeroOutsideTheTable) {
    const std::uint32_t sizes[kSignalDataTypeCount] = {1, 1, 2, 2, 4, 4, 2, 2, 4, 4, 4, 4, 1,
                                                       8, 8, 8, 1, 1, 10, 2, 0, 0, 0, 0, 0};
    std::uint32_t largest = 0;
    for (SignalDataType id = 0; id < kSignalDataTypeCount; ++id) {
        EXPECT_EQ(GetDataTypeSize(id), sizes[id]) << id;
        largest = std::max(largest, GetDataTypeSize(id));
    }
    EXPECT_EQ(largest, 10u) << "VIDEO";
    for (SignalDataType outside : {25, -1, 1000, std::numeric_limits<SignalDataType>::min()})
        EXPECT_EQ(GetDataTypeSize(outside), 0u) << outside;
}

}  // namespace
