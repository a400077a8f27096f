// DemoVideo is the camera of a demonstration trace: a few seconds of a
// moving test pattern, colour bars that scroll past with the frame number
// in large digits on top, written as a video file beside the trace.
#pragma once

#include <cstdint>
#include <string>

namespace tools {

constexpr int kDemoVideoWidth = 320;   // pixels
constexpr int kDemoVideoHeight = 240;  // pixels
constexpr int kDemoVideoFramesPerSecond = 25;
constexpr int kDemoVideoFrames = 10 * kDemoVideoFramesPerSecond;  // 10 s

// Draws frame number frame of the pattern into pixels: kDemoVideoHeight rows
// of kDemoVideoWidth pixels, top-down, 0x00RRGGBB each.
void DrawDemoVideoFrame(int frame, std::uint32_t* pixels);

// The colour of the bars at column x of frame number frame, under the digits'
// box and above the progress line.
std::uint32_t DemoVideoBarColour(int frame, int x);

// How the camera records: FFmpeg's encoder and container (by default MPEG-4
// in Matroska, which every FFmpeg encodes), B-frames in a row (frames stored
// out of order) and the frames from one key frame to the next.
struct DemoCamera {
    std::string encoder = "mpeg4";
    std::string container = "matroska";
    int bFrames = 0;
    int keyFrameInterval = kDemoVideoFramesPerSecond;  // a key frame a second, so a seek decodes little
};

// Writes the video at path, frame i at i / kDemoVideoFramesPerSecond
// seconds. False with a reason.
bool WriteDemoVideo(const std::string& path, const DemoCamera& camera, std::string* error);

}  // namespace tools
