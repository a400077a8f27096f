#include "platform/media/internal/play_step.h"

#include <algorithm>

namespace platform::media {

namespace {

// Runs step without the lock; it touches only the worker's timeline.
template <class Step>
HRESULT Unlocked(std::unique_lock<std::mutex>& lock, Step&& step) {
    lock.unlock();
    const HRESULT hr = step();
    lock.lock();
    return hr;
}

}  // namespace

int64_t PlaybackHold(const FrameTimeline& timeline) {
    if (const std::optional<int64_t> ahead = timeline.AheadTime())
        return *ahead;
    return timeline.Ended() ? PlaybackPosition::kNoHold : timeline.DecodedUpTo() + timeline.FrameInterval();
}

PlayStepResult PlayStep(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, MediaClock& clock,
                        FrameTimeline& timeline, PlaybackPosition& position, const std::function<void()>& presented) {
    const int64_t now = clock.Now();
    const std::optional<int64_t> ahead = timeline.AheadTime();
    if (ahead && *ahead <= position.At(now)) {
        Unlocked(lock, [&] { return timeline.PresentAhead(); });
        position.HoldAt(PlaybackHold(timeline));
        presented();
        return PlayStepResult::Presented;
    }
    if (!ahead && !timeline.Ended()) {
        // Decodes without the lock, and tells the clock how many frames.
        auto decode = [&](auto&& step) {
            return Unlocked(lock, [&] {
                const uint64_t before = timeline.Decoder().DecodedFrames();
                const HRESULT hr = step();
                clock.FramesDecoded(timeline.Decoder().DecodedFrames() - before);
                return hr;
            });
        };
        // Too late for the rest of this key-frame interval: on from the key
        // frame the real position has passed.
        if (const std::optional<int64_t> key = timeline.KeyFrameToCatchUp(position.RealAt(now))) {
            decode([&] { return timeline.SeekTo(*key); });
            position.HoldAt(PlaybackHold(timeline));
            presented();
            return PlayStepResult::Presented;
        }
        decode([&] { return timeline.DecodeAhead(); });
        position.HoldAt(PlaybackHold(timeline));
        return PlayStepResult::Decoded;
    }
    const int64_t end = position.End();
    if (!ahead && position.At(now) >= end)
        return PlayStepResult::Ended;
    clock.WaitUntil(lock, wake, position.ClockTimeOf(std::min(end, ahead.value_or(end))));
    return PlayStepResult::Waited;
}

}  // namespace platform::media
