// Reading an AVI's video chunks, for its slots (avi_slots.h) and key
// frames: on opening the stream's first chunks and the chunks around each
// run of empty ones, and the start of a chunk its index marks as a key
// frame before a seek goes by the mark. A context of its own does the
// reading, not the decoder's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/media/internal/avi_slots.h"

struct AVFormatContext;
struct AVIndexEntry;
struct AVIOContext;
struct AVPacket;
struct AVStream;

namespace platform::media {

// The chunks read to tell how the stream stands, from its start: enough to
// hold its first group of pictures with B-frames (FFmpeg's encoders start a
// new group every 12 frames unless told otherwise).
constexpr size_t kFirstChunksRead = 32;

// A chunk of the stream as read: its slot and bytes.
AviSlots::ChunkRead ChunkOf(const AVPacket& packet);

// Judges each run of empty chunks between the chunks the stream's index
// lists (it lists none of an empty chunk), by the chunks read around it;
// where the slots need no judging, all are frames never recorded. Ends
// early, leaving the rest unjudged, once the context's interrupt stops its reads.
void JudgeEmptyChunks(AVFormatContext& context, int stream, AviSlots& slots);

// Moves the entries of the stream's index to where the chunks of their
// slots were read (placed: each chunk's slot, size and packet position,
// where its data starts), their marks kept.
void PlaceChunks(AVStream& stream, const std::vector<AVIndexEntry>& placed);

// The start of chunks read straight from the file, through a context of
// its own, to tell whether each starts with an intra picture (MPEG-4): an
// index marks as key frames what its muxer's parser took for one, also a
// placeholder of an intra picture after a packed pair, or a B-frame an
// unpacking moved into such a placeholder's chunk.
class ChunkStarts {
public:
    ChunkStarts() = default;
    ~ChunkStarts();
    ChunkStarts(const ChunkStarts&) = delete;
    ChunkStarts& operator=(const ChunkStarts&) = delete;

    // Opens the file context reads (its URL, protocols and interrupt
    // alike); false where it cannot.
    bool Open(const AVFormatContext& context);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    // Whether the chunk whose header lies at pos starts with an intra picture.
    bool StartsWithIntraPicture(int64_t pos, const AviSlots& slots);

private:
    AVIOContext* m_file = nullptr;
    std::vector<uint8_t> m_head;
};

}  // namespace platform::media
