// Reading an AVI's video chunks on opening, for its slots (avi_slots.h):
// the stream's first chunks, the chunks around each run of empty ones, and
// the start of each chunk its index marks as a key frame. A context of its
// own does the reading, not the decoder's.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/media/internal/avi_slots.h"

struct AVFormatContext;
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

// The index's key frames as the chunks' own pictures tell them (MPEG-4):
// a muxer marks what its parser took for one, a placeholder of an intra
// picture after a packed pair, or a B-frame an unpacking moved into such a
// placeholder's chunk. Each entry of marked's index (the decoder's stream)
// that the stream's index in context marks as a key frame keeps its mark
// only where its chunk starts with an intra picture. Stops early, leaving
// the rest marked, once the context's interrupt stops its reads.
void JudgeKeyFrames(AVFormatContext& context, int stream, AVStream& marked, AviSlots& slots);

}  // namespace platform::media
