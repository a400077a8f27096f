#include "app/services/ActiveWindows.h"

#include "app/CChildFrame.h"
#include "platform/afxwin/afxwin.h"

CChildFrame* GetActiveChildFrame() {
    // Every document window of the program is a CChildFrame (the one document
    // template makes them); the cast needs none of its code, which lives above.
    auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    return frame ? static_cast<CChildFrame*>(frame->MDIGetActive()) : nullptr;
}

// The trace document and its view come with the document model and the graph
// view; until then no frame has one.
COrvalenDoc* GetActiveOrvalenDoc() { return nullptr; }

COrvalenView* GetActiveOrvalenView() { return nullptr; }
