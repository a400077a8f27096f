// Registers the media layer when the program starts: the Media Engine's class
// factory with COM, and mfplat, mfreadwrite and mf as system libraries whose
// functions code looks up at run time.
#include "platform/media/internal/media_engine_factory.h"
#include "platform/media/mfapi.h"
#include "platform/media/mfidl.h"
#include "platform/media/mfmediaengine.h"
#include "platform/media/mfreadwrite.h"
#include "platform/win32/module.h"

namespace {

// FARPROC is one generic function pointer type, so the signature is lost here: whoever looks a
// function up must cast the pointer back to its exact type before calling it.
template <class Function>
FARPROC Export(Function* function) {
    return reinterpret_cast<FARPROC>(function);
}

// The lambda runs as this constant is initialised at program start; the bool only gives it
// something to initialise. No other file can name the constant, so a linker taking this object
// from a static library needs another reason to keep it.
const bool g_registered = [] {
    platform::RegisterComClass(CLSID_MFMediaEngineClassFactory, &platform::media::CreateMediaEngineClassFactory);
    // Each string must equal the name a caller asks for at run time: a misspelt one still
    // compiles, and only the lookup fails. A function that callers are to find by name needs an
    // entry here.
    platform::RegisterSystemLibrary("mfplat.dll", {
                                                      {"MFStartup", Export(&MFStartup)},
                                                      {"MFShutdown", Export(&MFShutdown)},
                                                      {"MFCreateAttributes", Export(&MFCreateAttributes)},
                                                      {"MFCreateMediaType", Export(&MFCreateMediaType)},
                                                      {"MFCreateSourceResolver", Export(&MFCreateSourceResolver)},
                                                      {"MFCreateSample", Export(&MFCreateSample)},
                                                      {"MFCreateMemoryBuffer", Export(&MFCreateMemoryBuffer)},
                                                  });
    platform::RegisterSystemLibrary("mfreadwrite.dll",
                                    {{"MFCreateSourceReaderFromURL", Export(&MFCreateSourceReaderFromURL)}});
    platform::RegisterSystemLibrary(
        "mf.dll", {
                      {"MFCreateMediaSession", Export(&MFCreateMediaSession)},
                      {"MFCreateTopology", Export(&MFCreateTopology)},
                      {"MFCreateTopologyNode", Export(&MFCreateTopologyNode)},
                      {"MFGetService", Export(&MFGetService)},
                      {"MFCreateVideoRendererActivate", Export(&MFCreateVideoRendererActivate)},
                  });
    return true;
}();

}  // namespace
