/*
 * Supplies the storage benchmarks with trace files and with ways to put those files into or out of
 * the page cache. A generated trace lives in the data folder beside a note of its options, and
 * Generated compares that note with the wanted options to choose between reuse and a new run. The
 * accessors for the traces and the block set keep their result in a function-local static, so the
 * work happens on the first call and later calls return the same object.
 */
#include "bench/StorageBenchFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "storage/container/BlockFile.h"
#include "storage/trace/SignalBlockFormat.h"
#include "storage/trace/TimeCompression.h"
#include "tools/TraceFileWriter.h"

namespace bench {

namespace {

// The options a file is generated with, as the note beside it records them.
std::string OptionsText(const tools::TraceGeneratorOptions& options) {
    // This text is the key for reuse: an option missing from it could change without the trace
    // being generated again.
    std::ostringstream text;
    text << "seed " << options.seed << "\nsources " << options.sources << "\nsignals " << options.numericSignals
         << "\nsamples " << options.samplesPerSignal << "\nperiod " << options.samplePeriod << "\nblock-samples "
         << options.samplesPerBlock << "\ncodec " << static_cast<int>(options.codec) << "\n";
    return text.str();
}

// A file that cannot be opened reads as an empty string, which never equals an options text, so a
// missing note leads to generation.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The trace name in the data folder, generated unless a file made with the
// same options is there: the note beside it (written only once the trace is
// complete) names the options.
std::filesystem::path Generated(const std::string& name, const tools::TraceGeneratorOptions& options) {
    std::filesystem::path path = DataFolder() / name;
    std::filesystem::path note = path;
    note += ".options";
    const std::string wanted = OptionsText(options);
    if (std::filesystem::exists(path) && FileText(note) == wanted)
        return path;
    // The old note goes first: if generation is interrupted or fails, the partial trace has no
    // note and the next run makes it anew.
    std::filesystem::remove(note);
    std::fprintf(stderr, "generating %s ...\n", path.c_str());
    if (tools::GenerateTrace(path.wstring(), options) != DM::StorageResult::Ok)
        throw std::runtime_error("cannot generate " + path.string());
    std::ofstream(note, std::ios::binary) << wanted;
    return path;
}

}  // namespace

std::filesystem::path DataFolder() {
    // Never a shared temporary folder: another user's or build's file of the
    // same name would be taken for ours.
    const char* folder = std::getenv("ORVALEN_BENCH_DIR");
    std::filesystem::path path = folder != nullptr
                                     ? std::filesystem::path(folder)
                                     : std::filesystem::read_symlink("/proc/self/exe").parent_path() / "bench-data";
    std::filesystem::create_directories(path);
    return path;
}

const std::wstring& LargeTracePath() {
    static const std::wstring path = [] {
        const char* given = std::getenv("ORVALEN_BENCH_TRACE");
        return given != nullptr ? std::filesystem::path(given).wstring() : std::wstring();
    }();
    return path;
}

const DataBlockSet& DataBlocks() {
    // If the initializer throws, the static stays uninitialized and the next call tries again.
    static const DataBlockSet set = [] {
        tools::TraceGeneratorOptions options;
        options.sources = 1;
        options.numericSignals = static_cast<std::uint32_t>(tools::GeneratedNumericTypes().size());
        options.samplesPerSignal = 262'144;  // 32 blocks of each type, 12 MiB of values
        DataBlockSet blocks;
        blocks.path = Generated("blocks.ovtrace", options).wstring();
        DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion);
        auto timeCodecs = tools::RegisterTimeCodecs(file);
        if (file.Open(blocks.path.c_str(), false, true) != DM::StorageResult::Ok)
            throw std::runtime_error("cannot open the block set");
        // Ids may have gaps, so the loop counts the blocks it has read instead of stopping at an
        // id equal to the block count.
        std::uint32_t found = 0;
        for (std::uint32_t id = 1; found < file.GetBlockCount(); ++id) {
            DM::BlockData block(0, 0);
            if (file.ReadBlock(id, block) != DM::StorageResult::Ok)
                continue;
            ++found;
            // Other blocks still count as found, or the loop would not reach its end. An entry in
            // ids and the one at the same index in contents belong together.
            if (block.GetType() != DM::kBlockTypeSampleData || block.GetCompression() != DM::kCompressionZstd)
                continue;
            blocks.ids.push_back(id);
            blocks.contents.emplace_back(block.GetData(), block.GetData() + block.GetSize());
            blocks.rawBytes += block.GetSize();
        }
        file.Close(false);
        return blocks;
    }();
    return set;
}

const std::wstring& SixteenSignalTrace() {
    static const std::wstring path = [] {
        tools::TraceGeneratorOptions options;
        options.seed = 7;
        options.sources = 2;
        options.numericSignals = 16;
        options.samplesPerSignal = 7'000'000;
        options.samplePeriod = 1'000'000;
        return Generated("sixteen-signals.ovtrace", options).wstring();
    }();
    return path;
}

double ReadThrough(const std::filesystem::path& path) {
    const auto start = std::chrono::steady_clock::now();
    std::ifstream file(path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    // The last read usually falls short and fails, yet delivers bytes; gcount keeps the loop going
    // for it. With 2.5 MiB, two reads fill the buffer, the third gets 0.5 MiB and the fourth gets
    // none.
    while (file.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || file.gcount() > 0) {
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::map<std::string, double> RunTraceFullRead(const std::filesystem::path& trace, const std::string& arguments) {
    const std::filesystem::path program =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "trace_full_read";
    // The quotes keep a path with spaces in one piece; the arguments stay outside them so that
    // they can hold several options.
    const std::string command = "'" + program.string() + "' '" + trace.string() + "' " + arguments;
    return RunAndReadValues(command);
}

// The length 0 given to posix_fadvise means up to the end of the file. False comes back when
// opening, syncing or the advice fails.
bool DropFromPageCache(const std::filesystem::path& path) {
    int descriptor = ::open(path.c_str(), O_RDONLY);
    if (descriptor < 0)
        return false;
    // Written pages must reach the disk first: dirty ones are not dropped.
    bool dropped = ::fdatasync(descriptor) == 0 && ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(descriptor);
    return dropped;
}

}  // namespace bench
