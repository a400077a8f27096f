// When the frames of an AVI show. AVI keeps no presentation times: each
// chunk of the stream holds a slot of one frame interval (an empty chunk too:
// a frame the recorder dropped, where the frame before stays), and a decoder
// that stores frames out of order gives each frame out as many slots after
// its own as it holds frames back (has_b_frames). The slot a frame came out
// at is that of the chunk whose decoding gave it out.
//
// MPEG-4 Part 2 with packed B-frames (mpeg4_chunks.h) differs twice. Its
// decoder gives out one frame for each chunk with data, so that each empty
// chunk, wherever it stands, has every later frame come out a slot later:
// the encoder held a frame back with nothing to write (the frame follows,
// packed behind a later one), and dropped none. And its decoder keeps the
// packed B-frame for the next chunk, which a draining decoder never decodes.
//
// A decoder that drains (at the file's end, or before a jump) gives out the
// frames it holds where the chunks after the last it was sent would have had
// it give them out: after the B-frames among them (in a chunk the file's end
// cut short, or read ahead, not decoded), and after the packed one it keeps.
// Slots are the stream's own time stamps of its chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::media {

// The most frames in a row an encoder holds back (FFmpeg's encoders take no
// more): a longer run of empty chunks is a gap in the recording.
constexpr int64_t kMostHeldBackFrames = 16;

class AviSlots {
public:
    enum class Stream { Other, Mpeg4, Mpeg4Packed };

    // On opening: the stream's kind; no empty chunks yet.
    void SetStream(Stream stream);
    Stream Kind() const { return m_stream; }
    // count empty chunks from slot first on, in the file's order.
    void AddEmptyChunks(int64_t first, int64_t count);
    // Decoding starts anew (a seek): the decoder holds nothing.
    void Restart();
    // A chunk the decoder was sent: its slot and bytes.
    void Sent(int64_t slot, const uint8_t* data, size_t size);
    // A chunk after the last one sent that the decoder does not get: cut
    // short by the file's end, or read ahead as it drains.
    void Passed(int64_t slot, const uint8_t* data, size_t size);
    // Whether the chunks passed tell where the frames a draining decoder
    // holds come out: no more need be read.
    bool DrainPlaced() const { return m_drainSlot.has_value(); }

    // The slot of a frame that came out at slot, from a decoder that holds
    // delay frames back.
    int64_t Shown(int64_t slot, int delay) const;
    // The slot of the next frame a draining decoder gives out; none before
    // a chunk was sent.
    std::optional<int64_t> NextDrained(int delay);
    // Where the last frame ends, once every chunk to the file's end was sent
    // or passed; none before a chunk was sent.
    std::optional<int64_t> End(int delay) const;
    // The empty chunks after the first one with data, before the next: how
    // far a key frame shows before its own chunk, at the file's start.
    int64_t HeldAtStart(int64_t firstSlot) const;

private:
    // Empty chunks before slot that held a frame back.
    int64_t HeldBefore(int64_t slot) const;
    // Has the decoder take the chunk; false when it decodes no reference frame from it.
    bool DecodesReference(const uint8_t* data, size_t size);
    // Where the frames held come out when no chunk passed tells.
    int64_t DrainSlot() const;

    Stream m_stream = Stream::Other;
    // Packed: the empty chunks that held a frame back, in order; no more
    // than an encoder holds back.
    std::vector<int64_t> m_heldSlots;
    std::optional<int64_t> m_lastSent;
    std::optional<int64_t> m_lastSlot;  // the last chunk sent or passed
    int m_references = 0;          // reference frames decoded since the start, up to two
    bool m_kept = false;           // the decoder keeps a packed B-frame
    bool m_packedPending = false;  // the last chunk packed a B-frame for the next to show
    std::optional<int64_t> m_drainSlot;  // where the held frames come out, by a chunk passed
    int64_t m_drained = 0;  // frames given out while draining
};

}  // namespace platform::media
