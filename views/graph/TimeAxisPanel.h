// TimeAxisPanel is the time axis under the curves. It paints the axis for the
// visible span, remembers the two tick steps it chose (the time scroll bar
// moves by them on the arrow keys and its arrows), draws a range bar under
// the axis while a scroll range is set, and gives its row the height it
// painted.
#pragma once

#include <cstdint>

#include "views/layout/Panel.h"

namespace vis::graph {

class GraphContext;

class TimeAxisPanel : public layout::Panel {
public:
    TimeAxisPanel(GraphContext* context, int priority);
    ~TimeAxisPanel() override;

    // The steps of the last paint in ns (0 before the first).
    std::int64_t GetMinorStep() const { return m_minorStep; }
    std::int64_t GetMajorStep() const { return m_majorStep; }

    void Paint(common::renderer::Renderer& renderer, const layout::RectI& update) override;
    // The timeline pop-up, owned by the graph window.
    bool OnRButtonUp(layout::PointI point, int flags) override;

private:
    // Implementation details follow.
    // The range bar under the axis, at top; its height.
    int PaintRangeBar(common::renderer::Renderer& renderer, int top);

    GraphContext* m_context;  // not owned
    std::int64_t m_minorStep = 0;
    std::int64_t m_majorStep = 0;
};

}  // namespace vis::graph
