/*
 * Keeps the vertical scroll bar in step with the signal rows. UpdateRange measures the rows
 * against the visible area, sets range and page, and switches the bar's width between zero and the
 * system width. Paging keys and the wheel both go through SetPosition, which repaints the graph
 * only if the position really changed.
 */
#include "views/graph/VertScrollBarPanel.h"

#include <algorithm>

#include "views/graph/GraphContext.h"
#include "views/graph/SignalHeaderPanel.h"
#include "views/graph/SignalRows.h"

namespace vis::graph {

namespace {

constexpr unsigned kKeyPageUp = 33;
constexpr unsigned kKeyPageDown = 34;

}  // namespace

VertScrollBarPanel::VertScrollBarPanel(GraphContext* context, int priority, layout::SizeI preferred)
    : ScrollBarPanel(true, priority, preferred), m_context(context) {
    SetLineSize(context->metrics.vertScrollLine);
}

VertScrollBarPanel::~VertScrollBarPanel() = default;

bool VertScrollBarPanel::SetPosition(std::int64_t position) {
    const bool changed = ScrollBarPanel::SetPosition(position);
    if (changed)
        m_context->Invalidate();
    return changed;
}

void VertScrollBarPanel::UpdateRange() {
    layout::RectI area = m_context->signalHeader ? m_context->signalHeader->GetRect() : layout::RectI{};
    area.top += m_context->metrics.rowMargin;
    area.bottom -= m_context->metrics.rowMargin;
    int total = 0;
    if (m_context->document != nullptr) {
        const RowLayout rows =
            MakeRowLayout(area, m_context->metrics, m_context->rowStyles, 0, false, *m_context->document);
        // The range ends at the lowest row's bottom, measured from the top of the area; without a
        // document it stays 0.
        for (auto row = MakeRowRange(rows, *m_context->document).begin(),
                  end = MakeRowRange(rows, *m_context->document).end();
             row != end; ++row)
            total = std::max(total, row.GetRowRect().bottom - area.top);
    }
    SetRange(0, total);
    SetPageSize(area.Height());
    const auto [minimum, maximum] = GetRange();
    // Rows of 500 pixels in an area of 300 need the bar; rows of exactly 300 do not. The first
    // test hides it when the area has no height left.
    const bool scrollable = GetPage() > 0 && GetPage() < maximum - minimum;
    const int width = scrollable ? m_context->metrics.vertScrollBarWidth : 0;
    // Stops when both width limits already match, so that a range update rearranges the tree only
    // if the bar appears, disappears or changes width.
    if (width == GetOwnMaxSize(layout::kHorizontal) && width == GetOwnMinSize(layout::kHorizontal))
        return;
    SetFixedSize(width, layout::kHorizontal);
    m_context->Relayout();
}

bool VertScrollBarPanel::OnKeyDown(unsigned key, int flags) {
    if (!HasArea() || (flags & layout::kCtrlKey) != 0)
        return false;
    switch (key) {
    case kKeyPageUp:
        SetPosition(GetPosition() - GetPage());
        return true;
    case kKeyPageDown:
        SetPosition(GetPosition() + GetPage());
        return true;
    default:
        return false;
    }
}

// A line of 20 pixels and 3 wheel lines move by 60, for a delta of 120 as for 240. A positive
// delta scrolls up.
bool VertScrollBarPanel::OnMouseWheel(layout::PointI, int, int delta) {
    // One notch's worth, whatever the delta's size.
    const std::int64_t step = GetLine() * m_context->metrics.wheelLines;
    if (delta > 0)
        SetPosition(GetPosition() - step);
    else if (delta < 0)
        SetPosition(GetPosition() + step);
    return true;
}

}  // namespace vis::graph
