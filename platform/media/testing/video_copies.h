// Copies of test videos made as FFmpeg's command-line tool makes them with
// its streams copied ("-c copy"), through the same libraries: each packet
// read by the demuxer (whose parser flags as key frames what it takes for
// one) and written by the muxer as it came, or first through the unpacking
// of packed B-frames; and recordings joined end to end as its concat
// demuxer joins them, each one's time stamps after the last one's end.
#pragma once

#include <string>
#include <vector>

namespace platform::media::testing {

// "ffmpeg -i from -c copy to", or with unpackBFrames "-bsf:v
// mpeg4_unpack_bframes" too; false with a reason in error when FFmpeg refuses.
bool CopyVideo(const std::string& from, const std::string& to, bool unpackBFrames = false,
               std::string* error = nullptr);

// "ffmpeg -i from -ss start -to end -c copy to" (seconds): from the first
// key frame shown at or after start, up to the packets decoded from end on,
// the clock starting at start.
bool CutVideo(const std::string& from, const std::string& to, double start, double end,
              std::string* error = nullptr);

// "ffmpeg -f concat -i <a list of parts> -c copy to".
bool JoinVideos(const std::vector<std::string>& parts, const std::string& to, std::string* error = nullptr);

}  // namespace platform::media::testing
