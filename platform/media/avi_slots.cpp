#include "platform/media/internal/avi_slots.h"

#include <algorithm>

#include "platform/media/internal/mpeg4_chunks.h"
#include "platform/media/internal/saturating.h"

namespace platform::media {

void AviSlots::SetStream(Stream stream) {
    m_stream = stream;
    m_heldSlots.clear();
    Restart();
}

// A run longer than an encoder holds back is frames the recorder dropped,
// and so are empty chunks beyond as many.
void AviSlots::AddEmptyChunks(int64_t first, int64_t count) {
    if (m_stream != Stream::Mpeg4Packed || count <= 0 || count > kMostHeldBackFrames)
        return;
    for (int64_t i = 0; i < count && static_cast<int64_t>(m_heldSlots.size()) < kMostHeldBackFrames; ++i)
        m_heldSlots.push_back(SaturatingAdd(first, i));
}

void AviSlots::Restart() {
    m_lastSent.reset();
    m_lastSlot.reset();
    m_references = 0;
    m_kept = false;
    m_packedPending = false;
    m_drainSlot.reset();
    m_drained = 0;
}

bool AviSlots::DecodesReference(const uint8_t* data, size_t size) {
    if (m_stream == Stream::Other)
        return true;  // its frames held come out with the next chunk
    PackedChunk packed;
    if (m_stream == Stream::Mpeg4Packed)
        packed = TakePackedChunk(data, size, m_kept);
    const Mpeg4Picture picture = packed.decodesKept ? Mpeg4Picture::Bidirectional : FirstPicture(data, size);
    // A B-frame decodes from the two references on either side of it.
    const bool decoded =
        picture == Mpeg4Picture::Reference || (picture == Mpeg4Picture::Bidirectional && m_references >= 2);
    if (picture == Mpeg4Picture::Reference)
        m_references = std::min(m_references + 1, 2);
    m_kept = packed.keeps && decoded;
    m_packedPending = packed.keeps;
    return picture == Mpeg4Picture::Reference;
}

void AviSlots::Sent(int64_t slot, const uint8_t* data, size_t size) {
    m_lastSent = slot;
    m_lastSlot = slot;
    m_drainSlot.reset();
    m_drained = 0;
    DecodesReference(data, size);
}

void AviSlots::Passed(int64_t slot, const uint8_t* data, size_t size) {
    if (m_drainSlot || !m_lastSent)
        return;
    m_lastSlot = std::max(*m_lastSlot, slot);
    // The frames held come out as the next reference frame is decoded.
    if (DecodesReference(data, size))
        m_drainSlot = slot;
}

int64_t AviSlots::HeldBefore(int64_t slot) const {
    return std::lower_bound(m_heldSlots.begin(), m_heldSlots.end(), slot) - m_heldSlots.begin();
}

int64_t AviSlots::Shown(int64_t slot, int delay) const {
    return SaturatingSubtract(slot, SaturatingAdd(delay, HeldBefore(slot)));
}

// After the last chunk, and after the chunk the packed B-frame it kept would
// have come out at.
int64_t AviSlots::DrainSlot() const {
    if (m_drainSlot)
        return *m_drainSlot;
    return SaturatingAdd(*m_lastSlot, m_packedPending ? 2 : 1);
}

std::optional<int64_t> AviSlots::NextDrained(int delay) {
    if (!m_lastSent)
        return std::nullopt;
    return Shown(SaturatingAdd(DrainSlot(), m_drained++), delay);
}

std::optional<int64_t> AviSlots::End(int delay) const {
    if (!m_lastSent)
        return std::nullopt;
    // The last frame: the last one held, or without frames held back the last chunk's.
    const int64_t last = delay > 0 ? SaturatingAdd(DrainSlot(), delay - 1) : *m_lastSent;
    return SaturatingAdd(Shown(last, delay), 1);
}

int64_t AviSlots::HeldAtStart(int64_t firstSlot) const {
    int64_t held = 0;
    while (std::binary_search(m_heldSlots.begin(), m_heldSlots.end(), SaturatingAdd(firstSlot, held + 1)))
        ++held;
    return held;
}

}  // namespace platform::media
