// The videos and the ways from a file to frames ready to draw that
// media_bench compares, shared with media_peak, which runs one of them in a
// process of its own to take its peak memory.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// A video written through FFmpeg's encoders at the start of a run: moving
// patterns, as camera pictures are to an encoder, with a key frame at every
// keyFrameInterval-th frame and time stamps from 0.
struct BenchVideo {
    const char* name;
    int width;   // pixels
    int height;  // pixels
    int frames;
    int framesPerSecond;
    int keyFrameInterval;
    const char* encoder;
};

// Full HD in H.264, as cameras record it, and the largest frame the decoder
// takes (4096 x 4096) in MPEG-4 Part 2.
inline constexpr BenchVideo kFullHdVideo{"1920x1080", 1920, 1080, 120, 30, 30, "libx264"};
inline constexpr BenchVideo kLargestVideo{"4096x4096", 4096, 4096, 40, 10, 10, "mpeg4"};

// The one of these named so; null for another name.
const BenchVideo* FindBenchVideo(const std::string& name);

// The video's file (Matroska), written on first use into a temporary folder
// that the process removes when it ends; empty when FFmpeg refused.
const std::string& BenchVideoFile(const BenchVideo& video);

enum class MediaPath {
    FFmpegLoop,          // the baseline: FFmpeg's own decode loop into one buffer
    FFmpegIntervalLoop,  // the same loop positioned as the frame reader is, before each of its reads
    SourceReader,        // MFCreateSourceReaderFromURL and ReadSample to the end, each sample's buffer locked
    FrameTimeline,       // the players: the frame timeline moved on from frame to frame
    FrameReader,         // the video row: the thumbnail reader asked for the last frame of each key-frame interval
};

// The path's name as media_peak takes it ("ffmpeg_loop", ...), and back.
const char* MediaPathName(MediaPath path);
bool FindMediaPath(const std::string& name, MediaPath* path);

// FFmpeg's loop that reads the file as the path does: straight through, or
// positioned before each read as the frame reader is.
MediaPath BaselineOf(MediaPath path);

// Opens the file and brings every frame to where it is ready to draw, once
// (cold: the file itself is in the page cache): the frames made ready, -1 on
// failure. The frame reader's count is the samples its reads went through.
int64_t RunMediaPath(MediaPath path, const std::string& file, const BenchVideo& video);

}  // namespace bench
