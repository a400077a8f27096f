/*
 * Checks what CSignalTypePlugin does when used bare, and what small derived plug-ins add to it.
 * The first test covers ownership: property objects that belong to a signal are linked into
 * several plug-ins' trees and destroyed before them. The drawing tests paint a whole canvas in one
 * colour, let the plug-in draw and compare every pixel, so that a write outside the area shows as
 * well. The rest pins the answers of a plug-in without axis, values or properties.
 */
#include "datatypes/CSignalTypePlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include "datatypes/CHatchFilter.h"
#include "datatypes/PluginContext.h"
#include "tests/controls/TestProperties.h"
#include "tests/support/RecordingRenderer.h"

namespace signal_type_plugin_test {

namespace {

using testing_properties::g_liveProperties;
using testing_properties::TestIntProperty;

// A plug-in with a value-range group of its own, as the numeric types have.
class RangePlugin : public CSignalTypePlugin {
public:
    // The tree takes ownership of the group, and the group that of its property. The member
    // pointer stays usable for as long as the plug-in keeps its tree.
    RangePlugin() {
        m_range = new CPropertyGroup(L"Value Range");
        m_range->AddProperty(new TestIntProperty(L"Min", 0));
        GetPropertyTree()->AddGroup(m_range);
    }
    CPropertyGroup* GetRangeGroup() const { return m_range; }

private:
    CPropertyGroup* m_range;  // owned by the tree
};

// A signal as the document keeps it: its plug-ins first, then its own group
// and axis property, which it links into every plug-in's tree without
// auto-delete. Members go in reverse order, so its own go first.
struct SignalLike {
    // Both objects are members, not heap objects, so a tree that deleted them would corrupt
    // memory; auto-delete goes off before Show links them anywhere. The Name property is on the
    // heap and belongs to the common group.
    SignalLike() : common(L"Common"), axis(L"Axis", 1) {
        common.SetAutoDelete(false);
        axis.SetAutoDelete(false);
        common.AddProperty(new TestIntProperty(L"Name", 2));
    }
    void Show(int dataType) {
        // operator[] inserts an empty pointer for a new type, and the reference lets the code
        // below fill it. A type shown before returns early, so nothing is linked into its tree
        // twice.
        auto& plugin = plugins[dataType];
        if (plugin)
            return;
        plugin = std::make_unique<RangePlugin>();
        plugin->GetPropertyTree()->AddGroupFirst(&common);
        plugin->GetRangeGroup()->AddProperty(&axis);
    }

    std::map<int, std::unique_ptr<RangePlugin>> plugins;
    CPropertyGroup common;
    TestIntProperty axis;
};

// Leaving the scope destroys axis, then common, then the plug-ins whose trees linked them. This
// order must neither leak nor delete anything twice.
TEST(SignalTypePluginTest, ASignalMayLinkItsOwnGroupsIntoEveryPluginAndDieFirst) {
    const int before = g_liveProperties;
    {
        SignalLike signal;
        signal.Show(9);
        signal.Show(5);
        CPropertyTree* tree = signal.plugins[5]->GetPropertyTree();
        EXPECT_EQ(tree->GetFirstGroup(), &signal.common);
        EXPECT_EQ(tree->FindGroup(L"Value Range")->FindProperty(L"Axis"), &signal.axis);
        // Two Min properties, one Name and one Axis: 2 + 1 + 1 = 4. Linking shares the objects and
        // makes no copies.
        EXPECT_EQ(g_liveProperties, before + 4);
    }
    // A leak would leave the count above the start value, a double destruction below it.
    EXPECT_EQ(g_liveProperties, before);
}

using common::renderer::Color;
using common::renderer::RectI;

// Differs from both hatch colours and from the shaded line, so an untouched pixel is always
// recognisable.
constexpr Color kPainted(0x123456);

// A canvas painted all over, so that the test sees which pixels a plug-in
// touched.
std::unique_ptr<test::RecordingRenderer> PaintedCanvas() {
    auto renderer = std::make_unique<test::RecordingRenderer>(64, 48, kPainted);
    return renderer;
}

TEST(BarePlugin, DrawsOnlyTheHatchAndEndsTheCurveAtOnce) {
    PluginContext context;
    CSignalTypePlugin plugin(&context);
    auto renderer = PaintedCanvas();
    const RectI area{5, 7, 45, 30};

    void* state =
        plugin.BeginDrawing(renderer.get(), renderer.get(), area, 0.0, 0, 1e-6, false, nullptr, nullptr);
    EXPECT_EQ(state, nullptr);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Left and top belong to the area, right and bottom do not: column 45 and row 30 must
            // keep the paint.
            const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
            // The hatch lines are diagonals 8 pixels apart, counted from the area's corner and not
            // the canvas: (5, 7) gives 0 and (12, 8) gives 7 + 1 = 8, so both are on a line.
            const bool onLine = ((x - area.left) + (y - area.top)) % 8 == 0;
            const Color expected = !inside ? kPainted : onLine ? Color(0xE0E0FF) : Color(0xFFFFFF);
            ASSERT_EQ(renderer->PixelAt(x, y).GetValue(), expected.GetValue()) << x << ", " << y;
        }
    }
    // There is one more time than samples.
    const std::int64_t times[] = {0, 10, 20};
    const std::uint8_t samples[] = {1, 2};
    EXPECT_EQ(plugin.DrawSamples(renderer.get(), renderer.get(), state, 0, samples, times, 2), 3);
    // With a count of 0 the sample pointer may be null, and the answer is still 3.
    EXPECT_EQ(plugin.DrawSamples(renderer.get(), renderer.get(), state, 0, nullptr, times, 0), 3);
    // Must accept the null state that BeginDrawing returned.
    plugin.EndDrawing(nullptr);
    EXPECT_EQ(plugin.GetMarkerMode(), 0);
    EXPECT_EQ(plugin.GetPluginContext(), &context);
}

TEST(BarePlugin, HasNoPropertiesTextsOrValues) {
    CSignalTypePlugin plugin;
    const std::uint8_t samples[] = {0, 7};
    EXPECT_TRUE(plugin.FormatValue(samples, 1, true, true, nullptr, nullptr).IsEmpty());
    EXPECT_TRUE(std::isnan(plugin.GetValue(samples, 1)));
    EXPECT_TRUE(std::isnan(plugin.GetDisplayValue(samples, 1)));
    EXPECT_FALSE(plugin.IsNumeric());
    int y = -1;
    double value = 0;
    EXPECT_FALSE(plugin.ValueToPixel(RectI{0, 0, 10, 10}, 1.0, &y));
    EXPECT_FALSE(plugin.PixelToValue(RectI{0, 0, 10, 10}, 3, &value));
    EXPECT_EQ(plugin.GetPropertyTree()->GetFirstGroup(), nullptr);
    EXPECT_EQ(plugin.GetHeightProperty(), nullptr);
    EXPECT_EQ(plugin.GetValueRangeGroup(), nullptr);
    EXPECT_EQ(plugin.GetEnumerationProperty(), nullptr);
    EXPECT_EQ(plugin.GetExtraProperty(), nullptr);
    EXPECT_EQ(plugin.GetMinHeight(), 50);
    EXPECT_EQ(plugin.GetMaxHeight(), 50);
    EXPECT_EQ(plugin.GetCurveColor(), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(plugin.GetCompareFunction(0, 0), nullptr);
    // A preset value shows that a refused call leaves the output alone.
    std::int64_t eventTime = -1;
    EXPECT_FALSE(plugin.GetEventTime(0, 0, 1, 5, 0, 9, &eventTime));
    EXPECT_EQ(eventTime, -1);
    EXPECT_TRUE(plugin.GetLinkedFiles(L"/tmp/a.ovtrace", nullptr).empty());
    plugin.ReservedHook();
}

// A plug-in with a value axis that puts every value on one fixed row.
class FixedRowPlugin : public CSignalTypePlugin {
public:
    explicit FixedRowPlugin(int row) : m_row(row) {}
    // DrawValueLine reaches this through the virtual call; returning true says there is an axis.
    // Area and value are ignored, so the expected row is known.
    bool ValueToPixel(const RectI&, double, int* y) override {
        *y = m_row;
        return true;
    }

private:
    int m_row;
};

TEST(DrawValueLine, ShadesTheValueRowAcrossTheAreaOrNothingWithoutAnAxis) {
    const RectI area{4, 2, 30, 40};
    // Each share is truncated by itself. For the lowest byte, 0x56 is 86 and gives 43 + 21, 0xFF
    // gives 63, and the sum 127 is 0x7F.
    const Color cursor(0x0000FF);
    // 0x123456 / 2 + 0x123456 / 4 + 0x0000FF / 4, per channel.
    const Color shaded(0x0D277F);
    struct Case {
        const char* name;
        std::unique_ptr<CSignalTypePlugin> plugin;
        bool drawn;
    };
    // A plain array, since the unique_ptr members could not be copied out of an initializer list.
    Case cases[] = {{"bare", std::make_unique<CSignalTypePlugin>(), false},
                    {"axis", std::make_unique<FixedRowPlugin>(11), true}};
    for (Case& c : cases) {
        auto renderer = PaintedCanvas();
        EXPECT_EQ(c.plugin->DrawValueLine(renderer.get(), area, 3.5, cursor), c.drawn) << c.name;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                // Row 11 lies within the area, and the line covers columns 4 to 29 only.
                const bool onLine = c.drawn && y == 11 && x >= area.left && x < area.right;
                ASSERT_EQ(renderer->PixelAt(x, y).GetValue(), (onLine ? shaded : kPainted).GetValue())
                    << c.name << " " << x << ", " << y;
            }
        }
    }
}

}  // namespace

}  // namespace signal_type_plugin_test
