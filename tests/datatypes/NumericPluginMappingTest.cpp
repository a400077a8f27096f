/*
 * Checks the conversion between values and pixel rows, in both directions for a new plug-in of
 * each instance and from value to row for a byte with an enumeration selected. Without an
 * enumeration the axis runs from the instance's minimum to its maximum. Selecting one replaces
 * these ends with the range of its definition. Conversions that have no answer report false, and
 * the outputs start at -7 so that an untouched one can be told apart.
 */
#include <gtest/gtest.h>

#include <limits>

#include "NumericPluginCases.h"
#include "controls/CEnumTypeProperty.h"

namespace numeric_plugin_mapping_test {

namespace {

using namespace numeric_test;

// With a margin of 4 above and below, the rows in use are 4 to 95, which makes 91 steps.
constexpr common::renderer::RectI kArea{0, 0, 100, 100};

TEST(NumericPluginMapping, ANewPluginMapsItsRangeOntoTheRowInsideTheMargins) {
    PluginDocument document;
    for (const Instance& instance : AllInstances()) {
        SCOPED_TRACE(instance.name);
        auto plugin = document.Make(instance);
        int y = -7;
        double value = -7;
        // Bool plug-ins have no value axis, so both directions refuse.
        if (instance.family == Family::Bool) {
            EXPECT_FALSE(plugin->ValueToPixel(kArea, 0.0, &y));
            EXPECT_FALSE(plugin->PixelToValue(kArea, 50, &value));
            continue;
        }
        ASSERT_TRUE(plugin->ValueToPixel(kArea, instance.min, &y));
        // Rows count downwards, so the minimum is at the bottom: 100 - 4 - 1 = 95.
        EXPECT_EQ(y, 95);
        ASSERT_TRUE(plugin->ValueToPixel(kArea, instance.max, &y));
        EXPECT_EQ(y, 4);
        ASSERT_TRUE(plugin->PixelToValue(kArea, 4, &value));
        EXPECT_DOUBLE_EQ(value, instance.max);
        // NaN has no place on the axis and must be refused, not turned into some row.
        EXPECT_FALSE(plugin->ValueToPixel(kArea, std::numeric_limits<double>::quiet_NaN(), &y));
        // A height of 9 less two margins of 4 leaves a single row. Its first and last row
        // coincide, so there is no distance from which to compute a value.
        EXPECT_FALSE(plugin->PixelToValue({0, 0, 10, 9}, 4, &value));
    }
}

// A document whose one enumeration type has the given scaled range.
class RangedEnumType : public IEnumTypeDefinitionProvider {
public:
    // Only the range is filled in. The mapping stays empty, since the axis takes its ends from
    // ValueMin and ValueMax.
    RangedEnumType(double min, double max) {
        EnumTypeDefinition definition;
        definition.Name = L"Scaled";
        definition.ValueMin = min;
        definition.ValueMax = max;
        m_definitions.push_back(definition);
    }
    const std::vector<EnumTypeDefinition>& GetEnumTypeDefinitions() const override { return m_definitions; }

private:
    std::vector<EnumTypeDefinition> m_definitions;
};

TEST(NumericPluginMapping, ASelectedEnumerationGivesTheAxisItsRange) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double min, max, value;
        bool ok;
        int y;
    };
    // For 255 in -1000 to 1000 the share is 1255 / 2000 = 0.6275, and 0.6275 * 91 is about 57 rows
    // up from 95, which is row 38. Equal ends of 3 become 2.5 to 3.5, so 3 lies halfway, at 49.5,
    // and comes out as 49.
    const Case cases[] = {
        {-1000, 1000, 1000, true, 4},   // Min and Max (0, 255) play no part
        {-1000, 1000, 255, true, 38},   // not row 4, where Max would put it
        {3, 3, 3, true, 49},            // equal ends: widened by a half
        {-kInf, kInf, 0, false, -7},    // infinite scale: no row at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.min);
        // These objects are declared before the plug-in and so outlive it; the context holds a
        // plain pointer to the provider.
        DataTypeViewSettings settings;
        RangedEnumType enumTypes(c.min, c.max);
        PluginContext context;
        context.UseViewSettings(settings);
        context.enumTypeProviders.push_back(&enumTypes);
        std::unique_ptr<CSignalTypePlugin> plugin(CreateSignalTypePlugin<plugins::CBytePlugin>(&context));
        plugin->GetEnumerationProperty()->SetSelection(1);
        // Brings the plug-in up to date with the selection before the axis is used.
        plugin->UpdateProperties();
        int y = -7;
        EXPECT_EQ(plugin->ValueToPixel(kArea, c.value, &y), c.ok);
        // Also checked when the conversion fails: the output must then still hold -7.
        EXPECT_EQ(y, c.y);
    }
}

}  // namespace

}  // namespace numeric_plugin_mapping_test
