/*
 * Turns presses, drags, wheel turns and the Escape key over the curve block into changes of the
 * time scroll bar and of signal value ranges. HandleMouse filters events by position before it
 * hands them to the base class. A press sets m_pressed, a large enough move sets m_bandShown, and
 * the release either zooms to m_band or counts as a click; cancelling clears both flags. Time
 * zooms go through the horizontal scroll bar, while a band's value zoom sets each signal's axis
 * and then notifies the panels.
 */
#include "views/graph/MouseZoomPanel.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "controls/CBooleanProperty.h"
#include "document/CGuiSignal.h"
#include "document/COrvalenDoc.h"
#include "document/Document.h"
#include "foundation/renderer/Brush.h"
#include "foundation/renderer/Renderer.h"
#include "foundation/renderer/ShadeFilters.h"
#include "views/graph/EmptyPanel.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/VertScrollBarPanel.h"
#include "views/graph/SignalAxisPanel.h"
#include "views/graph/SignalRows.h"
#include "views/graph/TimeAxisPanel.h"

namespace vis::graph {

namespace {

constexpr unsigned kEscapeKey = 0x1B;
constexpr int kZoomCursor = 5;

// A one-pixel frame on the inner edge of rect.
void Frame(common::renderer::Renderer& renderer, const RectI& rect, common::renderer::Brush* brush) {
    // Shrinking a small band by Inflated with a negative amount can turn its edges inside out, and
    // such a rectangle gets no frame.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    const auto fill = [&](int left, int top, int right, int bottom) {
        renderer.FillRect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left),
                          static_cast<float>(bottom - top), brush);
    };
    fill(rect.left, rect.top, rect.right, rect.top + 1);
    fill(rect.left, rect.bottom - 1, rect.right, rect.bottom);
    fill(rect.left, rect.top, rect.left + 1, rect.bottom);
    fill(rect.right - 1, rect.top, rect.right, rect.bottom);
}

RectI Inflated(const RectI& rect, int by) {
    return RectI{rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

RectI Intersection(const RectI& a, const RectI& b) {
    const RectI cut{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
    // Rectangles that only touch or lie apart give the all-zero rectangle, never one with crossed
    // edges.
    return cut.right > cut.left && cut.bottom > cut.top ? cut : RectI{};
}

}  // namespace

MouseZoomPanel::MouseZoomPanel(GraphContext* context, int priority)
    : Panel("MouseZoomPanel", priority, {100, 100}, {0, 0}, {30000, 30000}), m_context(context) {}

MouseZoomPanel::~MouseZoomPanel() = default;

void MouseZoomPanel::SetActive(bool on) {
    if (!on && m_pressed)
        CancelBand();
    m_active = on;
}

// Clearing m_pressed as well as the band makes the later button release do nothing, so a cancelled
// drag cannot end in a zoom.
void MouseZoomPanel::CancelBand() {
    ReleaseCapture();
    m_bandShown = false;
    Invalidate();
    m_pressed = false;
}

void MouseZoomPanel::ZoomAt(PointI point, bool zoomIn) {
    HorzScrollBarPanel& bar = *m_context->horzScrollBar;
    const std::int64_t time = m_context->XToTime(point.x);
    // The distance from the left edge must be taken before the scale changes, since the new offset
    // is worked out from it.
    const std::int64_t distance = time - bar.GetPosition();
    const double oldScale = bar.GetScale();
    if (zoomIn)
        bar.ZoomIn();
    else
        bar.ZoomOut();
    // Distance times scale is the point's pixel column, so the distance shrinks as the scale
    // grows. With 1000 ns to the left edge and a scale sqrt(2) times larger, the ratio is about
    // 0.7071 and the offset becomes time - 707. At a scale limit the ratio is 1 and the view stays
    // put.
    const double ratio = oldScale / bar.GetScale();
    bar.SetPosition(time - std::llround(static_cast<double>(distance) * ratio));
}

void MouseZoomPanel::ZoomValueAt(PointI point, bool zoomIn) {
    const auto [signals, row] = m_context->graph->GetRowSignalsAt(point);
    if (!signals.empty())
        m_context->signalAxis->ZoomValueRanges(signals, row, point, zoomIn);
}

void MouseZoomPanel::ZoomClick(PointI point, int flags, bool zoomIn) {
    const bool shift = (flags & layout::kShiftKey) != 0;
    const bool ctrl = (flags & layout::kCtrlKey) != 0;
    // Shift alone leaves the time axis as it is; Ctrl with Shift zooms both time and values.
    if (!shift || ctrl)
        ZoomAt(point, zoomIn);
    if (shift)
        ZoomValueAt(point, zoomIn);
}

std::vector<MouseZoomPanel::RowOverlap> MouseZoomPanel::RowsInBand(int top, int bottom) const {
    doc::Document& document = *m_context->document;
    const int rowMargin = m_context->metrics.rowMargin;
    RectI area = m_rect;
    // Rows start below the filler strip and one row margin, so the layout has to begin there for
    // its rectangles to match the band's coordinates.
    area.top += m_context->graphTopFiller->GetRect().Height() + rowMargin;
    const vis::RowLayout layout =
        MakeRowLayout(area, m_context->metrics, m_context->rowStyles,
                      static_cast<int>(m_context->vertScrollBar->GetPosition()), m_context->IsGraphFocused(), document);
    const std::vector<doc::Signal*>& signals = document.GetSignals();
    std::vector<RowOverlap> rows;
    for (vis::RowIterator row = MakeRowRange(layout, signals).begin(), end = MakeRowRange(layout, signals).end();
         row != end; ++row) {
        // One record per row: the stack's last member stands for the row.
        if (row.GetRemaining() != 0)
            continue;
        const RectI rect = row.GetRowRect();
        // A row from 100 to 150 under a band from 120 to 200 gives 150 - 120 = 30. Rows that
        // merely touch the band give 0 and are left out.
        const int overlap = std::min(rect.bottom, bottom) - std::max(rect.top, top);
        if (overlap <= 0)
            continue;
        RowOverlap record{overlap, rect.top, rect.bottom, {}};
        // Hidden members of a stack are dropped here, so a record may end up with no signals at
        // all.
        for (int i = row.GetFirstIndex(); i <= row.GetLastIndex(); ++i)
            if (signals[static_cast<std::size_t>(i)]->IsVisible())
                record.signals.push_back(signals[static_cast<std::size_t>(i)]);
        rows.push_back(std::move(record));
    }
    return rows;
}

void MouseZoomPanel::ZoomToBand() {
    const std::int64_t documentEnd = m_context->document->GetEndTime();
    const std::int64_t a = m_context->XToTime(m_band.left);
    const std::int64_t b = std::min(m_context->XToTime(m_band.right), documentEnd);
    // A band that starts past the document's end or spans no time changes nothing; this also keeps
    // the division below away from zero.
    if (a >= documentEnd || b <= a) {
        Invalidate();
        return;
    }
    // The band's span fills the curve panel up to its last column, as the
    // zoom to a range does; the sample bar and the row scroll bar beside the
    // curves show none of it.
    const int width = m_context->graph->GetRect().Width();
    HorzScrollBarPanel& bar = *m_context->horzScrollBar;
    // A panel 801 pixels wide and a span of 8000 ns give 800 / 8000 = 0.1 pixels per ns. SetScale
    // still applies its limits, so a very short span may not fill the panel.
    if (width > 0)
        bar.SetScale(static_cast<double>(width - 1) / static_cast<double>(b - a));
    bar.SetPositionFollowing(a);

    std::vector<RowOverlap> rows = RowsInBand(m_band.top, m_band.bottom);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const RowOverlap& x, const RowOverlap& y) { return x.overlap > y.overlap; });
    // The values are zoomed only when one row clearly dominates: overlaps of 60 and 30 pass, 50
    // and 30 do not. The time zoom above stays in effect either way.
    if (rows.empty() || (rows.size() > 1 && rows[0].overlap < 2 * rows[1].overlap))
        return;
    const RowOverlap& row = rows.front();
    const int margin = m_context->metrics.zoomEdgeMargin;
    // The band may stick out of the row by up to the margin at each end; beyond that it counts as
    // a time zoom only.
    if (m_band.top >= row.top - margin && m_band.bottom <= row.bottom + margin)
        ZoomRowValues(row);
}

void MouseZoomPanel::ZoomRowValues(const RowOverlap& row) {
    // Whole-number bounds stay whole when every signal of the row is an
    // integer one and all show the same range.
    bool integers = true;
    // This is settled before the loop below, because setting the first signal's range would make
    // the comparison with the others fail.
    for (doc::Signal* signal : row.signals)
        integers = integers && !signal->IsFloatType() && signal->GetAxis().HasSameRange(row.signals.front()->GetAxis());
    const int rounding = integers ? 1 : 0;
    const RectI rect{m_rect.left, row.top, m_rect.right, row.bottom};
    for (doc::Signal* signal : row.signals) {
        CSignalAxis& axis = signal->GetAxis();
        if (!axis.HasRange())
            continue;
        double low = 0.0;
        double high = 0.0;
        // Y grows downwards, so the band's bottom edge gives the low value. A signal for which
        // either edge has no value keeps its range.
        if (!signal->PixelToValue(rect, m_band.bottom, &low) || !signal->PixelToValue(rect, m_band.top, &high))
            continue;
        axis.SetRange({low, high}, rounding);
        CGuiSignal* gui = signal->GetGuiSignal();
        if (CBooleanProperty* autoScale = gui->GetAutoScaleProperty())
            autoScale->SetValue(false);
        gui->CommitProperties();
        m_context->NotifyPanels(this, kHintSignalDisplay, reinterpret_cast<CObject*>(signal));
    }
}

void MouseZoomPanel::Paint(common::renderer::Renderer& renderer, const RectI&) {
    if (!m_bandShown)
        return;
    std::unique_ptr<common::renderer::Brush> white(renderer.CreateBrush(common::renderer::Color(0xFFFFFF)));
    std::unique_ptr<common::renderer::Brush> black(renderer.CreateBrush(common::renderer::Color(0)));
    // Two black lines between two white ones, from one pixel outside the band to two inside, keep
    // the frame visible on dark and light curves alike.
    Frame(renderer, Inflated(m_band, 1), white.get());
    Frame(renderer, m_band, black.get());
    Frame(renderer, Inflated(m_band, -1), black.get());
    Frame(renderer, Inflated(m_band, -2), white.get());
    // The tint starts inside the innermost line, so a band 20 pixels wide has 14 tinted columns
    // and one of 6 or fewer has none.
    const RectI interior = Inflated(m_band, -3);
    if (interior.right > interior.left && interior.bottom > interior.top) {
        common::renderer::Shade12Filter tint(common::renderer::Color(0x808080));
        renderer.ApplyFilter(interior, &tint, common::renderer::Color(0));
    }
}

void MouseZoomPanel::UpdateCursor(PointI, int) {
    if (m_active)
        SetCursor(kZoomCursor);
}

bool MouseZoomPanel::OnLButtonDown(PointI point, int) {
    if (!m_active)
        return false;
    SetCapture();
    m_pressPoint = point;
    m_pressed = true;
    m_bandShown = false;
    return true;
}

bool MouseZoomPanel::OnMouseMove(PointI point, int) {
    if (!m_pressed)
        return m_active;  // no hover for the layers below while the mode is on
    const RectI curves = m_context->graph->GetRect();
    // Taking the smaller and larger coordinates lets the drag run in any direction from the press
    // point.
    RectI band{std::min(m_pressPoint.x, point.x), std::min(m_pressPoint.y, point.y),
               std::max(m_pressPoint.x, point.x), std::max(m_pressPoint.y, point.y)};
    band.right = std::min(band.right, curves.right);
    band.bottom = std::min(band.bottom, curves.bottom);
    if (!m_bandShown) {
        const int least = m_context->metrics.zoomMinDrag;
        // The minimum size is tested only until the band first shows; after that it may shrink
        // below it without turning back into a click.
        if (!Contains(m_pressPoint) || band.Width() < least || band.Height() < least)
            return true;
        m_bandShown = true;
    }
    // If nothing of the band is left inside the panel, m_band becomes all zeros, and ZoomToBand
    // then finds an empty time span and leaves the view alone.
    m_band = Intersection(band, m_rect);
    Invalidate();
    return true;
}

bool MouseZoomPanel::OnLButtonUp(PointI point, int flags) {
    if (!m_pressed)
        return false;
    ReleaseCapture();
    m_pressed = false;
    if (m_bandShown) {
        ZoomToBand();
        m_bandShown = false;
        // ZoomToBand can return without changing the view, so the band has to be erased by a
        // repaint of its own.
        Invalidate();
    } else {
        // A drag too small for a band is a click at the press point.
        ZoomClick(m_pressPoint, flags, true);
    }
    return true;
}

bool MouseZoomPanel::OnRButtonDown(PointI point, int flags) {
    if (!m_active)
        return false;
    // While a band shows, the right button drops it instead of zooming out, and the mode stays on.
    if (!m_bandShown)
        ZoomClick(point, flags, false);
    else if (m_pressed)
        CancelBand();
    return true;
}

bool MouseZoomPanel::OnMouseWheel(PointI point, int flags, int delta) {
    const bool ctrl = (flags & layout::kCtrlKey) != 0;
    const bool shift = (flags & layout::kShiftKey) != 0;
    if (ctrl)
        ZoomAt(point, delta > 0);
    if (shift)
        ZoomValueAt(point, delta > 0);
    // A wheel turn without Ctrl or Shift is reported as not handled.
    return ctrl || shift;
}

bool MouseZoomPanel::OnKeyDown(unsigned key, int) {
    if (!m_active || key != kEscapeKey)
        return false;
    // The first Escape drops a shown band and the next one leaves the mode. With a press but no
    // band yet, SetActive also ends the capture.
    if (m_bandShown && m_pressed)
        CancelBand();
    else if (!m_bandShown)
        SetActive(false);
    return true;
}

bool MouseZoomPanel::HandleMouse(int kind, PointI point, int flags, int delta) {
    // During a drag the position test is skipped, so that moves and the release outside the column
    // still reach this panel and m_pressed gets cleared.
    if (!m_pressed) {
        const RectI curves = m_context->graph->GetRect();
        const int top = m_context->graphTopFiller->GetRect().top;
        const int bottom = m_context->timeAxis->GetRect().bottom;
        if (point.x < curves.left || point.x >= curves.right || point.y < top || point.y >= bottom)
            return false;
    }
    return Panel::HandleMouse(kind, point, flags, delta);
}

}  // namespace vis::graph
