// CVisOptionPage is the options sheet's "Presentation" page: the labels of
// the signal headers and their name-shortening rules, automatic curve
// formatting, the time line and its format, and the sample bar's columns (the
// live vis::Settings group). A small caption cell previews the labels. Its
// changes take effect when the page is applied.
#pragma once

#include "app/settings/CProgramSettingsPropertyPage.h"
#include "services/app/NameShortening.h"

namespace vis {
class Settings;
}

class CVisOptionPage : public CProgramSettingsPropertyPage {
public:
    CVisOptionPage();

    app::ISettings* GetSettingsGroup() override;
    // Also refills the format list and refreshes the control states and the
    // preview, so a reloaded page shows the group at once.
    void LoadFromSettings() override;
    void SaveToSettings() override;

    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    // Edits the rule of a label kind (symbolic or technical name) in the
    // shortening dialog; other kinds do nothing.
    void EditNameShortening(int kind);
    const vis::NameShortening& GetSymbolRule() const { return m_symbolRule; }
    const vis::NameShortening& GetNameRule() const { return m_nameRule; }
    // The page's rectangle of the caption preview, client pixels.
    CRect GetPreviewRect() const;

protected:
    afx_msg void OnLabelKindChanged();
    afx_msg void OnControlChanged();
    afx_msg void OnTimeLineClicked();
    afx_msg void OnTimeFormatChanged();
    afx_msg void OnPrimaryRule();
    afx_msg void OnSecondaryRule();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    vis::Settings& Group();
    void ReadControls();
    void ShowMembers();
    void UpdateControlStates();
    void FillTimeFormatList();
    void FitTimeFormatBox();
    // The layout of the time format of that index ("MM/DD/YY  HH:mm:ss.m").
    CString FormatLayout(int index);

    int m_primary = 0;    // label kinds: 0 symbolic, 1 technical, 2 comment,
    int m_secondary = 1;  // 3 data source, 4 none
    vis::NameShortening m_symbolRule;
    vis::NameShortening m_nameRule;
    bool m_compact = false;
    bool m_autoFormat = false;
    bool m_autoColor = false;
    bool m_autoLine = false;
    bool m_autoMarker = false;
    int m_timeLine = 0;                // 0 absolute, 1 relative
    int m_formatIndex[2] = {1, 9};     // per time line: 0..7 and 8..15
    bool m_labelColumn = false;
    int m_labelColumnKind = 0;         // 0 symbolic, 1 technical, 2 comment
    bool m_redCursor = false;
    bool m_blueCursor = false;
    bool m_lastSample = false;
    bool m_unit = false;
    bool m_curveColorValues = false;
};
