#include "app/services/ActiveWindows.h"

#include "platform/afxwin/afxwin.h"

namespace {
COrvalenDoc* (*g_traceDocumentCast)(CDocument*) = nullptr;
}  // namespace

void SetTraceDocumentCast(COrvalenDoc* (*cast)(CDocument* document)) { g_traceDocumentCast = cast; }

COrvalenDoc* GetActiveOrvalenDoc() {
    // The document and the views call this without the application's frame
    // classes, so it asks the active document window through its base.
    auto* mainFrame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    CMDIChildWnd* child = mainFrame ? mainFrame->MDIGetActive() : nullptr;
    return child && g_traceDocumentCast ? g_traceDocumentCast(child->GetActiveDocument()) : nullptr;
}

// The view comes with the graph view.

COrvalenView* GetActiveOrvalenView() { return nullptr; }
