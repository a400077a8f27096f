/*
 * Hands out one shared clock counting in 100-ns units, a steady one made on first request unless
 * another was set.
 */
#include "platform/media/internal/media_clock.h"

#include <chrono>

namespace platform::media {
namespace {

class SteadyClock final : public MediaClock {
public:
    int64_t Now() override {
        // The division drops the remainder: 1,250 ns counts as 12.
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                   .count() /
               100;
    }
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, int64_t deadline) override {
        const int64_t left = deadline - Now();
        // A notify or spurious wake ends the wait early, so returning does not prove the deadline
        // was reached.
        if (left > 0)
            wake.wait_for(lock, std::chrono::nanoseconds(left * 100));
    }
};

std::mutex g_clockMutex;
std::shared_ptr<MediaClock> g_clock;

}  // namespace

void SetMediaClock(std::shared_ptr<MediaClock> clock) {
    std::lock_guard lock(g_clockMutex);
    // Holders of the earlier clock keep it; null makes the next CurrentMediaClock create a
    // SteadyClock.
    g_clock = std::move(clock);
}

std::shared_ptr<MediaClock> CurrentMediaClock() {
    std::lock_guard lock(g_clockMutex);
    if (!g_clock)
        g_clock = std::make_shared<SteadyClock>();
    return g_clock;
}

}  // namespace platform::media
