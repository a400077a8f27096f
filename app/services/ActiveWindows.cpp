#include "app/services/ActiveWindows.h"

#include "platform/afxwin/afxwin.h"

namespace {

COrvalenDoc* (*g_traceDocumentCast)(CDocument*) = nullptr;

}  // namespace

// The document and the views call these without the application's frame
// classes, so they ask the active document window through its base.
CMDIChildWnd* GetActiveDocumentWindow() {
    auto* mainFrame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    return mainFrame ? mainFrame->MDIGetActive() : nullptr;
}

void SetTraceDocumentCast(COrvalenDoc* (*cast)(CDocument* document)) { g_traceDocumentCast = cast; }

COrvalenDoc* GetActiveOrvalenDoc() {
    CMDIChildWnd* child = GetActiveDocumentWindow();
    return child && g_traceDocumentCast ? g_traceDocumentCast(child->GetActiveDocument()) : nullptr;
}

CView* GetActiveDocumentView() {
    CMDIChildWnd* child = GetActiveDocumentWindow();
    return child ? child->GetActiveView() : nullptr;
}
