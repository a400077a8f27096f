// The labelled measurement span between two x positions and the position bar
// of the visible part of the time range.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "foundation/TimeUnits.h"
#include "foundation/renderer/HorzArrowCapFilter.h"
#include "foundation/renderer/ShadeFilters.h"
#include "services/app/ProgramSettings.h"
#include "views/graph/GraphDrawing.h"
#include "views/graph/PosBarPixelFilter.h"

namespace vis::graph {

namespace {

using common::renderer::Font;
using common::renderer::FontMetricsI;
using common::renderer::PenStyle;
using common::renderer::StockFont;

constexpr int kMinFontHeight = 4;
constexpr double kFontShrink = 0.95;
constexpr int kMaxArrowLength = 10;

// How far a font's text reaches above the line it is placed on.
int TextReach(const FontMetricsI& metrics, int normalAscent, bool above, int attempt) {
    int reach = metrics.ascent - metrics.internalLeading;
    // With the normal font's own metrics this leaves height minus internal leading: ascent 11,
    // height 14 and leading 2 give 9 + 3 = 12, and the text's full height then ends exactly on the
    // line.
    if (above)
        reach += metrics.height - normalAscent - (attempt > 0 ? 1 : 0);
    return reach;
}

}  // namespace

// Picks the unit by comparing with one second before rounding: 1,500,000 ns gives "1.50 ms", and
// 999,999,999 ns still gives "1000.00 ms". Negative spans take the millisecond branch too.
std::wstring TimeSpanLabelText(std::int64_t spanNs) {
    char buffer[64];
    if (spanNs < kNsPerSecond)
        std::snprintf(buffer, sizeof buffer, "%.2f ms", static_cast<double>(spanNs) / kNsPerMillisecond);
    else
        std::snprintf(buffer, sizeof buffer, "%.2f s", static_cast<double>(spanNs) / kNsPerSecond);
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

// Shrinks a font until the label fits, draws the text with a halo inside a clip, then adds the
// line and its two arrowheads outside that clip. The line and text take the colour contrasting
// with the span's, the halo the span's own.
void DrawTimeSpanLabel(Renderer* renderer, const RectI& rect, std::int64_t spanNs, Color color, bool above) {
    if (rect.Width() < 2)
        return;
    const Color label = common::renderer::ContrastColor(color);
    const Color halo = color;
    Font* normal = renderer->GetStockFont(StockFont::Normal);
    const FontMetricsI normalMetrics = renderer->GetFontMetricsI(normal);
    const int fh = normalMetrics.height;
    // With the text above, the line moves down half a text height to centre the pair, but stays at
    // least 3 px above the bottom to leave room for the arrowheads: top 0, bottom 16 and height 14
    // give min(15, 13) = 13.
    const int y = above ? std::min((rect.top + rect.bottom + fh) / 2, rect.bottom - 3) : (rect.top + rect.bottom) / 2;
    const std::wstring text = TimeSpanLabelText(spanNs);

    const int inset = app::ProgramSettings::Instance()->GetVisSettings().GetCompactGraphView() ? 2 : 4;
    const RectI box{rect.left + 4, rect.top + inset, rect.right - 4, rect.bottom - inset};
    int height = fh;
    std::unique_ptr<Font> font(renderer->CreateFont(static_cast<float>(height)));
    FontMetricsI metrics = renderer->GetFontMetricsI(font.get());
    int reach = TextReach(metrics, normalMetrics.ascent, above, 0);
    int textWidth = renderer->GetTextExtentI(text.c_str(), font.get()).width;
    for (int attempt = 1;; ++attempt) {
        const bool fits = textWidth <= box.Width() && (above ? y - reach >= box.top : box.Height() >= reach);
        // Truncation takes off at least one pixel each time (14, 13, 12, ...), so the loop ends.
        // From height 4 the next would be 3, below the minimum, so 4 is kept even if the text
        // still doesn't fit.
        const int smaller = static_cast<int>(kFontShrink * height);
        if (fits || smaller < kMinFontHeight)
            break;
        height = smaller;
        font.reset(renderer->CreateFont(static_cast<float>(height)));
        metrics = renderer->GetFontMetricsI(font.get());
        reach = TextReach(metrics, normalMetrics.ascent, above, attempt);
        textWidth = renderer->GetTextExtentI(text.c_str(), font.get()).width;
    }

    const int textLeft = box.left + (box.Width() - textWidth) / 2;
    const int textRight = textLeft + textWidth;
    // The reach leaves out the internal leading, but text is placed by the top of its full height,
    // so the leading is taken off again in both cases.
    const int textTop = above ? y - reach - metrics.internalLeading
                              : box.top + (box.Height() - reach + 1) / 2 - metrics.internalLeading;
    renderer->PushClip();
    renderer->IntersectClip(rect);
    // Keeps the halo within the text's own rectangle, and a label that is still too large within
    // the span. The clip must be popped before the line and arrowheads, which lie mostly outside
    // it.
    renderer->IntersectClip(textLeft, textTop, textRight, textTop + metrics.height);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int distance = std::abs(dx) + std::abs(dy);
            // Leaves out the centre and the four far corners, so 20 shifted copies form a rounded
            // halo. The label itself must come last, or they would cover it.
            if (distance >= 1 && distance <= 3)
                renderer->DrawTextAt(textLeft + dx, textTop + dy, text.c_str(), font.get(), halo);
        }
    renderer->DrawTextAt(textLeft, textTop, text.c_str(), font.get(), label);
    renderer->PopClip();

    std::unique_ptr<common::renderer::Pen> pen(renderer->CreatePen(label, PenStyle::Solid, 1));
    const int gap = above ? 0 : 2;
    if (above) {
        renderer->DrawLine(rect.left, y, rect.right, y, pen.get());
    } else {
        renderer->DrawLine(rect.left, y, textLeft - gap, y, pen.get());
        renderer->DrawLine(textRight + gap, y, rect.right - 1, y, pen.get());
    }
    // The room below the line limits the arrowheads: 3 px give 2 * 3 + 1 = 7, which covers the
    // rows y - 3 to y + 3.
    const int length = std::min(2 * (rect.bottom - y) + 1, kMaxArrowLength);
    common::renderer::Shade100Filter paint(label);
    common::renderer::HorzArrowCapFilter left(static_cast<float>(length), true, &paint);
    renderer->ApplyFilter(RectI{rect.left, y - length / 2, textLeft - gap, y + length / 2 + 1}, &left, Color(0));
    common::renderer::HorzArrowCapFilter right(static_cast<float>(length), false, &paint);
    renderer->ApplyFilter(RectI{textRight + gap, y - length / 2, rect.right, y + length / 2 + 1}, &right, Color(0));
}

void DrawPositionBar(Renderer* renderer, const RectI& rect, const Color* colors, TimeRange whole, TimeRange outer,
                     TimeRange inner) {
    // An empty or reversed range has no scale; the lambdas below divide by its length.
    if (whole.end <= whole.begin)
        return;
    renderer->PushClip();
    renderer->IntersectClip(rect);
    // The 8 px held back are added to the outer block's width again, so even an empty range stays
    // visible. In a bar 108 px wide, the whole range runs from 0 to 100 + 8 = 108, and an empty
    // one at the end from 100 to 108.
    const int usable = rect.Width() - 8;
    const double length = static_cast<double>(whole.end) - static_cast<double>(whole.begin);
    const auto widthOf = [&](TimeRange range) {
        return static_cast<int>((static_cast<double>(range.end) - static_cast<double>(range.begin)) / length * usable +
                                0.5);
    };
    const auto positionOf = [&](std::int64_t time) {
        return static_cast<int>((static_cast<double>(time) - static_cast<double>(whole.begin)) / length * usable + 0.5);
    };

    std::unique_ptr<common::renderer::Brush> background(renderer->CreateBrush(colors[0]));
    renderer->FillRect(rect, background.get());
    const int top = rect.top;
    const int bottom = rect.bottom - 1;

    // Position and width are rounded separately, so scrolling doesn't change the block's width.
    // Their sum can come out a pixel too far right, which the clip cuts off.
    const int outerLeft = rect.left + positionOf(outer.begin);
    const int outerRight = outerLeft + widthOf(outer) + 8;
    std::unique_ptr<common::renderer::Brush> outerBrush(renderer->CreateBrush(colors[1]));
    renderer->FillRect(RectI{outerLeft, top, outerRight, bottom}, outerBrush.get());
    const auto blendCorners = [&](const RectI& block, Color color, float alpha) {
        renderer->BlendPixel(block.left, block.top, color, alpha);
        renderer->BlendPixel(block.right - 1, block.top, color, alpha);
        renderer->BlendPixel(block.left, block.bottom - 1, color, alpha);
        renderer->BlendPixel(block.right - 1, block.bottom - 1, color, alpha);
    };
    // Mixing in the colour around a block softens its corners, so this has to follow the block's
    // fill.
    blendCorners(RectI{outerLeft, top, outerRight, bottom}, colors[0], 0.5f);

    // One pixel further in and 2 px narrower than an outer block of the same range, so the outer
    // colour remains as a frame on every side.
    const int innerLeft = rect.left + positionOf(inner.begin) + 1;
    const RectI innerBlock{innerLeft, top + 1, innerLeft + widthOf(inner) + 6, bottom - 1};
    PosBarPixelFilter stripes(colors, innerLeft);
    renderer->ApplyFilter(innerBlock, &stripes, Color(0));
    blendCorners(innerBlock, colors[1], 0.85f);
    renderer->PopClip();
}

}  // namespace vis::graph
