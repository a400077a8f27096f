// FFmpeg's unpacking of packed B-frames (its mpeg4_unpack_bframes filter),
// as the test videos and their copies are written through it.
#pragma once

struct AVBSFContext;
struct AVCodecParameters;
struct AVFormatContext;
struct AVPacket;
struct AVRational;

namespace platform::media::testing {

// The filter fed with a stream of these parameters and time base; null when
// FFmpeg refuses.
AVBSFContext* OpenUnpacking(const AVCodecParameters& parameters, AVRational timeBase);

// Writes the packet through the unpacking into the file, or (null) what the
// unpacking still holds; false when FFmpeg refuses.
bool WriteUnpacked(AVBSFContext& unpacking, AVFormatContext& file, AVPacket* packet);

}  // namespace platform::media::testing
