// SignalAxisPanel is the value-axis column between the headers and the curves.
// This is its first form: the panel with its place, priority and sizes in the
// tree, which paints the background only.
#pragma once

#include <vector>

#include "views/layout/Panel.h"

namespace doc {
class Signal;
}

namespace vis::graph {

class GraphContext;

using layout::PointI;
using layout::RectI;

class SignalAxisPanel : public layout::Panel {
public:
    SignalAxisPanel(GraphContext* context, int priority);
    ~SignalAxisPanel() override;

    // Bound to the double click on the column's grip: fits the column to the
    // widest axis.
    void FitWidth(PointI point, int flags) {}
    // Zooms the members' value ranges around the value at the point.
    void ZoomValueRanges(const std::vector<doc::Signal*>& members, const RectI& row, PointI point, bool zoomIn) {}
    // The value range commands of the axis pop-up.
    void RangeFromDocument() {}
    void RangeFromVisibleTime() {}
    void Paint(common::renderer::Renderer& renderer, const RectI& update) override;

private:
    // Implementation details follow.
    GraphContext* m_context;  // not owned
};

}  // namespace vis::graph
