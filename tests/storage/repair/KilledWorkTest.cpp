// A process killed in the middle of its work on a trace: the time merge, save
// passes and meta-data writes, saved twice. A child process does the work and
// is killed at one write to the file after another, between the blocks of a
// save as well: what it left opens with every sample and the records of one
// whole save, and so does its repair.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/container/File.h"
#include "tests/storage/RepairSupport.h"

namespace killed_work_test {

namespace {

using DM::StorageResult;
using test::Int32Block;
using test::ReadSample;
using test::SampleBlock;

// Passes every call on to a file, except that the process is killed just
// before the write (or length change) with the chosen number. A killed
// process loses no write it made: each reached the file whole.
class KillingFile : public io::IFile {
public:
    explicit KillingFile(std::uint64_t killAt) : m_killAt(killAt) {}

    bool Open(const wchar_t* path, bool create, bool readOnly, io::FileException* result) override {
        return m_inner.Open(path, create, readOnly, result);
    }
    bool IsOpen() const override { return m_inner.IsOpen(); }
    void Close() override { m_inner.Close(); }
    void Abort() override { m_inner.Abort(); }
    std::uint32_t Read(void* buffer, std::uint32_t count) override { return m_inner.Read(buffer, count); }
    std::uint32_t ReadAt(std::uint64_t position, void* buffer, std::uint32_t count) override {
        return m_inner.ReadAt(position, buffer, count);
    }
    void Write(const void* buffer, std::uint32_t count) override {
        CountChange();
        m_inner.Write(buffer, count);
    }
    void SetLength(std::uint64_t length) override {
        CountChange();
        m_inner.SetLength(length);
    }
    std::uint64_t GetLength() override { return m_inner.GetLength(); }
    void Seek(std::uint64_t position) override { m_inner.Seek(position); }
    std::uint64_t GetPosition() override { return m_inner.GetPosition(); }
    void Flush() override { m_inner.Flush(); }

    std::uint64_t GetChanges() const { return m_changes; }

private:
    void CountChange() {
        if (++m_changes == m_killAt)
            ::raise(SIGKILL);
    }

    io::File m_inner;
    std::uint64_t m_killAt;  // 0: never
    std::uint64_t m_changes = 0;
};

constexpr int kSignals = 4;
// Two records written by each save; each grows from save to save.
constexpr std::uint32_t kRecordKeys[] = {7, 8};
constexpr int kPairs = 3;
constexpr int kRounds = 2;

// Four signals sampled at the same instants, each pair with its own time
// block: every step below finds something to merge.
std::vector<std::vector<SampleBlock>> WriteUnmergedTrace(const std::wstring& path) {
    test::SampleTraceFile file(path);
    std::vector<std::vector<SampleBlock>> written(kSignals);
    for (int s = 0; s < kSignals; ++s) {
        std::size_t signal = file.AddSignal();
        for (int b = 0; b < kPairs; ++b) {
            written[s].push_back(Int32Block(100 * b, 1000 * b, 10, 100, s + 1));
            file.Append(signal, written[s].back());
        }
    }
    file.Close();
    return written;
}

// The work of a writable trace, in a fixed order: merge steps between
// signals (sharing, joining and moving between reference lists), save passes
// and meta-data writes, then the close. Returns the file changes it made.
// A save that returned success is noted in the file committed (its round).
std::uint64_t WorkOnTrace(const std::wstring& path, std::uint64_t killAt, const std::filesystem::path& committed) {
    auto owned = std::make_unique<KillingFile>(killAt);
    KillingFile& file = *owned;
    DM::Trace trace(std::move(owned));
    if (trace.Open(path.c_str(), false, true) != StorageResult::Ok)
        return 0;
    {
        // The flush thread waits on the trace lock: only these steps run.
        DM::TraceLock hold(trace);
        if (trace.Reopen(false) != StorageResult::Ok)
            return 0;
        DM::Source& source = *trace.GetSource(0);
        const int steps[][2] = {{0, 1}, {2, 3}, {1, 2}, {3, 0}, {1, 0}, {2, 1}};
        for (int round = 0; round < kRounds; ++round) {
            int step = 0;
            for (const auto& [merged, with] : steps) {
                source.GetSignal(merged)->MergeTimeBlocks(*source.GetSignal(with));
                if (++step % 2 == 0)
                    trace.GetStore().SaveUnlockedModifiedBlocks(false);
            }
            trace.BeginSave();
            for (std::uint32_t key : kRecordKeys) {
                DM::XmlString settings(true);
                settings.OpenElement("Settings", true);
                settings.WriteInt64Element("Round", round);
                settings.WriteTextElement("Of", std::string(40 * key * (round + 1), 'x').c_str());
                settings.CloseElement(true);
                trace.GetMetaData().WriteDocument(key, settings);
            }
            if (trace.Save() == StorageResult::Ok)
                std::ofstream(committed, std::ios::trunc) << round;
        }
        // Closes the writable store as Close would, while the flush thread
        // still waits: read-only, its cycles change nothing any more.
        trace.Reopen(true);
    }
    trace.Close();
    return file.GetChanges();
}

// The save whose records the trace at path holds, the same one for every
// record (-1: none yet), and every sample.
struct Opened {
    int round = -1;
    std::vector<std::vector<ReadSample>> samples;
};

Opened OpenAndRead(const std::wstring& path) {
    Opened opened;
    DM::Trace trace;
    if (trace.Open(path.c_str(), false, true) != StorageResult::Ok) {
        ADD_FAILURE() << "does not open";
        return opened;
    }
    std::vector<int> rounds;
    for (std::uint32_t key : kRecordKeys) {
        DM::XmlString reader(false);
        std::string text;
        if (trace.GetMetaData().ReadDocument(key, reader) == StorageResult::Ok)
            text = reader.GetText();
        std::size_t at = text.find("<Round>");
        rounds.push_back(at == std::string::npos ? -1 : std::stoi(text.substr(at + 7)));
    }
    EXPECT_TRUE(std::all_of(rounds.begin(), rounds.end(), [&](int r) { return r == rounds.front(); }))
        << "records of two saves";
    opened.round = rounds.front();
    for (int s = 0; s < kSignals; ++s)
        opened.samples.push_back(test::ReadByIndex(*trace.GetSource(0)->GetSignal(static_cast<std::uint32_t>(s))));
    return opened;
}

class KilledWork : public test::TraceFolder {
protected:
    // Runs the work in a child killed before change killAt; false when the
    // work ended before it.
    bool RunKilled(std::uint64_t killAt) {
        std::filesystem::copy_file(PathOf("original.ovtrace"), PathOf("work.ovtrace"),
                                   std::filesystem::copy_options::overwrite_existing);
        pid_t child = ::fork();
        if (child == 0) {
            WorkOnTrace(PathOf("work.ovtrace"), killAt, m_folder / "committed");
            ::_exit(0);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        if (WIFEXITED(status))
            return false;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "killed at " << killAt;
        return true;
    }
};

// Merging only rearranges time blocks, so after any kill the repair finds
// every sample with its stamp and value.
TEST_F(KilledWork, RepairAfterAKillAnywhereKeepsEverySample) {
    std::vector<std::vector<SampleBlock>> written = WriteUnmergedTrace(PathOf("original.ovtrace"));

    // Undisturbed, the work merges and leaves a sound file with the same samples.
    std::filesystem::copy_file(PathOf("original.ovtrace"), PathOf("work.ovtrace"));
    std::uint64_t changes = WorkOnTrace(PathOf("work.ovtrace"), 0, m_folder / "committed");
    ASSERT_GT(changes, 20u);

    {
        DM::Trace merged;
        ASSERT_EQ(merged.Open(PathOf("work.ovtrace").c_str(), false, true), StorageResult::Ok);
        DM::Source& source = *merged.GetSource(0);
        std::uint32_t shared = test::DirectoryOf(merged, *source.GetSignal(0))[0].timeBlockId;
        for (int s = 0; s < kSignals; ++s) {
            EXPECT_EQ(test::DirectoryOf(merged, *source.GetSignal(s))[0].timeBlockId, shared) << s;
            EXPECT_EQ(test::ReadByIndex(*source.GetSignal(s)), test::Expected(written[s])) << s;
        }
    }

    for (std::uint64_t killAt = 1; killAt <= changes; ++killAt) {
        SCOPED_TRACE("killed before change " + std::to_string(killAt));
        std::filesystem::remove(m_folder / "committed");
        ASSERT_TRUE(RunKilled(killAt));
        int committed = -1;
        std::ifstream(m_folder / "committed") >> committed;
        // As left: a whole save, none older than the last reported done.
        Opened left = OpenAndRead(PathOf("work.ovtrace"));
        EXPECT_GE(left.round, committed);
        for (int s = 0; s < kSignals && s < static_cast<int>(left.samples.size()); ++s)
            ASSERT_EQ(left.samples[s], test::Expected(written[s])) << "signal " << s;
        // Repaired: the same save.
        test::RepairRun run = test::Repair(PathOf("work.ovtrace"), PathOf("repaired.ovtrace"));
        ASSERT_EQ(run.result, CRepairer::kRepairComplete);
        test::OpenedRepair opened = test::OpenRepaired(PathOf("repaired.ovtrace"));
        ASSERT_EQ(opened.opened, StorageResult::Ok);
        for (int s = 0; s < kSignals; ++s)
            ASSERT_EQ(opened.samples[s], test::Expected(written[s])) << "signal " << s;
        EXPECT_EQ(OpenAndRead(PathOf("repaired.ovtrace")).round, left.round);
    }
}

}  // namespace

}  // namespace killed_work_test
