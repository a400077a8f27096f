// The class of CLSID_MFMediaEngineClassFactory in the COM class table.
#pragma once

#include "platform/win32/types.h"

namespace platform::media {

HRESULT CreateMediaEngineClassFactory(REFIID riid, void** ppv);

}  // namespace platform::media
