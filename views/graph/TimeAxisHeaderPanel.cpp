#include "views/graph/TimeAxisHeaderPanel.h"

#include "platform/afxwin/afxwin.h"
#include "resources/resource.h"
#include "views/graph/GraphMenus.h"

namespace vis::graph {
namespace {

std::wstring LoadText(UINT id) {
    CString text;
    text.LoadString(id);
    return std::wstring(text.GetString());
}

}  // namespace

TimeAxisHeaderPanel::TimeAxisHeaderPanel(GraphContext* context, int priority)
    : StaticHeaderPanel(context, priority, LoadText(IDS_TIMELINE), false, true), m_menuContext(context) {}

TimeAxisHeaderPanel::~TimeAxisHeaderPanel() = default;

bool TimeAxisHeaderPanel::OnRButtonUp(layout::PointI point, int) {
    ShowGraphPopup(*m_menuContext, kTimelineHeaderPopup, point, PopupOwner::kActiveFrame);
    return true;
}

}  // namespace vis::graph
