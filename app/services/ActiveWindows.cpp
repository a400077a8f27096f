#include "app/services/ActiveWindows.h"

#include "app/CChildFrame.h"
#include "platform/afxwin/afxwin.h"

CChildFrame* GetActiveChildFrame() {
    // Every document window of the program is a CChildFrame (the one document
    // template makes them); the cast needs none of its code, which lives above.
    auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    return frame ? static_cast<CChildFrame*>(frame->MDIGetActive()) : nullptr;
}

namespace {
COrvalenDoc* (*g_traceDocumentCast)(CDocument*) = nullptr;
}  // namespace

void SetTraceDocumentCast(COrvalenDoc* (*cast)(CDocument* document)) { g_traceDocumentCast = cast; }

COrvalenDoc* GetActiveOrvalenDoc() {
    CChildFrame* frame = GetActiveChildFrame();
    return frame && g_traceDocumentCast ? g_traceDocumentCast(frame->GetActiveDocument()) : nullptr;
}

// The view comes with the graph view.

COrvalenView* GetActiveOrvalenView() { return nullptr; }
