/*
 * Holds the time offset at the graph's left edge, the scale in pixels per nanosecond and the span
 * that the bar scrolls over, which is the whole document or a segment of fixed length. Buttons,
 * keys and zoom requests end in SetPosition, SetRangeStart or UpdateRange, and these announce a
 * changed view through the context's InvalidateTimeView. Offsets are kept on a pixel grid, an
 * origin plus whole columns at the current scale, which KeepGrid starts afresh when the offset
 * leaves it or the scale changes. The range has to be set before the position, because the
 * position is clamped to the range in force.
 */
#include "views/graph/HorzScrollBarPanel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "document/Document.h"
#include "foundation/TimeUnits.h"
#include "foundation/renderer/FitTextToWidth.h"
#include "foundation/renderer/Renderer.h"
#include "platform/afxwin/afxwin.h"
#include "resources/resource.h"
#include "services/app/ProgramSettings.h"
#include "services/app/Settings.h"
#include "views/COrvalenVisWnd.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/ScrollRangeMenu.h"
#include "views/graph/SignalAxisPanel.h"
#include "views/graph/SignalHeaderPanel.h"
#include "views/graph/TimeAxisPanel.h"

namespace vis::graph {

// The next double above 2^-40, so that one pixel stands for slightly less than 2^40 ns, about 18
// minutes.
const double HorzScrollBarPanel::kSmallestScale = std::ldexp(1.0 + 0x1p-52, -40);

namespace {

using common::renderer::BlendColorTowards;
using common::renderer::LerpColor;
using common::renderer::StockFont;


// Per scroll-range mode: the labels of the buttons 7 to 10 (far and near
// back, far and near forward); their steps are the mode's large step and span.
constexpr const wchar_t* kStepLabels[][4] = {
    {L"", L"", L"", L""},          {L"-7", L"-1", L"+7", L"+1"},   {L"-24", L"-1", L"+24", L"+1"},
    {L"-10", L"-1", L"+10", L"+1"}, {L"-10", L"-1", L"+10", L"+1"}, {L"-10", L"-1", L"+10", L"+1"},
};
// DrawExtraPart indexes the table by mode, so a mode added without its row of labels would read
// past the end.
static_assert(std::size(kStepLabels) == kScrollRangeCount);

// These four are the Windows virtual-key codes VK_END, VK_HOME, VK_LEFT and VK_RIGHT.
constexpr unsigned kKeyEnd = 35;
constexpr unsigned kKeyHome = 36;
constexpr unsigned kKeyLeft = 37;
constexpr unsigned kKeyRight = 39;

constexpr common::renderer::Color kModeArrowColor{0x404040};

void FillWith(common::renderer::Renderer& renderer, const layout::RectI& rect, common::renderer::Color color) {
    std::unique_ptr<common::renderer::Brush> brush(renderer.CreateBrush(color));
    renderer.FillRect(rect, brush.get());
}

}  // namespace

// m_nsPerPixel has to match m_scale from the start, since UpdateRange compares against it to
// notice a change. The neighbouring panels may not exist yet; LayoutButtons counts them as width
// 0.
HorzScrollBarPanel::HorzScrollBarPanel(GraphContext* context, int priority, layout::SizeI preferred)
    : ScrollBarPanel(false, priority, preferred),
      m_context(context),
      m_scale(GraphContext::kInitialScale),
      m_nsPerPixel(std::llround(1 / GraphContext::kInitialScale)) {
    LayoutButtons();
}

HorzScrollBarPanel::~HorzScrollBarPanel() = default;

// Is 0 until the graph panel exists, which makes the page 0 and lets SetVisibleRange refuse to
// compute a scale.
int HorzScrollBarPanel::GraphWidth() const { return m_context->graph ? m_context->graph->GetRect().Width() : 0; }

std::int64_t HorzScrollBarPanel::DocumentStart() const {
    return m_context->document ? m_context->document->GetStartTime() : 0;
}

std::int64_t HorzScrollBarPanel::DocumentEnd() const {
    return m_context->document ? m_context->document->GetEndTime() : 0;
}

// Snapping applies while Scroll has m_snapToGrid set; other callers get the exact time they ask
// for. KeepGrid runs even when the position did not change, and before the view is invalidated, so
// whoever reads the grid afterwards finds it matching the offset.
bool HorzScrollBarPanel::SetPosition(std::int64_t position) {
    const bool changed = ScrollBarPanel::SetPosition(m_snapToGrid ? SnapToGrid(position) : position);
    KeepGrid();
    if (changed)
        m_context->InvalidateTimeView();
    return changed;
}

namespace {

// origin + columns / scale in whole ns, within the int64 range.
std::int64_t GridTime(std::int64_t origin, double columns, double scale) {
    // The limits lie just inside the int64 range, so the cast is defined even for a tiny scale.
    // Three columns at a scale of 0.001 give 3000 ns.
    const double step = std::clamp(std::round(columns / scale), -9.2e18, 9.2e18);
    std::int64_t time = 0;
    // The sum can still overflow when the origin is far from zero; it then stops at the end of the
    // range that the step points to.
    if (__builtin_add_overflow(origin, static_cast<std::int64_t>(step), &time))
        return step < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return time;
}

}  // namespace

// Returns how many whole columns position lies from origin, or nothing when it is off the grid. A
// tolerance is needed because GridTime rounds to whole nanoseconds: at a scale of 0.003 the first
// column is at 333 ns, which computes back to 0.999 columns.
std::optional<std::int64_t> HorzScrollBarPanel::GridColumns(std::int64_t position, std::int64_t origin,
                                                            double scale) {
    const double columns = TimeDistance(origin, position) * scale;
    const double whole = std::round(columns);
    // The negated comparison also turns away a NaN. Distances above 2^30 columns count as off the
    // grid.
    if (!(std::abs(columns - whole) <= kGridTolerance) || std::abs(whole) > 1073741824.0)
        return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

// Keeps the origin as long as the offset lies on its grid at the same scale; otherwise the current
// offset becomes the new origin, at column 0. Has to run after each change of offset or scale.
void HorzScrollBarPanel::KeepGrid() {
    if (m_gridScale == m_scale && GridColumns(GetPosition(), m_gridOrigin, m_scale))
        return;
    m_gridOrigin = GetPosition();
    m_gridScale = m_scale;
}

std::int64_t HorzScrollBarPanel::SnapToGrid(std::int64_t position) const {
    // A grid made for another scale says nothing about the current columns, and GridTime divides
    // by the scale, so the time is returned as it came.
    if (m_gridScale != m_scale || !(m_scale > 0))
        return position;
    return GridTime(m_gridOrigin, std::round(TimeDistance(m_gridOrigin, position) * m_scale), m_scale);
}

// Counts from the grid's origin and not from the last offset, so rounding does not add up: at a
// scale of 0.003, ten steps of one pixel from the origin end at 3333 ns, where adding 333 ns ten
// times would give 3330.
void HorzScrollBarPanel::ScrollByPixels(std::int64_t pixels) {
    KeepGrid();
    const double columns = std::round(TimeDistance(m_gridOrigin, GetPosition()) * m_scale);
    SetPositionFollowing(GridTime(m_gridOrigin, columns + static_cast<double>(pixels), m_scale));
}

double HorzScrollBarPanel::GetLargestScale() {
    return app::ProgramSettings::Instance()->GetVisSettings().GetTimeResolution();
}

bool HorzScrollBarPanel::CanZoomIn() const { return m_scale < GetLargestScale(); }

bool HorzScrollBarPanel::CanZoomOut() const { return m_scale > kSmallestScale; }

void HorzScrollBarPanel::SetScale(double scale) {
    // The lower limit is applied last, so it wins should the configured largest scale be below it.
    scale = std::max(std::min(scale, GetLargestScale()), kSmallestScale);
    if (scale == m_scale)
        return;
    m_scale = scale;
    UpdateRange();
}

// Two steps double the scale. The offset is not set here, so the zoom holds the left edge unless a
// new range clamps it; at the limit the scale stays and UpdateRange finds nothing to do.
void HorzScrollBarPanel::ZoomIn() {
    m_scale = std::min(GetLargestScale(), m_scale * std::sqrt(2.0));
    UpdateRange();
}

void HorzScrollBarPanel::ZoomOut() {
    m_scale = std::max(kSmallestScale, m_scale / std::sqrt(2.0));
    UpdateRange();
}

// Brings everything derived from the scale, the graph's width and the document's bounds up to
// date: the nanoseconds per pixel, the page and, for the whole document, the range. The view is
// invalidated once at the end, and only if one of them changed.
void HorzScrollBarPanel::UpdateRange() {
    bool changed = false;
    const std::int64_t nsPerPixel = std::llround(1 / m_scale);
    changed = nsPerPixel != m_nsPerPixel;
    m_nsPerPixel = nsPerPixel;
    // The page is the time span that the graph shows: 1000 pixels at a scale of 0.001 make
    // 1,000,000 ns.
    const std::int64_t page = std::llround(GraphWidth() / m_scale);
    if (page != GetPage()) {
        SetPageSize(page);
        changed = true;
    }
    // In the other modes the range is a segment placed by SetRangeStart and must not be reset
    // here. The extra pixel leaves room for the column that holds the document's end.
    if (m_mode == kWholeDocument) {
        const std::pair<std::int64_t, std::int64_t> range{DocumentStart(), DocumentEnd() + m_nsPerPixel};
        if (GetRange() != range) {
            SetRange(range.first, range.second);
            changed = true;
        }
    }
    KeepGrid();
    if (changed)
        m_context->InvalidateTimeView();
}

// Returns false for an unknown mode only; choosing the current one counts as success and keeps the
// range where it is.
bool HorzScrollBarPanel::SetMode(int mode) {
    // Only these modes have a segment length.
    if (mode < kWholeDocument || mode >= kScrollRangeCount)
        return false;
    if (mode == m_mode)
        return true;
    // Must come first: SetRangeStart and LayoutButtons both read the mode. The new segment starts
    // at the present offset as far as the document's bounds allow.
    m_mode = mode;
    SetRangeStart(GetPosition());
    SetPosition(GetPosition());
    LayoutButtons();
    if (m_context->timeAxis)
        m_context->timeAxis->Invalidate();
    return true;
}

std::int64_t HorzScrollBarPanel::GetSegmentLength() const {
    if (m_mode == kWholeDocument)
        return DocumentEnd() - DocumentStart() + m_nsPerPixel;
    return kScrollRangeSpans[m_mode].span;
}

void HorzScrollBarPanel::SetRangeStart(std::int64_t time) {
    const std::int64_t length = GetSegmentLength();
    const std::int64_t start = DocumentStart();
    // Holds the segment's end to at most one pixel past the document's end. For a document from 0
    // to 100, a length of 24 and 1 ns per pixel, a start of 90 becomes 77 and the range 77 to 101.
    // The inner maximum covers a segment longer than the document, which then starts at the
    // document's start; in whole-document mode the result is that start whatever time was.
    time = std::min(time, std::max(start, DocumentEnd() + m_nsPerPixel - length));
    time = std::max(time, start);
    SetRange(time, time + length);
}

// Tries the current range first and moves the segment only if the position was clamped.
void HorzScrollBarPanel::SetPositionFollowing(std::int64_t time) {
    SetPosition(time);
    if (m_mode == kWholeDocument || GetPosition() == time)
        return;
    if (time < GetPosition())
        SetRangeStart(time);
    else
        SetRangeStart(time + GetPage() - GetSegmentLength());
    SetPosition(time);
}

// Shows a in the first column and b in the last, hence width - 1: a width of 1001 and a span of
// 1,000,000 ns give a scale of 0.001. An empty or reversed span is ignored, which also avoids
// dividing by zero. The mode goes first to open the full range, then the scale, and the position
// last so that it is clamped against the new page.
void HorzScrollBarPanel::SetVisibleRange(std::int64_t a, std::int64_t b, double smallestScale) {
    const int width = GraphWidth();
    if (!(a < b) || width < 1)
        return;
    SetMode(kWholeDocument);
    SetScale(std::max((width - 1) / static_cast<double>(b - a), smallestScale));
    SetPosition(a);
}

void HorzScrollBarPanel::ScrollToBegin() {
    SetRangeStart(DocumentStart());
    SetPosition(DocumentStart());
}

void HorzScrollBarPanel::ScrollToEnd() {
    // The document's end falls into the last column. For a document narrower than the graph this
    // time lies before its start, and the range then begins at the start.
    const std::int64_t time = DocumentEnd() - std::llround((GraphWidth() - 1) / m_scale);
    SetRangeStart(time);
    SetPosition(time);
}

void HorzScrollBarPanel::CenterOnTime(std::int64_t time, bool atLeftEdge) {
    if (!atLeftEdge)
        time -= static_cast<std::int64_t>(GraphWidth() / (2 * m_scale));
    // Clamped after half the width is taken off, so a time near the start ends up left of the
    // centre instead of showing empty space before the document.
    time = std::max(std::min(time, DocumentEnd()), DocumentStart());
    const auto [minimum, maximum] = GetRange();
    // The segment moves only when a whole page from time would not fit into it.
    if (m_mode != kWholeDocument && (time < minimum || time > maximum - GetPage()))
        SetRangeStart(time);
    SetPosition(time);
}

void HorzScrollBarPanel::OnGraphWidthChanged() {
    LayoutButtons();
    UpdateRange();
}

std::wstring HorzScrollBarPanel::GetModeText() const {
    std::wstring text = ScrollRangeMenuText(m_mode);
    // The menu text marks its access key with an ampersand, which must not show on the button.
    text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
    return text;
}

// Rebuilds the parts from nothing. Their order has to agree with the numbers that Scroll and
// DrawExtraPart go by: the mode button, the two back steps, the two forward steps. The mode button
// spans the columns left of the curves with their two grips, so it must be laid out again when
// those widths change.
void HorzScrollBarPanel::LayoutButtons() {
    ResetParts();
    const int header = m_context->signalHeader ? m_context->signalHeader->GetRect().Width() : 0;
    const int axis = m_context->signalAxis ? m_context->signalAxis->GetRect().Width() : 0;
    AddPart(-(header + axis + 2 * m_context->metrics.gripWidth), true);
    if (m_mode != kWholeDocument) {
        const int width = static_cast<int>(1.5 * GetSize(layout::kVertical));
        AddPart(-width, true);
        AddPart(-width, true);
        AddPart(width, true);
        AddPart(width, true);
    }
    Invalidate();
}

std::int64_t HorzScrollBarPanel::RangeStep(int part) const {
    // Zero tells Scroll that the part is no step button.
    if (part < kBackFar || part > kForwardNear)
        return 0;
    const ScrollRangeSpan& range = kScrollRangeSpans[m_mode];
    const std::int64_t steps[4] = {-range.largeStep, -range.span, range.largeStep, range.span};
    return steps[part - kBackFar];
}

void HorzScrollBarPanel::Scroll(int part, bool repeat) {
    if (m_context->timeAxis)
        SetLineSize(m_context->timeAxis->GetMinorStep());
    if (part < kModeButton) {
        // Arrows and pages move by whole pixels: the line and the page, each
        // rounded to the grid.
        m_snapToGrid = true;
        try {
            ScrollBarPanel::Scroll(part, repeat);
        } catch (...) {
            // Without this reset, every later SetPosition would go on snapping to the grid.
            m_snapToGrid = false;
            throw;
        }
        m_snapToGrid = false;
        return;
    }
    // Holding down the mode button or a step button acts once.
    if (repeat)
        return;
    if (part == kModeButton) {
        ShowModeMenu();
        return;
    }
    const std::int64_t step = RangeStep(part);
    if (step == 0)
        return;
    // The offset keeps its place within the range (taken before the new
    // range re-clamps it).
    const std::int64_t oldMinimum = GetRange().first;
    const std::int64_t oldPosition = GetPosition();
    SetRangeStart(oldMinimum + step);
    // Uses the distance the range really moved, which is shorter at the document's ends. From a
    // range starting at 0 with offset 5, a step of 24 gives 29; if the start is held at 20, it
    // gives 25.
    SetPosition(oldPosition + GetRange().first - oldMinimum);
}

void HorzScrollBarPanel::ShowModeMenu() {
    ReleaseCapture();
    COrvalenVisWnd* pane = m_context->GetPane();
    HWND owner = pane != nullptr ? pane->GetSafeHwnd() : nullptr;
    POINT corner{m_rect.left, m_rect.bottom};
    if (owner != nullptr)
        ::ClientToScreen(owner, &corner);
    ShowScrollRangeMenu(owner, corner, m_mode);
    // The pop-up took the button-up: end the press here, or the button would
    // stay pressed, hover would stop and the timer would run on.
    ReleaseParts();
    OnMouseLeave();
}

void HorzScrollBarPanel::OnOvershoot(int pixels) { ScrollByPixels(pixels); }

common::renderer::Color HorzScrollBarPanel::GetArrowBaseColor() const {
    return m_mode != kWholeDocument ? GetColors().thumb : GetColors().track;
}

bool HorzScrollBarPanel::OnKeyDown(unsigned key, int flags) {
    // Combinations with Ctrl are left to other handlers.
    if ((flags & layout::kCtrlKey) != 0)
        return false;
    const bool shift = (flags & layout::kShiftKey) != 0;
    const std::int64_t step = !m_context->timeAxis ? 0
                              : shift               ? m_context->timeAxis->GetMajorStep()
                                                    : m_context->timeAxis->GetMinorStep();
    switch (key) {
    case kKeyHome:
        SetPositionFollowing(DocumentStart());
        return true;
    case kKeyEnd:
        SetPositionFollowing(DocumentEnd());
        return true;
    case kKeyLeft:
    case kKeyRight: {
        // The step in whole pixels, at least one.
        const std::int64_t pixels =
            step > 0 ? std::max<std::int64_t>(1, std::llround(static_cast<double>(step) * m_scale)) : 0;
        if (pixels > 0)
            ScrollByPixels(key == kKeyLeft ? -pixels : pixels);
        return true;
    }
    default:
        return false;
    }
}

void HorzScrollBarPanel::DrawExtraPart(common::renderer::Renderer& renderer, int index) {
    const Part& part = GetPart(index);
    const Colors& colors = GetColors();
    if (index == kModeButton) {
        layout::RectI rect = part.rect;
        // The grip's width at the right end stays unpainted.
        rect.right -= m_context->metrics.gripWidth;
        if (rect.Width() <= 0 || rect.Height() <= 0)
            return;
        FillWith(renderer, rect, BlendColorTowards(colors.thumb, colors.track, 2));
        const layout::RectI inside{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
        // Filling one pixel further in leaves the first colour as a thin border.
        FillWith(renderer, inside, BlendColorTowards(colors.track, common::renderer::Color(0xFFFFFF), 2));
        const int height = rect.Height();
        common::renderer::Font* font = renderer.GetStockFont(StockFont::Small);
        std::wstring text = GetModeText();
        common::renderer::FitTextToWidth(text, &renderer, font, rect.Width() - height - 2, false, false);
        renderer.DrawText(layout::RectI{rect.left + 4, rect.top, rect.right - height, rect.bottom}, text.c_str(),
                          common::renderer::TextAlign::Left, font, common::renderer::Color(0));
        // The down arrow in the square at the right end.
        const layout::RectI square{rect.right - height, rect.top, rect.right, rect.bottom};
        // For a height of 16 the arrow is inset by 5 above and below and by 4 at the sides, so it
        // is 8 wide and 6 high, with its tip between x = 7 and x = 8 of the square.
        const int inAlong = height * 5 / 16;
        const int inAcross = height / 4;
        const int l = square.left + inAcross, r = square.right - inAcross;
        const int t = square.top + inAlong, b = square.bottom - inAlong;
        const int m = (l + r) / 2;
        std::unique_ptr<common::renderer::Brush> brush(renderer.CreateBrush(kModeArrowColor));
        renderer.FillPolygon(
            std::vector<layout::PointI>{{m - 1, b - 1}, {l, t + 1}, {l, t}, {r - 1, t}, {r - 1, t + 1}, {m, b - 1}},
            brush.get());
        return;
    }
    if (index < kBackFar || index > kForwardNear || m_mode == kWholeDocument)
        return;
    // The label shrinks in two stages as pressFade grows, so the button seems to sink while it is
    // pressed.
    const StockFont fontKind = part.pressFade > 66   ? StockFont::Smaller
                               : part.pressFade > 33 ? StockFont::Small
                                                     : StockFont::Normal;
    const common::renderer::Color color =
        IsScrollable() || part.alwaysEnabled
            ? LerpColor(GetArrowBaseColor(), colors.hot, part.hoverFade / 100.0f)
            : GetDisabledColor();
    // Safe to index by mode and part because the check above let through the four step buttons
    // alone.
    renderer.DrawText(part.rect, kStepLabels[m_mode][index - kBackFar], common::renderer::TextAlign::Center,
                      renderer.GetStockFont(fontKind), color);
}

}  // namespace vis::graph
