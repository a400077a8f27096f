// The value axis: round tick values and their labels, the ticks of an
// enumeration type, labels dropped where they would overlap, and ticks whose
// value has no row skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "enumtypes/EnumTypeDefinition.h"
#include "tests/support/RecordingRenderer.h"
#include "views/graph/GraphDrawing.h"

namespace value_axis_painting_test {

namespace {

using common::renderer::Bitmap;
using common::renderer::BitmapMode;
using common::renderer::Color;
using common::renderer::RectI;
using test::RecordedCall;
using test::RecordingRenderer;
using vis::graph::TickMap;
using vis::graph::ValueRange;

// Copies the ticks in the map's own iteration order, so one comparison checks values, labels and
// their order together.
std::vector<std::pair<double, std::wstring>> Ticks(const TickMap& map) { return {map.begin(), map.end()}; }

// Drops the tick values, for the cases in which the texts alone tell the steps apart.
std::vector<std::wstring> Labels(const TickMap& map) {
    std::vector<std::wstring> labels;
    for (const auto& [value, label] : map)
        labels.push_back(label);
    return labels;
}

// Each case hands over a row 30 pixels wide with its own height and font height. What decides the
// number of ticks is how many whole text lines fit, rowHeight / fontHeight, together with the
// steps the axis kind allows.
TEST(NiceAxisTicks, RoundStepsAsManyAsTheRowHolds) {
    struct Case {
        const char* what;
        int fontHeight;
        int rowHeight;
        ValueRange range;
        int kind;
        std::vector<std::wstring> labels;
    };
    // Hexadecimal steps are round in base 16: 0 to 255 steps by 0x40 (64), and the next tick,
    // 0x100 = 256, would lie beyond the range, so 0xc0 is the last. Integers never go below a step
    // of 1, even where 400 / 13 = 30 lines would hold many more ticks. An empty range still gives
    // its one value, while a reversed, endless or NaN range gives no tick at all.
    const Case cases[] = {
        // 120 / 13 = 9 lines: 6 ticks, so 0.2 (5 steps) rather than 0.1.
        {"0 to 1 in 120 px", 13, 120, {0, 1}, vis::graph::kAxisDecimal, {L"0", L"0.2", L"0.4", L"0.6", L"0.8", L"1"}},
        {"hexadecimal 0 to 255", 13, 120, {0, 255}, vis::graph::kAxisHexadecimal, {L"0x0", L"0x40", L"0x80", L"0xc0"}},
        {"hexadecimal below zero", 13, 120, {-32, 32}, vis::graph::kAxisHexadecimal,
         {L"-0x20", L"-0x10", L"0x0", L"0x10", L"0x20"}},
        // 80 / 13 = 6 lines: 4 ticks; 2.5 is no step for integers.
        {"decimal takes 2.5", 13, 80, {0, 10}, vis::graph::kAxisDecimal, {L"0", L"2.5", L"5", L"7.5", L"10"}},
        {"integers skip 2.5", 13, 80, {0, 10}, vis::graph::kAxisInteger, {L"0", L"5", L"10"}},
        {"integers step at least 1", 13, 400, {0, 2}, vis::graph::kAxisInteger, {L"0", L"1", L"2"}},
        {"a row lower than a font holds one tick", 13, 10, {0, 100}, vis::graph::kAxisDecimal, {L"0", L"100"}},
        {"below zero", 13, 120, {-1e-3, 1e-3}, vis::graph::kAxisDecimal,
         {L"-0.001", L"-0.0005", L"0", L"0.0005", L"0.001"}},
        // The values differ below the label's 15 digits: one tick, then stop.
        {"step below the text's precision", 13, 120, {1e17, 1e17 + 1000}, vis::graph::kAxisDecimal, {L"1e+17"}},
        {"empty range", 13, 120, {5, 5}, vis::graph::kAxisDecimal, {L"5"}},
        {"range not a number", 13, 120, {NAN, 1}, vis::graph::kAxisDecimal, {}},
        {"endless range", 13, 120, {0, INFINITY}, vis::graph::kAxisDecimal, {}},
        {"reversed range", 13, 120, {1, 0}, vis::graph::kAxisDecimal, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Labels(vis::graph::NiceAxisTicks(c.fontHeight, {0, 0, 30, c.rowHeight}, c.range, c.kind)), c.labels)
            << c.what;
}

// Builds an entry for the raw values min to max. The axis value is a * raw + b, so the defaults 1
// and 0 leave the raw value as it is, and a = 0 turns every raw value into the constant b.
EnumTypeMappingEntry Entry(std::int64_t min, std::int64_t max, const wchar_t* text, double a = 1, double b = 0) {
    EnumTypeMappingEntry entry;
    entry.Min = min;
    entry.Max = max;
    entry.Text = text;
    entry.A = a;
    entry.B = b;
    return entry;
}

// Several entries land on the same axis value on purpose: the ticks are keyed by the scaled value,
// and the later entry's label replaces the earlier one.
TEST(EnumAxisTicks, EntriesGiveTheirValuesAndTextsAndTheDefaultItsValue) {
    EnumTypeDefinition type;
    type.Mapping[0] = Entry(0, 0, L"Off");
    type.Mapping[1] = Entry(1, 1, L"On", 10, 0);  // scaled to 10
    type.Mapping[12] = Entry(2, 12, L"");         // no text: both ends, value 2 and 12
    type.Mapping[15] = Entry(15, 15, L"");        // one value: "%g"
    type.Mapping[20] = Entry(20, 20, L"Twelve", 1, -8);  // scaled onto 12: replaces its label
    // Raw -30 and 30 scale to -15 and 15. Because 0 lies between them it gets a tick as well, and
    // its "0" replaces the "Off" of the first entry; 15 is already there with the same text.
    type.Mapping[30] = Entry(-30, 30, L"", 0.5, 0);      // -15 .. 15 holds 0 inside
    // With a factor of 0 the default has the single value 0 * raw + 99 = 99, which is what gives
    // it a place on the axis.
    type.Default = Entry(0, 0, L"Error", 0, 99);
    EXPECT_EQ(Ticks(vis::graph::EnumAxisTicks(type)), (std::vector<std::pair<double, std::wstring>>{
                                                          {-15, L"-15"},
                                                          {0, L"0"},
                                                          {2, L"2"},
                                                          {10, L"On"},
                                                          {12, L"Twelve"},
                                                          {15, L"15"},
                                                          {99, L"Error"},
                                                      }));

    struct Case {
        const char* what;
        EnumTypeMappingEntry fallback;
        bool rawAsDefault;
    };
    // Each case breaks just one condition for a default tick: a factor of 0, a text, a finite
    // value, and raw numbers not shown in place of the default. "Off" must then be the only label
    // left.
    const Case noDefault[] = {
        {"scaling default", Entry(0, 0, L"Error", 1, 99), false},
        {"default without text", Entry(0, 0, L"", 0, 99), false},
        {"default value not a number", Entry(0, 0, L"Error", 0, NAN), false},
        {"raw numbers instead of the default", Entry(0, 0, L"Error", 0, 99), true},
    };
    for (const Case& c : noDefault) {
        EnumTypeDefinition plain;
        plain.Mapping[0] = Entry(0, 0, L"Off");
        plain.Default = c.fallback;
        plain.RawAsDefault = c.rawAsDefault;
        EXPECT_EQ(Labels(vis::graph::EnumAxisTicks(plain)), std::vector<std::wstring>{L"Off"}) << c.what;
    }
}

// Keeps what was drawn into the axis's off-screen bitmap after the routine
// deleted it.
class KeepingRenderer : public RecordingRenderer {
public:
    using RecordingRenderer::RecordingRenderer;

    // The caller gets a wrapper it can delete like any other bitmap; the wrapper owns the real
    // one.
    Bitmap* CreateBitmap(int width, int height, Color background, BitmapMode mode) override {
        return new KeptBitmap(RecordingRenderer::CreateBitmap(width, height, background, mode), this);
    }
    // Unwraps first, so that the base class draws the bitmap it created itself. A bitmap that is
    // not a KeptBitmap is passed on unchanged. The using declaration below brings back the other
    // overloads, which this override would otherwise hide.
    void DrawBitmap(int x, int y, Bitmap* bitmap) override {
        auto* kept = dynamic_cast<KeptBitmap*>(bitmap);
        RecordingRenderer::DrawBitmap(x, y, kept != nullptr ? kept->inner.get() : bitmap);
    }
    using RecordingRenderer::DrawBitmap;

    // The calls made on the last bitmap's renderer.
    std::vector<RecordedCall> bitmapCalls;

private:
    // Forwards every call to the wrapped bitmap, including GetRenderer, so the drawing is recorded
    // by the inner bitmap's renderer, where the destructor picks it up.
    class KeptBitmap : public Bitmap {
    public:
        KeptBitmap(Bitmap* bitmap, KeepingRenderer* owner) : inner(bitmap), m_owner(owner) {}
        // The body runs before the members are destroyed, so inner and its renderer still exist
        // here and their calls can be copied out. Each deleted bitmap overwrites the list of the
        // one before. The cast relies on the inner renderer being a RecordingRenderer.
        ~KeptBitmap() override {
            m_owner->bitmapCalls = static_cast<RecordingRenderer*>(inner->GetRenderer())->Calls();
        }
        void Clear() override { inner->Clear(); }
        int GetWidth() override { return inner->GetWidth(); }
        int GetHeight() override { return inner->GetHeight(); }
        Color GetPixel(int x, int y) override { return inner->GetPixel(x, y); }
        void SetPixel(int x, int y, Color color) override { inner->SetPixel(x, y, color); }
        common::renderer::Renderer* GetRenderer() override { return inner->GetRenderer(); }
        bool Save(const wchar_t* path, std::optional<int> quality) override { return inner->Save(path, quality); }
        void* GetNativeImage() override { return inner->GetNativeImage(); }

        std::unique_ptr<Bitmap> inner;

    private:
        // Not owned; the renderer must outlive its bitmaps, since the destructor writes to it.
        KeepingRenderer* m_owner;
    };
};

class ValueAxisScale : public ::testing::Test {
protected:
    // Draws the axis of a 60 x 120 row at (100, 50) with the mapping; the
    // bitmap's inner area is then {2, 2, 62, 122}.
    int Draw(const vis::graph::ValueToPixelFunction& map, ValueRange range, bool halo = false) {
        // The qualified name is needed: inside the fixture a plain ValueAxisScale means the test
        // class, not the function under test.
        return vis::graph::ValueAxisScale(&m_renderer, {100, 50, 160, 170}, map, range, vis::graph::kAxisDecimal,
                                          nullptr, halo, kText, kHalo, kBackground);
    }
    // Lists the texts in the order of drawing. With a halo each label is drawn twice and would
    // appear twice here.
    std::vector<std::wstring> DrawnLabels() const {
        std::vector<std::wstring> labels;
        for (const RecordedCall& call : m_renderer.bitmapCalls)
            if (call.operation == "DrawText")
                labels.push_back(call.text);
        return labels;
    }
    // The y of every tick line (the short lines left of the axis).
    std::vector<int> TickYs() const {
        std::vector<int> ys;
        // A line's numbers are x1, y1, x2, y2, so equal y values pick the horizontal ticks and
        // leave out the vertical axis line.
        for (const RecordedCall& call : m_renderer.bitmapCalls)
            if (call.operation == "DrawLine" && call.numbers[1] == call.numbers[3])
                ys.push_back(static_cast<int>(call.numbers[1]));
        return ys;
    }

    // Three different colours, none of them the white of the untouched canvas, so that text, halo
    // and background can be told apart in the recorded calls and pixels.
    static constexpr Color kText{0x000080};
    static constexpr Color kHalo{0xFFFF00};
    static constexpr Color kBackground{0xF0F0F0};
    KeepingRenderer m_renderer{400, 300};
};

// value 0 at the inner bottom (122), each unit `pixels` higher.
vis::graph::ValueToPixelFunction Linear(double pixels) {
    // Captures the factor by value, because the function outlives this call. With 100 pixels per
    // unit, 0.25 lies at 122 - 25 = 97.
    return [pixels](const RectI& area, double value, float* y) {
        *y = static_cast<float>(area.bottom - value * pixels);
        return true;
    };
}

TEST_F(ValueAxisScale, LabelsStandRightAlignedAtTheirTicksAndTheWidthIsTheWidestPlusNine) {
    // 120 / 16 = 7 lines: 4 ticks, step 0.25.
    const int width = Draw(Linear(100), {0, 1});
    EXPECT_EQ(DrawnLabels(), (std::vector<std::wstring>{L"0", L"0.25", L"0.5", L"0.75", L"1"}));
    EXPECT_EQ(TickYs(), (std::vector<int>{122, 97, 72, 47, 22}));
    EXPECT_EQ(width, 4 * RecordingRenderer::kNormalFontHeight / 2 + 9);  // "0.25" is 4 characters of 8 pixels
    // The bitmap lands 2 pixels up and left of the row, on the background.
    const std::vector<RecordedCall> drawn = m_renderer.Calls("DrawBitmap");
    // Stops the test here, as the next line would otherwise index an empty list.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].numbers, (std::vector<double>{98, 48}));
    EXPECT_EQ(m_renderer.PixelAt(98, 48), kBackground);
    // One pixel left of the bitmap the canvas is still white.
    EXPECT_EQ(m_renderer.PixelAt(97, 48), Color(0xFFFFFF));
}

TEST_F(ValueAxisScale, ALabelOverlappingTheOneBelowIsDroppedWithItsTick) {
    // Ticks 5 pixels apart: only the labels at 0 and 1 keep 12 pixels of ascent apart.
    const int width = Draw(Linear(20), {0, 1});
    EXPECT_EQ(DrawnLabels(), (std::vector<std::wstring>{L"0", L"1"}));
    // Value 1 lies at 122 - 20 = 102; the tick lines at 117, 112 and 107 must go together with
    // their labels.
    EXPECT_EQ(TickYs(), (std::vector<int>{122, 102}));
    // The width is 4 * 8 + 9 = 41 from the undrawn "0.25", not the 17 that the drawn single digits
    // would give.
    EXPECT_EQ(width, 4 * RecordingRenderer::kNormalFontHeight / 2 + 9);  // dropped labels still count
}

TEST_F(ValueAxisScale, TicksWhoseValueHasNoRowAreSkipped) {
    // An equal or endless range: the mapping refuses every value (or gives no number).
    const vis::graph::ValueToPixelFunction refusing = [](const RectI&, double, float*) { return false; };
    // Reports success but delivers no usable number, so the return value alone does not decide
    // whether a tick has a row.
    const vis::graph::ValueToPixelFunction notANumber = [](const RectI&, double, float* y) {
        *y = NAN;
        return true;
    };
    for (const auto& map : {refusing, notANumber}) {
        // Without this, a pass that created no bitmap would be judged by the calls of the pass
        // before.
        m_renderer.bitmapCalls.clear();
        Draw(map, {0, 1});
        EXPECT_TRUE(DrawnLabels().empty());
        EXPECT_TRUE(TickYs().empty());
        // The axis line itself stays: two vertical lines at the inner right edge.
        int axisLines = 0;
        // Equal x values mean a vertical line; the bool adds 1 for each.
        for (const RecordedCall& call : m_renderer.bitmapCalls)
            axisLines += call.operation == "DrawLine" && call.numbers[0] == call.numbers[2];
        // Also proves that the axis was painted at all, without which the empty lists above would
        // say nothing.
        EXPECT_EQ(axisLines, 2);
    }
}

// The five labels from 0 to 1 are drawn in the halo colour, filtered twice, then drawn again in
// the text colour. Text drawn before a filter call would be blurred along with the halo, so the
// whole order is compared and not just the counts.
TEST_F(ValueAxisScale, TheHaloPassIsBlurredTwiceBeforeTheTextPass) {
    Draw(Linear(100), {0, 1}, true);
    std::vector<std::string> order;
    for (const RecordedCall& call : m_renderer.bitmapCalls) {
        if (call.operation == "ApplyFilter")
            order.push_back("blur");
        else if (call.operation == "DrawText")
            order.push_back(call.colors.at(0) == kHalo ? "halo" : "text");
    }
    const std::vector<std::string> expected{"halo", "halo", "halo", "halo", "halo", "blur", "blur",
                                            "text", "text", "text", "text", "text"};
    EXPECT_EQ(order, expected);
}

}  // namespace

}  // namespace value_axis_painting_test
