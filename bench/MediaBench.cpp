// The viewer's ways from a video file to frames ready to draw, against
// FFmpeg's own decode loop (libavformat, libavcodec on the same threads and
// sws_scale to the same 32-bit rows, nothing copied) on the same generated
// file in the same run: frames per second of CPU time (the whole process's,
// decoding threads included) and of wall time, and each path's peak memory
// over its process's baseline against the loop's, from media_peak.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "bench/MediaBenchPaths.h"
#include "bench/ProcessMemory.h"
#include "platform/media/mfapi.h"
#include "platform/media/mfreadwrite.h"
#include "platform/media/testing/decode_paths.h"
#include "platform/win32/utf8.h"

namespace {

using bench::BenchVideo;
using bench::MediaPath;

constexpr double kMiB = 1024.0 * 1024.0;

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Frames and the CPU and wall seconds they took.
struct Tally {
    int64_t frames = 0;
    double cpu = 0;
    double wall = 0;

    // Runs work (frames made ready, or a negative count on failure) and adds it.
    template <class Work>
    bool Add(Work&& work) {
        const double cpu0 = ProcessCpuSeconds();
        const double wall0 = WallSeconds();
        const int64_t made = work();
        cpu += ProcessCpuSeconds() - cpu0;
        wall += WallSeconds() - wall0;
        frames += made;
        return made > 0;
    }
    double PerCpuSecond() const { return cpu > 0 ? static_cast<double>(frames) / cpu : 0; }
    double PerWallSecond() const { return wall > 0 ? static_cast<double>(frames) / wall : 0; }
};

void Report(benchmark::State& state, const Tally& path, const Tally& loop) {
    state.counters["fps_cpu"] = path.PerCpuSecond();
    state.counters["fps_wall"] = path.PerWallSecond();
    state.counters["loop_fps_cpu"] = loop.PerCpuSecond();
    state.counters["loop_fps_wall"] = loop.PerWallSecond();
    // The aim: 0.9 or more.
    state.counters["ratio_cpu"] = loop.PerCpuSecond() > 0 ? path.PerCpuSecond() / loop.PerCpuSecond() : 0;
}

// Cold: the path opens the file and brings every frame to where it is ready
// to draw; FFmpeg's loop opens and decodes the same file in the same
// iteration, untimed, alternating which goes first (for the frame reader
// positioned before each read as the reader is).
void BM_Cold(benchmark::State& state, MediaPath path, const BenchVideo* video) {
    const std::string& file = bench::BenchVideoFile(*video);
    if (file.empty()) {
        state.SkipWithError("FFmpeg could not write the video");
        return;
    }
    Tally ours;
    Tally loop;
    bool loopFirst = false;
    auto runLoop = [&] {
        state.PauseTiming();
        const bool ran = loop.Add([&] { return bench::RunMediaPath(bench::BaselineOf(path), file, *video); });
        state.ResumeTiming();
        return ran;
    };
    for (auto _ : state) {
        loopFirst = !loopFirst;
        if ((loopFirst && !runLoop()) || !ours.Add([&] { return bench::RunMediaPath(path, file, *video); }) ||
            (!loopFirst && !runLoop())) {
            state.SkipWithError("a path did not read the video");
            return;
        }
    }
    Report(state, ours, loop);
}

struct Releaser {
    IUnknown* object;
    ~Releaser() {
        if (object)
            object->Release();
    }
};

// Warm: one source reader, kept open, goes back to the start for each pass,
// against FFmpeg's loop kept open the same way.
void BM_WarmSourceReader(benchmark::State& state, const BenchVideo* video) {
    const std::string& file = bench::BenchVideoFile(*video);
    IMFSourceReader* reader = nullptr;
    if (!file.empty())
        MFCreateSourceReaderFromURL(platform::Utf8ToWide(file).c_str(), nullptr, &reader);
    Releaser readerReleaser{reader};
    platform::media::testing::DirectDecodeLoop direct;
    if (!reader || !direct.Open(file) ||
        FAILED(reader->SetStreamSelection(MF_SOURCE_READER_FIRST_VIDEO_STREAM, TRUE))) {
        state.SkipWithError("cannot open the video");
        return;
    }
    auto readAll = [&] {
        PROPVARIANT start;
        PropVariantInit(&start);
        start.vt = VT_I8;
        reader->SetCurrentPosition(GUID_NULL, start);
        int64_t frames = 0;
        for (;;) {
            DWORD flags = 0;
            IMFSample* sample = nullptr;
            if (FAILED(reader->ReadSample(MF_SOURCE_READER_FIRST_VIDEO_STREAM, 0, nullptr, &flags, nullptr,
                                          &sample)) ||
                (flags & MF_SOURCE_READERF_ENDOFSTREAM) || !sample)
                return frames;
            Releaser sampleReleaser{sample};
            IMFMediaBuffer* buffer = nullptr;
            sample->ConvertToContiguousBuffer(&buffer);
            Releaser bufferReleaser{buffer};
            BYTE* bytes = nullptr;
            DWORD length = 0;
            buffer->Lock(&bytes, nullptr, &length);
            benchmark::DoNotOptimize(bytes[length / 2]);
            buffer->Unlock();
            ++frames;
        }
    };
    Tally ours;
    Tally loop;
    bool loopFirst = false;
    auto runLoop = [&] {
        state.PauseTiming();
        const bool ran = loop.Add([&] { return direct.DecodeAll(); });
        state.ResumeTiming();
        return ran;
    };
    for (auto _ : state) {
        loopFirst = !loopFirst;
        if ((loopFirst && !runLoop()) || !ours.Add(readAll) || (!loopFirst && !runLoop())) {
            state.SkipWithError("a path did not read the video");
            return;
        }
    }
    Report(state, ours, loop);
}

// The "name value" lines of a run of media_peak (beside this program), or
// nothing when it failed.
std::map<std::string, double> RunMediaPeak(MediaPath path, const BenchVideo& video, const std::string& file) {
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "media_peak";
    std::ostringstream command;
    command << "'" << program.string() << "' " << bench::MediaPathName(path) << ' ' << video.name << " '" << file
            << "'";
    return bench::RunAndReadValues(command.str());
}

// Peak memory: the path and FFmpeg's loop each in a fresh process, their
// peak resident memory over what the process held before it opened the
// file. The aim: the path's within the loop's plus two frames.
void BM_PeakMemory(benchmark::State& state, MediaPath path, const BenchVideo* video) {
    const std::string& file = bench::BenchVideoFile(*video);
    if (file.empty()) {
        state.SkipWithError("FFmpeg could not write the video");
        return;
    }
    double ours = 0;
    double loop = 0;
    int runs = 0;
    for (auto _ : state) {
        const std::map<std::string, double> loopRun = RunMediaPeak(MediaPath::FFmpegLoop, *video, file);
        const std::map<std::string, double> ourRun = RunMediaPeak(path, *video, file);
        if (loopRun.empty() || ourRun.empty() || ourRun.at("peak_reset") == 0) {
            state.SkipWithError("media_peak failed");
            return;
        }
        loop += loopRun.at("peak_rss_bytes") - loopRun.at("baseline_rss_bytes");
        ours += ourRun.at("peak_rss_bytes") - ourRun.at("baseline_rss_bytes");
        ++runs;
    }
    const double frameBytes = 4.0 * video->width * video->height;
    state.counters["peak_MiB"] = ours / runs / kMiB;
    state.counters["loop_peak_MiB"] = loop / runs / kMiB;
    state.counters["frame_MiB"] = frameBytes / kMiB;
    // The aim: 2 or less.
    state.counters["extra_frames"] = (ours - loop) / runs / frameBytes;
}

}  // namespace

int main(int argc, char** argv) {
    const MediaPath viewerPaths[] = {MediaPath::SourceReader, MediaPath::FrameTimeline, MediaPath::FrameReader};
    for (const BenchVideo* video : {&bench::kFullHdVideo, &bench::kLargestVideo}) {
        const std::string suffix = std::string("/") + video->name;
        for (MediaPath path : viewerPaths)
            benchmark::RegisterBenchmark(("BM_Cold/" + std::string(bench::MediaPathName(path)) + suffix).c_str(),
                                         BM_Cold, path, video)
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime()
                ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_WarmSourceReader" + suffix).c_str(), BM_WarmSourceReader, video)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
        for (MediaPath path : viewerPaths)
            benchmark::RegisterBenchmark(
                ("BM_PeakMemory/" + std::string(bench::MediaPathName(path)) + suffix).c_str(), BM_PeakMemory, path,
                video)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3)
                ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
