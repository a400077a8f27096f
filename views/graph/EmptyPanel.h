// EmptyPanel is a filler cell of the graph's tree: it only paints the
// background (above and below the value axes, above the curves).
#pragma once

#include "views/layout/Panel.h"

namespace vis::graph {

class GraphContext;

class EmptyPanel : public layout::Panel {
public:
    EmptyPanel(GraphContext* context, int priority);
    ~EmptyPanel() override;

    // Fills the panel with the context's background colour.
    void Paint(common::renderer::Renderer& renderer, const layout::RectI& update) override;

private:
    // Implementation details follow.
    GraphContext* m_context;  // not owned
};

}  // namespace vis::graph
