/*
 * Checks the two lookups by signal data type id, the sample size and the display name, against
 * tables written in id order. Each test walks the ids from 0 up to the count and then tries ids
 * outside it, which must give 0 or "Unknown".
 */
#include "datatypes/SignalDataType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace signal_data_type_test {

namespace {

TEST(SignalDataTypeTest, SampleSizesPerIdAndZeroOutsideTheTable) {
    // The position is the id: entry 18 is VIDEO with 10 bytes. The zeros at 20 to 24 are BLOB, the
    // strings and URL, which have no fixed sample size.
    const std::uint32_t sizes[kSignalDataTypeCount] = {1, 1, 2, 2, 4, 4, 2, 2, 4, 4, 4, 4, 1,
                                                       8, 8, 8, 1, 1, 10, 2, 0, 0, 0, 0, 0};
    std::uint32_t largest = 0;
    for (SignalDataType id = 0; id < kSignalDataTypeCount; ++id) {
        EXPECT_EQ(GetDataTypeSize(id), sizes[id]) << id;
        largest = std::max(largest, GetDataTypeSize(id));
    }
    EXPECT_EQ(largest, 10u) << "VIDEO";
    // The id is signed, so negative values must be caught as well as 25, the first one past the
    // table.
    for (SignalDataType outside : {25, -1, 1000, std::numeric_limits<SignalDataType>::min()})
        EXPECT_EQ(GetDataTypeSize(outside), 0u) << outside;
}

TEST(SignalDataTypeTest, NamesTheFamilyWithItsBitWidthWhereItHasOne) {
    // The width in the name need not match the stored size: ids 0 and 12 say 1 bit but take 1
    // byte.
    const wchar_t* names[kSignalDataTypeCount] = {
        L"Boolean value (1 bit)",    L"Unsigned integer (8 bit)",  L"Unsigned BCD number (16 bit)",
        L"Unsigned integer (16 bit)", L"Unsigned BCD number (32 bit)", L"Unsigned integer (32 bit)",
        L"Signed BCD number (16 bit)", L"Signed integer (16 bit)",  L"Signed BCD number (32 bit)",
        L"Signed integer (32 bit)",  L"Floating-point number (32 bit)", L"Time span (32 bit)",
        L"Event (1 bit)",            L"Floating-point number (64 bit)", L"Unsigned integer (64 bit)",
        L"Signed integer (64 bit)",  L"Signed integer (8 bit)",    L"Character (8 bit)",
        L"Video frame",              L"Character (16 bit)",        L"BLOB",
        L"String (8 bit)",           L"String (16 bit)",           L"String (32 bit)",
        L"URL",
    };
    for (SignalDataType id = 0; id < kSignalDataTypeCount; ++id)
        EXPECT_EQ(GetDataTypeName(id), names[id]) << id;
    for (SignalDataType outside : {25, -1, std::numeric_limits<SignalDataType>::max()})
        EXPECT_EQ(GetDataTypeName(outside), L"Unknown") << outside;
}

}  // namespace

}  // namespace signal_data_type_test
