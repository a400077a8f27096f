// CDeviceDllInfo describes a device-driver library: the device's image, which
// a module list empties when it does not free the library, the type index of
// the data sources the driver operates and its device factory.
#pragma once

#include <cstdint>

#include "datatypes/DllInfo.h"
#include "foundation/renderer/CGdiPlusBitmap.h"

class CDevice;
struct DeviceParams;

class CDeviceDllInfo : public CDllInfo {
public:
    // Makes the device for the source in the record's first field, or none.
    // The device it makes takes over that field's device source; a factory
    // that makes none leaves the record alone. The caller owns the device.
    using DeviceFactory = CDevice* (*)(const DeviceParams& params);

    using CDllInfo::CDllInfo;
    // A record that the library fills in itself.
    CDeviceDllInfo(HMODULE module, std::int32_t typeIndex, DeviceFactory factory)
        : CDllInfo(module), m_typeIndex(typeIndex), m_factory(factory) {}

    // The factory's device, or null when it makes none.
    CDevice* CreateDevice(const DeviceParams& params) const { return m_factory ? m_factory(params) : nullptr; }

    CGdiPlusBitmap m_deviceImage;
    // The type index of the sources whose devices this driver makes.
    std::int32_t m_typeIndex = 0;
    DeviceFactory m_factory = nullptr;
};
