// The source reader's decode-and-convert rate against FFmpeg's own decode and
// sws_scale loop on the same generated 1280 x 720 file: frames per second of
// each, in one run, so that their ratio compares like with like.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/media/mfapi.h"
#include "platform/media/mfreadwrite.h"
#include "platform/media/testing/test_video.h"
#include "platform/win32/utf8.h"

namespace {

using platform::media::testing::TestVideoOptions;

constexpr int kFrames = 120;

// A 1280 x 720 MPEG-4 video of moving patterns, written once per run.
const std::string& BenchVideo() {
    static const std::string path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "orvalen-media-bench-XXXXXX").string();
        if (!::mkdtemp(folder.data()))
            return std::string();
        const std::string file = folder + "/hd.mkv";
        TestVideoOptions options;
        options.width = 1280;
        options.height = 720;
        options.frames = kFrames;
        options.framesPerSecond = 30;
        options.firstFrameTenths = 0;
        options.aspectNumerator = 1;
        options.aspectDenominator = 1;
        options.keyFrameInterval = 30;
        options.flat = false;
        return platform::media::testing::WriteTestVideo(file, options) ? file : std::string();
    }();
    return path;
}

IMFSourceReader* OpenReader(const std::string& path) {
    IMFAttributes* attributes = nullptr;
    MFCreateAttributes(&attributes, 1);
    attributes->SetUINT32(MF_SOURCE_READER_ENABLE_VIDEO_PROCESSING, 1);
    IMFSourceReader* reader = nullptr;
    MFCreateSourceReaderFromURL(platform::Utf8ToWide(path).c_str(), attributes, &reader);
    attributes->Release();
    if (!reader)
        return nullptr;
    IMFMediaType* type = nullptr;
    MFCreateMediaType(&type);
    type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
    type->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_RGB32);
    reader->SetCurrentMediaType(MF_SOURCE_READER_FIRST_VIDEO_STREAM, nullptr, type);
    type->Release();
    reader->SetStreamSelection(MF_SOURCE_READER_FIRST_VIDEO_STREAM, TRUE);
    return reader;
}

// Reads every sample and touches its bytes as a caller copying the frame would.
int64_t ReadAll(IMFSourceReader* reader) {
    int64_t frames = 0;
    for (;;) {
        DWORD flags = 0;
        LONGLONG time = 0;
        IMFSample* sample = nullptr;
        if (FAILED(reader->ReadSample(MF_SOURCE_READER_FIRST_VIDEO_STREAM, 0, nullptr, &flags, &time, &sample)) ||
            (flags & MF_SOURCE_READERF_ENDOFSTREAM))
            return frames;
        IMFMediaBuffer* buffer = nullptr;
        sample->ConvertToContiguousBuffer(&buffer);
        BYTE* bytes = nullptr;
        DWORD length = 0;
        buffer->Lock(&bytes, nullptr, &length);
        benchmark::DoNotOptimize(bytes[length / 2]);
        buffer->Unlock();
        buffer->Release();
        sample->Release();
        ++frames;
    }
}

// Cold: open the file and read it through, as the FFmpeg loop below does.
void BM_SourceReaderOpenAndReadAll(benchmark::State& state) {
    const std::string& path = BenchVideo();
    int64_t frames = 0;
    for (auto _ : state) {
        IMFSourceReader* reader = OpenReader(path);
        if (!reader) {
            state.SkipWithError("cannot open the video");
            return;
        }
        frames += ReadAll(reader);
        reader->Release();
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SourceReaderOpenAndReadAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// Warm: one open reader positioned back at the start for each pass.
void BM_SourceReaderReadAllAgain(benchmark::State& state) {
    IMFSourceReader* reader = OpenReader(BenchVideo());
    if (!reader) {
        state.SkipWithError("cannot open the video");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        PROPVARIANT start;
        PropVariantInit(&start);
        start.vt = VT_I8;
        reader->SetCurrentPosition(GUID_NULL, start);
        frames += ReadAll(reader);
    }
    reader->Release();
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SourceReaderReadAllAgain)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: avformat, avcodec and sws_scale to the same 32-bit rows.
void BM_FFmpegDecodeAndScale(benchmark::State& state) {
    const std::string& path = BenchVideo();
    int64_t frames = 0;
    for (auto _ : state) {
        const int64_t converted = platform::media::testing::DecodeAllFramesDirectly(path);
        if (converted < 0) {
            state.SkipWithError("FFmpeg cannot read the video");
            return;
        }
        frames += converted;
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FFmpegDecodeAndScale)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
