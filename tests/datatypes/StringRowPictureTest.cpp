// The text strip drawn through GDI+ where pixel columns hold many samples:
// the picture of the column-wise drawing equals the one drawn sample by
// sample, pixel for pixel, for a table of sample patterns (a change at every
// sample, runs of every length, rare changes, gaps, a low row, samples far
// left and beyond the right edge, texts equal from unequal bytes), in blocks
// with and without their change summary; and it draws at most a few labels
// per column. With ORVALEN_STRING_PICTURE set to a folder the pictures are saved
// there, to be looked at.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "datatypes/PluginContext.h"
#include "datatypes/StringPlugins.h"
#include "datatypes/StringRowDrawing.h"
#include "datatypes/StringSampleText.h"
#include "datatypes/TextChangeSummary.h"
#include "foundation/renderer/GdiPlusRenderer.h"
#include "storage/trace/SignalBlockFormat.h"
#include "tests/datatypes/StringBlock.h"
#include "tests/support/RecordingRenderer.h"

namespace string_row_picture_test {

namespace {

using namespace common::renderer;

constexpr int kWidth = 200;
constexpr Color kBackground(0xFFFFFF);
constexpr Color kFill(0xF0F0F0);

// One sample: its stored text (its bytes), its time and whether it is a gap.
struct Sample {
    std::string bytes;
    std::int64_t time = 0;
    bool gap = false;
};

struct Case {
    const char* name;
    int height;              // of the row, pixels
    std::int64_t startTime;  // ns at x 0
    double scale;            // pixels per ns
    std::size_t blockSize;   // samples per block
    std::function<std::vector<Sample>()> make;
};

// count samples 1 ns apart from first, the text of sample i from textOf(i).
std::vector<Sample> Samples(int count, std::int64_t first, const std::function<std::string(int)>& textOf) {
    std::vector<Sample> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back({textOf(i), first + i, false});
    return samples;
}

// Runs of lengths drawn from [1, longest], each with the next of a few texts.
std::vector<Sample> Runs(int count, int longest, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<Sample> samples;
    int run = 0, left = 0;
    for (int i = 0; i < count; ++i) {
        if (left == 0) {
            left = std::uniform_int_distribution<int>(1, longest)(random);
            run = std::uniform_int_distribution<int>(0, 5)(random);
        }
        --left;
        samples.push_back({"t" + std::to_string(run), i, false});
    }
    return samples;
}

// The row drawn from samples in blocks, with each block's change summary or
// without, or sample by sample.
enum class Mode { BySample, Columns, ColumnsWithSummary };

std::unique_ptr<Bitmap> Draw(const Case& c, const std::vector<Sample>& samples, Mode mode, int* labels = nullptr) {
    GdiPlusRenderer none(static_cast<Gdiplus::GpImage*>(nullptr));
    std::unique_ptr<Bitmap> bitmap(none.CreateBitmap(kWidth, c.height, kBackground, BitmapMode::Opaque));
    Renderer& renderer = *bitmap->GetRenderer();
    auto state = string_row::Begin(&renderer, {0, 0, kWidth, c.height}, 0.0, c.startTime, c.scale, kFill);
    state->sampleBySample = mode == Mode::BySample;
    for (std::size_t from = 0; from < samples.size(); from += c.blockSize) {
        const std::size_t count = std::min(c.blockSize, samples.size() - from);
        std::vector<std::int64_t> times;
        for (std::size_t i = from; i < from + count; ++i)
            times.push_back(samples[i].time | (samples[i].gap ? DM::kGapFlag : 0));
        times.push_back(from + count < samples.size() ? samples[from + count].time : samples.back().time + 1);
        const auto textOf = [&](int i) {
            if (labels != nullptr)
                ++*labels;
            // Bytes 0x80 and above are not UTF-8 on their own: each reads as U+FFFD.
            return string_text::Str8Text(reinterpret_cast<const std::uint8_t*>(samples[from + i].bytes.data()),
                                         static_cast<std::uint32_t>(samples[from + i].bytes.size()), true);
        };
        const auto sameBytes = [&](int i, int j) { return samples[from + i].bytes == samples[from + j].bytes; };
        std::unique_ptr<plotting::TextChangeSummary> summary;
        if (mode == Mode::ColumnsWithSummary)
            summary = std::make_unique<plotting::TextChangeSummary>(
                times, static_cast<std::uint32_t>(count),
                [&](std::uint32_t i) { return sameBytes(static_cast<int>(i), static_cast<int>(i) - 1); });
        if (string_row::DrawSamples(&renderer, *state, times, static_cast<int>(count), textOf, sameBytes,
                                    summary.get()) == 3)
            break;
    }
    return bitmap;
}

// The first pixel that differs, as "x,y", or "" when none does.
std::string FirstDifference(Bitmap& a, Bitmap& b, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (!(a.GetPixel(x, y) == b.GetPixel(x, y)))
                return std::to_string(x) + "," + std::to_string(y);
    return "";
}

void SaveIfAsked(Bitmap& bitmap, const std::string& name) {
    if (const char* folder = std::getenv("ORVALEN_STRING_PICTURE")) {
        const std::string path = std::string(folder) + "/" + name + ".png";
        bitmap.Save(std::wstring(path.begin(), path.end()).c_str());
    }
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"ChangeAtEverySample", 32, 0, 0.05, 8192,
         [] { return Samples(6000, 0, [](int i) { return "s" + std::to_string(i); }); }},
        {"RunsOfOneToThirty", 32, 0, 0.1, 4096, [] { return Runs(3000, 30, 1); }},
        {"RunsLongerThanAColumn", 32, 0, 0.02, 4096, [] { return Runs(12000, 400, 2); }},
        {"SmallBlocks", 32, 0, 0.1, 100, [] { return Runs(3000, 12, 3); }},
        {"RareChangesAndGaps", 32, 0, 0.04, 4096,
         [] {
             std::vector<Sample> samples = Runs(6000, 700, 4);
             for (int i : {5, 6, 7, 800, 2000, 2001, 4095, 4096, 5000})
                 samples[static_cast<std::size_t>(i)].gap = true;
             return samples;
         }},
        {"LowRowBoxesOverTheFlags", 20, 0, 0.1, 4096, [] { return Runs(3000, 20, 5); }},
        {"FarLeftAndBeyondTheRightEdge", 32, 3000, 0.1, 4096, [] { return Runs(7000, 25, 6); }},
        {"EqualTextsFromUnequalBytes", 32, 0, 0.1, 4096,
         [] {
             return Samples(3000, 0, [](int i) { return std::string(1, static_cast<char>(0x80 + (i / 7) % 64)); });
         }},
        {"FewSamplesPerColumn", 32, 0, 1.5, 4096, [] { return Runs(300, 3, 7); }},
    };
    return cases;
}

TEST(StringRowPicture, ColumnsDrawTheSamePictureAsSampleBySample) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<Sample> samples = c.make();
        const auto reference = Draw(c, samples, Mode::BySample);
        const auto columns = Draw(c, samples, Mode::Columns);
        const auto summarized = Draw(c, samples, Mode::ColumnsWithSummary);
        SaveIfAsked(*reference, std::string(c.name) + "-by-sample");
        SaveIfAsked(*summarized, std::string(c.name) + "-columns");
        EXPECT_EQ(FirstDifference(*reference, *columns, c.height), "");
        EXPECT_EQ(FirstDifference(*reference, *summarized, c.height), "");
    }
}

TEST(StringRowPicture, AChangeAtEverySampleMakesAFewTextsPerColumn) {
    const Case& c = Cases().front();
    const std::vector<Sample> samples = c.make();
    int bySample = 0, columns = 0;
    Draw(c, samples, Mode::BySample, &bySample);
    Draw(c, samples, Mode::ColumnsWithSummary, &columns);
    EXPECT_GE(bySample, 6000);
    // 6,000 samples on 300 columns of which 200 show: the first and last
    // change of each column and the texts compared there.
    EXPECT_LE(columns, 6 * 300);
}

// A long text is shaped and drawn only as far as it can show: the box looks
// as with the whole text drawn, for insides from a few pixels to most of the
// row, texts of narrow and wide letters and pairs that kern or join.
TEST(StringRowPicture, ALongTextShowsAsTheWholeTextDrawnInItsBox) {
    const std::vector<std::wstring> texts = {
        std::wstring(300, L'x'),
        L"Pressure alarm #123456 " + std::wstring(200, L'i') + L" end",
        L"AVAVAWAY ffi fl Te To ii ll " + std::wstring(120, L'W') + L" \u00e9\u0301 \u4e2d\u6587",
    };
    for (const std::wstring& text : texts) {
        for (const int right : {8, 40, 150, 199}) {
            SCOPED_TRACE(std::to_string(right) + " " + std::to_string(text.size()));
            GdiPlusRenderer none(static_cast<Gdiplus::GpImage*>(nullptr));
            const auto draw = [&](bool whole) {
                std::unique_ptr<Bitmap> bitmap(none.CreateBitmap(kWidth, 32, kBackground, BitmapMode::Opaque));
                Renderer& renderer = *bitmap->GetRenderer();
                auto state = string_row::Begin(&renderer, {0, 0, kWidth, 32}, 0.0, 0, 1.0, kFill);
                if (!whole) {
                    string_row::DrawTextBox(&renderer, *state, 0, 0, right, 26, 0, CString(text.c_str()));
                    return bitmap;
                }
                // The box as DrawTextBox draws it, the whole text in it.
                renderer.DrawRect(RectI{0, 0, right + 1, 26}, state->pen.get());
                const RectI inside{1, 1, right, 25};
                renderer.FillRect(inside, state->fillBrush.get());
                renderer.PushClip();
                renderer.IntersectClip(inside);
                renderer.DrawTextAt(inside.left + 2, inside.top + (inside.Height() - state->frame.fontHeight) / 2,
                                    text.c_str(), state->frame.font, state->textColor);
                renderer.PopClip();
                return bitmap;
            };
            EXPECT_EQ(FirstDifference(*draw(true), *draw(false), 32), "");
        }
    }
}

// The plug-in over blocks of varying-length samples: one block with its
// summary draws as the same samples handed over one at a time (each then
// drawn on its own).
TEST(StringRowPicture, ThePluginDrawsABlockWithItsSummaryAsSampleBySample) {
    constexpr int kCount = 5000;
    std::vector<std::string> texts;
    std::vector<std::int64_t> times;
    std::mt19937 random(8);
    for (int i = 0; i < kCount; ++i) {
        texts.push_back(i % 97 < 40 ? "steady" : "v" + std::to_string(random() % 3));
        times.push_back(i);
    }
    times.push_back(kCount);
    const string_test::VaryingBlock block(texts);
    DataTypeViewSettings settings;
    PluginContext context;
    context.UseViewSettings(settings);
    plugins::CStr8Plugin plugin(&context);
    GdiPlusRenderer none(static_cast<Gdiplus::GpImage*>(nullptr));
    const auto draw = [&](bool whole) {
        std::unique_ptr<Bitmap> bitmap(none.CreateBitmap(kWidth, 32, kBackground, BitmapMode::Opaque));
        Renderer* renderer = bitmap->GetRenderer();
        void* state = plugin.BeginDrawing(renderer, renderer, {0, 0, kWidth, 32}, 0.0, 0, 0.04, false, nullptr,
                                          nullptr);
        if (whole) {
            const DM::StampArray stamps(reinterpret_cast<const std::uint8_t*>(times.data()), kCount, kCount);
            const auto summary = plugin.SummarizeSamples(block.bytes.get(), stamps, kCount);
            EXPECT_NE(summary, nullptr);
            plugin.DrawSummarizedSamples(renderer, renderer, state, 0, block.bytes.get(), stamps, kCount,
                                         summary.get());
        } else {
            for (int i = 0; i < kCount; ++i) {
                const string_test::VaryingBlock one({texts[static_cast<std::size_t>(i)]});
                plugin.DrawSamples(renderer, renderer, state, 0, one.bytes.get(), &times[static_cast<std::size_t>(i)],
                                   1);
            }
        }
        plugin.EndDrawing(state);
        return bitmap;
    };
    const auto whole = draw(true);
    const auto bySample = draw(false);
    EXPECT_EQ(FirstDifference(*bySample, *whole, 32), "");
}

}  // namespace

}  // namespace string_row_picture_test
