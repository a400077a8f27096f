/*
 * Loads the menu resource afresh for each call and tracks one of its submenus, sending the command
 * to the pane or the active frame.
 */
#include "views/graph/GraphMenus.h"

#include "platform/afxwin/afxwin.h"
#include "resources/resource.h"
#include "views/COrvalenVisWnd.h"
#include "views/graph/GraphContext.h"

namespace vis::graph {

namespace {

HWND ActiveFrameWindow() {
    auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (main == nullptr)
        return nullptr;
    // In an MDI main window this is the active child frame, otherwise the main frame itself.
    CFrameWnd* active = main->GetActiveFrame();
    return active != nullptr ? active->GetSafeHwnd() : main->GetSafeHwnd();
}

}  // namespace

void ShowGraphPopup(const GraphContext& context, GraphPopup popup, layout::PointI point, PopupOwner owner) {
    CMenu menu;
    if (!menu.LoadMenu(IDR_GRAPH_POPUP))
        return;
    // The enum value is the submenu's position, so GraphPopup must keep the resource's order.
    CMenu* sub = menu.GetSubMenu(popup);
    if (sub == nullptr)
        return;
    COrvalenVisWnd* pane = context.GetPane();
    HWND window = pane != nullptr ? pane->GetSafeHwnd() : nullptr;
    POINT at{point.x, point.y};
    // TrackPopupMenu expects screen coordinates.
    if (window != nullptr)
        ::ClientToScreen(window, &at);
    HWND target = owner == PopupOwner::kGraphWindow ? window : ActiveFrameWindow();
    ::TrackPopupMenu(sub->GetSafeHmenu(), TPM_LEFTBUTTON, at.x, at.y, 0, target, nullptr);
}

}  // namespace vis::graph
