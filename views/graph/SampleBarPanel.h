// SampleBarPanel is the text columns right of the curves (label, values at the cursors, last value, unit).
// This is its first form: the panel with its place, priority and sizes in the
// tree, which paints the background only.
#pragma once

#include "views/layout/Panel.h"

namespace vis::graph {

class GraphContext;

using layout::PointI;
using layout::RectI;

class SampleBarPanel : public layout::Panel {
public:
    SampleBarPanel(GraphContext* context, int priority);
    ~SampleBarPanel() override;

    // Bound to the double click on the grip before the bar: fits the bar to
    // its widest text.
    void FitWidth(PointI point, int flags) {}
    void Paint(common::renderer::Renderer& renderer, const RectI& update) override;

private:
    // Implementation details follow.
    GraphContext* m_context;  // not owned
};

}  // namespace vis::graph
