// Numeric plug-ins read samples where a block holds them: a block's samples
// need not be aligned for their type (a double may start at an odd address).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "NumericPluginCases.h"

namespace numeric_plugin_stored_sample_test {

namespace {

using namespace numeric_test;

TEST(NumericPluginStoredSample, TextAndValuesOfASampleAtAnUnalignedAddress) {
    DataTypeViewSettings settings;
    PluginContext context;
    context.UseViewSettings(settings);
    std::unique_ptr<CSignalTypePlugin> plugin(CreateSignalTypePlugin<plugins::CDoublePlugin>(&context));
    // Two doubles behind one byte: the second sample lies 9 bytes in.
    alignas(8) std::uint8_t block[1 + 2 * sizeof(double)] = {};
    const double values[2] = {1.5, -2.25};
    std::memcpy(block + 1, values, sizeof values);
    const void* samples = block + 1;
    EXPECT_EQ(std::wstring(plugin->FormatValue(samples, 1, false, false, nullptr, nullptr).GetString()), L"-2.25");
    EXPECT_EQ(plugin->GetDisplayValue(samples, 1), -2.25);
    EXPECT_EQ(plugin->GetValue(samples, 0), 1.5);
}

}  // namespace

}  // namespace numeric_plugin_stored_sample_test
