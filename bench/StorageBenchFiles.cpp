#include "bench/StorageBenchFiles.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "storage/BlockFile.h"
#include "storage/SignalBlockFormat.h"
#include "storage/TimeCompression.h"
#include "tools/TraceFileWriter.h"

namespace bench {

namespace {

std::filesystem::path Generated(const std::string& name, const tools::TraceGeneratorOptions& options) {
    std::filesystem::path path = DataFolder() / name;
    if (!std::filesystem::exists(path)) {
        std::fprintf(stderr, "generating %s ...\n", path.c_str());
        if (tools::GenerateTrace(path.wstring(), options) != DM::StorageResult::Ok)
            throw std::runtime_error("cannot generate " + path.string());
    }
    return path;
}

}  // namespace

std::filesystem::path DataFolder() {
    const char* folder = std::getenv("ORV_BENCH_DIR");
    std::filesystem::path path =
        folder != nullptr ? std::filesystem::path(folder) : std::filesystem::temp_directory_path() / "orvalen-bench";
    std::filesystem::create_directories(path);
    return path;
}

const std::wstring& LargeTracePath() {
    static const std::wstring path = [] {
        const char* given = std::getenv("ORV_BENCH_TRACE");
        return given != nullptr ? std::filesystem::path(given).wstring() : std::wstring();
    }();
    return path;
}

const DataBlockSet& DataBlocks() {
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
        std::uint32_t found = 0;
        for (std::uint32_t id = 1; found < file.GetBlockCount(); ++id) {
            DM::BlockData block(0, 0);
            if (file.ReadBlock(id, block) != DM::StorageResult::Ok)
                continue;
            ++found;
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

std::uint64_t ResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;  // given in kB
    return 0;
}

}  // namespace bench
