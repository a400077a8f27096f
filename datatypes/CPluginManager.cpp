/*
 * Collects plug-in infos from containers into a two-level lookup, data type id first and plug-in
 * id second, and answers a miss at either level with one default info. Libraries reach the same
 * path as a container passed in directly: LoadPlugins loads them and hands their records to
 * RegisterPlugins. Infos belong to the registry from then on.
 */
#include "datatypes/CPluginManager.h"

#include "datatypes/CPluginDllInfo.h"
#include "datatypes/CPluginInfoMap.h"
#include "datatypes/CSignalTypePlugin.h"
#include "datatypes/OwnedMapValues.h"
#include "foundation/Log.h"

namespace {
constexpr UINT kBuckets = 17;
}

CSignalTypePlugin* CreateDefaultSignalTypePlugin(void* context) {
    return new CSignalTypePlugin(static_cast<PluginContext*>(context));
}

CPluginManager::CPluginManager() : m_defaultInfo(std::make_unique<CPluginInfo>()) {
    m_dataTypes.InitHashTable(kBuckets);
    m_defaultInfo->m_factory = CreateDefaultSignalTypePlugin;
}

// The infos go in the destructor body, before the base class unloads the libraries that their
// factories may point into.
CPluginManager::~CPluginManager() {
    m_defaultInfo.reset();
    DeleteOwnedValues(m_dataTypes);
}

CPluginInfo* CPluginManager::InfoAt(CPluginDllInfo& container, int index) {
    try {
        if (CPluginInfo* info = container.GetPluginInfo(index))
            return info;
        LogMessage(CAT_GENERAL, L"CPluginManager - no plug-in at index %i of %i\n", index, container.GetCount());
    } catch (...) {
        LogMessage(CAT_GENERAL, L"CPluginManager - the plug-in at index %i of %i threw\n", index,
                   container.GetCount());
    }
    return nullptr;
}

int CPluginManager::RegisterPlugins(CPluginDllInfo* container) {
    int registered = 0;
    for (int index = 0; index < container->GetCount(); ++index) {
        // A container that has nothing for an index below its count is broken;
        // its other plug-ins still serve.
        CPluginInfo* info = InfoAt(*container, index);
        if (info == nullptr)
            continue;
        // The signed id becomes an unsigned key, so -1 would be filed under 0xFFFFFFFF.
        const auto dataTypeId = static_cast<std::uint32_t>(info->m_dataTypeId);
        // Indexing inserts a null entry for a new data type. The reference lets the next lines
        // fill that entry in place.
        CPluginInfoMap*& map = m_dataTypes[dataTypeId];
        if (map == nullptr)
            map = new CPluginInfoMap;
        // Replacing a pair destroys the earlier info, so a pointer from FindPluginInfo is good
        // only until its pair is registered again.
        map->SetPluginInfo(info);
        ++registered;
    }
    return registered;
}

// With only plug-in 1 registered for data type 3, a request for (3, 2) finds the map but no info
// in it, and falls through to the default info just as an unknown data type does.
CPluginInfo* CPluginManager::FindPluginInfo(std::uint32_t dataTypeId, std::uint32_t pluginId) const {
    CPluginInfoMap* map = nullptr;
    if (m_dataTypes.Lookup(dataTypeId, map)) {
        if (CPluginInfo* info = map->FindPluginInfo(pluginId))
            return info;
    }
    return m_defaultInfo.get();
}

int CPluginManager::LoadPlugins(LPCWSTR folder, LPCWSTR pattern) {
    const int loaded = LoadDlls(folder, pattern, false, "GetOrvalenPluginContainerDllInfo", kContainerMagic);
    for (INT_PTR i = 0; i < m_dlls.GetSize(); ++i) {
        // A record that answered with the container number but is of another
        // kind is left alone.
        auto* container = dynamic_cast<CPluginDllInfo*>(m_dlls[i]);
        if (container != nullptr && container->m_interfaceMagic == CPluginDllInfo::kInterfaceMagic)
            RegisterPlugins(container);
    }
    return loaded;
}

CPluginManager* GetPluginManager() {
    // Built on the first call, so code that runs during static initialisation can use the registry
    // whatever the order of the source files.
    static CPluginManager manager;
    return &manager;
}
