// The paint that measures a column for its grip's fit-width double click.
#pragma once

#include "views/layout/Panel.h"

namespace vis::graph {

// Lets a panel that has set its measuring flag paint: at its next repaint
// when it is wider than 0 pixels, else at once on a renderer of its owner
// with an empty update rectangle (a column of width 0 is never painted).
void PaintToMeasure(layout::Panel& panel);
// The same at once, whatever the panel's width.
void MeasureNow(layout::Panel& panel);

}  // namespace vis::graph
