// Helpers of the block-cache tests: a cache on a memory disk whose file calls
// are counted (and failed on request), and short forms of locking, filling
// and reading blocks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "storage/cache/BlockManager.h"
#include "storage/trace/SignalBlockFormat.h"
#include "tests/storage/LiveBlockScan.h"
#include "tests/storage/TraceFileImage.h"
#include "tests/support/FaultInjectingFile.h"

namespace test {

inline void Fill(DM::Block& block, const Bytes& contents) {
    std::uint8_t* data = block.Resize(static_cast<std::uint32_t>(contents.size()));
    std::copy(contents.begin(), contents.end(), data);
}

struct CacheOnMemoryDisk {
    std::shared_ptr<MemoryDisk> disk;
    FaultInjectingFile* file;  // owned by the cache
    std::unique_ptr<DM::BlockManager> cache;

    explicit CacheOnMemoryDisk(std::shared_ptr<MemoryDisk> onDisk = MakeDisk()) : disk(std::move(onDisk)) {
        auto counting = std::make_unique<FaultInjectingFile>(std::make_unique<MemoryFile>(disk));
        file = counting.get();
        cache = std::make_unique<DM::BlockManager>(DM::kTraceFileMagics, DM::kTraceFileVersion, std::move(counting));
    }

    DM::StorageResult Create() { return cache->Open(L"t.ovtrace", true, false); }
    DM::StorageResult OpenExisting(bool readOnly = false) { return cache->Open(L"t.ovtrace", false, readOnly); }

    // A new block holding contents, released modified; its id. A block of
    // samples: the file writes it live at once, where a record's copy stays
    // without its mark until a commit lists it.
    std::uint32_t Add(const Bytes& contents, std::int32_t priority = DM::kBlockPriorityDefault) {
        DM::Block* block = nullptr;
        EXPECT_EQ(cache->CreateBlock(&block, DM::BlockAccessMode::Write, DM::kBlockTypeSampleData,
                                     DM::kCompressionNone),
                  DM::StorageResult::Ok);
        if (!block)
            return 0;
        Fill(*block, contents);
        block->SetPriority(priority);
        std::uint32_t id = block->GetId();
        cache->ReleaseBlock(&block, DM::BlockAccessMode::Write, true);
        return id;
    }
    // Gives a block new contents under a write lock.
    void Put(std::uint32_t id, const Bytes& contents) {
        DM::Block* block = Lock(id, DM::BlockAccessMode::Write);
        if (!block)
            return;
        Fill(*block, contents);
        cache->ReleaseBlock(&block, DM::BlockAccessMode::Write, true);
    }
    DM::Block* Lock(std::uint32_t id, DM::BlockAccessMode mode) {
        DM::Block* block = nullptr;
        EXPECT_EQ(cache->AccessBlock(id, &block, mode), DM::StorageResult::Ok) << "block " << id;
        return block;
    }
    Bytes Read(std::uint32_t id) {
        DM::Block* block = Lock(id, DM::BlockAccessMode::Read);
        if (!block)
            return {};
        Bytes contents = ContentsOf(*block);
        cache->ReleaseBlock(&block, DM::BlockAccessMode::Read, false);
        return contents;
    }
    // Whether a read of the block is served without a file call.
    bool IsCached(std::uint32_t id) {
        std::uint64_t before = file->GetCallCount();
        Read(id);
        return file->GetCallCount() == before;
    }
    DM::BlockManagerStatistics Statistics() {
        DM::BlockManagerStatistics statistics;
        cache->GetStatistics(statistics);
        return statistics;
    }
    void FailNextFileCall(FaultInjectingFile::Fault fault = FaultInjectingFile::Fault::Error) {
        file->InjectAt(file->GetCallCount() + 1, fault);
    }
    // The last live copy of each block that reached the disk: id -> contents.
    std::map<std::uint32_t, Bytes> OnDisk() const {
        std::map<std::uint32_t, Bytes> found;
        for (ScannedBlock& block : ScanLiveBlocks(disk->bytes))
            found[block.id] = std::move(block.contents);
        return found;
    }
};

// Opens the disk's file read-only with a block file of its own: the result of
// the open, and the contents of every listed block.
struct ClosedFile {
    DM::StorageResult opened;
    std::map<std::uint32_t, Bytes> blocks;
};

inline ClosedFile ReadClosedFile(const std::shared_ptr<MemoryDisk>& disk) {
    ClosedFile closed;
    auto file = MakeBlockFile(disk);
    closed.opened = file->Open(L"t.ovtrace", false, true);
    if (closed.opened != DM::StorageResult::Ok)
        return closed;
    if (std::optional<DM::BlockDirectory> directory = DirectoryOf(disk->bytes)) {
        for (const DM::DirectoryEntry& entry : directory->blocks) {
            DM::BlockData block(0, 0);
            EXPECT_EQ(file->ReadBlock(entry.id, block), DM::StorageResult::Ok) << "block " << entry.id;
            closed.blocks[entry.id] = ContentsOf(block);
        }
    }
    file->Close(false);
    return closed;
}

}  // namespace test
