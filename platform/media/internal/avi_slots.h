// When the frames of an AVI show. AVI keeps no presentation times: each
// chunk of the stream holds a slot of one frame interval, an empty chunk
// too (a frame never recorded, or one an encoder held back with nothing to
// write yet). Slots are the stream's own time stamps of its chunks.
//
// Most streams (H.264, and MPEG-4 Part 2 from FFmpeg's encoder) stand in
// decoding order: a decoder that holds frames back (has_b_frames) gives each
// frame out as many slots after its own as it holds, at the chunk whose
// decoding gave it out, and an empty chunk is a frame never recorded.
//
// MPEG-4 Part 2 from Video for Windows codecs (DivX, libxvid; B-frames
// packed, or unpacked later) stands where the encoder wrote it: each chunk
// at the slot of the frame given to the encoder when it wrote it, which is
// that frame, a frame before it (a B-frame, whose reference was needed
// first) or, behind a queue of such, a reference a few frames back. Its
// bitstream tells each picture's slot instead (mpeg4_chunks.h): the chunks
// say which picture each decode gave out, each picture carries its time
// stamp, a reference shows at its chunk less the frames the encoder's queue
// held before it (the frames it held back with nothing to write, less the
// B-frames of the reference's own group, which the stream has after it),
// and a B-frame as many frames before its reference as their time stamps
// lie apart. Where time stamps lie further apart than a group can (forged),
// what the stream holds decides: a B-frame shows after the reference before
// it, in the order the stream has its group's B-frames. Counting skips the
// frames never recorded; where a stream stands is found on opening (the
// empty chunks, which of them held frames back, and where recordings joined
// end to end start: wherever the clock of their intra pictures does not go
// on).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/media/internal/mpeg4_chunks.h"

namespace platform::media {

class AviSlots {
public:
    enum class Stream {
        Other,         // frames shown by the chunk they came out at
        Mpeg4Ordered,  // MPEG-4 Part 2 in decoding order: likewise; drained frames by their time stamps
        Mpeg4AsCoded,  // MPEG-4 Part 2 where its encoder wrote it: each picture by its time stamp
    };

    // On opening: the stream's kind (packed: B-frames packed), its layer's
    // clock (from the codec's header, or none yet), and the container's
    // frame interval in seconds, numerator / denominator (0: unknown); no
    // empty chunks yet.
    void SetStream(Stream stream, bool packed = false, const Mpeg4Layer& layer = {},
                   int64_t intervalNumerator = 0, int64_t intervalDenominator = 1);
    Stream Kind() const { return m_stream; }
    // On opening (MPEG-4): the stream's first chunks, in order, each with
    // its slot. They declare its layer where the codec's header did not;
    // and a stream whose references stand fewer slots apart than the frames
    // of their groups (its B-frames after them) stands in decoding order,
    // whatever its user data says of packing.
    struct ChunkRead {
        int64_t slot = 0;
        std::vector<uint8_t> bytes;
    };
    void TakeFirstChunks(const std::vector<ChunkRead>& first);
    // Whether a chunk of size bytes starts with an intra picture, coded: a
    // key frame, by its picture's own type.
    bool StartsWithKeyFrame(const uint8_t* data, size_t size) const;
    // Whether the decoder makes a whole picture of a chunk (MPEG-4) whose
    // bytes the file's end cut short, sent next: it decodes the packed
    // picture it keeps from the chunk before in its place, or the chunk's
    // own first picture ends before the cut (another picture's start
    // follows it).
    bool DecodesWhole(const uint8_t* data, size_t size) const;
    // Ticks on the stream's clock from one frame to the next.
    int64_t TicksPerFrame() const;

    // On opening (Mpeg4AsCoded): count empty chunks from slot first on,
    // judged by the chunks read around them, in the file's order and each
    // with its slot: from a few before them to the first after. The encoder
    // held frames back there with nothing to write where the chunk after
    // starts a reference's group with more B-frames than its queue held
    // before; the others are frames never recorded. The judgements follow
    // the runs' order.
    void JudgeEmptyChunks(int64_t first, int64_t count, const std::vector<ChunkRead>& around);
    // Without judging (or in another kind): count frames never recorded.
    void AddEmptyChunks(int64_t first, int64_t count, int64_t held = 0);
    // The frames held back after the first chunk with data, before the
    // next: how far a key frame shows before its own chunk, at the file's start.
    int64_t HeldAtStart(int64_t firstSlot) const;

    // Decoding starts anew (a seek): the decoder holds nothing.
    void Restart();
    // A chunk the decoder was sent: its slot and bytes.
    void Sent(int64_t slot, const uint8_t* data, size_t size);
    // Other: a chunk after the last one sent that the decoder does not get:
    // cut short by the file's end, or read ahead as it drains.
    void Passed(int64_t slot, const uint8_t* data, size_t size);
    // Other: whether the chunks passed tell where the frames a draining
    // decoder holds come out: no more need be read.
    bool DrainPlaced() const;

    // The slot a frame shows at, from a decoder that holds delay frames
    // back: decodedAt is the slot of the chunk whose decoding made the frame
    // (the decoder carries the packet's stamp to the frame it starts), and
    // givenOutAt that of the chunk whose decoding gave it out (none as the
    // decoder drains). None before a chunk was sent.
    std::optional<int64_t> Shown(std::optional<int64_t> decodedAt, std::optional<int64_t> givenOutAt,
                                 int delay);
    // Where the last frame ends, once every chunk to the file's end was sent
    // (or, Other, passed); none before a chunk was sent.
    std::optional<int64_t> End(int delay) const;

private:
    // A picture of an MPEG-4 stream, as its chunk was read.
    struct Picture {
        bool reference = false;
        bool timed = false;
        int64_t time = 0;       // ticks, on the clock since the decoding started anew
        int64_t codedAt = 0;    // the slot of its chunk
        // A reference: the B-frames the encoder held before it (its group),
        // as many as its time stamp tells (-1 where the reference before it
        // is not known); those the stream has after it, all read once the
        // next reference of its recording was (the last of a recording
        // ends it with those its encoder never wrote). Group chooses.
        int64_t group = -1;
        int64_t bFramesAfter = 0;
        bool groupRead = false;
        // A B-frame: its references after and before it (the stream has
        // both before it), and how many B-frames of its group the stream
        // has before it.
        std::optional<uint64_t> later;
        std::optional<uint64_t> earlier;
        int64_t order = 0;
        bool givenOut = true;  // false: a B-frame the decoder had not two references for
    };
    // A run of empty chunks: the first held of them frames held back, the
    // others never recorded. A frame held and one never recorded beside it
    // leave the same chunks whichever came first; the held ones are taken
    // to come first.
    struct EmptyRun {
        int64_t first = 0;
        int64_t count = 0;
        int64_t held = 0;
    };
    // The stream's clock, as its decoder keeps it: a reference picture's
    // seconds count on from the reference before it, a B-frame's from the
    // one before that.
    struct Clock {
        int64_t timeBase = 0;      // seconds of the last reference picture
        int64_t lastTimeBase = 0;  // of the reference before it
        bool Time(const Mpeg4Vop& vop, const Mpeg4Layer& layer, int64_t& time);
    };

    // Reads a chunk's pictures into m_pictures: their numbers.
    std::vector<uint64_t> ReadPictures(int64_t slot, const Mpeg4Chunk& chunk);
    // The picture the decoder decodes from the chunk (its number), taking
    // the packed one it keeps; none when it decodes none.
    std::optional<uint64_t> Decode(const Mpeg4Chunk& chunk, size_t size,
                                   const std::vector<uint64_t>& pictures);
    std::optional<int64_t> SlotOf(uint64_t picture, int delay) const;
    // The B-frames of a reference's group: those the stream has after it
    // once all read; until then as many as its time stamp tells, where a
    // group holds that many, else those read so far.
    static int64_t Group(const Picture& reference);
    // Frames held back in the recording that starts at recording, before slot.
    int64_t HeldBefore(int64_t recording, int64_t slot) const;
    // The slot count frames before slot, past frames never recorded.
    int64_t StepBack(int64_t slot, int64_t count) const;
    // The slot count frames after slot, past frames never recorded.
    int64_t StepForward(int64_t slot, int64_t count) const;
    // The runs of empty chunks that start before slot.
    size_t RunsBefore(int64_t slot) const;
    int64_t RecordingAt(int64_t slot) const;
    void AddRecording(int64_t slot);
    // Whole frames from one time on the clock to another.
    int64_t FramesBetween(int64_t earlier, int64_t later) const;
    void Forget();  // lets the oldest pictures go

    // Other: a frame that came out at slot.
    int64_t ShownAt(int64_t slot, int delay) const { return slot - delay; }
    int64_t DrainSlot() const;
    std::optional<int64_t> NextDrained(int delay);

    Stream m_stream = Stream::Other;
    bool m_packed = false;
    Mpeg4Layer m_layer;
    int64_t m_intervalNumerator = 0;  // the container's frame interval, seconds
    int64_t m_intervalDenominator = 1;
    std::vector<EmptyRun> m_empty;  // in the order of their first slot
    // The frames held back before each run of m_empty, in its order, and in
    // all; made again when first needed after a run was added.
    mutable std::vector<int64_t> m_heldSums;
    std::vector<int64_t> m_recordings;    // slots where recordings joined to the first start, in order

    // Decoding since the last Restart.
    std::optional<int64_t> m_lastSent;
    std::optional<int64_t> m_lastSlot;  // the last chunk sent or passed
    // MPEG-4
    Clock m_clock;
    int m_references = 0;  // reference pictures decoded since the start, up to two
    uint64_t m_nextPicture = 0;
    std::map<uint64_t, Picture> m_pictures;  // the recent pictures read, by number
    std::optional<uint64_t> m_lastReference;
    std::optional<uint64_t> m_referenceBefore;  // the reference before m_lastReference
    std::optional<uint64_t> m_kept;              // the packed picture the decoder keeps
    std::map<int64_t, uint64_t> m_decodedAt;     // the recent pictures decoded, by the slot that decoded them
    std::optional<int64_t> m_lastShown;          // the last frame's slot
    // Other
    std::optional<int64_t> m_drainSlot;  // where the held frames come out, by a chunk passed
    int64_t m_drained = 0;  // frames given out while draining
};

}  // namespace platform::media
