// media_peak: runs one of media_bench's paths from a video file to frames
// ready to draw, once, in a process that does nothing else, and prints what
// it took, one "name value" per line: the frames made ready, the resident
// memory just before the file was opened (after start-up) and the peak while
// the path ran (VmHWM, set back to the resident memory before the run).
// The player ("play") plays the file through PLAYS times (default 1) with
// one engine, as the Video box does, and also prints each play's peak and
// the resident memory once the last play closed the file.
// media_bench runs it for each path and video.
//
//   media_peak PATH VIDEO FILE [PLAYS]   PATH: ffmpeg_loop, ffmpeg_interval_loop, source_reader,
//                                              frame_timeline, frame_reader, play
//                                        VIDEO: one of media_bench's videos (its frame rate and key frames)
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/MediaBenchPaths.h"
#include "bench/MediaPlayback.h"
#include "bench/ProcessMemory.h"

namespace {

// Plays the file through plays times with one engine, made before the
// baseline is taken (the program's player exists before a file is opened).
int PlayRepeatedly(const std::string& file, int plays) {
    bench::EnginePlayer player;
    if (!player.Ready())
        return 1;
    const bool reset = bench::ResetPeakResidentMemory();
    const std::uint64_t baseline = bench::StatusBytes("VmRSS");
    std::uint64_t peak = 0;
    int64_t frames = 0;
    for (int play = 1; play <= plays; ++play) {
        bench::ResetPeakResidentMemory();
        const bench::PlayRecord played = player.Play(file);
        if (!played.ok)
            return 1;
        const std::uint64_t playPeak = bench::StatusBytes("VmHWM");
        std::printf("peak_play%d_rss_bytes %llu\n", play, static_cast<unsigned long long>(playPeak));
        peak = std::max(peak, playPeak);
        frames += played.framesShown + 1;
    }
    std::printf("frames %lld\n", static_cast<long long>(frames));
    std::printf("peak_reset %d\n", reset ? 1 : 0);
    std::printf("baseline_rss_bytes %llu\n", static_cast<unsigned long long>(baseline));
    std::printf("peak_rss_bytes %llu\n", static_cast<unsigned long long>(peak));
    std::printf("after_close_rss_bytes %llu\n", static_cast<unsigned long long>(bench::StatusBytes("VmRSS")));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // the player paints into a window
    bench::MediaPath path{};
    const bench::BenchVideo* video = argc >= 4 && argc <= 5 ? bench::FindBenchVideo(argv[2]) : nullptr;
    const int plays = argc == 5 ? std::atoi(argv[4]) : 1;
    if (!video || !bench::FindMediaPath(argv[1], &path) || plays < 1) {
        std::fprintf(stderr,
                     "usage: media_peak ffmpeg_loop|ffmpeg_interval_loop|source_reader|frame_timeline|"
                     "frame_reader|play %s FILE [PLAYS]\n",
                     bench::BenchVideoNames().c_str());
        return 2;
    }
    if (path == bench::MediaPath::Play)
        return PlayRepeatedly(argv[3], plays);
    const bool reset = bench::ResetPeakResidentMemory();
    const std::uint64_t baseline = bench::StatusBytes("VmRSS");
    const int64_t frames = bench::RunMediaPath(path, argv[3], *video);
    const std::uint64_t peak = bench::StatusBytes("VmHWM");
    std::printf("frames %lld\n", static_cast<long long>(frames));
    std::printf("peak_reset %d\n", reset ? 1 : 0);
    std::printf("baseline_rss_bytes %llu\n", static_cast<unsigned long long>(baseline));
    std::printf("peak_rss_bytes %llu\n", static_cast<unsigned long long>(peak));
    return frames > 0 ? 0 : 1;
}
