#include "app/CChildFrame.h"
#include "app/services/ActiveWindows.h"
#include "platform/afxwin/afxwin.h"

// Kept apart from the other active-window services: the checked downcast
// needs CChildFrame's type information, which only the application links.
CChildFrame* GetActiveChildFrame() {
    // Every document window of the program is a CChildFrame (the one document
    // template makes them).
    auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    return frame ? static_cast<CChildFrame*>(frame->MDIGetActive()) : nullptr;
}
