// MediaClock is the time base of playback. The steady clock of the system
// serves the program; tests plug in a clock they advance by hand, so that no
// test waits for playback in real time.
#pragma once

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace platform::media {

class MediaClock {
public:
    virtual ~MediaClock() = default;
    // 100-ns units from an arbitrary origin.
    virtual int64_t Now() = 0;
    // Waits on wake (the caller holds lock) until it is notified, or at most
    // until the clock reaches deadline; it may return early.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, int64_t deadline) = 0;
    // Playback decoded count frames in one step. The system's clock has no
    // use for it; a test's clock moves on by what a slow decoder would take.
    virtual void FramesDecoded(uint64_t count) { (void)count; }
};

// A running presentation's position: from anchorPosition, reached at the
// clock's anchorClock, moved at rate and held at end (all 100-ns units).
inline int64_t PositionOnClock(int64_t anchorPosition, int64_t anchorClock, int64_t now, double rate, int64_t end) {
    const auto moved = static_cast<int64_t>(std::llround(static_cast<double>(now - anchorClock) * rate));
    return std::min(end, anchorPosition + moved);
}

// The clock's time at which that presentation reaches position; a rate near
// 0 counts as a slow one, so that the wait stays finite.
inline int64_t ClockTimeOfPosition(int64_t anchorPosition, int64_t anchorClock, int64_t position, double rate) {
    const double ticks = static_cast<double>(position - anchorPosition) / std::max(rate, 1e-3);
    return anchorClock + static_cast<int64_t>(std::ceil(std::min(ticks, 1e15)));
}

// The clock that players made from now on use: the given one, or the steady
// clock again for null.
void SetMediaClock(std::shared_ptr<MediaClock> clock);
std::shared_ptr<MediaClock> CurrentMediaClock();

}  // namespace platform::media
