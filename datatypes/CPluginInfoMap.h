// CPluginInfoMap holds the registered plug-ins of one data type by plug-in
// id, and owns them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mfc/map.h"

class CPluginInfo;

class CPluginInfoMap {
public:
    CPluginInfoMap();
    // Destroys every info it holds.
    virtual ~CPluginInfoMap();
    CPluginInfoMap(const CPluginInfoMap&) = delete;
    CPluginInfoMap& operator=(const CPluginInfoMap&) = delete;

    // Takes the info and keeps it under its plug-in id; an info already kept
    // under that id is destroyed first.
    void SetPluginInfo(CPluginInfo* info);
    // The info of a plug-in id, or null.
    CPluginInfo* FindPluginInfo(std::uint32_t pluginId) const;
    int GetCount() const { return static_cast<int>(m_infos.GetCount()); }
    // Every info it holds, by ascending plug-in id.
    std::vector<CPluginInfo*> GetPluginInfos() const;

private:
    CMap<std::uint32_t, std::uint32_t, CPluginInfo*, CPluginInfo*> m_infos;
};
