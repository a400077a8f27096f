#include "services/app/ActiveWindows.h"

#include "platform/afxwin/afxwin.h"

namespace {

COrvalenDoc* (*g_traceDocumentCast)(CDocument*) = nullptr;

// The document and the views call these without the application's frame
// classes, so they ask the active document window through its base.
CMDIChildWnd* ActiveDocumentWindow() {
    auto* mainFrame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    return mainFrame ? mainFrame->MDIGetActive() : nullptr;
}

}  // namespace

void SetTraceDocumentCast(COrvalenDoc* (*cast)(CDocument* document)) { g_traceDocumentCast = cast; }

COrvalenDoc* GetActiveOrvalenDoc() {
    CMDIChildWnd* child = ActiveDocumentWindow();
    return child && g_traceDocumentCast ? g_traceDocumentCast(child->GetActiveDocument()) : nullptr;
}

CView* GetActiveDocumentView() {
    CMDIChildWnd* child = ActiveDocumentWindow();
    return child ? child->GetActiveView() : nullptr;
}
