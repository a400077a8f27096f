// A repair of a file that something else has hold of. Another program that
// takes no part in the sharing (a copy still coming in) grows, rewrites,
// replaces or removes it while the repair runs, or opens it to write: the
// repaired file, a repair of a part of it, never takes its place, the user
// is told why, and the file stays as that program left it. A repair is
// refused while another repair, in this process or another, or a program
// that writes the file holds it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "document/repairdialog/DialogRepairJob.h"
#include "tests/document/repairdialog/RepairDialogSupport.h"

namespace busy_source_test {

namespace {

namespace fs = std::filesystem;

const std::wstring kChanged = L"The file was changed while it was being repaired: another program may still be "
                              L"writing it. It was left as it is, and the repair was discarded.\n\nPlease repair it "
                              L"again once no program writes to it any more.";
const std::wstring kReadFailed = L"Reading from the source file failed.\n\nPlease make sure that read access is "
                                 L"granted and that the file is not opened by another process.";

class BusySource : public repair_test::RepairDialogTest {
protected:
    // The folder holds nothing but the damaged trace.
    void Reset() {
        fs::remove_all(m_folder);
        fs::create_directory(m_folder);
        test::WriteBytes(m_source, m_damaged);
        m_boxes.clear();
        m_fileCalls.clear();
    }
};

TEST_F(BusySource, ASourceChangedWhileTheRepairRanKeepsItsNameAndTheUserIsTold) {
    struct Case {
        const char* what;
        // While the repair runs; a writer it opens stays open until the dialog is left.
        std::function<void(const fs::path& source, std::ofstream& writer)> change;
    };
    const std::vector<Case> cases = {
        {"grown",
         [](const fs::path& p, std::ofstream&) { std::ofstream(p, std::ios::binary | std::ios::app) << "1 MB more"; }},
        {"rewritten in place",
         [](const fs::path& p, std::ofstream&) {
             std::this_thread::sleep_for(std::chrono::milliseconds(20));  // past the file system's clock tick
             std::fstream(p, std::ios::binary | std::ios::in | std::ios::out).put('\xAA');
         }},
        {"opened for writing, nothing written yet",
         [](const fs::path& p, std::ofstream& writer) { writer.open(p, std::ios::binary | std::ios::app); }},
        {"replaced",
         [](const fs::path& p, std::ofstream&) {
             std::ofstream(p.parent_path() / "whole", std::ios::binary) << "the whole trace";
             fs::rename(p.parent_path() / "whole", p);
         }},
        {"removed", [](const fs::path& p, std::ofstream&) { fs::remove(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        auto dialog = MakeDialog();
        std::string left = "missing";
        std::ofstream writer;
        m_engine->onStep = [&](int step) {
            if (step != 2)
                return;
            c.change(fs::path(m_source), writer);
            if (fs::exists(fs::path(m_source))) {
                const test::Bytes bytes = test::ReadBytes(m_source);
                left = std::string(bytes.begin(), bytes.end());
            }
        };
        EXPECT_EQ(dialog->DoModal(), IDCANCEL);  // left open, with nothing more to do

        EXPECT_FALSE(dialog->IsRepaired());
        ASSERT_EQ(BoxTexts(), std::vector<std::wstring>{kChanged});
        EXPECT_EQ(m_boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
        EXPECT_EQ(dialog->leftWith, repair_test::kIdle);
        EXPECT_FALSE(m_engine->open);
        // Nothing moved: no backup, no temporary file, the file as the other program left it.
        EXPECT_TRUE(TempFiles().empty());
        EXPECT_EQ(Names().count("run - Backup.ovtrace"), 0u);
        std::string now = "missing";
        if (fs::exists(fs::path(m_source))) {
            const test::Bytes bytes = test::ReadBytes(m_source);
            now = std::string(bytes.begin(), bytes.end());
        }
        EXPECT_EQ(now, left);
        for (const repair_test::FileCall& call : m_fileCalls)
            EXPECT_EQ(call.op, "Delete");
    }
}

// Something holds the file when the repair would start: a repair in this
// process or in another one, or a program that writes it without taking
// part in the sharing (a copy coming in). The repair is refused at once and
// leaves nothing behind.
TEST_F(BusySource, ARepairOfAFileThatSomethingElseHoldsIsRefused) {
    enum class Holder { RepairHere, RepairElsewhere, Writer };
    for (Holder holder : {Holder::RepairHere, Holder::RepairElsewhere, Holder::Writer}) {
        SCOPED_TRACE(holder == Holder::RepairHere        ? "a repair in this process"
                     : holder == Holder::RepairElsewhere ? "a repair in another process"
                                                         : "a program writing it");
        Reset();
        const std::wstring firstTarget = PathOf("first.ovtrace");
        CRepairer first(LargestSampleSize());
        std::ofstream writer;
        int ready[2] = {-1, -1};
        int done[2] = {-1, -1};
        pid_t child = -1;
        if (holder == Holder::RepairElsewhere) {
            ASSERT_EQ(::pipe(ready), 0);
            ASSERT_EQ(::pipe(done), 0);
            child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                const char started = first.Start(m_source.c_str(), firstTarget.c_str()) == 0 ? 1 : 0;
                (void)!::write(ready[1], &started, 1);
                char ignored = 0;
                (void)!::read(done[0], &ignored, 1);
                first.Close();
                ::_exit(0);
            }
            char started = 0;
            ASSERT_EQ(::read(ready[0], &started, 1), 1);
            ASSERT_EQ(started, 1);
        } else if (holder == Holder::RepairHere) {
            ASSERT_EQ(first.Start(m_source.c_str(), firstTarget.c_str()), 0u);
        } else {
            writer.open(fs::path(m_source), std::ios::binary | std::ios::app);
            ASSERT_TRUE(writer.is_open());
        }

        auto dialog = MakeDialog();
        EXPECT_EQ(dialog->DoModal(), IDCANCEL);
        EXPECT_FALSE(dialog->IsRepaired());
        EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{kReadFailed});
        EXPECT_EQ(m_engine->steps, 0);
        EXPECT_TRUE(TempFiles().empty());
        EXPECT_EQ(Holds(m_source), "damaged");

        if (holder == Holder::RepairElsewhere) {
            (void)!::write(done[1], "x", 1);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            for (int descriptor : {ready[0], ready[1], done[0], done[1]})
                ::close(descriptor);
        }
        first.Close();
    }
}

}  // namespace

}  // namespace busy_source_test
