// CPluginDialog shows what the plug-in registry holds, as a tree either by
// plug-in library or by data type (the two radio buttons). Nothing in the
// program's menus opens it.
#pragma once

#include "controls/CGuiFontDialog.h"
#include "platform/afxwin/treectrl.h"

class CPluginManager;

class CPluginDialog : public CGuiFontDialog {
public:
    // The view the dialog starts with.
    enum View { kByFiles = 0, kByDataTypes = 1 };

    // Shows manager (the program's registry when null), which must outlive
    // the dialog.
    explicit CPluginDialog(CWnd* parent = nullptr, CPluginManager* manager = nullptr);

protected:
    // Binds the tree and the radio group, then fills the tree anew for the
    // chosen view: every top-level item and each of its children expanded,
    // the first item in sight.
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnViewClicked();
    DECLARE_MESSAGE_MAP()

private:
    void FillTree();

    CPluginManager* m_manager;
    CTreeCtrl m_tree;
    int m_view = kByFiles;
};
