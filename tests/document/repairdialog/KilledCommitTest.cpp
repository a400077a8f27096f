// The process killed at each point of putting the repaired file in place:
// nothing committed is lost. The damaged trace is whole under the source's
// name or the backup name, the repaired one under the temporary name or the
// source's. Between moving the damaged file to its backup name and moving
// the repaired one over, the source's name is empty for a moment; a kill
// there leaves both traces whole under their own names.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "resources/resource.h"
#include "tests/document/repairdialog/RepairDialogSupport.h"

namespace killed_commit_test {

namespace {

class KilledCommit : public repair_test::RepairDialogTest {};

TEST_F(KilledCommit, LosesNeitherTheDamagedNorTheRepairedTrace) {
    struct Case {
        bool backup;
        std::string killBefore;
        std::string killAfter;
        std::string source;  // what each name holds afterwards
        std::string backupHolds;
        std::string temp;
    };
    const std::vector<Case> cases = {
        {true, "Move#1", "", "damaged", "missing", "repaired"},
        {true, "", "Move#1", "missing", "damaged", "repaired"},
        {true, "", "Replace#1", "repaired", "damaged", "missing"},
        {false, "Replace#1", "", "damaged", "missing", "repaired"},
        {false, "", "Replace#1", "repaired", "missing", "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.backup ? "backup, killed " : "no backup, killed ") +
                     (c.killBefore.empty() ? "after " + c.killAfter : "before " + c.killBefore));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directory(m_folder);
        test::WriteBytes(m_source, m_damaged);

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto dialog = MakeDialog();
            m_files->killBefore = c.killBefore;
            m_files->killAfter = c.killAfter;
            onDialog = [&](HWND d) {
                CheckDlgButton(d, IDC_REPAIR_BACKUP, c.backup ? BST_CHECKED : BST_UNCHECKED);
                repair_test::Press(d, IDC_REPAIR_START);
                return 0;
            };
            dialog->DoModal();
            ::_exit(0);  // not killed
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        EXPECT_EQ(Holds(m_source), c.source);
        EXPECT_EQ(Holds(PathOf("run - Backup.ovtrace")), c.backupHolds);
        const std::vector<std::wstring> temps = TempFiles();
        ASSERT_EQ(temps.size(), c.temp == "missing" ? 0u : 1u);
        if (!temps.empty())
            EXPECT_EQ(Holds(temps[0]), c.temp);
    }
}

}  // namespace

}  // namespace killed_commit_test
