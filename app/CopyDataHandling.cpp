// Other programs' requests to the main window. They come from any program of
// the same user (the platform checks the peer), so each field is read as
// untrusted text: a file must be an existing regular file (the template of a
// new document too, which COrvalenApp::CreateDocumentFromTemplate checks).
#include "app/CMainFrame.h"
#include "app/COrvalenApp.h"
#include "app/CopyDataRequest.h"
#include "services/app/ActiveWindows.h"
#include "views/COrvalenView.h"
#include "views/COrvalenVisWnd.h"

namespace {

void BringToFront(CMainFrame* frame) {
    if (!AfxOleGetUserCtrl()) {
        AfxOleSetUserCtrl(TRUE);
        frame->ShowWindow(AfxGetApp()->m_nCmdShow);
        frame->UpdateWindow();
    } else if (frame->IsIconic()) {
        frame->ShowWindow(SW_RESTORE);
    }
    frame->SetForegroundWindow();
}

// The view state goes to the pane of its kind in the active view; the pane
// checks the fields.
void HandViewState(const CString& state) {
    COrvalenView* view = GetActiveOrvalenView();
    if (state.IsEmpty() || view == nullptr)
        return;
    const std::vector<CString> parts = SplitViewState(state);
    if (COrvalenVisWnd* pane = view->SelectPane(parts[0] == L"Graph" ? 0 : 1))
        pane->SetViewState(parts);
}

}  // namespace

void HandleCopyDataRequest(CMainFrame* frame, const COPYDATASTRUCT* data) {
    const std::optional<CopyDataRequest> request = ParseCopyDataRequest(data);
    if (!request)
        return;
    BringToFront(frame);
    COrvalenApp* app = GetOrvalenApp();
    if (!app)
        return;
    switch (request->code) {
    case CopyDataCode::kOpen: {
        // Only a regular file is opened: reading a FIFO would hold the window
        // thread. The view state goes to the active view whether or not the
        // file opened.
        const CString file = request->Field(0);
        if (IsRegularFilePath(file)) {
            std::vector<CString> extras;
            for (std::size_t i = 2; i < request->fields.size(); ++i)
                extras.push_back(request->fields[i]);
            app->OpenFromCommandLine(file, false, extras);
        }
        HandViewState(request->Field(1));
        break;
    }
    case CopyDataCode::kNewDocument:
        app->NewFromTemplate(request->Field(0), request->Field(1));
        break;
    case CopyDataCode::kBringToFront:
        break;
    }
}
