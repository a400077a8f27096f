#include "foundation/FunctionTimings.h"

#include "foundation/Log.h"

#include <utility>

namespace {

// The program's timing table: no function is measured at present, so it is
// empty unless a test put one in its place.
std::span<const FunctionTiming> g_programTimings{};

// ticks × 10^6 / divisor, in 128 bits so that long totals cannot overflow.
INT64 Microseconds(INT64 ticks, __int128 divisor) {
    return static_cast<INT64>(static_cast<__int128>(ticks) * 1000000 / divisor);
}

}  // namespace

void DumpFunctionTimings() {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    DumpFunctionTimings(g_programTimings, frequency.QuadPart);
}

std::span<const FunctionTiming> SetProgramTimings(std::span<const FunctionTiming> entries) {
    return std::exchange(g_programTimings, entries);
}

void DumpFunctionTimings(std::span<const FunctionTiming> entries, INT64 frequency) {
    if (frequency <= 0)
        return;
    for (const FunctionTiming& entry : entries) {
        if (!entry.name || entry.calls <= 0)
            continue;
        LogMessage(CAT_PROFILER,
                   L"%hs was called %I64i times, mean execution time %I64i \u00B5s, min %I64i \u00B5s, "
                   L"max %I64i \u00B5s, total %f s",
                   entry.name, entry.calls, Microseconds(entry.total, static_cast<__int128>(frequency) * entry.calls),
                   Microseconds(entry.shortest, frequency), Microseconds(entry.longest, frequency),
                   static_cast<double>(entry.total) / static_cast<double>(frequency));
    }
}
