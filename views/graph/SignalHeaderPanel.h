// SignalHeaderPanel is the signal name column: one header cell per visible signal.
// This is its first form: the panel with its place, priority and sizes in the
// tree, which paints the background only.
#pragma once

#include "views/layout/Panel.h"

namespace vis::graph {

class GraphContext;

using layout::PointI;
using layout::RectI;

class SignalHeaderPanel : public layout::Panel {
public:
    SignalHeaderPanel(GraphContext* context, int priority);
    ~SignalHeaderPanel() override;

    // Bound to the double click on the column's grip: fits the column to the
    // widest header.
    void FitWidth(PointI point, int flags) {}
    // Scrolls the current signal's cell into view at the next paint.
    void RevealCurrent() { Invalidate(); }
    void Paint(common::renderer::Renderer& renderer, const RectI& update) override;

private:
    // Implementation details follow.
    GraphContext* m_context;  // not owned
};

}  // namespace vis::graph
