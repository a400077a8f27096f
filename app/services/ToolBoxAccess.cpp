/*
 * Passes tool-box requests on to the one registered hub, so that callers need not know who
 * implements it. Without a hub the getters return null and the notifications do nothing.
 */
#include "app/services/ToolBoxAccess.h"

#include <utility>

#include "toolboxes/services/ToolBoxInterfaces.h"

namespace {
IToolBoxHub* g_hub = nullptr;
}  // namespace

// Returns the hub set before, so that a caller can put it back; null unregisters.
IToolBoxHub* SetToolBoxHub(IToolBoxHub* hub) { return std::exchange(g_hub, hub); }

CToolBox* GetToolBox(int id) { return g_hub ? g_hub->GetToolBox(id) : nullptr; }

// Null also for a box whose object exists but whose window does not.
CToolBox* GetToolBoxWindow(int id) {
    CToolBox* box = GetToolBox(id);
    return box != nullptr && ::IsWindow(box->GetSafeHwnd()) ? box : nullptr;
}

CWnd* ShowToolBox(CFrameWnd* frame, int id, bool flash) {
    return g_hub ? g_hub->ShowToolBox(frame, id, flash) : nullptr;
}

void ShowFlagInToolBox(CFrameWnd* frame, doc::FlagListEntry* flag) {
    if (g_hub)
        g_hub->ShowFlagInToolBox(frame, flag);
}

void NotifyToolBoxes(int kind, const void* sender, bool clear) {
    if (g_hub)
        g_hub->NotifyToolBoxes(kind, sender, clear);
}
