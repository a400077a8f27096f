// The alarm data type: markers of set samples on the middle row, its three
// marker properties, texts, events and settings.
#include "datatypes/CAlarmPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "controls/CColorProperty.h"
#include "controls/CFloatProperty.h"
#include "controls/CImageChoiceProperty.h"
#include "datatypes/BuiltinPluginContainers.h"
#include "datatypes/CDrawingState.h"
#include "datatypes/CPluginInfo.h"
#include "datatypes/PluginContext.h"
#include "foundation/XmlString.h"
#include "storage/trace/SignalBlockFormat.h"
#include "storage/trace/StampArray.h"
#include "tests/support/RecordingRenderer.h"

namespace alarm_plugin_test {

namespace {

using plugins::CAlarmPlugin;
using test::RecordingRenderer;
using AlarmState = CDrawingState<BoolSample>;

// Where drawing starts at time 0 with scale 1.0, as in the Draw helper, a stamp is also its pixel
// column: stamp 30 lies at x 30.
constexpr common::renderer::RectI kRow{0, 0, 100, 20};

// Draws one block and then the end of the samples; the two results.
std::vector<int> Draw(CAlarmPlugin& plugin, RecordingRenderer& renderer, const std::vector<BoolSample>& samples,
                      const std::vector<std::int64_t>& times) {
    // BeginDrawing returns the state that ties the calls together; it goes into each DrawSamples
    // and is given back to EndDrawing.
    void* state = plugin.BeginDrawing(&renderer, &renderer, kRow, 0.0, 0, 1.0, false, nullptr, nullptr);
    std::vector<int> results;
    // The times hold one stamp more than the samples, the end of the last one.
    results.push_back(plugin.DrawSamples(&renderer, &renderer, state, 0, samples.data(), times.data(),
                                         static_cast<int>(samples.size())));
    // Null samples with a count of zero mark the end of the samples.
    results.push_back(plugin.DrawSamples(&renderer, &renderer, state, 0, nullptr, times.data(), 0));
    plugin.EndDrawing(state);
    return results;
}

// Reads settings from the children of a "Plugin" element.
DM::XmlString SettingsReader(const std::string& children) {
    // Wraps the children in a "Plugin" element and steps inside it, so the caller's lookups start
    // among the children.
    DM::XmlString reader = DM::XmlString::XmlStringFromText(("<Plugin>" + children + "</Plugin>").c_str(), true);
    reader.FindElement("Plugin", false, true);
    reader.EnterElement(reader, true);
    return reader;
}

TEST(AlarmPluginTest, SetSamplesGetOneMarkerPerPixelOnTheMiddleRow) {
    PluginContext context;
    CAlarmPlugin plugin(&context);
    RecordingRenderer renderer;
    // 0, 1, 0, 2 in four columns, then a second set sample in the last one.
    const std::vector<int> results = Draw(plugin, renderer, {0, 1, 0, 2, 3}, {10, 20, 30, 40, 40, 50});
    // A block that stays within the row returns 1; the closing call returns 3.
    EXPECT_EQ(results, (std::vector<int>{1, 3}));
    const auto bitmaps = renderer.Calls("DrawBitmap");
    ASSERT_EQ(bitmaps.size(), 2u);
    constexpr int kHalf = 4;                              // size 9
    // Works out as 19 - 10 = 9, so each marker's top edge is at 9 - 4 = 5.
    constexpr int kMiddle = (20 - 1) - (20 - 1 + 1) / 2;  // (bottom - 1) - trunc((height - 1) / 2 + 0.5)
    // Bitmaps are placed by their left edge, half a marker before the sample: 16 for stamp 20 and
    // 36 for stamp 40.
    EXPECT_EQ(bitmaps[0].numbers[0], 20 - kHalf);
    EXPECT_EQ(bitmaps[1].numbers[0], 40 - kHalf);
    for (const auto& call : bitmaps)
        EXPECT_EQ(call.numbers[1], kMiddle - kHalf);
    // Nothing is drawn through the curve renderer's lines.
    EXPECT_TRUE(renderer.Calls("DrawPolyline").empty());
}

TEST(AlarmPluginTest, GapsAndSamplesBeyondTheRightEdge) {
    PluginContext context;
    CAlarmPlugin plugin(&context);
    RecordingRenderer renderer;
    // The gap flag shares the 64-bit stamp with the time, so the first stamp below still carries
    // time 10.
    const std::int64_t gap = std::int64_t{1} << 62;
    // a set sample flagged as a gap draws nothing; one beyond the right edge
    // and its marker half ends the drawing at once (its marker is handed
    // over and left to the clip)
    const std::vector<int> results = Draw(plugin, renderer, {1, 1, 1, 1}, {10 | gap, 30, 200, 201, 210});
    // The row ends at 100 and half a marker adds 4, so stamp 200 is past both. The block itself
    // then returns 3, and the sample at 201 gets no marker.
    EXPECT_EQ(results, (std::vector<int>{3, 3}));
    const auto bitmaps = renderer.Calls("DrawBitmap");
    ASSERT_EQ(bitmaps.size(), 2u);
    EXPECT_EQ(bitmaps[0].numbers[0], 30 - 4);
    EXPECT_EQ(bitmaps[1].numbers[0], 200 - 4);
}

// Many samples per pixel column: one block with its columns passed over
// after their first set sample draws the markers that blocks of 63 samples
// (each taken sample by sample) draw, gaps, unset runs and the right edge
// included; the stamps where they lie draw as the copied array.
TEST(AlarmPluginTest, ABlockOfManySamplesPerColumnDrawsAsSampleBySample) {
    constexpr int kCount = 20'000;
    std::vector<BoolSample> samples;
    std::vector<std::int64_t> times;
    // A fixed seed and wrapping unsigned arithmetic give the same data on each run.
    std::uint32_t noise = 5;
    for (int i = 0; i < kCount; ++i) {
        noise = noise * 1664525u + 1013904223u;
        // Long unset stretches, then set samples now and then.
        samples.push_back((i / 700) % 3 == 0 ? 0 : static_cast<BoolSample>((noise >> 28) < 3 ? noise >> 24 : 0));
        // Roughly one stamp in 97 carries the gap flag, on set and unset samples alike.
        times.push_back(std::int64_t{i} * 7 | ((noise >> 20) % 97 == 0 ? DM::kGapFlag : 0));
    }
    // The closing stamp keeps times[from + count] within the array for the last block too.
    times.push_back(std::int64_t{kCount} * 7);
    // Draws the same data in blocks of the given size, through either the copied array or the
    // stamps in place, and returns the marker positions for comparison.
    const auto draw = [&](int blockSize, bool whereTheyLie) {
        PluginContext context;
        CAlarmPlugin plugin(&context);
        RecordingRenderer renderer(1000, 20);
        // 7 ns per sample at 0.01 pixels per ns: about 14 samples per column, past the right edge.
        void* state = plugin.BeginDrawing(&renderer, &renderer, {0, 0, 1000, 20}, 0.0, 0, 0.01, false, nullptr,
                                          nullptr);
        for (int from = 0; from < kCount; from += blockSize) {
            const int count = std::min(blockSize, kCount - from);
            // Views the stamps as raw bytes without copying them, which is why the block's end
            // stamp is passed separately. The times vector must stay unchanged while this is in
            // use.
            const DM::StampArray stamps(reinterpret_cast<const std::uint8_t*>(&times[static_cast<std::size_t>(from)]),
                                        static_cast<std::size_t>(count), times[static_cast<std::size_t>(from + count)]);
            const int result = whereTheyLie ? plugin.DrawSummarizedSamples(&renderer, &renderer, state, 0,
                                                                           &samples[static_cast<std::size_t>(from)],
                                                                           stamps, count, nullptr)
                                            : plugin.DrawSamples(&renderer, &renderer, state, 0,
                                                                 &samples[static_cast<std::size_t>(from)],
                                                                 &times[static_cast<std::size_t>(from)], count);
            // The data reaches 20,000 * 7 * 0.01 = 1400 pixels in a row of 1000, so the drawing
            // finishes before the samples run out.
            if (result == 3)
                break;
        }
        plugin.DrawSamples(&renderer, &renderer, state, 0, nullptr, times.data(), 0);
        plugin.EndDrawing(state);
        // Where the markers went (each block sets the clip again).
        std::vector<std::pair<double, double>> markers;
        for (const auto& call : renderer.Calls("DrawBitmap"))
            markers.emplace_back(call.numbers[0], call.numbers[1]);
        return markers;
    };
    // The reference: 63 samples cover between four and five columns.
    const std::vector<std::pair<double, double>> bySample = draw(63, false);
    // Guards against a match of empty or nearly empty lists.
    EXPECT_GT(bySample.size(), 100u);
    EXPECT_EQ(draw(kCount, false), bySample);
    // Blocks of 4096 also put block borders in the middle of pixel columns, where a column must
    // not get a second marker.
    EXPECT_EQ(draw(4096, true), bySample);
}

TEST(AlarmPluginTest, MarkerStyleZeroTakesTheDocumentsDefault) {
    struct Case {
        int selection;
        int documentDefault;
        int drawnStyle;
    };
    // Selection 0 follows the document, whichever style that has; selection 2 stays 2 although the
    // document says 11.
    const Case cases[] = {{0, 11, 11}, {0, 3, 3}, {2, 11, 2}};
    for (const Case& c : cases) {
        PluginContext context;
        context.defaultMarkerStyle = c.documentDefault;
        CAlarmPlugin plugin(&context);
        plugin.GetMarkerStyleProperty()->SetSelection(c.selection);
        // Called after the selection is set and before drawing starts, so that the drawing sees
        // the new style.
        plugin.UpdateProperties();
        RecordingRenderer renderer;
        void* state = plugin.BeginDrawing(&renderer, &renderer, kRow, 0.0, 0, 1.0, false, nullptr, nullptr);
        // The style is read from the painter in the drawing state, as the property itself would
        // still show 0.
        EXPECT_EQ(static_cast<AlarmState*>(state)->markerPainter->GetStyle(), c.drawnStyle);
        plugin.EndDrawing(state);
    }
}

TEST(AlarmPluginTest, PropertiesTextsAndEvents) {
    PluginContext context;
    CAlarmPlugin plugin(&context);
    EXPECT_EQ(plugin.GetMarkerStyleProperty()->GetSelection(), 1);
    EXPECT_EQ(plugin.GetMarkerColorProperty()->GetColor(), RGB(255, 0, 0));
    EXPECT_EQ(plugin.GetMarkerSizeProperty()->GetValue(), 9.0);
    // There is no height to set: the minimum and maximum are both 20, which fixes the row.
    EXPECT_EQ(plugin.GetHeightProperty(), nullptr);
    EXPECT_EQ(plugin.GetMinHeight(), 20);
    EXPECT_EQ(plugin.GetMaxHeight(), 20);
    EXPECT_EQ(plugin.GetMarkerMode(), 1);
    EXPECT_FALSE(plugin.IsNumeric());

    // Any value other than 0 counts as set; 0xFF gives the same text as 1 and is displayed as 1.0,
    // not 255.
    const BoolSample samples[] = {0, 1, 0xFF};
    EXPECT_EQ(plugin.FormatValue(samples, 0, false, false, nullptr, nullptr), CString());
    EXPECT_EQ(plugin.FormatValue(samples, 1, false, false, nullptr, nullptr), CString(L"occurred"));
    EXPECT_EQ(plugin.FormatValue(samples, 2, false, false, nullptr, nullptr), CString(L"occurred"));
    EXPECT_EQ(plugin.GetDisplayValue(samples, 0), 0.0);
    EXPECT_EQ(plugin.GetDisplayValue(samples, 2), 1.0);

    // every set sample is an event, also one right after another
    std::int64_t eventTime = -1;
    // The arguments are three pairs of value and time, and the middle pair decides. Here it is set
    // at 7, so the event is at 7 although the sample at 5 was set as well.
    EXPECT_TRUE(plugin.GetEventTime(1.0, 5, 1.0, 7, 1.0, 9, &eventTime));
    EXPECT_EQ(eventTime, 7);
    // The middle sample is unset, so there is no event, even with set samples on both sides.
    EXPECT_FALSE(plugin.GetEventTime(1.0, 5, 0.0, 8, 1.0, 9, &eventTime));
    EXPECT_NE(plugin.GetCompareFunction(0, 0), nullptr);
    EXPECT_EQ(plugin.GetCompareFunction(6, 0), nullptr);
}

TEST(AlarmPluginTest, MarkerSizeIsKeptWithinOneToNine) {
    const std::pair<double, double> cases[] = {{12.0, 9.0}, {0.5, 1.0}, {5.0, 5.0}};
    for (const auto& [size, kept] : cases) {
        PluginContext context;
        CAlarmPlugin plugin(&context);
        plugin.GetMarkerSizeProperty()->SetValue(size);
        // The limits show in the property after this call: 12 is written back as 9 and 0.5 as 1.
        plugin.UpdateProperties();
        EXPECT_EQ(plugin.GetMarkerSizeProperty()->GetValue(), kept);
    }
}

TEST(AlarmPluginTest, SettingsRoundTripAndTheOlderColorKey) {
    PluginContext context;
    CAlarmPlugin saved(&context);
    saved.GetMarkerStyleProperty()->SetSelection(4);
    saved.GetMarkerColorProperty()->SetColor(RGB(1, 2, 3));
    saved.GetMarkerSizeProperty()->SetValue(6.5);
    DM::XmlString writer(false);
    writer.OpenElement("Plugin", true);
    saved.SaveSettings(writer);
    writer.CloseElement(true);
    const std::string text = writer.GetText();
    // The colour is stored as a decimal COLORREF with red in the lowest byte: 1 + 2 * 256 + 3 *
    // 65536 = 197121.
    EXPECT_NE(text.find("<MarkerColor>197121</MarkerColor>"), std::string::npos) << text;

    // Cuts off the outer "Plugin" tags, because SettingsReader puts its own around the children.
    const std::string children = text.substr(text.find('>') + 1, text.rfind("</Plugin>") - text.find('>') - 1);
    CAlarmPlugin loaded(&context);
    DM::XmlString reader = SettingsReader(children);
    loaded.LoadSettings(reader);
    // A missing key would count as an error, so zero shows that saving wrote the keys that loading
    // looks up.
    EXPECT_EQ(reader.GetErrorCount(), 0u);
    EXPECT_EQ(loaded.GetMarkerStyleProperty()->GetSelection(), 4);
    EXPECT_EQ(loaded.GetMarkerColorProperty()->GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(loaded.GetMarkerSizeProperty()->GetValue(), 6.5);

    // "Color" only: the colour comes from it, and one error is counted
    CAlarmPlugin older(&context);
    // 65280 is 0xFF00, pure green. The counted error comes from the missing "MarkerColor".
    DM::XmlString olderReader =
        SettingsReader("<MarkerStyle>2</MarkerStyle><Color>65280</Color><MarkerSize>3</MarkerSize>");
    older.LoadSettings(olderReader);
    EXPECT_EQ(olderReader.GetErrorCount(), 1u);
    EXPECT_EQ(older.GetMarkerColorProperty()->GetColor(), RGB(0, 255, 0));
    EXPECT_EQ(older.GetMarkerStyleProperty()->GetSelection(), 2);
}

// A NaN compares false with both limits, so ordinary range checks can let it through. A marker
// half of 0 belongs to size 1, as 9 gives 4.
TEST(AlarmPluginTest, ANonFiniteSizeFromASettingsFileDrawsTheSmallestMarker) {
    PluginContext context;
    CAlarmPlugin plugin(&context);
    DM::XmlString reader = SettingsReader("<MarkerStyle>1</MarkerStyle><MarkerColor>0</MarkerColor>"
                                          "<MarkerSize>nan</MarkerSize>");
    plugin.LoadSettings(reader);
    RecordingRenderer renderer;
    void* state = plugin.BeginDrawing(&renderer, &renderer, kRow, 0.0, 0, 1.0, false, nullptr, nullptr);
    EXPECT_EQ(static_cast<AlarmState*>(state)->markerHalf, 0);
    plugin.EndDrawing(state);
}

TEST(AlarmPluginTest, TheBuiltInContainerMakesAlarmPlugins) {
    PluginContext context;
    constexpr int kAlarmRow = 10;
    // The row in the built-in list, 10, and the data type id, 12, are separate numbers. The test
    // owns both the info and the plugin its factory makes, and the plugin is destroyed first.
    std::unique_ptr<CPluginInfo> info(CreateBuiltinTypePluginInfo(kAlarmRow, nullptr));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->m_dataTypeId, 12);
    std::unique_ptr<CSignalTypePlugin> plugin(info->m_factory(&context));
    EXPECT_NE(dynamic_cast<CAlarmPlugin*>(plugin.get()), nullptr);
}

TEST(AlarmPluginTest, WorkersDrawWhileTheInterfaceThreadChangesTheMarkers) {
    PluginContext context;
    CAlarmPlugin plugin(&context);
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w) {
        // The lambda captures by reference, so the plugin and the stop flag must outlive the
        // threads; the joins below see to that.
        workers.emplace_back([&] {
            const std::vector<BoolSample> samples(64, 1);
            // 64 samples and their end stamp. With steps of 3 the last stamp is 192, inside the
            // 200-pixel row.
            std::vector<std::int64_t> times(65);
            for (int i = 0; i <= 64; ++i)
                times[i] = i * 3;
            while (!stop.load()) {
                // Each worker has its own renderer and drawing state in each pass, which leaves
                // the plugin as what the threads share.
                RecordingRenderer renderer(200, 20);
                void* state = plugin.BeginDrawing(&renderer, &renderer, {0, 0, 200, 20}, 0.0, 0, 1.0, false,
                                                  nullptr, nullptr);
                plugin.DrawSamples(&renderer, &renderer, state, 0, samples.data(), times.data(), 64);
                plugin.DrawSamples(&renderer, &renderer, state, 0, nullptr, times.data(), 0);
                plugin.EndDrawing(state);
            }
        });
    }
    for (int round = 0; round < 200; ++round) {
        // Styles run from 1 to 5 and sizes from 1 to 40, so many rounds load a size above the
        // limit of 9 while the workers draw.
        DM::XmlString reader = SettingsReader("<MarkerStyle>" + std::to_string(1 + round % 5) +
                                              "</MarkerStyle><MarkerColor>255</MarkerColor><MarkerSize>" +
                                              std::to_string(1 + round % 40) + "</MarkerSize>");
        plugin.LoadSettings(reader);
        plugin.UpdateProperties();
    }
    // The workers loop until they see this, so it has to come before the joins.
    stop = true;
    for (auto& worker : workers)
        worker.join();
    // The last round is 199 and loads 1 + 199 % 40 = 40, which is cut to 9.
    EXPECT_EQ(plugin.GetMarkerSizeProperty()->GetValue(), 9.0);
}

}  // namespace

}  // namespace alarm_plugin_test
