// Reading an AVI's video chunks on opening, for its slots (avi_slots.h):
// the stream's first chunks, and the chunks around each run of empty ones.
// A context of its own does the reading, not the decoder's.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/media/internal/avi_slots.h"

struct AVFormatContext;
struct AVPacket;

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

}  // namespace platform::media
