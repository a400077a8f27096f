#include "tests/support/HeapPeak.h"

#include <atomic>
#include <cstdint>

// The sanitizer allocator's interface; weak, so that a build without a
// sanitizer links and finds them missing.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*)) __attribute__((weak));
std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
}

namespace test {

namespace {

std::atomic<bool> g_measuring{false};
std::atomic<std::size_t> g_start{0};
std::atomic<std::size_t> g_peak{0};

void OnMalloc(const volatile void*, std::size_t) {
    if (!g_measuring.load(std::memory_order_relaxed))
        return;
    const std::size_t now = __sanitizer_get_current_allocated_bytes();
    std::size_t peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void OnFree(const volatile void*) {}

// The hooks stay for the process (they cannot be removed); they count only
// while a HeapPeak lives.
bool InstallHooks() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks &&
                                  __sanitizer_get_current_allocated_bytes &&
                                  __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return installed;
}

}  // namespace

HeapPeak::HeapPeak() {
    if (!InstallHooks())
        return;
    const std::size_t now = __sanitizer_get_current_allocated_bytes();
    g_start.store(now);
    g_peak.store(now);
    g_measuring.store(true);
}

HeapPeak::~HeapPeak() { g_measuring.store(false); }

bool HeapPeak::Available() { return InstallHooks(); }

std::size_t HeapPeak::PeakBytes() const {
    const std::size_t start = g_start.load();
    const std::size_t peak = g_peak.load();
    return peak > start ? peak - start : 0;
}

}  // namespace test
