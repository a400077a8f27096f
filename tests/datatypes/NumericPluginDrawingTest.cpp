// A numeric plug-in's side of drawing: BeginDrawing starts a curve from the
// properties last published, for the view's margin, and the marker passes
// follow the marker style.
#include <gtest/gtest.h>

#include "NumericPluginCases.h"
#include "controls/CColorProperty.h"
#include "controls/CImageChoiceProperty.h"
#include "tests/support/RecordingRenderer.h"

namespace numeric_plugin_drawing_test {

using namespace numeric_test;

namespace {

using test::RecordingRenderer;

// Falls back to 0xFFFFFFFF when no pen was created, so a curve that makes no pen fails the colour
// comparison instead of reading from an empty list.
common::renderer::Color LastPenColor(const RecordingRenderer& renderer) {
    const auto pens = renderer.Calls("CreatePen");
    return pens.empty() ? common::renderer::Color(0xFFFFFFFF) : pens.back().pen->color;
}

TEST(NumericPluginDrawing, CurvesStartFromThePublishedPropertiesWithTheViewsMargin) {
    for (const Instance& instance : AllInstances()) {
        SCOPED_TRACE(instance.name);
        PluginDocument document;
        auto plugin = document.Make(instance);
        // Both passes use the same plug-in, compact first. The margin of 2 must therefore give way
        // to 4 at the second BeginDrawing, which shows that it is set anew for each curve.
        for (const bool compact : {true, false}) {
            RecordingRenderer renderer;
            void* drawing = plugin->BeginDrawing(&renderer, &renderer, {0, 0, 200, 50}, 0.0, 0, 1e-6, compact,
                                                 nullptr, nullptr);
            EXPECT_NE(drawing, nullptr);
            EXPECT_EQ(instance.margin(*plugin), compact ? 2 : 4);
            plugin->EndDrawing(drawing);
        }
        // Ending a null drawing has to be accepted; the test only requires that the call returns.
        plugin->EndDrawing(nullptr);

        // a changed line colour reaches the next curve
        auto* line = dynamic_cast<CColorProperty*>(FindProperty(*plugin, L"Line Color"));
        ASSERT_NE(line, nullptr);
        // UpdateProperties is not called in between, so the new colour has to reach BeginDrawing
        // through the property change alone.
        line->SetColorText(L"#123456");
        RecordingRenderer after;
        void* later = plugin->BeginDrawing(&after, &after, {0, 0, 200, 50}, 0.0, 0, 1e-6, false, nullptr, nullptr);
        // The text is red 0x12, green 0x34, blue 0x56, and the renderer's colour keeps that order.
        // A COLORREF of the same colour would be 0x563412, so a missing conversion shows up here.
        EXPECT_EQ(LastPenColor(after), common::renderer::Color(0x123456));
        plugin->EndDrawing(later);
    }
}

TEST(NumericPluginDrawing, MarkersAddASecondPassUnlessNoneIsDrawn) {
    struct Case {
        int style;         // "Marker Style"; 0 takes the document's default
        int documentStyle;
        int passes;
    };
    // Style 11 draws no marker and leaves one pass, while 3 adds the second. The last two rows
    // show that a style of the plug-in's own beats the document's: 11 over 3 still gives one pass.
    const Case cases[] = {{0, 11, 1}, {0, 3, 2}, {3, 11, 2}, {11, 3, 1}};
    // Taken by position, so a change in the order of AllInstances changes the type tested here.
    const Instance& dint = AllInstances()[9];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << " over " << c.documentStyle);
        PluginDocument document;
        document.context.defaultMarkerStyle = c.documentStyle;
        auto plugin = document.Make(dint);
        auto* style = dynamic_cast<CImageChoiceProperty*>(FindProperty(*plugin, L"Marker Style"));
        ASSERT_NE(style, nullptr);
        style->SetSelection(c.style);
        plugin->UpdateProperties();
        EXPECT_EQ(plugin->GetMarkerMode(), c.passes);
    }
}

}  // namespace

}  // namespace numeric_plugin_drawing_test
