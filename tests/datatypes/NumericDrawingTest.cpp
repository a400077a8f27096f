// The start of a numeric curve: the copy of the properties that drawing
// reads, the reference lines, pens, painter and fill, and drawing from that
// copy while the user-interface thread changes the properties.
#include "datatypes/NumericDrawing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controls/CBooleanProperty.h"
#include "controls/CColorProperty.h"
#include "controls/CEnumTypeProperty.h"
#include "controls/CFloatListProperty.h"
#include "controls/CFloatProperty.h"
#include "controls/CImageChoiceProperty.h"
#include "datatypes/DrawingSnapshot.h"
#include "datatypes/NumericPlugins.h"
#include "foundation/XmlString.h"
#include "tests/datatypes/NumericPluginCases.h"
#include "tests/support/RecordingRenderer.h"

namespace numeric_drawing_test {

namespace {

using numeric_test::PluginDocument;
using test::RecordingRenderer;

// A plug-in whose "Display" group and fill colour the test can reach.
template <class Plugin>
struct Exposed : Plugin {
    using Plugin::Plugin;
    using Plugin::m_display;
};

// The template above opens only m_display, so the bool type has its own struct that also opens
// m_fillColor.
struct ExposedBool : plugins::CBoolPlugin {
    using plugins::CBoolPlugin::CNumericPlugin;
    using plugins::CBoolPlugin::m_display;
    using plugins::CBoolPlugin::m_fillColor;
};

// Replaces a "Reference Lines" list with values, as the grid's dialog does.
void SetReferenceLines(CFloatListProperty& list, const std::vector<double>& values) {
    // Fills the list by way of XML: the values become text, a scratch property loads that text,
    // and the target copies its value. std::to_string writes six decimals, so 1.5 goes in as
    // 1.500000 and a finer fraction would be rounded. An empty vector gives a list element without
    // values.
    std::string text = "<Owner><FloatListProperty>";
    for (const double value : values)
        text += "<value>" + std::to_string(value) + "</value>";
    text += "</FloatListProperty></Owner>";
    DM::XmlString reader = DM::XmlString::XmlStringFromText(text.c_str(), true);
    reader.FindElement("Owner", false, true);
    // Load is called with the reader inside Owner, among whose children the list element stands.
    reader.EnterElement(reader, true);
    CFloatListProperty source(L"", L"", false);
    source.Load(reader);
    list.CopyValueFrom(source);
}

// Two enumeration types over different ranges.
class TwoEnumTypes : public IEnumTypeDefinitionProvider {
public:
    TwoEnumTypes() {
        // The factor A is top / 5, so over raw values 0 to 5 the first type reaches 10 (factor 2)
        // and the second 1000 (factor 200). The different ranges let a test tell which type was
        // selected.
        for (const double top : {10.0, 1000.0}) {
            EnumTypeDefinition definition;
            definition.Name = top == 10.0 ? L"Small" : L"Large";
            EnumTypeMappingEntry entry;
            entry.Min = 0;
            entry.Max = 5;
            entry.A = top / 5.0;
            definition.Mapping[entry.Max] = entry;
            // Called once the entry is in the map, because the range is worked out from the
            // mapping.
            definition.UpdateValueRange();
            m_definitions.push_back(definition);
        }
    }
    const std::vector<EnumTypeDefinition>& GetEnumTypeDefinitions() const override { return m_definitions; }

private:
    std::vector<EnumTypeDefinition> m_definitions;
};

// Gives the second number of each DrawLine call, the row where the line starts, in drawing order.
// It takes in every DrawLine the renderer recorded, so call it before anything else draws lines.
std::vector<int> ReferenceRows(const RecordingRenderer& renderer) {
    std::vector<int> rows;
    for (const auto& call : renderer.Calls("DrawLine"))
        rows.push_back(static_cast<int>(call.numbers[1]));
    return rows;
}

TEST(NumericDrawingTest, CopiesWhatDrawingReads) {
    PluginDocument document;
    TwoEnumTypes enumTypes;
    // The context holds the provider's address. The plug-in is declared after the provider and is
    // therefore destroyed before it.
    document.context.enumTypeProviders = {&enumTypes};
    Exposed<plugins::CDintPlugin> plugin(&document.context);
    NumericDisplayProperties& display = plugin.m_display;
    display.lineColor->SetColor(RGB(10, 20, 30));
    display.lineWidth->SetValue(2.0);
    display.interpolate->SetValue(true);
    display.markerStyle->SetSelection(6);
    SetReferenceLines(*display.referenceLines, {1.5, -2.0});

    // A type without a fill passes null for the fill colour and false for the last argument, which
    // marks the bool type.
    NumericDrawingProperties copy = MakeNumericDrawingProperties(display, nullptr, plugin, false);
    EXPECT_EQ(copy.lineColor, RGB(10, 20, 30));
    EXPECT_EQ(copy.lineWidth, 2.0f);
    EXPECT_TRUE(copy.interpolate);
    EXPECT_EQ(copy.markerStyle, 6);
    EXPECT_EQ(copy.referenceLines, (std::vector<double>{1.5, -2.0}));
    EXPECT_EQ(copy.minValue, plugin.GetMinProperty()->GetValue());
    EXPECT_FALSE(copy.enumeration.has_value());

    // a selected enumeration gives its range, whatever "Min" and "Max" say
    plugin.GetEnumerationProperty()->SetSelection(2);
    // Selection 0 means no enumeration, so selection 2 is the second definition, "Large". The copy
    // is made anew because an earlier one does not follow the properties.
    copy = MakeNumericDrawingProperties(display, nullptr, plugin, false);
    ASSERT_TRUE(copy.enumeration.has_value());
    EXPECT_EQ(copy.enumeration->Name, L"Large");
    EXPECT_EQ(copy.minValue, 0.0);
    EXPECT_EQ(copy.maxValue, 1000.0);

    ExposedBool flag(&document.context);
    flag.m_fillColor->SetColor(RGB(1, 2, 3));
    copy = MakeNumericDrawingProperties(flag.m_display, flag.m_fillColor, flag, true);
    // Nothing here sets "Fill", so this also checks that a new bool plug-in starts with it on. The
    // bool range is fixed at 0 to 1.
    EXPECT_TRUE(copy.fill);
    EXPECT_EQ(copy.fillColor, RGB(1, 2, 3));
    EXPECT_EQ(copy.minValue, 0.0);
    EXPECT_EQ(copy.maxValue, 1.0);
}

TEST(NumericDrawingTest, ReferenceLinesPensAndPainter) {
    NumericDrawingProperties properties;
    properties.lineColor = RGB(0x11, 0x22, 0x33);
    properties.lineStyle = 2;
    properties.lineWidth = 3.0f;
    properties.markerStyle = 0;
    properties.minValue = 0.0;
    properties.maxValue = 100.0;
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    // in range, beyond the range (still drawn, in the margin or outside), and
    // values that have no row
    properties.referenceLines = {50.0, 0.0, 150.0, 1e12, kNaN, kInf, -kInf};
    // The drawing gets a shared pointer to const data, so later changes to the local properties
    // object do not reach it.
    auto shared = std::make_shared<const NumericDrawingProperties>(properties);

    RecordingRenderer renderer;
    // rect 0..109 with margin 4: value 0 on row 104, 100 on row 4
    void* drawing = BeginNumericDrawing<std::int32_t>(shared, 4, 7, &renderer, &renderer, {0, 0, 100, 109}, 0.0,
                                                      0, 1.0);
    // The 100 units of the range cover 100 rows, so the row is 104 - value: 50 gives 54 and 150
    // gives -46. The huge 1e12 is held at -30000 rather than overflowing an int, and NaN and both
    // infinities draw no line.
    EXPECT_EQ(ReferenceRows(renderer), (std::vector<int>{54, 104, -46, -30000}));
    for (const auto& call : renderer.Calls("DrawLine")) {
        EXPECT_EQ(call.numbers[0], 0);
        EXPECT_EQ(call.numbers[2], 100);
        EXPECT_EQ(call.pen->color, ReferenceLineColor());
    }
    auto* curve = static_cast<NumericCurveDrawing<std::int32_t>*>(drawing);
    // Marker style 0 in the properties means that the style handed to BeginNumericDrawing, here 7,
    // is used.
    EXPECT_EQ(curve->state.markerPainter->GetStyle(), 7);  // the document's default
    EXPECT_EQ(curve->state.YOf(100.0), 4.0f);
    EXPECT_EQ(curve->state.fillBrush, nullptr);
    // Comparing the pointers shows that the drawing shares the properties and makes no second copy
    // of them.
    EXPECT_EQ(curve->properties, shared);
    const auto pens = renderer.Calls("CreatePen");
    ASSERT_FALSE(pens.empty());
    // RGB() keeps red in the lowest byte, so the property holds 0x332211, while the renderer's
    // colour has red on top. The expected 0x112233 shows that the bytes were reordered.
    EXPECT_EQ(pens.back().pen->color, common::renderer::Color(0x112233));
    EXPECT_EQ(pens.back().pen->style, common::renderer::PenStyle::Dash);
    EXPECT_EQ(pens.back().pen->width, 3.0f);
    // The drawing is an untyped pointer, so it must be ended with the same sample type it was
    // begun with.
    EndNumericDrawing<std::int32_t>(drawing);

    // the bool type fills only while "Fill" is on
    for (const bool fill : {true, false}) {
        properties.boolType = true;
        properties.fill = fill;
        properties.fillColor = RGB(0xC0, 0xFF, 0xC0);
        void* boolDrawing = BeginNumericDrawing<BoolSample>(
            std::make_shared<const NumericDrawingProperties>(properties), 2, 11, &renderer, &renderer,
            {0, 0, 100, 20}, 0.0, 0, 1.0);
        EXPECT_EQ(static_cast<NumericCurveDrawing<BoolSample>*>(boolDrawing)->state.fillBrush != nullptr, fill);
        EndNumericDrawing<BoolSample>(boolDrawing);
    }
    // Without properties there is no drawing: the result is null, and there is nothing to end.
    EXPECT_EQ(BeginNumericDrawing<BoolSample>(nullptr, 2, 11, &renderer, &renderer, {0, 0, 1, 1}, 0.0, 0, 1.0),
              nullptr);
}

TEST(NumericDrawingTest, WorkersDrawWhileTheInterfaceThreadChangesReferenceLinesAndEnumerations) {
    PluginDocument document;
    TwoEnumTypes enumTypes;
    document.context.enumTypeProviders = {&enumTypes};
    Exposed<plugins::CDintPlugin> plugin(&document.context);
    DrawingSnapshot<NumericDrawingProperties> published;
    const auto publish = [&] {
        published.Publish(MakeNumericDrawingProperties(plugin.m_display, nullptr, plugin, false));
    };
    // Published once before the workers start, because their first Get would otherwise have no
    // properties, and a drawing begun without them is null.
    publish();

    std::atomic<bool> stop{false};
    std::atomic<int> drawings{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w) {
        workers.emplace_back([&] {
            std::vector<std::int32_t> samples(256);
            // There is one time more than there are samples, so sample i spans times[i] to times[i
            // + 1], the last one included.
            std::vector<std::int64_t> times(257);
            for (int i = 0; i <= 256; ++i) {
                times[i] = i;
                if (i < 256)
                    samples[i] = i % 7;
            }
            // The second condition keeps the workers going after stop until four drawings are
            // done, so the final check holds even when the interface thread finishes first.
            while (!stop.load() || drawings.load() < 4) {
                // Each drawing has its own renderer, so the threads share no recording.
                RecordingRenderer renderer(300, 64);
                void* drawing = BeginNumericDrawing<std::int32_t>(published.Get(), 4, 1, &renderer, &renderer,
                                                                  {0, 0, 300, 64}, 0.0, 0, 1.0);
                auto* curve = static_cast<NumericCurveDrawing<std::int32_t>*>(drawing);
                // Reads the enumeration from the properties this drawing holds. A second Get could
                // return a newer copy, in which the enumeration is gone or is another one.
                if (curve->properties->enumeration)
                    curve->state.PlotEnumSteps(&renderer, samples.data(), times.data(), 256,
                                               *curve->properties->enumeration);
                else
                    curve->state.PlotSteps<plotting::NoopConversion>(&renderer, samples.data(), times.data(), 256);
                curve->state.PlotMarkers<plotting::NoopConversion>(&renderer, samples.data(), times.data(), 256,
                                                                   false);
                curve->state.FlushMarkers(&renderer);
                EndNumericDrawing<std::int32_t>(drawing);
                ++drawings;
            }
        });
    }
    for (int round = 0; round < 100; ++round) {
        // The list has 0 to 8 lines and is empty again every ninth round, so its storage keeps
        // changing size.
        std::vector<double> lines(static_cast<std::size_t>(round % 9), round * 0.5);
        SetReferenceLines(*plugin.m_display.referenceLines, lines);
        // Goes through no enumeration, "Small" and "Large" in turn, so the workers meet both ways
        // of plotting steps.
        plugin.GetEnumerationProperty()->SetSelection(round % 3);
        plugin.GetEnumerationProperty()->SetEnumTypes(document.context.enumTypeProviders);
        publish();
    }
    // Set before the joins, as the workers do not leave their loop without it.
    stop = true;
    for (auto& worker : workers)
        worker.join();
    EXPECT_GE(drawings.load(), 4);
}

}  // namespace

}  // namespace numeric_drawing_test
