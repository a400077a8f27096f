// A plug-in library for the registry tests: one container with one plug-in
// (the bare plug-in under a data type and plug-in id of its own). Like the
// module-list test libraries it links nothing of ours: the constructors it
// calls come from the test program. Built with ORV_FAULTY_CONTAINER, the
// container has two more indexes: a plug-in whose factory makes nothing, and
// one whose info callback throws.
#include <cstdint>
#include <stdexcept>

#include "datatypes/CPluginDllInfo.h"
#include "datatypes/CPluginInfo.h"
#include "datatypes/CSignalTypePlugin.h"
#include "platform/win32/module.h"

#define ORV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

CSignalTypePlugin* CreateTestPlugin(void* context) {
    return new CSignalTypePlugin(static_cast<PluginContext*>(context));
}

#ifdef ORV_FAULTY_CONTAINER
constexpr int kPluginCount = 3;
#else
constexpr int kPluginCount = 1;
#endif

CPluginInfo* CreateTestPluginInfo(int index, CPluginDllInfo* container) {
    if (index < 0 || index >= kPluginCount)
        return nullptr;
    if (index == 2)
        throw std::runtime_error("no plug-in info");
    auto* info = new CPluginInfo;
    info->m_container = container;
    info->m_pluginName = L"Test representation";
    info->m_dataTypeName = L"TESTTYPE";
    info->m_pluginId = 7;
    info->m_dataTypeId = 0x100 + index;
    info->m_factory = index == 0 ? CreateTestPlugin : [](void*) -> CSignalTypePlugin* { return nullptr; };
    return info;
}

HMODULE OwnModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&CreateTestPluginInfo), &module);
    return module;
}

}  // namespace

// The export has the loader's signature; the container is a CDllInfo.
ORV_EXPORT int GetOrvalenPluginContainerDllInfo(CDllInfo** info) {
    static CPluginDllInfo container(OwnModule(), OwnModule(), kPluginCount, CreateTestPluginInfo);
    *info = &container;
    return static_cast<int>(0xA5A5F008u);
}
