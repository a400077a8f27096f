/*
 * Forwards requests for plug-in infos to the container's callback, passing the record itself so
 * that a new info can point back to it.
 */
#include "datatypes/CPluginDllInfo.h"

#include "datatypes/CPluginInfo.h"

CPluginDllInfo::CPluginDllInfo(HMODULE codeModule, HMODULE resourceModule, int count, InfoCallback callback)
    : CDllInfo(kInterfaceMagic, codeModule, resourceModule), m_count(count), m_callback(callback) {}

CPluginDllInfo::~CPluginDllInfo() = default;

CPluginInfo* CPluginDllInfo::GetPluginInfo(int index) { return m_callback(index, this); }
