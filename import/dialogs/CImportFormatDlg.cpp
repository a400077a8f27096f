/*
 * Offers the formats of the modules that the chosen filter did not already cover and turns the
 * selected row back into its module. Each row carries the module's pointer as item data;
 * OnSelChange copies it to m_selectedModule, which GetResult hands out after the dialog has
 * closed. In OnInitDialog the base call comes first, because its data exchange attaches
 * m_formatList and fills the message control before rows are added and FitMessage measures.
 */
#include "import/dialogs/CImportFormatDlg.h"

#include <memory>

#include "foundation/LoggedCall.h"
#include "foundation/StringTable.h"
#include "import/dialogs/ImportListDrawing.h"
#include "resources/resource.h"
#include "services/import/ImportManager.h"

BEGIN_MESSAGE_MAP(CImportFormatDlg, CGuiFontDialog)
    ON_LBN_SELCHANGE(IDC_FORMAT_LIST, OnSelChange)
    ON_BN_CLICKED(IDC_FORMAT_SKIP, OnSkip)
END_MESSAGE_MAP()

CImportFormatDlg::CImportFormatDlg(CWnd* parent, const CString& chosenFilter, const CString& fileName, bool moreFiles)
    : CGuiFontDialog(IDD_IMPORT_FORMAT, parent), m_chosenFilter(chosenFilter), m_moreFiles(moreFiles) {
    m_message.Format(LoadText(IDS_IMPORT_FORMAT_UNKNOWN), fileName.GetString());
}

void CImportFormatDlg::DoDataExchange(CDataExchange* pDX) {
    CGuiFontDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FORMAT_LIST, m_formatList);
    DDX_Text(pDX, IDC_FORMAT_MESSAGE, m_message);
    DDX_Check(pDX, IDC_FORMAT_APPLY_TO_ALL, m_applyToAll);
}

BOOL CImportFormatDlg::OnInitDialog() {
    CGuiFontDialog::OnInitDialog();
    const CImportManager& imports = GetImportManager();
    for (INT_PTR i = 0; i < imports.GetCount(); ++i) {
        CImportDllInfo* module = imports.GetAt(i);
        // The modules of the chosen filter were tried by extension already.
        // A module without an internal name names no filter.
        const CString& name = module->m_internalName;
        // The internal name is compared with the start of the filter's text, case included: a
        // module named "Abc" is left out for "Abc files|*.abc". An empty name would match every
        // filter, so it is tested first.
        if (!name.IsEmpty() && m_chosenFilter.Left(name.GetLength()) == name)
            continue;
        // This filter serves only to read the description and is deleted at the end of the pass;
        // the row keeps the module, not the filter.
        const std::unique_ptr<CImportFilter> filter(CallLoggingFailures(
            CAT_IMPORT, L"CImportFormatDlg", L"creating a filter", [&] { return module->CreateFilter(nullptr); },
            static_cast<CImportFilter*>(nullptr)));
        if (!filter)
            continue;
        const int row = m_formatList.AddString(FormatDescription(filter.get()));
        // The index comes from AddString because a sorting list box may insert the row before
        // others.
        m_formatList.SetItemDataPtr(row, module);
    }
    FitMessage();
    if (!m_moreFiles) {
        // The last file has nothing to skip to: OK takes Skip's place.
        CWnd* skip = GetDlgItem(IDC_FORMAT_SKIP);
        CRect place;
        skip->GetWindowRect(&place);
        ScreenToClient(&place);
        skip->ShowWindow(SW_HIDE);
        GetDlgItem(IDOK)->MoveWindow(&place);
    }
    return TRUE;
}

// A long file name wraps the message over more lines than the template gives
// it: the message grows to its text, and the controls below it and the
// dialog's bottom move down by as much.
void CImportFormatDlg::FitMessage() {
    CWnd* message = GetDlgItem(IDC_FORMAT_MESSAGE);
    CRect place;
    message->GetWindowRect(&place);
    ScreenToClient(&place);
    CRect needed(0, 0, place.Width(), 0);
    {
        CClientDC dc(message);
        // A fresh DC has the system font selected; measuring with it would break the lines
        // elsewhere than the control does.
        const auto font = reinterpret_cast<HGDIOBJ>(message->SendMessage(WM_GETFONT));
        const HGDIOBJ previous = ::SelectObject(dc.GetSafeHdc(), font);
        dc.DrawText(m_message, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
        ::SelectObject(dc.GetSafeHdc(), previous);
    }
    // For a control 26 high and a text needing 39, everything that began at or below the old
    // bottom moves down by 13; controls beside the message stay.
    const int grow = needed.Height() - place.Height();
    if (grow <= 0)
        return;
    for (CWnd* child = GetWindow(GW_CHILD); child != nullptr; child = child->GetNextWindow()) {
        CRect r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        if (child != message && r.top >= place.bottom)
            child->SetWindowPos(nullptr, r.left, r.top + grow, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    message->SetWindowPos(nullptr, 0, 0, place.Width(), needed.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CRect frame;
    GetWindowRect(&frame);
    // The whole window's height grows, caption and borders included, so the client area gains
    // exactly the same amount.
    SetWindowPos(nullptr, 0, 0, frame.Width(), frame.Height() + grow, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
}

// GetCurSel answers -1 without a selection, which clears the module and disables OK. Applying to
// all also needs further files.
void CImportFormatDlg::OnSelChange() {
    const int row = m_formatList.GetCurSel();
    m_selectedModule = row >= 0 ? static_cast<CImportDllInfo*>(m_formatList.GetItemDataPtr(row)) : nullptr;
    GetDlgItem(IDOK)->EnableWindow(m_selectedModule != nullptr);
    GetDlgItem(IDC_FORMAT_APPLY_TO_ALL)->EnableWindow(m_selectedModule != nullptr && m_moreFiles);
}

// No data exchange runs here, and m_selectedModule may still hold a picked module, so a caller has
// to check for kSkip before using GetResult.
void CImportFormatDlg::OnSkip() { EndDialog(kSkip); }
