// PlaybackPosition is where a presentation stands on the media clock (100-ns
// units). Playing, its real position moves on from where it started at the
// rate; the position itself follows the real position but waits at the
// hold, the time of the first frame not yet shown, so that the frame shown
// never lags the position by more than a frame, however slowly frames are
// decoded. When decoding catches up, so does the position: frames decoded
// late show at once until it is on time again, and playback leaves out
// frames up to a key frame the real position has passed (PlayStep). Its
// owner guards it, also while PlayStep makes a frame current without that
// guard (Presenting), so that a pause from another thread can wait for that
// frame and stand on it (PauseOnShownFrame).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "platform/media/internal/media_clock.h"

namespace platform::media {

class PlaybackPosition {
public:
    static constexpr int64_t kNoHold = std::numeric_limits<int64_t>::max();

    // Stands at position without a hold, playing or not as before.
    void Reset(int64_t position, int64_t now) {
        m_anchor = position;
        m_anchorClock = now;
        m_hold = kNoHold;
    }
    // The position does not move beyond the end.
    void SetEnd(int64_t end) { m_end = end; }
    int64_t End() const { return m_end; }

    // Moves on from where it stands.
    void Play(int64_t now) {
        Reset(At(now), now);
        m_playing = true;
    }
    // Stays where it stands.
    void Pause(int64_t now) {
        Reset(At(now), now);
        m_playing = false;
    }
    bool Playing() const { return m_playing; }

    void SetRate(double rate, int64_t now) {
        const int64_t hold = m_hold;
        Reset(At(now), now);
        m_hold = hold;
        m_rate = rate;
    }
    double Rate() const { return m_rate; }

    int64_t At(int64_t now) const { return m_playing ? std::max(m_anchor, std::min(RealAt(now), m_hold)) : m_anchor; }
    int64_t RealAt(int64_t now) const {
        return m_playing ? PositionOnClock(m_anchor, m_anchorClock, now, m_rate, m_end) : m_anchor;
    }
    // The position waits at limit from now on.
    void HoldAt(int64_t limit) { m_hold = limit; }

    // A frame is being made current for this position.
    void SetPresenting(bool presenting) { m_presenting = presenting; }
    bool Presenting() const { return m_presenting; }

    // How long decoding a frame takes on the clock, as playback measures it:
    // the median of the last kDecodeTimes decodes, so that one that the
    // system held up does not count; 0 until there are that many.
    void NoteDecode(int64_t duration) {
        m_decodeTimes[m_decodes++ % kDecodeTimes] = duration;
    }
    int64_t DecodeTime() const {
        if (m_decodes < kDecodeTimes)
            return 0;
        std::array<int64_t, kDecodeTimes> sorted = m_decodeTimes;
        std::nth_element(sorted.begin(), sorted.begin() + kDecodeTimes / 2, sorted.end());
        return sorted[kDecodeTimes / 2];
    }

    // The clock's time at which the real position reaches position.
    int64_t ClockTimeOf(int64_t position) const {
        return ClockTimeOfPosition(m_anchor, m_anchorClock, position, m_rate);
    }

private:
    int64_t m_anchor = 0;  // the real position at m_anchorClock
    int64_t m_anchorClock = 0;
    int64_t m_hold = kNoHold;
    int64_t m_end = std::numeric_limits<int64_t>::max();
    double m_rate = 1.0;
    bool m_playing = false;
    bool m_presenting = false;
    static constexpr size_t kDecodeTimes = 5;
    std::array<int64_t, kDecodeTimes> m_decodeTimes{};  // clock units, the latest at (m_decodes - 1) % kDecodeTimes
    size_t m_decodes = 0;
};

}  // namespace platform::media
