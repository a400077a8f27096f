// What a chunk of an MPEG-4 Part 2 stream holds, read from its bytes as
// FFmpeg's decoder reads them, for telling when its frames show. Video for
// Windows knows no frames held back, so DivX and libxvid write B-frames
// "packed" into AVI: a B-frame stored behind the later frame it refers to,
// in that frame's chunk, and a placeholder (a picture not coded) in a chunk
// after. The decoder keeps the packed B-frame and decodes it with the next
// chunk, whatever that holds. Each picture carries its own time stamp: a
// count of seconds since the time base (the seconds of the reference
// picture before it), and ticks into that second. Every value read from
// the bytes is bounded before it is used: the chunks come from the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::media {

// Whether the bytes (the codec's header, or a chunk that holds it) declare
// packed B-frames: DivX's user data ending in 'p', which libxvid writes too.
// The decoder keeps B-frames only then.
bool DeclaresPackedBFrames(const uint8_t* data, size_t size);

// The video object layer's clock: what its pictures' time stamps count in.
struct Mpeg4Layer {
    int64_t ticksPerSecond = 0;  // vop_time_increment_resolution; 0: no layer read yet
    int incrementBits = 0;       // bits of a picture's ticks into its second
    int64_t ticksPerFrame = 0;   // fixed_vop_time_increment where the layer fixes the rate, else 0
};

// Reads the first video object layer header in the bytes (the codec's
// header, or a chunk that holds it) into layer; false without a readable one.
bool ReadMpeg4Layer(const uint8_t* data, size_t size, Mpeg4Layer& layer);

// A picture's coding type, from the two bits after its start code.
enum class Mpeg4CodingType { Intra, Predicted, Bidirectional, Sprite };

// A picture (video object plane) of a chunk.
struct Mpeg4Vop {
    size_t offset = 0;  // of its start code in the chunk
    size_t end = 0;     // of the next start code after it, or the chunk's size
    Mpeg4CodingType type = Mpeg4CodingType::Intra;
    bool coded = true;  // false: a placeholder (no picture)
    bool timed = false;      // its time stamp was read: a layer was known
    int64_t seconds = 0;     // modulo_time_base: seconds on from the time base
    int64_t ticks = 0;       // vop_time_increment: ticks into that second
    bool groupStart = false;  // a group of pictures' header comes before it
    int64_t groupSeconds = 0;  // that header's time code, in seconds: the time base anew

    bool Reference() const { return type != Mpeg4CodingType::Bidirectional; }
};

// The most pictures read from one chunk: a packed chunk holds two.
constexpr size_t kMostVopsInAChunk = 4;

struct Mpeg4Chunk {
    // The chunk starts the headers anew (a visual object sequence): the
    // decoder lets go of the B-frame it kept.
    bool startsSequence = false;
    std::vector<Mpeg4Vop> vops;
};

// The chunk's pictures, in order; a layer header in it becomes layer, for
// its pictures and those after.
Mpeg4Chunk ReadMpeg4Chunk(const uint8_t* data, size_t size, Mpeg4Layer& layer);

// The first picture of a chunk.
enum class Mpeg4Picture {
    None,           // no picture start code
    Reference,      // intra, predicted or sprite: later frames refer to it
    Bidirectional,  // a B-frame: shown before the reference decoded before it
    NotCoded,       // a placeholder: no frame
};
Mpeg4Picture FirstPicture(const Mpeg4Chunk& chunk, size_t size);

// How the decoder of a packed bitstream takes a chunk of size bytes,
// keeping a B-frame of the chunk before (kept) or not.
struct PackedChunk {
    bool decodesKept = false;  // the kept B-frame is decoded in place of the chunk's own first picture
    int decoded = -1;          // else the chunk's picture decoded (an index into its vops), or -1
    // The chunk's picture kept for the next chunk (an index into its vops),
    // or -1: a B-frame (or intra picture) after what was decoded.
    int kept = -1;
};
PackedChunk TakePackedChunk(const Mpeg4Chunk& chunk, size_t size, bool kept);

}  // namespace platform::media
