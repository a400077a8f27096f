#include "platform/media/internal/owed_frames.h"

#include <cstddef>

namespace platform::media {

namespace {

// H.264 and HEVC decoders hold back at most 16 pictures: a drain loses no
// more than the newest few frames. Older stamps go (a frame the decoder
// never gives, as a damaged packet's, would stay for ever).
constexpr size_t kMostOwed = 64;

}  // namespace

void OwedFrames::Restart() { *this = OwedFrames(); }

void OwedFrames::Sent(std::optional<int64_t> stamp) {
    if (!stamp)
        return;
    if (!m_start)
        m_start = stamp;
    // Once more, the packets are those sent before. Once the decoder gave
    // out a frame, those it decodes after are whole and the drain gives them.
    if (m_again || m_lastGiven || *stamp < *m_start)
        return;
    m_owed.insert(*stamp);
    if (m_owed.size() > kMostOwed)
        m_owed.erase(m_owed.begin());
}

bool OwedFrames::Take(std::optional<int64_t> stamp) {
    if (!stamp)
        return !m_again;
    const bool owed = m_owed.erase(*stamp) > 0;
    if (m_again && (!owed || (m_lastGiven && *stamp <= *m_lastGiven)))
        return false;
    m_gaveAgain = m_gaveAgain || m_again;
    m_lastGiven = stamp;
    return true;
}

std::optional<int64_t> OwedFrames::DecodeAgainBefore() const {
    if (m_owed.empty() || (m_again && !m_gaveAgain))
        return std::nullopt;
    // Only frames after the last one given could be given out once more.
    if (m_lastGiven && *m_owed.rbegin() <= *m_lastGiven)
        return std::nullopt;
    return m_start;
}

void OwedFrames::DecodeAgain(const OwedFrames& before) {
    m_owed = before.m_owed;
    m_lastGiven = before.m_lastGiven;
    m_start.reset();
    m_again = true;
    m_gaveAgain = false;
}

}  // namespace platform::media
