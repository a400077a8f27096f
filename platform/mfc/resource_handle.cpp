/*
 * Keeps one process-wide module handle in an atomic, so threads can read or replace it without a
 * lock.
 */
#include "platform/mfc/resource_handle.h"

#include <atomic>

namespace {

std::atomic<HINSTANCE> g_resourceHandle{nullptr};

}  // namespace

HINSTANCE AfxGetResourceHandle() {
    HINSTANCE handle = g_resourceHandle.load();
    return handle ? handle : GetModuleHandleW(nullptr);
}

void AfxSetResourceHandle(HINSTANCE hInstResource) { g_resourceHandle.store(hInstResource); }
