// The time axis painter on the recording renderer: the step it chooses, its
// first labelled tick in absolute and relative display, day bands and day
// steps over the nights daylight saving starts and ends, and an empty axis.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "document/TimeFormatter.h"
#include "foundation/TimeText.h"
#include "foundation/TimeUnits.h"
#include "foundation/TraceTime.h"
#include "platform/win32/utf8.h"
#include "services/app/Settings.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/TimeZoneAndLocale.h"
#include "views/graph/GraphDrawing.h"

namespace time_axis_painting_test {

namespace {

using common::renderer::Color;
using common::renderer::RectI;
using test::RecordedCall;
using test::RecordingRenderer;
using vis::graph::PaintTimeAxis;
using vis::graph::TimeAxisResult;

constexpr std::int64_t kSecond = kNsPerSecond;
constexpr std::int64_t kMinute = kNsPerMinute;
constexpr std::int64_t kHour = kNsPerHour;
constexpr std::int64_t kDay = kNsPerDay;
constexpr std::int64_t kRelativeStampBase = DM::kRelativeTimeBase;
const Color kColors[3] = {Color(0xE0E0FF), Color(0xF0F0F0), Color(0x101010)};

// ns since 1970 of a UTC calendar time.
std::int64_t Utc(int year, unsigned month, unsigned day, int hour = 0, int minute = 0) {
    using namespace std::chrono;
    const sys_days date = year_month_day{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    return duration_cast<nanoseconds>(date.time_since_epoch() + hours(hour) + minutes(minute)).count();
}

// Labels by a local wcsftime pattern, short enough (at most 50 pixels in
// the recording renderer's bold font) that the step follows the span alone.
class FakeFormatter : public vis::TimeFormatter {
public:
    std::int64_t GetStartTime() const override { return start; }
    std::int64_t GetEndTime() const override { return start + kDay; }
    std::int64_t GetRelZeroTime() const override { return relZero; }
    bool IsRelativeDisplay() const override { return relative; }
    bool HasRelativeTimes() const override { return relativeStamps; }
    std::wstring Format(std::int64_t time, int flags, bool raw) const override {
        formatted.push_back({time, flags, raw});
        const bool date = (flags & vis::Settings::kDateOnly) != 0 && !datePattern.empty();
        return FormatTimeNs(time, (date ? datePattern : pattern).c_str(), 0, false, false);
    }

    struct Call {
        std::int64_t time;
        int flags;
        bool raw;
    };
    std::int64_t start = 0;
    std::int64_t relZero = -1;
    bool relative = false;
    bool relativeStamps = false;
    std::wstring pattern = L"%H:%M";
    std::wstring datePattern;  // of dates alone; empty: the pattern
    mutable std::vector<Call> formatted;
};

class TimeAxisPainting : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_zone.Available())
            GTEST_SKIP() << "time zone Europe/Berlin is not installed";
    }

    TimeAxisResult Paint(const RectI& rect, std::int64_t start, double scale) {
        return PaintTimeAxis(&m_renderer, rect, kColors, nullptr, m_formatter, start, scale);
    }

    // x of the labelled ticks: their tallest mark runs from bottom - 6 to
    // bottom, where bottom is the label row's top.
    std::vector<int> MajorTickXs(int bottom) const {
        std::vector<int> xs;
        for (const RecordedCall& call : m_renderer.Calls("DrawLine"))
            if (call.numbers[0] == call.numbers[2] && call.numbers[1] == bottom - 6 && call.numbers[3] == bottom)
                xs.push_back(static_cast<int>(call.numbers[0]));
        return xs;
    }

    ScopedTimeZone m_zone{"Europe/Berlin"};
    RecordingRenderer m_renderer{1400, 200};
    FakeFormatter m_formatter;
};

TEST_F(TimeAxisPainting, StepFollowsTheSpanPerPixel) {
    struct Case {
        const char* what;
        int width;
        std::int64_t span;
        std::int64_t major;
        std::int64_t minor;
    };
    // wanted = span / (0.7 * width / 50): the first step above it, unless
    // that leaves fewer than three labels whole.
    const Case cases[] = {
        {"10 s over 1000 px wants 0.71 s", 1000, 10 * kSecond, kSecond, kSecond / 10},
        {"1 s over 1000 px wants 71 ms", 1000, kSecond, kSecond / 10, kSecond / 100},
        {"20 ns over 1000 px wants 1.4 ns", 1000, 20, 5, 1},
        {"1 min over 1000 px wants 4.3 s", 1000, kMinute, 5 * kSecond, kSecond},
        // 5 min would show two whole labels; 1 min ones stand 70 px apart.
        {"10 min over 700 px wants 61 s, shows more labels at 1 min", 700, 10 * kMinute, kMinute,
         10 * kSecond},
        {"three days over 1000 px want 5.1 h", 1000, 3 * kDay, 6 * kHour, kHour},
        {"three days over 300 px want 17 h", 300, 3 * kDay, kDay, 4 * kHour},
        {"three days over 100 px want 2.1 days", 100, 3 * kDay, 3 * kDay, 3 * kDay},
    };
    const std::int64_t start = Utc(2026, 6, 1, 8);
    for (const Case& c : cases) {
        const TimeAxisResult result =
            Paint({0, 0, c.width, 60}, start, static_cast<double>(c.width) / static_cast<double>(c.span));
        EXPECT_EQ(result.majorStep, c.major) << c.what;
        EXPECT_EQ(result.minorStep, c.minor) << c.what;
        EXPECT_EQ(result.height, 2 * RecordingRenderer::kNormalFontHeight + 8) << c.what;
    }
}

// Labels as long as nanosecond times: the fill would take steps of 5 s over
// 5.4 s and show one label whole; the axis takes 1 s steps, whose labels
// still stand a line height apart, and leaves out a label that would come
// nearer the one before.
TEST_F(TimeAxisPainting, LongLabelsTakeAFinerStepThatShowsSeveralWholeLabels) {
    m_formatter.pattern = L"%H:%M:%S.000000000";
    const int width = 870;
    const std::int64_t span = 5'400'000'000;
    const TimeAxisResult result = Paint({0, 0, width, 60}, Utc(2026, 6, 1, 8), double{width} / span);
    EXPECT_EQ(result.majorStep, kSecond);
    int whole = 0;
    int lastRight = -1000;
    for (const RecordedCall& call : m_renderer.Calls("DrawTextAt")) {
        if (call.numbers[1] == 0)
            continue;  // the date row
        const int left = static_cast<int>(call.numbers[0]);
        const int right =
            left + static_cast<int>(call.text.size()) * RecordingRenderer::kNormalFontHeight / 2;
        EXPECT_GE(left, lastRight + RecordingRenderer::kNormalFontHeight) << platform::WideToUtf8(call.text);
        lastRight = right;
        if (left >= 0 && right <= width)
            ++whole;
    }
    EXPECT_GE(whole, 3);
}

TEST_F(TimeAxisPainting, FirstTickLiesOnAStepMultipleAtOrBeforeTheStart) {
    const std::int64_t docStart = Utc(2026, 6, 1, 8, 0) + 123'456'789;
    const std::int64_t localTen = Utc(2026, 6, 1, 8);  // 10:00 summer time
    const std::int64_t relZero = Utc(2026, 6, 1, 8);
    struct Case {
        const char* what;
        bool relative;
        bool relativeStamps;
        std::int64_t start;
        std::int64_t first;
    };
    const Case cases[] = {
        {"absolute: on the local second", false, false, localTen + 3'500'000'000, localTen + 3 * kSecond},
        {"relative: a whole second after the document start", true, false, docStart + 2'500'000'000,
         docStart + 2 * kSecond},
        {"relative before the document start", true, false, docStart - 2'500'000'000, docStart - 3 * kSecond},
        // Relative stamps shown as clock times: the axis moves to absolute time.
        {"relative stamps in absolute display", false, true, kRelativeStampBase + 3'500'000'000,
         relZero + 3 * kSecond},
    };
    for (const Case& c : cases) {
        m_formatter.start = docStart;
        m_formatter.relative = c.relative;
        m_formatter.relativeStamps = c.relativeStamps;
        m_formatter.relZero = c.relativeStamps ? relZero : -1;
        m_formatter.formatted.clear();
        m_renderer.ClearCalls();
        const TimeAxisResult result = Paint({0, 0, 1000, 60}, c.start, 1000.0 / (10 * kSecond));
        EXPECT_EQ(result.majorStep, kSecond) << c.what;
        EXPECT_EQ(result.firstTick, c.first) << c.what;
        ASSERT_FALSE(m_formatter.formatted.empty()) << c.what;
        for (const auto& call : m_formatter.formatted) {
            EXPECT_EQ(call.flags, vis::Settings::kWithoutDate) << c.what;
            EXPECT_EQ(call.raw, c.relativeStamps) << c.what;
        }
        // The first labelled tick sits left of the axis by its distance from the start.
        const std::vector<int> xs = MajorTickXs(40 - RecordingRenderer::kNormalFontHeight);
        ASSERT_FALSE(xs.empty()) << c.what;
        const std::int64_t axisStart = c.start + (c.relativeStamps ? relZero - kRelativeStampBase : 0);
        const double expected = -static_cast<double>(axisStart - c.first) * 1000.0 / (10 * kSecond);
        EXPECT_EQ(xs.front(), static_cast<int>(expected + 0.5)) << c.what;
    }
}

TEST_F(TimeAxisPainting, DayBandsStandAtLocalMidnightsAlsoOnDaysOf23And25Hours) {
    struct Case {
        const char* what;
        std::int64_t firstMidnight;  // UTC of the first local midnight on the axis
        std::vector<std::int64_t> hoursToNext;
    };
    const Case cases[] = {
        {"spring: 29 March has 23 hours", Utc(2026, 3, 27, 23), {24, 23, 24}},
        {"autumn: 25 October has 25 hours", Utc(2026, 10, 23, 22), {24, 25, 24}},
    };
    const double scale = 10.0 / kHour;  // 10 pixels per hour
    for (const Case& c : cases) {
        m_renderer.ClearCalls();
        const std::int64_t start = c.firstMidnight - 30 * kMinute;
        Paint({20, 5, 820, 65}, start, scale);
        std::vector<int> expected;
        std::int64_t midnight = c.firstMidnight;
        expected.push_back(20 + static_cast<int>(static_cast<double>(midnight - start) * scale + 0.5) - 49);
        for (std::int64_t hours : c.hoursToNext) {
            midnight += hours * kHour;
            expected.push_back(20 + static_cast<int>(static_cast<double>(midnight - start) * scale + 0.5) - 49);
        }
        std::vector<int> bands;
        for (const RecordedCall& call : m_renderer.Calls("FillGradientRect")) {
            if (call.depth != 0)
                continue;
            bands.push_back(static_cast<int>(call.numbers[0]));
            EXPECT_EQ(call.numbers[1], 5) << c.what;
            EXPECT_EQ(call.numbers[2], 50) << c.what;
            EXPECT_EQ(call.numbers[3], RecordingRenderer::kNormalFontHeight + 1) << c.what;
            ASSERT_EQ(call.colors.size(), 2u);
            EXPECT_EQ(call.colors[0], kColors[0]) << c.what;
            EXPECT_EQ(call.colors[1], common::renderer::BlendColorTowards(Color(0), kColors[0], 3)) << c.what;
        }
        EXPECT_EQ(bands, expected) << c.what;
    }
}

TEST_F(TimeAxisPainting, DayStepsAdvanceFromLocalMidnightToLocalMidnight) {
    // Ten days in 240 pixels want 2.98 days: three-day steps with one division.
    m_formatter.pattern = L"%d %H";
    const std::int64_t start = Utc(2026, 3, 27, 22, 30);  // 23:30 on 27 March
    const double scale = 1.0 / kHour;
    const TimeAxisResult result = Paint({0, 0, 240, 60}, start, scale);
    ASSERT_EQ(result.majorStep, 3 * kDay);
    EXPECT_EQ(result.minorStep, 3 * kDay);
    EXPECT_EQ(result.firstTick, Utc(2026, 3, 26, 23));  // local midnight of 27 March
    std::vector<std::wstring> labels;
    for (const RecordedCall& call : m_renderer.Calls("DrawTextAt"))
        if (call.font && call.font->height == RecordingRenderer::kNormalFontHeight)
            labels.push_back(call.text);
    // 30 March comes 71 hours after 27 March; every tick stays on midnight.
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"27 00", L"30 00", L"02 00", L"05 00", L"08 00"}));
}

TEST_F(TimeAxisPainting, TicksADayOrMoreApartCarryTheirDates) {
    m_formatter.pattern = L"%H:%M:%S.000";  // times of day, as the documents show them
    m_formatter.datePattern = L"%d.%m.";
    auto labels = [&] {
        std::vector<std::wstring> texts;
        for (const RecordedCall& call : m_renderer.Calls("DrawTextAt"))
            if (call.numbers[1] > 0)  // the tick row, below the date row
                texts.push_back(call.text);
        return texts;
    };
    // Ten days in 240 pixels: steps of days, labelled with their days.
    TimeAxisResult result = Paint({0, 0, 240, 60}, Utc(2026, 3, 27, 22, 30), 1.0 / kHour);
    ASSERT_GE(result.majorStep, kDay);
    const std::vector<std::wstring> days = labels();
    ASSERT_GE(days.size(), 2u);
    EXPECT_EQ(days[0], L"27.03.");
    for (const std::wstring& day : days)
        EXPECT_TRUE(day.size() == 6 && day[2] == L'.' && day[5] == L'.') << day;

    // Shorter steps keep the times of day.
    m_renderer.ClearCalls();
    result = Paint({0, 0, 1000, 60}, Utc(2026, 6, 1, 8), 1000.0 / (3 * kDay));
    ASSERT_LT(result.majorStep, kDay);
    const std::vector<std::wstring> times = labels();
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times[0].size(), std::wstring(L"00:00:00.000").size()) << times[0];

}

// Labels stand centred on their ticks; at the edges the axis cuts them, and
// the next tick's label is shown (a label moved in from the edge would crowd
// it out): an axis that starts on a tick, as a trace opened at its start
// does, and one that starts just after a tick.
TEST_F(TimeAxisPainting, EdgeLabelsAreCutAndTheirNeighboursShown) {
    m_formatter.pattern = L"%H:%M:%S";
    const RectI rect{40, 0, 1040, 60};
    struct Case {
        const char* what;
        std::int64_t start;
        std::vector<std::wstring> firstLabels;
    };
    const Case cases[] = {
        {"starting on a tick", Utc(2026, 6, 1, 8), {L"10:00:00", L"10:00:01", L"10:00:02"}},
        {"starting 100 ms after a tick", Utc(2026, 6, 1, 8) + kSecond / 10, {L"10:00:00", L"10:00:01", L"10:00:02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_renderer.ClearCalls();
        const TimeAxisResult result = Paint(rect, c.start, 1000.0 / (10 * kSecond));
        ASSERT_EQ(result.majorStep, kSecond);
        const int tickRowTop = result.height - RecordingRenderer::kNormalFontHeight;
        const std::vector<int> ticks = MajorTickXs(tickRowTop);
        std::vector<RecordedCall> drawn;
        for (const RecordedCall& call : m_renderer.Calls("DrawTextAt"))
            if (call.numbers[1] > 0)
                drawn.push_back(call);
        ASSERT_GE(drawn.size(), c.firstLabels.size());
        ASSERT_GE(ticks.size(), c.firstLabels.size());
        for (std::size_t i = 0; i < c.firstLabels.size(); ++i) {
            EXPECT_EQ(drawn[i].text, c.firstLabels[i]);
            const int width = static_cast<int>(drawn[i].text.size()) * RecordingRenderer::kNormalFontHeight / 2;
            EXPECT_EQ(drawn[i].numbers[0], ticks[i] - width / 2) << "centred on its tick";
        }
        EXPECT_LT(drawn[0].numbers[0], rect.left) << "cut at the left edge";
    }
}

TEST_F(TimeAxisPainting, AnEmptyRectOrScaleDrawsNothingAndGivesTheHeight) {
    const RectI rects[] = {{10, 10, 10, 50}, {10, 10, 200, 10}};
    for (const RectI& rect : rects) {
        const TimeAxisResult result = Paint(rect, Utc(2026, 6, 1), 1e-6);
        EXPECT_EQ(result.majorStep, 0);
        EXPECT_EQ(result.minorStep, 0);
        EXPECT_EQ(result.firstTick, 0);
        EXPECT_EQ(result.height, 40);
    }
    EXPECT_EQ(Paint({0, 0, 100, 60}, Utc(2026, 6, 1), 0.0).majorStep, 0);
    for (const char* operation : {"FillRect", "FillGradientRect", "DrawLine", "DrawTextAt"})
        EXPECT_TRUE(m_renderer.Calls(operation).empty()) << operation;
}

TEST_F(TimeAxisPainting, DatesAndDayIconsWhenTheAxisCrossesMidnight) {
    RecordingRenderer& r = m_renderer;
    std::unique_ptr<common::renderer::Bitmap> day(r.LoadBitmap(1, L"PNG", nullptr, true));
    std::unique_ptr<common::renderer::Bitmap> night(r.LoadBitmap(2, L"PNG", nullptr, true));
    common::renderer::Bitmap* icons[2] = {day.get(), night.get()};
    const int nightId = r.Calls("LoadBitmap")[1].bitmap;
    const std::int64_t start = Utc(2026, 6, 1, 20);  // 22:00 local: a night start
    const double scale = 100.0 / kHour;
    r.ClearCalls();
    PaintTimeAxis(&r, {0, 0, 600, 60}, kColors, icons, m_formatter, start, scale);
    // Midnight lies 2 hours (200 pixels) in: the night icon at the start and after it.
    const int midnightX = 200;
    const std::vector<RecordedCall> drawn = r.Calls("DrawBitmap");
    ASSERT_EQ(drawn.size(), 2u);
    for (const RecordedCall& call : drawn)
        EXPECT_EQ(call.bitmap, nightId);
    EXPECT_EQ(drawn[0].numbers, (std::vector<double>{2, 0}));
    EXPECT_EQ(drawn[1].numbers, (std::vector<double>{midnightX + 3, 0}));
    std::vector<std::wstring> dates;
    for (const RecordedCall& call : r.Calls("DrawTextAt"))
        if (call.numbers[1] == 0)
            dates.push_back(call.text);
    ASSERT_EQ(dates.size(), 2u);
    EXPECT_EQ(dates[0], FormatTimeNs(start, L"%A, %x", 0, false, false));
    EXPECT_EQ(dates[1], FormatTimeNs(Utc(2026, 6, 1, 22), L"%A, %x", 0, false, false));

    // A tag over the start of the date row (the cursor "R" at the left edge)
    // and one after midnight: each date with its icon moves right past it.
    r.ClearCalls();
    const vis::graph::CoveredSpans tags{{0, 30}, {midnightX, midnightX + 40}};
    PaintTimeAxis(&r, {0, 0, 600, 60}, kColors, icons, m_formatter, start, scale, tags);
    const std::vector<RecordedCall> moved = r.Calls("DrawBitmap");
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0].numbers, (std::vector<double>{30 + 2, 0}));
    EXPECT_EQ(moved[1].numbers, (std::vector<double>{midnightX + 40 + 3, 0}));
    std::vector<double> dateXs;
    for (const RecordedCall& call : r.Calls("DrawTextAt"))
        if (call.numbers[1] == 0)
            dateXs.push_back(call.numbers[0]);
    ASSERT_EQ(dateXs.size(), 2u);
    EXPECT_GE(dateXs[0], 30);
    EXPECT_GE(dateXs[1], midnightX + 40);
}

}  // namespace

}  // namespace time_axis_painting_test
