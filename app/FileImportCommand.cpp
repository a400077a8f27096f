// The main frame's Import command: the import dialog for the active document.
#include "app/CMainFrame.h"
#include "document/COrvalenDoc.h"
#include "import/dialogs/CImportDlg.h"
#include "services/app/ActiveWindows.h"
#include "services/import/ImportManager.h"
#include "services/toolboxes/ToolBoxInterfaces.h"

namespace {

// The window handle is tested before visibility, since a box object can exist before its window
// does.
bool IsShownBox(CToolBox* box) { return box != nullptr && box->GetSafeHwnd() != nullptr && box->IsWindowVisible(); }

}  // namespace

void CMainFrame::OnFileImport() {
    {
        // The block ends the dialog's life before the tool boxes are refreshed.
        CImportDlg dialog(GetActiveOrvalenDoc(), this);
        dialog.DoModal();
    }
    // Asked again because the active document need not be the one the dialog was opened for.
    // DoModal's result is not looked at, so the refresh also follows a cancelled dialog.
    COrvalenDoc* document = GetActiveOrvalenDoc();
    if (document == nullptr)
        return;
    document->PrepareImport();
    // Refreshed even while hidden, unlike the three boxes below, which are touched only when
    // shown.
    if (auto* flags = dynamic_cast<IFlagToolBox*>(GetBox(kFlagsToolBox))) {
        flags->UpdateList(false);
        flags->UpdateDescriptionBox();
    }
    if (CToolBox* measure = GetBox(kMeasureToolBox); IsShownBox(measure))
        measure->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    if (CToolBox* video = GetBox(kVideoToolBox); IsShownBox(video))
        if (auto* videoBox = dynamic_cast<IVideoToolBox*>(video))
            videoBox->UpdateVideoList(false);
    if (CToolBox* signals = GetBox(kSignalsToolBox); IsShownBox(signals))
        if (auto* signalBox = dynamic_cast<ISignalToolBox*>(signals))
            signalBox->UpdateList(false, true, false);
}

void CMainFrame::OnUpdateFileImport(CCmdUI* pCmdUI) { pCmdUI->Enable(GetImportManager().HasFilters()); }
