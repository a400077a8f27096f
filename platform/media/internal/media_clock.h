// MediaClock is the time base of playback. The steady clock of the system
// serves the program; tests plug in a clock they advance by hand, so that no
// test waits for playback in real time.
#pragma once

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
};

// The clock that players made from now on use: the given one, or the steady
// clock again for null.
void SetMediaClock(std::shared_ptr<MediaClock> clock);
std::shared_ptr<MediaClock> CurrentMediaClock();

}  // namespace platform::media
