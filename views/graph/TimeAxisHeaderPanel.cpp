/*
 * Gives the static header the timeline caption with only its bottom edge moved in, and opens the
 * caption's pop-up when the right button is released, reporting the click as handled.
 */
#include "views/graph/TimeAxisHeaderPanel.h"

#include "foundation/StringTable.h"
#include "platform/afxwin/afxwin.h"
#include "resources/resource.h"
#include "views/graph/GraphMenus.h"

namespace vis::graph {
TimeAxisHeaderPanel::TimeAxisHeaderPanel(GraphContext* context, int priority)
    : StaticHeaderPanel(context, priority, LoadWString(IDS_TIMELINE), false, true), m_menuContext(context) {}

TimeAxisHeaderPanel::~TimeAxisHeaderPanel() = default;

bool TimeAxisHeaderPanel::OnRButtonUp(layout::PointI point, int) {
    ShowGraphPopup(*m_menuContext, kTimelineHeaderPopup, point, PopupOwner::kActiveFrame);
    return true;
}

}  // namespace vis::graph
