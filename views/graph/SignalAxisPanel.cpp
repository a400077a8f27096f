/*
 * Draws the value axes of each signal row and turns mouse input into new value ranges. Painting,
 * measuring and hit testing all split a row into groups through BuildAxisGroups, so they agree on
 * which signals share an axis. Dragging, the wheel and the range commands compute new limits per
 * signal and end in CommitRange. A right click must first store the menu group that the range
 * commands work on, while a middle-button drag keeps a group of its own until it ends. Groups hold
 * plain pointers into the document and are valid only as long as its signals are.
 */
#include "views/graph/SignalAxisPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "controls/CBooleanProperty.h"
#include "document/CGuiSignal.h"
#include "document/COrvalenDoc.h"
#include "document/CSignalAxis.h"
#include "document/Document.h"
#include "foundation/renderer/Renderer.h"
#include "platform/win32/systemtime.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphDrawing.h"
#include "views/graph/MeasuringPaint.h"
#include "views/graph/GraphMenus.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/PanelBackground.h"
#include "views/graph/SignalRows.h"
#include "views/graph/VertScrollBarPanel.h"
#include "views/layout/PanelOwner.h"

namespace vis::graph {

namespace {

using common::renderer::Color;

// Roundings of CSignalAxis::SetRange.
constexpr int kNoRounding = 0;
constexpr int kRoundOutward = 1;
constexpr int kRoundInward = 2;

// How far an axis colour must keep from the background's luminance.
constexpr int kLuminanceDistance = 96;

// Only passes the address through the CObject* argument of NotifyPanels. A receiver has to cast it
// back to doc::Signal* before using it.
CObject* SignalArgument(doc::Signal* signal) { return reinterpret_cast<CObject*>(signal); }

// {min, max} of the signal's axis, or nothing without a range.
std::optional<ValueRange> RangeOf(const doc::Signal& signal) {
    const std::vector<double> range = signal.GetAxis().GetRange();
    if (range.size() != 2)
        return std::nullopt;
    return ValueRange{range[0], range[1]};
}

// The members' common curve colour (black when they differ), moved away from
// the background: darkened on a light one, brightened on a dark one.
Color AxisColor(const std::vector<doc::Signal*>& members, Color background) {
    // Black is both the start value and the result for differing colours: red and red give red,
    // red and blue give black, and an empty list gives black too.
    std::uint32_t common = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        std::uint32_t color = 0;
        members[i]->GetCurveColor(color);
        if (i == 0) {
            common = color;
        } else if (color != common) {
            common = 0;
            break;
        }
    }
    Color color(common);
    const int luminance = background.GetLuminance();
    // The split at 128 keeps both results within a byte: a background of 128 limits the colour to
    // 32, one of 255 to 159, and one of 127 raises it to 223.
    if (luminance >= 128)
        color.LimitLuminance(static_cast<std::uint8_t>(luminance - kLuminanceDistance));
    else
        color.RaiseLuminance(static_cast<std::uint8_t>(std::min(luminance + kLuminanceDistance, 255)));
    return color;
}

bool IsIntegerType(const doc::Signal& signal) { return signal.IsNumericType() && !signal.IsFloatType(); }

}  // namespace

SignalAxisPanel::SignalAxisPanel(GraphContext* context, int priority)
    : Panel("SignalAxisPanel", priority, {100, 100}, {0, 0}, {30000, 30000}), m_context(context) {}

SignalAxisPanel::~SignalAxisPanel() = default;

RectI SignalAxisPanel::AxisArea() const {
    // Only the top and bottom margins are taken off. Hit testing and ForEachRow both lay out their
    // rows in this area, so a click meets the row that was painted there.
    const int margin = m_context->metrics.rowMargin;
    return RectI{m_rect.left, m_rect.top + margin, m_rect.right, m_rect.bottom - margin};
}

// --- Axis groups

std::vector<AxisGroup> SignalAxisPanel::BuildAxisGroups(int first, int last) const {
    // Each signal joins the first group whose axis has the same range, or else starts a new one.
    // With ranges 0..10, 0..5 and 0..10 for signals A, B and C, the result is {A, C} and {B}.
    std::vector<AxisGroup> groups;
    if (m_context->document == nullptr)
        return groups;
    const std::vector<doc::Signal*>& signals = m_context->document->GetSignals();
    // Both ends are clipped to the document; without signals last becomes -1 and the loop does not
    // run.
    last = std::min(last, static_cast<int>(signals.size()) - 1);
    for (int i = std::max(first, 0); i <= last; ++i) {
        doc::Signal* signal = signals[static_cast<std::size_t>(i)];
        if (!signal->IsVisible() || !signal->IsAxisVisible())
            continue;
        CSignalAxis& axis = signal->GetAxis();
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const AxisGroup& g) { return g.axis->HasSameRange(axis); });
        if (group == groups.end()) {
            AxisGroup added;
            added.axis = &axis;
            groups.push_back(std::move(added));
            // push_back may move the groups in memory, so the iterator is taken anew before it is
            // used below.
            group = groups.end() - 1;
        }
        group->anySelected = group->anySelected || signal->IsSelected();
        group->anyFloatingPoint = group->anyFloatingPoint || signal->IsFloatType();
        // Overwritten for each member, so it ends as the highest position in the group, which
        // SelectAxisGroup makes current.
        group->index = i;
        group->members.push_back(signal);
    }
    return groups;
}

std::optional<AxisGroup> SignalAxisPanel::AxisGroupAt(PointI point) const {
    doc::Document* document = m_context->document;
    if (document == nullptr)
        return std::nullopt;
    const RowLayout layout =
        MakeRowLayout(AxisArea(), m_context->metrics, m_context->rowStyles,
                      static_cast<int>(m_context->vertScrollBar->GetPosition()), false, *document);
    for (auto it = MakeRowRange(layout, *document).begin(), end = MakeRowRange(layout, *document).end(); it != end;
         ++it) {
        // A stack's row is tested once, at its front (last) member.
        if (it.GetRemaining() != 0)
            continue;
        const RectI row = it.GetRowRect();
        // Right and bottom edges are exclusive, so a point on the border of two adjoining rows
        // belongs to one of them only.
        if (point.x < row.left || point.x >= row.right || point.y < row.top || point.y >= row.bottom)
            continue;
        std::vector<AxisGroup> groups = BuildAxisGroups(it.GetFirstIndex(), it.GetLastIndex());
        if (groups.empty())
            return std::nullopt;
        const int n = static_cast<int>(groups.size());
        // The row is cut into n equal columns, with at least one pixel each to avoid a division by
        // zero. At width 100 with 3 groups a column is 33 pixels; offset 99 gives 99 / 33 = 3,
        // which the clamp below turns into the last index, 2.
        const int column = std::max(row.Width() / n, 1);
        const int k = std::clamp((point.x - row.left) / column, 0, n - 1);
        AxisGroup group = std::move(groups[static_cast<std::size_t>(k)]);
        group.rectangle = row;
        return group;
    }
    return std::nullopt;
}

std::optional<AxisGroup> SignalAxisPanel::SelectAxisGroup(PointI point) {
    std::optional<AxisGroup> group = AxisGroupAt(point);
    // A click beside the axes leaves the selection as it was.
    if (!group)
        return group;
    doc::Document* document = m_context->document;
    // Clearing comes first; done after the loop it would also deselect the members just selected.
    document->Select(doc::Document::kSelectNone, doc::Document::kAnyValue);
    for (doc::Signal* signal : group->members)
        signal->SetSelected(true);
    document->SetCurrentIndex(group->index);
    // The argument is the plain number 1 in pointer form, not an object, and must never be
    // dereferenced.
    m_context->NotifyPanels(m_context->sender, kHintCurrentSignal, reinterpret_cast<CObject*>(std::intptr_t{1}));
    return group;
}

// --- Value ranges

void SignalAxisPanel::CommitRange(doc::Signal* signal, double minimum, double maximum, int rounding) {
    // The range and the automatic scaling flag are both set before CommitProperties, so one commit
    // covers the two, and the panels are notified last, when the signal is complete. A signal
    // without an automatic scaling property just skips that step. The signal must have a
    // CGuiSignal.
    signal->GetAxis().SetRange({minimum, maximum}, rounding);
    CGuiSignal* gui = signal->GetGuiSignal();
    if (CBooleanProperty* autoScale = gui->GetAutoScaleProperty())
        autoScale->SetValue(false);
    gui->CommitProperties();
    m_context->NotifyPanels(m_context->sender, kHintSignalDisplay, SignalArgument(signal));
}

void SignalAxisPanel::ShiftValueRanges(const std::vector<doc::Signal*>& members, const RectI& row, int dy) {
    for (doc::Signal* signal : members) {
        // Each member is shifted by its own scale, taken as the value difference between two
        // neighbouring pixel rows. If one pixel is worth 0.5, a move of 10 pixels down adds 5 to
        // both limits, and 0..100 becomes 5..105. The span stays the same. A member without a
        // range or a pixel value is skipped, while the others still move.
        const std::optional<ValueRange> range = RangeOf(*signal);
        double top = 0.0;
        double below = 0.0;
        if (!range || !signal->PixelToValue(row, row.top, &top) || !signal->PixelToValue(row, row.top + 1, &below))
            continue;
        const double shift = (top - below) * dy;
        CommitRange(signal, range->min + shift, range->max + shift, kNoRounding);
    }
}

void SignalAxisPanel::ZoomValueRanges(const std::vector<doc::Signal*>& members, const RectI& row, PointI point,
                                      bool zoomIn) {
    if (members.empty())
        return;
    // Needs a first member, hence the test for an empty list above. The ranges are compared here
    // because the caller may pass signals that do not come from one axis group.
    const CSignalAxis& firstAxis = members.front()->GetAxis();
    const bool whole = std::all_of(members.begin(), members.end(), [&](const doc::Signal* signal) {
        return IsIntegerType(*signal) && signal->GetAxis().HasSameRange(firstAxis);
    });
    // Rounding follows the direction of the zoom. Against it, a small range could get stuck: 0..2
    // narrowed around 1 gives about 0.29..1.71, which rounded outward would be 0..2 again.
    const int rounding = !whole ? kNoRounding : (zoomIn ? kRoundInward : kRoundOutward);
    // Two steps in one direction halve or double the span, and a step in followed by a step out at
    // the same value cancel each other, apart from rounding.
    const double factor = zoomIn ? 1.0 / std::sqrt(2.0) : std::sqrt(2.0);
    for (doc::Signal* signal : members) {
        const std::optional<ValueRange> range = RangeOf(*signal);
        double v = 0.0;
        if (!range || !signal->PixelToValue(row, point.y, &v))
            continue;
        // Scaling the distances from v to both limits keeps v at its relative place. Zooming
        // 0..100 in around 25 gives about 7.3..78.0: a quarter of the span still lies below 25.
        CommitRange(signal, v - (v - range->min) * factor, v + (range->max - v) * factor, rounding);
    }
}

// The negated comparison also rejects NaN limits, which minimum > maximum would let through. Since
// the members all receive the same limits, they still share one axis afterwards.
void SignalAxisPanel::ApplyRange(double minimum, double maximum) {
    // Nothing found leaves the members as they were, automatic scaling too.
    if (m_menuGroup == nullptr || !(minimum <= maximum))
        return;
    for (doc::Signal* signal : m_menuGroup->members)
        CommitRange(signal, minimum, maximum, kNoRounding);
}

void SignalAxisPanel::RangeFromDocument() {
    if (m_menuGroup == nullptr)
        return;
    // The limits start reversed, so the first real value replaces both. If nothing replaces them,
    // minimum stays above maximum and ApplyRange does nothing. A NaN from a member is ignored,
    // because std::min and std::max keep their first argument when the comparison fails.
    double minimum = std::numeric_limits<double>::max();
    double maximum = -std::numeric_limits<double>::max();
    for (doc::Signal* signal : m_menuGroup->members) {
        minimum = std::min(minimum, signal->GetGuiSignal()->GetMin());
        maximum = std::max(maximum, signal->GetGuiSignal()->GetMax());
    }
    ApplyRange(minimum, maximum);
}

// The deadline is one absolute time for the whole group, so the search time does not grow with the
// number of members.
void SignalAxisPanel::RangeFromVisibleTime() { RangeFromVisibleTime(GetTickCount64() + kRangeSearchMilliseconds); }

void SignalAxisPanel::RangeFromVisibleTime(ULONGLONG deadline) {
    if (m_menuGroup == nullptr)
        return;
    const HorzScrollBarPanel& timeBar = *m_context->horzScrollBar;
    const std::int64_t from = timeBar.GetPosition();
    // The scale is in pixels per time unit, so dividing the curve panel's width by it gives the
    // visible time: 1000 pixels at 0.001 pixels per unit span 1,000,000 units. The width is that
    // of the curves, not of this column.
    const std::int64_t to = from + std::llround(m_context->graph->GetRect().Width() / timeBar.GetScale());
    double minimum = std::numeric_limits<double>::max();
    double maximum = -std::numeric_limits<double>::max();
    for (doc::Signal* signal : m_menuGroup->members) {
        // A search cut off by the deadline has added what it saw; the
        // members after it are not searched.
        if (!signal->GetGuiSignal()->GetValueRangeInTime(from, to, minimum, maximum, deadline))
            break;
    }
    // Also reached after a search was cut short; the limits then cover only the values seen until
    // the deadline.
    ApplyRange(minimum, maximum);
}

// --- Painting

void SignalAxisPanel::ForEachRow(doc::Document& document,
                                 const std::function<bool(const RectI& row, int first, int last)>& visit) {
    // The layout uses the current vertical scroll position, as AxisGroupAt does; the two calls
    // must keep the same arguments or clicks would hit other rows than those shown.
    const RowLayout layout = MakeRowLayout(AxisArea(), m_context->metrics, m_context->rowStyles,
                                           static_cast<int>(m_context->vertScrollBar->GetPosition()), false, document);
    const RowRange rows = MakeRowRange(layout, document);
    for (auto it = rows.begin(), end = rows.end(); it != end; ++it) {
        if (it.GetRemaining() != 0)
            continue;  // the row is handled at its last member
        if (!visit(it.GetRowRect(), it.GetFirstIndex(), it.GetLastIndex()))
            break;
    }
}

void SignalAxisPanel::Paint(common::renderer::Renderer& renderer, const RectI& update) {
    FillBackground(renderer, *m_context, m_rect);
    doc::Document* document = m_context->document;
    // The request is taken and cleared before the test for a document, so it serves one paint only
    // and cannot linger until a document is opened.
    const bool measuring = m_measure;
    m_measure = false;
    if (document == nullptr)
        return;
    const RectI area = AxisArea();
    int widest = 0;
    ForEachRow(*document, [&](const RectI& row, int first, int last) {
        // A measuring paint visits rows outside the visible area too, because the widest axis may
        // be scrolled out of view. A normal paint skips rows above the area or outside the update
        // rectangle, and stops at the first row below the area, since rows come top to bottom.
        if (!measuring) {
            if (row.bottom <= area.top)
                return true;
            if (row.top >= area.bottom)
                return false;
            if (row.bottom <= update.top || row.top >= update.bottom)
                return true;
        }
        widest = std::max(widest, PaintRow(renderer, row, first, last));
        return true;
    });
    if (measuring) {
        SetPreferredSize(widest, layout::kHorizontal);
        m_context->SetAxisWidth(widest);
    }
}

int SignalAxisPanel::PaintRow(common::renderer::Renderer& renderer, const RectI& row, int first, int last) {
    const std::vector<AxisGroup> groups = BuildAxisGroups(first, last);
    if (groups.empty())
        return 0;
    const GraphMetrics& metrics = m_context->metrics;
    const int n = static_cast<int>(groups.size());
    // The axes share the width left after the gaps. With width 100, 3 axes and a gap of 5, each
    // gets (100 - 10) / 3 = 30. Below axisMinWidth the minimum wins, and the axes then run past
    // the column's right edge.
    const double width = std::max(static_cast<double>(m_rect.Width() - (n - 1) * metrics.axisGap) / n,
                                  static_cast<double>(metrics.axisMinWidth));
    // Kept as a fraction and rounded per axis, so that rounding errors do not add up from one axis
    // to the next.
    double v = m_rect.left;
    int needed = 0;
    for (const AxisGroup& group : groups) {
        const RectI rect{static_cast<int>(std::lround(v)), row.top, static_cast<int>(std::lround(v + width)),
                         row.bottom};
        v += width + metrics.axisGap;
        // Hides the parameter of the same name: from here on first is the group's first signal,
        // not an index.
        const doc::Signal& first = *group.members.front();
        const std::vector<double> range = group.axis->GetRange();
        // One floating-point member is enough to give the shared axis decimal labels.
        const int kind = group.anyFloatingPoint ? kAxisDecimal : kAxisInteger;
        const int need = ValueAxisScale(&renderer, rect, first, ValueRange{range[0], range[1]}, kind,
                                        first.GetEnumType(), group.anySelected && n > 1,
                                        AxisColor(group.members, m_context->backgroundColor), Color(kHaloColor),
                                        Color(kAxisBackground));
        needed = std::max(needed, need);
    }
    // The axes of a row are equally wide, so the neediest one sets the width for the rest: needs
    // of 30 and 42 with a gap of 5 give 5 + 2 * 42 = 89, not 77.
    return (n - 1) * metrics.axisGap + n * needed;
}

void SignalAxisPanel::FitWidth(PointI, int) {
    // Must be set before the measuring paint, which reads it in Paint and stores the new width
    // there.
    m_measure = true;
    PaintToMeasure(*this);
}

int SignalAxisPanel::NeededWidth() {
    doc::Document* document = m_context->document;
    common::renderer::Renderer* renderer = CreateRenderer();
    // The renderer belongs to this method, so it is released on this early exit as well as at the
    // end.
    if (document == nullptr || renderer == nullptr) {
        if (renderer != nullptr)
            ReleaseRenderer(renderer);
        return 0;
    }
    const GraphMetrics& metrics = m_context->metrics;
    int widest = 0;
    ForEachRow(*document, [&](const RectI& row, int first, int last) {
        const std::vector<AxisGroup> groups = BuildAxisGroups(first, last);
        if (groups.empty())
            return true;
        const int n = static_cast<int>(groups.size());
        int needed = 0;
        for (const AxisGroup& group : groups) {
            const doc::Signal& signal = *group.members.front();
            const std::vector<double> range = group.axis->GetRange();
            const int kind = group.anyFloatingPoint ? kAxisDecimal : kAxisInteger;
            needed = std::max(needed, ValueAxisWidth(renderer, row, ValueRange{range[0], range[1]}, kind,
                                                     signal.GetEnumType()));
        }
        // The same formula as in PaintRow; change both together, or the two ways of fitting the
        // column would give different widths.
        widest = std::max(widest, (n - 1) * metrics.axisGap + n * needed);
        return true;
    });
    ReleaseRenderer(renderer);
    return widest;
}

void SignalAxisPanel::FitNeededWidth() {
    const int needed = NeededWidth();
    // A result of 0 keeps the present width instead of collapsing the column, and an unchanged
    // width causes no new layout.
    if (needed <= 0 || needed == GetPreferredSize(layout::kHorizontal))
        return;
    SetPreferredSize(needed, layout::kHorizontal);
    m_context->SetAxisWidth(needed);
}

// --- Mouse

void SignalAxisPanel::UpdateCursor(PointI, int) {
    SetCursor(m_dragging ? kValueDragCursor : layout::PanelOwner::kArrowCursor);
}

bool SignalAxisPanel::OnLButtonDown(PointI point, int) {
    SelectAxisGroup(point);
    return true;
}

bool SignalAxisPanel::OnRButtonDown(PointI point, int) {
    std::optional<AxisGroup> group = SelectAxisGroup(point);
    // Stored before the menu opens, because the range commands read it, and kept after it closes.
    // A miss clears it, so that a later command cannot change the group of an earlier click.
    m_menuGroup = group ? std::make_unique<AxisGroup>(std::move(*group)) : nullptr;
    if (m_menuGroup != nullptr)
        ShowMenu(point);
    return true;
}

void SignalAxisPanel::ShowMenu(PointI point) {
    ShowGraphPopup(*m_context, kAxisPopup, point, PopupOwner::kGraphWindow);
}

bool SignalAxisPanel::OnMButtonDown(PointI point, int flags) {
    std::optional<AxisGroup> group = AxisGroupAt(point);
    // A middle click without Shift, or beside the axes, returns false and also drops any drag
    // group left over.
    m_dragging = group && (flags & layout::kShiftKey) != 0;
    if (!m_dragging) {
        m_dragGroup.reset();
        return false;
    }
    // The drag works on this copy of the group and its row rectangle, so it keeps moving the same
    // signals when the mouse crosses other rows.
    m_dragGroup = std::make_unique<AxisGroup>(std::move(*group));
    m_lastMouse = point;
    SetCapture();
    return true;
}

bool SignalAxisPanel::OnMouseMove(PointI point, int) {
    // Each move applies only the distance since the previous one, on top of the range already
    // changed; measuring from the start point would count earlier moves again.
    if (m_dragging && m_dragGroup != nullptr)
        ShiftValueRanges(m_dragGroup->members, m_dragGroup->rectangle, point.y - m_lastMouse.y);
    m_lastMouse = point;
    return m_dragging;
}

bool SignalAxisPanel::OnMButtonUp(PointI, int) {
    if (!m_dragging)
        return false;
    // Ends the drag before the capture goes, so a leave caused by the release finds no drag to
    // end.
    EndDrag();
    ReleaseCapture();
    return true;
}

void SignalAxisPanel::OnMouseLeave() {
    // A leave while the drag no longer holds the capture: it was taken away.
    if (m_dragging && !HasCapture())
        EndDrag();
}

void SignalAxisPanel::EndDrag() {
    // The flag and the group are reset together, so no signal pointers outlive the drag.
    m_dragging = false;
    m_dragGroup.reset();
}

bool SignalAxisPanel::OnMouseWheel(PointI point, int flags, int delta) {
    if ((flags & layout::kShiftKey) == 0)
        return false;
    // One call is one zoom step, whatever the size of delta; only its sign counts. With Shift held
    // the wheel returns true even where no axis lies under the mouse.
    if (std::optional<AxisGroup> group = AxisGroupAt(point))
        ZoomValueRanges(group->members, group->rectangle, point, delta > 0);
    return true;
}

}  // namespace vis::graph
