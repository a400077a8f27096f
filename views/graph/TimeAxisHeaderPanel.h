// TimeAxisHeaderPanel is the caption cell left of the time axis ("Timeline"):
// a static header whose right click offers the absolute and relative time
// display.
#pragma once

#include "views/graph/StaticHeaderPanel.h"

namespace vis::graph {

class TimeAxisHeaderPanel : public StaticHeaderPanel {
public:
    TimeAxisHeaderPanel(GraphContext* context, int priority);
    ~TimeAxisHeaderPanel() override;

    // Shows the timeline caption's pop-up, owned by the main window's active
    // frame, whose document handles the time display commands.
    bool OnRButtonUp(layout::PointI point, int flags) override;

private:
    // Implementation details follow.
    GraphContext* m_menuContext;  // not owned; the context kept once more for the menu
};

}  // namespace vis::graph
