#include "platform/media/internal/play_step.h"

#include <algorithm>

#include "platform/media/internal/decoder_turns.h"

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

void StandIdle(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, FrameTimeline* timeline) {
    if (timeline && !timeline->Suspended() && ReaderWaits()) {
        lock.unlock();
        timeline->Suspend();
        lock.lock();
    } else if (timeline && !timeline->Suspended()) {
        wake.wait_for(lock, kIdlePlayerLook);
    } else {
        wake.wait(lock);
    }
}

int64_t PlaybackHold(const FrameTimeline& timeline) {
    const std::optional<int64_t> ahead = timeline.AheadTime();
    if (!ahead && timeline.Ended())
        return PlaybackPosition::kNoHold;
    // The frame after the current one; a frame ahead beyond it comes after
    // frames left out, which the position does not run through.
    const int64_t next = timeline.Current().time + timeline.FrameInterval();
    return ahead ? std::min(*ahead, next) : next;
}

PlayStepResult PlayStep(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, MediaClock& clock,
                        FrameTimeline& timeline, PlaybackPosition& position, const std::function<void()>& presented) {
    const int64_t now = clock.Now();
    const std::optional<int64_t> ahead = timeline.AheadTime();
    if (ahead && *ahead <= position.RealAt(now)) {
        position.SetPresenting(true);
        Unlocked(lock, [&] { return timeline.PresentAhead(); });
        position.HoldAt(PlaybackHold(timeline));
        presented();
        position.SetPresenting(false);
        wake.notify_all();  // a pause waiting for this frame
        return PlayStepResult::Presented;
    }
    if (!ahead && !timeline.Ended()) {
        // Decodes without the lock and tells the clock how many frames; a
        // frame decoded on from the one before tells how long a frame takes
        // (a key frame after a seek, or a decoder opened again, takes more).
        auto decode = [&](auto&& step, bool measured) {
            const int64_t started = clock.Now();
            Unlocked(lock, [&] {
                const uint64_t before = timeline.Decoder().DecodedFrames();
                const HRESULT hr = step();
                clock.FramesDecoded(timeline.Decoder().DecodedFrames() - before);
                return hr;
            });
            if (measured)
                position.NoteDecode(clock.Now() - started);
            position.HoldAt(PlaybackHold(timeline));
            return PlayStepResult::Decoded;
        };
        // A key-frame interval or more behind real time, by the time the
        // next frame is decoded: on from the key frame the real position
        // passes by then, which shows when it is due.
        const int64_t real = position.RealAt(now);
        const int64_t behind = real - position.At(now);
        const int64_t decodeTime = position.DecodeTime();
        std::optional<KeyFrame> key = timeline.KeyFrameToCatchUp(real + decodeTime, behind + decodeTime);
        if (!key && timeline.Drained())
            key = timeline.NextKeyFrame();  // decoded as the last before a jump
        if (key)
            return decode([&] { return timeline.JumpAhead(*key); }, false);
        // The last frame before such a jump starts no frame after it, which
        // the jump would throw away.
        const bool last = timeline.KeyFrameToCatchUp(real + 2 * decodeTime, behind + 2 * decodeTime).has_value();
        return decode([&] { return timeline.DecodeAhead(last); }, !timeline.Suspended());
    }
    const int64_t end = position.End();
    if (!ahead && position.At(now) >= end)
        return PlayStepResult::Ended;
    clock.WaitUntil(lock, wake, position.ClockTimeOf(std::min(end, ahead.value_or(end))));
    return PlayStepResult::Waited;
}

}  // namespace platform::media
