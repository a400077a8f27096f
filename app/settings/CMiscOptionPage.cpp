/*
 * Edits the live MiscSettings group and the interface language. Values move in two steps, from the
 * group to the members to the controls when loading, and back the same way when saving. The
 * language is not taken from the group: it starts from the language of the loaded resources and
 * goes straight to the registry profile on Apply. OnApply is where the choices are stored for good
 * and the open documents are told.
 */
#include "app/settings/CMiscOptionPage.h"

#include "app/COrvalenApp.h"
#include "foundation/ModuleVersion.h"
#include "resources/resource.h"
#include "services/app/ProgramSettings.h"

namespace {

constexpr const wchar_t* kSettingsSection = L"Settings";
constexpr LPARAM kSettingsChangedHint = 10;  // the views' hint: settings changed

// The language section, hidden when the page opens.
constexpr int kLanguageControls[] = {IDC_LANGUAGE_TEXT, IDC_LANGUAGE_SEPARATOR, IDC_LANGUAGE_GERMAN_FLAG,
                                     IDC_LANGUAGE_ENGLISH_FLAG, IDC_LANGUAGE_GERMAN, IDC_LANGUAGE_ENGLISH};

void SetChecked(HWND page, int id, bool checked) {
    ::SendMessageW(::GetDlgItem(page, id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool IsChecked(HWND page, int id) {
    return ::SendMessageW(::GetDlgItem(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// One of two radio buttons: second when the value is set.
void CheckOneOf(HWND page, int first, int second, bool value) {
    // Both buttons are set, because BM_SETCHECK on one radio button does not clear the other.
    SetChecked(page, first, !value);
    SetChecked(page, second, value);
}

}  // namespace

BEGIN_MESSAGE_MAP(CMiscOptionPage, CProgramSettingsPropertyPage)
    ON_BN_CLICKED(IDC_SMALL_ICONS, OnChoiceClicked)
    ON_BN_CLICKED(IDC_LARGE_ICONS, OnChoiceClicked)
    ON_BN_CLICKED(IDC_RIGHT_CLICK_BLUE_CURSOR, OnChoiceClicked)
    ON_BN_CLICKED(IDC_RIGHT_CLICK_MENU, OnChoiceClicked)
    ON_BN_CLICKED(IDC_SHADE_BETWEEN_CURSORS, OnChoiceClicked)
    ON_BN_CLICKED(IDC_LANGUAGE_GERMAN, OnChoiceClicked)
    ON_BN_CLICKED(IDC_LANGUAGE_ENGLISH, OnChoiceClicked)
END_MESSAGE_MAP()

CMiscOptionPage::CMiscOptionPage() : CProgramSettingsPropertyPage(IDD_MISC_OPTIONS) {}

MiscSettings& CMiscOptionPage::Group() { return app::ProgramSettings::Instance()->GetMiscSettings(); }

app::ISettings* CMiscOptionPage::GetSettingsGroup() { return &Group(); }

void CMiscOptionPage::LoadFromSettings() {
    const MiscSettings& group = Group();
    m_iconSize = group.largeIcons;
    m_rightClickBehaviour = group.rightClickBehaviour;
    m_shading = group.shadeBetweenCursors;
    ShowMembers();
}

// Needs the page's window: without it ReadControls changes nothing, and the group would get
// whatever the members happen to hold. The sheet's export therefore skips pages that have no
// window.
void CMiscOptionPage::SaveToSettings() {
    ReadControls();
    MiscSettings& group = Group();
    group.largeIcons = m_iconSize;
    group.rightClickBehaviour = m_rightClickBehaviour;
    group.shadeBetweenCursors = m_shading;
}

void CMiscOptionPage::ShowMembers() {
    // Before the page is first shown there are no controls; OnInitDialog loads again once they
    // exist.
    if (!m_hWnd)
        return;
    CheckOneOf(m_hWnd, IDC_SMALL_ICONS, IDC_LARGE_ICONS, m_iconSize != 0);
    CheckOneOf(m_hWnd, IDC_RIGHT_CLICK_BLUE_CURSOR, IDC_RIGHT_CLICK_MENU, m_rightClickBehaviour != 0);
    SetChecked(m_hWnd, IDC_SHADE_BETWEEN_CURSORS, m_shading);
    CheckOneOf(m_hWnd, IDC_LANGUAGE_GERMAN, IDC_LANGUAGE_ENGLISH, m_language == kEnglish);
}

void CMiscOptionPage::ReadControls() {
    if (!m_hWnd)
        return;
    m_iconSize = IsChecked(m_hWnd, IDC_LARGE_ICONS) ? 1 : 0;
    m_rightClickBehaviour = IsChecked(m_hWnd, IDC_RIGHT_CLICK_MENU) ? 1 : 0;
    m_shading = IsChecked(m_hWnd, IDC_SHADE_BETWEEN_CURSORS);
    m_language = IsChecked(m_hWnd, IDC_LANGUAGE_GERMAN) ? kGerman : kEnglish;
}

BOOL CMiscOptionPage::OnInitDialog() {
    const BOOL result = CProgramSettingsPropertyPage::OnInitDialog();
    // Only "en", in upper or lower case, counts as English; any other resource language shows as
    // German.
    m_language = GetResourceLanguageCode().CompareNoCase(L"en") == 0 ? kEnglish : kGerman;
    m_initialLanguage = m_language;
    // Comes after the language is set, since it ends in ShowMembers, which checks a language
    // button by m_language.
    LoadFromSettings();
    for (int id : kLanguageControls)
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
    return result;
}

// Only marks the page as changed; the choice stays in the controls until OnApply or an export
// reads it.
void CMiscOptionPage::OnChoiceClicked() { SetModified(TRUE); }

BOOL CMiscOptionPage::OnApply() {
    ReadControls();
    // Compared before SaveToSettings, which makes the two icon sizes equal. With 0 in the group
    // and large icons chosen, 1 != 0 brings the notice; a second Apply finds 1 == 1 and stays
    // quiet.
    if (m_language != m_initialLanguage || m_iconSize != Group().largeIcons) {
        CString notice;
        notice.LoadString(IDS_RESTART_NOTICE);
        AfxMessageBox(notice, MB_ICONINFORMATION);
    }
    m_initialLanguage = m_language;
    COrvalenApp* app = GetOrvalenApp();
    if (app)
        app->Profile().WriteProfileString(kSettingsSection, L"Language", m_language == kEnglish ? L"en" : L"de");
    // The group must have the new values first, because SaveToRegistry writes the group and the
    // views are told only after that.
    SaveToSettings();
    if (app) {
        Group().SaveToRegistry(app->Profile());
        app->UpdateAllDocuments(kSettingsChangedHint);
    }
    return CProgramSettingsPropertyPage::OnApply();
}
