// The videos and the ways from a file to frames ready to draw that
// media_bench compares, shared with media_peak, which runs one of them in a
// process of its own to take its peak memory.
#pragma once

#include <cstdint>
#include <string>

struct IMFSourceReader;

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
    const char* container = "matroska";
    int bFrames = 0;  // in a row
    // Where the scene cuts, every this many frames (0: never): the frames
    // then show their numbers, and libxvid makes a key frame at each cut.
    int sceneFrames = 0;
    // Copied as FFmpeg's tool copies it with the streams copied: an AVI's
    // index then marks the placeholder after a packed key frame as one too.
    bool copiedByTheTool = false;
};

// Full HD at 30 frames a second, as cameras record it, and the largest frame
// the decoder takes (4096 x 4096) at 10, each in H.264 and in MPEG-4 Part 2:
// key frames once a second.
inline constexpr BenchVideo kH264FullHdVideo{"h264-1920x1080", 1920, 1080, 120, 30, 30, "libx264"};
inline constexpr BenchVideo kMpeg4FullHdVideo{"mpeg4-1920x1080", 1920, 1080, 120, 30, 30, "mpeg4"};
inline constexpr BenchVideo kH264LargestVideo{"h264-4096x4096", 4096, 4096, 40, 10, 10, "libx264"};
inline constexpr BenchVideo kMpeg4LargestVideo{"mpeg4-4096x4096", 4096, 4096, 40, 10, 10, "mpeg4"};
inline constexpr const BenchVideo* kBenchVideos[] = {&kH264FullHdVideo, &kMpeg4FullHdVideo, &kH264LargestVideo,
                                                     &kMpeg4LargestVideo};
// For the program only (media_trace, bench/drive_video.py), not benchmarked:
// the largest frame at 30 a second, whose frame times Matroska's whole
// milliseconds round (frame 2, 66.667 ms, is stored at 67 ms), with a key
// frame every 10.
inline constexpr BenchVideo kH264LargestAt30Video{"h264-4096x4096-30", 4096, 4096, 30, 30, 10, "libx264"};
inline constexpr const BenchVideo* kProgramVideos[] = {&kH264LargestAt30Video};
// For the short steps: Full HD H.264 at 30 a second in MP4 with three
// B-frames in a row, whose index lists key frames (every 60) at their
// decoding times, before the frames just before them are shown.
inline constexpr BenchVideo kH264BFramesFullHdVideo{"h264-b-1920x1080", 1920, 1080, 240, 30, 60, "libx264", "mp4", 3};
// For opening: an hour of a camera's AVI at 25 frames a second, libxvid's
// B-frames packed two in a row, the scene cut every 7 frames, a key frame
// at least every 50, copied as FFmpeg's tool copies it.
inline constexpr BenchVideo kXvidHourVideo{"xvid-320x240-hour", 320, 240, 90000, 25, 50, "libxvid", "avi", 2, 7, true};

// The one of these (or of the program's) named so; null for another name.
const BenchVideo* FindBenchVideo(const std::string& name);
// Their names, "|" between them, for usage texts.
std::string BenchVideoNames();

// The video's file, written on first use into a temporary folder that the
// process removes when it ends; empty when FFmpeg refused.
const std::string& BenchVideoFile(const BenchVideo& video);

enum class MediaPath {
    FFmpegLoop,          // the baseline: FFmpeg's own decode loop into one buffer
    FFmpegIntervalLoop,  // the same loop positioned as the frame reader is, before each of its reads
    SourceReader,        // MFCreateSourceReaderFromURL and ReadSample to the end, each sample's buffer locked
    FrameTimeline,       // the players: the frame timeline moved on from frame to frame
    FrameReader,         // the video row: the thumbnail reader asked for the last frame of each key-frame interval
    Play,                // the Video box's player: the Media Engine playing the file against the clock
};

// The path's name as media_peak takes it ("ffmpeg_loop", ...), and back.
const char* MediaPathName(MediaPath path);
bool FindMediaPath(const std::string& name, MediaPath* path);

// FFmpeg's loop that reads the file as the path does: straight through, or
// positioned before each read as the frame reader is.
MediaPath BaselineOf(MediaPath path);

// Opens the file and brings every frame to where it is ready to draw, once
// (cold: the file itself is in the page cache): the frames made ready, -1 on
// failure. The frame reader's count is the samples its reads went through;
// the player's the frames it showed playing the file through once.
int64_t RunMediaPath(MediaPath path, const std::string& file, const BenchVideo& video);

// Every sample to the end, each one's buffer locked as a caller that draws
// it does (its bytes are the frame's own, not a copy): their number, -1 when
// a sample has no buffer.
int64_t ReadAllSamples(IMFSourceReader* reader);

}  // namespace bench
