/*
 * Maps a 64-bit range, page and position to pixel rectangles along one axis, and maps mouse input
 * back to positions. Layout derives the part rectangles from the current state; painting, hit
 * testing and dragging run it first, because changing the position or range does not move the
 * rectangles. The mouse handlers set flags on the parts, and TimerStep turns those flags into
 * fades and repeated scrolling until the hover fades are back at zero. Position changes end in
 * SetPosition, which clamps, tells the listener and repaints.
 */
#include "views/layout/ScrollBarPanel.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/renderer/Brush.h"
#include "foundation/renderer/Renderer.h"

namespace vis::layout {

namespace {

using common::renderer::Color;
using common::renderer::LerpColor;

constexpr int kStandardParts = ScrollBarPanel::kFirstExtraPart;
constexpr int kFadeMaximum = 100;
// At the 20-ms tick a full hover fade takes 5 ticks to appear and, at the fall rate below, 20
// ticks to vanish.
constexpr int kHoverRise = 20;  // per tick, while hot
constexpr int kHoverFall = 5;
constexpr int kPressStep = 50;

// The right and bottom edges are outside, so neighbouring parts that share an edge never both
// claim a point, and an empty rectangle claims none.
bool Holds(const RectI& rect, PointI point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// A capsule: two half circles joined by a rectangle, along the longer side.
void FillCapsule(common::renderer::Renderer& renderer, const RectI& rect, Color color) {
    const int width = rect.Width();
    const int height = rect.Height();
    if (width <= 0 || height <= 0)
        return;
    std::unique_ptr<common::renderer::Brush> brush(renderer.CreateBrush(color));
    const float left = static_cast<float>(rect.left);
    const float top = static_cast<float>(rect.top);
    // A 40 by 8 capsule gets two circles 8 wide at its ends and a rectangle 32 wide that starts 4
    // pixels in, at the centre of the first circle.
    if (width >= height) {
        const float d = static_cast<float>(height);
        renderer.FillEllipse(left, top, d, d, brush.get());
        renderer.FillEllipse(static_cast<float>(rect.right) - d, top, d, d, brush.get());
        renderer.FillRect(left + d / 2, top, static_cast<float>(width) - d, d, brush.get());
    } else {
        const float d = static_cast<float>(width);
        renderer.FillEllipse(left, top, d, d, brush.get());
        renderer.FillEllipse(left, static_cast<float>(rect.bottom) - d, d, d, brush.get());
        renderer.FillRect(left, top + d / 2, d, static_cast<float>(height) - d, brush.get());
    }
}

}  // namespace

ScrollBarPanel::ScrollBarPanel(bool vertical, int priority, SizeI preferred, const Colors& colors)
    : Panel("ScrollBarPanel", priority, preferred, SizeI{0, 0}, SizeI{30000, 30000}),
      m_horizontal(!vertical),
      m_parts(kStandardParts),
      m_colors(colors) {
    // Fixed across the bar.
    const int across = m_horizontal ? kVertical : kHorizontal;
    SetFixedSize(Component(preferred, across), across);
}

ScrollBarPanel::ScrollBarPanel(bool vertical, int priority, SizeI preferred)
    : ScrollBarPanel(vertical, priority, preferred, Colors{}) {}

ScrollBarPanel::~ScrollBarPanel() = default;

bool ScrollBarPanel::SetPosition(std::int64_t position) {
    // The inner max keeps the bounds in order when the page is larger than the range, as
    // std::clamp requires: with range 0 to 100 and page 150 the position is held at 0.
    position = std::clamp(position, m_minimum, std::max(m_minimum, m_maximum - m_page));
    if (position == m_position)
        return false;
    // Stored before the listener runs, so that a listener calling GetPosition reads the new value.
    m_position = position;
    if (m_listener)
        m_listener();
    Invalidate();
    return true;
}

void ScrollBarPanel::Scroll(int part, bool) {
    switch (part) {
    case kStartArrow:
        SetPosition(m_position - m_line);
        break;
    case kEndArrow:
        SetPosition(m_position + m_line);
        break;
    case kPageBefore:
    case kPageAfter:
        SetPosition(part == kPageBefore ? m_position - m_page : m_position + m_page);
        // Hover follows the moved thumb.
        Layout();
        // Replays the resting pointer against the new layout. Once the thumb arrives under it, the
        // page area loses mouseOver and TimerStep stops paging there.
        OnMouseMove(m_lastMouse, 0);
        break;
    default:
        break;
    }
}

void ScrollBarPanel::SetRange(std::int64_t minimum, std::int64_t maximum) {
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    // The clamp may move the position: at 90 with page 10, lowering the maximum from 100 to 50
    // moves it to 40 and calls the listener.
    SetPosition(m_position);
}

void ScrollBarPanel::SetPageSize(std::int64_t page) {
    m_page = page;
    SetPosition(m_position);
}

int ScrollBarPanel::AddPart(int size, bool alwaysEnabled) {
    Part part;
    part.size = size;
    part.alwaysEnabled = alwaysEnabled;
    m_parts.push_back(part);
    // The count is one more than the new part's index: the first extra part has index 6 and this
    // returns 7.
    return GetPartCount();
}

void ScrollBarPanel::ResetParts() { m_parts.resize(kStandardParts); }

RectI ScrollBarPanel::Span(int start, int end) const {
    return m_horizontal ? RectI{start, m_rect.top, end, m_rect.bottom} : RectI{m_rect.left, start, m_rect.right, end};
}

bool ScrollBarPanel::Layout() {
    m_parts[kBar].rect = m_rect;
    const int thickness = m_horizontal ? m_rect.Height() : m_rect.Width();
    int start = Start(m_rect);
    int end = End(m_rect);
    // Extra parts are docked from the outside inwards in the order they were added, each narrowing
    // what is left for the arrows and track. With start at 0, a size of -20 takes 0 to 20 and
    // moves start to 20.
    for (int i = kStandardParts; i < GetPartCount(); ++i) {
        Part& part = m_parts[i];
        if (part.size < 0) {
            part.rect = Span(start, start - part.size);
            start -= part.size;
        } else {
            part.rect = Span(end - part.size, end);
            end -= part.size;
        }
    }
    // What remains for the track after two square arrows, each as long as the bar is thick.
    const int room = end - start - 2 * thickness;
    m_scrollable = m_page > 0 && m_page < m_maximum - m_minimum;
    if (room <= 0) {
        // Without a track the standard parts get empty rectangles, which no point can hit. The
        // extra parts keep the places given above.
        m_scrollable = false;
        for (int i = kStartArrow; i <= kEndArrow; ++i)
            m_parts[i].rect = RectI{};
        return false;
    }
    m_parts[kStartArrow].rect = Span(start, start + thickness);
    m_parts[kEndArrow].rect = Span(end - thickness, end);
    const int trackStart = start + thickness;
    const int trackEnd = end - thickness;

    const double range = static_cast<double>(m_maximum - m_minimum);
    // The thumb's ends are fractions of the range: with range 0 to 100, position 25, page 10 and a
    // room of 200, they lie 50 and 70 pixels into the track. An empty range gives 0 and 1, a thumb
    // that fills the track.
    const double a = range > 0 ? std::clamp(static_cast<double>(m_position - m_minimum) / range, 0.0, 1.0) : 0.0;
    const double c =
        range > 0 ? std::clamp(static_cast<double>(m_position + m_page - m_minimum) / range, 0.0, 1.0) : 1.0;
    int thumbStart = trackStart + static_cast<int>(std::lround(room * a));
    int thumbEnd = trackStart + static_cast<int>(std::lround(room * c));
    // Never shorter than the bar is thick, as far as the track allows.
    while (thumbEnd - thumbStart < thickness && thumbEnd < trackEnd)
        ++thumbEnd;
    // Takes over when the end has hit the track's end: a thumb at 190 to 200 of a 200-pixel track
    // with thickness 16 grows backwards to 184.
    while (thumbEnd - thumbStart < thickness && thumbStart > trackStart)
        --thumbStart;
    m_parts[kThumb].rect = Span(thumbStart, thumbEnd);
    m_parts[kPageBefore].rect = Span(trackStart, thumbStart);
    m_parts[kPageAfter].rect = Span(thumbEnd, trackEnd);
    return true;
}

Color ScrollBarPanel::GetDisabledColor() const { return LerpColor(m_colors.thumb, m_colors.track, 0.5f); }

void ScrollBarPanel::DrawArrow(common::renderer::Renderer& renderer, const RectI& square, bool forward,
                               Color color) const {
    const int size = m_horizontal ? square.Width() : square.Height();
    // The polygon names pixels, so its far sides use -1. In a 16-pixel square a right arrow covers
    // x 5 to 10 and y 4 to 11, with a tip two pixels high at rows 7 and 8 that keeps both halves
    // equal.
    const int inAlong = size * 5 / 16;
    const int inAcross = (m_horizontal ? square.Height() : square.Width()) / 4;
    std::vector<PointI> points;
    if (m_horizontal) {
        const int l = square.left + inAlong, r = square.right - inAlong;
        const int t = square.top + inAcross, b = square.bottom - inAcross;
        const int m = (t + b) / 2;
        if (forward)
            points = {{r - 1, m - 1}, {l + 1, t}, {l, t}, {l, b - 1}, {l + 1, b - 1}, {r - 1, m}};
        else
            points = {{l, m - 1}, {r - 2, t}, {r - 1, t}, {r - 1, b - 1}, {r - 2, b - 1}, {l, m}};
    } else {
        const int l = square.left + inAcross, r = square.right - inAcross;
        const int t = square.top + inAlong, b = square.bottom - inAlong;
        const int m = (l + r) / 2;
        if (forward)
            points = {{m - 1, b - 1}, {l, t + 1}, {l, t}, {r - 1, t}, {r - 1, t + 1}, {m, b - 1}};
        else
            points = {{m - 1, t}, {l, b - 2}, {l, b - 1}, {r - 1, b - 1}, {r - 1, b - 2}, {m, t}};
    }
    std::unique_ptr<common::renderer::Brush> brush(renderer.CreateBrush(color));
    renderer.FillPolygon(points, brush.get());
}

void ScrollBarPanel::Paint(common::renderer::Renderer& renderer, const RectI&) {
    {
        std::unique_ptr<common::renderer::Brush> track(renderer.CreateBrush(m_colors.track));
        renderer.FillRect(m_rect, track.get());
    }
    if (!Layout())
        return;
    const int thickness = m_horizontal ? m_rect.Height() : m_rect.Width();
    const float barFade = m_parts[kBar].hoverFade / 100.0f;
    for (const int index : {static_cast<int>(kStartArrow), static_cast<int>(kEndArrow)}) {
        const Part& part = m_parts[index];
        Color color = GetDisabledColor();
        if (m_scrollable) {
            const Color arrow = LerpColor(m_colors.thumb, m_colors.hot, part.hoverFade / 100.0f);
            // Two blends: the arrow's own hover picks between the thumb and hot colours, then the
            // bar's hover fades that in from the base colour. As the default base is the track
            // colour, the arrows blend into the track while the bar is not hovered.
            color = LerpColor(GetArrowBaseColor(), arrow, barFade);
        }
        // The cast cuts towards zero. On a bar 20 thick a full hover gives 1.2, so the arrow grows
        // by 1 pixel on each side; a full press on top gives 1.2 - 3 = -1.8, so it shrinks by 1.
        const int grow = static_cast<int>(part.hoverFade * 0.0006 * thickness - part.pressFade * 0.0015 * thickness);
        const RectI square{part.rect.left - grow, part.rect.top - grow, part.rect.right + grow,
                           part.rect.bottom + grow};
        DrawArrow(renderer, square, index == kEndArrow, color);
    }
    if (m_scrollable)
        PaintThumb(renderer);
    for (int i = kStandardParts; i < GetPartCount(); ++i)
        DrawExtraPart(renderer, i);
}

void ScrollBarPanel::PaintThumb(common::renderer::Renderer& renderer) {
    const int thickness = m_horizontal ? m_rect.Height() : m_rect.Width();
    const int inset = thickness / 4;
    RectI thumb = m_parts[kThumb].rect;
    (m_horizontal ? thumb.top : thumb.left) += inset;
    (m_horizontal ? thumb.bottom : thumb.right) -= inset;
    const int barFade = m_parts[kBar].hoverFade;
    if (barFade > 0)
        FillCapsule(renderer, thumb, LerpColor(m_colors.track, m_colors.thumb, barFade / 100.0f));
    const int inner = (thickness - 2 * inset) / 4;
    (m_horizontal ? thumb.top : thumb.left) += inner;
    (m_horizontal ? thumb.bottom : thumb.right) -= inner;
    FillCapsule(renderer, thumb, m_colors.thumb);
}

void ScrollBarPanel::OnTimer(unsigned id) {
    // A stopped timer is stored as 0, so a late tick of a killed timer does nothing.
    if (id == m_timer && id != 0)
        TimerStep();
}

void ScrollBarPanel::TimerStep() {
    bool changed = false;
    for (Part& part : m_parts) {
        const int hover = std::clamp(part.hoverFade + (part.hot ? kHoverRise : -kHoverFall), 0, kFadeMaximum);
        // Sliding off a held part lets its press fade out, and the scrolling below pauses too; the
        // press itself lasts, so both resume when the pointer returns.
        const int press =
            std::clamp(part.pressFade + (part.pressed && part.mouseOver ? kPressStep : -kPressStep), 0, kFadeMaximum);
        changed = changed || hover != part.hoverFade || press != part.pressFade;
        part.hoverFade = hover;
        part.pressFade = press;
    }
    if (changed)
        Invalidate();
    // At 20 ms a tick, the repeat begins about 240 ms after the first scroll and then comes every
    // 40 ms.
    const bool repeatTick = m_tickCount == 0 || (m_tickCount >= kFirstRepeatTick && m_tickCount % 2 == 0);
    if (repeatTick) {
        // Scroll may run a pop-up or change the parts: look each up afresh.
        for (int i = kStartArrow; i < GetPartCount(); ++i)
            if (m_parts[i].pressed && m_parts[i].mouseOver)
                Scroll(i, m_tickCount != 0);
    }
    if (m_parts[kThumb].pressed && m_overshoot != 0)
        OnOvershoot(m_overshoot);
    if (std::all_of(m_parts.begin(), m_parts.end(), [](const Part& part) { return part.hoverFade == 0; }))
        StopTimer();
    // Leaving 0 records that the first scroll of this press has been done, which OnLButtonUp
    // checks.
    ++m_tickCount;
}

void ScrollBarPanel::StartTimer() {
    if (m_timer == 0)
        m_timer = SetTimer(kTimerMilliseconds);
}

void ScrollBarPanel::StopTimer() {
    if (m_timer != 0)
        KillTimer(m_timer);
    m_timer = 0;
}

void ScrollBarPanel::DragThumb(PointI point) {
    const int along = Along(point);
    // Relies on rectangles from a fresh Layout, which OnMouseMove runs just before.
    const int trackStart = End(m_parts[kStartArrow].rect);
    const int trackEnd = Start(m_parts[kEndArrow].rect);
    if (along < Start(m_parts[kStartArrow].rect))
        m_overshoot = along - Start(m_parts[kStartArrow].rect);
    else if (along > End(m_parts[kEndArrow].rect))
        m_overshoot = along - End(m_parts[kEndArrow].rect);
    else
        m_overshoot = 0;
    const RectI& thumb = m_parts[kThumb].rect;
    const int length = End(thumb) - Start(thumb);
    const int freeRun = trackEnd - length - trackStart;
    // A thumb that fills its track cannot move: dividing by its free run of 0
    // would make the position a non-number.
    if (freeRun <= 0)
        return;
    // Subtracting the grab offset keeps the same spot of the thumb under the pointer.
    const int thumbStart = std::clamp(along - m_dragOffset, trackStart, trackEnd - length);
    const double span = static_cast<double>(m_maximum - m_page - m_minimum);
    // With a span of 90 and the thumb 90 pixels into a free run of 180, this is 45 * 1.0001 + 0.5,
    // cut to 45. On long spans the factor can pass the end, and SetPosition clamps it back.
    const double offset = span * (thumbStart - trackStart) / freeRun * 1.0001 + 0.5;
    SetPosition(m_minimum + static_cast<std::int64_t>(offset));
}

bool ScrollBarPanel::OnMouseMove(PointI point, int) {
    m_lastMouse = point;
    StartTimer();
    Layout();
    if (m_parts[kThumb].pressed) {
        DragThumb(point);
        // The drag may have changed the position, so the parts are placed again before the hover
        // test.
        Layout();
    }
    const bool barPressed = m_parts[kBar].pressed;
    for (Part& part : m_parts) {
        part.mouseOver = Holds(part.rect, point);
        const bool enabled = m_scrollable || part.alwaysEnabled;
        // While a press holds the bar, only the pressed parts stay hot, so dragging across other
        // parts does not light them up.
        part.hot = enabled && (barPressed ? part.pressed : part.pressed || part.mouseOver);
    }
    return true;
}

bool ScrollBarPanel::OnLButtonDown(PointI point, int) {
    SetCapture();
    StartTimer();
    Layout();
    // A press on a scrollable bar marks both the bar itself and the part under the pointer.
    for (Part& part : m_parts)
        if (Holds(part.rect, point) && (m_scrollable || part.alwaysEnabled))
            part.pressed = true;
    if (!m_parts[kThumb].pressed) {
        // Makes the next tick scroll at once and restarts the wait before the repeat.
        m_tickCount = 0;
    } else {
        m_dragOffset = Along(point) - Start(m_parts[kThumb].rect);
        m_overshoot = 0;
    }
    return true;
}

// The second press of two quick clicks arrives as a double click; ignoring it would lose a step in
// rapid clicking.
bool ScrollBarPanel::OnLButtonDblClk(PointI point, int flags) { return OnLButtonDown(point, flags); }

bool ScrollBarPanel::OnLButtonUp(PointI point, int flags) {
    ReleaseCapture();
    // A click quicker than the first tick still scrolls one step.
    if (m_tickCount == 0)
        TimerStep();
    // Must follow the catch-up step above, which scrolls only parts that are still pressed.
    ReleaseParts();
    OnMouseMove(point, flags);
    return true;
}

void ScrollBarPanel::OnMouseLeave() {
    // The fades are left alone: the timer runs them down and then stops itself.
    for (Part& part : m_parts) {
        part.hot = false;
        part.mouseOver = false;
    }
}

void ScrollBarPanel::ReleaseParts() {
    for (Part& part : m_parts)
        part.pressed = false;
    m_overshoot = 0;
}

}  // namespace vis::layout
