/*
 * Reads the time through a replaceable function pointer; release store and acquire load let
 * readers see whatever the installing thread prepared for the source beforehand.
 */
#include "platform/win32/programclock.h"

#include "platform/win32/systemtime.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<ProgramClockSource> g_source{nullptr};

}  // namespace

std::int64_t ProgramClockNs() {
    ProgramClockSource source = g_source.load(std::memory_order_acquire);
    return source != nullptr ? source() : SystemTimeNs();
}

void SetProgramClockSource(ProgramClockSource source) { g_source.store(source, std::memory_order_release); }

}  // namespace platform
