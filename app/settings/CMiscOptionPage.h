// CMiscOptionPage is the options sheet's "User Interface" page: the size of
// the tool-bar icons, how the graph treats right clicks, the shading between
// the cursors (the live MiscSettings group) and the interface language, whose
// section stays hidden. Icon size and language take effect at the next start.
#pragma once

#include "app/settings/CProgramSettingsPropertyPage.h"

class MiscSettings;

class CMiscOptionPage : public CProgramSettingsPropertyPage {
public:
    enum Language : int { kGerman = 0, kEnglish = 1 };

    CMiscOptionPage();

    app::ISettings* GetSettingsGroup() override;
    void LoadFromSettings() override;
    void SaveToSettings() override;

    BOOL OnInitDialog() override;
    BOOL OnApply() override;

protected:
    afx_msg void OnChoiceClicked();
    DECLARE_MESSAGE_MAP()

private:
    MiscSettings& Group();
    // Members from the controls; the language too.
    void ReadControls();
    void ShowMembers();

    int m_iconSize = 0;             // 1: large icons
    int m_rightClickBehaviour = 0;  // the group's value
    bool m_shading = false;
    int m_language = kEnglish;
    int m_initialLanguage = kEnglish;  // when the page opened or was last applied
};
