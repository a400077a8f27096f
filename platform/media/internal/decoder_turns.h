// DecoderTurns keeps a player's decoder and a source reader's decoder of
// large frames from being open at once, the player's first: each holds its
// pictures and threads (about 200 MB at 4096 x 4096), which the process
// cannot afford twice, and a reader (the thumbnails of a video row) can wait
// where playback cannot. A player's decoder, as it opens, stops every
// reader's decoder and waits until each has let go of its memory; a reader's
// decoder is refused while a player's is open (its owner tries again later)
// and tells the players that a reader waits, so that an idle player lets its
// decoder go. Smaller frames take no turns. Any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace platform::media {

// Frames of this many pixels and more take turns: 1280 x 720 and larger,
// whose decoders hold tens of megabytes and more.
constexpr int64_t kTurnFramePixels = int64_t{1280} * 720;
// Whether decoders of frames of width x height pixels take turns; a size not
// known (a container's header without one) counts as large.
constexpr bool TakesTurns(int width, int height) {
    return width <= 0 || height <= 0 || int64_t{width} * height >= kTurnFramePixels;
}

// A reader's decoder as the turns see it: Preempt stops what it does, frees
// its memory and returns once that is done. Its owner makes Preempt safe to
// call at any time until it unregisters.
class PreemptibleDecoder {
public:
    virtual void Preempt() = 0;

protected:
    ~PreemptibleDecoder() = default;
};

// A player's decoder opens: stops every reader's decoder first.
void TakePlaybackTurn();
void EndPlaybackTurn();
// A reader's decoder opens: false (and a reader counts as waiting for a
// while) when a player's decoder is open.
bool TakeReaderTurn(const std::shared_ptr<PreemptibleDecoder>& reader);
void EndReaderTurn(const PreemptibleDecoder* reader);
// A reader was refused lately: a player that stands idle lets its decoder go.
bool ReaderWaits();
// How often a player standing idle with a decoder asks ReaderWaits.
constexpr std::chrono::milliseconds kIdlePlayerLook{250};

}  // namespace platform::media
