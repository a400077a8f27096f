// Showing the graph's pop-up menus (menu 216) at a point of the graph window.
#pragma once

#include "views/layout/Panel.h"

namespace vis::graph {

class GraphContext;

// The pop-ups of menu 216, by position.
enum GraphPopup : int {
    kCurvesPopup = 0,
    kTimelinePopup = 1,
    kTimelineHeaderPopup = 2,
    kAxisPopup = 3,
};

// Who receives the chosen command: the graph window, or the main window's
// active frame (and through it the document).
enum class PopupOwner { kGraphWindow, kActiveFrame };

// Shows the pop-up at point (client coordinates of the graph window), tracking
// with the left button; the command is posted to the owner.
void ShowGraphPopup(const GraphContext& context, GraphPopup popup, layout::PointI point, PopupOwner owner);

}  // namespace vis::graph
