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
// of kDemoVideoWidth pixels, top-down, 0x00RRGGBB each; the progress line
// along the bottom is full at the last of frames.
void DrawDemoVideoFrame(int frame, std::uint32_t* pixels, int frames = kDemoVideoFrames);

// The colour of the bars at column x of frame number frame, under the digits'
// box and above the progress line.
std::uint32_t DemoVideoBarColour(int frame, int x);

// How the camera records: FFmpeg's encoder and container (by default MPEG-4
// in Matroska, which every FFmpeg encodes), B-frames in a row (frames stored
// out of order), the frames from one key frame to the next, the picture's
// size (the pattern scaled to it), the frame rate, the length, and the
// grain of its sensor.
struct DemoCamera {
    std::string encoder = "mpeg4";
    std::string container = "matroska";
    int bFrames = 0;
    int keyFrameInterval = kDemoVideoFramesPerSecond;  // a key frame a second, so a seek decodes little
    int width = kDemoVideoWidth;    // pixels, even
    int height = kDemoVideoHeight;  // pixels, even
    int framesPerSecond = kDemoVideoFramesPerSecond;
    int seconds = kDemoVideoFrames / kDemoVideoFramesPerSecond;
    // Each colour of each pixel off by up to this much (0 to 255), anew in
    // each frame, as a sensor's noise: frames as costly to store and to
    // decode as a real camera's.
    int grain = 0;
    int megabitsPerSecond = 0;  // 0: half a bit per pixel
    bool indexFirst = false;    // MP4: the index before the frames' data

    int Frames() const { return seconds * framesPerSecond; }
};

// Draws frame number frame of the camera's video into pixels: camera.height
// rows of camera.width pixels, top-down, 0x00RRGGBB each.
void DrawDemoCameraFrame(const DemoCamera& camera, int frame, std::uint32_t* pixels);

// Writes the video at path, frame i at i / the camera's rate seconds. False
// with a reason.
bool WriteDemoVideo(const std::string& path, const DemoCamera& camera, std::string* error);

}  // namespace tools
