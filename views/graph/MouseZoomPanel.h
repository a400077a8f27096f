// MouseZoomPanel is the overlay over the curve block on which the mouse zooms.
// This is its first form: the panel with its place, priority and sizes in the
// tree, which paints the background only.
#pragma once

#include "views/layout/Panel.h"

namespace vis::graph {

class GraphContext;

using layout::PointI;
using layout::RectI;

class MouseZoomPanel : public layout::Panel {
public:
    MouseZoomPanel(GraphContext* context, int priority);
    ~MouseZoomPanel() override;

    void Paint(common::renderer::Renderer& renderer, const RectI& update) override;

private:
    // Implementation details follow.
    GraphContext* m_context;  // not owned
};

}  // namespace vis::graph
