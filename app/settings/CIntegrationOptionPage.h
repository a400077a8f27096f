// CIntegrationOptionPage is the options sheet's "Integration" page: it
// registers the program as the one that opens trace files, for the current
// user or for all users, and removes that registration again. It has no
// settings group; each of its two buttons changes the registry at once
// (whatever becomes of the sheet) and reports the outcome in a box.
#pragma once

#include "app/settings/CProgramSettingsPropertyPage.h"

class CIntegrationOptionPage : public CProgramSettingsPropertyPage {
public:
    enum Scope : int { kCurrentUser = 0, kAllUsers = 1 };

    // Who decides whether the user may register for all users; tests replace
    // it (they may run as the superuser). Null restores IsUserAdmin.
    using AdministratorTest = bool (*)();
    static void SetAdministratorTest(AdministratorTest test);

    CIntegrationOptionPage();

    BOOL OnInitDialog() override;
    // Registers (create) or removes the associations for the chosen scope and
    // shows the outcome.
    void ApplyFileAssociations(bool create);

protected:
    afx_msg void OnPaint();
    afx_msg void OnCreateAssociations();
    afx_msg void OnRemoveAssociations();
    DECLARE_MESSAGE_MAP()

private:
    HICON m_informationIcon = nullptr;  // the system's shared icon
};
