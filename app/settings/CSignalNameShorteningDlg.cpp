/*
 * Keeps one shortening rule and the dialog's controls in step. The controls are filled from the
 * rule once, in ShowRule. Afterwards the data flows the other way: a change to a control or a move
 * of the divider leads to UpdatePreview, which reads the controls back into the rule and shows the
 * sample shortened by it. The divider's window is created after the controls are filled, and
 * UpdatePreview does nothing before that, so notifications raised during the filling cannot write
 * half-filled controls into the rule.
 */
#include "app/settings/CSignalNameShorteningDlg.h"

#include <algorithm>
#include <string>

#include "controls/CPropertyCtrl.h"
#include "foundation/StringTable.h"
#include "resources/resource.h"

namespace {

constexpr wchar_t kBlank = L' ';
constexpr wchar_t kSampleSeparator = L'_';
// The settings keep the separator as one UTF-16 unit.
constexpr unsigned long kLargestSeparator = 0xFFFF;

// UpdatePreview stores the selected index as the rule's mode, so the order of these items must
// match the values of the mode.
constexpr const wchar_t* kModeItems[] = {L"keep after last separator", L"keep before first separator"};
constexpr const wchar_t* kEllipsisItems[] = {L"at the beginning", L"at the end"};

// The control's rectangle in the parent's client pixels, as Create and MoveWindow take it for a
// child window.
CRect ChildRect(CWnd* parent, int id) {
    CRect rect;
    if (const HWND child = ::GetDlgItem(parent->m_hWnd, id)) {
        ::GetWindowRect(child, &rect);
        parent->ScreenToClient(&rect);
    }
    return rect;
}

void FillList(HWND list, const wchar_t* const (&items)[2], int selected) {
    for (const wchar_t* item : items)
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    ::SendMessageW(list, CB_SETCURSEL, selected, 0);
}

}  // namespace

BEGIN_MESSAGE_MAP(CSignalNameShorteningDlg, CGuiFontDialog)
    ON_BN_CLICKED(IDC_SHORTEN_CUT, OnRuleChanged)
    ON_EN_CHANGE(IDC_SHORTEN_SEPARATOR, OnSeparatorChanged)
    ON_CBN_SELCHANGE(IDC_SHORTEN_MODE, OnRuleChanged)
    ON_CBN_SELCHANGE(IDC_SHORTEN_ELLIPSIS, OnRuleChanged)
END_MESSAGE_MAP()

CSignalNameShorteningDlg::CSignalNameShorteningDlg(CWnd* pParentWnd, const CString& title,
                                                   const vis::NameShortening& rule)
    : CGuiFontDialog(IDD_SIGNAL_NAME_SHORTENING, pParentWnd), m_rule(rule), m_title(title) {}

BOOL CSignalNameShorteningDlg::OnInitDialog() {
    const BOOL result = CGuiFontDialog::OnInitDialog();
    SetWindowText(m_title);
    ::SendMessageW(::GetDlgItem(m_hWnd, IDC_SHORTEN_SEPARATOR), EM_LIMITTEXT, 1, 0);
    ShowRule();

    const CRect place = ChildRect(this, IDC_SHORTEN_DIVIDER_PLACE);
    // From here on UpdatePreview takes effect.
    m_divider.Create(WS_CHILD | WS_VISIBLE, place, this, IDC_SHORTEN_DIVIDER, false, false);
    CRect client;
    GetClientRect(&client);
    m_previewLeft = ChildRect(this, IDC_SHORTEN_SEPARATOR).left;
    m_divider.SetLeadingLimit(m_previewLeft);
    // The trailing limit is given as a distance from the right client edge: a client 400 wide with
    // the ellipsis list ending at 380 gives 20.
    m_divider.SetTrailingLimit(client.right - ChildRect(this, IDC_SHORTEN_ELLIPSIS).right);
    UpdatePreview();
    return result;
}

void CSignalNameShorteningDlg::ShowRule() {
    ::SendMessageW(::GetDlgItem(m_hWnd, IDC_SHORTEN_CUT), BM_SETCHECK, m_rule.split ? BST_CHECKED : BST_UNCHECKED, 0);
    m_separatorText = CString(m_rule.separator, 1);
    ::SetWindowTextW(::GetDlgItem(m_hWnd, IDC_SHORTEN_SEPARATOR), m_separatorText);
    FillList(::GetDlgItem(m_hWnd, IDC_SHORTEN_MODE), kModeItems,
             m_rule.mode == vis::NameShortening::kKeepBeforeFirst ? 1 : 0);
    FillList(::GetDlgItem(m_hWnd, IDC_SHORTEN_ELLIPSIS), kEllipsisItems, m_rule.ellipsize ? 1 : 0);
}

void CSignalNameShorteningDlg::OnSeparatorChanged() {
    const HWND edit = ::GetDlgItem(m_hWnd, IDC_SHORTEN_SEPARATOR);
    CString text;
    GetDlgItem(IDC_SHORTEN_SEPARATOR)->GetWindowText(text);
    // Holds only where wchar_t is wider than 16 bits, for example for U+1F600. Putting the old
    // text back raises EN_CHANGE again, and that nested call accepts it.
    if (!text.IsEmpty() && static_cast<unsigned long>(text[0]) > kLargestSeparator) {
        // It cannot be stored whole: the edit keeps its old text.
        ::SetWindowTextW(edit, m_separatorText);
        return;
    }
    // An empty text is accepted too and stays empty in the edit; the rule then uses a blank.
    m_separatorText = text;
    UpdatePreview();
}

void CSignalNameShorteningDlg::OnRuleChanged() { UpdatePreview(); }

BOOL CSignalNameShorteningDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_SHORTEN_DIVIDER && header->code == OCN_VALUECHANGED) {
        UpdatePreview();
        return TRUE;
    }
    return CGuiFontDialog::OnNotify(wParam, lParam, pResult);
}

void CSignalNameShorteningDlg::UpdatePreview() {
    // Notifications can arrive while OnInitDialog is still filling the controls.
    if (!m_hWnd || !m_divider.m_hWnd)
        return;
    m_rule.split = ::SendMessageW(::GetDlgItem(m_hWnd, IDC_SHORTEN_CUT), BM_GETCHECK, 0, 0) == BST_CHECKED;
    m_rule.separator = m_separatorText.IsEmpty() ? kBlank : m_separatorText[0];
    const LRESULT mode = ::SendMessageW(::GetDlgItem(m_hWnd, IDC_SHORTEN_MODE), CB_GETCURSEL, 0, 0);
    // Without a selection the rule keeps its previous mode, and likewise its ellipsis below.
    if (mode != CB_ERR)
        m_rule.mode = static_cast<int>(mode);
    const LRESULT ellipsis = ::SendMessageW(::GetDlgItem(m_hWnd, IDC_SHORTEN_ELLIPSIS), CB_GETCURSEL, 0, 0);
    if (ellipsis != CB_ERR)
        m_rule.ellipsize = ellipsis == 1;

    for (int id : {IDC_SHORTEN_SEPARATOR_LABEL, IDC_SHORTEN_SEPARATOR, IDC_SHORTEN_MODE_LABEL, IDC_SHORTEN_MODE})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), m_rule.split ? TRUE : FALSE);

    std::wstring sample = LoadText(IDS_SHORTENING_SAMPLE).GetString();
    // The sample is written with underscores. They become the rule's separator, so that a cut at
    // that separator has an effect to show.
    if (m_rule.split && m_rule.separator != kSampleSeparator)
        for (wchar_t& c : sample)
            if (c == kSampleSeparator)
                c = m_rule.separator;
    ::SetWindowTextW(::GetDlgItem(m_hWnd, IDC_SHORTEN_FULL_NAME), sample.c_str());

    // The shortened name ends at the divider.
    const HWND shortName = ::GetDlgItem(m_hWnd, IDC_SHORTEN_SHORT_NAME);
    const CRect shortRect = ChildRect(this, IDC_SHORTEN_SHORT_NAME);
    // Only the right edge follows the divider; left, top and height stay. A divider left of the
    // text gives width 0, not a negative one.
    const int right = m_divider.GetPosition();
    ::MoveWindow(shortName, shortRect.left, shortRect.top, std::max(right - shortRect.left, 0), shortRect.Height(),
                 TRUE);
    CClientDC dc(this);
    // The width must be measured in the font the dialog draws with. With no font set, the device
    // context keeps its default.
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
    const HGDIOBJ old = font ? ::SelectObject(dc.m_hDC, font) : nullptr;
    const CString shortened = vis::ShortenSignalName(sample, &dc, right - m_previewLeft, m_rule);
    // The font belongs to the dialog, so it must not stay selected when the device context is
    // released.
    if (old)
        ::SelectObject(dc.m_hDC, old);
    ::SetWindowTextW(shortName, shortened);
}
