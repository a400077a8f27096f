// Opens arbitrary bytes as a trace file, reads its blocks, then works on it
// and checks that what it wrote opens again. The first input byte chooses
// whether the checksums of the header and of every block header are fixed
// up first, so that the search gets past them.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "storage/common/LittleEndian.h"
#include "storage/container/BlockFile.h"
#include "storage/container/BlockHeader.h"
#include "storage/container/ContainerChecksum.h"
#include "storage/container/FileHeader.h"
#include "storage/trace/TimeCompression.h"
#include "tests/fuzz/ChecksumFixes.h"
#include "tests/support/MemoryFile.h"

namespace {

constexpr std::uint32_t kIdsToRead = 64;

struct TimeCodecs {
    DM::TimeCompression zlib{DM::kCompressionTimeZlib, -1};
    DM::TimeCompression snappy{DM::kCompressionTimeSnappy, 0};
    DM::TimeCompression zstd{DM::kCompressionTimeZstd, 5};
};

std::unique_ptr<DM::BlockFile> OpenOn(const std::shared_ptr<test::MemoryDisk>& disk, TimeCodecs& codecs) {
    auto file = std::make_unique<DM::BlockFile>(DM::kTraceFileMagics, DM::kTraceFileVersion,
                                                std::make_unique<test::MemoryFile>(disk));
    file->RegisterCompression(DM::kCompressionTimeZlib, &codecs.zlib);
    file->RegisterCompression(DM::kCompressionTimeSnappy, &codecs.snappy);
    file->RegisterCompression(DM::kCompressionTimeZstd, &codecs.zstd);
    return file;
}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    auto disk = std::make_shared<test::MemoryDisk>();
    disk->bytes.assign(data + 1, data + size);
    disk->exists = true;
    fuzz::FixChecksums(disk->bytes, data[0]);
    TimeCodecs codecs;

    // Read-only: nothing may change.
    std::vector<std::uint8_t> original = disk->bytes;
    {
        auto file = OpenOn(disk, codecs);
        if (file->Open(L"fuzz", false, true) != DM::StorageResult::Ok)
            return 0;
        for (std::uint32_t id = 1; id <= kIdsToRead; ++id) {
            DM::BlockData block(0, 0);
            file->ReadBlock(id, block);
        }
        Check(file->Close(false) == DM::StorageResult::Ok);
    }
    Check(disk->bytes == original);

    // Writable: change it, close it, and it opens again with the new block.
    auto file = OpenOn(disk, codecs);
    if (file->Open(L"fuzz", false, false) != DM::StorageResult::Ok)
        return 0;
    DM::BlockData fresh(DM::kBlockTypeXml, DM::kCompressionZstd);
    std::uint32_t freshSize = static_cast<std::uint32_t>(size % 300);
    std::uint8_t* contents = fresh.Resize(freshSize);
    for (std::uint32_t i = 0; i < freshSize; ++i)
        contents[i] = static_cast<std::uint8_t>(i * 7);
    DM::StorageResult written = file->WriteBlock(fresh);
    for (std::uint32_t id = 1; id <= kIdsToRead; id += 2) {
        DM::BlockData block(0, 0);
        if (id != fresh.GetId() && file->ReadBlock(id, block) == DM::StorageResult::Ok)
            file->WriteBlock(block);
        if (id + 1 != fresh.GetId())
            file->DeleteBlock(id + 1);
    }
    if (file->Close(false) != DM::StorageResult::Ok)
        return 0;
    Check(file->Open(L"fuzz", false, true) == DM::StorageResult::Ok);
    if (written == DM::StorageResult::Ok) {
        DM::BlockData back(0, 0);
        Check(file->ReadBlock(fresh.GetId(), back) == DM::StorageResult::Ok);
        Check(back.GetSize() == freshSize);
        for (std::uint32_t i = 0; i < freshSize; ++i)
            Check(back.GetData()[i] == static_cast<std::uint8_t>(i * 7));
    }
    return 0;
}
