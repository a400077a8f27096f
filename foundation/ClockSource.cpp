/*
 * Wraps the system's clock calls, with the precise time reached through a function pointer looked
 * up at run time. AcquirePreciseTime loads the module and publishes the pointer, ReadPreciseTime
 * uses it while it is set, and ReleasePreciseTime, also run by the destructor, takes both back.
 * The other readings need no preparation.
 */
#include "foundation/ClockSource.h"

CSystemClockSource::~CSystemClockSource() { ReleasePreciseTime(); }

bool CSystemClockSource::AcquirePreciseTime() {
    if (m_preciseTime.load() != nullptr)
        return true;
    m_kernel32 = LoadLibraryW(L"kernel32.dll");
    if (m_kernel32 == nullptr)
        return false;
    auto function =
        reinterpret_cast<PreciseTimeFunction>(GetProcAddress(m_kernel32, "GetSystemTimePreciseAsFileTime"));
    if (function == nullptr) {
        FreeLibrary(m_kernel32);
        m_kernel32 = nullptr;
        return false;
    }
    m_preciseTime.store(function);
    return true;
}

void CSystemClockSource::ReleasePreciseTime() {
    // The pointer is cleared before the module is let go, so that later readers take the fallback.
    m_preciseTime.store(nullptr);
    if (m_kernel32 != nullptr) {
        FreeLibrary(m_kernel32);
        m_kernel32 = nullptr;
    }
}

ULONGLONG CSystemClockSource::ReadPreciseTime() {
    FILETIME now{};
    // The pointer is loaded once into a local, so the test and the call see the same value even
    // when a release comes between them.
    if (PreciseTimeFunction function = m_preciseTime.load())
        function(&now);
    else
        GetSystemTimeAsFileTime(&now);
    return platform::FileTimeTicks(now);
}

LONGLONG CSystemClockSource::ReadCounterFrequency() {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

LONGLONG CSystemClockSource::ReadCounter() {
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

ULONGLONG CSystemClockSource::ReadSystemTime() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return platform::FileTimeTicks(now);
}

bool CSystemClockSource::ReadTimeAdjustment(DWORD& adjustment, bool& disabled) {
    DWORD increment = 0;
    BOOL adjustmentDisabled = FALSE;
    if (!GetSystemTimeAdjustment(&adjustment, &increment, &adjustmentDisabled))
        return false;
    disabled = adjustmentDisabled != FALSE;
    return true;
}
