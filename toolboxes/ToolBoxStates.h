// What the main frame does with all its tool boxes at once: minimise or
// restore them, and keep their sizes and minimised order in the program's
// profile between runs ("<prefix>-Toolbox<id>" sections) around the class
// library's own dock state. User-interface thread only.
#pragma once

#include <map>
#include <vector>

#include "toolboxes/CToolBox.h"

// The visible tool boxes of one of the frame's dock bars in its order; with
// none, those of the left, top, right and bottom dock bars in this order.
std::vector<CToolBox*> CollectToolBoxes(CFrameWnd* frame, CDockBar* dockBar = nullptr);
// Minimises (or restores) every box CollectToolBoxes yields.
void MinimizeAllToolBoxes(CFrameWnd* frame, bool minimize, CDockBar* dockBar = nullptr);
// Each box of the frame reads its sizes; answers the boxes that were
// minimised, by their place in the minimised order (1, 2, ...) to their ids.
std::map<int, UINT> LoadToolBoxStates(CFrameWnd* frame, LPCTSTR prefix);
// Minimises the boxes of the map in its order.
void MinimizeToolBoxes(CFrameWnd* frame, const std::map<int, UINT>& minimized);
// Writes which boxes are minimised (numbered along the dock bars left, top,
// right, bottom), restores them, then writes every box's sizes: the dock
// state saved next holds every box at its normal place.
void SaveToolBoxStates(CFrameWnd* frame, LPCTSTR prefix);
