/*
 * Keeps infos in a hash table keyed by plug-in id and deletes them on replacement or destruction.
 * Callers get plain pointers that stay the map's property.
 */
#include "datatypes/CPluginInfoMap.h"

#include <algorithm>

#include "datatypes/CPluginInfo.h"
#include "datatypes/OwnedMapValues.h"

namespace {
constexpr UINT kBuckets = 17;
}

CPluginInfoMap::CPluginInfoMap() { m_infos.InitHashTable(kBuckets); }

CPluginInfoMap::~CPluginInfoMap() { DeleteOwnedValues(m_infos); }

void CPluginInfoMap::SetPluginInfo(CPluginInfo* info) {
    CPluginInfo* previous = nullptr;
    // Setting the same info again must not delete it, or the table would keep a dangling pointer.
    if (m_infos.Lookup(info->m_pluginId, previous) && previous != info)
        delete previous;
    m_infos.SetAt(info->m_pluginId, info);
}

CPluginInfo* CPluginInfoMap::FindPluginInfo(std::uint32_t pluginId) const {
    CPluginInfo* info = nullptr;
    m_infos.Lookup(pluginId, info);
    return info;
}

std::vector<CPluginInfo*> CPluginInfoMap::GetPluginInfos() const {
    std::vector<CPluginInfo*> infos;
    POSITION position = m_infos.GetStartPosition();
    while (position != nullptr) {
        std::uint32_t id = 0;
        CPluginInfo* info = nullptr;
        m_infos.GetNextAssoc(position, id, info);
        infos.push_back(info);
    }
    // A hash table yields its entries in no useful order, so the sort is what makes the result
    // ascending.
    std::sort(infos.begin(), infos.end(),
              [](const CPluginInfo* a, const CPluginInfo* b) { return a->m_pluginId < b->m_pluginId; });
    return infos;
}
