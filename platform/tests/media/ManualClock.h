// A media clock that moves only when the test advances it, so that playback
// reaches its frames and its end without waiting in real time.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/media/internal/media_clock.h"

namespace media_test {

class ManualClock final : public platform::media::MediaClock {
public:
    int64_t Now() override { return m_now.load(); }
    // Looks again shortly: the test's Advance does not know the waiter.
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, int64_t deadline) override {
        if (Now() < deadline)
            wake.wait_for(lock, std::chrono::milliseconds(1));
    }
    void Advance(int64_t ticks) { m_now += ticks; }

private:
    std::atomic<int64_t> m_now{1000000000};
};

// Whether done() comes true within 20 s, asked every millisecond: for what
// a player's thread reaches by itself once the test moved the clock (the
// position waits for the frames its thread decodes).
template <class Done>
bool Eventually(Done done) {
    for (int i = 0; i < 20000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Plugs the clock into players made while it lives.
class ClockScope {
public:
    explicit ClockScope(std::shared_ptr<platform::media::MediaClock> clock) { platform::media::SetMediaClock(clock); }
    ~ClockScope() { platform::media::SetMediaClock(nullptr); }
};

}  // namespace media_test
