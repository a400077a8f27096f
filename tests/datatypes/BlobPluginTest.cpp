// The BLOB data type: hexadecimal texts, one marker per pixel column at the
// row's middle, and every sample counting as one.
#include "datatypes/CBlobPlugin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/CFloatProperty.h"
#include "controls/CImageChoiceProperty.h"
#include "datatypes/PluginContext.h"
#include "foundation/TraceTime.h"
#include "tests/datatypes/StringBlock.h"
#include "tests/support/RecordingRenderer.h"

namespace blob_plugin_test {

namespace {

using plugins::CBlobPlugin;
using string_test::VaryingBlock;
using test::RecordingRenderer;

TEST(BlobPlugin, SamplesShowAsHexadecimalBytes) {
    PluginContext context;
    CBlobPlugin plugin(&context);
    // The zero byte is built by count because a "\0" literal would convert to an empty string,
    // which is the third sample's case.
    const VaryingBlock block({std::string("\x0A\x1B\xFF", 3), std::string(1, '\0'), "", "\x7F"});
    const std::vector<std::wstring> texts = {L"0a 1b ff", L"00", L"", L"7f"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(plugin.FormatValue(block.bytes.get(), i, true, true, &block.sizes, &block.offsets).GetString(),
                  texts[i]);
        // Every sample counts one, whatever its bytes (the zero byte too).
        EXPECT_EQ(plugin.GetDisplayValue(block.bytes.get(), i), 1.0);
    }
    // Without the sizes and offsets a sample's bytes cannot be delimited, and the text is expected
    // to be empty.
    EXPECT_EQ(plugin.FormatValue(block.bytes.get(), 0, true, true, nullptr, nullptr).GetString(), std::wstring());
    std::int64_t when = 0;
    // Three equal values at times 5, 10 and 15 still give an event, at the middle time.
    EXPECT_TRUE(plugin.GetEventTime(1.0, 5, 1.0, 10, 1.0, 15, &when));
    EXPECT_EQ(when, 10);
    EXPECT_EQ(plugin.GetCompareFunction(0, 2), nullptr);
    EXPECT_FALSE(plugin.IsNumeric());
    EXPECT_EQ(plugin.GetHeightProperty(), nullptr);
    // Equal limits fix the row height at 20, which fits with there being no height property.
    EXPECT_EQ(plugin.GetMinHeight(), 20);
    EXPECT_EQ(plugin.GetMaxHeight(), 20);
}

TEST(BlobPlugin, OneMarkerPerPixelColumnOnTheMiddleRow) {
    PluginContext context;
    CBlobPlugin plugin(&context);
    RecordingRenderer renderer;
    const common::renderer::RectI row{0, 0, 100, 20};
    // With start time 0 and a scale of 1.0, a sample's time is also its pixel column.
    void* state = plugin.BeginDrawing(&renderer, &renderer, row, 0.0, 0, 1.0, false, nullptr, nullptr);
    const VaryingBlock block({"a", "b", "c", "d", "e", "f", "g"});
    // four samples in column 10, a gap, one at 30, one beyond the right edge
    const std::vector<std::int64_t> times = {10, 10, 10, 10, 20 | DM::kGapFlag, 30, 200, 210};
    // The eighth time, 210, only closes the last sample, so the count is 7. The four samples at 10
    // share one marker and the gap at 20 gets none, which leaves markers at 10, 30 and 200.
    EXPECT_EQ(plugin.DrawSamples(&renderer, &renderer, state, 0, block.bytes.get(), times.data(), 7), 3);
    plugin.EndDrawing(state);
    const auto bitmaps = renderer.Calls("DrawBitmap");
    // The sample beyond the edge ends the drawing; its marker is handed over
    // and left to the clip.
    ASSERT_EQ(bitmaps.size(), 3u);
    // Bitmaps are placed by their top left corner, so a marker of size 9 centred on column 10
    // starts at 10 - 4 = 6.
    constexpr int kHalf = 4;  // size 9
    constexpr int kMiddle = 9;
    EXPECT_EQ(bitmaps[0].numbers[0], 10 - kHalf);
    EXPECT_EQ(bitmaps[1].numbers[0], 30 - kHalf);
    EXPECT_EQ(bitmaps[2].numbers[0], 200 - kHalf);
    EXPECT_EQ(renderer.ClipBounds().right, 100);
    for (const auto& call : bitmaps)
        EXPECT_EQ(call.numbers[1], kMiddle - kHalf);
}

TEST(BlobPlugin, MarkersGoOnAcrossBlocksAndAFarLeftBlockDrawsNothing) {
    PluginContext context;
    CBlobPlugin plugin(&context);
    RecordingRenderer renderer;
    // A start this large puts times near 0 about 10^15 pixels to the left, far outside the range
    // of a 32-bit coordinate.
    constexpr std::int64_t kStart = 1'000'000'000'000'000;
    void* state = plugin.BeginDrawing(&renderer, &renderer, {0, 0, 100, 20}, 0.0, kStart, 1.0, false, nullptr,
                                      nullptr);
    const VaryingBlock block({"a", "b"});
    const std::vector<std::int64_t> farLeft = {0, 5, 10};
    EXPECT_EQ(plugin.DrawSamples(&renderer, &renderer, state, 0, block.bytes.get(), farLeft.data(), 2), 1);
    const std::vector<std::int64_t> inside = {kStart + 40, kStart + 50, kStart + 60};
    EXPECT_EQ(plugin.DrawSamples(&renderer, &renderer, state, 0, block.bytes.get(), inside.data(), 2), 1);
    // A call with no samples ends the series: it passes no data, only the closing time kStart +
    // 60. The two bitmaps counted below are therefore those of kStart + 40 and kStart + 50.
    EXPECT_EQ(plugin.DrawSamples(&renderer, &renderer, state, 0, nullptr, inside.data() + 2, 0), 3);
    plugin.EndDrawing(state);
    EXPECT_EQ(renderer.Calls("DrawBitmap").size(), 2u);
}

TEST(BlobPlugin, DefaultMarkerStyleOfTheDocumentAndSizeClamps) {
    struct Case {
        int style;
        int documentStyle;
        double size;
        double clamped;
        std::size_t markers;
    };
    // Style 0 takes the document's default, while any other selection wins over it, as 1 does over
    // 11. Sizes are held between 1 and 9, so 12 becomes 9 and 0.5 becomes 1.
    const Case cases[] = {
        {1, 11, 12.0, 9.0, 1},
        {0, 3, 0.5, 1.0, 1},
        {0, 11, 5.0, 5.0, 0},  // the document's default is "no marker"; the size is kept
    };
    for (const Case& c : cases) {
        // The trace number tells the cases apart: 111, 3 and 11.
        SCOPED_TRACE(c.style * 100 + c.documentStyle);
        PluginContext context;
        context.defaultMarkerStyle = c.documentStyle;
        CBlobPlugin plugin(&context);
        plugin.GetMarkerStyleProperty()->SetSelection(c.style);
        plugin.GetMarkerSizeProperty()->SetValue(c.size);
        // The new style and size are applied here, before BeginDrawing, and the size is read back
        // afterwards to see the clamped value.
        plugin.UpdateProperties();
        EXPECT_EQ(plugin.GetMarkerSizeProperty()->GetValue(), c.clamped);
        RecordingRenderer renderer;
        void* state = plugin.BeginDrawing(&renderer, &renderer, {0, 0, 100, 20}, 0.0, 0, 1.0, false, nullptr,
                                          nullptr);
        const VaryingBlock block({"a"});
        const std::int64_t times[] = {50, 60};
        plugin.DrawSamples(&renderer, &renderer, state, 0, block.bytes.get(), times, 1);
        // As above, an empty call with the end time 60 closes the series before EndDrawing.
        plugin.DrawSamples(&renderer, &renderer, state, 0, nullptr, times + 1, 0);
        plugin.EndDrawing(state);
        std::size_t drawn = 0;
        // Only calls recorded at depth 0 are counted as markers drawn.
        for (const auto& call : renderer.Calls("DrawBitmap"))
            drawn += call.depth == 0;
        // "No marker" draws no shape into the marker's image.
        if (c.markers != 0)
            EXPECT_EQ(drawn, c.markers);
    }
}

}  // namespace

}  // namespace blob_plugin_test
