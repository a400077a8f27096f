// Handles on traces: one shared trace per path, its mode following its
// handles, and the last handle closing it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/cache/BlockManager.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "storage/trace/TraceHandle.h"
#include "tests/storage/SourceXmlSupport.h"
#include "tests/storage/TraceFileSupport.h"

namespace trace_handle_test {

namespace {

using DM::StorageResult;
using test::SignalElement;
using test::SignalFields;
using test::SourceXml;

const std::string kEmptyTrace = test::kDeclaration + "\n<Trace />";

DM::XmlString Document(const std::string& name) {
    DM::XmlString writer(true);
    writer.OpenElement(name.c_str(), true);
    writer.CloseElement(true);
    return writer;
}

class TraceHandleTest : public test::TraceFolder {
protected:
    void SetUp() override {
        TraceFolder::SetUp();
        test::WriteXmlFile(Path(), {{1, kEmptyTrace}});
    }
    std::wstring Path() const { return PathOf("shared.ovtrace"); }
    // Whether nothing holds the file: a writable open is exclusive. The block
    // file falls back to reading a file that others hold, so only a writable
    // result counts.
    bool FileIsClosed() const {
        DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion);
        bool opened = file.Open(Path().c_str(), false, false) == StorageResult::Ok && !file.IsReadOnly();
        file.Close(false);
        return opened;
    }
};

TEST_F(TraceHandleTest, HandlesOnOnePathShareOneTraceWhoseModeFollowsThem) {
    DM::TraceHandle first;
    DM::TraceHandle second;
    DM::TraceHandle writer;
    ASSERT_EQ(first.Open(Path().c_str(), false, true), StorageResult::Ok);
    ASSERT_EQ(second.Open(Path().c_str(), false, true), StorageResult::Ok);
    EXPECT_EQ(first.GetTrace(), second.GetTrace());
    EXPECT_TRUE(first->IsReadOnly());

    ASSERT_EQ(writer.Open(Path().c_str(), false, false), StorageResult::Ok);
    EXPECT_EQ(writer.GetTrace(), first.GetTrace());
    EXPECT_FALSE(first->IsReadOnly());
    EXPECT_FALSE(writer.IsReadOnly());
    EXPECT_TRUE(first.IsReadOnly());  // a handle opened read-only stays so

    EXPECT_EQ(writer.Close(), StorageResult::Ok);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_TRUE(first->IsReadOnly());

    EXPECT_EQ(first.Close(), StorageResult::Ok);
    EXPECT_FALSE(FileIsClosed());
    EXPECT_EQ(second.Close(), StorageResult::Ok);  // the last one closes the trace
    EXPECT_TRUE(FileIsClosed());
}

TEST_F(TraceHandleTest, OneWritableHandleOfTwoKeepsTheTraceWritable) {
    DM::TraceHandle writer;
    DM::TraceHandle reader;
    ASSERT_EQ(writer.Open(Path().c_str(), false, false), StorageResult::Ok);
    ASSERT_EQ(reader.Open(Path().c_str(), false, true), StorageResult::Ok);
    EXPECT_FALSE(reader->IsReadOnly());
    EXPECT_EQ(reader.Close(), StorageResult::Ok);
    EXPECT_FALSE(writer->IsReadOnly());
    ASSERT_EQ(reader.Open(Path().c_str(), false, true), StorageResult::Ok);
    EXPECT_EQ(writer.Close(), StorageResult::Ok);
    EXPECT_TRUE(reader->IsReadOnly());
}

TEST_F(TraceHandleTest, OpeningAnOpenPathWithCreateIsRefusedAndChangesNothing) {
    DM::TraceHandle reader;
    ASSERT_EQ(reader.Open(Path().c_str(), false, true), StorageResult::Ok);
    DM::TraceHandle creator;
    EXPECT_EQ(creator.Open(Path().c_str(), true, false), StorageResult::InvalidCall);
    EXPECT_FALSE(creator.IsOpen());
    EXPECT_TRUE(reader->IsReadOnly());
    EXPECT_EQ(reader.Close(), StorageResult::Ok);
    EXPECT_EQ(test::ReadXmlBlocks(Path()), (test::XmlBlocks{{1, kEmptyTrace}}));
}

TEST_F(TraceHandleTest, EmptyHandlesRefuseToCloseAndOpenHandlesToOpenAgain) {
    DM::TraceHandle handle;
    EXPECT_EQ(handle.Close(), StorageResult::InvalidCall);
    EXPECT_FALSE(handle.IsReadOnly());
    EXPECT_EQ(handle.GetTrace(), nullptr);
    ASSERT_EQ(handle.Open(Path().c_str(), false, false), StorageResult::Ok);
    EXPECT_EQ(handle.Open(Path().c_str(), false, false), StorageResult::InvalidCall);
    EXPECT_EQ(handle.Close(), StorageResult::Ok);
    EXPECT_EQ(handle.Close(), StorageResult::InvalidCall);
    { DM::TraceHandle destroyedEmpty; }
}

TEST_F(TraceHandleTest, AFailedFirstOpenLeavesNoTraceBehind) {
    DM::TraceHandle handle;
    EXPECT_NE(handle.Open(PathOf("new.ovtrace").c_str(), false, false), StorageResult::Ok);
    EXPECT_FALSE(handle.IsOpen());
    // No entry was left for the path, so creating it is no join.
    EXPECT_EQ(handle.Open(PathOf("new.ovtrace").c_str(), true, false), StorageResult::Ok);
    EXPECT_FALSE(handle.IsReadOnly());
}

TEST_F(TraceHandleTest, PathsAreKeyedInTheirNormalFormWithLetterCaseKept) {
    test::WriteXmlFile(PathOf("SHARED.ovtrace"), {{1, kEmptyTrace}});
    DM::TraceHandle plain;
    DM::TraceHandle roundabout;
    DM::TraceHandle upper;
    ASSERT_EQ(plain.Open(Path().c_str(), false, true), StorageResult::Ok);
    ASSERT_EQ(roundabout.Open((m_folder / "." / "sub" / ".." / "shared.ovtrace").wstring().c_str(), false, true),
              StorageResult::Ok);
    ASSERT_EQ(upper.Open(PathOf("SHARED.ovtrace").c_str(), false, true), StorageResult::Ok);
    EXPECT_EQ(plain.GetTrace(), roundabout.GetTrace());
    EXPECT_NE(plain.GetTrace(), upper.GetTrace());
}

TEST_F(TraceHandleTest, ADestroyedHandleLeavesItsTrace) {
    auto handle = std::make_unique<DM::TraceHandle>();
    ASSERT_EQ(handle->Open(Path().c_str(), false, false), StorageResult::Ok);
    handle.reset();
    EXPECT_TRUE(FileIsClosed());
}

// Switching the mode reopens the store; a reader that holds a block pinned
// (the render workers read samples so) would then release it into a store
// that no longer lists it. The switch waits for no one and is refused.
TEST_F(TraceHandleTest, NoSwitchWhileABlockIsPinned) {
    DM::TraceHandle reader;
    ASSERT_EQ(reader.Open(Path().c_str(), false, true), StorageResult::Ok);
    DM::BlockManager& store = reader->GetStore();
    DM::Block* pinned = nullptr;
    ASSERT_EQ(store.AccessBlock(1, &pinned, DM::BlockAccessMode::Read), StorageResult::Ok);

    DM::TraceHandle writer;
    EXPECT_EQ(writer.Open(Path().c_str(), false, false), StorageResult::BlockLocked);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_TRUE(reader->IsReadOnly());
    // The pinned copy is still the store's.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pinned->GetData())), kEmptyTrace);
    store.ReleaseBlock(&pinned, DM::BlockAccessMode::Read, false);

    ASSERT_EQ(writer.Open(Path().c_str(), false, false), StorageResult::Ok);
    EXPECT_FALSE(reader->IsReadOnly());
    ASSERT_EQ(store.AccessBlock(1, &pinned, DM::BlockAccessMode::Read), StorageResult::Ok);
    // Leaving it read-only is refused too; the trace stays writable, which
    // only the remaining reader sees.
    EXPECT_EQ(writer.Close(), StorageResult::BlockLocked);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(reader->IsReadOnly());
    store.ReleaseBlock(&pinned, DM::BlockAccessMode::Read, false);
    DM::BlockManagerStatistics statistics;
    reader->GetStatistics(statistics);
    EXPECT_EQ(statistics.lastResult, StorageResult::Ok);
    EXPECT_EQ(reader.Close(), StorageResult::Ok);
    EXPECT_TRUE(FileIsClosed());
}

// What a writable handle put into the trace (a new meta-data key, a changed
// unit) must reach the file before the trace turns read-only, since nothing
// can save it afterwards.
TEST_F(TraceHandleTest, TurningReadOnlySavesWhatTheWritersLeft) {
    test::WriteXmlFile(Path(), {{1, test::kDeclaration + "<Trace><SourceConfigBlockId index=\"0\">2</SourceConfigBlockId></Trace>"},
                                {2, SourceXml(SignalElement("0", SignalFields().With("DirBlockId", "0")))}});
    DM::TraceHandle reader;
    DM::TraceHandle writer;
    ASSERT_EQ(reader.Open(Path().c_str(), false, true), StorageResult::Ok);
    ASSERT_EQ(writer.Open(Path().c_str(), false, false), StorageResult::Ok);
    DM::XmlString doc = Document("Document");
    ASSERT_EQ(writer->GetMetaData().WriteDocument(0, doc), StorageResult::Ok);
    writer->GetSource(0)->GetSignal(0)->SetUnit(L"bar");
    ASSERT_EQ(writer.Close(), StorageResult::Ok);
    EXPECT_TRUE(reader->IsReadOnly());
    ASSERT_EQ(reader.Close(), StorageResult::Ok);

    DM::TraceHandle again;
    ASSERT_EQ(again.Open(Path().c_str(), false, true), StorageResult::Ok);
    DM::XmlString read(true);
    EXPECT_EQ(again->GetMetaData().ReadDocument(0, read), StorageResult::Ok);
    EXPECT_TRUE(read.FindElement("Document", false, false));
    EXPECT_EQ(again->GetSource(0)->GetSignal(0)->GetUnit(), L"bar");
}

// A trace made through a handle, given its signals, and opened again read-only
// and writable: every block's XML stays as it was.
TEST_F(TraceHandleTest, ATraceReadsBackTheSameXmlReadOnlyAndWritable) {
    std::wstring path = PathOf("made.ovtrace");
    std::vector<std::uint32_t> sourceBlocks;
    {
        DM::TraceHandle maker;
        ASSERT_EQ(maker.Open(path.c_str(), true, false), StorageResult::Ok);
        for (const wchar_t* name : {L"CAN 1", L"Kamera \u00E4"}) {
            DM::Source* source = nullptr;
            ASSERT_EQ(maker->AddSource(&source, name, L"Bus", 4), StorageResult::Ok);
            DM::XmlString doc = Document("Device");
            ASSERT_EQ(source->GetMetaData().WriteDocument(3, doc), StorageResult::Ok);
        }
        DM::XmlString doc = Document("Document");
        ASSERT_EQ(maker->GetMetaData().WriteDocument(0, doc), StorageResult::Ok);
        ASSERT_EQ(maker->Save(), StorageResult::Ok);
        for (std::uint32_t slot : {0u, 1u})
            sourceBlocks.push_back(maker->GetSource(slot)->GetConfigBlockId());
        ASSERT_EQ(maker.Close(), StorageResult::Ok);
    }
    test::XmlBlocks blocks = test::ReadXmlBlocks(path);
    test::AddSignalsToSources(
        blocks, sourceBlocks,
        SignalElement("0", SignalFields().With("Unit", "km/h").With("DirBlockId", "0")) +
            SignalElement("300", SignalFields().With("LinkId", "0000001a 00 0003").With("DirBlockId", "0")));
    std::filesystem::remove(path);
    test::WriteXmlFile(path, blocks);
    for (bool readOnly : {true, false, true}) {
        DM::TraceHandle handle;
        ASSERT_EQ(handle.Open(path.c_str(), false, readOnly), StorageResult::Ok);
        EXPECT_EQ(handle->GetSource(1)->GetSignal(300)->GetLinkId(), "0000001a 00 0003");
        ASSERT_EQ(handle.Close(), StorageResult::Ok);
        EXPECT_EQ(test::ReadXmlBlocks(path), blocks) << (readOnly ? "read-only" : "writable");
    }
}

}  // namespace

}  // namespace trace_handle_test
