// The program keeps one plug-in registry per process, and registering a
// (data type, plug-in id) again replaces the earlier info. The tests of one
// binary share that process, so a fixture registers its plug-ins before EACH
// of its tests, not once per process: whatever another fixture registered for
// the same types before, the fixture's tests draw with its own. Registering
// again frees the infos it replaces.
#pragma once

#include "datatypes/BuiltinPluginContainers.h"
#include "datatypes/CPluginDllInfo.h"
#include "datatypes/CPluginManager.h"

namespace test {

// Registers every plug-in of container; returns how many.
inline int UsePlugins(CPluginDllInfo& container) { return GetPluginManager()->RegisterPlugins(&container); }

// The program's built-in numeric plug-ins, as the application registers them.
inline int UseNumericPlugins() {
    CPluginDllInfo* container = nullptr;
    GetNumericPluginContainerDllInfo(&container);  // also sets up the marker images
    return UsePlugins(*container);
}

}  // namespace test
