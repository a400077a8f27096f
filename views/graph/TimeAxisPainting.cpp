// PaintTimeAxis: the date row with its day bands and dates, the tick row with
// labelled and small ticks.
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "document/Document.h"
#include "document/TimeFormatter.h"
#include "foundation/TimeText.h"
#include "foundation/TimeUnits.h"
#include "foundation/TraceTime.h"
#include "views/graph/GraphDrawing.h"

namespace vis::graph {

namespace {

using common::renderer::Brush;
using common::renderer::Font;
using common::renderer::Pen;
using common::renderer::PenStyle;
using common::renderer::StockFont;

// The steps the axis may take, ascending, with their minor divisions.
constexpr std::array<TimeAxisStep, 30> kSteps{{
    {5, 5},
    {10, 10},
    {50, 5},
    {100, 10},
    {500, 5},
    {1 * kNsPerMicrosecond, 10},
    {5 * kNsPerMicrosecond, 5},
    {10 * kNsPerMicrosecond, 10},
    {50 * kNsPerMicrosecond, 5},
    {100 * kNsPerMicrosecond, 10},
    {500 * kNsPerMicrosecond, 5},
    {1 * kNsPerMillisecond, 10},
    {5 * kNsPerMillisecond, 5},
    {10 * kNsPerMillisecond, 10},
    {50 * kNsPerMillisecond, 5},
    {100 * kNsPerMillisecond, 10},
    {500 * kNsPerMillisecond, 5},
    {1 * kNsPerSecond, 10},
    {5 * kNsPerSecond, 5},
    {10 * kNsPerSecond, 10},
    {30 * kNsPerSecond, 3},
    {1 * kNsPerMinute, 6},
    {5 * kNsPerMinute, 5},
    {15 * kNsPerMinute, 3},
    {30 * kNsPerMinute, 3},
    {1 * kNsPerHour, 6},
    {3 * kNsPerHour, 3},
    {6 * kNsPerHour, 6},
    {12 * kNsPerHour, 6},
    {1 * kNsPerDay, 6},
}};

// Labels wider than this count as this wide when the step is chosen.
constexpr int kMinLabelWidth = 50;
// Part of the axis width that labels may fill.
constexpr double kLabelFill = 0.7;
// Fewest labels an axis shows whole before it takes a finer step than the
// fill allows: long labels (nanoseconds in a wide font) would otherwise
// leave one or two between the table's steps five times apart.
constexpr int kFewestWholeLabels = 3;
constexpr int kDayBandWidth = 50;
// Bounds far beyond any axis the scroll bar allows (about a year at its
// smallest scale), which keep the arithmetic in range for any other input.
constexpr std::int64_t kMaxStepDays = 10'000;
constexpr double kMaxSpan = 1e18;  // ns
constexpr int kMaxTicks = 100'000;

// The local midnight after the one at midnight: 24 hours later, or 23 or 25
// on the days daylight saving starts or ends.
std::int64_t NextLocalMidnight(std::int64_t midnight) {
    const std::int64_t next = midnight + kNsPerDay;
    const std::int64_t hour = GetLocalTimeOfDay(next, true) / kNsPerHour;
    if (hour == 23)
        return next + kNsPerHour;
    if (hour == 1)
        return next - kNsPerHour;
    return next;
}

std::int64_t FloorMod(std::int64_t value, std::int64_t step) {
    const std::int64_t rest = value % step;
    return rest < 0 ? rest + step : rest;
}

int Round(double x) { return static_cast<int>(x + 0.5); }

class TimeAxisPainter {
public:
    TimeAxisPainter(Renderer* renderer, const RectI& rect, const Color* colors, Bitmap* const* icons,
                    const vis::TimeFormatter& formatter, double scale, const CoveredSpans& covered)
        : m_renderer(renderer),
          m_rect(rect),
          m_colors(colors),
          m_icons(icons),
          m_formatter(formatter),
          m_scale(scale),
          m_normal(renderer->GetStockFont(StockFont::Normal)),
          m_bold(renderer->GetStockFont(StockFont::Bold)),
          m_fontHeight(renderer->GetFontMetricsI(m_normal).height),
          m_rowHeight(m_fontHeight + 1),
          m_axisHeight(2 * m_fontHeight + 8),
          m_absolute(!formatter.IsRelativeDisplay()),
          m_rawStamps(!formatter.IsRelativeDisplay() && formatter.HasRelativeTimes()),
          m_covered(covered) {}

    int AxisHeight() const { return m_axisHeight; }

    TimeAxisResult Paint(std::int64_t startTime) {
        if (m_rawStamps)
            startTime += m_formatter.GetRelZeroTime() - DM::kRelativeTimeBase;
        m_start = startTime;
        m_end = startTime + static_cast<std::int64_t>(std::min(m_rect.Width() / m_scale, kMaxSpan));
        m_pen.reset(m_renderer->CreatePen(m_colors[2], PenStyle::Solid, 1));

        m_renderer->PushClip();
        m_renderer->ResetClip();
        m_renderer->IntersectClip(m_rect.left, m_rect.top, m_rect.right, m_rect.top + m_axisHeight);
        FillRow(m_colors[0], m_rect.left, m_rect.top, m_rect.Width(), m_rowHeight);
        FillRow(m_colors[1], m_rect.left, TickRowTop(), m_rect.Width(), m_fontHeight + 6);
        const int lastBandX = m_absolute ? PaintDayBands() : m_rect.left;
        const int separatorY = m_rect.top + m_axisHeight - m_fontHeight - 7;
        m_renderer->DrawLine(m_rect.left, separatorY, m_rect.right, separatorY, m_pen.get());

        const std::wstring endLabel = Label(m_end, false);
        TimeAxisStep step = FinerWhileFewLabels(ChooseTimeAxisStep(WantedStep(endLabel)), endLabel);
        // Ticks a day or more apart name their days; their steps make room
        // for dates wider than the times.
        m_dates = m_absolute && step.major >= kNsPerDay;
        if (m_dates)
            step = std::max(step, ChooseTimeAxisStep(WantedStep(Label(m_end, true))),
                            [](const TimeAxisStep& a, const TimeAxisStep& b) { return a.major < b.major; });
        const std::int64_t minor = step.major / step.divisions;
        const std::int64_t first = FirstTick(step.major);
        PaintTicks(first, step);
        if (m_absolute)
            PaintDates(lastBandX);
        m_renderer->PopClip();
        return {minor, step.major, first, m_axisHeight};
    }

private:
    int TickRowTop() const { return m_rect.top + m_axisHeight - m_fontHeight - 6; }
    int LabelTop() const { return m_rect.top + m_axisHeight - m_fontHeight; }

    std::wstring Label(std::int64_t time, bool date) const {
        return m_formatter.Format(time, date ? vis::Settings::kDateOnly : vis::Settings::kWithoutDate, m_rawStamps);
    }

    void FillRow(Color color, int x, int y, int width, int height) {
        std::unique_ptr<Brush> brush(m_renderer->CreateBrush(color));
        m_renderer->FillRect(x, y, width, height, brush.get());
    }

    int XOf(std::int64_t time) const {
        return m_rect.left + static_cast<int>(static_cast<double>(time - m_start) * m_scale + 0.5);
    }

    // A darkening gradient left of every local midnight on the axis; the x
    // of the last one, or rect.left without one.
    int PaintDayBands() {
        int lastX = m_rect.left;
        const Color dark = common::renderer::BlendColorTowards(Color(0), m_colors[0], 3);
        std::int64_t midnight = GetLocalDayStart(m_start);
        for (int day = 0; midnight <= m_end && day < kMaxTicks; ++day) {
            if (midnight >= m_start) {
                lastX = XOf(midnight);
                m_renderer->FillGradientRect(lastX - (kDayBandWidth - 1), m_rect.top, kDayBandWidth, m_rowHeight,
                                             0, true, m_colors[0], dark);
            }
            midnight = NextLocalMidnight(midnight);
        }
        return lastX;
    }

    double WantedStep(const std::wstring& widestLabel) const {
        const int labelWidth = m_renderer->GetTextExtentI(widestLabel.c_str(), m_bold).width;
        const double labels = kLabelFill * m_rect.Width() / std::max(labelWidth, kMinLabelWidth);
        return static_cast<double>(m_end - m_start) / labels;
    }

    // The step, or a finer one of the table while fewer than
    // kFewestWholeLabels labels show whole and the finer step's labels (as
    // wide as widestLabel in bold) still stand a line height apart.
    TimeAxisStep FinerWhileFewLabels(const TimeAxisStep& step, const std::wstring& widestLabel) const {
        const int labelWidth = m_renderer->GetTextExtentI(widestLabel.c_str(), m_bold).width;
        const double room = labelWidth + m_fontHeight;  // px from one labelled tick to the next
        auto at = std::find_if(kSteps.begin(), kSteps.end(),
                               [&](const TimeAxisStep& entry) { return entry.major == step.major; });
        if (at == kSteps.end())
            return step;
        while (at != kSteps.begin() && WholeLabels(at->major, labelWidth) < kFewestWholeLabels &&
               static_cast<double>(std::prev(at)->major) * m_scale >= room)
            --at;
        return *at;
    }

    // The labelled ticks whose labels fit on the axis whole: a label stands
    // centred on its tick, so one nearer either edge than half its width is
    // cut.
    std::int64_t WholeLabels(std::int64_t major, int labelWidth) const {
        const auto halfLabel = static_cast<std::int64_t>(std::min(labelWidth / 2.0 / m_scale, kMaxSpan));  // ns
        std::int64_t first = FirstTick(major);
        if (first < m_start + halfLabel)
            first += ((m_start + halfLabel - first) + major - 1) / major * major;
        const std::int64_t last = m_end - halfLabel;
        return first > last ? 0 : (last - first) / major + 1;
    }

    std::int64_t FirstTick(std::int64_t major) const {
        if (!m_absolute) {
            std::int64_t base = m_start;
            if (!m_formatter.HasRelativeTimes())
                base -= m_formatter.GetStartTime();
            return m_start - FloorMod(base, major);
        }
        // Elapsed time since midnight: the first tick then never lies after
        // the start, also on the days daylight saving changes.
        const std::int64_t timeOfDay = GetLocalTimeOfDay(m_start, false);
        return GetLocalDayStart(m_start) + (timeOfDay - timeOfDay % major);
    }

    // Whole-day steps follow local midnights; shorter ones count real time.
    std::int64_t NextTick(std::int64_t tick, std::int64_t major) const {
        if (!m_absolute || major % kNsPerDay != 0)
            return tick + major;
        for (std::int64_t day = 0; day < major / kNsPerDay; ++day)
            tick = NextLocalMidnight(tick);
        return tick;
    }

    void PaintTicks(std::int64_t first, const TimeAxisStep& step) {
        const int bottom = LabelTop();
        std::optional<int> lastLabelRight;
        for (std::int64_t tick = first, count = 0; tick < m_end + step.major && count < kMaxTicks; ++count) {
            const double x = m_rect.left - static_cast<double>(m_start - tick) * m_scale;
            const int major = Round(x);
            const std::wstring label = Label(tick, m_dates);
            const int width = m_renderer->GetTextExtentI(label.c_str(), m_bold).width;
            // Centred on its tick, cut where the axis ends; a label that would
            // come nearer the one before than a line height is left out, its
            // tick stays.
            const int left = major - width / 2;
            if (!lastLabelRight || left >= *lastLabelRight + m_fontHeight) {
                m_renderer->DrawTextAt(left, LabelTop(), label.c_str(), m_bold, m_colors[2]);
                lastLabelRight = left + width;
            }
            m_renderer->DrawLine(major, bottom - 6, major, bottom, m_pen.get());
            m_renderer->DrawLine(major - 1, bottom - 6, major - 1, bottom - 1, m_pen.get());
            m_renderer->DrawLine(major + 1, bottom - 6, major + 1, bottom - 1, m_pen.get());
            const std::int64_t next = NextTick(tick, step.major);
            const double minorWidth = static_cast<double>(next - tick) / step.divisions * m_scale;
            double position = x;
            for (int division = 0; division < step.divisions; ++division) {
                position += minorWidth;
                const int minor = Round(position);
                m_renderer->DrawLine(minor, bottom - 6, minor, bottom - 3, m_pen.get());
            }
            tick = next;
        }
    }

    // The icon at x + iconOffset and the date at x + textOffset, moved right
    // past the covered spans that would hide any of them.
    void DrawDate(std::int64_t time, Bitmap* icon, int x, int iconOffset, int textOffset) {
        const std::wstring date = FormatTimeNs(time, L"%A, %x", 0, false, false);
        const int width = textOffset + m_renderer->GetTextExtentI(date.c_str(), m_normal).width;
        for (bool moved = true; moved;) {
            moved = false;
            for (const auto& [left, right] : m_covered) {
                if (left < x + width && right > x) {
                    x = right;
                    moved = true;
                }
            }
        }
        m_renderer->DrawBitmap(x + iconOffset, m_rect.top + (m_rowHeight - icon->GetHeight()) / 2, icon);
        m_renderer->DrawTextAt(x + textOffset, m_rect.top, date.c_str(), m_normal, m_colors[2]);
    }

    void PaintDates(int lastBandX) {
        if (m_icons == nullptr || m_icons[0] == nullptr || m_icons[1] == nullptr)
            return;
        const std::int64_t timeOfDay = GetLocalTimeOfDay(m_start, true);
        Bitmap* icon = (timeOfDay >= 6 * kNsPerHour && timeOfDay < 20 * kNsPerHour) ? m_icons[0] : m_icons[1];
        DrawDate(m_start, icon, m_rect.left, 2, icon->GetWidth() + 6);
        if (GetLocalDayStart(m_end) == GetLocalDayStart(m_start))
            return;
        FillRow(m_colors[0], lastBandX + 1, m_rect.top, m_rect.right - lastBandX - 1, m_rowHeight);
        Bitmap* night = m_icons[1];
        DrawDate(m_end, night, lastBandX, 3, night->GetWidth() + 7);
    }

    Renderer* m_renderer;
    RectI m_rect;
    const Color* m_colors;
    Bitmap* const* m_icons;
    const vis::TimeFormatter& m_formatter;
    double m_scale;
    Font* m_normal;
    Font* m_bold;
    int m_fontHeight;
    int m_rowHeight;
    int m_axisHeight;
    bool m_absolute;   // dates and clock times, not distances
    bool m_rawStamps;  // relative stamps shown as absolute times
    bool m_dates = false;  // the labels are dates (ticks a day or more apart)
    const CoveredSpans& m_covered;  // of the date row
    std::int64_t m_start = 0;
    std::int64_t m_end = 0;
    std::unique_ptr<common::renderer::Pen> m_pen;
};

}  // namespace

TimeAxisStep ChooseTimeAxisStep(double wantedNs) {
    if (std::isnan(wantedNs))
        return kSteps.front();
    for (const TimeAxisStep& step : kSteps)
        if (static_cast<double>(step.major) > wantedNs)
            return step;
    const double days = std::min(std::ceil(wantedNs / static_cast<double>(kNsPerDay)), static_cast<double>(kMaxStepDays));
    return {static_cast<std::int64_t>(days) * kNsPerDay, 1};
}

TimeAxisResult PaintTimeAxis(Renderer* renderer, const RectI& rect, const Color* colors, Bitmap* const* icons,
                             const vis::TimeFormatter& formatter, std::int64_t startTime, double scale,
                             const CoveredSpans& covered) {
    TimeAxisPainter painter(renderer, rect, colors, icons, formatter, scale, covered);
    // A scale that is no positive number would make the span endless.
    if (rect.Width() <= 0 || rect.Height() <= 0 || !(scale > 0) || !std::isfinite(scale))
        return {0, 0, 0, painter.AxisHeight()};
    return painter.Paint(startTime);
}

}  // namespace vis::graph
