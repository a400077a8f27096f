// Samples of decoded frames.
#pragma once

#include "platform/media/mfobjects.h"

namespace platform::media {

// A new sample of one buffer holding a copy of length bytes.
HRESULT CreateSampleWithBytes(const BYTE* bytes, DWORD length, LONGLONG time, LONGLONG duration, IMFSample** sample);

}  // namespace platform::media
