// CDeviceDllInfo describes a device-driver library; it carries the device's
// image, which a module list empties when it does not free the library.
#pragma once

#include "datatypes/DllInfo.h"
#include "foundation/renderer/CGdiPlusBitmap.h"

class CDeviceDllInfo : public CDllInfo {
public:
    using CDllInfo::CDllInfo;

    CGdiPlusBitmap m_deviceImage;
};
