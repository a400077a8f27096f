// The names a repair writes beside the damaged file, and the engine's
// placeholder size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>

#include "document/repairdialog/DialogRepairJob.h"
#include "document/repairdialog/RepairFileNames.h"
#include "tests/storage/RepairSupport.h"

namespace repair_file_names_test {

namespace {

// The path of a made target, its handle closed.
CString MadePath(const NewFile& made) {
    // A target that could not be made has no handle to close. Its path is still returned, so the
    // failure shows as an empty string.
    if (made.handle != INVALID_HANDLE_VALUE)
        ::CloseHandle(made.handle);
    return made.path;
}

class RepairFileNames : public test::TraceFolder {
protected:
    std::wstring Folder() const { return m_folder.wstring() + L"/"; }
    // One zero byte is enough, because only the name has to be taken.
    void Touch(const std::wstring& name) const { test::WriteBytes(Folder() + name, {0}); }
};

TEST(RepairTempPath, IsTheSourceWithoutItsExtensionANumberAndTheTraceExtension) {
    struct Case {
        std::wstring source;
        std::uint32_t draw;
        std::wstring temp;
    };
    // The number becomes eight lower-case hex digits padded with zeros, so 0x2a reads 0000002a.
    // Only the last extension of the file name is cut: run.old.ovtrace keeps run.old, and the dot
    // in the folder v1.2 does not count when the name itself has none.
    for (const Case& c : std::vector<Case>{
             {L"/data/run.ovtrace", 0x1a2b3c4d, L"/data/run_1a2b3c4d.ovtrace"},
             {L"/data/run.dat", 0xFFFFFFFF, L"/data/run_ffffffff.ovtrace"},
             {L"/data/run", 0x2a, L"/data/run_0000002a.ovtrace"},
             {L"/data/v1.2/run.old.ovtrace", 7, L"/data/v1.2/run.old_00000007.ovtrace"},
             {L"/data/v1.2/run", 7, L"/data/v1.2/run_00000007.ovtrace"},
         })
        EXPECT_EQ(std::wstring(FormatRepairTempPath(c.source.c_str(), c.draw)), c.temp) << c.source;
}

TEST_F(RepairFileNames, TemporaryPathIsDrawnAgainWhileTaken) {
    Touch(L"run_00000001.ovtrace");
    std::filesystem::create_directory(m_folder / "run_00000002.ovtrace");  // a folder takes the name too
    // Draws 1 and 2 meet the taken names and 3 is free, so 4 must be left in the queue: drawing
    // stops at the first name that can be made.
    std::deque<std::uint32_t> draws{1, 2, 3, 4};
    auto draw = [&] {
        std::uint32_t next = draws.front();
        draws.pop_front();
        return next;
    };
    EXPECT_EQ(std::wstring(MadePath(CreateRepairTarget((Folder() + L"run.ovtrace").c_str(), draw))),
              Folder() + L"run_00000003.ovtrace");
    EXPECT_EQ(draws.size(), 1u);
}

// The target is made new, empty, in the source's folder, under a number that
// seeding rand with the start time does not give again.
TEST_F(RepairFileNames, TheTargetIsMadeNewUnderANumberNotToBeGuessed) {
    const std::wstring source = Folder() + L"run.ovtrace";
    std::srand(7);
    const std::wstring first = MadePath(CreateRepairTarget(source.c_str())).GetString();
    std::srand(7);
    const std::wstring second = MadePath(CreateRepairTarget(source.c_str())).GetString();
    EXPECT_NE(first, second);
    for (const std::wstring& made : {first, second}) {
        EXPECT_EQ(made.rfind(Folder() + L"run_", 0), 0u);
        // symlink_status looks at the name itself without following a link, so a symbolic link to
        // a regular file would not pass.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(made)));
        EXPECT_EQ(std::filesystem::file_size(made), 0u);
    }
    // In a missing folder no number can succeed, so the call has to give up instead of drawing on.
    EXPECT_EQ(MadePath(CreateRepairTarget((Folder() + L"missing/run.ovtrace").c_str())), CString());
}

TEST_F(RepairFileNames, BackupIsNumberedFromTwoWhileTaken) {
    struct Case {
        const char* name;
        std::wstring source;
        std::vector<std::wstring> taken;
        std::wstring backup;
    };
    // The plain name is tried first, then (2) and upwards until one is free: with the plain name
    // and (3) taken, the answer is (2). The backup ends in .ovtrace whatever the source's
    // extension, so run.dat competes for the same names as run.ovtrace.
    const std::vector<Case> cases = {
        {"free", L"run.ovtrace", {}, L"run - Backup.ovtrace"},
        {"taken once", L"run.ovtrace", {L"run - Backup.ovtrace"}, L"run - Backup (2).ovtrace"},
        {"taken twice", L"run.ovtrace", {L"run - Backup.ovtrace", L"run - Backup (2).ovtrace"},
         L"run - Backup (3).ovtrace"},
        {"another extension", L"run.dat", {L"run - Backup.ovtrace"}, L"run - Backup (2).ovtrace"},
        {"a gap is not filled", L"run.ovtrace", {L"run - Backup.ovtrace", L"run - Backup (3).ovtrace"},
         L"run - Backup (2).ovtrace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files left by the previous case would count as taken, so each case starts with an empty
        // folder. The source is not written, since its path is enough.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directory(m_folder);
        for (const std::wstring& name : c.taken)
            Touch(name);
        EXPECT_EQ(std::wstring(ChooseBackupPath((Folder() + c.source).c_str())), Folder() + c.backup);
    }
}

// The placeholder of a lost sample is as large as the largest sample of any
// type: a video frame's 10 bytes.
TEST(DialogRepairJob, PlaceholderIsTheLargestSampleOfTheDataTypes) {
    EXPECT_EQ(LargestSampleSize(), test::kPlaceholderSampleSize);
}

}  // namespace

}  // namespace repair_file_names_test
