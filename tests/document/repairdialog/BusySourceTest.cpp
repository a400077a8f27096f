// A repair of a file that something else has hold of. Another program that
// takes no part in the sharing (a copy still coming in) grows, rewrites,
// replaces or removes it while the repair runs, or opens it to write, or
// goes on writing it a chunk at a time after a rest longer than the repair:
// the repaired file, a repair of a part of it, never takes its place, the
// user is told why, and the file stays as that program left it. A repair is
// refused while another repair, in this process or another, or a program
// that writes the file holds it; a program that only reads it holds up
// nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "document/repairdialog/DialogRepairJob.h"
#include "resources/resource.h"
#include "tests/document/repairdialog/RepairDialogSupport.h"
#include "tests/support/SharedFolder.h"
#include "tests/support/WithoutLeaseRight.h"

namespace busy_source_test {

namespace {

namespace fs = std::filesystem;

const std::wstring kChanged = L"The file was changed while it was being repaired: another program may still be "
                              L"writing it. It was left as it is, and the repair was discarded.\n\nPlease repair it "
                              L"again once no program writes to it any more.";
const std::wstring kReadFailed = L"Reading from the source file failed.\n\nPlease make sure that read access is "
                                 L"granted and that the file is not opened by another process.";
const std::wstring kBeingWritten = L"Another program is still writing this file, so it cannot be repaired now. It "
                                   L"was left as it is.\n\nPlease repair it again once that program has finished "
                                   L"writing it.";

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
    // A dialog whose complete repair waits for the source to rest, as the
    // program's does.
    std::unique_ptr<repair_test::DrivenRepairDlg> MakeWaitingDialog() {
        auto dialog = MakeDialog();
        m_engine->waitsForRest = true;
        return dialog;
    }
    std::string SourceBytes() const {
        const test::Bytes bytes = test::ReadBytes(m_source);
        return std::string(bytes.begin(), bytes.end());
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
        auto dialog = MakeWaitingDialog();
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

        auto dialog = MakeWaitingDialog();
        EXPECT_EQ(dialog->DoModal(), IDCANCEL);
        EXPECT_FALSE(dialog->IsRepaired());
        // Not the reader's fault: another program is still writing the file.
        EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{holder == Holder::Writer ? kBeingWritten : kReadFailed});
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

// Another program at work on the file beside the repair, from before it
// starts: a copy that comes in chunk by chunk, the file opened for each and
// let go for half a second between two (as copies over a network come in),
// of which the repair of what is there takes less than one rest; a reader;
// or a writer that stopped moments before the repair. The repair waits for
// the file to rest before it takes its place: the copy's next chunk ends
// the wait, the repair is discarded and the copy comes in whole, with or
// without a backup ticked; a file read, or left alone, is repaired.
TEST_F(BusySource, ARepairWaitsForTheFileToRestAndNeverTakesTheRestOfACopy) {
    struct Case {
        const char* what;
        bool backup;
        // On a thread of its own from before the repair; what the file
        // holds in the end ("repaired" when it is to be repaired).
        std::function<std::string(const std::wstring& source)> other;
    };
    // The copy's chunks behind the part that is there: more of the trace.
    const std::string more(m_damaged.begin(), m_damaged.end());
    const auto copier = [&](const std::wstring& source) {
        for (int chunk = 0; chunk < 4; ++chunk) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            std::ofstream(fs::path(source), std::ios::binary | std::ios::app) << more;
        }
        return std::string(m_damaged.begin(), m_damaged.end()) + more + more + more + more;
    };
    const std::vector<Case> cases = {
        {"a copy coming in by chunks, the backup ticked", true, copier},
        {"a copy coming in by chunks, no backup", false, copier},
        {"read by another program",
         true,
         [](const std::wstring& source) {
             for (int read = 0; read < 10; ++read) {
                 std::ifstream reader(fs::path(source), std::ios::binary);
                 (void)std::string(std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>());
                 std::this_thread::sleep_for(std::chrono::milliseconds(100));
             }
             return std::string("repaired");
         }},
        {"written moments before", false, [](const std::wstring&) { return std::string("repaired"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        auto dialog = MakeWaitingDialog();
        onDialog = [&](HWND d) {
            CheckDlgButton(d, IDC_REPAIR_BACKUP, c.backup ? BST_CHECKED : BST_UNCHECKED);
            repair_test::Press(d, IDC_REPAIR_START);
            return 0;
        };
        std::string expected;
        std::thread other([&] { expected = c.other(m_source); });
        dialog->DoModal();
        other.join();

        if (expected == "repaired") {
            EXPECT_TRUE(dialog->IsRepaired());
            EXPECT_TRUE(m_boxes.empty());
            EXPECT_EQ(Holds(m_source), "repaired");
        } else {
            EXPECT_FALSE(dialog->IsRepaired());
            EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{kChanged});
            EXPECT_EQ(SourceBytes(), expected) << "the whole copy, byte for byte";
            EXPECT_EQ(Names(), std::set<std::string>{"run.ovtrace"}) << "no backup, no temporary file";
        }
        EXPECT_TRUE(TempFiles().empty());
        EXPECT_FALSE(m_engine->open);
    }
}

// A teammate's trace in a team folder, repaired by a colleague: the system
// does not tell anyone but the file's owner whether a program holds it open
// to write, so a copy still coming in that holds it open and rests longer
// than the repair waits passes for a file at rest. The repair never takes
// its place: the file stays at its name, the repaired one goes beside it,
// and the user is told where each is; the copy then comes in whole. So too
// where nobody writes it: the colleague still gets the repair, beside it.
TEST_F(BusySource, ARepairOfAnotherUsersFileKeepsItAtItsNameAndPutsTheRepairBesideIt) {
    if (!test::SharedFolder::CanPlantForAnotherUser())
        GTEST_SKIP() << "only the superuser can hand a file to another user";
    struct Case {
        const char* what;
        bool backup;
        bool copying;  // a copy holds the file open, the rest of it to come once the repair is over
    };
    const std::vector<Case> cases = {
        {"a copy still coming in, the backup ticked", true, true},
        {"a copy still coming in, no backup", false, true},
        {"nobody writing it", true, false},
    };
    const std::string more(m_damaged.begin(), m_damaged.end());
    const std::wstring repaired = PathOf("run - Repaired.ovtrace");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        // A team's folder (2775) that holds a teammate's trace.
        ASSERT_EQ(::chown(m_folder.c_str(), 0, test::AnotherUsersGroup()), 0);
        ASSERT_EQ(::chmod(m_folder.c_str(), 02775), 0);
        ASSERT_EQ(::chown(fs::path(m_source).c_str(), test::kAnotherUser, test::AnotherUsersGroup()), 0);
        std::ofstream copy;
        if (c.copying) {
            copy.open(fs::path(m_source), std::ios::binary | std::ios::app);
            ASSERT_TRUE(copy.is_open());
        }
        auto dialog = MakeWaitingDialog();
        onDialog = [&](HWND d) {
            CheckDlgButton(d, IDC_REPAIR_BACKUP, c.backup ? BST_CHECKED : BST_UNCHECKED);
            repair_test::Press(d, IDC_REPAIR_START);
            return 0;
        };
        {
            const test::WithoutLeaseRight colleague;
            dialog->DoModal();
        }
        // The copy's rest, into the file it holds open.
        if (c.copying) {
            copy << more;
            copy.close();
        }

        EXPECT_FALSE(dialog->IsRepaired()) << "the file at its name is not the repaired one";
        const std::wstring told = L"Whether another program is still writing this file (a copy still coming in, "
                                  L"say) cannot be told here: it is another user's file, or its drive does not "
                                  L"tell. So the file was left at its name as it is, and the repaired file was "
                                  L"kept beside it.\n\nThe file: \"" +
                                  m_source + L"\"\nThe repaired file: \"" + repaired + L"\"";
        EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{told});
        const std::string whole = std::string(m_damaged.begin(), m_damaged.end()) + (c.copying ? more : "");
        const std::string source = SourceBytes();
        EXPECT_TRUE(source == whole) << "the whole copy, byte for byte: " << source.size() << " bytes of "
                                     << whole.size();
        EXPECT_EQ(Holds(repaired), "repaired");
        EXPECT_EQ(Names(), (std::set<std::string>{"run.ovtrace", "run - Repaired.ovtrace"}))
            << "no backup, no temporary file";
        EXPECT_FALSE(m_engine->open);
    }
}

// A complete repair that waits for its source to rest still runs: Abort
// and Escape end it as they end a running repair, its temporary file goes,
// and the source stays as it was.
TEST_F(BusySource, WaysOutOfARepairWaitingForItsSourceToRest) {
    struct Case {
        const char* what;
        std::function<void(HWND)> takeWayOut;
        bool closes;  // the way out closes the dialog
    };
    const std::vector<Case> cases = {
        {"Abort", [](HWND d) { PostMessageW(GetDlgItem(d, IDC_REPAIR_ABORT), BM_CLICK, 0, 0); }, false},
        {"Escape", [](HWND d) { PostMessageW(GetDlgItem(d, IDC_REPAIR_ABORT), WM_KEYDOWN, VK_ESCAPE, 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();  // written moments before: the repair waits
        auto dialog = MakeWaitingDialog();
        repair_test::Controls waiting, afterWayOut;
        bool tempWhileWaiting = false;
        int idleCallsAfterWayOut = -1;
        dialog->atIdle = [&] {
            if (idleCallsAfterWayOut >= 0) {
                if (++idleCallsAfterWayOut == 1)
                    afterWayOut = repair_test::ReadControls(m_dialog);
                return;
            }
            if (m_engine->closes != 1)
                return;
            waiting = repair_test::ReadControls(m_dialog);
            tempWhileWaiting = !TempFiles().empty();
            c.takeWayOut(m_dialog);
            idleCallsAfterWayOut = 0;
        };
        EXPECT_EQ(dialog->DoModal(), IDCANCEL);

        EXPECT_EQ(waiting, repair_test::kRunning);
        EXPECT_TRUE(tempWhileWaiting);
        if (c.closes)
            EXPECT_EQ(idleCallsAfterWayOut, 0);  // closed before its loop idled again
        else
            EXPECT_EQ(afterWayOut, repair_test::kIdle);
        EXPECT_FALSE(dialog->IsRepaired());
        EXPECT_EQ(m_engine->closes, 1);
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_EQ(Names(), std::set<std::string>{"run.ovtrace"});
        EXPECT_EQ(Holds(m_source), "damaged");
    }
}

}  // namespace

}  // namespace busy_source_test
