/*
 * Checks the texts and numbers that numeric plug-ins give for stored samples. Each table row names
 * a type, which is looked up among the instances and made into a plug-in by a PluginDocument;
 * format properties are then set through the tree, and the sample is read from its raw address.
 * Each row gets its own plug-in, so settings do not carry over to the next one. Integer samples
 * are held as 64-bit numbers whose low bytes are the sample, which ties the tables to a
 * little-endian host.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "NumericPluginCases.h"
#include "controls/CBooleanProperty.h"
#include "controls/CIntProperty.h"
#include "controls/CTextChoiceProperty.h"

namespace numeric_plugin_value_text_test {

namespace {

using namespace numeric_test;

// Positions in the entry list of Number System, which runs Binary, Decimal, Hexadecimal, Octal.
// They are passed on as selections, so a changed order of entries needs the same change here.
constexpr int kBinary = 0, kDecimal = 1, kHex = 2, kOctal = 3;
constexpr int kNone = -1;  // leave the property as constructed (or absent)

// An unknown name is recorded as a failure, but the function must still return a reference, so it
// falls back to the first instance. The test then runs on with the wrong type, and further
// failures of that row follow from the name.
const Instance& Named(const char* name) {
    for (const Instance& instance : AllInstances())
        if (std::strcmp(instance.name, name) == 0)
            return instance;
    ADD_FAILURE() << name;
    return AllInstances().front();
}

// For prefix, 0 is off and 1 is on; group is the number of digits per group; separator is an entry
// position, for example 1 for the point and 4 for the underscore.
struct TextCase {
    const char* type;
    std::uint64_t bits;  // the stored sample's bytes, little-endian
    int numberSystem;
    int prefix;
    int group;
    int separator;
    const wchar_t* text;
};

TEST(NumericPluginValueText, FormatValueOverTypeNumberSystemPrefixAndGrouping) {
    // Hexadecimal and binary texts are padded to the width of the type and octal ones are not: a
    // WORD of 10 gives 000A and sixteen binary digits, but 12. Both show the stored bits, so an
    // INT of 0xFFFF is FFFF in hexadecimal and -1 in decimal. Groups count from the right and none
    // opens behind the sign: -123,456. In BCD each four bits are one digit; A is none, hence nan.
    // The top bit of INT (BCD) is the sign, so 0x8999 is -999.
    const TextCase cases[] = {
        {"BYTE", 255, kHex, 1, kNone, kNone, L"0xFF"},
        {"BYTE", 255, kHex, 0, kNone, kNone, L"FF"},
        {"WORD", 10, kHex, 0, 0, kNone, L"000A"},
        {"WORD", 10, kOctal, 0, 0, kNone, L"12"},
        {"WORD", 10, kBinary, 0, 0, kNone, L"0000000000001010"},
        {"WORD", 10, kBinary, 1, 4, 4, L"0b0000_0000_0000_1010"},
        {"INT", 0xFFFF, kHex, 0, 0, kNone, L"FFFF"},
        {"INT", 0xFFFF, kDecimal, 0, 0, kNone, L"-1"},
        {"SIGNED BYTE", 0xFF, kHex, 0, 0, kNone, L"FF"},
        {"SIGNED BYTE", 0xFF, kOctal, 1, 0, kNone, L"0o377"},
        {"DINT", 1234567, kDecimal, 0, 3, 1, L"1.234.567"},
        {"DINT", static_cast<std::uint32_t>(-1234), kDecimal, 0, 3, 0, L"-1 234"},
        {"DINT", static_cast<std::uint32_t>(-123456), kDecimal, 0, 3, 2, L"-123,456"},
        {"QWORD", ~std::uint64_t{0}, kDecimal, 0, 0, kNone, L"18446744073709551615"},
        {"QINT", std::uint64_t{1} << 63, kDecimal, 0, 0, kNone, L"-9223372036854775808"},
        {"WORD (BCD)", 0x1234, kNone, kNone, kNone, kNone, L"1234"},
        {"WORD (BCD)", 0x123A, kNone, kNone, kNone, kNone, L"nan"},
        {"INT (BCD)", 0x8999, kNone, kNone, kNone, kNone, L"-999"},
        {"INT (BCD)", 0x8000, kNone, kNone, kNone, kNone, L"0"},
        {"DWORD (BCD)", 0x99999999, kNone, kNone, kNone, kNone, L"99999999"},
        {"BOOL", 7, kNone, kNone, kNone, kNone, L"1"},
        {"BOOL", 0, kNone, kNone, kNone, kNone, L"0"},
    };
    PluginDocument document;
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + platform::WideToUtf8(c.text));
        auto plugin = document.Make(Named(c.type));
        if (c.numberSystem != kNone)
            Get<CTextChoiceProperty>(*plugin, L"Number System")->SetSelection(c.numberSystem);
        if (c.prefix != kNone)
            Get<CBooleanProperty>(*plugin, L"Show Prefix")->SetValue(c.prefix != 0);
        if (c.group != kNone)
            Get<CIntProperty>(*plugin, L"Group Digits")->SetValue(c.group);
        if (c.separator != kNone)
            Get<CTextChoiceProperty>(*plugin, L"Separator")->SetSelection(c.separator);
        const std::uint64_t sample = c.bits;  // little-endian host: the low bytes come first
        EXPECT_EQ(std::wstring(plugin->FormatValue(&sample, 0, false, false, nullptr, nullptr).GetString()), c.text);
    }
}

// Accuracy counts significant digits, not decimals: 3.14159 at 3 gives 3.14, where three decimals
// would give 3.142.
TEST(NumericPluginValueText, FloatTextsFollowAccuracyAndNameNonNumbers) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* type;
        double value;
        int accuracy;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"REAL", 3.14159, 3, L"3.14"},      {"DOUBLE", 3.14159, 3, L"3.14"},
        {"DOUBLE", 1.0 / 3, 16, L"0.3333333333333333"},
        {"REAL", kInf, 6, L"inf"},          {"DOUBLE", -kInf, 6, L"-inf"},
        {"REAL", std::nan(""), 6, L"nan"},  {"DOUBLE", std::nan(""), 6, L"nan"},
    };
    PluginDocument document;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + platform::WideToUtf8(c.text));
        auto plugin = document.Make(Named(c.type));
        Get<CIntProperty>(*plugin, L"Accuracy")->SetValue(c.accuracy);
        // A REAL sample takes four bytes, so it needs a real float in memory; the address of the
        // double would hand over half of its bytes. Infinity and nan survive the conversion.
        const float asFloat = static_cast<float>(c.value);
        const void* sample = std::strcmp(c.type, "REAL") == 0 ? static_cast<const void*>(&asFloat) : &c.value;
        EXPECT_EQ(std::wstring(plugin->FormatValue(sample, 0, false, false, nullptr, nullptr).GetString()), c.text);
    }
}

TEST(NumericPluginValueText, ValuesOfTheStoredSamples) {
    struct Case {
        const char* type;
        std::uint64_t bits;
        double value;
    };
    // The highest QWORD, 2^64 - 1, has no exact double and rounds up to 2^64, so the expected
    // number ends in 616 and not 615. A BOOL counts as 1 for any byte but zero, here 7.
    const Case cases[] = {
        {"QWORD", ~std::uint64_t{0}, 18446744073709551616.0},
        {"SIGNED BYTE", 0x80, -128},
        {"INT (BCD)", 0x8999, -999},
        {"BOOL", 7, 1.0},
        {"BOOL", 0, 0.0},
    };
    PluginDocument document;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto plugin = document.Make(Named(c.type));
        EXPECT_EQ(plugin->GetValue(&c.bits, 0), c.value);
        EXPECT_EQ(plugin->GetDisplayValue(&c.bits, 0), c.value);
    }
    auto bcd = document.Make(Named("WORD (BCD)"));
    const std::uint16_t invalid = 0x123A;
    // Outside the table, because nan compares unequal even to itself and the equality check would
    // fail.
    EXPECT_TRUE(std::isnan(bcd->GetValue(&invalid, 0)));
}

}  // namespace

}  // namespace numeric_plugin_value_text_test
