#include "datatypes/CPluginInfoMap.h"

#include "datatypes/CPluginInfo.h"
#include "datatypes/OwnedMapValues.h"

namespace {
constexpr UINT kBuckets = 17;
}

CPluginInfoMap::CPluginInfoMap() { m_infos.InitHashTable(kBuckets); }

CPluginInfoMap::~CPluginInfoMap() { DeleteOwnedValues(m_infos); }

void CPluginInfoMap::SetPluginInfo(CPluginInfo* info) {
    CPluginInfo* previous = nullptr;
    if (m_infos.Lookup(info->m_pluginId, previous) && previous != info)
        delete previous;
    m_infos.SetAt(info->m_pluginId, info);
}

CPluginInfo* CPluginInfoMap::FindPluginInfo(std::uint32_t pluginId) const {
    CPluginInfo* info = nullptr;
    m_infos.Lookup(pluginId, info);
    return info;
}
