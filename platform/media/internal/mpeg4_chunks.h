// What a chunk of an MPEG-4 Part 2 stream holds, read from its bytes as
// FFmpeg's decoder reads them, for telling when its frames show. Video for
// Windows knows no frames held back, so DivX and libxvid write B-frames
// "packed" into AVI: a B-frame stored behind the later frame it refers to,
// in that frame's chunk, and a placeholder (a picture not coded) in a chunk
// after. The decoder keeps the packed B-frame and decodes it with the next
// chunk, whatever that holds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::media {

// Whether the bytes (the codec's header, or a chunk that holds it) declare
// packed B-frames: DivX's user data ending in 'p', which libxvid writes too.
// The decoder keeps B-frames only then.
bool DeclaresPackedBFrames(const uint8_t* data, size_t size);

// The first picture of a chunk.
enum class Mpeg4Picture {
    None,           // no picture start code
    Reference,      // intra, predicted or sprite: later frames refer to it
    Bidirectional,  // a B-frame: shown before the reference decoded before it
    NotCoded,       // a placeholder: no frame
};
Mpeg4Picture FirstPicture(const uint8_t* data, size_t size);

// How the decoder of a packed bitstream takes a chunk, keeping a B-frame of
// the chunk before (kept) or not.
struct PackedChunk {
    bool decodesKept = false;  // the kept B-frame is decoded in place of the chunk's own first picture
    // A B-frame of this chunk is kept for the next, once the picture decoded
    // was one (a B-frame before the decoder holds two references is not).
    bool keeps = false;
};
PackedChunk TakePackedChunk(const uint8_t* data, size_t size, bool kept);

}  // namespace platform::media
