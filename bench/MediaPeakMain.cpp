// media_peak: runs one of media_bench's paths from a video file to frames
// ready to draw, once, in a process that does nothing else, and prints what
// it took, one "name value" per line: the frames made ready, the resident
// memory just before the file was opened (after start-up) and the peak while
// the path ran (VmHWM, set back to the resident memory before the run).
// media_bench runs it for each path and video.
//
//   media_peak PATH VIDEO FILE    PATH: ffmpeg_loop, ffmpeg_interval_loop, source_reader,
//                                       frame_timeline, frame_reader
//                                 VIDEO: 1920x1080 or 4096x4096 (its frame rate and key frames)
#include <cstdio>

#include "bench/MediaBenchPaths.h"
#include "bench/ProcessMemory.h"

int main(int argc, char** argv) {
    bench::MediaPath path{};
    const bench::BenchVideo* video = argc == 4 ? bench::FindBenchVideo(argv[2]) : nullptr;
    if (argc != 4 || !bench::FindMediaPath(argv[1], &path) || !video) {
        std::fprintf(stderr, "usage: media_peak ffmpeg_loop|ffmpeg_interval_loop|source_reader|frame_timeline|"
                             "frame_reader VIDEO FILE\n");
        return 2;
    }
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
