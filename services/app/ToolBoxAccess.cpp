/*
 * Forwards each tool box call to the one installed hub, and without a hub does nothing or answers
 * null.
 */
#include "services/app/ToolBoxAccess.h"

#include <utility>

#include "platform/afxwin/afxwin.h"

namespace {
IToolBoxHub* g_hub = nullptr;
}  // namespace

// Neither hub is deleted here, so the caller must keep an installed hub alive until it is
// replaced.
IToolBoxHub* SetToolBoxHub(IToolBoxHub* hub) { return std::exchange(g_hub, hub); }

CWnd* GetToolBox(int id) { return g_hub ? g_hub->GetToolBox(id) : nullptr; }

CWnd* GetToolBoxWindow(int id) {
    CWnd* box = GetToolBox(id);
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
