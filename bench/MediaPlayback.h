// A video played as the Video box plays it: through the Media Engine (the
// COM class the player makes) against the system's clock, each new frame
// painted into a window as the video window's paint does, the position read
// as the box reads it. What the benchmarks hold against FFmpeg's own decode
// rate, and media_peak against FFmpeg's own memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace bench {

// The playback window, about the size the Video box gives its video, pixels.
constexpr int kPlaybackWindowWidth = 480;
constexpr int kPlaybackWindowHeight = 270;

// What one play of a video showed.
struct PlayRecord {
    bool ok = false;
    int64_t framesShown = 0;  // distinct frames painted
    double playSeconds = 0;   // wall time from Play to the end of the video
    double openSeconds = 0;   // from opening the file to the first frame painted
    // The position the engine reports (the Video box's cursor follows it)
    // less the time of the frame painted last, at its worst, 100-ns units.
    int64_t worstLag = 0;
    // The position the system's clock gives since Play less the engine's
    // position, at its worst: how far playback fell behind real time.
    int64_t worstBehind = 0;
    // From closing the source to the engine's report that it let the file
    // go ("emptied"), seconds; negative when the play was not stopped.
    double stopSeconds = -1;
};

// An engine with its playback window, made once; plays files one after the
// other. The thread that makes it paints, as the user-interface thread does.
class EnginePlayer {
public:
    EnginePlayer();
    ~EnginePlayer();
    EnginePlayer(const EnginePlayer&) = delete;
    EnginePlayer& operator=(const EnginePlayer&) = delete;

    bool Ready() const;
    // Opens the file, shows its first frame, plays it to its end (or closes
    // it stopAfterSeconds after Play when that is not negative) and closes it.
    PlayRecord Play(const std::string& file, double stopAfterSeconds = -1);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace bench
