// The text strip of the string types on the recording renderer: boxes for runs
// of equal texts, one flag per pixel column, gaps, low rows, the right edge
// and blocks far left of the area.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datatypes/PluginContext.h"
#include "datatypes/StringPlugins.h"
#include "tests/datatypes/StringBlock.h"
#include "tests/support/RecordingRenderer.h"

namespace string_row_drawing_test {

namespace {

using plugins::CStr8Plugin;
using string_test::VaryingBlock;
using test::RecordingRenderer;

constexpr std::int64_t kGap = std::int64_t{1} << 62;

struct Strip {
    explicit Strip(common::renderer::RectI area, std::int64_t startTime = 0) : area(area) {
        context.UseViewSettings(settings);
        plugin = std::make_unique<CStr8Plugin>(&context);
        state = plugin->BeginDrawing(&renderer, &renderer, area, 0.0, startTime, 1.0, false, nullptr, nullptr);
    }
    ~Strip() { plugin->EndDrawing(state); }

    // One block; times holds one stamp more than texts.
    int Draw(const std::vector<std::string>& texts, const std::vector<std::int64_t>& times) {
        const VaryingBlock block(texts);
        return plugin->DrawSamples(&renderer, &renderer, state, 0, block.bytes.get(), times.data(),
                                   static_cast<int>(texts.size()));
    }

    // Each box as left x and width; each flag by its left x; each text.
    std::vector<std::pair<int, int>> Boxes() const {
        std::vector<std::pair<int, int>> boxes;
        for (const auto& call : renderer.Calls("DrawRect"))
            boxes.emplace_back(static_cast<int>(call.numbers[0]), static_cast<int>(call.numbers[2]));
        return boxes;
    }
    std::vector<int> Flags() const {
        std::vector<int> flags;
        for (const auto& call : renderer.Calls("FillPolygon"))
            flags.push_back(static_cast<int>(call.points.at(0).x));
        return flags;
    }
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> texts;
        for (const auto& call : renderer.Calls("DrawTextAt"))
            texts.push_back(call.text);
        return texts;
    }

    common::renderer::RectI area;
    DataTypeViewSettings settings;
    PluginContext context;
    RecordingRenderer renderer;
    std::unique_ptr<CStr8Plugin> plugin;
    void* state = nullptr;
};

TEST(StringRowDrawing, ThreeEqualTextsDrawOneBoxAndThreeFlags) {
    Strip strip({0, 0, 100, 32});
    EXPECT_EQ(strip.Draw({"a", "a", "a"}, {10, 20, 30, 50}), 1);
    EXPECT_EQ(strip.Boxes(), (std::vector<std::pair<int, int>>{{10, 41}}));  // 10 to 50, outline to 51
    EXPECT_EQ(strip.Flags(), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(strip.Texts(), (std::vector<std::wstring>{L"a"}));
    // The text: 2 pixels into the box's inside, centred in the box above the
    // flags (bottom 32 - 6 = 26).
    const auto text = strip.renderer.Calls("DrawTextAt").at(0);
    EXPECT_EQ(text.numbers[0], 13);
    EXPECT_EQ(text.numbers[1], 1 + (24 - RecordingRenderer::kNormalFontHeight) / 2);
    const auto flag = strip.renderer.Calls("FillPolygon").at(0);
    EXPECT_EQ(flag.brush->color, common::renderer::Color(0));
    EXPECT_EQ(flag.points.size(), 4u);
    EXPECT_EQ(flag.points[1].x, 17);
    EXPECT_EQ(flag.points[2].y, 32);
    // The box is filled in the light grey fill colour.
    EXPECT_EQ(strip.renderer.PixelAt(30, 10), common::renderer::Color(0xF0F0F0));
}

TEST(StringRowDrawing, SamplesOfOnePixelColumnShareOneFlag) {
    Strip strip({0, 0, 100, 32});
    strip.Draw({"a", "a", "a", "a"}, {10, 10, 11, 30, 50});
    EXPECT_EQ(strip.Flags(), (std::vector<int>{10, 11, 30}));
}

TEST(StringRowDrawing, AGapClosesTheBoxAtItsOwnX) {
    Strip strip({0, 0, 100, 32});
    EXPECT_EQ(strip.Draw({"a", "", "a"}, {10, 40 | kGap, 60, 80}), 1);
    EXPECT_EQ(strip.Boxes(), (std::vector<std::pair<int, int>>{{10, 31}, {60, 21}}));
    EXPECT_EQ(strip.Flags(), (std::vector<int>{10, 60}));  // none at the gap
    EXPECT_EQ(strip.Texts(), (std::vector<std::wstring>{L"a", L"a"}));
}

TEST(StringRowDrawing, ADifferentTextStartsANewBoxAndTheOpenOneGoesOnInTheNextBlock) {
    Strip strip({0, 0, 100, 32});
    EXPECT_EQ(strip.Draw({"a", "a"}, {10, 20, 30}), 1);
    EXPECT_EQ(strip.Boxes(), (std::vector<std::pair<int, int>>{{10, 21}}));
    strip.renderer.ClearCalls();
    EXPECT_EQ(strip.Draw({"a", "b"}, {30, 40, 50}), 1);
    // "a" again from its start, up to the flag of "b" and its width; then "b".
    EXPECT_EQ(strip.Boxes(), (std::vector<std::pair<int, int>>{{10, 38}, {40, 11}}));
    EXPECT_EQ(strip.Texts(), (std::vector<std::wstring>{L"a", L"b"}));
}

TEST(StringRowDrawing, ALowRowShowsTheFilledBoxWithoutText) {
    Strip strip({0, 0, 100, 4});
    strip.Draw({"a"}, {10, 50});
    EXPECT_EQ(strip.Boxes().size(), 1u);
    EXPECT_EQ(strip.renderer.Calls("FillRect").size(), 1u);
    EXPECT_TRUE(strip.Texts().empty());
}

TEST(StringRowDrawing, TheRowStopsAtTheRightEdge) {
    Strip strip({0, 0, 100, 32});
    EXPECT_EQ(strip.Draw({"a", "b", "c", "d"}, {50, 100, 150, 200, 250}), 3);
    // The samples beyond the sample at the edge are not looked at.
    EXPECT_EQ(strip.Flags(), (std::vector<int>{50, 100}));
    EXPECT_EQ(strip.Texts(), (std::vector<std::wstring>{L"a", L"b"}));
    // A block with no samples ends the strip too.
    EXPECT_EQ(strip.plugin->DrawSamples(&strip.renderer, &strip.renderer, strip.state, 0, nullptr, nullptr, 0), 3);
}

// A sample a million seconds left of the area at one pixel per nanosecond
// lies 10^15 pixels left: its flag and box are clamped without passing
// through an int (UBSan reports the overflow).
TEST(StringRowDrawing, SamplesFarLeftAreClampedToTheArea) {
    constexpr std::int64_t kStart = 1'000'000'000'000'000;
    Strip strip({0, 0, 100, 32}, kStart);
    EXPECT_EQ(strip.Draw({"a", "b"}, {0, kStart + 50, kStart + 60}), 1);
    EXPECT_EQ(strip.Flags(), (std::vector<int>{-8, 50}));
    EXPECT_EQ(strip.Boxes(), (std::vector<std::pair<int, int>>{{-1, 59}, {50, 11}}));
    // The text of the box that starts left of the area begins at its left edge.
    EXPECT_EQ(strip.renderer.Calls("DrawTextAt").at(0).numbers[0], 2);
}

}  // namespace

}  // namespace string_row_drawing_test
