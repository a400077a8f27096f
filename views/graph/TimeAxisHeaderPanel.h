// TimeAxisHeaderPanel is the caption cell left of the time axis ("Timeline").
// This is its first form: the static header with its text and insets.
#pragma once

#include "views/graph/StaticHeaderPanel.h"

namespace vis::graph {

class TimeAxisHeaderPanel : public StaticHeaderPanel {
public:
    TimeAxisHeaderPanel(GraphContext* context, int priority);
    ~TimeAxisHeaderPanel() override;
};

}  // namespace vis::graph
