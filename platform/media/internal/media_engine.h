// The Media Engine object behind IMFMediaEngineClassFactory::CreateInstance.
#pragma once

#include "platform/media/internal/media_clock.h"
#include "platform/media/mfmediaengine.h"
#include "platform/user/window.h"

namespace platform::media {

// A new engine that reports to notify (referenced) and draws into window;
// its playback follows CurrentMediaClock().
HRESULT CreateMediaEngine(IMFMediaEngineNotify* notify, HWND window, IMFMediaEngine** engine);

}  // namespace platform::media
