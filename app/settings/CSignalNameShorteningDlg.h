// CSignalNameShorteningDlg edits a copy of one name-shortening rule with a
// live preview: a long sample name cut and shortened to the width up to a
// divider the user can drag. The caller takes the rule after OK.
#pragma once

#include "controls/CDivider.h"
#include "controls/CGuiFontDialog.h"
#include "services/app/NameShortening.h"

class CSignalNameShorteningDlg : public CGuiFontDialog {
public:
    CSignalNameShorteningDlg(CWnd* pParentWnd, const CString& title, const vis::NameShortening& rule);

    const vis::NameShortening& GetRule() const { return m_rule; }
    CDivider& GetDivider() { return m_divider; }

    BOOL OnInitDialog() override;

protected:
    afx_msg void OnSeparatorChanged();
    afx_msg void OnRuleChanged();
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    DECLARE_MESSAGE_MAP()

private:
    void ShowRule();
    void UpdatePreview();

    vis::NameShortening m_rule;
    CString m_title;
    CDivider m_divider;
    CString m_separatorText;  // the edit's last accepted text
    int m_previewLeft = 0;    // left edge of the preview texts, client pixels
};
