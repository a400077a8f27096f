#include "bench/FullTraceRead.h"

#include <vector>

#include "storage/container/BlockFile.h"
#include "storage/trace/Signal.h"
#include "storage/trace/SignalBlockFormat.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "tools/TraceFileWriter.h"

namespace bench {

FullReadCounts ReadEverySample(DM::Trace& trace) {
    FullReadCounts counts;
    for (std::uint32_t slot = 0; slot < trace.GetSourceCount(); ++slot) {
        DM::Source* source = trace.GetSource(slot);
        if (source == nullptr)
            continue;
        for (std::uint32_t index = 0; index < source->GetSignalCount(); ++index) {
            DM::Signal* signal = source->GetSignal(index);
            if (signal == nullptr)
                continue;
            for (std::int64_t next = 0;;) {
                std::int64_t first = next;
                const std::uint8_t* data = nullptr;
                DM::StampArray stamps;
                std::uint32_t count = 0;
                if (signal->AccessSamplesByIndex(first, data, stamps, count) != DM::StorageResult::Ok) {
                    counts.failed = true;
                    break;
                }
                if (count == 0)
                    break;
                for (std::uint32_t i = 0; i < count; ++i)
                    counts.checksum += static_cast<std::uint64_t>(stamps[i]);
                std::vector<std::uint32_t> sizes;
                std::vector<std::uint32_t> offsets;
                signal->GetSampleLayout(data, count, sizes, offsets);
                const std::uint32_t bytes = offsets.back() + sizes.back();
                for (std::uint32_t i = 0; i < bytes; ++i)
                    counts.checksum += data[i];
                counts.touchedBytes += bytes + 8ull * count;
                next = first + count;
            }
            signal->ReleaseSamples();
        }
    }
    return counts;
}

std::uint64_t DistinctSampleBlockBytes(const std::wstring& path) {
    DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion);
    auto timeCodecs = tools::RegisterTimeCodecs(file);
    if (file.Open(path.c_str(), false, true) != DM::StorageResult::Ok)
        return 0;
    std::uint64_t bytes = 0;
    DM::BlockData block(0, 0);
    for (std::uint32_t id = 1, found = 0; found < file.GetBlockCount() && id != 0; ++id) {
        DM::StorageResult read = file.ReadBlock(id, block);
        if (read == DM::StorageResult::BlockNotFound)
            continue;
        if (read != DM::StorageResult::Ok)
            return 0;
        ++found;
        const std::uint32_t type = block.GetType();
        if (type == DM::kBlockTypeSampleData || type == DM::kBlockTypeOwnTime || type == DM::kBlockTypeSharedTime)
            bytes += block.GetSize();
    }
    file.Close(false);
    return bytes;
}

}  // namespace bench
