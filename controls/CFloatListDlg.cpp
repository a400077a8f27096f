/*
 * Edits a private copy of a property's values in a list box. Each entry shows rounded text and
 * carries, as item data, a slot in m_entryValues where the exact double is kept; InsertEntry
 * writes that pair and EntryValue reads it. While the dialog is open the list box holds the
 * current state, and OnDestroy writes it back to the copy.
 */
#include "controls/CFloatListDlg.h"

#include <cwchar>

#include "resources/resource.h"

namespace {

CString FormatValue(double value) {
    CString text;
    text.Format(L"%g", value);
    return text;
}

// The C runtime's reading under the user's locale: the longest valid prefix, 0 without one.
double ParseTypedValue(const CString& text) {
    return std::wcstod(text.GetString(), nullptr);
}

}  // namespace

BEGIN_MESSAGE_MAP(CFloatListDlg, CGuiFontDialog)
    ON_EN_CHANGE(IDC_FLOAT_LIST_EDIT, OnEditChange)
    ON_BN_CLICKED(IDC_FLOAT_LIST_ADD, OnAdd)
    ON_LBN_SELCHANGE(IDC_FLOAT_LIST_VALUES, OnSelectionChange)
    ON_BN_CLICKED(IDC_FLOAT_LIST_REMOVE, OnRemove)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CFloatListDlg::CFloatListDlg(const CFloatListProperty& property, CWnd* parent)
    : CGuiFontDialog(IDD_FLOAT_LIST, parent), m_workingCopy(L"", L"", false), m_title(property.GetName()) {
    m_workingCopy.AssignValue(property);
}

void CFloatListDlg::DoDataExchange(CDataExchange* pDX) {
    CGuiFontDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FLOAT_LIST_ADD, m_addButton);
    DDX_Control(pDX, IDC_FLOAT_LIST_REMOVE, m_removeButton);
    DDX_Control(pDX, IDC_FLOAT_LIST_EDIT, m_edit);
    DDX_Control(pDX, IDC_FLOAT_LIST_VALUES, m_list);
}

BOOL CFloatListDlg::OnInitDialog() {
    // The base call runs DoDataExchange, which attaches m_list; entries can be inserted only after
    // that.
    CGuiFontDialog::OnInitDialog();
    for (int i = 0; i < m_workingCopy.GetCount(); ++i)
        InsertEntry(-1, m_workingCopy.m_values[i]);
    SetWindowText(m_title);
    return TRUE;
}

void CFloatListDlg::InsertEntry(int index, double value) {
    const int entry = m_list.InsertString(index, FormatValue(value));
    if (entry < 0)
        return;
    m_entryValues.push_back(value);
    // Stores the slot, not the position, because positions shift. Values 1 and 3 take slots 0 and
    // 1; adding 2 puts slot 2 at position 1.
    m_list.SetItemData(entry, m_entryValues.size() - 1);
}

double CFloatListDlg::EntryValue(int index) const {
    const DWORD_PTR slot = m_list.GetItemData(index);
    if (slot < m_entryValues.size())
        return m_entryValues[slot];
    CString text;  // an entry this dialog did not make
    m_list.GetText(index, text);
    return ParseTypedValue(text);
}

void CFloatListDlg::OnEditChange() {
    m_edit.GetWindowText(m_editText);
    m_addButton.EnableWindow(!m_editText.IsEmpty());
}

void CFloatListDlg::OnAdd() {
    m_edit.GetWindowText(m_editText);
    if (m_editText.IsEmpty())
        return;
    const double value = ParseTypedValue(m_editText);
    // After every equal value, so that a list that starts sorted stays sorted.
    const int count = m_list.GetCount();
    int before = 0;
    // Adding 2 to 1, 2, 2, 3 stops at position 3. The negated test also steps past each entry when
    // value is not a number, which sends it to the end.
    while (before < count && !(EntryValue(before) > value))
        ++before;
    InsertEntry(before < count ? before : -1, value);

    // Ready for the next value to be typed over this one.
    m_edit.SetSel(0, -1);
    m_edit.SendMessage(EM_SCROLLCARET);
    m_edit.SetFocus();
}

void CFloatListDlg::OnSelectionChange() {
    const int selected = m_list.GetCurSel();
    m_removeButton.EnableWindow(selected >= 0);
    if (selected < 0)
        return;
    // This is the rounded text, so adding it again enters the rounded number: 0.12345678 comes
    // back as 0.123457.
    m_list.GetText(selected, m_editText);
    m_edit.SetWindowText(m_editText);
    m_addButton.EnableWindow(!m_editText.IsEmpty());
}

void CFloatListDlg::OnRemove() {
    const int selected = m_list.GetCurSel();
    // The value's slot stays behind in m_entryValues, since closing the gap would shift the slots
    // other entries refer to.
    if (selected >= 0)
        m_list.DeleteString(selected);
    // DeleteString sends no LBN_SELCHANGE, so OnSelectionChange will not disable the button.
    m_removeButton.EnableWindow(FALSE);
}

void CFloatListDlg::OnDestroy() {
    // The list box still exists here; its entries become the copy's list.
    const int count = m_list.GetSafeHwnd() ? m_list.GetCount() : 0;
    // WM_DESTROY arrives before DoModal returns, so the caller finds the copy filled. If the list
    // box was never attached, the copy ends up empty.
    m_workingCopy.m_values.SetSize(count);
    for (int i = 0; i < count; ++i)
        m_workingCopy.m_values[i] = EntryValue(i);
    CGuiFontDialog::OnDestroy();
}
