// Failures in the middle of a session of several saves, as the trace makes
// them (records rewritten, a save pass between the writes, a commit): the
// writes whose failure the store passes over on purpose (the deleted mark of
// a freed copy, the cut of the file's free end) failing all through one save,
// the marks that make a commit's records live, a header write or header
// flush that fails, and a save pass on another
// thread whose write fails or succeeds while the saving thread changes the
// block it writes. Every save reported done is on the disk right after it,
// and a close reported done leaves the last save.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "storage/cache/BlockManager.h"
#include "tests/storage/CacheOnMemoryDisk.h"
#include "tests/support/HookedMemoryFile.h"

namespace passed_over_failure_test {
namespace {

using DM::StorageResult;
using Mode = DM::BlockAccessMode;
using test::Bytes;
using Records = std::map<std::uint32_t, Bytes>;

constexpr StorageResult kOk = StorageResult::Ok;

using Call = test::FileCall;
using HookedFile = test::HookedMemoryFile;

[[noreturn]] void FailCall() { throw new io::FileException(io::FileResult::HardwareError, L"injected fault"); }

// The records of the file on the disk as a reader opens it now; nothing when
// it does not open.
std::optional<Records> RecordsOnDisk(const test::MemoryDisk& disk) {
    test::ClosedFile file = test::ReadClosedFile(test::MakeDisk(disk.bytes));
    if (file.opened != kOk)
        return std::nullopt;
    return file.blocks;
}

// A cache on a hooked memory file, with the records of a trace: each save
// rewrites them (their sizes change from save to save), a save pass writes
// them and a scratch block behind them, the scratch block is deleted and two
// records are rewritten again, so that copies written since the last commit
// are freed before it (deleted marks, a cut of the file's end) and the copies
// of the last commit after it (deleted marks); then the commit. The last
// save is the close's.
struct Session {
    static constexpr int kRecords = 4;
    static constexpr int kSaves = 5;

    std::shared_ptr<test::MemoryDisk> disk = test::MakeDisk();
    std::unique_ptr<DM::BlockManager> cache;
    int save = 0;  // in progress
    std::vector<std::uint32_t> ids;
    std::vector<Records> saves;
    std::vector<StorageResult> reported;
    // Each save that reported success, as the disk held it right after.
    std::vector<std::optional<Records>> onDiskAfter;

    explicit Session(HookedFile::Hook hook) {
        cache = std::make_unique<DM::BlockManager>(DM::kTraceFileMagics, DM::kTraceFileVersion,
                                                   std::make_unique<HookedFile>(disk, std::move(hook)));
        EXPECT_EQ(cache->Open(L"t.ovtrace", true, false), kOk);
        saves.emplace_back();
        for (int record = 0; record < kRecords; ++record) {
            ids.push_back(Add(Contents(0, record, 0)));
            saves[0][ids.back()] = Contents(0, record, 0);
        }
        Committed(cache->Commit());
    }

    void Run() {
        for (save = 1; save < kSaves; ++save) {
            // As the document does: after a failure the store works on.
            if (Statistics().lastResult != kOk)
                cache->SetErrorTolerant();
            saves.push_back(saves.back());
            for (int record = 0; record < kRecords; ++record)
                Put(record, Contents(save, record, 0));
            cache->SaveUnlockedModifiedBlocks(false);
            // Larger than all the records' copies together: it goes to the
            // end of the file, or into the free end that a failed cut left.
            std::uint32_t scratch = Add(test::Filler(20'000, static_cast<std::uint8_t>(save)));
            cache->SaveUnlockedModifiedBlocks(false);
            cache->DeleteBlock(scratch);
            Put(0, Contents(save, 0, 1));
            Put(kRecords - 1, Contents(save, kRecords - 1, 1));
            if (save + 1 < kSaves) {
                Committed(cache->Commit());
            } else {
                // As the trace closes: a last commit, then the close, which
                // abandons the file when that commit failed or the store is
                // in error.
                StorageResult committed = cache->Commit();
                bool abandon = committed != kOk || Statistics().lastResult != kOk;
                StorageResult closed = cache->Close(abandon);
                Committed(abandon ? committed : closed);
            }
        }
    }

    DM::BlockManagerStatistics Statistics() {
        DM::BlockManagerStatistics statistics;
        cache->GetStatistics(statistics);
        return statistics;
    }

    std::uint32_t Add(const Bytes& contents) {
        DM::Block* block = nullptr;
        EXPECT_EQ(cache->CreateBlock(&block, Mode::Write, DM::kBlockTypeXml, DM::kCompressionNone), kOk);
        if (block == nullptr)
            return 0;
        test::Fill(*block, contents);
        std::uint32_t id = block->GetId();
        cache->ReleaseBlock(&block, Mode::Write, true);
        return id;
    }
    void Put(int record, const Bytes& contents) {
        DM::Block* block = nullptr;
        ASSERT_EQ(cache->AccessBlock(ids[record], &block, Mode::Write), kOk);
        test::Fill(*block, contents);
        cache->ReleaseBlock(&block, Mode::Write, true);
        saves.back()[ids[record]] = contents;
    }
    void Committed(StorageResult result) {
        reported.push_back(result);
        onDiskAfter.push_back(result == kOk ? RecordsOnDisk(*disk) : std::nullopt);
    }

    // Sizes from 60 to 420 bytes, growing and shrinking between saves.
    static Bytes Contents(int save, int record, int rewrite) {
        std::size_t size = 60 + static_cast<std::size_t>((save * 5 + record * 3 + rewrite * 2) % 7) * 60;
        Bytes contents = test::Filler(size, static_cast<std::uint8_t>(save * 16 + record * 2 + rewrite));
        contents[0] = static_cast<std::uint8_t>(save);
        return contents;
    }
};

// What the calls a case fails are: the deleted mark of a freed copy (a
// two-byte write after the header), the live mark of a record's new copy (a
// two-byte write before it), the cut of the file's free end, the header (a
// write of its size at 0), or the flush right after the header.
enum class Kind { Mark, RecordMark, Cut, Header, HeaderFlush };

bool IsHeaderWrite(Call call, std::uint64_t position, std::uint32_t count) {
    return call == Call::Write && position == 0 && count == DM::FileHeader::kSize;
}

TEST(PassedOverFailures, EveryCallOfAKindFailingInOneSaveLosesNoSaveReportedDone) {
    struct Case {
        const char* what;
        Kind kind;
        bool told;          // the save reports its failure
        bool laterCommits;  // the saves after it commit (no flush failed)
    };
    const Case cases[] = {
        {"deleted marks", Kind::Mark, false, true},
        {"the records' live marks", Kind::RecordMark, true, true},
        {"cuts of the free end", Kind::Cut, false, true},
        {"header writes", Kind::Header, true, true},
        {"the header's flush", Kind::HeaderFlush, true, false},
    };
    for (const Case& c : cases) {
        for (int armed = 1; armed < Session::kSaves; ++armed) {
            SCOPED_TRACE(std::string(c.what) + " failing in save " + std::to_string(armed));
            int failed = 0;
            Session* running = nullptr;
            bool afterHeader = false;
            int headerOfSave = -1;  // the save whose header was written last
            Session session([&](Call call, std::uint64_t position, std::uint32_t count) {
                bool header = IsHeaderWrite(call, position, count);
                bool flushOfHeader = call == Call::Flush && afterHeader;
                afterHeader = header;
                if (running == nullptr || running->save != armed)
                    return;
                const bool mark = call == Call::Write && count == 2;
                const bool pastHeader = headerOfSave == armed;
                if (header)
                    headerOfSave = armed;
                bool fails = (c.kind == Kind::Mark && mark && pastHeader) ||
                             (c.kind == Kind::RecordMark && mark && !pastHeader) ||
                             (c.kind == Kind::Cut && call == Call::Cut) || (c.kind == Kind::Header && header) ||
                             (c.kind == Kind::HeaderFlush && flushOfHeader);
                if (fails) {
                    ++failed;
                    FailCall();
                }
            });
            ASSERT_EQ(session.reported[0], kOk);
            running = &session;
            session.Run();
            ASSERT_GT(failed, 0) << "the save made no such call";
            ASSERT_EQ(session.reported.size(), static_cast<std::size_t>(Session::kSaves));

            for (int save = 0; save < Session::kSaves; ++save) {
                SCOPED_TRACE("save " + std::to_string(save));
                bool expectDone = save < armed || (save == armed ? !c.told : c.laterCommits);
                EXPECT_EQ(session.reported[save] == kOk, expectDone) << static_cast<int>(session.reported[save]);
                if (session.reported[save] == kOk && save + 1 < Session::kSaves)
                    EXPECT_EQ(session.onDiskAfter[save], session.saves[save]) << "a save reported done is not there";
            }
            // The close: the last save when it reported done; otherwise the
            // last save reported done, or the one that failed after its
            // header reached the disk.
            std::optional<Records> after = RecordsOnDisk(*session.disk);
            ASSERT_TRUE(after.has_value()) << "the file does not open";
            if (session.reported.back() == kOk) {
                EXPECT_EQ(*after, session.saves.back());
            } else {
                int lastDone = 0;
                for (int save = 0; save < Session::kSaves; ++save)
                    if (session.reported[save] == kOk)
                        lastDone = save;
                EXPECT_TRUE(*after == session.saves[lastDone] || *after == session.saves[armed]);
            }
        }
    }
}

// A latch: one thread waits until another opens it.
class Latch {
public:
    void Open() { m_opened.set_value(); }
    void Wait() { m_future.wait(); }

private:
    std::promise<void> m_opened;
    std::shared_future<void> m_future = m_opened.get_future().share();
};

// The flush thread's save pass holds its first write (of two changed
// records) while the saving thread works on: it changes those two records or
// two others, and creates a block. The pass's write then succeeds or fails.
// The next commit (error tolerant after the failure, as the document's next
// save makes it) puts every change in, and the close keeps it.
TEST(PassedOverFailures, ASavePassWriteRacingTheSavingThreadLosesNoChange) {
    for (bool passFails : {false, true}) {
        for (bool samePassBlocks : {false, true}) {
            SCOPED_TRACE(std::string(passFails ? "the pass's write fails" : "the pass's write succeeds") +
                         (samePassBlocks ? ", its blocks changed meanwhile" : ", other blocks changed meanwhile"));
            std::atomic<std::thread::id> passThread{};
            Latch inWrite;
            Latch resume;
            bool held = false;
            Session session([&](Call call, std::uint64_t, std::uint32_t) {
                if (call != Call::Write || held || std::this_thread::get_id() != passThread)
                    return;
                held = true;
                inWrite.Open();
                resume.Wait();
                if (passFails)
                    FailCall();
            });
            ASSERT_EQ(session.reported[0], kOk);
            session.saves.push_back(session.saves.back());
            session.Put(0, test::Filler(200, 71));
            session.Put(1, test::Filler(300, 72));

            StorageResult passed = kOk;
            std::thread pass([&] {
                passThread = std::this_thread::get_id();
                passed = session.cache->SaveUnlockedModifiedBlocks(false);
            });
            inWrite.Wait();
            // While the pass holds the open/close and file locks, the saving
            // thread works on without the file.
            int first = samePassBlocks ? 0 : 2;
            session.Put(first, test::Filler(260, 73));
            session.Put(first + 1, test::Filler(90, 74));
            std::uint32_t created = session.Add(test::Filler(120, 75));
            session.saves.back()[created] = test::Filler(120, 75);
            resume.Open();
            pass.join();
            ASSERT_TRUE(held) << "the pass wrote nothing";
            EXPECT_EQ(passed, passFails ? StorageResult::IoException : kOk);
            EXPECT_EQ(session.Statistics().lastResult, passed) << "the pass's failure is recorded";

            if (session.Statistics().lastResult != kOk)
                session.cache->SetErrorTolerant();
            EXPECT_EQ(session.cache->Commit(), kOk);
            EXPECT_EQ(session.Statistics().lastResult, kOk) << "the commit mends the failure";
            EXPECT_EQ(RecordsOnDisk(*session.disk), session.saves.back());
            EXPECT_EQ(session.cache->Close(false), kOk);
            EXPECT_EQ(RecordsOnDisk(*session.disk), session.saves.back());
        }
    }
}

}  // namespace
}  // namespace passed_over_failure_test
