// CPluginDllInfo describes a container of data-type plug-ins: how many it
// offers, and a callback that hands out a new CPluginInfo for each index.
// The program's two built-in containers are records of this kind; a plug-in
// library would hand one out through its export.
#pragma once

#include <cstdint>

#include "datatypes/DllInfo.h"

class CPluginInfo;

class CPluginDllInfo : public CDllInfo {
public:
    // The interface number of a plug-in container record.
    static constexpr std::uint32_t kInterfaceMagic = 0xA5B1AC10;

    // Returns a new info for index, with container stored as its container,
    // or null for an index the container does not know.
    using InfoCallback = CPluginInfo* (*)(int index, CPluginDllInfo* container);

    CPluginDllInfo(HMODULE codeModule, HMODULE resourceModule, int count, InfoCallback callback);
    ~CPluginDllInfo() override;

    // Number of plug-in indexes: 0 .. count - 1.
    int GetCount() const { return m_count; }
    // A new info of the callback for (index, this), or null; the caller owns it.
    CPluginInfo* GetPluginInfo(int index);

private:
    int m_count;
    InfoCallback m_callback;
};
