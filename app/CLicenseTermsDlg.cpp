/*
 * Runs a dialog around an embedded HTML view that fills the place of a frame control from the
 * template. Before each navigation the view decides whether to show the address itself or to
 * cancel and pass it to the shell.
 */
#include "app/CLicenseTermsDlg.h"

#include "foundation/gui/ShellCommands.h"
#include "resources/resource.h"

namespace {

constexpr UINT kCloseButton = 8;  // its result, too

}  // namespace

bool CLicenseTermsDlg::CDHtmlDialogEx::StaysInView(const CString& url) {
    return url == L"http:///" || url.Left(6) == L"res://" || url.Left(1) == L"#";
}

void CLicenseTermsDlg::CDHtmlDialogEx::OnBeforeNavigate(LPCTSTR lpszURL, BOOL* pCancel) {
    const CString url = lpszURL ? lpszURL : L"";
    if (StaysInView(url))
        return;
    *pCancel = TRUE;
    ExecuteShellCommand(GetSafeHwnd(), nullptr, url, SW_SHOWNORMAL, nullptr, nullptr, false, nullptr);
}

BEGIN_MESSAGE_MAP(CLicenseTermsDlg, CResizableDialog)
    ON_BN_CLICKED(kCloseButton, OnCloseButton)
END_MESSAGE_MAP()

CLicenseTermsDlg::CLicenseTermsDlg(const CString& title, UINT htmlResource)
    : CResizableDialog(IDD_LICENSE_TERMS, nullptr), m_title(title), m_htmlResource(htmlResource) {}

BOOL CLicenseTermsDlg::OnInitDialog() {
    // The base class comes first, as it creates the controls looked up below.
    CResizableDialog::OnInitDialog();
    SetWindowText(m_title);
    CWnd* frame = GetDlgItem(IDC_LICENSE_FRAME);
    CRect place;
    if (frame) {
        // The frame only marks the view's place, converted here from screen to client coordinates.
        frame->GetWindowRect(&place);
        ScreenToClient(&place);
    }
    m_view.SetHostFlags(DOCHOSTUIFLAG_FLAT_SCROLLBAR | DOCHOSTUIFLAG_NO3DOUTERBORDER);
    // The frame still exists at this point, so the view takes the next identifier. It is removed
    // only once the view is there.
    if (m_view.CreateView(this, place, IDC_LICENSE_FRAME + 1)) {
        if (frame)
            frame->DestroyWindow();
        SetAnchor(&m_view, kStretch | (kStretch << 4));
        m_view.LoadFromResource(m_htmlResource);
        m_view.SetFocus();
    }
    return FALSE;  // the focus is set
}

void CLicenseTermsDlg::OnCloseButton() { EndDialog(kCloseButton); }
