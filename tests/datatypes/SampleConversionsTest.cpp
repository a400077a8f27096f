#include "datatypes/SampleConversions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sample_conversions_test {

namespace {

using plotting::BcdConversion;

TEST(BcdConversionTest, DecodesTwoDigitsPerByteWithTheSignInTheTopBitOfSignedForms) {
    struct Case {
        const char* what;
        double value;
        double expected;  // NaN: an invalid digit
    };
    const double nan = std::nan("");
    // Values with the top bit set do not fit a signed type in braces, hence the static_cast. For
    // 0x8999 the top bit gives the minus and 999 the digits.
    const Case cases[] = {
        {"WORD 0x1234", BcdConversion::ToDouble(std::uint16_t{0x1234}), 1234},
        {"WORD max", BcdConversion::ToDouble(std::uint16_t{0x9999}), 9999},
        {"WORD raw 10", BcdConversion::ToDouble(std::uint16_t{0x000A}), nan},
        {"WORD high nibble", BcdConversion::ToDouble(std::uint16_t{0xA000}), nan},
        {"DWORD max", BcdConversion::ToDouble(std::uint32_t{0x99999999}), 99999999},
        {"DWORD digits", BcdConversion::ToDouble(std::uint32_t{0x12345678}), 12345678},
        {"DWORD raw 10", BcdConversion::ToDouble(std::uint32_t{0x0000000A}), nan},
        {"INT max", BcdConversion::ToDouble(std::int16_t{0x0999}), 999},
        {"INT min", BcdConversion::ToDouble(static_cast<std::int16_t>(0x8999)), -999},
        {"INT ignores bits 4 to 6", BcdConversion::ToDouble(static_cast<std::int16_t>(0xF999)), -999},
        {"INT sign of a high nibble only", BcdConversion::ToDouble(static_cast<std::int16_t>(0xA000)), -0.0},
        {"INT bad top digit", BcdConversion::ToDouble(std::int16_t{0x0A00}), nan},
        {"INT raw 10", BcdConversion::ToDouble(std::int16_t{0x000A}), nan},
        {"DINT min", BcdConversion::ToDouble(static_cast<std::int32_t>(0x89999999)), -9999999},
        {"DINT digits", BcdConversion::ToDouble(std::int32_t{0x01234567}), 1234567},
        {"DINT raw 10", BcdConversion::ToDouble(std::int32_t{0x0000000A}), nan},
    };
    for (const Case& c : cases) {
        // NaN compares unequal even to itself, so it needs its own check.
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(c.value)) << c.what;
        } else {
            EXPECT_EQ(c.value, c.expected) << c.what;
            // -0.0 == 0.0 holds, so only the sign bit tells them apart, as for 0xA000.
            EXPECT_EQ(std::signbit(c.value), std::signbit(c.expected)) << c.what;
        }
    }
    EXPECT_TRUE(std::signbit(BcdConversion::ToDouble(static_cast<std::int16_t>(0x8000)))) << "-0 exists";
}

}  // namespace

}  // namespace sample_conversions_test
