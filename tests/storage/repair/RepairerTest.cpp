// Repair of damaged trace files: files written by our own writer, damaged in
// the ways a crash or a bad disk leaves them, repaired, and opened as the
// document opens them. Every sample whose blocks survived must come back; a
// lost stretch between survivors comes back as flagged placeholders.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "storage/trace/TraceHandle.h"
#include "tests/storage/RepairSupport.h"
#include "tests/support/CapturedStandardError.h"
#include "tests/support/EnabledLogCategory.h"

namespace repairer_test {

namespace {

using DM::StorageResult;
using test::Bytes;
using test::Int32Block;
using test::RawBlock;
using test::ReadSample;
using test::SampleBlock;

constexpr std::uint32_t kTraceBlockId = 1;

// A time block's contents stored without compression under id, as raw bytes.
Bytes PlainBlock(std::uint32_t id, std::uint8_t type, const Bytes& contents) {
    DM::BlockHeader header;
    header.id = id;
    header.type = type;
    header.storedSize = header.rawSize = static_cast<std::uint32_t>(contents.size());
    return test::EncodeBlock(header, contents);
}

// A file whose blocks can be laid out in any order and damaged: source 0
// with signal A (three pairs of 1000 samples, the first stored with Snappy
// and the time compression over zlib) and signal B (two pairs of 50, the
// second with a 16-byte time head). Its "Trace" record names a "Document"
// block; signal A carries a last value and a meta-data entry whose block does
// not exist.
class Repair : public test::TraceFolder {
protected:
    void SetUp() override {
        TraceFolder::SetUp();
        std::wstring sound = PathOf("sound.ovtrace");
        test::SampleTraceFile file(sound);
        m_a = {Int32Block(0, 1000, 10, 1000), Int32Block(1000, 11000, 10, 1000), Int32Block(2000, 21000, 10, 1000)};
        m_b = {Int32Block(0, 500, 7, 50, 1), Int32Block(50, 850, 7, 50, 1)};
        std::size_t a = file.AddSignal();
        std::size_t b = file.AddSignal();
        file.Append(a, m_a[0], {.timeCompression = DM::kCompressionTimeZlib, .dataCompression = DM::kCompressionSnappy});
        file.Append(a, m_a[1]);
        file.Append(a, m_a[2]);
        file.Append(b, m_b[0]);
        file.Append(b, m_b[1], {.longTimeHead = true});
        file.Close();
        m_pairsA = file.writer.GetBlockPairs(a);
        m_pairsB = file.writer.GetBlockPairs(b);
        m_dirA = file.writer.GetDirBlockId(a);
        m_dirB = file.writer.GetDirBlockId(b);
        AddRecords(sound);
        Bytes bytes = test::ReadBytes(sound);
        m_blocks = test::RawBlocksOf(bytes);
        for (const test::ScannedBlock& scanned : test::ScanLiveBlocks(bytes))
            m_contents[scanned.id] = scanned.contents;
    }

    void AddRecords(const std::wstring& path) {
        for (const auto& [id, text] : test::ReadXmlBlocks(path))
            if (text.find("<Source>") != std::string::npos)
                m_sourceId = id;
        {
            DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion);
            ASSERT_EQ(file.Open(path.c_str(), false, false), StorageResult::Ok);
            std::string document = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Document>\n\t<Zoom>3</Zoom>\n</Document>";
            DM::BlockData block = test::MakeBlock(Bytes(document.c_str(), document.c_str() + document.size() + 1),
                                                  DM::kCompressionZstd);
            ASSERT_EQ(file.WriteBlock(block), StorageResult::Ok);
            m_documentId = block.GetId();
            ASSERT_EQ(file.Close(false), StorageResult::Ok);
        }
        auto edit = [](const std::string& from, const std::string& to) {
            return [=](test::BlockContents& contents) {
                std::string text(contents.bytes.begin(), contents.bytes.end());
                text.replace(text.find(from), from.size(), to);
                contents.bytes.assign(text.begin(), text.end());
            };
        };
        ASSERT_EQ(test::RewriteBlock(path, kTraceBlockId,
                                     edit("<Trace>", "<Trace>\n\t<MetaDataBlockId key=\"0\">" +
                                                         std::to_string(m_documentId) + "</MetaDataBlockId>")),
                  StorageResult::Ok);
        ASSERT_EQ(test::RewriteBlock(path, m_sourceId,
                                     edit("\t</Signal>", "\t\t<LastValueSample>5</LastValueSample>\n\t\t<MetaDataBlockId "
                                                         "key=\"3\">99999</MetaDataBlockId>\n\t</Signal>")),
                  StorageResult::Ok);
    }

    // The blocks in the order a recording leaves them when its records are
    // saved early: XML, directories, then the pairs of A and of B.
    std::vector<std::uint32_t> Order() const {
        std::vector<std::uint32_t> order = {kTraceBlockId, m_sourceId, m_documentId, m_dirA, m_dirB};
        for (const auto* pairs : {&m_pairsA, &m_pairsB})
            for (const test::BlockPairIds& pair : *pairs) {
                order.push_back(pair.dataBlockId);
                order.push_back(pair.timeBlockId);
            }
        return order;
    }
    std::vector<Bytes> Blocks(const std::vector<std::uint32_t>& order) const {
        std::vector<Bytes> blocks;
        for (std::uint32_t id : order)
            blocks.push_back(m_blocks.at(id).bytes);
        return blocks;
    }
    std::vector<Bytes> BlocksWithout(std::uint32_t lost) const {
        std::vector<std::uint32_t> order = Order();
        std::erase(order, lost);
        return Blocks(order);
    }
    // The unclosed file cut where block id begins, plus extra bytes.
    Bytes CutAt(std::uint32_t id, std::uint64_t extra) const {
        std::vector<std::uint32_t> order = Order();
        std::vector<std::uint64_t> offsets;
        Bytes bytes = test::Unclosed(Blocks(order), &offsets);
        auto at = std::find(order.begin(), order.end(), id) - order.begin();
        bytes.resize(offsets[static_cast<std::size_t>(at)] + extra);
        return bytes;
    }

    // The repair of the bytes into target, and what it logged meanwhile.
    std::pair<test::RepairRun, std::string> RepairLogged(const Bytes& bytes, const std::wstring& target) {
        test::EnabledLogCategory general(nullptr, m_folder.string());
        CapturedStandardError debugger;
        test::RepairRun run = test::Repair(Damaged(bytes), target);
        return {run, debugger.Text()};
    }
    std::wstring Damaged(const Bytes& bytes) {
        std::wstring path = PathOf("damaged.ovtrace");
        test::WriteBytes(path, bytes);
        return path;
    }

    std::vector<SampleBlock> m_a, m_b;
    std::vector<test::BlockPairIds> m_pairsA, m_pairsB;
    std::uint32_t m_dirA = 0, m_dirB = 0, m_sourceId = 0, m_documentId = 0;
    std::map<std::uint32_t, RawBlock> m_blocks;
    std::map<std::uint32_t, Bytes> m_contents;  // decoded, by id
};

// What a signal reads after a repair that lost the given pairs: lost pairs
// at the end are gone; a lost pair between survivors becomes flagged
// samples of zero bytes, their stamps spread from the previous pair's last
// time + 1 to the next pair's first time.
std::vector<ReadSample> ExpectedAfterLoss(const std::vector<SampleBlock>& blocks, const std::set<std::size_t>& lost) {
    std::size_t kept = blocks.size();
    while (kept > 0 && lost.contains(kept - 1))
        --kept;
    std::vector<SampleBlock> expected;
    for (std::size_t p = 0; p < kept; ++p) {
        if (!lost.contains(p)) {
            expected.push_back(blocks[p]);
            continue;
        }
        auto n = static_cast<std::int64_t>(blocks[p].stamps.size());
        std::int64_t next = blocks[p + 1].stamps.front();
        std::int64_t start = p == 0 ? next - n : expected.back().stamps.back() + 1;
        SampleBlock gap;
        for (std::int64_t k = 0; k < n; ++k)
            gap.stamps.push_back((start + (next - start) * k / n) | DM::kGapFlag);
        gap.samples.assign(static_cast<std::size_t>(n) * 4, 0);
        expected.push_back(gap);
    }
    return test::Expected(expected);
}

struct DamageCase {
    const char* name;
    std::function<Bytes(const Repair&)> damage;
    std::set<std::size_t> lostA = {};
    std::set<std::size_t> lostB = {};
    bool sourceSurvives = true;
};

void PrintTo(const DamageCase& damage, std::ostream* out) { *out << damage.name; }

class RepairOfDamage : public Repair, public ::testing::WithParamInterface<DamageCase> {
public:
    // The fixture's blocks for the cases' damage functions.
    using Repair::BlocksWithout;
    using Repair::CutAt;
    using Repair::Order;
    using Repair::Blocks;
    const std::vector<test::BlockPairIds>& PairsA() const { return m_pairsA; }
    const std::vector<test::BlockPairIds>& PairsB() const { return m_pairsB; }
    std::uint32_t DirA() const { return m_dirA; }
    std::uint32_t SourceId() const { return m_sourceId; }
    const Bytes& Contents(std::uint32_t id) const { return m_contents.at(id); }
};

const RepairOfDamage& Fixture(const Repair& repair) { return static_cast<const RepairOfDamage&>(repair); }

TEST_P(RepairOfDamage, RepairedFileOpensWithEverySurvivingSample) {
    const DamageCase& damage = GetParam();
    std::wstring target = PathOf("repaired.ovtrace");
    test::RepairRun run = test::Repair(Damaged(damage.damage(*this)), target);
    ASSERT_EQ(run.result, CRepairer::kRepairComplete);
    EXPECT_TRUE(std::is_sorted(run.percents.begin(), run.percents.end()));
    EXPECT_EQ(run.percents.back(), 100);

    test::OpenedRepair opened = test::OpenRepaired(target);
    ASSERT_EQ(opened.opened, StorageResult::Ok);
    ASSERT_EQ(opened.hasSource, damage.sourceSurvives);
    if (!damage.sourceSurvives)
        return;
    EXPECT_EQ(opened.samples[0], ExpectedAfterLoss(m_a, damage.lostA));
    EXPECT_EQ(opened.samples[1], ExpectedAfterLoss(m_b, damage.lostB));
}

Bytes OverwriteHeader(Bytes bytes, std::uint64_t at) {
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), DM::BlockHeader::kSize, 0x5A);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, RepairOfDamage,
    ::testing::Values(
        DamageCase{"NeverClosed", [](const Repair& r) { return test::Unclosed(Fixture(r).Blocks(Fixture(r).Order())); }},
        DamageCase{"LastBlockTruncated",
                   [](const Repair& r) {
                       Bytes bytes = test::Unclosed(Fixture(r).Blocks(Fixture(r).Order()));
                       bytes.resize(bytes.size() - 10);
                       return bytes;
                   },
                   {},
                   {1}},
        DamageCase{"TruncatedInsideATimeBlock",
                   [](const Repair& r) { return Fixture(r).CutAt(Fixture(r).PairsA()[1].timeBlockId, 30); },
                   {1, 2},
                   {0, 1}},
        DamageCase{"TruncatedAfterTheDirectories",
                   [](const Repair& r) { return Fixture(r).CutAt(Fixture(r).PairsA()[0].dataBlockId, 0); },
                   {0, 1, 2},
                   {0, 1}},
        DamageCase{"BlockHeaderOverwritten",
                   [](const Repair& r) {
                       const RepairOfDamage& f = Fixture(r);
                       std::vector<std::uint32_t> order = f.Order();
                       std::vector<std::uint64_t> offsets;
                       Bytes bytes = test::Unclosed(f.Blocks(order), &offsets);
                       auto at = std::find(order.begin(), order.end(), f.PairsA()[1].dataBlockId) - order.begin();
                       return OverwriteHeader(bytes, offsets[static_cast<std::size_t>(at)]);
                   },
                   {1}},
        DamageCase{"DirectoryGone", [](const Repair& r) { return test::Unclosed(Fixture(r).BlocksWithout(Fixture(r).DirA())); }},
        DamageCase{"TimeBlockLost",
                   [](const Repair& r) { return test::Unclosed(Fixture(r).BlocksWithout(Fixture(r).PairsA()[1].timeBlockId)); },
                   {1}},
        DamageCase{"FirstPairLost",
                   [](const Repair& r) { return test::Unclosed(Fixture(r).BlocksWithout(Fixture(r).PairsA()[0].dataBlockId)); },
                   {0}},
        DamageCase{"DamagedBlockWithDeletedCopies",
                   // The live copy fails its payload check; of the two deleted
                   // copies the larger, whole one comes back.
                   [](const Repair& r) {
                       const RepairOfDamage& f = Fixture(r);
                       std::uint32_t id = f.PairsA()[1].timeBlockId;
                       const Bytes& contents = f.Contents(id);
                       Bytes shorter(contents.begin(), contents.begin() + DM::kShortTimeHeadSize + 2 * DM::kStampSize);
                       std::vector<Bytes> blocks = f.Blocks(f.Order());
                       blocks.insert(blocks.begin(), test::Deleted(PlainBlock(id, DM::kBlockTypeOwnTime, shorter)));
                       blocks.insert(blocks.begin(), test::Deleted(PlainBlock(id, DM::kBlockTypeOwnTime, contents)));
                       std::vector<std::uint64_t> offsets;
                       Bytes bytes = test::Unclosed(blocks, &offsets);
                       std::uint64_t live = offsets[2 + 8];  // A1's time block behind the two copies
                       bytes[live + DM::BlockHeader::kSize + 3] ^= 0xFF;
                       return bytes;
                   }},
        DamageCase{"TraceRecordLost", [](const Repair& r) { return test::Unclosed(Fixture(r).BlocksWithout(kTraceBlockId)); }},
        DamageCase{"SourceRecordLost",
                   [](const Repair& r) { return test::Unclosed(Fixture(r).BlocksWithout(Fixture(r).SourceId())); },
                   {},
                   {},
                   false}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// A data block that holds fewer whole samples than its time block stamps
// (its tail damaged): the pair keeps the samples it holds, the rest becomes
// a lost stretch up to the next pair, and every sample reads back.
struct ShortDataCase {
    const char* name;
    std::size_t keptBytes;  // of the second pair's samples (4 bytes each)
};

void PrintTo(const ShortDataCase& shortData, std::ostream* out) { *out << shortData.name; }

class RepairOfShortData : public Repair, public ::testing::WithParamInterface<ShortDataCase> {};

TEST_P(RepairOfShortData, KeepsTheWholeSamplesAndFillsTheRest) {
    const std::uint32_t dataId = m_pairsA[1].dataBlockId;
    Bytes contents = m_contents.at(dataId);
    contents.resize(DM::kDataBlockHeadSize + GetParam().keptBytes);
    std::vector<std::uint32_t> order = Order();
    std::vector<Bytes> blocks = Blocks(order);
    blocks[static_cast<std::size_t>(std::find(order.begin(), order.end(), dataId) - order.begin())] =
        PlainBlock(dataId, DM::kBlockTypeSampleData, contents);
    std::wstring target = PathOf("repaired.ovtrace");
    ASSERT_EQ(test::Repair(Damaged(test::Unclosed(blocks)), target).result, CRepairer::kRepairComplete);

    // The held samples, then placeholders from just after them up to the next pair.
    const auto held = static_cast<std::int64_t>(GetParam().keptBytes / 4);
    SampleBlock kept;
    kept.stamps.assign(m_a[1].stamps.begin(), m_a[1].stamps.begin() + held);
    kept.samples.assign(m_a[1].samples.begin(), m_a[1].samples.begin() + 4 * held);
    const std::int64_t lost = 1000 - held;
    const std::int64_t start = held > 0 ? kept.stamps.back() + 1 : m_a[0].stamps.back() + 1;
    const std::int64_t next = m_a[2].stamps.front();
    SampleBlock gap;
    for (std::int64_t k = 0; k < lost; ++k)
        gap.stamps.push_back((start + (next - start) * k / lost) | DM::kGapFlag);
    gap.samples.assign(static_cast<std::size_t>(lost) * 4, 0);
    std::vector<SampleBlock> expected = {m_a[0]};
    if (held > 0)
        expected.push_back(kept);
    expected.push_back(gap);
    expected.push_back(m_a[2]);

    test::OpenedRepair opened = test::OpenRepaired(target);
    ASSERT_EQ(opened.opened, StorageResult::Ok);
    EXPECT_EQ(opened.samples[0], test::Expected(expected));
    EXPECT_EQ(opened.samples[1], test::Expected(m_b));
}

INSTANTIATE_TEST_SUITE_P(Damage, RepairOfShortData,
                         ::testing::Values(ShortDataCase{"CutInsideASample", 600 * 4 + 2},
                                           ShortDataCase{"CutAtASample", 999 * 4},
                                           ShortDataCase{"NoWholeSampleLeft", 3}));

TEST_F(Repair, AnUnclosedFileKeepsItsRecordsAndComesBackStoredWithZstandard) {
    std::wstring target = PathOf("repaired.ovtrace");
    ASSERT_EQ(test::Repair(Damaged(test::Unclosed(Blocks(Order()))), target).result, CRepairer::kRepairComplete);

    std::optional<DM::BlockData> data = test::ReadClosedBlock(target, m_pairsA[0].dataBlockId);
    std::optional<DM::BlockData> time = test::ReadClosedBlock(target, m_pairsA[0].timeBlockId);
    ASSERT_TRUE(data && time);
    EXPECT_EQ(data->GetCompression(), DM::kCompressionZstd);  // was Snappy
    EXPECT_EQ(time->GetCompression(), DM::kCompressionTimeZstd);  // was the time compression over zlib

    test::XmlBlocks before;
    for (std::uint32_t id : {kTraceBlockId, m_documentId})
        before[id] = std::string(m_contents[id].begin(), m_contents[id].end() - 1);
    test::XmlBlocks after = test::ReadXmlBlocks(target);
    EXPECT_EQ(after[kTraceBlockId], before[kTraceBlockId]);
    EXPECT_EQ(after[m_documentId], before[m_documentId]);
    const std::string& source = after[m_sourceId];
    EXPECT_EQ(source.find("LastValueSample"), std::string::npos);
    EXPECT_EQ(source.find("99999"), std::string::npos);  // the meta-data entry whose block does not exist
    EXPECT_NE(source.find("<MaxTime>" + std::to_string(m_a[2].stamps.back() + 1) + "</MaxTime>"), std::string::npos);
}

// Of two live copies of a record in a file without a directory, the later
// one is the newer. Where the file's end cuts that one short, the record is
// left out and told: the earlier copy is of an earlier save.
TEST_F(Repair, ARecordWhoseNewestCopyTheFileEndCutsShortIsLeftOutAndTold) {
    const std::string older =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Document>\n\t<Zoom>2</Zoom>\n</Document>";
    const Bytes olderCopy = PlainBlock(m_documentId, DM::kBlockTypeXml,
                                       Bytes(older.c_str(), older.c_str() + older.size() + 1));
    std::vector<std::uint32_t> order = Order();
    std::erase(order, m_documentId);
    order.push_back(m_documentId);  // the newest copy last
    for (bool cutShort : {false, true}) {
        SCOPED_TRACE(cutShort ? "the newest copy cut short" : "the newest copy whole");
        std::vector<Bytes> blocks = Blocks(order);
        blocks.insert(blocks.begin() + 1, olderCopy);
        Bytes bytes = test::Unclosed(blocks);
        if (cutShort)
            bytes.resize(bytes.size() - 3);
        const std::wstring target = PathOf("repaired.ovtrace");
        const auto [run, log] = RepairLogged(bytes, target);
        ASSERT_EQ(run.result, CRepairer::kRepairComplete);
        test::XmlBlocks after = test::ReadXmlBlocks(target);
        const std::string told = "Repair: the record of block " + std::to_string(m_documentId) +
                                 " is left out: the end of the file cuts its newest copy short, and its older "
                                 "copies are of an earlier save";
        if (cutShort) {
            EXPECT_EQ(after.count(m_documentId), 0u);
            EXPECT_NE(log.find(told), std::string::npos) << log;
        } else {
            EXPECT_NE(after[m_documentId].find("<Zoom>3</Zoom>"), std::string::npos);
            EXPECT_EQ(log.find("is left out"), std::string::npos) << log;
        }
        EXPECT_EQ(test::OpenRepaired(target).opened, StorageResult::Ok);
    }
}

// A file cut at the directory its sound header names: a record comes from
// the copy that the live list of records committed by that header names,
// wherever it lies; a copy that a list of a later commit, which never
// reached its header, wrote does not come back; a record with two live
// copies and no list to tell them apart is left out and told.
TEST_F(Repair, WithItsDirectoryCutOffARecordComesFromTheListNamingTheHeaderElseIsLeftOutAndTold) {
    const std::string newer =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Document>\n\t<Zoom>4</Zoom>\n</Document>";
    const Bytes newerCopy = PlainBlock(m_documentId, DM::kBlockTypeXml,
                                       Bytes(newer.c_str(), newer.c_str() + newer.size() + 1));
    enum class List { None, CommittedNamesTheFirst, CommittedNamesTheSecond, UnfinishedWroteTheSecond };
    const struct {
        const char* what;
        List list;
        const char* zoom;  // of the record that comes back; none: left out
    } cases[] = {
        {"no list", List::None, nullptr},
        {"the header's list names the copy ahead", List::CommittedNamesTheFirst, "<Zoom>3</Zoom>"},
        {"the header's list names the copy behind", List::CommittedNamesTheSecond, "<Zoom>4</Zoom>"},
        {"a later commit's list wrote the copy behind", List::UnfinishedWroteTheSecond, "<Zoom>3</Zoom>"},
    };
    const std::uint32_t highestId = m_blocks.rbegin()->first + 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TraceFileImage image;
        std::vector<std::uint64_t> copies;
        for (std::uint32_t id : Order())
            if (std::uint64_t at = image.Append(m_blocks.at(id).bytes); id == m_documentId)
                copies.push_back(at);
        copies.push_back(image.Append(newerCopy));
        const DM::CommitName header{highestId, image.GetSize() + 200};  // the directory the cut took
        if (c.list != List::None) {
            DM::RecordList list;
            list.follows = {highestId - 1, 100};
            list.commits = header;
            if (c.list == List::UnfinishedWroteTheSecond) {
                list.follows = header;
                list.commits = {highestId + 1, image.GetSize() + 300};
            }
            const std::uint64_t named = copies[c.list == List::CommittedNamesTheFirst ? 0 : 1];
            list.written.push_back({m_documentId, named});
            DM::BlockBuffer raw;
            list.EncodeInto(raw);
            image.Append(PlainBlock(DM::BlockFile::kDirectoryId, DM::kBlockTypeDirectory,
                                    Bytes(raw.GetData(), raw.GetData() + raw.GetSize())));
        }
        image.header.SetHighestBlockId(header.highestId);
        image.header.SetDirectoryOffset(header.directoryOffset);
        const Bytes bytes = image.Finish();

        const std::wstring target = PathOf("repaired.ovtrace");
        const auto [run, log] = RepairLogged(bytes, target);
        ASSERT_EQ(run.result, CRepairer::kRepairComplete);
        test::XmlBlocks after = test::ReadXmlBlocks(target);
        const std::string told = "Repair: the record of block " + std::to_string(m_documentId) +
                                 " is left out: its copies are of more than one save, and nothing tells which is "
                                 "of the last";
        if (c.zoom == nullptr) {
            EXPECT_EQ(after.count(m_documentId), 0u);
            EXPECT_NE(log.find(told), std::string::npos) << log;
        } else {
            EXPECT_NE(after[m_documentId].find(c.zoom), std::string::npos) << after[m_documentId];
            EXPECT_EQ(log.find("is left out"), std::string::npos) << log;
            EXPECT_EQ(after[kTraceBlockId], test::ReadXmlBlocks(PathOf("sound.ovtrace"))[kTraceBlockId]);
        }
        EXPECT_EQ(test::OpenRepaired(target).opened, StorageResult::Ok);
    }
}

// Signal B's second time block is given another first sample index (and
// its stamps a later start): the stretch before it is filled or, where the
// index cannot be right, the pair is left out, and told with its 50 samples.
struct IndexJump {
    const char* name;
    std::int64_t firstIndex;
    std::int64_t laterBy;  // ns added to every stamp of the pair
    std::vector<std::int64_t> entries;  // first indexes of B's rebuilt directory
    std::int64_t samples;
    bool leftOut = false;
};

void PrintTo(const IndexJump& jump, std::ostream* out) { *out << jump.name; }

class RepairOfIndexJump : public Repair, public ::testing::WithParamInterface<IndexJump> {};

TEST_P(RepairOfIndexJump, FillsPlausibleStretchesAndLeavesOutTheRest) {
    const IndexJump& jump = GetParam();
    std::uint32_t id = m_pairsB[1].timeBlockId;
    Bytes contents = m_contents[id];
    DM::StoreLe64(contents.data() + 8, static_cast<std::uint64_t>(jump.firstIndex));  // the 16-byte head's index
    for (std::size_t at = DM::kLongTimeHeadSize; at < contents.size(); at += DM::kStampSize)
        DM::StoreLe64(contents.data() + at, DM::LoadLe64(contents.data() + at) + static_cast<std::uint64_t>(jump.laterBy));
    std::vector<Bytes> blocks = BlocksWithout(id);
    blocks.push_back(PlainBlock(id, DM::kBlockTypeOwnTime, contents));
    std::wstring target = PathOf("repaired.ovtrace");
    const test::RepairRun run = test::Repair(Damaged(test::Unclosed(blocks)), target);
    ASSERT_EQ(run.result, CRepairer::kRepairComplete);
    EXPECT_EQ(run.unplaced, (jump.leftOut ? IRepairJob::Unplaced{1, 50} : IRepairJob::Unplaced{}));

    std::optional<DM::BlockData> directory = test::ReadClosedBlock(target, m_dirB);
    ASSERT_TRUE(directory);
    DM::SignalDirectoryView view(directory->GetData(), directory->GetSize());
    std::vector<std::int64_t> entries;
    for (std::uint32_t k = 0; k < view.GetEntryCount(); ++k)
        entries.push_back(view[k].firstIndex);
    EXPECT_EQ(entries, jump.entries);

    test::OpenedRepair opened = test::OpenRepaired(target);
    ASSERT_EQ(opened.opened, StorageResult::Ok);
    const std::vector<ReadSample>& samples = opened.samples[1];
    ASSERT_EQ(static_cast<std::int64_t>(samples.size()), jump.samples);
    // Placeholders lie between the pairs around them, in order.
    for (std::size_t i = 1; i < samples.size(); ++i)
        ASSERT_LE(DM::StampTime(samples[i - 1].stamp), DM::StampTime(samples[i].stamp)) << i;
    for (std::size_t i = 50; i + 50 < samples.size(); ++i)
        ASSERT_TRUE(DM::IsGapStamp(samples[i].stamp)) << i;
}

// Stamps of a gap block spread over more than 39 hours overflow 64 bits
// when multiplied by a sample number.
constexpr std::int64_t kFourDays = 96ll * 3600 * 1'000'000'000;

INSTANTIATE_TEST_SUITE_P(
    Jumps, RepairOfIndexJump,
    ::testing::Values(IndexJump{"LongGapTakesSeveralGapBlocks", 150050, 150000 * 7, {0, 50, 65586, 131122, 150050}, 150100},
                      // 150000 samples at most every 7 ns take more time than the file spans.
                      IndexJump{"JumpBeyondWhatTheFilesTimeSpanHoldsIsDamage", 150050, 0, {0}, 50, true},
                      IndexJump{"GapOfFourDaysKeepsItsStampsInOrder", 100050, kFourDays, {0, 50, 65586, 100050}, 100100},
                      IndexJump{"IndexBeyondWhatTheFileCouldHoldIsDamage", std::int64_t{1} << 40, 0, {0}, 50, true},
                      IndexJump{"OverlappingPairIsLeftOut", 25, 0, {0}, 50, true}),
    [](const ::testing::TestParamInfo<IndexJump>& info) { return std::string(info.param.name); });

TEST_F(Repair, BlockOneThatCannotHoldTheTraceRecordFailsTheRepair) {
    std::vector<Bytes> blocks = BlocksWithout(kTraceBlockId);
    blocks.push_back(PlainBlock(kTraceBlockId, DM::kBlockTypeSignalDirectory, {}));
    test::RepairRun run = test::Repair(Damaged(test::Unclosed(blocks)), PathOf("repaired.ovtrace"));
    EXPECT_EQ(run.result, static_cast<std::uint32_t>(StorageResult::Corrupt));
}

// A file without a "Trace" record or a source holds no trace: its repair
// fails rather than put an empty trace in its place.
// Samples larger than the placeholder size: the placeholders of a lost pair
// take the signal's sample size, so that the stretch reads back whole.
class RepairOfWideSamples : public test::TraceFolder {};

TEST_F(RepairOfWideSamples, ALostPairComesBackAsPlaceholdersOfTheSignalsSize) {
    constexpr std::int64_t kSampleSize = 16;
    static_assert(kSampleSize > test::kPlaceholderSampleSize);
    std::vector<SampleBlock> pairs(3);
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 20; ++i) {
            pairs[p].stamps.push_back(1000 * p + 10 * i);
            pairs[p].samples.insert(pairs[p].samples.end(), kSampleSize, static_cast<std::uint8_t>(20 * p + i + 1));
        }
    std::wstring sound = PathOf("sound.ovtrace");
    test::SampleTraceFile file(sound);
    std::size_t signal = file.AddSignal(kSampleSize);
    for (const SampleBlock& pair : pairs)
        file.Append(signal, pair);
    file.Close();
    std::uint32_t lostId = file.writer.GetBlockPairs(signal)[1].dataBlockId;
    std::vector<Bytes> blocks;
    for (const auto& [id, block] : test::RawBlocksOf(test::ReadBytes(sound)))
        if (id != lostId)
            blocks.push_back(block.bytes);
    std::wstring damaged = PathOf("damaged.ovtrace");
    test::WriteBytes(damaged, test::Unclosed(blocks));
    std::wstring target = PathOf("repaired.ovtrace");
    ASSERT_EQ(test::Repair(damaged, target).result, CRepairer::kRepairComplete);

    const std::int64_t start = pairs[0].stamps.back() + 1;
    const std::int64_t next = pairs[2].stamps.front();
    SampleBlock gap;
    for (std::int64_t k = 0; k < 20; ++k)
        gap.stamps.push_back((start + (next - start) * k / 20) | DM::kGapFlag);
    gap.samples.assign(20 * kSampleSize, 0);
    test::OpenedRepair opened = test::OpenRepaired(target);
    ASSERT_EQ(opened.opened, StorageResult::Ok);
    EXPECT_EQ(opened.samples[0], test::Expected({pairs[0], gap, pairs[2]}, kSampleSize));
}

TEST_F(Repair, FileThatHoldsNoTraceFails) {
    DM::BlockHeader other;
    other.id = 9;
    other.type = DM::kBlockTypeXml;
    other.storedSize = other.rawSize = 5;
    const std::pair<const char*, Bytes> inputs[] = {
        {"empty", Bytes{}},
        {"a header alone", test::Unclosed({})},
        {"an XML block that is no record", test::Unclosed({test::EncodeBlock(other, Bytes{'<', 'a', '/', '>', 0})})},
    };
    for (const auto& [what, bytes] : inputs) {
        test::RepairRun run = test::Repair(Damaged(bytes), PathOf("repaired.ovtrace"));
        EXPECT_EQ(run.result, static_cast<std::uint32_t>(StorageResult::NotTraceFile)) << what;
    }
}

// Sample blocks whose records are all lost come back in a rebuilt "Source"
// record: one signal per directory, its sample size read from its blocks.
TEST_F(Repair, SampleBlocksWithoutTheirRecordsComeBackInARebuiltSource) {
    Bytes bytes = test::Unclosed(Blocks({m_pairsA[0].dataBlockId, m_pairsA[0].timeBlockId}));
    ASSERT_EQ(test::Repair(Damaged(bytes), PathOf("repaired.ovtrace")).result, CRepairer::kRepairComplete);
    test::OpenedRepair opened = test::OpenRepaired(PathOf("repaired.ovtrace"));
    ASSERT_EQ(opened.opened, StorageResult::Ok);
    ASSERT_EQ(opened.samples.size(), 1u);
    EXPECT_EQ(opened.samples[0], test::Expected({m_a[0]}));
}

// The repair holds its source alone while it runs: a second repair and an
// open of the trace are refused, and so is a start while a program that
// takes no part in the sharing (a copy still coming in) may be writing it,
// with a result of its own. Such a program may still change the file: the
// repair tells whether its path names the file it read, as it was, with
// nobody writing it, once it is done; and a file written moments before
// the repair has not rested, however it stands now.
TEST_F(Repair, HoldsItsSourceAloneAndTellsWhetherItChangedMeanwhile) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        // While the repair runs; a writer it opens stays open until the repair is done.
        std::function<void(const fs::path& source, std::ofstream& writer)> change;
        bool unchanged;
    };
    const std::vector<Case> cases = {
        {"left alone", [](const fs::path&, std::ofstream&) {}, true},
        {"grown", [](const fs::path& p, std::ofstream&) { std::ofstream(p, std::ios::binary | std::ios::app) << "more"; },
         false},
        {"rewritten in place",
         [](const fs::path& p, std::ofstream&) {
             std::this_thread::sleep_for(std::chrono::milliseconds(20));  // past the file system's clock tick
             std::fstream(p, std::ios::binary | std::ios::in | std::ios::out).put('\xAA');
         },
         false},
        {"opened for writing, nothing written yet",
         [](const fs::path& p, std::ofstream& writer) { writer.open(p, std::ios::binary | std::ios::app); }, false},
        {"replaced",
         [](const fs::path& p, std::ofstream&) {
             std::ofstream(p.parent_path() / "other", std::ios::binary) << test::ReadBytes(p.wstring()).size();
             fs::rename(p.parent_path() / "other", p);
         },
         false},
        {"removed", [](const fs::path& p, std::ofstream&) { fs::remove(p); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring source = Damaged(test::Unclosed(Blocks(Order())));
        const std::wstring target = PathOf("repaired.ovtrace");
        CRepairer repairer(test::kPlaceholderSampleSize);
        ASSERT_EQ(repairer.Start(source.c_str(), target.c_str()), 0u);

        CRepairer second(test::kPlaceholderSampleSize);
        EXPECT_EQ(second.Start(source.c_str(), PathOf("second.ovtrace").c_str()), CRepairer::kSourceReadFailed);
        second.Close();
        DM::TraceHandle viewer;
        EXPECT_EQ(viewer.Open(source.c_str(), false, false), StorageResult::InUse);

        int percent = 0;
        EXPECT_EQ(repairer.Step(percent), 0u);
        std::ofstream writer;
        c.change(fs::path(source), writer);
        std::uint32_t result = 0;
        while ((result = repairer.Step(percent)) == 0) {
        }
        EXPECT_EQ(result, CRepairer::kRepairComplete);
        EXPECT_EQ(repairer.Close(), 0u);
        EXPECT_EQ(repairer.IsSourceUnchanged(), c.unchanged);
        EXPECT_FALSE(repairer.HasSourceRested());
        fs::remove(fs::path(target));
        fs::remove(fs::path(PathOf("second.ovtrace")));
    }

    // A copy still coming in when the repair would start.
    const std::wstring source = Damaged(test::Unclosed(Blocks(Order())));
    std::ofstream copying(fs::path(source), std::ios::binary | std::ios::app);
    CRepairer repairer(test::kPlaceholderSampleSize);
    EXPECT_EQ(repairer.Start(source.c_str(), PathOf("repaired.ovtrace").c_str()), CRepairer::kSourceBeingWritten);
    repairer.Close();
}

TEST_F(Repair, SourceThatCannotBeReadFailsAndStepsBeforeAStartAreRefused) {
    CRepairer repairer(test::kPlaceholderSampleSize);
    int percent = 0;
    EXPECT_EQ(repairer.Step(percent), static_cast<std::uint32_t>(StorageResult::InvalidCall));
    EXPECT_EQ(repairer.Start(PathOf("missing.ovtrace").c_str(), PathOf("repaired.ovtrace").c_str()),
              CRepairer::kSourceReadFailed);
    repairer.Close();
}

}  // namespace

// A recorder may declare its "Source" documents windows-1252; the rewritten
// document carries a UTF-8 declaration, so its text must be UTF-8 as well.
TEST_F(Repair, ASourceDeclaredWindows1252KeepsItsNameAndSignals) {
    std::wstring sound = PathOf("sound.ovtrace");
    ASSERT_EQ(test::RewriteBlock(sound, m_sourceId,
                                 [](test::BlockContents& contents) {
                                     std::string text(contents.bytes.begin(), contents.bytes.end());
                                     std::size_t declared = text.find("encoding=\"utf-8\"");
                                     ASSERT_NE(declared, std::string::npos);
                                     text.replace(declared, 16, "encoding=\"windows-1252\"");
                                     std::size_t name = text.find("<Name>");
                                     ASSERT_NE(name, std::string::npos);
                                     text.insert(name + 6, "Dr\xFC" "ck ");
                                     contents.bytes.assign(text.begin(), text.end());
                                 }),
              StorageResult::Ok);
    std::map<std::uint32_t, test::RawBlock> raw = test::RawBlocksOf(test::ReadBytes(sound));
    std::vector<Bytes> blocks;
    for (std::uint32_t id : Order())
        blocks.push_back(raw.at(id).bytes);

    std::wstring target = PathOf("repaired.ovtrace");
    ASSERT_EQ(test::Repair(Damaged(test::Unclosed(blocks)), target).result, CRepairer::kRepairComplete);

    test::OpenedRepair opened = test::OpenRepaired(target);
    ASSERT_EQ(opened.opened, StorageResult::Ok);
    EXPECT_TRUE(opened.hasSource);
    EXPECT_EQ(opened.samples.size(), 2u);
    DM::Trace trace;
    ASSERT_EQ(trace.Open(target.c_str(), false, false), StorageResult::Ok);
    ASSERT_NE(trace.GetSource(0), nullptr);
    EXPECT_EQ(trace.GetSource(0)->GetName().rfind(L"Dr\u00FCck ", 0), 0u);
}

}  // namespace repairer_test
