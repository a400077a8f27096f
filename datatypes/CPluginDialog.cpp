/*
 * Shows the registry as a tree and refills it when the view changes. The work hangs on the data
 * exchange: it binds the controls, carries the radio choice to or from m_view and then rebuilds
 * the tree, so a click on a radio button needs no more than UpdateData(TRUE).
 */
#include "datatypes/CPluginDialog.h"

#include "datatypes/CPluginManager.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CPluginDialog, CGuiFontDialog)
    ON_BN_CLICKED(IDC_PLUGIN_BY_FILES, OnViewClicked)
    ON_BN_CLICKED(IDC_PLUGIN_BY_DATA_TYPES, OnViewClicked)
END_MESSAGE_MAP()

CPluginDialog::CPluginDialog(CWnd* parent, CPluginManager* manager)
    : CGuiFontDialog(IDD_PLUGINS, parent), m_manager(manager != nullptr ? manager : GetPluginManager()) {}

void CPluginDialog::DoDataExchange(CDataExchange* pDX) {
    CGuiFontDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PLUGIN_TREE, m_tree);
    DDX_Radio(pDX, IDC_PLUGIN_BY_FILES, m_view);
    // Must stay last: the fill reads m_view and needs m_tree attached, and the exchanges above see
    // to both.
    FillTree();
}

void CPluginDialog::OnViewClicked() { UpdateData(TRUE); }

void CPluginDialog::FillTree() {
    // Painting is off while items come and go, which avoids flicker; it has to be turned on again
    // before the Invalidate below.
    m_tree.SetRedraw(FALSE);
    m_tree.DeleteAllItems();
    if (m_view == kByDataTypes)
        m_manager->FillTreeByDataType(m_tree);
    else
        m_manager->FillTreeByDll(m_tree);
    for (HTREEITEM item = m_tree.GetRootItem(); item != nullptr; item = m_tree.GetNextSiblingItem(item)) {
        m_tree.Expand(item, TVE_EXPAND);
        for (HTREEITEM child = m_tree.GetChildItem(item); child != nullptr; child = m_tree.GetNextSiblingItem(child))
            m_tree.Expand(child, TVE_EXPAND);
    }
    if (HTREEITEM root = m_tree.GetRootItem())
        m_tree.EnsureVisible(root);
    m_tree.SetRedraw(TRUE);
    m_tree.Invalidate();
}
