/*
 * Either asks for a repaint or calls Paint directly on a renderer it releases afterwards; without
 * a renderer the direct path still invalidates the panel.
 */
#include "views/graph/MeasuringPaint.h"

namespace vis::graph {

void PaintToMeasure(layout::Panel& panel) {
    if (panel.GetRect().Width() > 0) {
        panel.Invalidate();
        return;
    }
    MeasureNow(panel);
}

void MeasureNow(layout::Panel& panel) {
    if (common::renderer::Renderer* renderer = panel.CreateRenderer()) {
        panel.Paint(*renderer, layout::RectI{});
        panel.ReleaseRenderer(renderer);
    }
    panel.Invalidate();
}

}  // namespace vis::graph
