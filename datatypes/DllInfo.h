// CDllInfo is the record that an extension library hands out to describe
// itself; the library owns it, a module list only keeps a pointer. This holds
// what the module list works with: the library's module handle and whether
// the list frees that module when it unloads the record; and what a record
// of a given interface tells about its modules.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

class CDllInfo {
public:
    // The library fills in its own module handle (GetModuleHandleExW from an
    // address of its own) or leaves it null.
    explicit CDllInfo(HMODULE codeModule = nullptr) : m_module(codeModule) {}
    // A record of the interface with that number, whose texts live in the
    // resource module (the code module itself when it has no other).
    CDllInfo(std::uint32_t interfaceMagic, HMODULE codeModule, HMODULE resourceModule)
        : m_module(codeModule), m_interfaceMagic(interfaceMagic), m_resourceModule(resourceModule) {}
    virtual ~CDllInfo() = default;
    CDllInfo(const CDllInfo&) = delete;
    CDllInfo& operator=(const CDllInfo&) = delete;

    // The library's code module; cleared by the list on all but the last of
    // several records of one library, so that the library is freed once.
    HMODULE m_module = nullptr;
    // The list frees the code module only while this is not 0.
    int m_ownsModule = 1;
    // The interface the record belongs to; 0 when not given.
    std::uint32_t m_interfaceMagic = 0;
    HMODULE m_resourceModule = nullptr;
};
