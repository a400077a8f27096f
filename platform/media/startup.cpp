// MFStartup and MFShutdown: counted; FFmpeg needs no start-up of its own.
#include <atomic>

#include "platform/media/mfapi.h"

namespace {
std::atomic<int> g_startups{0};
}

HRESULT MFStartup(ULONG Version, DWORD) {
    if (Version != MF_VERSION)
        return MF_E_BAD_STARTUP_VERSION;
    ++g_startups;
    return S_OK;
}

HRESULT MFShutdown() {
    int count = g_startups.load();
    while (count > 0 && !g_startups.compare_exchange_weak(count, count - 1)) {
    }
    return S_OK;
}
