// CPluginInfo is one registered data-type plug-in: where it came from, its
// names and ids, and the factory that makes a plug-in for a document.
#pragma once

#include <cstdint>

#include "platform/mfc/afx.h"

class CPluginDllInfo;
class CSignalTypePlugin;
struct PluginContext;

// Makes a new plug-in for a plug-in context (a PluginContext*, passed untyped
// as plug-in containers hand it on); the caller owns the result.
using SignalTypePluginFactory = CSignalTypePlugin* (*)(void* context);

// The built-in containers' factory for a plug-in class constructed from the
// context. An exception from the constructor passes on; the memory is freed.
template <class Plugin>
CSignalTypePlugin* CreateSignalTypePlugin(void* context) {
    return new Plugin(static_cast<PluginContext*>(context));
}

class CPluginInfo {
public:
    // Calls the factory with the context; the caller owns the result.
    CSignalTypePlugin* CreatePlugin(void* context) const { return m_factory(context); }

    // The container record that produced the info (null for the registry's
    // default info); not owned.
    CPluginDllInfo* m_container = nullptr;
    // How the plug-in represents the data ("Curve representation"); empty for
    // the default info.
    CString m_pluginName;
    // The data type's short name ("BOOL", "WORD (BCD)"); empty for the default info.
    CString m_dataTypeName;
    // 1 for every built-in plug-in, 0 for the default info.
    std::uint32_t m_pluginId = 0;
    // The data type id (0 to 24 for the built-in types); -1 for the default info.
    std::int32_t m_dataTypeId = -1;
    SignalTypePluginFactory m_factory = nullptr;
};
