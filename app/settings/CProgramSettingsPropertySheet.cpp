/*
 * Shows the options sheet with its pages and a row of four buttons for reset, import and export.
 * Reset and import use the live settings container as a work area: a Snapshot keeps its values,
 * the container is changed, the pages load from it, and the Snapshot puts the old values back. The
 * new values then stand only in the pages until those are applied. Export goes the other way, from
 * the pages through the container into a file, and restores the container too.
 */
#include "app/settings/CProgramSettingsPropertySheet.h"

#include "app/settings/CIntegrationOptionPage.h"
#include "app/settings/CMiscOptionPage.h"
#include "app/settings/CProgramSettingsPropertyPage.h"
#include "app/settings/CVisOptionPage.h"
#include "foundation/ImageKeyColor.h"
#include "foundation/StdioFileEx.h"
#include "foundation/StringTable.h"
#include "foundation/XmlString.h"
#include "foundation/gui/FileDialogs.h"
#include "foundation/gui/ReplacedFileText.h"
#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"
#include "services/app/ProgramSettings.h"

#include <string>

namespace {

constexpr int kTreeWidth = 152;  // pixels at 96 dpi
constexpr int kButtonGap = 4;    // pixels at 96 dpi
constexpr int kImageWidth = 24;
constexpr int kImageHeight = 20;
constexpr int kImageRoom = 9;
constexpr const wchar_t* kSettingsExtension = L"ovsettings";

struct ButtonSpec {
    UINT id;
    UINT tip;
};
// An entry's index is also the button's place in the row and its picture in m_images, so the order
// must match the bitmap; CreateButtons counts on four entries.
constexpr ButtonSpec kButtons[] = {
    {CProgramSettingsPropertySheet::kResetPageId, IDS_RESET_PAGE_TIP},
    {CProgramSettingsPropertySheet::kResetAllId, IDS_RESET_ALL_TIP},
    {CProgramSettingsPropertySheet::kImportId, IDS_IMPORT_SETTINGS_TIP},
    {CProgramSettingsPropertySheet::kExportId, IDS_EXPORT_SETTINGS_TIP},
};

app::ProgramSettings& Live() { return *app::ProgramSettings::Instance(); }

// Puts the live container back as it was when made, however the scope ends.
class Snapshot {
public:
    Snapshot() : m_saved(Live()) {}
    // Assigns into the existing container, so group pointers that the pages hand out stay valid.
    ~Snapshot() { Live() = m_saved; }
    // A copy would restore the same old values a second time, perhaps over newer ones.
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

private:
    app::ProgramSettings m_saved;
};

// Stops the window repainting for the scope. One window of the program can be
// locked at a time: only a lock this object took is undone.
class WindowUpdateLock {
public:
    explicit WindowUpdateLock(HWND window) : m_locked(::LockWindowUpdate(window) != FALSE) {}
    ~WindowUpdateLock() {
        if (m_locked)
            ::LockWindowUpdate(nullptr);
    }
    WindowUpdateLock(const WindowUpdateLock&) = delete;
    WindowUpdateLock& operator=(const WindowUpdateLock&) = delete;

private:
    bool m_locked;
};

CRect RectInClient(CWnd* window, HWND child) {
    CRect r;
    ::GetWindowRect(child, &r);
    // GetWindowRect answers in screen coordinates, while the buttons are placed in the sheet's
    // client area.
    window->ScreenToClient(&r);
    return r;
}

}  // namespace

BEGIN_MESSAGE_MAP(CProgramSettingsPropertySheet, CSearchableTreePropertySheet)
    ON_BN_CLICKED(CProgramSettingsPropertySheet::kResetPageId, OnResetPage)
    ON_BN_CLICKED(CProgramSettingsPropertySheet::kResetAllId, OnResetAll)
    ON_BN_CLICKED(CProgramSettingsPropertySheet::kImportId, OnImport)
    ON_BN_CLICKED(CProgramSettingsPropertySheet::kExportId, OnExport)
    ON_MESSAGE(PSM_ISDIALOGMESSAGE, OnIsDialogMessage)
END_MESSAGE_MAP()

CProgramSettingsPropertySheet::CProgramSettingsPropertySheet(CWnd* pParentWnd, int page)
    : CSearchableTreePropertySheet(LoadText(IDS_PROGRAM_OPTIONS), pParentWnd, static_cast<UINT>(page < 0 ? 0 : page)) {
    m_treeWidth = GraphEx_ScaleByDpi(kTreeWidth);
}

CProgramSettingsPropertySheet::~CProgramSettingsPropertySheet() = default;

LRESULT CProgramSettingsPropertySheet::OnIsDialogMessage(WPARAM wParam, LPARAM lParam) {
    // The tool tips learn of mouse movement only through the messages relayed here, before the
    // base class handles them. Until CreateButtons has run there is no tip window to relay to.
    if (m_toolTips.m_hWnd && lParam)
        m_toolTips.RelayEvent(reinterpret_cast<MSG*>(lParam));
    return CSearchableTreePropertySheet::OnIsDialogMessage(wParam, lParam);
}

INT_PTR CProgramSettingsPropertySheet::DoModal() {
    CMiscOptionPage misc;
    AddPage(&misc);
    CVisOptionPage presentation;
    AddPage(&presentation);
    CIntegrationOptionPage integration;
    AddPage(&integration);
    // A start page past the last falls back to the first: with three pages, index 3 becomes 0.
    if (m_psh.nStartPage >= static_cast<UINT>(GetPageCount()))
        m_psh.nStartPage = 0;
    const INT_PTR result = CSearchableTreePropertySheet::DoModal();
    // The pages are locals of this function, so the sheet must let go of them before they are
    // destroyed. Removing the first one moves the rest up, hence always index 0.
    while (GetPageCount() > 0)
        RemovePage(0);
    return result;
}

BOOL CProgramSettingsPropertySheet::OnInitDialog() {
    const BOOL result = CSearchableTreePropertySheet::OnInitDialog();
    // The row is placed by the page tree and the OK button, so the base class has to set those up
    // first.
    CreateButtons();
    return result;
}

void CProgramSettingsPropertySheet::CreateButtons() {
    CWnd* ok = GetDlgItem(IDOK);
    if (!m_pageTree.m_hWnd || !ok)
        return;
    const CRect tree = RectInClient(this, m_pageTree.m_hWnd);
    const CRect okRect = RectInClient(this, ok->m_hWnd);

    m_images.Create(kImageWidth, kImageHeight, ILC_COLOR32 | ILC_MASK, 0, kImageRoom);
    CBitmap bitmap;
    // If the bitmap does not load, the list stays empty and the buttons are made all the same.
    if (bitmap.LoadBitmap(IDB_OPTION_BUTTONS))
        m_images.Add(&bitmap, kImageKeyColor);

    const int gap = GraphEx_ScaleByDpi(kButtonGap);
    // Four buttons and three gaps span the tree. For a tree 152 wide and a gap of 4, each button
    // gets (152 - 12) / 4 = 35 pixels and they start at 0, 39, 78 and 117, the last ending at 152.
    // A remainder of the division stays free on the right.
    const int width = (tree.Width() - 3 * gap) / 4;
    m_toolTips.Create(this);
    for (int i = 0; i < 4; ++i) {
        const int left = tree.left + i * (width + gap);
        const CRect place(left, okRect.top, left + width, okRect.bottom);
        CImageButton& button = m_buttons[i];
        button.Create(L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, place, this, kButtons[i].id);
        button.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GraphEx_GetUIFont()->GetSafeHandle()), TRUE);
        button.SetImage(&m_images, i, nullptr);
        m_toolTips.AddTool(&button, kButtons[i].tip);
    }
    m_toolTips.Activate(TRUE);
}

// Puts the pages side by side at the top level, in the order DoModal added them.
int CProgramSettingsPropertySheet::BuildPageTree() {
    const int count = GetPageCount();
    for (int page = 0; page < count; ++page)
        AddPageToTree(page, nullptr, TVI_ROOT);
    return count;
}

// Fills the pages from whatever the live container holds at this moment, so callers run it while
// their Snapshot is still alive. The lock hides the switching between pages.
void CProgramSettingsPropertySheet::ReloadPages() {
    WindowUpdateLock lock(m_hWnd);
    const int active = GetActiveIndex();
    for (int i = 0; i < GetPageCount(); ++i) {
        auto* page = dynamic_cast<CProgramSettingsPropertyPage*>(GetPage(i));
        if (!page || !page->GetSettingsGroup())
            continue;
        // Activating a page creates its window if it was never shown. Without one there would be
        // no controls to hold the new values, and the page would not be asked to apply them.
        SetActivePage(i);
        page->LoadFromSettings();
        page->SetModified(TRUE);
    }
    SetActivePage(active);
}

void CProgramSettingsPropertySheet::OnResetPage() {
    // Declared before the reset so that it ends after the page has loaded. If the live icon size
    // is 1 and the reset gives 0, the page shows 0 while the group is back at 1 on return, and a
    // later Apply still sees the difference.
    Snapshot snapshot;
    auto* page = dynamic_cast<CProgramSettingsPropertyPage*>(GetActivePage());
    app::ISettings* group = page ? page->GetSettingsGroup() : nullptr;
    if (!group)
        return;
    group->Reset();
    page->LoadFromSettings();
    page->SetModified(TRUE);
}

void CProgramSettingsPropertySheet::OnResetAll() {
    if (::MessageBoxW(m_hWnd, LoadText(IDS_RESET_ALL_QUESTION), AfxGetAppName(), MB_ICONWARNING | MB_YESNO) != IDYES)
        return;
    Snapshot snapshot;
    Live().ResetAll();
    ReloadPages();
}

void CProgramSettingsPropertySheet::OnImport() {
    CString path;
    if (!ShowOpenFileDialog(FOLDER_MISC, this, nullptr, LoadText(IDS_SETTINGS_FILE_FILTER), kSettingsExtension, path,
                            false))
        return;
    if (!ImportFile(path))
        ShowError(LoadText(IDS_SETTINGS_IMPORT_FAILED));
}

bool CProgramSettingsPropertySheet::ImportFile(const CString& path) {
    CStdioFileEx file;
    if (!file.Open(path, CFile::modeRead | CFile::typeText | CFile::shareExclusive))
        return false;
    std::string text;
    try {
        CStringA line;
        while (file.ReadStringA(line))
            text += line.GetString();
        file.Close();
    } catch (CException* e) {
        e->Delete();
        // Abort closes the file without throwing, where another Close could fail again.
        file.Abort();
        return false;
    } catch (const std::exception&) {  // an encoding the file class cannot read
        file.Abort();
        return false;
    }
    // Taken only once the whole file has been read, so a failed read leaves the container and the
    // pages untouched.
    Snapshot snapshot;
    DM::XmlString reader = DM::XmlString::XmlStringFromText(text.c_str(), true);
    // A group the file does not contain keeps its live values. The pages load those too, which
    // replaces choices not yet applied.
    Live().ReadFromFile(reader);
    ReloadPages();
    return true;
}

void CProgramSettingsPropertySheet::OnExport() {
    CString path;
    if (!ShowSaveFileDialog(FOLDER_MISC, this, nullptr, LoadText(IDS_SETTINGS_FILE_FILTER), kSettingsExtension, path,
                            false, true))
        return;
    const ReplaceOutcome exported = ExportFile(path);
    // A file that could not be written gets the plain message; any other failure is shown with its
    // reason.
    if (exported.failure == ReplaceFailure::kNotWritten) {
        ShowError(LoadText(IDS_SETTINGS_EXPORT_FAILED));
    } else if (!exported) {
        CString text;
        text.Format(LoadText(IDS_SETTINGS_EXPORT_REFUSED), WhyNotReplaced(exported, path).GetString());
        ShowError(text);
    }
}

ReplaceOutcome CProgramSettingsPropertySheet::ExportFile(const CString& path) {
    // The old file stays until the new one is complete: a full disk or a
    // failed write must not lose it.
    return ReplaceWhenWritten(path, [&](const NewFile& partial) {
        CStdioFileEx file;
        // Written through the handle it was made with: the name is not opened again.
        if (!file.Adopt(partial.handle, partial.path,
                        CFile::modeCreate | CFile::modeWrite | CFile::typeText | CFile::shareExclusive))
            return false;
        // SaveToSettings below puts choices that are not yet applied into the live container, only
        // for WriteToFile to read. The snapshot takes them out again on each way out of this
        // function.
        Snapshot snapshot;
        for (int i = 0; i < GetPageCount(); ++i) {
            auto* page = dynamic_cast<CProgramSettingsPropertyPage*>(GetPage(i));
            // A page without a window has no controls to read, and saving it could overwrite live
            // values with its initial members. Its group is exported as it stands.
            if (page && page->m_hWnd)
                page->SaveToSettings();
        }
        DM::XmlString writer(true);
        Live().WriteToFile(writer);
        try {
            file.WriteStringA(writer.GetText().c_str());
            // Closed inside the try because buffered text may reach the disk only now; true must
            // mean that the new file is complete and may replace the old one.
            file.Close();
            return true;
        } catch (CException* e) {
            e->Delete();
            file.Abort();
            return false;
        }
    });
}

void CProgramSettingsPropertySheet::ShowError(const CString& text) {
    ::MessageBoxW(m_hWnd, text, AfxGetAppName(), MB_ICONERROR | MB_OK);
}
