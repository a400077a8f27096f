// The space of a block file over many saves: what a commit frees is used
// again and the free end of the file is cut off, so that however records are
// rewritten, added and deleted, save after save, the file keeps within twice
// its live blocks and one save's records, and opens with every block.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/storage/TraceFileImage.h"

namespace block_file_space_test {
namespace {

using DM::StorageResult;
using test::Bytes;
using test::Filler;
using Records = std::map<std::uint32_t, Bytes>;

// What a closed file holds: the bytes its blocks and directory take, as
// listed, and the file's length.
struct Space {
    std::uint64_t live = 0;
    std::uint64_t length = 0;
};

Space SpaceOf(const Bytes& file) {
    Space space{DM::FileHeader::kSize, file.size()};
    DM::FileHeader header;
    std::copy(file.begin(), file.begin() + DM::FileHeader::kSize, header.GetBytes());
    std::optional<DM::BlockDirectory> directory = test::DirectoryOf(file);
    EXPECT_TRUE(directory);
    if (!directory)
        return space;
    auto extentAt = [&](std::uint64_t offset) { return DM::BlockHeader::Decode(file.data() + offset)->GetExtent(); };
    space.live += extentAt(header.GetDirectoryOffset());
    for (const DM::DirectoryEntry& entry : directory->blocks)
        space.live += extentAt(entry.offset);
    return space;
}

// A file of records saved again and again: each save changes some records
// (rewrites, additions, deletions) and commits; closeEach makes every save a
// session of its own (open, change, close).
class SavedRecords {
public:
    SavedRecords() {
        auto file = test::MakeBlockFile(m_disk);
        EXPECT_EQ(file->Open(L"t", true, false), StorageResult::Ok);
        EXPECT_EQ(file->Close(false), StorageResult::Ok);
        m_file = test::MakeBlockFile(m_disk);
    }

    void Put(std::uint32_t key, const Bytes& contents) {
        auto id = m_ids.find(key);
        DM::BlockData block =
            test::MakeBlock(contents, DM::kCompressionNone, DM::kBlockTypeXml, id != m_ids.end() ? id->second : 0);
        ASSERT_EQ(m_file->WriteBlock(block), StorageResult::Ok);
        m_ids[key] = block.GetId();
        m_records[block.GetId()] = contents;
        m_saveBytes += DM::BlockHeader::kSize + contents.size();
    }
    void Remove(std::uint32_t key) {
        auto id = m_ids.find(key);
        if (id == m_ids.end())
            return;
        ASSERT_EQ(m_file->DeleteBlock(id->second), StorageResult::Ok);
        m_records.erase(id->second);
        m_ids.erase(id);
    }
    // One save: open unless open, the changes, a commit (and a close).
    void Save(const std::function<void(SavedRecords&)>& changes, bool close) {
        if (!m_file->IsOpen())
            ASSERT_EQ(m_file->Open(L"t", false, false), StorageResult::Ok);
        m_saveBytes = 0;
        changes(*this);
        m_largestSave = std::max(m_largestSave, m_saveBytes);
        ASSERT_EQ(close ? m_file->Close(false) : m_file->Commit(), StorageResult::Ok);
    }
    void Close() {
        if (m_file->IsOpen())
            ASSERT_EQ(m_file->Close(false), StorageResult::Ok);
    }
    // The blocks as a reader of the closed file finds them.
    Records Reopened() const {
        Records found;
        auto reader = test::MakeBlockFile(test::MakeDisk(m_disk->bytes));
        EXPECT_EQ(reader->Open(L"t", false, true), StorageResult::Ok);
        for (const auto& [id, contents] : m_records) {
            DM::BlockData block(0, 0);
            if (reader->ReadBlock(id, block) == StorageResult::Ok)
                found[id] = test::ContentsOf(block);
        }
        EXPECT_EQ(reader->GetBlockCount(), m_records.size());
        return found;
    }

    const Bytes& Bytes_() const { return m_disk->bytes; }
    const Records& Expected() const { return m_records; }
    std::uint64_t LargestSave() const { return m_largestSave; }

private:
    std::shared_ptr<test::MemoryDisk> m_disk = test::MakeDisk();
    std::unique_ptr<DM::BlockFile> m_file;
    std::map<std::uint32_t, std::uint32_t> m_ids;  // record key -> block id
    Records m_records;                             // by block id
    std::uint64_t m_saveBytes = 0;
    std::uint64_t m_largestSave = 0;
};

// Record k of save s: sizes spread from 30 bytes to 3 KiB, and the contents
// change with every save.
Bytes Record(std::uint32_t k, int s, std::size_t size) {
    return Filler(size, static_cast<std::uint8_t>(k * 7 + s));
}
std::size_t SpreadSize(std::uint32_t k) { return 30 + (k * 977) % 3000; }

struct Pattern {
    const char* what;
    std::function<void(SavedRecords&, int save)> changes;
};

const std::vector<Pattern>& Patterns() {
    static const std::vector<Pattern> patterns = {
        {"the same records every save",
         [](SavedRecords& r, int) {
             for (std::uint32_t k = 0; k < 20; ++k)
                 r.Put(k, Record(k, 0, SpreadSize(k)));
         }},
        {"every record rewritten with new contents",
         [](SavedRecords& r, int s) {
             for (std::uint32_t k = 0; k < 20; ++k)
                 r.Put(k, Record(k, s, SpreadSize(k)));
         }},
        {"records that grow a little every save",
         [](SavedRecords& r, int s) {
             for (std::uint32_t k = 0; k < 10; ++k)
                 r.Put(k, Record(k, s, SpreadSize(k) + 3 * static_cast<std::size_t>(s)));
         }},
        {"records that shrink and grow in turn",
         [](SavedRecords& r, int s) {
             for (std::uint32_t k = 0; k < 12; ++k)
                 r.Put(k, Record(k, s, (s + k) % 2 == 0 ? SpreadSize(k) : SpreadSize(k) / 3 + 25));
         }},
        {"a few of many records, in turn",
         [](SavedRecords& r, int s) {
             if (s == 0) {
                 for (std::uint32_t k = 0; k < 150; ++k)
                     r.Put(k, Record(k, s, SpreadSize(k)));
                 return;
             }
             for (std::uint32_t k = 0; k < 5; ++k)
                 r.Put((static_cast<std::uint32_t>(s) * 5 + k) % 150, Record(k, s, SpreadSize(k * 31 + s)));
         }},
        {"records added and the oldest deleted",
         [](SavedRecords& r, int s) {
             auto key = static_cast<std::uint32_t>(s);
             r.Put(key, Record(key, s, SpreadSize(key)));
             r.Put(key + 1000, Record(key, s, 200));
             if (s >= 8) {
                 r.Remove(key - 8);
                 r.Remove(key + 1000 - 8);
             }
             r.Put(5000, Record(0, s, 40 + static_cast<std::size_t>(s % 7) * 100));
         }},
        {"one large record among small ones",
         [](SavedRecords& r, int s) {
             r.Put(0, Record(0, s, 60'000 + static_cast<std::size_t>(s % 3) * 5000));
             for (std::uint32_t k = 1; k < 8; ++k)
                 r.Put(k, Record(k, s, 50 + k));
         }},
    };
    return patterns;
}

void ExpectWithinBound(const SavedRecords& records, const std::string& when) {
    Space space = SpaceOf(records.Bytes_());
    EXPECT_LE(space.length, 2 * space.live + records.LargestSave())
        << when << ": " << space.length << " bytes for " << space.live << " live";
}

TEST(BlockFileSpace, ManySavesKeepTheFileWithinTwiceItsLiveBlocksAndOneSave) {
    constexpr int kSaves = 120;
    for (bool closeEach : {false, true}) {
        for (const Pattern& pattern : Patterns()) {
            SCOPED_TRACE(std::string(pattern.what) + (closeEach ? ", a session per save" : ", one session"));
            SavedRecords records;
            for (int s = 0; s < kSaves; ++s) {
                records.Save([&](SavedRecords& r) { pattern.changes(r, s); }, closeEach);
                if (closeEach && s % 10 == 9)
                    ExpectWithinBound(records, "after save " + std::to_string(s));
            }
            records.Close();
            ExpectWithinBound(records, "closed");
            EXPECT_EQ(records.Reopened(), records.Expected());
        }
    }
}

}  // namespace
}  // namespace block_file_space_test
