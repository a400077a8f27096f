// generate_trace: writes a sample trace file for tests, benchmarks and
// demonstrations. The same arguments give the same bytes.
//
//   generate_trace [--seed N] [--sources N] [--signals N] [--alarms N] [--samples N]
//                  [--period NS] [--block-samples N] [--codec zstd|zlib|snappy|none] [--demo]
//                  [--camera-encoder NAME] [--camera-container NAME] [--camera-b-frames N]
//                  [--camera-key-frames N] [--camera-size WxH] [--camera-rate N] [--camera-seconds N]
//                  [--camera-grain N] [--camera-mbps N] [--camera-index-first] FILE
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/win32/utf8.h"
#include "tools/TraceGenerator.h"

namespace {

// Printed to stderr by main when ParseArguments returns false, after the one-line message that
// names the bad argument. Options that parse but that CheckOptions turns down get only that
// check's message. The defaults quoted here are plain text, so a changed default in DemoCamera has
// to be changed here by hand as well.
constexpr const char* kUsage =
    "usage: generate_trace [--seed N] [--sources N] [--signals N] [--alarms N] [--samples N] [--period NS]\n"
    "                      [--block-samples N] [--codec zstd|zlib|snappy|none] [--demo]\n"
    "                      [--camera-encoder NAME] [--camera-container NAME] [--camera-b-frames N]\n"
    "                      [--camera-key-frames N] [--camera-size WxH] [--camera-rate N] [--camera-seconds N]\n"
    "                      [--camera-grain N] [--camera-mbps N] [--camera-index-first] FILE\n"
    "  --signals: numeric signals (a string signal comes on top); --alarms: ALARM signals beside them;\n"
    "  --samples: per numeric (and alarm) signal;\n"
    "  --period: ns between samples; --demo: symbols and units, signals of every other data type\n"
    "  and a camera, whose video goes beside FILE (its name with .mkv, .mp4 or .avi);\n"
    "  --camera-encoder: FFmpeg's encoder of the camera's video (mpeg4, libx264; default mpeg4);\n"
    "  --camera-container: matroska, mp4 or avi (default matroska); --camera-b-frames: B-frames\n"
    "  in a row (default 0); --camera-key-frames: frames from one key frame to\n"
    "  the next (default 25); --camera-size: pixels, even (default 320x240);\n"
    "  --camera-rate: frames a second (default 25); --camera-seconds: its length (default 10);\n"
    "  --camera-grain: a sensor's noise, 0 to 255 (default 0): frames as costly to store and\n"
    "  decode as a real camera's; --camera-mbps: its bit rate in Mbit/s (default: half a bit a pixel);\n"
    "  --camera-index-first: an MP4's index before its frames' data, as for streaming.\n";

// Succeeds only if the whole of text is one number that fits T. Empty text, a leading space or
// plus sign, and a value too large for T all fail. No range narrower than T's is checked here.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, out);
    // from_chars stops at the first character it cannot use and still reports success: "12x"
    // stores 12 and leaves stop at the x. Comparing stop with end turns that into a failure,
    // though out has already changed by then.
    return error == std::errc() && stop == end;
}

// Reads the arguments into options and path; false (with a message) on any
// argument it does not know or cannot read.
bool ParseArguments(int argc, char** argv, tools::TraceGeneratorOptions& options, std::string& path) {
    // Options and the file name may come in any order, and a repeated option overwrites the
    // earlier value. On failure options may be partly filled, so the caller must not go on with
    // them.
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        // Anything without two leading dashes is the output file, so "-x" is taken as a file name.
        if (!argument.starts_with("--")) {
            if (!path.empty()) {
                std::fprintf(stderr, "one output file only\n");
                return false;
            }
            path = argument;
            continue;
        }
        if (argument == "--demo") {
            options.demo = true;
            continue;
        }
        if (argument == "--camera-index-first") {
            options.camera.indexFirst = true;
            continue;
        }
        // From here on every option takes a value. An unknown option at the end of the line is
        // therefore also reported as needing one.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s needs a value\n", argv[i]);
            return false;
        }
        // Takes the next argument whatever it looks like, even one that starts with "--", and
        // moves i past it.
        std::string_view value = argv[++i];
        // Stays false when no branch below knows the option, so unknown options and unreadable
        // values share one error exit.
        bool read = false;
        if (argument == "--seed")
            read = ParseNumber(value, options.seed);
        else if (argument == "--sources")
            read = ParseNumber(value, options.sources);
        else if (argument == "--signals")
            read = ParseNumber(value, options.numericSignals);
        else if (argument == "--alarms")
            read = ParseNumber(value, options.alarmSignals);
        else if (argument == "--samples")
            read = ParseNumber(value, options.samplesPerSignal);
        else if (argument == "--period")
            read = ParseNumber(value, options.samplePeriod);
        else if (argument == "--block-samples")
            read = ParseNumber(value, options.samplesPerBlock);
        else if (argument == "--camera-encoder") {
            options.camera.encoder = value;
            read = true;
        } else if (argument == "--camera-container") {
            options.camera.container = value;
            read = true;
        } else if (argument == "--camera-b-frames")
            read = ParseNumber(value, options.camera.bFrames);
        else if (argument == "--camera-key-frames")
            read = ParseNumber(value, options.camera.keyFrameInterval);
        else if (argument == "--camera-size") {
            // "640x480" splits at index 3 into 640 and 480. "640x480x2" fails, because the second
            // part, "480x2", is not wholly a number. Without an x, the npos test stops the line
            // before either substr runs.
            const std::size_t by = value.find('x');
            read = by != std::string_view::npos && ParseNumber(value.substr(0, by), options.camera.width) &&
                   ParseNumber(value.substr(by + 1), options.camera.height);
        } else if (argument == "--camera-rate")
            read = ParseNumber(value, options.camera.framesPerSecond);
        else if (argument == "--camera-seconds")
            read = ParseNumber(value, options.camera.seconds);
        else if (argument == "--camera-grain")
            read = ParseNumber(value, options.camera.grain);
        else if (argument == "--camera-mbps")
            read = ParseNumber(value, options.camera.megabitsPerSecond);
        else if (argument == "--codec") {
            std::optional<tools::TraceCodec> codec = tools::ParseTraceCodec(value);
            read = codec.has_value();
            if (read)
                options.codec = *codec;
        }
        if (!read) {
            // i already stands on the value, so the option's name is at i - 1.
            std::fprintf(stderr, "cannot use %s %s\n", argv[i - 1], argv[i]);
            return false;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "no output file\n");
        return false;
    }
    return true;
}

}  // namespace

// Exit status 2 means the arguments were refused before GenerateTrace was called, 1 that
// generating the trace failed, and 0 success.
int main(int argc, char** argv) {
    tools::TraceGeneratorOptions options;
    std::string path;
    if (!ParseArguments(argc, argv, options, path)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // ParseArguments looks at each value alone and only at its form; this call judges the filled
    // options, and an empty string means they are accepted.
    if (std::string problem = tools::CheckOptions(options); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 2;
    }
    tools::TraceSummary summary;
    // The name's own bytes, UTF-8 or not.
    DM::StorageResult result = tools::GenerateTrace(platform::NativeToWide(path), options, &summary);
    if (result != DM::StorageResult::Ok) {
        std::fprintf(stderr, "writing %s failed: storage result %u\n", path.c_str(), static_cast<unsigned>(result));
        return 1;
    }
    // The divisor 1048576.0 is 1024 * 1024 as a double, which keeps the fraction: 1572864 bytes
    // print as 1.5 MiB.
    std::printf("%s: %u signals, %lld samples, %.1f MiB raw, %.1f MiB in the file\n", path.c_str(), summary.signals,
                static_cast<long long>(summary.samples), summary.rawBytes / 1048576.0, summary.fileBytes / 1048576.0);
    return 0;
}
