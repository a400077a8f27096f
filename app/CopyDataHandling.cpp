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

// While a modal window runs (a box about a trace, the repair of one), the
// document window in view stays in front, so that what the person answers
// acts on the trace it shows; a trace the request opens waits behind it.
class KeepInViewWhileModal {
public:
    explicit KeepInViewWhileModal(CMainFrame* frame) : m_frame(frame) {
        if (!frame->IsWindowEnabled())
            if (CMDIChildWnd* active = frame->MDIGetActive())
                m_inView = active->GetSafeHwnd();
    }
    ~KeepInViewWhileModal() {
        if (m_inView == nullptr || !::IsWindow(m_inView))
            return;
        CMDIChildWnd* active = m_frame->MDIGetActive();
        if (active == nullptr || active->GetSafeHwnd() != m_inView)
            m_frame->MDIActivate(CWnd::FromHandle(m_inView));
    }
    KeepInViewWhileModal(const KeepInViewWhileModal&) = delete;
    KeepInViewWhileModal& operator=(const KeepInViewWhileModal&) = delete;

private:
    CMainFrame* m_frame;
    HWND m_inView = nullptr;
};

}  // namespace

void HandleCopyDataRequest(CMainFrame* frame, const COPYDATASTRUCT* data) {
    const std::optional<CopyDataRequest> request = ParseCopyDataRequest(data);
    if (!request)
        return;
    BringToFront(frame);
    COrvalenApp* app = GetOrvalenApp();
    if (!app)
        return;
    const KeepInViewWhileModal inView(frame);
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
