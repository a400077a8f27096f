// Small videos written at test time with FFmpeg's encoders: flat-coloured
// frames whose colour says which frame is shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::media::testing {

struct TestVideoOptions {
    int width = 64;   // pixels
    int height = 48;  // pixels
    int frames = 10;
    int framesPerSecond = 10;
    int firstFrameTenths = 20;  // time stamp of the first frame, 1/10 s
    int aspectNumerator = 4;    // pixel aspect ratio
    int aspectDenominator = 3;
    int keyFrameInterval = 5;   // frames from one key frame to the next
    const char* encoder = "mpeg4";
    const char* container = "matroska";
    bool flat = true;           // false: a moving pattern, as camera pictures are to an encoder
};

// The colour of frame i, 0x00RRGGBB.
uint32_t TestFrameColour(int frame);

// Writes the video; false with a reason in error when FFmpeg refuses.
bool WriteTestVideo(const std::string& path, const TestVideoOptions& options, std::string* error = nullptr);

// FFmpeg's own decode and sws_scale loop to 32-bit rows over the file's first
// video stream: the number of frames converted, -1 on failure.
int64_t DecodeAllFramesDirectly(const std::string& path);

}  // namespace platform::media::testing
