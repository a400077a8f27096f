/*
 * Forwards requests about a CDocument to the trace document behind it, so that callers need not
 * know COrvalenDoc. Calls that take a document go through AsTrace first and do nothing to a trace
 * when the cast fails; the others set state shared by the class or start from the active trace or
 * view. CreateTraceDocTemplate also registers that same cast through SetTraceDocumentCast.
 */
#include "app/TraceDocuments.h"

#include "app/CChildFrame.h"
#include "document/COrvalenDoc.h"
#include "resources/resource.h"
#include "services/app/ActiveWindows.h"
#include "views/COrvalenView.h"
#include "views/COrvalenVisWnd.h"

namespace {

// Gives null for a null pointer as well as for a document of another class, so callers need one
// test only.
COrvalenDoc* AsTrace(CDocument* document) { return dynamic_cast<COrvalenDoc*>(document); }

}  // namespace

CMultiDocTemplate* CreateTraceDocTemplate() {
    SetTraceDocumentCast(&AsTrace);
    return new CMultiDocTemplate(IDR_ORVALENTYPE, RUNTIME_CLASS(COrvalenDoc), RUNTIME_CLASS(CChildFrame),
                                 RUNTIME_CLASS(COrvalenView));
}

void SetSilentDocumentOpen(bool silent) { COrvalenDoc::SetSilentOpen(silent); }

void SetDocumentRepairRequest(bool repair) { COrvalenDoc::SetRepairRequest(repair); }

void SetDocumentDeleteOnClose(CDocument* document, bool deleteOnClose) {
    if (COrvalenDoc* trace = AsTrace(document))
        trace->SetDeleteOnClose(deleteOnClose);
}

void SetDocumentImportArguments(CDocument* document, const std::vector<CString>& arguments) {
    if (COrvalenDoc* trace = AsTrace(document)) {
        // Clearing first makes a second call replace the earlier arguments instead of adding to
        // them.
        trace->GetImportArguments().clear();
        for (const CString& argument : arguments)
            trace->GetImportArguments().emplace_back(argument.GetString());
    }
}

void UpdateDocumentData(CDocument* document) {
    if (COrvalenDoc* trace = AsTrace(document))
        trace->UpdateData(false);
}

void UpdateDocumentDataSourceMenu(CDocument* document) {
    if (COrvalenDoc* trace = AsTrace(document))
        trace->UpdateDataSourceMenu();
}

void NoteActionOnActiveTrace() {
    if (COrvalenDoc* trace = GetActiveOrvalenDoc())
        trace->NotePersonsAction();
}

bool ContinueTraceChangesChecks(std::chrono::steady_clock::time_point until) {
    return COrvalenDoc::ContinueOpenDocumentsChangesChecks(until);
}

// A document that is not a trace still gets the plain MFC update with the same hint; a null
// document is ignored.
void UpdateDocumentViews(CDocument* document, LPARAM hint) {
    if (COrvalenDoc* trace = AsTrace(document))
        trace->UpdateAllViewsEx(hint);
    else if (document)
        document->UpdateAllViews(nullptr, hint, nullptr);
}

void ZoomActivePaneToSignalData() {
    if (COrvalenView* view = GetActiveOrvalenView())
        if (COrvalenVisWnd* pane = view->GetActivePane())
            pane->ZoomToSignalData();
}

void SetDocumentAutoScroll(bool on) { COrvalenDoc::SetAutoScroll(on); }

bool IsDocumentAutoScroll() { return COrvalenDoc::IsAutoScroll(); }
