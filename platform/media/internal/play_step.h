// One step of playback on a player's worker thread: shows the frame ahead
// when it is due, decodes one frame when none is ahead, leaves out frames up
// to a key frame when playback runs a key-frame interval behind real time,
// or waits for the next frame's time. Each step decodes or converts
// at most one frame, so requests (pause, seek, close) wait no longer than
// that; decoding and converting run without the owner's lock.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/media/internal/frame_timeline.h"
#include "platform/media/internal/media_clock.h"
#include "platform/media/internal/playback_position.h"

namespace platform::media {

enum class PlayStepResult {
    Presented,  // a new current frame
    Decoded,    // a frame decoded ahead
    Waited,     // the clock was waited for (a request may have come)
    Ended,      // the position reached the end after the last frame
};

// lock holds the owner's mutex, which guards position; timeline is the
// worker's alone. presented runs with the lock held after a new frame became
// current (the owner publishes it there); wake is notified then.
PlayStepResult PlayStep(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, MediaClock& clock,
                        FrameTimeline& timeline, PlaybackPosition& position, const std::function<void()>& presented);

// Pauses playback at once, from any thread, lock held: waits on wake while
// PlayStep makes a frame current, then the position stands still at the time
// of the frame shown (shown: what the owner published, with a VideoFrame
// frame; before a first frame, where the position stands). After it playback
// shows no further frame, and the position is that frame's. Nothing happens
// unless the position is playing.
template <class Shown>
void PauseOnShownFrame(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, MediaClock& clock,
                       PlaybackPosition& position, const std::optional<Shown>& shown) {
    if (!position.Playing())
        return;
    // The frame in progress is shown within one conversion; no frame after
    // it starts while the position stands still.
    wake.wait(lock, [&] { return !position.Presenting(); });
    const int64_t now = clock.Now();
    position.Pause(now);
    if (shown && shown->frame.pixels)
        position.Reset(shown->frame.time, now);
}

// A player with nothing to do, lock held: lets its decoder go while a
// reader of large frames waits for the memory; else waits for a request,
// looking again for such a reader while it holds a decoder.
void StandIdle(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, FrameTimeline* timeline);

// Where the position of a presentation of timeline may run to: the time of
// the first frame not yet shown (the frame ahead's, or one frame interval
// after the current frame's where the frame ahead comes later, after frames
// left out; none after the last).
int64_t PlaybackHold(const FrameTimeline& timeline);

}  // namespace platform::media
