#include "views/graph/MeasuringPaint.h"

namespace vis::graph {

void PaintToMeasure(layout::Panel& panel) {
    if (panel.GetRect().Width() > 0) {
        panel.Invalidate();
        return;
    }
    if (common::renderer::Renderer* renderer = panel.CreateRenderer()) {
        panel.Paint(*renderer, layout::RectI{});
        panel.ReleaseRenderer(renderer);
    }
}

}  // namespace vis::graph
