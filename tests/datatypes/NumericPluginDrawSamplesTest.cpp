// A numeric plug-in's DrawSamples as a render task drives it: a line pass
// until it returns 2, a marker pass until it returns 3, block by block, and
// EndDrawing whenever the task ends. Geometry: the row {0, 0, 100, 109} with
// the normal margin of 4 and the range 0..100 gives y = 104 - value; one
// nanosecond is one pixel column.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "NumericPluginCases.h"
#include "controls/CBooleanProperty.h"
#include "controls/CColorProperty.h"
#include "controls/CImageChoiceProperty.h"
#include "foundation/renderer/GdiPlusRenderer.h"
#include "tests/support/RecordingRenderer.h"

namespace numeric_plugin_draw_samples_test {

using namespace numeric_test;

namespace {

using common::renderer::PointF;
using common::renderer::RectI;
using test::RecordingRenderer;

constexpr RectI kRow{0, 0, 100, 109};

// One locked block: count samples and count + 1 times, the last the block's end.
template <class T>
struct Block {
    std::vector<T> samples;
    std::vector<std::int64_t> times;
};

// Runs one pass over blocks as a render task does: the next block after 1,
// a step with nothing locked (count 0) once the data run out. Returns every
// result.
template <class T>
std::vector<int> RunPass(CSignalTypePlugin& plugin, RecordingRenderer& renderer, void* state, int pass,
                         const std::vector<Block<T>>& blocks) {
    std::vector<int> results;
    for (std::size_t i = 0;; ++i) {
        int result;
        if (i < blocks.size()) {
            const Block<T>& block = blocks[i];
            result = plugin.DrawSamples(&renderer, &renderer, state, pass, block.samples.data(), block.times.data(),
                                        static_cast<int>(block.samples.size()));
        } else {
            const std::int64_t end = blocks.empty() ? 0 : blocks.back().times.back();
            result = plugin.DrawSamples(&renderer, &renderer, state, pass, nullptr, &end, 0);
        }
        results.push_back(result);
        if (result != 1 || results.size() > blocks.size() + 1)
            return results;
    }
}

// Every point the line calls drew, in order, without repeated joins.
std::string LineText(const RecordingRenderer& renderer) {
    std::string text;
    PointF last{-1e9f, -1e9f};
    for (const auto& call : renderer.Calls())
        if (call.operation == "DrawPolyline" || call.operation == "DrawPolylineSegments")
            for (const auto& segment : call.segments)
                for (const PointF& p : segment.points) {
                    if (p.x == last.x && p.y == last.y)
                        continue;
                    char point[48];
                    std::snprintf(point, sizeof point, "(%g,%g)", p.x, p.y);
                    text += point;
                    last = p;
                }
    return text;
}

// A document with one enumeration type that draws raw 0..4 at 0 and raw 5
// and above at 100.
class Levels : public IEnumTypeDefinitionProvider {
public:
    Levels() {
        EnumTypeDefinition levels;
        levels.Name = L"Levels";
        levels.Mapping[4] = EnumTypeMappingEntry{0, 4, L"Low", 0.0, 0.0};
        levels.Mapping[255] = EnumTypeMappingEntry{5, 255, L"High", 0.0, 100.0};
        levels.UpdateValueRange();
        m_definitions.push_back(levels);
    }
    const std::vector<EnumTypeDefinition>& GetEnumTypeDefinitions() const override { return m_definitions; }

private:
    std::vector<EnumTypeDefinition> m_definitions;
};

struct Styles {
    int line = 1;
    int marker = 11;
    bool interpolate = false;
    bool fill = true;
    bool enumeration = false;
};

// A plug-in of instance drawn over 0..100 without automatic format.
std::unique_ptr<CSignalTypePlugin> MakePlugin(PluginDocument& document, const Instance& instance,
                                              const Styles& styles) {
    auto plugin = document.Make(instance);
    plugin->GetAutoFormatProperty()->SetValue(false);
    if (plugin->GetAutoRangeProperty()) {
        plugin->GetAutoRangeProperty()->SetValue(false);
        plugin->GetMaxProperty()->SetValue(100);
        plugin->GetMinProperty()->SetValue(0);
    }
    Get<CImageChoiceProperty>(*plugin, L"Line Style")->SetSelection(styles.line);
    Get<CImageChoiceProperty>(*plugin, L"Marker Style")->SetSelection(styles.marker);
    if (auto* interpolate = dynamic_cast<CBooleanProperty*>(FindProperty(*plugin, L"Interpolate")))
        interpolate->SetValue(styles.interpolate);
    if (plugin->GetFillProperty())
        plugin->GetFillProperty()->SetValue(styles.fill);
    if (styles.enumeration)
        plugin->GetEnumerationProperty()->SetSelection(1);
    plugin->UpdateProperties();
    return plugin;
}

const Instance& Word() { return AllInstances()[3]; }
const Instance& Bool() { return AllInstances()[0]; }
const Instance& Byte() { return AllInstances()[1]; }

TEST(NumericPluginDrawSamples, TheLineRoutineFollowsTheStylesTheCurveBeganWith) {
    struct Case {
        const char* what;
        const Instance* instance;
        Styles styles;
        std::string line;
        bool filled;
    };
    // Samples 1 at x 10 and 7 at x 30; the block ends at x 50.
    const Case cases[] = {
        // Steps hold the last value up to the block's end (the closing gap
        // sample lies a thousandth of a pixel after it); a line ends at its
        // last sample.
        {"steps", &Word(), {}, "(10,103)(30,103)(30,97)(50.001,97)", false},
        {"interpolated", &Word(), {1, 11, true}, "(10,103)(30,97)", false},
        {"enumerated steps, whatever Interpolate", &Byte(), {1, 11, true, true, true},
         "(10,104)(30,104)(30,4)(50.001,4)", false},
        {"bool steps", &Bool(), {1, 11, false, false}, "(10,4)(30,4)(50.001,4)", false},
        {"bool filled", &Bool(), {1, 11, false, true}, "(10,4)(30,4)(50.001,4)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PluginDocument document;
        Levels levels;
        document.context.enumTypeProviders = {&levels};
        auto plugin = MakePlugin(document, *c.instance, c.styles);
        RecordingRenderer renderer;
        void* state = plugin->BeginDrawing(&renderer, &renderer, kRow, 0.0, 0, 1.0, false, nullptr, nullptr);
        std::vector<int> results;
        if (c.instance == &Word()) {
            results = RunPass<std::uint16_t>(*plugin, renderer, state, 0, {{{1, 7}, {10, 30, 50}}});
        } else {
            results = RunPass<std::uint8_t>(*plugin, renderer, state, 0, {{{1, 7}, {10, 30, 50}}});
        }
        EXPECT_EQ(results, (std::vector<int>{1, 2}));
        EXPECT_EQ(LineText(renderer), c.line);
        EXPECT_EQ(!renderer.Calls("FillRect").empty(), c.filled);
        plugin->EndDrawing(state);
    }
}

TEST(NumericPluginDrawSamples, PassesEndAsTheStylesAndTheDataSay) {
    struct Case {
        const char* what;
        Styles styles;
        int documentMarkerStyle;
        std::vector<Block<std::uint16_t>> blocks;
        int markerMode;
        std::vector<int> linePass;
        std::vector<int> markerPass;
        std::string line;
        int markers;  // marker images copied
    };
    const Block<std::uint16_t> inside{{20, 40, 60}, {10, 20, 30, 40}};
    const Case cases[] = {
        {"no marker: one pass, the marker pass ends at once", {1, 11}, 3, {inside}, 1, {1, 2}, {3},
         "(10,84)(20,84)(20,64)(30,64)(30,44)(40.001,44)", 0},
        {"the document's default of no marker", {1, 0}, 11, {inside}, 1, {1, 2}, {3},
         "(10,84)(20,84)(20,64)(30,64)(30,44)(40.001,44)", 0},
        {"no line, markers", {0, 3}, 11, {inside}, 2, {2}, {1, 3}, "", 3},
        {"data ending inside the row run on to the block's end", {1, 3}, 11,
         {{{20}, {10, 25}}, {{40}, {25, 60}}}, 2, {1, 1, 2}, {1, 1, 3}, "(10,84)(25,84)(25,64)(60.001,64)", 2},
        // The line is cut at the row's edge; the marker beyond it is drawn
        // (and clipped) as the pass ends.
        {"data past the right edge end both passes at once", {1, 3}, 11, {{{20, 40}, {50, 150, 400}}}, 2, {2},
         {3}, "(50,84)(100,84)", 2},
        {"two samples in one column and row make one marker", {0, 3}, 11, {{{20, 20, 50}, {10, 10, 30, 40}}}, 2,
         {2}, {1, 3}, "", 2},
        {"nothing locked at all", {1, 3}, 11, {}, 2, {2}, {3}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PluginDocument document;
        document.context.defaultMarkerStyle = c.documentMarkerStyle;
        auto plugin = MakePlugin(document, Word(), c.styles);
        EXPECT_EQ(plugin->GetMarkerMode(), c.markerMode);
        RecordingRenderer renderer;
        void* state = plugin->BeginDrawing(&renderer, &renderer, kRow, 0.0, 0, 1.0, false, nullptr, nullptr);
        EXPECT_EQ(RunPass(*plugin, renderer, state, 0, c.blocks), c.linePass);
        EXPECT_EQ(LineText(renderer), c.line);
        EXPECT_EQ(RunPass(*plugin, renderer, state, 1, c.blocks), c.markerPass);
        EXPECT_EQ(static_cast<int>(renderer.Calls("DrawBitmap").size()), c.markers);
        plugin->EndDrawing(state);
    }
}

// Every instance reads its own sample width: three zero samples of any type
// are three steps on the row of 0, each with its marker.
TEST(NumericPluginDrawSamples, EveryInstanceDrawsBothPassesOverItsOwnSamples) {
    const std::vector<std::uint64_t> zeros(3, 0);  // wide enough for every sample type
    const std::vector<std::int64_t> times = {10, 20, 30, 40};
    for (const Instance& instance : AllInstances()) {
        SCOPED_TRACE(instance.name);
        PluginDocument document;
        auto plugin = MakePlugin(document, instance, {1, 3, false, false});
        ASSERT_EQ(plugin->GetMarkerMode(), 2);
        RecordingRenderer renderer;
        void* state = plugin->BeginDrawing(&renderer, &renderer, kRow, 0.0, 0, 1.0, false, nullptr, nullptr);
        for (const int pass : {0, 1}) {
            EXPECT_EQ(plugin->DrawSamples(&renderer, &renderer, state, pass, zeros.data(), times.data(), 3), 1);
            EXPECT_EQ(plugin->DrawSamples(&renderer, &renderer, state, pass, nullptr, &times.back(), 0), 2 + pass);
        }
        EXPECT_EQ(LineText(renderer), "(10,104)(20,104)(30,104)(40.001,104)");
        EXPECT_EQ(renderer.Calls("DrawBitmap").size(), 3u);
        plugin->EndDrawing(state);
    }
}

// A sample block need not be aligned for its type (the render tasks hand
// out blocks as the file holds them): samples one byte off any alignment draw
// as the aligned ones do.
TEST(NumericPluginDrawSamples, EveryInstanceReadsSamplesAtAnyByteOffset) {
    const std::vector<unsigned char> bytes(1 + 3 * 8, 0);  // three zero samples of any width, after one byte
    const std::vector<std::int64_t> times = {10, 20, 30, 40};
    for (const Instance& instance : AllInstances()) {
        SCOPED_TRACE(instance.name);
        PluginDocument document;
        auto plugin = MakePlugin(document, instance, {1, 3, false, false});
        RecordingRenderer renderer;
        void* state = plugin->BeginDrawing(&renderer, &renderer, kRow, 0.0, 0, 1.0, false, nullptr, nullptr);
        for (const int pass : {0, 1}) {
            EXPECT_EQ(plugin->DrawSamples(&renderer, &renderer, state, pass, bytes.data() + 1, times.data(), 3), 1);
            EXPECT_EQ(plugin->DrawSamples(&renderer, &renderer, state, pass, nullptr, &times.back(), 0), 2 + pass);
        }
        EXPECT_EQ(LineText(renderer), "(10,104)(20,104)(30,104)(40.001,104)");
        plugin->EndDrawing(state);
    }
}

TEST(NumericPluginDrawSamples, EndingATaskMidPassFreesEverythingAndDrawsNothing) {
    for (const int pass : {0, 1}) {
        SCOPED_TRACE(pass);
        PluginDocument document;
        auto plugin = MakePlugin(document, Word(), {1, 3});
        RecordingRenderer renderer;
        void* state = plugin->BeginDrawing(&renderer, &renderer, kRow, 0.0, 0, 1.0, false, nullptr, nullptr);
        const std::vector<std::uint16_t> samples = {20, 40, 60};
        const std::vector<std::int64_t> times = {10, 11, 30, 40};
        ASSERT_EQ(plugin->DrawSamples(&renderer, &renderer, state, pass, samples.data(), times.data(), 3), 1);
        const std::size_t drawn = renderer.Calls().size();
        plugin->EndDrawing(state);  // a line and a column of markers pending; the sanitizer sees leaks
        EXPECT_EQ(renderer.Calls().size(), drawn);
    }
}

// The curves as a graph row shows them, through the plug-ins' own drawing;
// with ORVALEN_NUMERIC_CURVE_PICTURE set to a path the picture is saved there.
TEST(NumericPluginDrawSamples, CurvesOnABitmap) {
    using namespace common::renderer;
    constexpr int kWidth = 400, kBand = 60;
    constexpr Color kBackground(0xFFFFFF);
    GdiPlusRenderer none(static_cast<Gdiplus::GpImage*>(nullptr));
    std::unique_ptr<Bitmap> bitmap(none.CreateBitmap(kWidth, 3 * kBand, kBackground, BitmapMode::Opaque));
    Renderer& renderer = *bitmap->GetRenderer();
    PluginDocument document;

    // Draws every pass of one curve in band over samples at 10, 30, 50, ...;
    // the data end at x 330, inside the band.
    auto draw = [&](CSignalTypePlugin& plugin, int band, const auto& samples) {
        std::vector<std::int64_t> times;
        for (std::size_t i = 0; i <= samples.size(); ++i)
            times.push_back(static_cast<std::int64_t>(10 + 20 * i));
        const RectI area{0, band * kBand, kWidth, (band + 1) * kBand};
        void* state = plugin.BeginDrawing(&renderer, &renderer, area, 0.0, 0, 1.0, false, nullptr, nullptr);
        for (int pass = 0; pass < plugin.GetMarkerMode(); ++pass) {
            int result = plugin.DrawSamples(&renderer, &renderer, state, pass, samples.data(), times.data(),
                                            static_cast<int>(samples.size()));
            if (result == 1)
                result = plugin.DrawSamples(&renderer, &renderer, state, pass, nullptr, &times.back(), 0);
            renderer.ResetClip();
        }
        plugin.EndDrawing(state);
    };

    auto word = MakePlugin(document, Word(), {1, 4});
    Get<CColorProperty>(*word, L"Line Color")->SetColor(RGB(0x20, 0x60, 0xC0));
    Get<CColorProperty>(*word, L"Marker Color")->SetColor(RGB(0xE0, 0x20, 0x20));
    word->UpdateProperties();
    draw(*word, 0, std::vector<std::uint16_t>{10, 40, 40, 90, 20, 60, 60, 5, 30, 80, 80, 20, 50, 50, 0, 90});

    auto real = MakePlugin(document, AllInstances()[10], {1, 6, true});
    std::vector<float> wave;
    for (int i = 0; i < 16; ++i)
        wave.push_back(50.0f + 45.0f * std::sin(i / 2.0f));
    draw(*real, 1, wave);

    auto flag = MakePlugin(document, Bool(), {1, 11, false, true});
    draw(*flag, 2, std::vector<std::uint8_t>{0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 1, 1});

    if (const char* path = std::getenv("ORVALEN_NUMERIC_CURVE_PICTURE")) {
        const std::string narrow(path);
        bitmap->Save(std::wstring(narrow.begin(), narrow.end()).c_str());
    }

    auto count = [&](int band, int fromX, int toX, auto test) {
        int n = 0;
        for (int y = band * kBand; y < (band + 1) * kBand; ++y)
            for (int x = fromX; x < toX; ++x)
                n += test(bitmap->GetPixel(x, y)) ? 1 : 0;
        return n;
    };
    const auto is = [](Color color) { return [color](Color pixel) { return pixel == color; }; };
    const auto ink = [&](Color pixel) { return !(pixel == kBackground); };
    EXPECT_GT(count(0, 0, kWidth, is(Color(0x2060C0))), 100);  // the steps
    EXPECT_GT(count(0, 0, kWidth, is(Color(0xE02020))), 16);   // a cross per sample
    // the last value runs on to the data's end at 330 and stops there
    EXPECT_GT(count(0, 315, 330, ink), 10);
    EXPECT_EQ(count(0, 336, kWidth, ink), 0);
    EXPECT_GT(count(1, 0, kWidth, ink), 200);
    // the bool curve: no markers, its fill in the bands where it is true
    EXPECT_GT(count(2, 30, 50, is(Color(0xC0FFC0))), 0);
    EXPECT_EQ(count(2, 70, 90, is(Color(0xC0FFC0))), 0);
}

}  // namespace

}  // namespace numeric_plugin_draw_samples_test
