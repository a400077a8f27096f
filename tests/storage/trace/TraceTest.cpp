// Traces on real files: the "Trace" document, source slots, XML blocks, the
// flush cycle and closing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/windows.h"
#include "storage/cache/BlockManager.h"
#include "storage/container/File.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "tests/storage/LiveBlockScan.h"
#include "tests/storage/SourceXmlSupport.h"
#include "tests/storage/TraceFileSupport.h"
#include "tests/support/FaultInjectingFile.h"

namespace trace_test {

namespace {

using DM::StorageResult;
using test::SignalElement;
using test::SignalFields;
using test::SourceXml;

// Without entries the element is written in its self-closing form, because the tests compare whole
// texts with what the trace writes. An entry brings its own leading newline and tab, so the
// closing tag needs just a newline before it.
std::string TraceXml(const std::string& entries = "") {
    return entries.empty() ? test::kDeclaration + "\n<Trace />" : test::kDeclaration + "\n<Trace>" + entries + "\n</Trace>";
}

// Slot and block are taken as texts, not numbers, so that the opening cases can also write values
// that no 32-bit number holds, such as "4294967296", or signed ones such as "-1".
std::string SourceEntry(const std::string& slot, const std::string& block) {
    return "\n\t<SourceConfigBlockId index=\"" + slot + "\">" + block + "</SourceConfigBlockId>";
}

// Serves the trace document and the "Source" blocks alike: both list their meta data with the same
// element, the key as attribute and the block id as content.
std::string MetaEntry(const std::string& key, const std::string& block) {
    return "\n\t<MetaDataBlockId key=\"" + key + "\">" + block + "</MetaDataBlockId>";
}

// Builds the smallest document whose content can be told apart after a round trip: one "Doc" with
// one "Text" child. TextOf is its counterpart, so the element names must change in both together.
DM::XmlString Document(const std::string& text) {
    DM::XmlString writer(true);
    writer.OpenElement("Doc", true);
    writer.WriteTextElement("Text", text.c_str());
    writer.CloseElement(true);
    return writer;
}

// No step is checked by itself. The error count is looked at once at the end, and any error turns
// the result into a text that no test expects, so a broken document fails the comparison instead
// of passing as an empty one.
std::string TextOf(DM::XmlString reader) {
    std::string text;
    reader.FindElement("Doc", false, true);
    reader.EnterElement(reader, true);
    reader.FindElement("Text", false, true);
    reader.ReadText(text);
    return reader.GetErrorCount() == 0 ? text : "<unreadable>";
}

class TraceTest : public test::TraceFolder {
protected:
    // One fixed name per test folder, so that a test can write a file first, open it as a trace
    // and read its blocks again after closing, all through the same path.
    std::wstring Path() const { return PathOf("trace.ovtrace"); }
};

TEST_F(TraceTest, CreatingWritesATraceDocumentWithoutSourcesIntoBlockOne) {
    DM::Trace trace;
    ASSERT_EQ(trace.Open(Path().c_str(), true, false), StorageResult::Ok);
    // The slots exist before any source does: a new trace has 16 of them, all empty, and the
    // document written below names none.
    EXPECT_EQ(trace.GetSourceCount(), 16u);
    EXPECT_FALSE(trace.IsReadOnly());
    DM::XmlString doc(true);
    // Read while the trace is open and before any Save, so the document must already be in the
    // store once Open returns. The comparison after Close then shows that it reached the file and
    // that no other XML block came with it.
    ASSERT_EQ(trace.ReadXmlBlock(1, doc), StorageResult::Ok);
    EXPECT_EQ(doc.GetText(), TraceXml());
    EXPECT_EQ(trace.Close(), StorageResult::Ok);
    EXPECT_EQ(test::ReadXmlBlocks(Path()), (test::XmlBlocks{{1, TraceXml()}}));
}

TEST_F(TraceTest, ClosingATraceThatIsNotOpenIsAnInvalidCall) {
    DM::Trace trace;
    EXPECT_EQ(trace.Close(), StorageResult::InvalidCall);
    ASSERT_EQ(trace.Open(Path().c_str(), true, false), StorageResult::Ok);
    EXPECT_EQ(trace.Close(), StorageResult::Ok);
    // A closed trace answers like one that was never opened, so a second Close is refused rather
    // than ignored.
    EXPECT_EQ(trace.Close(), StorageResult::InvalidCall);
}

// Covers the order in which the parts refer to each other: the trace document can name the sources
// and the meta data only by block ids, so these ids must be settled by the time Save writes block
// 1.
TEST_F(TraceTest, SavingWritesEverySourceAndTheTraceDocumentWithItsMetaData) {
    DM::Trace trace;
    ASSERT_EQ(trace.Open(Path().c_str(), true, false), StorageResult::Ok);
    DM::Source* first = nullptr;
    DM::Source* second = nullptr;
    ASSERT_EQ(trace.AddSource(&first, L"CAN 1", L"Bus", 3), StorageResult::Ok);
    ASSERT_EQ(trace.AddSource(&second, L"Video", L"Camera", 7), StorageResult::Ok);
    DM::XmlString doc = Document("view");
    ASSERT_EQ(trace.GetMetaData().WriteDocument(0, doc), StorageResult::Ok);
    ASSERT_EQ(trace.Save(), StorageResult::Ok);
    // The ids are asked for after Save, and the expected text is built from them, so the test does
    // not depend on which numbers the store hands out. At key 0 the map holds a single document,
    // hence the first id.
    std::uint32_t metaBlock = trace.GetMetaData().GetBlockIds().at(0);
    std::uint32_t firstBlock = first->GetConfigBlockId();
    std::uint32_t secondBlock = second->GetConfigBlockId();
    EXPECT_NE(firstBlock, 0u);
    EXPECT_NE(secondBlock, 0u);
    // Meta-data entries come before source entries, and the sources follow in slot order. The
    // other 14 of the 16 slots are empty and leave no entry.
    std::string expected = TraceXml(MetaEntry("0", std::to_string(metaBlock)) +
                                    SourceEntry("0", std::to_string(firstBlock)) +
                                    SourceEntry("1", std::to_string(secondBlock)));
    DM::XmlString written(true);
    ASSERT_EQ(trace.ReadXmlBlock(1, written), StorageResult::Ok);
    EXPECT_EQ(written.GetText(), expected);
    ASSERT_EQ(trace.Close(), StorageResult::Ok);

    test::XmlBlocks blocks = test::ReadXmlBlocks(Path());
    EXPECT_EQ(blocks[1], expected);
    // A source without meta data and signals writes just its three describing elements, with the
    // values given to AddSource.
    EXPECT_EQ(blocks[firstBlock], test::kDeclaration +
                                                     "\n<Source>\n\t<Name>CAN 1</Name>\n\t<TypeName>Bus</TypeName>"
                                                     "\n\t<TypeIndex>3</TypeIndex>\n</Source>");
}

TEST_F(TraceTest, AWrittenDocumentGetsAnXmlBlockThatLaterWritesReuse) {
    DM::Trace trace;
    ASSERT_EQ(trace.Open(Path().c_str(), true, false), StorageResult::Ok);
    DM::MetaDataMap& meta = trace.GetMetaData();
    DM::XmlString first = Document("first");
    ASSERT_EQ(meta.WriteDocument(100, first), StorageResult::Ok);
    ASSERT_TRUE(meta.Has(100));
    // Kept to compare with the ids after the second write: equal lists mean that the key still
    // points to the same block and that no second block was made for it.
    std::vector<std::uint32_t> ids = meta.GetBlockIds();
    ASSERT_EQ(ids.size(), 1u);
    DM::Block* block = nullptr;
    ASSERT_EQ(trace.GetStore().AccessBlock(ids[0], &block, DM::BlockAccessMode::Read), StorageResult::Ok);
    EXPECT_EQ(block->GetType(), DM::kBlockTypeXml);
    EXPECT_EQ(block->GetCompression(), DM::kCompressionZstd);
    // The access ends with the mode it was taken with, and before the second write goes to the
    // same block.
    trace.GetStore().ReleaseBlock(&block, DM::BlockAccessMode::Read, false);

    DM::XmlString second = Document("second");
    ASSERT_EQ(meta.WriteDocument(100, second), StorageResult::Ok);
    EXPECT_EQ(meta.GetBlockIds(), ids);
    DM::XmlString read(true);
    ASSERT_EQ(meta.ReadDocument(100, read), StorageResult::Ok);
    EXPECT_EQ(TextOf(read), "second");
    // A key that was never written is refused as a wrong call; it does not read as an empty
    // document.
    EXPECT_EQ(meta.ReadDocument(101, read), StorageResult::InvalidCall);
}

// A failed write used to enter its key with block 0, which the owner's XML
// then carried and which read back as a missing block.
TEST_F(TraceTest, AFailedDocumentWriteEntersNoKey) {
    // Block 3 is named by no entry of the trace document. It is there for the broken store: its
    // read still has to go to the file, where the injected fault waits.
    test::WriteXmlFile(Path(), {{1, TraceXml(SourceEntry("0", "2"))}, {2, SourceXml()}, {3, TraceXml()}});
    struct {
        const char* what;
        bool readOnly;
        bool breakStore;
        StorageResult expected;
    } cases[] = {
        {"a read-only trace", true, false, StorageResult::InvalidCall},
        {"a store in an error state", false, true, StorageResult::ErrorState},
    };
    for (const auto& c : cases) {
        auto owned = std::make_unique<test::FaultInjectingFile>(std::make_unique<io::File>());
        // The reference is taken before ownership moves into the trace. It stays good as long as
        // the trace lives, which is to the end of the loop body.
        test::FaultInjectingFile& file = *owned;
        DM::Trace trace(std::move(owned));
        ASSERT_EQ(trace.Open(Path().c_str(), false, c.readOnly), StorageResult::Ok) << c.what;
        DM::XmlString ignored(true);
        if (c.breakStore) {
            // Faults are placed by call number, so the count of the calls made so far plus one
            // hits the next call to the file. Opening is over by then and is not disturbed. The
            // failed read leaves the store in the error state that the writes below must report.
            file.InjectAt(file.GetCallCount() + 1, test::FaultInjectingFile::Fault::Error);
            EXPECT_EQ(trace.ReadXmlBlock(3, ignored), StorageResult::IoException);
        }
        // The trace and its sources keep their documents in the same kind of map, so both owners
        // must refuse alike and stay without a key.
        for (DM::MetaDataMap* meta : {&trace.GetMetaData(), &trace.GetSource(0)->GetMetaData()}) {
            DM::XmlString doc = Document("lost");
            EXPECT_EQ(meta->WriteDocument(5, doc), c.expected) << c.what;
            EXPECT_FALSE(meta->Has(5)) << c.what;
            // Has alone would not show an entry under another key; the empty id list rules out any
            // entry, including one with block 0.
            EXPECT_TRUE(meta->GetBlockIds().empty()) << c.what;
        }
        // The result is not compared because it differs between the cases: a read-only trace
        // closes with Ok, a store that failed reports its failure.
        trace.Close();
    }
}

// One file and the result that opening it must give. The blocks are written as they stand, under
// the ids given, so a case can hold documents that a trace would never write itself. The last two
// members have defaults that leave the file whole, and a case names them only to spoil it.
struct OpenCase {
    const char* what;
    test::XmlBlocks blocks;
    StorageResult expected;
    // Handed on to the file writer; false leaves out the zero byte after the text, which a reader
    // must do without.
    bool terminated = true;
    std::uint32_t damagedBlock = 0;  // a block whose last payload byte is changed in the file
};

// Changes the last payload byte of block id in a closed file, so that the
// block no longer decodes.
void DamageBlock(const std::wstring& path, std::uint32_t id) {
    std::vector<char> chars = test::FileBytes(path);
    test::Bytes bytes(chars.begin(), chars.end());
    for (const test::ScannedBlock& block : test::ScanLiveBlocks(bytes)) {
        if (block.id != id)
            continue;
        // The extent counts from the start of the block, header included, so the last payload byte
        // lies at offset + extent - 1: a block at offset 100 with an extent of 50 ends with byte
        // 149.
        std::optional<DM::BlockHeader> header = DM::BlockHeader::Decode(bytes.data() + block.offset);
        // Opened for reading and writing together, since a stream opened for output alone would
        // empty the file first.
        std::fstream file(std::filesystem::path(path), std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(static_cast<std::streamoff>(block.offset + header->GetExtent() - 1));
        // An exclusive or with a value other than zero changes the byte whatever it was, so the
        // damage cannot happen to leave the block as it is.
        char last = static_cast<char>(bytes[block.offset + header->GetExtent() - 1] ^ 0x5A);
        file.write(&last, 1);
        return;
    }
    // FAIL leaves this function but not the test that called it. It marks the test as failed, so a
    // wrong id in a case cannot pass for a damaged file that opened well.
    FAIL() << "no block " << id;
}

// googletest finds this by argument lookup in the namespace of the type and prints the description
// instead of the raw bytes of the struct.
void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.what; }

class TraceOpening : public TraceTest, public testing::WithParamInterface<OpenCase> {};

// A refused file is left as it was: the repair gets it unchanged.
TEST_P(TraceOpening, AFaultyTraceDocumentIsCorruptAndLeftUnwritten) {
    const OpenCase& c = GetParam();
    test::WriteXmlFile(Path(), c.blocks, c.terminated);
    if (c.damagedBlock != 0)
        DamageBlock(Path(), c.damagedBlock);
    // Taken after the damage was done, so the comparison below sees just what Open itself changed.
    std::vector<char> before = test::FileBytes(Path());
    DM::Trace trace;
    EXPECT_EQ(trace.Open(Path().c_str(), false, false), c.expected) << c.what;
    // A file that opens is not compared, because a writable trace may change it. After a refusal
    // the object must look like one that was never opened: no source from a half-read document,
    // and no flush thread, which id 0 stands for.
    if (c.expected != StorageResult::Ok) {
        EXPECT_EQ(trace.GetSource(0), nullptr);
        EXPECT_EQ(trace.GetFlushThreadId(), 0u);
        EXPECT_EQ(test::FileBytes(Path()), before) << c.what;
    }
}

// Its signal has no samples: the idle release of a flush cycle looks at the
// directory block of every signal that has one.
const std::string kGoodSource = SourceXml(SignalElement("3", SignalFields().With("DirBlockId", "0")));

// The range cases include the block that a number cut to 32 bits would name, so that cutting it
// short would open the file and fail the test: 4294967298 is 2^32 + 2, and block 2 exists; the low
// 32 bits of -2147483649 are 2147483647, and that block exists too. By contrast -2 gives
// 4294967294, which names no block. Test names are numbered because the descriptions hold spaces,
// which a test name may not; a case put in between renumbers those behind it.
INSTANTIATE_TEST_SUITE_P(
    Documents, TraceOpening,
    testing::Values(
        OpenCase{"a sound file", {{1, TraceXml(SourceEntry("0", "2"))}, {2, kGoodSource}}, StorageResult::Ok},
        OpenCase{"no terminating zero byte", {{1, TraceXml()}}, StorageResult::Ok, false},
        OpenCase{"no Trace element", {{1, test::kDeclaration + "<Source />"}}, StorageResult::Corrupt},
        // Failures of the store itself, after a writable open cut the directory.
        OpenCase{"block 1 missing", {{2, kGoodSource}}, StorageResult::BlockNotFound},
        OpenCase{"block 1 damaged", {{1, TraceXml(SourceEntry("0", "2"))}, {2, kGoodSource}}, StorageResult::Corrupt,
                 true, 1},
        OpenCase{"a source block damaged", {{1, TraceXml(SourceEntry("0", "2"))}, {2, kGoodSource}},
                 StorageResult::Corrupt, true, 2},
        OpenCase{"cut off", {{1, TraceXml(SourceEntry("0", "2")).substr(0, 70)}, {2, kGoodSource}},
                 StorageResult::Corrupt},
        OpenCase{"an entry without content",
                 {{1, test::kDeclaration + "<Trace><SourceConfigBlockId index=\"0\" /></Trace>"}},
                 StorageResult::Corrupt},
        OpenCase{"an entry without index",
                 {{1, test::kDeclaration + "<Trace><SourceConfigBlockId>2</SourceConfigBlockId></Trace>"}, {2, kGoodSource}},
                 StorageResult::Corrupt},
        OpenCase{"two entries for one slot",
                 {{1, TraceXml(SourceEntry("4", "2") + SourceEntry("4", "3"))}, {2, kGoodSource}, {3, kGoodSource}},
                 StorageResult::Corrupt},
        OpenCase{"a source that does not load", {{1, TraceXml(SourceEntry("0", "2"))}, {2, test::kDeclaration + "<Source><Name>a</Name></Source>"}},
                 StorageResult::Corrupt},
        OpenCase{"a source whose signal does not load",
                 {{1, TraceXml(SourceEntry("0", "2"))}, {2, SourceXml(SignalElement("1", SignalFields().Without("Samples")))}},
                 StorageResult::Corrupt},
        OpenCase{"block 0 for a source", {{1, TraceXml(SourceEntry("0", "0"))}}, StorageResult::Corrupt},
        // Ids written as signed 32-bit numbers are read by their low 32 bits.
        OpenCase{"block 4294967295 written as -1", {{1, TraceXml(SourceEntry("0", "-1"))}, {4294967295u, kGoodSource}},
                 StorageResult::Ok},
        OpenCase{"block 2147483648 written as -2147483648",
                 {{1, TraceXml(SourceEntry("0", "-2147483648"))}, {2147483648u, kGoodSource}}, StorageResult::Ok},
        OpenCase{"a negative block id naming no block", {{1, TraceXml(SourceEntry("0", "-2"))}, {2, kGoodSource}},
                 StorageResult::Corrupt},
        OpenCase{"a negative block id beyond 32 bits",
                 {{1, TraceXml(SourceEntry("0", "-2147483649"))}, {2147483647, kGoodSource}}, StorageResult::Corrupt},
        OpenCase{"a block id beyond 32 bits (block 2 in 32 bits)",
                 {{1, TraceXml(SourceEntry("0", "4294967298"))}, {2, kGoodSource}}, StorageResult::Corrupt},
        // Source indexes are 8 bits in every signal key: a slot beyond them is
        // corrupt, not a slot vector of that size nor a slot cut short.
        OpenCase{"slot 255, the last", {{1, TraceXml(SourceEntry("255", "2"))}, {2, kGoodSource}}, StorageResult::Ok},
        OpenCase{"slot 256", {{1, TraceXml(SourceEntry("256", "2"))}, {2, kGoodSource}}, StorageResult::Corrupt},
        OpenCase{"slot 4294967296 (0 in 32 bits)", {{1, TraceXml(SourceEntry("4294967296", "2"))}, {2, kGoodSource}},
                 StorageResult::Corrupt},
        OpenCase{"slot 2147483647", {{1, TraceXml(SourceEntry("2147483647", "2"))}, {2, kGoodSource}},
                 StorageResult::Corrupt},
        OpenCase{"a negative slot", {{1, TraceXml(SourceEntry("-1", "2"))}, {2, kGoodSource}}, StorageResult::Corrupt},
        OpenCase{"a signal index beyond 16 bits",
                 {{1, TraceXml(SourceEntry("0", "2"))}, {2, SourceXml(SignalElement("70000"))}}, StorageResult::Corrupt}),
    [](const testing::TestParamInfo<OpenCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(TraceTest, FilesThatAreNoTracesAreRefused) {
    DM::Trace trace;
    // Open was not asked to create, so a missing file stays an error. Which error it is remains
    // open here; just success is ruled out.
    EXPECT_NE(trace.Open(PathOf("missing.ovtrace").c_str(), false, false), StorageResult::Ok);
    std::FILE* other = std::fopen(std::filesystem::path(PathOf("other.txt")).c_str(), "wb");
    std::fputs("this is not a trace file, but long enough to hold a header", other);
    std::fclose(other);
    EXPECT_EQ(trace.Open(PathOf("other.txt").c_str(), false, false), StorageResult::NotTraceFile);
    // Two refused opens on the same object leave it closed, so there is nothing for Close to end.
    EXPECT_EQ(trace.Close(), StorageResult::InvalidCall);
}

TEST_F(TraceTest, ASlotNamedBeyondSixteenGrowsTheSlotsThatAddSourceSearches) {
    test::WriteXmlFile(Path(), {{1, TraceXml(SourceEntry("20", "2"))}, {2, SourceXml()}});
    DM::Trace trace;
    ASSERT_EQ(trace.Open(Path().c_str(), false, false), StorageResult::Ok);
    // The slots grow just as far as the highest index needs: slot 20 makes 21 slots, 0 to 20.
    EXPECT_EQ(trace.GetSourceCount(), 21u);
    ASSERT_NE(trace.GetSource(20), nullptr);
    EXPECT_EQ(trace.GetSource(20)->GetIndex(), 20u);
    EXPECT_EQ(trace.GetSource(21), nullptr);
    // AddSource takes the lowest free slot. Slots 0 to 19 are filled in order, including 16 to 19,
    // which exist only because the file named slot 20.
    for (std::uint32_t expected = 0; expected < 20; ++expected) {
        DM::Source* source = nullptr;
        ASSERT_EQ(trace.AddSource(&source, L"s", L"t", 0), StorageResult::Ok);
        EXPECT_EQ(source->GetIndex(), expected);
        EXPECT_EQ(trace.GetSource(expected), source);
    }
    DM::Source* none = nullptr;
    // All 21 slots are taken now. AddSource does not grow them further as loading did; it reports
    // that none is free and leaves the out pointer null.
    EXPECT_EQ(trace.AddSource(&none, L"s", L"t", 0), StorageResult::NoFreeSourceSlot);
    EXPECT_EQ(none, nullptr);
}

TEST_F(TraceTest, AddSourceRefusesWhereItCannotAdd) {
    test::WriteXmlFile(Path(), {{1, TraceXml()}});
    // Shared by all calls below. The refused ones must leave it null, or the one that is meant to
    // succeed would be refused for an out pointer already set.
    DM::Source* source = nullptr;
    DM::Trace closed;
    EXPECT_EQ(closed.AddSource(&source, L"s", L"t", 0), StorageResult::InvalidCall);

    DM::Trace readOnly;
    ASSERT_EQ(readOnly.Open(Path().c_str(), false, true), StorageResult::Ok);
    EXPECT_EQ(readOnly.AddSource(&source, L"s", L"t", 0), StorageResult::InvalidCall);
    EXPECT_EQ(readOnly.Save(), StorageResult::InvalidCall);
    readOnly.Close();

    DM::Trace writable;
    ASSERT_EQ(writable.Open(Path().c_str(), false, false), StorageResult::Ok);
    DM::Source* taken = writable.GetSource(0);
    EXPECT_EQ(taken, nullptr);
    ASSERT_EQ(writable.AddSource(&source, L"s", L"t", 0), StorageResult::Ok);
    // Fifteen slots are still free here, so the refusal comes from the pointer and not from a lack
    // of room.
    EXPECT_EQ(writable.AddSource(&source, L"s", L"t", 0), StorageResult::InvalidCall);  // out is set
}

TEST_F(TraceTest, ARemovedSourceAndItsSignalsStayReachableUntilClose) {
    // Signals without samples: a purge step deletes only their meta data.
    SignalFields withoutSamples = SignalFields().With("DirBlockId", "0");
    std::string signals = SignalElement("1", withoutSamples) + SignalElement("2", withoutSamples);
    // Slot 3 is the one removed, and it owns two blocks: its "Source" document in block 2 and its
    // meta data in block 3. Slot 4 stays, to show that the removal touches neither its entry nor
    // its index.
    test::WriteXmlFile(Path(), {{1, TraceXml(SourceEntry("3", "2") + SourceEntry("4", "4"))},
                                {2, SourceXml(MetaEntry("0", "3") + signals)},
                                {3, "<Doc />"},
                                {4, SourceXml()}});
    // Declared outside the scope of the trace, so it outlives the source that is given its
    // address.
    struct Listener : DM::ISignalListChangeListener {
        int calls = 0;
        void OnSignalListChanged() override { ++calls; }
    } listener;
    {
        DM::Trace trace;
        ASSERT_EQ(trace.Open(Path().c_str(), false, false), StorageResult::Ok);
        DM::Source* source = trace.GetSource(3);
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(source->GetMetaData().Has(0));
        source->AddSignalListChangeListener(&listener);
        // Source and signal are fetched before the removal, because afterwards the trace no longer
        // hands them out; the checks below go through these old pointers.
        DM::Signal* signal = source->GetSignal(2);
        ASSERT_NE(signal, nullptr);

        EXPECT_EQ(trace.RemoveSource(3), StorageResult::Ok);
        EXPECT_EQ(trace.GetSource(3), nullptr);
        // The source has two signals, and two calls arrive.
        EXPECT_EQ(listener.calls, 2);
        EXPECT_EQ(source->GetName(), L"CAN 1");
        EXPECT_TRUE(signal->IsDetached());
        EXPECT_EQ(signal->GetName(), L"Speed");
        // The key still exists in the detached signal, but looking it up goes through the slot,
        // which is empty now.
        EXPECT_EQ(trace.FindSignal(*signal->GetKey()), nullptr);
        // One call deals with one of the two detached signals and reports how many are left, so a
        // caller repeats it until the count is zero. The signal object stays usable throughout.
        std::uint32_t remaining = 0;
        EXPECT_EQ(trace.PurgeDetachedSignals(remaining), StorageResult::Ok);
        EXPECT_EQ(remaining, 1u);
        EXPECT_EQ(signal->GetName(), L"Speed");

        // Both ways of naming no source are refused alike: slot 3 is empty by now, and 99 lies
        // beyond the slots.
        EXPECT_EQ(trace.RemoveSource(3), StorageResult::InvalidCall);
        EXPECT_EQ(trace.RemoveSource(99), StorageResult::InvalidCall);
        EXPECT_EQ(trace.Close(), StorageResult::Ok);
    }
    // Its "Source" block and its meta-data block are gone, and so is its entry.
    test::XmlBlocks blocks = test::ReadXmlBlocks(Path());
    EXPECT_EQ(blocks.count(2), 0u);
    EXPECT_EQ(blocks.count(3), 0u);
    EXPECT_EQ(blocks[1], TraceXml(SourceEntry("4", "4")));
}

TEST_F(TraceTest, FindSignalComparesTheDirectoryBlockId) {
    // Slot 1, signal 4 and directory block 3 are three different numbers, so a key whose parts
    // were mixed up would find nothing.
    test::WriteXmlFile(Path(), {{1, TraceXml(SourceEntry("1", "2"))},
                                {2, SourceXml(SignalElement("4", SignalFields().With("DirBlockId", "3")))},
                                {3, "<Directory />"}});
    DM::Trace trace;
    EXPECT_EQ(trace.FindSignal(DM::SignalKey(1, 4, 3)), nullptr);  // closed
    ASSERT_EQ(trace.Open(Path().c_str(), false, true), StorageResult::Ok);
    DM::Signal* signal = trace.GetSource(1)->GetSignal(4);
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(trace.FindSignal(DM::SignalKey(1, 4, 3)), signal);
    // The text form puts the directory block first, then source and signal, while the constructor
    // takes source, signal and block.
    EXPECT_EQ(trace.FindSignal(DM::SignalKey("00000003 01 0004")), signal);
    EXPECT_EQ(trace.FindSignal(DM::SignalKey(1, 4, 5)), nullptr);  // another signal once held the slot
    // The remaining misses come one level apart: no such signal in the source, then an empty slot,
    // then a slot index past the last one. Each gives null.
    EXPECT_EQ(trace.FindSignal(DM::SignalKey(1, 5, 3)), nullptr);
    EXPECT_EQ(trace.FindSignal(DM::SignalKey(2, 4, 3)), nullptr);
    EXPECT_EQ(trace.FindSignal(DM::SignalKey(200, 4, 3)), nullptr);
}

// The flush thread runs cycles of its own; holding the trace lock keeps them
// out of the release of idle signals while the test runs its cycles, so each
// cycle's outcome follows from the state before it.
TEST_F(TraceTest, IdleSignalsAreMarkedOneCycleAndReleasedTheNext) {
    // 600 signals are more than one cycle may mark, so the limit shows. From a state with none
    // marked, a cycle marks 0 to 511; the next releases these and marks the 88 from 512 to 599;
    // the one after releases those and marks 0 to 511 again.
    std::string signals;
    for (int index = 0; index < 600; ++index)
        signals += SignalElement(std::to_string(index), SignalFields().With("DirBlockId", "0"));
    test::WriteXmlFile(Path(), {{1, TraceXml(SourceEntry("0", "2"))}, {2, SourceXml(signals)}});
    DM::Trace trace;
    ASSERT_EQ(trace.Open(Path().c_str(), false, false), StorageResult::Ok);
    // Held to the end of the test. The cycles run by the test still release signals, as they run
    // on the thread that owns the lock. Declared after the trace, it is let go before the trace is
    // destroyed.
    DM::TraceLock lock(trace);
    // The flush thread's first cycle may be marking signals right now (it
    // marks after letting the trace lock go). One cycle of our own waits for
    // it; with the trace lock held here, no later one of its cycles can begin.
    trace.RunFlushCycle();
    DM::Source* source = trace.GetSource(0);
    // The state at the start is not known, as the flush thread may have run before the lock was
    // taken. The marks are therefore read before every cycle, and the expectation is worked out
    // from them.
    for (int cycle = 0; cycle < 3; ++cycle) {
        std::vector<bool> marked;
        for (std::uint32_t index = 0; index < 600; ++index)
            marked.push_back(source->GetSignal(index)->IsMarkedIdle());
        trace.RunFlushCycle();
        // Marked and still idle: released and unmarked. The others (all
        // equally idle) are marked in slot order, at most 512 of them.
        std::size_t newlyMarked = 0;
        // Follows the slot order of the marking. The counter goes on past the limit, which does no
        // harm: once 512 unmarked signals are counted, the rest are expected to stay unmarked.
        for (std::uint32_t index = 0; index < 600; ++index) {
            bool expected = !marked[index] && newlyMarked < DM::Trace::kIdleCandidates;
            if (!marked[index])
                ++newlyMarked;
            EXPECT_EQ(source->GetSignal(index)->IsMarkedIdle(), expected) << "cycle " << cycle << ", signal " << index;
        }
    }
}

TEST_F(TraceTest, AReadOnlyTraceTrimsItsCacheAndWritesNothing) {
    // The text of block 3 is no XML document. ReadXmlBlock still gives Ok for it, as it fetches
    // the text without checking its structure; the block is there to put something sizeable into
    // the cache.
    test::WriteXmlFile(Path(), {{1, TraceXml(SourceEntry("0", "2"))}, {2, kGoodSource}, {3, std::string(50000, 'x')}});
    std::vector<char> before = test::FileBytes(Path());
    DM::Trace trace;
    ASSERT_EQ(trace.Open(Path().c_str(), false, true), StorageResult::Ok);
    EXPECT_TRUE(trace.IsReadOnly());
    DM::XmlString doc(true);
    ASSERT_EQ(trace.ReadXmlBlock(3, doc), StorageResult::Ok);
    // With a limit of zero nothing may stay cached after the next cycle, which is what the
    // statistics are asked for.
    trace.SetMemoryLimit(0);
    trace.RunFlushCycle();
    DM::BlockManagerStatistics statistics;
    trace.GetStatistics(statistics);
    EXPECT_EQ(statistics.cachedBytes, 0u);
    EXPECT_EQ(statistics.lastResult, StorageResult::Ok);
    // The signal object accepts the change even though the trace is read-only. Close must then
    // drop it and still report Ok, with the file byte for byte as before.
    trace.GetSource(0)->GetSignal(3)->SetUnit(L"changed");
    EXPECT_EQ(trace.Close(), StorageResult::Ok);
    EXPECT_EQ(test::FileBytes(Path()), before);
}

TEST_F(TraceTest, AFlushCycleSavesChangedBlocksOfAWritableTrace) {
    DM::Trace trace;
    ASSERT_EQ(trace.Open(Path().c_str(), true, false), StorageResult::Ok);
    DM::XmlString doc = Document(std::string(10000, 'y'));
    ASSERT_EQ(trace.GetMetaData().WriteDocument(0, doc), StorageResult::Ok);
    // There is no call of Save before this, so the changed block can get out of the modified state
    // only through a flush cycle.
    trace.RunFlushCycle();
    DM::BlockManagerStatistics statistics;
    trace.GetStatistics(statistics);
    EXPECT_EQ(statistics.modifiedBytes, 0u);
    EXPECT_GT(statistics.fileLength, 40u);
}

TEST_F(TraceTest, TheFlushThreadRunsWhileOpenAndIsJoinedOnClose) {
    DM::Trace trace;
    EXPECT_EQ(trace.GetFlushThreadId(), 0u);
    // The first round creates the file, the later ones open it again. Each adds one source, which
    // lands in slots 0, 1 and 2 in turn; the check for index 2 at the end rests on this.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(trace.Open(Path().c_str(), round == 0, false), StorageResult::Ok);
        std::uint32_t id = trace.GetFlushThreadId();
        EXPECT_NE(id, 0u);
        EXPECT_NE(id, GetCurrentThreadId());
        // The thread's cycles and this thread's writes share the trace.
        DM::Source* source = nullptr;
        ASSERT_EQ(trace.AddSource(&source, L"s", L"t", round), StorageResult::Ok);
        // The keys run from 0 to 6, so the 100 writes keep replacing seven documents while the
        // flush thread may be saving them.
        for (int write = 0; write < 100; ++write) {
            DM::XmlString doc = Document(std::to_string(write));
            ASSERT_EQ(source->GetMetaData().WriteDocument(write % 7, doc), StorageResult::Ok);
            ASSERT_EQ(trace.Save(), StorageResult::Ok);
        }
        EXPECT_EQ(trace.Close(), StorageResult::Ok);
        EXPECT_EQ(trace.GetFlushThreadId(), 0u);
    }
    // Destroying an open trace stops its thread too.
    auto open = std::make_unique<DM::Trace>();
    ASSERT_EQ(open->Open(Path().c_str(), false, true), StorageResult::Ok);
    // No Close comes first: the destructor alone must end the thread before the members it works
    // on are gone.
    open.reset();
    EXPECT_NE(test::ReadXmlBlocks(Path())[1].find("<SourceConfigBlockId index=\"2\">"), std::string::npos);
}

// A store whose file failed is closed without a commit: the file keeps its
// last commit, whose blocks are all there, and opens with it. Close reports
// the cause, not the refusal it led to.
TEST_F(TraceTest, AStoreInAnErrorStateLeavesItsLastCommit) {
    test::WriteXmlFile(Path(), {{1, TraceXml()}, {2, TraceXml()}});
    auto owned = std::make_unique<test::FaultInjectingFile>(std::make_unique<io::File>());
    test::FaultInjectingFile& file = *owned;
    DM::Trace trace(std::move(owned));
    ASSERT_EQ(trace.Open(Path().c_str(), false, false), StorageResult::Ok);
    file.InjectAt(file.GetCallCount() + 1, test::FaultInjectingFile::Fault::Error);
    DM::XmlString doc(true);
    EXPECT_EQ(trace.ReadXmlBlock(2, doc), StorageResult::IoException);
    // Block 1 was readable when the trace was opened, yet it is refused now: after a failure of
    // the file the store answers nothing more, whichever block is asked for.
    EXPECT_EQ(trace.ReadXmlBlock(1, doc), StorageResult::ErrorState);
    EXPECT_EQ(trace.Close(), StorageResult::IoException);
    DM::Trace again;
    EXPECT_EQ(again.Open(Path().c_str(), false, true), StorageResult::Ok);
    EXPECT_EQ(again.ReadXmlBlock(2, doc), StorageResult::Ok);
    EXPECT_EQ(doc.GetText(), TraceXml());
}

// A damaged block fails only its reader: the blocks around it still read, and
// what was changed since opening is saved by the save passes and Close.
TEST_F(TraceTest, ADamagedBlockFailsItsReaderAndTheTraceGoesOn) {
    // Blocks 2 and 3 are not named by the document in block 1, so the damage does not keep the
    // trace from opening and shows only when block 2 is read.
    test::WriteXmlFile(Path(), {{1, TraceXml()}, {2, TraceXml()}, {3, TraceXml()}});
    DamageBlock(Path(), 2);
    {
        DM::Trace trace;
        ASSERT_EQ(trace.Open(Path().c_str(), false, false), StorageResult::Ok);
        DM::XmlString doc(true);
        // Read twice, since the first failure must neither leave a broken block behind that the
        // second read would accept nor turn into an error state, which would give another result.
        for (int again = 0; again < 2; ++again)
            EXPECT_EQ(trace.ReadXmlBlock(2, doc), StorageResult::Corrupt);
        EXPECT_EQ(trace.ReadXmlBlock(3, doc), StorageResult::Ok);
        DM::XmlString edit = Document("kept");
        EXPECT_EQ(trace.GetMetaData().WriteDocument(5, edit), StorageResult::Ok);
        EXPECT_EQ(trace.GetStore().SaveUnlockedModifiedBlocks(false), StorageResult::Ok);
        DM::BlockManagerStatistics statistics;
        trace.GetStatistics(statistics);
        // The result kept in the statistics concerns the store as a whole, and the corrupt block
        // has not entered it.
        EXPECT_EQ(statistics.lastResult, StorageResult::Ok);
        EXPECT_EQ(trace.Close(), StorageResult::Ok);
    }
    DM::Trace again;
    ASSERT_EQ(again.Open(Path().c_str(), false, true), StorageResult::Ok);
    DM::XmlString kept(true);
    ASSERT_EQ(again.GetMetaData().ReadDocument(5, kept), StorageResult::Ok);
    EXPECT_EQ(TextOf(std::move(kept)), "kept");
}

// A file removed under the open trace no longer lies at its path. A copy
// of it beside takes what the last save left and leaves the trace where it
// is; a copy made new at its path takes the trace's later saves, while the
// flush thread goes on. A copy that fails (here a handle it cannot write)
// changes nothing: the trace saves on into its own file.
TEST_F(TraceTest, AFileRemovedUnderItIsCopiedAgainToItsPathAndTheTraceGoesOnThere) {
    DM::Trace trace;
    ASSERT_EQ(trace.Open(Path().c_str(), true, false), StorageResult::Ok);
    EXPECT_TRUE(trace.IsFileAtItsPath());
    // An id of 0 asks WriteXmlBlock for a new block and receives its number. Saving again with the
    // same variable writes the same block, so "before" stands for one block with two successive
    // texts.
    std::uint32_t before = 0;
    std::uint32_t after = 0;
    auto save = [&](std::uint32_t& id, const std::string& text) {
        trace.BeginSave();
        DM::XmlString doc = Document(text);
        EXPECT_EQ(trace.WriteXmlBlock(id, doc), StorageResult::Ok);
        return trace.Save();
    };
    ASSERT_EQ(save(before, "saved before"), StorageResult::Ok);
    // This form of remove throws if it fails, so the test relies on the trace holding its file
    // open in a way that lets others delete it.
    std::filesystem::remove(m_folder / "trace.ovtrace");
    EXPECT_FALSE(trace.IsFileAtItsPath());

    // CREATE_NEW fails if the path is taken, so a copy never lands in a file that already exists.
    // The test closes none of these handles: CopyFileInto ends their use, after a failure too, as
    // a file held without sharing could not be removed afterwards.
    auto create = [](const std::wstring& path, DWORD access) {
        return CreateFileW(path.c_str(), access, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    const std::wstring beside = PathOf("beside.ovtrace");
    // With false the trace stays with its own file, which no longer has a path; with true it moves
    // over to the copy once that has succeeded.
    ASSERT_EQ(trace.CopyFileInto(create(beside, GENERIC_READ | GENERIC_WRITE), false), StorageResult::Ok);
    EXPECT_FALSE(trace.IsFileAtItsPath());
    EXPECT_EQ(trace.CopyFileInto(create(Path(), GENERIC_READ), true), StorageResult::IoException);
    // The failed copy leaves the file that was created for it. It has to go, or creating it again
    // below would fail.
    std::filesystem::remove(m_folder / "trace.ovtrace");
    // Goes into the file without a path and replaces the text of the same block. The copy made
    // next must carry this text, while the one beside, made earlier, keeps the old one.
    EXPECT_EQ(save(before, "saved before, again"), StorageResult::Ok);

    ASSERT_EQ(trace.CopyFileInto(create(Path(), GENERIC_READ | GENERIC_WRITE), true), StorageResult::Ok);
    EXPECT_TRUE(trace.IsFileAtItsPath());
    trace.RunFlushCycle();
    ASSERT_EQ(save(after, "saved after"), StorageResult::Ok);
    ASSERT_EQ(trace.Close(), StorageResult::Ok);

    // The file beside was copied before the second save, so it has the first text and no block for
    // "after". The one at the path has the replaced text and also the save made after the move.
    for (const auto& [path, expected] : std::vector<std::pair<std::wstring, std::vector<std::string>>>{
             {beside, {"saved before"}}, {Path(), {"saved before, again", "saved after"}}}) {
        DM::Trace copy;
        ASSERT_EQ(copy.Open(path.c_str(), false, true), StorageResult::Ok);
        std::vector<std::string> texts;
        for (std::uint32_t id : {before, after}) {
            DM::XmlString doc(true);
            // A block that the file does not have is passed over, so it shows as a shorter list in
            // the comparison instead of ending the loop.
            if (copy.ReadXmlBlock(id, doc) == StorageResult::Ok)
                texts.push_back(TextOf(doc));
        }
        EXPECT_EQ(texts, expected);
        EXPECT_EQ(copy.Close(), StorageResult::Ok);
    }
}

}  // namespace

}  // namespace trace_test
