// CFloatListDlg edits the list of a CFloatListProperty: a value typed in the
// edit field is added in ascending place, the selected entry can be removed.
// It edits a working copy; whoever runs it decides by the result whether the
// property takes the copy's list.
#pragma once

#include <vector>

#include "controls/CFloatListProperty.h"
#include "controls/CGuiFontDialog.h"

class CFloatListDlg : public CGuiFontDialog {
public:
    // The working copy starts with the property's values (none when its value
    // is undefined); the title is the property's name.
    CFloatListDlg(const CFloatListProperty& property, CWnd* parent);

    // After the dialog has ended (OK and Cancel alike), the list it showed.
    const CFloatListProperty& GetWorkingCopy() const { return m_workingCopy; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnEditChange();
    afx_msg void OnAdd();
    afx_msg void OnSelectionChange();
    afx_msg void OnRemove();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // Inserts value's "%g" text before entry index (-1: at the end); the
    // entry's item data indexes m_entryValues.
    void InsertEntry(int index, double value);
    double EntryValue(int index) const;

    CFloatListProperty m_workingCopy;
    CString m_title;
    CButton m_addButton;
    CButton m_removeButton;
    CEdit m_edit;
    CListBox m_list;
    CString m_editText;
    // Every value ever entered, never shrinking: the list shows "%g" (six
    // significant digits) but keeps the exact values, so that only a typed
    // value goes through text.
    std::vector<double> m_entryValues;
};
