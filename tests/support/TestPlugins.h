// The program keeps one plug-in registry per process, and registering a
// (data type, plug-in id) again replaces the earlier info. The tests of one
// binary share that process, so a fixture registers its plug-ins before EACH
// of its tests, not once per process: whatever another fixture registered for
// the same types before, the fixture's tests draw with its own. Registering
// again frees the infos it replaces.
#pragma once

#include "datatypes/BuiltinPluginContainers.h"
#include "datatypes/CPluginDllInfo.h"
#include "datatypes/CPluginInfo.h"
#include "datatypes/CPluginManager.h"

namespace test {

// Registers every plug-in of container; returns how many.
inline int UsePlugins(CPluginDllInfo& container) { return GetPluginManager()->RegisterPlugins(&container); }

// The bare plug-in (what the registry gives a data type it has no plug-in
// for) under every data type id of the program, 0 to 24, plug-in id 1: a
// fixture whose documents need no real data type starts from it, whatever an
// earlier test of the process registered.
inline int UseBarePlugins() {
    static CPluginDllInfo container(nullptr, nullptr, 25, [](int index, CPluginDllInfo* owner) {
        auto* info = new CPluginInfo;
        info->m_container = owner;
        info->m_pluginId = 1;
        info->m_dataTypeId = index;
        info->m_factory = CreateDefaultSignalTypePlugin;
        return info;
    });
    return UsePlugins(container);
}

// The program's built-in numeric plug-ins, as the application registers them.
inline int UseNumericPlugins() {
    CPluginDllInfo* container = nullptr;
    GetNumericPluginContainerDllInfo(&container);  // also sets up the marker images
    return UsePlugins(*container);
}

}  // namespace test
