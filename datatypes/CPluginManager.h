// CPluginManager is the program's registry of data-type plug-ins: it maps a
// data type id and a plug-in id to the CPluginInfo whose factory makes the
// plug-in. Anything it does not know gets its default info, whose plug-in is
// the bare CSignalTypePlugin (a hatched box). Containers are registered once
// at start-up; nothing is removed while the program runs. Used on the
// user-interface thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "datatypes/CPluginInfo.h"
#include "datatypes/DllList.h"
#include "platform/mfc/map.h"

class CPluginDllInfo;
class CPluginInfoMap;
class CTreeCtrl;

class CPluginManager : public CDllList {
public:
    // The interface number that plug-in container exports answer with.
    static constexpr int kContainerMagic = static_cast<int>(0xA5A5F008u);

    CPluginManager();
    // Destroys the default info, every info map with its infos, then unloads
    // the libraries.
    ~CPluginManager() override;

    // Registers every plug-in of a container in index order; a second
    // registration of a (data type id, plug-in id) pair replaces the first.
    // Returns the number registered. An index for which the container gives
    // no info, or whose callback throws, is skipped with a line in the log:
    // its data type stays unknown.
    int RegisterPlugins(CPluginDllInfo* container);

    // The info of (data type id, plug-in id); never null: the default info
    // when the data type or the plug-in id is unknown (never another plug-in
    // of the same type).
    CPluginInfo* FindPluginInfo(std::uint32_t dataTypeId, std::uint32_t pluginId) const;
    // The info that FindPluginInfo falls back to.
    CPluginInfo* GetDefaultPluginInfo() const { return m_defaultInfo.get(); }

    // Number of data type ids with at least one registered plug-in.
    int GetDataTypeCount() const { return static_cast<int>(m_dataTypes.GetCount()); }

    // Loads the plug-in libraries of folder whose names match pattern (no
    // signature asked for) through their export
    // "GetOrvalenPluginContainerDllInfo", then registers every container
    // record of the library list as RegisterPlugins does. Returns what
    // LoadDlls returned. The built-in containers are never in that list.
    virtual int LoadPlugins(LPCWSTR folder, LPCWSTR pattern);

    // The plug-in dialog's tree, by library: one item per loaded library
    // (its file name) with its name, developer, version and plug-ins.
    void FillTreeByDll(CTreeCtrl& tree);
    // By data type: one item per registered data type (item data: its id),
    // under it one per plug-in (item data: the plug-in id), both levels
    // sorted by their ids.
    void FillTreeByDataType(CTreeCtrl& tree);

private:
    // A container's new info for index; null, logged, when its callback has
    // none or throws (a library's callback is outside code).
    static CPluginInfo* InfoAt(CPluginDllInfo& container, int index);

    CMap<std::uint32_t, std::uint32_t, CPluginInfoMap*, CPluginInfoMap*> m_dataTypes;  // owns the maps
    std::unique_ptr<CPluginInfo> m_defaultInfo;
};

// Makes a bare CSignalTypePlugin: the default info's factory.
CSignalTypePlugin* CreateDefaultSignalTypePlugin(void* context);

// The program's one registry, built before the application starts and
// destroyed at exit.
CPluginManager* GetPluginManager();
