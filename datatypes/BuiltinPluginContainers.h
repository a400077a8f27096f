// The program's two built-in plug-in containers: the basic types (24 data
// types, everything but VIDEO) and the video type. Each is made on its first
// request, lives until program exit, and is registered with the plug-in
// registry once at start-up.
#pragma once

#include <cstdint>

class CPluginDllInfo;
class CPluginInfo;

// The basic-types container record, stored in *out (made on first use); also
// makes the marker-style images the program's marker-image factory. Returns
// the container interface number (CPluginManager::kContainerMagic).
std::uint32_t GetNumericPluginContainerDllInfo(CPluginDllInfo** out);
// The same for the video container, without the marker images.
std::uint32_t GetVideoPluginContainerDllInfo(CPluginDllInfo** out);

// The containers' callbacks: a new info for an index (0..23 and 0), with
// container stored in it; null for an index outside the table.
CPluginInfo* CreateBuiltinTypePluginInfo(int index, CPluginDllInfo* container);
CPluginInfo* CreateVideoPluginInfo(int index, CPluginDllInfo* container);
