#include "views/graph/TimeAxisHeaderPanel.h"

#include "platform/mfc/afx.h"
#include "resources/resource.h"

namespace vis::graph {
namespace {

std::wstring LoadText(UINT id) {
    CString text;
    text.LoadString(id);
    return std::wstring(text.GetString());
}

}  // namespace

TimeAxisHeaderPanel::TimeAxisHeaderPanel(GraphContext* context, int priority)
    : StaticHeaderPanel(context, priority, LoadText(IDS_TIMELINE), false, true) {}

TimeAxisHeaderPanel::~TimeAxisHeaderPanel() = default;

}  // namespace vis::graph
