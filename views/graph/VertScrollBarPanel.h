// VertScrollBarPanel is the graph's row scroll bar right of the curves: its
// position is the vertical scroll offset of the signal rows in pixels. It is
// as wide as a system scroll bar while the rows need more room than they
// have, and 0 pixels wide otherwise.
#pragma once

#include "views/layout/ScrollBarPanel.h"

namespace vis::graph {

class GraphContext;

class VertScrollBarPanel : public layout::ScrollBarPanel {
public:
    VertScrollBarPanel(GraphContext* context, int priority, layout::SizeI preferred);
    ~VertScrollBarPanel() override;

    // Also repaints the whole graph after a change.
    bool SetPosition(std::int64_t position) override;
    bool OnMouseWheel(layout::PointI point, int flags, int delta) override;
    bool OnKeyDown(unsigned key, int flags) override;

    // The range from the rows' total height, the page from the row area; shows
    // or hides the bar and relays the tree out when that changed.
    void UpdateRange();

private:
    // Implementation details follow.
    GraphContext* m_context;  // not owned
};

}  // namespace vis::graph
