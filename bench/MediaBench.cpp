// The viewer's ways from a video file to frames ready to draw, against
// FFmpeg's own decode loop (libavformat, libavcodec on the same threads and
// sws_scale to the same 32-bit rows, nothing copied) on the same generated
// file in the same run: frames per second of CPU time (the whole process's,
// decoding threads included) and of wall time, and each path's peak memory
// over its process's baseline against the loop's, from media_peak.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "bench/MediaBenchPaths.h"
#include "bench/MediaPlayback.h"
#include "bench/ProcessMemory.h"
#include "foundation/Releaser.h"
#include "platform/media/mfapi.h"
#include "platform/media/mfreadwrite.h"
#include "platform/media/testing/avi_index_marks.h"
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

// Pages the process touched for the first time (minor faults) so far.
int64_t FreshPages() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Frames and the CPU and wall seconds they took.
struct Tally {
    int64_t frames = 0;
    double cpu = 0;
    double wall = 0;
    int64_t freshPages = 0;

    // Runs work (frames made ready, or a negative count on failure) and adds it.
    template <class Work>
    bool Add(Work&& work) {
        const double cpu0 = ProcessCpuSeconds();
        const double wall0 = WallSeconds();
        const int64_t pages0 = FreshPages();
        const int64_t made = work();
        cpu += ProcessCpuSeconds() - cpu0;
        wall += WallSeconds() - wall0;
        freshPages += FreshPages() - pages0;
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

// The mean wall time of an iteration's work of a path (as name) and of
// FFmpeg's loop (loop_ms), ms, and ratio = the path's / the loop's.
void ReportMeanWall(benchmark::State& state, const char* name, const Tally& ours, const Tally& loop,
                    int64_t iterations) {
    const double n = static_cast<double>(std::max<int64_t>(1, iterations));
    state.counters[name] = ours.wall * 1000 / n;
    state.counters["loop_ms"] = loop.wall * 1000 / n;
    state.counters["ratio"] = loop.wall > 0 ? ours.wall / loop.wall : 0;
}

// One iteration's work of a path and of FFmpeg's loop, which go first in
// turns (loopFirst changes each time), the loop's untimed: false when either
// failed.
template <class Ours, class Loop>
bool InTurns(benchmark::State& state, bool& loopFirst, Tally& ours, Ours&& ourWork, Tally& loop,
             Loop&& loopWork) {
    loopFirst = !loopFirst;
    const auto runLoop = [&] {
        state.PauseTiming();
        const bool ran = loop.Add(loopWork);
        state.ResumeTiming();
        return ran;
    };
    return (!loopFirst || runLoop()) && ours.Add(ourWork) && (loopFirst || runLoop());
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
    for (auto _ : state) {
        if (!InTurns(
                state, loopFirst, ours, [&] { return bench::RunMediaPath(path, file, *video); }, loop,
                [&] { return bench::RunMediaPath(bench::BaselineOf(path), file, *video); })) {
            state.SkipWithError("a path did not read the video");
            return;
        }
    }
    Report(state, ours, loop);
}

// Warm: one source reader, kept open, goes back to the start for each pass,
// against FFmpeg's loop kept open the same way.
void BM_WarmSourceReader(benchmark::State& state, const BenchVideo* video) {
    const std::string& file = bench::BenchVideoFile(*video);
    IMFSourceReader* opened = nullptr;
    if (!file.empty())
        MFCreateSourceReaderFromURL(platform::Utf8ToWide(file).c_str(), nullptr, &opened);
    const Releaser<IMFSourceReader> reader(opened);
    platform::media::testing::DirectDecodeLoop direct;
    if (!reader.object || !direct.Open(file) ||
        FAILED(reader.object->SetStreamSelection(MF_SOURCE_READER_FIRST_VIDEO_STREAM, TRUE))) {
        state.SkipWithError("cannot open the video");
        return;
    }
    auto readAll = [&] {
        PROPVARIANT start;
        PropVariantInit(&start);
        start.vt = VT_I8;
        reader.object->SetCurrentPosition(GUID_NULL, start);
        return bench::ReadAllSamples(reader.object);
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

// FFmpeg's own loop decoding the file through in an iteration of a player's
// benchmark (untimed), as the player uses the library: opened for the pass
// (not timed, as the player's opening is not), converting each frame at its
// picture's size in the same window. The decoder's own rate in the same run.
class DecoderOwnRate {
public:
    explicit DecoderOwnRate(std::string file) : m_file(std::move(file)) {}
    bool Run(benchmark::State& state) {
        state.PauseTiming();
        platform::media::testing::DirectDecodeLoop loop;
        bool ran = loop.Open(m_file);
        loop.SetWindowSize(bench::kPlaybackWindowWidth, bench::kPlaybackWindowHeight);
        ran = ran && m_tally.Add([&] { return loop.DecodeAll(); });
        m_frameDecode += loop.FrameDecodeSeconds();
        m_slowestDecode = std::max(m_slowestDecode, loop.SlowestFrameDecodeSeconds());
        ++m_passes;
        state.ResumeTiming();
        return ran;
    }
    double FramesPerSecond() const { return m_tally.PerWallSecond(); }
    // One frame's decode (from its packet to its frame), seconds.
    double FrameDecodeSeconds() const { return m_passes > 0 ? m_frameDecode / m_passes : 0; }
    // The slowest frame's decode over the passes (a key frame's), seconds.
    double SlowestFrameDecodeSeconds() const { return m_slowestDecode; }

private:
    const std::string m_file;
    Tally m_tally;
    double m_frameDecode = 0;
    double m_slowestDecode = 0;
    int m_passes = 0;
};

// One play of the file per iteration, FFmpeg's loop on the same file before
// it in every other iteration and after it in the rest, so that neither
// always meets the file's pages warm. A play closed after stopAfter seconds
// (none when negative) must report its stop. False, with the benchmark's
// error set, when the loop or a play fails.
template <typename OnPlayed>
bool PlayBesideLoop(benchmark::State& state, DecoderOwnRate& decoder, const std::string& file, double stopAfter,
                    const char* failure, OnPlayed onPlayed) {
    bench::EnginePlayer player;
    if (file.empty() || !player.Ready()) {
        state.SkipWithError("cannot play the video");
        return false;
    }
    bool loopFirst = false;
    for (auto _ : state) {
        loopFirst = !loopFirst;
        if (loopFirst && !decoder.Run(state)) {
            state.SkipWithError("FFmpeg's loop did not read the video");
            return false;
        }
        const bench::PlayRecord played = player.Play(file, stopAfter);
        const bool stopTold = stopAfter < 0 || played.stopSeconds >= 0;
        if (!played.ok || !stopTold || (!loopFirst && !decoder.Run(state))) {
            state.SkipWithError(failure);
            return false;
        }
        onPlayed(played);
    }
    return true;
}

// Played as the Video box plays it, against the system's clock, each new
// frame painted: frames shown per second of wall time against the lesser of
// the video's rate and the decoder's own (FFmpeg's loop on the same file in
// the same iterations, alternating which goes first), and how far the frame
// painted lagged the position the box's cursor follows, against a frame
// interval and one frame's decode.
void BM_Play(benchmark::State& state, const BenchVideo* video) {
    const std::string& file = bench::BenchVideoFile(*video);
    DecoderOwnRate decoder(file);
    int64_t shown = 0;
    double playSeconds = 0;
    double openSeconds = 0;
    int64_t worstLag = 0;
    int64_t worstBehind = 0;
    int plays = 0;
    const bool playedThrough = PlayBesideLoop(state, decoder, file, -1, "the video did not play through",
                                       [&](const bench::PlayRecord& played) {
        shown += played.framesShown;
        playSeconds += played.playSeconds;
        openSeconds += played.openSeconds;
        worstLag = std::max(worstLag, played.worstLag);
        worstBehind = std::max(worstBehind, played.worstBehind);
        ++plays;
    });
    if (!playedThrough) {
        return;
    }
    const double shownRate = playSeconds > 0 ? static_cast<double>(shown) / playSeconds : 0;
    const double videoRate = video->framesPerSecond;
    const double decoderRate = decoder.FramesPerSecond();
    state.counters["shown_fps"] = shownRate;
    state.counters["video_fps"] = videoRate;
    state.counters["loop_fps"] = decoderRate;
    // The aim: 0.9 or more.
    state.counters["rate_ratio"] = shownRate / std::min(videoRate, decoderRate);
    const double lagLimitMs = 1000 / videoRate + 1000 / decoderRate;
    state.counters["lag_ms"] = static_cast<double>(worstLag) / 1e4;
    state.counters["lag_limit_ms"] = lagLimitMs;
    // The aim: 1 or less.
    state.counters["lag_ratio"] = static_cast<double>(worstLag) / 1e4 / lagLimitMs;
    state.counters["behind_ms"] = static_cast<double>(worstBehind) / 1e4;
    state.counters["open_ms"] = openSeconds / plays * 1000;
}

// Closed while it plays (a third of the way in), as the Video box stops its
// video: the time from closing to the engine's report that it let the file
// go (its decoder closed, its frame threads ended, its memory freed),
// against one frame's decode: from its packet to its frame in FFmpeg's loop
// on the same file in the same iterations, the mean and the slowest (a
// playback that leaves frames out decodes a key frame more often than the
// loop, and a key frame takes longest).
void BM_StopWhilePlaying(benchmark::State& state, const BenchVideo* video) {
    const std::string& file = bench::BenchVideoFile(*video);
    DecoderOwnRate decoder(file);
    const double stopAfter = static_cast<double>(video->frames) / video->framesPerSecond / 3;
    double worstStop = 0;
    double stops = 0;
    int plays = 0;
    const bool stopped = PlayBesideLoop(state, decoder, file, stopAfter, "the video did not stop",
                                        [&](const bench::PlayRecord& played) {
        worstStop = std::max(worstStop, played.stopSeconds);
        stops += played.stopSeconds;
        ++plays;
    });
    if (!stopped) {
        return;
    }
    const double decodeMs = decoder.FrameDecodeSeconds() * 1000;
    state.counters["stop_ms"] = stops / plays * 1000;
    state.counters["stop_ms_worst"] = worstStop * 1000;
    state.counters["frame_decode_ms"] = decodeMs;
    state.counters["frame_interval_ms"] = 1000 / decoder.FramesPerSecond();
    const double slowestMs = decoder.SlowestFrameDecodeSeconds() * 1000;
    state.counters["frame_decode_slowest_ms"] = slowestMs;
    // The aims: 1 or less.
    state.counters["stop_ratio"] = worstStop * 1000 / decodeMs;
    state.counters["stop_ratio_slowest"] = worstStop * 1000 / slowestMs;
}

// The "name value" lines of a run of media_peak (beside this program), or
// nothing when it failed.
std::map<std::string, double> RunMediaPeak(MediaPath path, const BenchVideo& video, const std::string& file,
                                           int plays = 1) {
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "media_peak";
    std::ostringstream command;
    command << "'" << program.string() << "' " << bench::MediaPathName(path) << ' ' << video.name << " '" << file
            << "' " << plays;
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

// The plays of the Video box's player over repeated plays: the video played
// through kPlays times with one engine in a fresh process (media_peak play),
// the peak resident memory of each play over what the process held before
// the first opened the file, against the decoder's own: FFmpeg's loop's
// peak in a process of its own less the one converted frame it holds; and
// what the process holds once the last play closed the file. The aims:
// every play's peak within the decoder's own plus two converted frames, and
// the memory after closing within 16 MiB of what it was before opening.
constexpr int kPlays = 4;

void BM_PlayMemory(benchmark::State& state, const BenchVideo* video) {
    const std::string& file = bench::BenchVideoFile(*video);
    if (file.empty()) {
        state.SkipWithError("FFmpeg could not write the video");
        return;
    }
    double loop = 0;
    double worst = 0;
    double first = 0;
    double last = 0;
    double afterClose = 0;
    int runs = 0;
    for (auto _ : state) {
        const std::map<std::string, double> loopRun = RunMediaPeak(MediaPath::FFmpegLoop, *video, file);
        const std::map<std::string, double> played = RunMediaPeak(MediaPath::Play, *video, file, kPlays);
        if (loopRun.empty() || played.empty() || played.at("peak_reset") == 0) {
            state.SkipWithError("media_peak failed");
            return;
        }
        const double baseline = played.at("baseline_rss_bytes");
        loop += loopRun.at("peak_rss_bytes") - loopRun.at("baseline_rss_bytes");
        worst = std::max(worst, played.at("peak_rss_bytes") - baseline);
        first += played.at("peak_play1_rss_bytes") - baseline;
        last += played.at("peak_play" + std::to_string(kPlays) + "_rss_bytes") - baseline;
        afterClose = std::max(afterClose, played.at("after_close_rss_bytes") - baseline);
        ++runs;
    }
    const double frameBytes = 4.0 * video->width * video->height;
    // The loop holds one converted frame beside its decoder.
    const double decoderOwn = loop / runs - frameBytes;
    state.counters["peak_MiB"] = worst / kMiB;
    state.counters["first_play_MiB"] = first / runs / kMiB;
    state.counters["last_play_MiB"] = last / runs / kMiB;
    state.counters["loop_peak_MiB"] = loop / runs / kMiB;
    state.counters["decoder_MiB"] = decoderOwn / kMiB;
    state.counters["frame_MiB"] = frameBytes / kMiB;
    // The aim: 2 or less.
    state.counters["extra_frames"] = (worst - decoderOwn) / frameBytes;
    // The aim: 16 or less.
    state.counters["after_close_MiB"] = afterClose / kMiB;
}

// A short step of the players' frame timeline on the B-frame MP4, from the
// frame shown (from) to a later one (to), against FFmpeg's loop decoding on
// from the same frame until the frame stepped to comes out and converting
// that one only, at the same picture size: the least such a step costs. Both
// are positioned on from untimed before each step, the loop by decoding from
// the key frame before it. Warm: the timeline and the loop stay open from
// step to step; cold: both are opened anew (untimed) for each step. They
// take turns at going first. Counters: step_ms and loop_ms (means, wall),
// step_cpu_ms and loop_cpu_ms (the process's CPU, decoding threads
// included), the frames each decoded, the pages each touched for the first
// time (minor faults), and ratio = step_ms / loop_ms.
void BM_ShortStep(benchmark::State& state, int from, int to, bool warm) {
    const BenchVideo& video = bench::kH264BFramesFullHdVideo;
    const std::string& file = bench::BenchVideoFile(video);
    const auto timeOf = [&](int frame) { return int64_t{frame} * 10000000 / video.framesPerSecond; };
    std::unique_ptr<platform::media::testing::TimelineStepper> ours;
    std::unique_ptr<platform::media::testing::DirectDecodeLoop> loop;
    const auto open = [&] {
        ours = std::make_unique<platform::media::testing::TimelineStepper>();
        loop = std::make_unique<platform::media::testing::DirectDecodeLoop>();
        const bool opened = ours->Open(file, bench::kPlaybackWindowWidth, bench::kPlaybackWindowHeight) &&
                            loop->Open(file);
        loop->SetWindowSize(bench::kPlaybackWindowWidth, bench::kPlaybackWindowHeight);
        return opened;
    };
    if (file.empty() || !open()) {
        state.SkipWithError("cannot write or open the video");
        return;
    }
    Tally step;
    Tally direct;
    int64_t steps = 0;
    bool loopFirst = false;
    for (auto _ : state) {
        state.PauseTiming();
        if ((!warm && !open()) || ours->ShowFrameAt(timeOf(from)) < 0 || loop->DecodeFromKeyFrameTo(timeOf(from)) < 0) {
            state.SkipWithError("cannot position on the first frame");
            return;
        }
        loopFirst = !loopFirst;
        const auto runLoop = [&] { return direct.Add([&] { return loop->DecodeOnTo(timeOf(to)); }); };
        bool ran = !loopFirst || runLoop();
        state.ResumeTiming();
        ran = ran && step.Add([&] { return ours->ShowFrameAt(timeOf(to)); });
        state.PauseTiming();
        ran = ran && (loopFirst || runLoop());
        state.ResumeTiming();
        if (!ran) {
            state.SkipWithError("a step did not reach its frame");
            return;
        }
        ++steps;
    }
    const double n = static_cast<double>(std::max<int64_t>(1, steps));
    // The aim: a ratio of 1 or less, within the noise of a loaded machine.
    ReportMeanWall(state, "step_ms", step, direct, steps);
    state.counters["step_cpu_ms"] = step.cpu * 1000 / n;
    state.counters["loop_cpu_ms"] = direct.cpu * 1000 / n;
    state.counters["step_decoded"] = static_cast<double>(step.frames) / n;
    state.counters["loop_decoded"] = static_cast<double>(direct.frames) / n;
    state.counters["step_fresh_pages"] = static_cast<double>(step.freshPages) / n;
    state.counters["loop_fresh_pages"] = static_cast<double>(direct.freshPages) / n;
}

// Opening a long AVI as a player does (the frame timeline reads what it
// needs of the file: its index, the chunks around empty ones and those after
// the last key frame), against FFmpeg opening it for its loop (the
// container, the streams' analysis, the decoder); the file in the page
// cache. Each iteration opens both, taking turns at going first. Counters:
// open_ms and loop_ms (means, wall) and ratio = open_ms / loop_ms.
void BM_OpenAvi(benchmark::State& state, const BenchVideo* video) {
    const std::string& file = bench::BenchVideoFile(*video);
    if (file.empty()) {
        state.SkipWithError("FFmpeg could not write the video");
        return;
    }
    Tally ours;
    Tally loop;
    int64_t opened = 0;
    bool loopFirst = false;
    const auto openOurs = [&] {
        platform::media::testing::TimelineStepper timeline;
        return timeline.Open(file, bench::kPlaybackWindowWidth, bench::kPlaybackWindowHeight) ? 1 : -1;
    };
    const auto openLoop = [&] { return platform::media::testing::DirectDecodeLoop().Open(file) ? 1 : -1; };
    for (auto _ : state) {
        if (!InTurns(state, loopFirst, ours, openOurs, loop, openLoop)) {
            state.SkipWithError("the video did not open");
            return;
        }
        ++opened;
    }
    ReportMeanWall(state, "open_ms", ours, loop, opened);
}

// The hour's copy with its index forged (on first use, beside the copy):
// marks "intra" marks the intra chunks alone, as a truthful index does;
// "all-but-intra" every other chunk and none of them; "nothing" none.
const std::string& HourWithMarks(const std::string& marks) {
    static std::map<std::string, std::string> files;
    auto [entry, added] = files.try_emplace(marks);
    const std::string& copy = bench::BenchVideoFile(bench::kXvidHourVideo);
    if (!added || copy.empty())
        return entry->second;
    const std::string file = copy + "." + marks + ".avi";
    std::error_code failed;
    std::filesystem::copy_file(copy, file, std::filesystem::copy_options::overwrite_existing, failed);
    const auto rule = [&marks](char type) {
        return marks == "intra" ? type == 'I' : marks == "all-but-intra" && type != 'I';
    };
    if (!failed && platform::media::testing::MarkAviKeyFrames(file, rule))
        entry->second = file;
    return entry->second;
}

// Far jumps (100-ns, each on a frame) across the hour, as a person places
// the red cursor: half an hour in, back to the start, and on.
constexpr int64_t kHourJumps[] = {18'000'000'000, 100'000'000,    27'002'000'000,
                                  9'006'000'000,  35'400'000'000, 3'004'000'000};

// A jump of the players' frame timeline to a far frame of the hour's copy
// whose index lies (marks), against FFmpeg's own seek and decode to the same
// frame on the copy whose index is truthful, in turns. Warm: both stay open
// from jump to jump; cold: both are opened anew before each jump (untimed),
// the file in the page cache. A jump that does not show the frame asked for
// fails the benchmark. Counters: jump_ms, loop_ms (means, wall), ratio.
void BM_JumpWithLyingIndex(benchmark::State& state, std::string marks, bool warm) {
    const std::string& lying = HourWithMarks(marks);
    const std::string& truthful = HourWithMarks("intra");
    if (lying.empty() || truthful.empty()) {
        state.SkipWithError("FFmpeg could not write the video");
        return;
    }
    auto timeline = std::make_unique<platform::media::testing::TimelineStepper>();
    auto loop = std::make_unique<platform::media::testing::DirectDecodeLoop>();
    const auto open = [&] {
        timeline = std::make_unique<platform::media::testing::TimelineStepper>();
        loop = std::make_unique<platform::media::testing::DirectDecodeLoop>();
        return timeline->Open(lying, bench::kPlaybackWindowWidth, bench::kPlaybackWindowHeight) &&
               loop->Open(truthful);
    };
    if (!open()) {
        state.SkipWithError("the video did not open");
        return;
    }
    Tally ours;
    Tally direct;
    bool loopFirst = false;
    int64_t jumps = 0;
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            const bool opened = open();
            state.ResumeTiming();
            if (!opened) {
                state.SkipWithError("the video did not open");
                return;
            }
        }
        const int64_t time = kHourJumps[jumps % std::size(kHourJumps)];
        if (!InTurns(state, loopFirst, ours, [&] { return timeline->ShowFrameAt(time); }, direct,
                     [&] { return loop->DecodeFromKeyFrameTo(time); })) {
            state.SkipWithError("a jump did not show its frame");
            return;
        }
        ++jumps;
    }
    ReportMeanWall(state, "jump_ms", ours, direct, jumps);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // the player paints into a window
    const MediaPath viewerPaths[] = {MediaPath::SourceReader, MediaPath::FrameTimeline, MediaPath::FrameReader};
    for (const BenchVideo* video : bench::kBenchVideos) {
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
        benchmark::RegisterBenchmark(("BM_Play" + suffix).c_str(), BM_Play, video)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_StopWhilePlaying" + suffix).c_str(), BM_StopWhilePlaying, video)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_PlayMemory" + suffix).c_str(), BM_PlayMemory, video)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2)
            ->UseRealTime();
    }
    const struct {
        int from;
        int to;
    } steps[] = {{115, 119}, {235, 239}, {55, 61}};
    for (const auto& s : steps)
        for (const bool warm : {true, false})
            benchmark::RegisterBenchmark(("BM_ShortStep/" + std::to_string(s.from) + "_to_" + std::to_string(s.to) +
                                          (warm ? "/warm/" : "/cold/") + bench::kH264BFramesFullHdVideo.name)
                                             .c_str(),
                                         BM_ShortStep, s.from, s.to, warm)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(8)
                ->UseRealTime();
    benchmark::RegisterBenchmark(("BM_OpenAvi/" + std::string(bench::kXvidHourVideo.name)).c_str(), BM_OpenAvi,
                                 &bench::kXvidHourVideo)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10)
        ->UseRealTime();
    for (const char* marks : {"all-but-intra", "nothing"})
        for (const bool warm : {true, false})
            benchmark::RegisterBenchmark(("BM_JumpWithLyingIndex/" + std::string(marks) +
                                          (warm ? "/warm/" : "/cold/") + bench::kXvidHourVideo.name)
                                             .c_str(),
                                         BM_JumpWithLyingIndex, std::string(marks), warm)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(12)
                ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
