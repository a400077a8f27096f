// Puts another class in the place of the Media Engine's class factory while
// it lives, so that a test hands the program an engine that fails or answers
// as the test chooses; the layer's own factory is registered again after.
#pragma once

#include "platform/media/internal/media_engine_factory.h"
#include "platform/media/mfmediaengine.h"
#include "platform/shell/objbase.h"

namespace media_test {

class MediaEngineFactoryScope {
public:
    explicit MediaEngineFactoryScope(platform::ComClassFactory create) {
        platform::RegisterComClass(CLSID_MFMediaEngineClassFactory, create);
    }
    ~MediaEngineFactoryScope() {
        platform::RegisterComClass(CLSID_MFMediaEngineClassFactory, &platform::media::CreateMediaEngineClassFactory);
    }
    MediaEngineFactoryScope(const MediaEngineFactoryScope&) = delete;
    MediaEngineFactoryScope& operator=(const MediaEngineFactoryScope&) = delete;
};

}  // namespace media_test
