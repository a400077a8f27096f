/*
 * Measures the processor time of the thread that constructs it against an end fixed at that
 * moment, and counts on the steady clock where no thread time can be had.
 */
#include "import/ThreadTimeLimit.h"

#include "foundation/TimeUnits.h"
#include "platform/win32/systemtime.h"

namespace {

using HundredNs = std::chrono::duration<std::int64_t, std::ratio<1, kHundredNsPerSecond>>;

}  // namespace

ThreadTimeLimit::ThreadTimeLimit(std::chrono::milliseconds limit) {
    // GetCurrentThread gives a pseudo handle that means whichever thread uses it; the duplicate
    // names this thread from any other, and must exist before Used is first asked.
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &m_thread, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        m_thread = nullptr;
    m_start = Used();
    m_end = m_start + std::chrono::duration_cast<HundredNs>(limit).count();
}

ThreadTimeLimit::~ThreadTimeLimit() {
    if (m_thread != nullptr)
        CloseHandle(m_thread);
}

bool ThreadTimeLimit::Passed() const { return Used() >= m_end; }

std::chrono::nanoseconds ThreadTimeLimit::Spent() const { return HundredNs(Used() - m_start); }

std::int64_t ThreadTimeLimit::Used() const {
    FILETIME creation{}, exit{}, kernel{}, user{};
    if (m_thread != nullptr && GetThreadTimes(m_thread, &creation, &exit, &kernel, &user))
        return static_cast<std::int64_t>(platform::FileTimeTicks(kernel) + platform::FileTimeTicks(user));
    return std::chrono::duration_cast<HundredNs>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
