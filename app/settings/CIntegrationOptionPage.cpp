/*
 * Runs the page whose two buttons write and remove the program's file associations. OnInitDialog
 * decides once whether the scope can be chosen, and both buttons end in ApplyFileAssociations,
 * which reads the scope from the radio buttons at the moment of the click. The information icon is
 * not a control: OnPaint draws it beside the text.
 */
#include "app/settings/CIntegrationOptionPage.h"

#include "app/settings/FileAssociations.h"
#include "foundation/ModuleVersion.h"
#include "foundation/PathHelpers.h"
#include "foundation/StringTable.h"
#include "foundation/gui/ShellCommands.h"
#include "resources/resource.h"

namespace {

constexpr int kIconGap = 16;  // pixels between the icon and the text
constexpr int kIconDrop = 4;  // pixels below the text's top

CIntegrationOptionPage::AdministratorTest g_administratorTest = nullptr;

bool IsAdministrator() { return g_administratorTest ? g_administratorTest() : IsUserAdmin(); }

}  // namespace

BEGIN_MESSAGE_MAP(CIntegrationOptionPage, CProgramSettingsPropertyPage)
    ON_WM_PAINT()
    ON_BN_CLICKED(IDC_CREATE_ASSOCIATIONS, OnCreateAssociations)
    ON_BN_CLICKED(IDC_REMOVE_ASSOCIATIONS, OnRemoveAssociations)
END_MESSAGE_MAP()

void CIntegrationOptionPage::SetAdministratorTest(AdministratorTest test) { g_administratorTest = test; }

CIntegrationOptionPage::CIntegrationOptionPage() : CProgramSettingsPropertyPage(IDD_INTEGRATION_OPTIONS) {}

BOOL CIntegrationOptionPage::OnInitDialog() {
    BOOL result = CProgramSettingsPropertyPage::OnInitDialog();
    m_informationIcon = ::LoadIconW(nullptr, IDI_INFORMATION);
    ::SetDlgItemTextW(m_hWnd, IDC_ASSOCIATIONS_TEXT, LoadText(IDS_INTEGRATION_INFO));
    ::CheckRadioButton(m_hWnd, IDC_SCOPE_CURRENT_USER, IDC_SCOPE_ALL_USERS, IDC_SCOPE_CURRENT_USER);
    if (!IsAdministrator()) {
        // The scope stays at the current user.
        GotoDlgCtrl(GetDlgItem(IDC_CREATE_ASSOCIATIONS));
        for (int id : {IDC_SCOPE_CURRENT_USER, IDC_SCOPE_ALL_USERS})
            GetDlgItem(id)->EnableWindow(FALSE);
        result = FALSE;  // the focus is set
    }
    return result;
}

void CIntegrationOptionPage::OnPaint() {
    // Made before the early return below: its BeginPaint validates the window, and without that
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    CWnd* text = GetDlgItem(IDC_ASSOCIATIONS_TEXT);
    if (!m_informationIcon || !text)
        return;
    CRect place;
    text->GetWindowRect(&place);
    // The icon is drawn in client coordinates, left of the text: with the text at x = 60 and an
    // icon 32 pixels wide, it starts at 60 - 32 - 16 = 12.
    ScreenToClient(&place);
    ::DrawIconEx(dc.GetSafeHdc(), place.left - ::GetSystemMetrics(SM_CXICON) - kIconGap, place.top + kIconDrop,
                 m_informationIcon, 0, 0, 0, nullptr, DI_NORMAL);
}

void CIntegrationOptionPage::OnCreateAssociations() { ApplyFileAssociations(true); }

void CIntegrationOptionPage::OnRemoveAssociations() { ApplyFileAssociations(false); }

void CIntegrationOptionPage::ApplyFileAssociations(bool create) {
    // Anything but a checked all-users button means the current user, the narrower scope.
    const bool currentUser = ::IsDlgButtonChecked(m_hWnd, IDC_SCOPE_ALL_USERS) != BST_CHECKED;
    const CString program = GetModuleFilePath(nullptr);
    // An empty program path leaves the registry alone and is reported as a failure.
    const bool done = !program.IsEmpty() &&
                      (create ? RegisterFileAssociations(currentUser, program, AfxGetAppName(), GetResourceLanguageCode())
                              : UnregisterFileAssociations(currentUser, program));
    AfxMessageBox(LoadText(done ? IDS_ASSOCIATIONS_UPDATED : IDS_ASSOCIATIONS_FAILED),
                  done ? MB_ICONINFORMATION : MB_ICONERROR);
}
