// FlagPanel is the overlay over the curve block that shows and moves the flags and cursors.
// This is its first form: the panel with its place, priority and sizes in the
// tree, which paints the background only.
#pragma once

#include "views/layout/Panel.h"

namespace vis::graph {

class GraphContext;

using layout::PointI;
using layout::RectI;

class FlagPanel : public layout::Panel {
public:
    FlagPanel(GraphContext* context, int priority);
    ~FlagPanel() override;

    void Paint(common::renderer::Renderer& renderer, const RectI& update) override;

private:
    // Implementation details follow.
    GraphContext* m_context;  // not owned
};

}  // namespace vis::graph
