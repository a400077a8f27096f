// Writes video files with FFmpeg's encoders, for the developer tools (a
// demonstration trace's camera); the viewer itself only reads videos.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform::media {

struct VideoEncoding {
    int width = 320;   // pixels; even, as the 4:2:0 encoders need
    int height = 240;  // pixels; even
    int framesPerSecond = 25;
    int keyFrameInterval = 25;           // frames from one key frame to the next
    // B-frames in a row: each stored after the later frame it refers to, out
    // of the order frames are shown in (MPEG-4 Part 2's groups of pictures
    // then start open: the B-frames just before a key frame follow it).
    int bFrames = 0;
    int64_t bitRate = 0;  // bits a second; 0: half a bit per pixel
    bool indexFirst = false;  // MP4: the index before the frames' data, as files made for streaming have it
    const char* encoder = "mpeg4";       // FFmpeg's name: MPEG-4 Part 2 is built into every FFmpeg
    const char* container = "matroska";  // FFmpeg's name of the container
};

// Fills one frame's picture: height rows of width pixels, top-down,
// 0x00RRGGBB each, as 32-bit device-independent bitmaps hold them.
using DrawVideoFrame = std::function<void(int frame, std::uint32_t* pixels)>;

// Writes frames pictures (frame i at i / framesPerSecond seconds) into a new
// file at path; the same pictures give the same bytes, since neither a time
// nor the library's version goes into the file. False with a reason in error
// when FFmpeg refuses (an unknown encoder or container, a file it cannot
// write); the file may then be left half written.
bool EncodeVideoFile(const std::string& path, const VideoEncoding& encoding, int frames, const DrawVideoFrame& draw,
                     std::string* error = nullptr);

}  // namespace platform::media
