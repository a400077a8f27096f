// Repairs damaged trace files and checks that every repair that reports
// success leaves a file that opens and whose samples all read.
//
// The first input byte chooses the damaged file: bit 2 set starts from a
// sound trace written by our writer, which the rest of the input damages
// (each 4 bytes: a 24-bit offset and a byte to put there; a final shorter
// group cuts the file at its offset); bit 2 clear takes the rest of the input
// as the file itself. Bits 0 and 1 then fix the header checksum and the
// checksum of every block header, so that the search gets past them.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "storage/common/LittleEndian.h"
#include "storage/container/BlockHeader.h"
#include "storage/container/ContainerChecksum.h"
#include "storage/container/File.h"
#include "storage/container/FileHeader.h"
#include "storage/repair/Repairer.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "tests/fuzz/ChecksumFixes.h"
#include "tests/support/MemoryFile.h"
#include "tests/support/TraceFileWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kPlaceholderSampleSize = 10;  // the largest sample of the data types

void Check(bool condition) {
    if (!condition)
        std::abort();
}

std::filesystem::path Scratch(const char* name) {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvalen-repair-fuzz-XXXXXX").string();
        Check(::mkdtemp(pattern.data()) != nullptr);
        return std::filesystem::path(pattern);
    }();
    return folder / name;
}

// A small sound trace: two signals, a few pairs each, one with a 16-byte
// time head and older codecs.
const Bytes& SoundTrace() {
    static const Bytes bytes = [] {
        std::wstring path = Scratch("sound.ovtrace").wstring();
        test::TraceFileWriter writer;
        Check(writer.Create(path) == DM::StorageResult::Ok);
        writer.AddSource(0, L"CAN 1");
        for (std::uint16_t s = 0; s < 2; ++s) {
            std::size_t signal = writer.AddSignal(0, s, L"Signal", 5, 4);
            for (int pair = 0; pair < 3; ++pair) {
                std::vector<std::int64_t> stamps;
                std::vector<std::int32_t> values;
                for (int i = 0; i < 20; ++i) {
                    stamps.push_back(1000 * pair + 10 * i);
                    values.push_back(pair * 100 + i);
                }
                test::BlockForm form{.longTimeHead = pair == 1,
                                     .timeCompression = pair == 2 ? DM::kCompressionTimeSnappy : DM::kCompressionTimeZstd,
                                     .dataCompression = pair == 2 ? DM::kCompressionZlib : DM::kCompressionZstd};
                Check(writer.AppendBlock(signal, stamps, test::EncodeFixedSamples(values), form) == DM::StorageResult::Ok);
            }
        }
        Check(writer.Close() == DM::StorageResult::Ok);
        std::ifstream in(Scratch("sound.ovtrace"), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

Bytes Damage(Bytes bytes, const std::uint8_t* edits, std::size_t size) {
    for (std::size_t at = 0; at < size && !bytes.empty(); at += 4) {
        std::size_t offset = (edits[at] | (at + 1 < size ? edits[at + 1] << 8 : 0) |
                              (at + 2 < size ? edits[at + 2] << 16 : 0)) % bytes.size();
        if (at + 4 > size)
            bytes.resize(offset);
        else
            bytes[offset] = edits[at + 3];
    }
    return bytes;
}

// Opens the repaired file as the document would and reads every sample.
void CheckRepairedFileOpens(const std::wstring& path) {
    DM::Trace trace;
    Check(trace.Open(path.c_str(), false, true) == DM::StorageResult::Ok);
    for (std::uint32_t slot = 0; slot < trace.GetSourceCount(); ++slot) {
        DM::Source* source = trace.GetSource(slot);
        for (std::uint32_t index = 0; source != nullptr && index < source->GetSignalCount(); ++index) {
            DM::Signal* signal = source->GetSignal(index);
            if (signal == nullptr)
                continue;
            for (std::int64_t next = 0;;) {
                std::int64_t at = next;
                const std::uint8_t* data = nullptr;
                DM::StampArray stamps;
                std::uint32_t count = 0;
                DM::StorageResult read = signal->AccessSamplesByIndex(at, data, stamps, count);
                Check(read == DM::StorageResult::Ok);
                if (count == 0)
                    break;
                next = at + count;
            }
            signal->ReleaseSamples();
        }
    }
    DM::BlockManagerStatistics statistics;
    trace.GetStatistics(statistics);
    Check(statistics.lastResult == DM::StorageResult::Ok);
    Check(trace.Close() == DM::StorageResult::Ok);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    auto disk = std::make_shared<test::MemoryDisk>();
    disk->exists = true;
    if (data[0] & 4)
        disk->bytes = Damage(SoundTrace(), data + 1, size - 1);
    else
        disk->bytes.assign(data + 1, data + size);
    fuzz::FixChecksums(disk->bytes, data[0]);

    std::wstring target = Scratch("repaired.ovtrace").wstring();
    CRepairer repairer(kPlaceholderSampleSize, std::make_unique<test::MemoryFile>(disk), std::make_unique<io::File>());
    std::uint32_t result = repairer.Start(L"damaged", target.c_str());
    Check(result == 0);
    int last = 0;
    while (result == 0) {
        int percent = -1;
        result = repairer.Step(percent);
        Check(percent >= last && percent <= 100);
        last = percent;
    }
    Check(repairer.Close() == 0);
    if (result == CRepairer::kRepairComplete)
        CheckRepairedFileOpens(target);
    return 0;
}
