// media_trace: writes one of media_bench's videos and a trace beside it whose
// VIDEO signal "Camera" names it, one sample per frame, and a DOUBLE signal
// "Speed" over the same time: a trace to open in the viewer and play the
// video in its Video box (the benchmark's figures held against the program).
//
//   media_trace VIDEO FOLDER      VIDEO: one of media_bench's videos (h264-1920x1080, ...)
//
// FOLDER gets VIDEO.mkv and VIDEO.ovtrace; the video is written anew, so the
// program that wrote it may leave.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/MediaBenchPaths.h"
#include "foundation/XmlString.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "tools/TraceFileWriter.h"

namespace {

constexpr std::uint32_t kVideoType = 18;
constexpr std::uint32_t kDoubleType = 13;
constexpr std::int64_t kSampleSize = 10;  // file number (u16), frame time in seconds (f64), packed
constexpr std::int64_t kStart = 1'797'400'000'000'000'000;  // ns: the trace starts on 2026-12-15

std::vector<std::uint8_t> VideoSamples(int frames, int framesPerSecond) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < frames; ++i) {
        const std::uint16_t file = 1;
        const double seconds = static_cast<double>(i) / framesPerSecond;
        std::uint8_t sample[kSampleSize];
        std::memcpy(sample, &file, 2);
        std::memcpy(sample + 2, &seconds, 8);
        bytes.insert(bytes.end(), sample, sample + kSampleSize);
    }
    return bytes;
}

std::vector<std::uint8_t> DoubleSamples(const std::vector<double>& values) {
    std::vector<std::uint8_t> bytes(values.size() * sizeof(double));
    std::memcpy(bytes.data(), values.data(), bytes.size());  // little-endian, as the trace holds them
    return bytes;
}

bool WriteTrace(const std::filesystem::path& trace, const std::string& videoName, const bench::BenchVideo& video) {
    std::vector<std::int64_t> stamps;
    std::vector<double> speeds;
    for (int i = 0; i < video.frames; ++i) {
        stamps.push_back(kStart + std::int64_t{i} * 1'000'000'000 / video.framesPerSecond);
        speeds.push_back(std::sin(i * 0.2) * 50 + 60);
    }
    tools::TraceFileWriter writer;
    if (writer.Create(trace.wstring()) != DM::StorageResult::Ok)
        return false;
    writer.AddSource(0, L"Recorder");
    const std::size_t camera = writer.AddSignal(0, 0, L"Camera", kVideoType, kSampleSize);
    writer.SetSignalTexts(camera, L"cam", L"", L"");
    const std::size_t speed = writer.AddSignal(0, 1, L"Speed", kDoubleType, 8);
    writer.SetSignalTexts(speed, L"v", L"km/h", L"");
    if (writer.AppendBlock(camera, stamps, VideoSamples(video.frames, video.framesPerSecond)) != DM::StorageResult::Ok ||
        writer.AppendBlock(speed, stamps, DoubleSamples(speeds)) != DM::StorageResult::Ok ||
        writer.Close() != DM::StorageResult::Ok)
        return false;
    // The video list is the signal's meta data, written into the closed file.
    DM::Trace file;
    if (file.Open(trace.wstring().c_str(), false, false) != DM::StorageResult::Ok)
        return false;
    const std::string list = "<VideoFileList><File>" + videoName + "</File></VideoFileList>";
    DM::XmlString xml = DM::XmlString::XmlStringFromText(list.c_str(), true);
    const bool written = file.GetSource(0)->GetSignal(0)->GetMetaData().WriteDocument(1, xml) == DM::StorageResult::Ok;
    return file.Close() == DM::StorageResult::Ok && written;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::BenchVideo* video = argc == 3 ? bench::FindBenchVideo(argv[1]) : nullptr;
    if (!video) {
        std::fprintf(stderr, "usage: media_trace %s FOLDER\n", bench::BenchVideoNames().c_str());
        return 2;
    }
    const std::filesystem::path folder = argv[2];
    const std::string written = bench::BenchVideoFile(*video);
    const std::string videoName = std::string(video->name) + ".mkv";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (written.empty() || !std::filesystem::copy_file(written, folder / videoName,
                                                       std::filesystem::copy_options::overwrite_existing, error)) {
        std::fprintf(stderr, "cannot write the video into %s\n", folder.c_str());
        return 1;
    }
    const std::filesystem::path trace = folder / (std::string(video->name) + ".ovtrace");
    if (!WriteTrace(trace, videoName, *video)) {
        std::fprintf(stderr, "cannot write %s\n", trace.c_str());
        return 1;
    }
    std::printf("%s\n", trace.c_str());
    return 0;
}
