// CProgramSettingsPropertyPage is the base of the program options sheet's
// pages: a searchable tree page that may edit one live settings group of
// app::ProgramSettings. The sheet reloads such pages from their group after
// its reset and import buttons, and lets them store their controls before
// an export.
#pragma once

#include "controls/CSearchableTreePropertySheet.h"
#include "services/app/ISettings.h"

class CProgramSettingsPropertyPage : public CSearchableTreePropertyPage {
public:
    // The page tree shows the caption of the dialog template.
    explicit CProgramSettingsPropertyPage(UINT nIDTemplate) : CSearchableTreePropertyPage(nIDTemplate) {}

    // The live group the page edits, or null for a page without one.
    virtual app::ISettings* GetSettingsGroup() { return nullptr; }
    // The group's values into the page's members and controls.
    virtual void LoadFromSettings() {}
    // The controls' values into the group.
    virtual void SaveToSettings() {}

protected:
    // The window's default erasing, not the tree page's face-colour fill.
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};
