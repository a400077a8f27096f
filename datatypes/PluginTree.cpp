// The plug-in dialog's two trees, filled from the registry.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "datatypes/CPluginDllInfo.h"
#include "datatypes/CPluginInfo.h"
#include "datatypes/CPluginInfoMap.h"
#include "datatypes/CPluginManager.h"
#include "foundation/ModuleVersion.h"
#include "foundation/PathHelpers.h"
#include "foundation/StringTable.h"
#include "platform/afxwin/afxwin.h"
#include "platform/afxwin/treectrl.h"
#include "platform/win32/module.h"
#include "resources/resource.h"

namespace {

// Takes the later of the two separators, so mixed paths work. With neither, both searches give -1
// and Mid(0) returns the whole text.
CString FileNameOf(const CString& path) {
    const int slash = std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\'));
    return path.Mid(slash + 1);
}

// Compares rather than subtracts, because a difference of two LPARAMs may not fit the int result.
int CALLBACK CompareItemData(LPARAM a, LPARAM b, LPARAM) { return a < b ? -1 : (a > b ? 1 : 0); }

// Orders the direct children of parent by ascending item data, so the data must be set on them
// before this call; deeper levels keep their order.
void SortChildren(CTreeCtrl& tree, HTREEITEM parent) {
    TVSORTCB sort{};
    sort.hParent = parent;
    sort.lpfnCompare = CompareItemData;
    tree.SortChildrenCB(&sort);
}

}  // namespace

void CPluginManager::FillTreeByDll(CTreeCtrl& tree) {
    for (INT_PTR i = 0; i < m_dlls.GetSize(); ++i) {
        // Entries that are not a CPluginDllInfo get no branch in this tree.
        auto* container = dynamic_cast<CPluginDllInfo*>(m_dlls[i]);
        if (container == nullptr)
            continue;
        const CString path = GetModuleFilePath(container->m_module);
        const HTREEITEM item = tree.InsertItem(FileNameOf(path));
        CModuleVersion version;
        version.GetFileVersionInfo(path);
        tree.InsertItem(LoadText(IDS_PLUGIN_NAME) + version.GetValue(L"InternalName"), item);
        tree.InsertItem(LoadText(IDS_PLUGIN_DEVELOPER) + version.GetValue(L"CompanyName"), item);
        CString number;
        number.Format(L"%u.%u.%u.%u", HIWORD(version.dwFileVersionMS), LOWORD(version.dwFileVersionMS),
                      HIWORD(version.dwFileVersionLS), LOWORD(version.dwFileVersionLS));
        tree.InsertItem(LoadText(IDS_PLUGIN_VERSION) + number, item);
        const HTREEITEM plugins = tree.InsertItem(LoadText(IDS_PLUGIN_PLUGINS), item);
        const CString format = LoadText(IDS_PLUGIN_FOR_DATA_TYPE);
        for (int index = 0; index < container->GetCount(); ++index) {
            // The unique_ptr owns the info InfoAt returns and deletes it at the end of each pass,
            // so only the formatted text may outlive the pass.
            const std::unique_ptr<CPluginInfo> info(InfoAt(*container, index));
            if (!info)
                continue;
            CString text;
            text.Format(format, info->m_pluginName.GetString(), info->m_pluginId, info->m_dataTypeName.GetString(),
                        static_cast<std::uint32_t>(info->m_dataTypeId));
            tree.InsertItem(text, plugins);
        }
    }
}

// Map iteration has no useful order, so items are inserted as they come, carry their ids as item
// data, and are sorted afterwards.
void CPluginManager::FillTreeByDataType(CTreeCtrl& tree) {
    const CString typeFormat = LoadText(IDS_PLUGIN_DATA_TYPE);
    const CString pluginFormat = LoadText(IDS_PLUGIN_IN_FILE);
    POSITION position = m_dataTypes.GetStartPosition();
    while (position != nullptr) {
        std::uint32_t dataTypeId = 0;
        CPluginInfoMap* map = nullptr;
        m_dataTypes.GetNextAssoc(position, dataTypeId, map);
        const std::vector<CPluginInfo*> infos = map->GetPluginInfos();
        // Also guards front() below, which needs at least one element; a data type without
        // plug-ins gets no item.
        if (infos.empty())
            continue;
        CString text;
        text.Format(typeFormat, infos.front()->m_dataTypeName.GetString(), dataTypeId);
        const HTREEITEM typeItem = tree.InsertItem(text);
        tree.SetItemData(typeItem, dataTypeId);
        // These infos are only read and not deleted here, unlike those from InfoAt in
        // FillTreeByDll.
        for (const CPluginInfo* info : infos) {
            const HMODULE module = info->m_container != nullptr ? info->m_container->m_module : nullptr;
            text.Format(pluginFormat, info->m_pluginName.GetString(), info->m_pluginId,
                        FileNameOf(GetModuleFilePath(module)).GetString());
            tree.SetItemData(tree.InsertItem(text, typeItem), info->m_pluginId);
        }
        SortChildren(tree, typeItem);
    }
    // Runs after the loop, when every type item carries its data type id, and leaves the plug-in
    // order beneath each one untouched.
    SortChildren(tree, TVI_ROOT);
}
