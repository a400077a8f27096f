// TraceGenerator writes sample traces of any size for tests, benchmarks and
// demonstrations, the same bytes for the same options (seed included).
//
// A generated trace holds numeric signals of every fixed-size numeric type,
// spread over its sources, and one string signal (STR8, varying size) on the
// first source; a demonstration trace adds signals of the other types. The
// signals of a source are sampled at the same instants, a period apart with a
// little jitter, now and then after a pause in the recording; some blocks
// hold a short run of placeholder samples (gap flag).
// The first numeric signal of a source owns its time blocks; the others share
// them on even block numbers and hold equal own copies on odd ones, as a
// recording does before the time merge has reached them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "storage/common/StorageResult.h"
#include "tools/DemoVideo.h"

namespace tools {

enum class TraceCodec { Zstd, Zlib, Snappy, None };

// The codec named "zstd", "zlib", "snappy" or "none".
std::optional<TraceCodec> ParseTraceCodec(std::string_view name);

struct TraceGeneratorOptions {
    std::uint64_t seed = 1;
    std::uint32_t sources = 2;           // 1 to 16
    std::uint32_t numericSignals = 8;    // spread over the sources in turn
    std::uint32_t alarmSignals = 0;      // ALARM signals after them, spread and sampled the same way
    std::int64_t samplesPerSignal = 100'000;  // of each numeric signal; the string signal gets 1 in 16
    std::int64_t samplePeriod = 1'000'000;    // ns
    std::uint32_t samplesPerBlock = 8192;
    TraceCodec codec = TraceCodec::Zstd;  // of data blocks; time blocks use its time form
    // A demonstration: every signal has a symbol (and a unit where it has
    // one), and two signals of each further data type join the numeric ones
    // (the BCD numbers, ALARM, CHAR and WCHAR) and the events (STR16, STR32,
    // URL and BLOB); a VIDEO signal shows a camera's first seconds, whose
    // video file (DemoVideo) is written beside the trace, named as the trace
    // with its container's extension (DemoVideoPath).
    bool demo = false;
    DemoCamera camera;  // of a demonstration
};

struct TraceSummary {
    std::uint32_t signals = 0;
    std::int64_t samples = 0;      // of all signals
    std::uint64_t rawBytes = 0;    // sample values and one 8-byte stamp per sample, as readers see them
    std::uint64_t fileBytes = 0;
};

// Checks the options; an empty text when they can be generated.
std::string CheckOptions(const TraceGeneratorOptions& options);

// Writes the trace (overwriting path) and a demonstration's video. Options
// that CheckOptions refuses give 11; a video that cannot be written gives 1.
DM::StorageResult GenerateTrace(const std::wstring& path, const TraceGeneratorOptions& options,
                                TraceSummary* summary = nullptr);

// The numeric data types a generated trace uses, in the order its signals take them.
struct NumericType {
    std::uint32_t id;  // data type id
    std::uint32_t size;  // bytes per sample
    const wchar_t* name;
};
std::span<const NumericType> GeneratedNumericTypes();

constexpr std::uint32_t kStringTypeId = 21;  // STR8
constexpr std::uint32_t kVideoTypeId = 18;   // VIDEO

// The video file of a demonstration trace at tracePath: ".mkv" for Matroska,
// ".mp4" for MP4, ".avi" for AVI.
std::wstring DemoVideoPath(const std::wstring& tracePath, const DemoCamera& camera = {});
constexpr std::int64_t kStringPeriodFactor = 16;  // one string sample per 16 numeric ones

}  // namespace tools
