// The repair dialog driven through its modal loop as a person would use it:
// a damaged trace written by our own writer is repaired in place, the
// damaged file kept as a backup or not; the repair is aborted, left with
// Escape or the window's close button, refused by a read-only source; the
// engine, its target and each file operation fail or throw in turn. Whatever
// happens, the engine's files are closed, the temporary file is gone unless
// it holds the only copy of the repaired trace, and a file under the
// source's name holds the damaged or the repaired trace.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "document/repairdialog/DialogRepairJob.h"
#include "platform/user/simulate.h"
#include "resources/resource.h"
#include "storage/container/File.h"
#include "tests/document/repairdialog/RepairDialogSupport.h"
#include "tests/support/FaultInjectingFile.h"
#include "tests/support/SharedFolder.h"

namespace repair_dialog_test {

namespace {

using repair_test::Controls;
using repair_test::DrivenRepairDlg;
using repair_test::kIdle;
using repair_test::kRunning;
using repair_test::Press;
using repair_test::ReadControls;

const std::wstring kWriteFailed = L"Writing to the target file failed.\n\nPlease make sure that there is enough free "
                                  L"disk space and write access is granted. Also, files that are already opened "
                                  L"cannot be overwritten.";
const std::wstring kReadFailed = L"Reading from the source file failed.\n\nPlease make sure that read access is "
                                 L"granted and that the file is not opened by another process.";
const std::wstring kReadOnly = L"The file is read-only and therefore cannot be repaired. Try to fix the cause and "
                               L"retry the operation.";

std::wstring TextOf(HWND dialog, int id) {
    wchar_t text[512] = {};
    GetDlgItemTextW(dialog, id, text, 512);
    return text;
}

// What the screen shows at a point of a control's window, everything painted first.
COLORREF ScreenPixel(HWND dialog, int id, int x, int y) {
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    return platform::GetScreenPixel(POINT{r.left + x, r.top + y});
}

// Pixels of a control's area on the screen that differ from the dialog's face.
int InkIn(HWND dialog, int id) {
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            ink += platform::GetScreenPixel(POINT{x, y}) != face;
    return ink;
}

class RepairDialog : public repair_test::RepairDialogTest {
protected:
    // The name of the temporary file, which ends in the trace extension
    // whatever the source's.
    static bool IsTempName(const std::wstring& path, const std::string& stem) {
        const std::string name = std::filesystem::path(path).filename().string();
        return std::regex_match(name, std::regex(stem + "_[0-9a-f]{8}\\.ovtrace"));
    }
    // The engine's files are closed and every progress was removed at last.
    void ExpectEngineClosedAndProgressRemoved(const CRepairDlg& dialog) {
        EXPECT_FALSE(m_engine->open);
        ASSERT_FALSE(m_taskbar.calls.empty());
        EXPECT_EQ(m_taskbar.calls.back().second, -1);
        for (const auto& [owner, percent] : m_taskbar.calls)
            EXPECT_EQ(owner, &dialog);
    }
};

TEST_F(RepairDialog, RepairsTheDamagedFileInPlaceKeepingItsBackupWhenTicked) {
    struct Case {
        const char* name;
        int mode;
        bool backup;
        std::vector<std::string> takenBackups;  // names that exist before
        std::set<std::string> after;
        std::string backupName;  // "" without a backup
    };
    const std::vector<Case> cases = {
        {"backup", CRepairDlg::kRepairBeforeOpening, true, {}, {"run.ovtrace", "run - Backup.ovtrace"},
         "run - Backup.ovtrace"},
        {"backup beside earlier ones", CRepairDlg::kRepairAsked, true,
         {"run - Backup.ovtrace", "run - Backup (2).ovtrace"},
         {"run.ovtrace", "run - Backup.ovtrace", "run - Backup (2).ovtrace", "run - Backup (3).ovtrace"},
         "run - Backup (3).ovtrace"},
        {"no backup", CRepairDlg::kRepairAsked, false, {}, {"run.ovtrace"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directory(m_folder);
        test::WriteBytes(m_source, m_damaged);
        for (const std::string& taken : c.takenBackups)
            test::WriteBytes(PathOf(taken), {1, 2, 3});
        m_taskbar.calls.clear();
        m_fileCalls.clear();
        m_boxes.clear();

        auto dialog = MakeDialog(c.mode);
        std::wstring explanation;
        Controls before, during;
        COLORREF barBefore = 0, barDuring = 0;
        int explanationInk = 0;
        onDialog = [&](HWND d) {
            explanation = TextOf(d, IDC_REPAIR_EXPLANATION);
            before = ReadControls(d);
            explanationInk = InkIn(d, IDC_REPAIR_EXPLANATION);
            barBefore = ScreenPixel(d, IDC_REPAIR_PROGRESS_BAR, 0, 0);
            EXPECT_EQ(IsDlgButtonChecked(d, IDC_REPAIR_BACKUP), static_cast<UINT>(BST_CHECKED));
            if (!c.backup)
                CheckDlgButton(d, IDC_REPAIR_BACKUP, BST_UNCHECKED);
            Press(d, IDC_REPAIR_START);
            return 0;
        };
        m_engine->onStep = [&](int step) {
            if (step != 1)
                return;
            during = ReadControls(m_dialog);
            barDuring = ScreenPixel(m_dialog, IDC_REPAIR_PROGRESS_BAR, 0, 0);
        };
        dialog->DoModal();

        EXPECT_TRUE(dialog->IsRepaired());
        EXPECT_EQ(explanation, c.mode == CRepairDlg::kRepairBeforeOpening
                                   ? L"This file was not closed properly and must be repaired before opening."
                                   : L"Repairing fixes errors in the file and may reduce the file size.");
        EXPECT_GT(explanationInk, 0);  // the explanation is drawn
        EXPECT_EQ(before, kIdle);
        EXPECT_EQ(during, kRunning);
        EXPECT_EQ(barBefore, GetSysColor(COLOR_BTNFACE));  // no progress bar before the repair
        EXPECT_NE(barDuring, barBefore);
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_EQ(Names(), c.after);
        EXPECT_EQ(Holds(m_source), "repaired");
        if (!c.backupName.empty())
            EXPECT_EQ(Holds(PathOf(c.backupName)), "damaged");
        EXPECT_TRUE(IsTempName(TempPath(), "run"));
        ExpectEngineClosedAndProgressRemoved(*dialog);
        // The progress starts at 0 and only grows.
        ASSERT_GE(m_taskbar.calls.size(), 2u);
        EXPECT_EQ(m_taskbar.calls.front().second, 0);
        for (std::size_t i = 1; i + 1 < m_taskbar.calls.size(); ++i)
            EXPECT_GE(m_taskbar.calls[i].second, m_taskbar.calls[i - 1].second);
    }
}

// Blocks of samples that the repair could not put back are told once the
// repaired file is in place (a repair that leaves nothing out says nothing).
TEST_F(RepairDialog, BlocksTheRepairLeftOutAreTold) {
    const std::wstring sound = PathOf("sound.ovtrace");
    test::WriteUnlistedPairs(sound, m_source,
                             [](std::vector<test::SampleBlock>& second) { second[2].samples.resize(4 * 9); });
    std::filesystem::remove(std::filesystem::path(sound));
    auto dialog = MakeDialog();
    dialog->DoModal();
    EXPECT_TRUE(dialog->IsRepaired());
    ASSERT_EQ(BoxTexts(), std::vector<std::wstring>{L"The file was repaired, but some blocks of samples could not be "
                                                    L"put back in their place and are missing from it (blocks: 1, "
                                                    L"samples: at least 9)."});
    EXPECT_EQ(m_boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(Names(), (std::set<std::string>{"run.ovtrace", "run - Backup.ovtrace"}));
}

TEST_F(RepairDialog, SourceWithAnotherExtensionKeepsItsNameAndGetsATraceBackup) {
    const std::wstring other = PathOf("run.dat");
    std::filesystem::rename(std::filesystem::path(m_source), std::filesystem::path(other));
    m_source = other;
    auto dialog = MakeDialog();
    dialog->DoModal();
    EXPECT_TRUE(dialog->IsRepaired());
    EXPECT_TRUE(IsTempName(TempPath(), "run"));
    EXPECT_EQ(Names(), (std::set<std::string>{"run.dat", "run - Backup.ovtrace"}));
    EXPECT_EQ(Holds(other), "repaired");
    EXPECT_EQ(Holds(PathOf("run - Backup.ovtrace")), "damaged");
}

// A team's trace (0664, of the team's group) repaired in place stays the
// team's: the repaired file takes the damaged one's permissions and group,
// with a backup and without.
TEST_F(RepairDialog, TheRepairedFileKeepsTheDamagedOnesPermissions) {
    const std::filesystem::path source(m_source);
    for (bool backup : {true, false}) {
        SCOPED_TRACE(backup ? "backup" : "no backup");
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directory(m_folder);
        test::WriteBytes(m_source, m_damaged);
        ::chmod(source.c_str(), 0664);
        const gid_t team = ::geteuid() == 0 ? test::AnotherUsersGroup() : ::getegid();
        ::chown(source.c_str(), static_cast<uid_t>(-1), team);
        auto dialog = MakeDialog();
        onDialog = [&](HWND d) {
            CheckDlgButton(d, IDC_REPAIR_BACKUP, backup ? BST_CHECKED : BST_UNCHECKED);
            Press(d, IDC_REPAIR_START);
            return 0;
        };
        dialog->DoModal();
        ASSERT_TRUE(dialog->IsRepaired());
        struct stat info {};
        ASSERT_EQ(::stat(source.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0664u);
        EXPECT_EQ(info.st_gid, team);
        EXPECT_EQ(Holds(m_source), "repaired");
    }
}

TEST_F(RepairDialog, TaskbarThatThrowsDoesNotStopTheRepair) {
    m_taskbar.throwing = true;
    auto dialog = MakeDialog();
    dialog->DoModal();
    EXPECT_TRUE(dialog->IsRepaired());
    EXPECT_EQ(Holds(m_source), "repaired");
    EXPECT_TRUE(m_boxes.empty());
    ExpectEngineClosedAndProgressRemoved(*dialog);
}

// Abort, Escape and the window's close button while the repair runs: the
// engine is stopped after its second step until the way out was taken.
TEST_F(RepairDialog, WaysOutOfARunningRepair) {
    struct Case {
        const char* name;
        std::function<void(HWND)> takeWayOut;
        bool closes;          // the way out closes the dialog
        bool repairedAfter;   // ... or the repair ends (again) with the file repaired
    };
    const std::vector<Case> cases = {
        {"Abort, then Repair again", [](HWND d) { PostMessageW(GetDlgItem(d, IDC_REPAIR_ABORT), BM_CLICK, 0, 0); },
         false, true},
        {"Escape", [](HWND d) { PostMessageW(GetDlgItem(d, IDC_REPAIR_ABORT), WM_KEYDOWN, VK_ESCAPE, 0); }, true, false},
        // The close button does nothing while the repair runs; it goes on.
        {"close button", [](HWND d) { PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteBytes(m_source, m_damaged);
        m_taskbar.calls.clear();
        auto dialog = MakeDialog();
        std::wstring firstTemp;
        bool tempExistedWhileRunning = false;
        int idleCallsAfterWayOut = -1;
        m_engine->onStep = [&](int step) {
            if (step != 2 || m_engine->starts != 1)
                return;
            firstTemp = TempPath();
            tempExistedWhileRunning = std::filesystem::exists(std::filesystem::path(firstTemp));
            c.takeWayOut(m_dialog);
            m_engine->stalled = true;  // until the loop has handled the way out
            idleCallsAfterWayOut = 0;
        };
        Controls afterWayOut;
        bool tempAfterWayOut = true;
        std::size_t taskbarCallsAfterWayOut = 0;
        dialog->atIdle = [&] {
            if (idleCallsAfterWayOut < 0 || ++idleCallsAfterWayOut != 1)
                return;
            m_engine->stalled = false;
            afterWayOut = ReadControls(m_dialog);
            tempAfterWayOut = std::filesystem::exists(std::filesystem::path(firstTemp));
            taskbarCallsAfterWayOut = m_taskbar.calls.size();
            if (!m_engine->open && m_engine->starts == 1)
                Press(m_dialog, IDC_REPAIR_START);  // the dialog is usable again
        };
        EXPECT_EQ(dialog->DoModal(), IDCANCEL);

        EXPECT_TRUE(tempExistedWhileRunning);
        EXPECT_FALSE(m_engine->open);
        EXPECT_EQ(dialog->IsRepaired(), c.repairedAfter);
        EXPECT_EQ(Holds(m_source), c.repairedAfter ? "repaired" : "damaged");
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(firstTemp)));
        if (c.closes) {
            EXPECT_EQ(idleCallsAfterWayOut, 0);  // closed before its loop idled again
        } else if (std::string(c.name) == "close button") {
            EXPECT_EQ(afterWayOut, kRunning);
            EXPECT_EQ(m_engine->starts, 1);
        } else {
            EXPECT_EQ(afterWayOut, kIdle);
            EXPECT_FALSE(tempAfterWayOut);
            EXPECT_EQ(m_taskbar.calls.at(taskbarCallsAfterWayOut - 1).second, -1);
            EXPECT_EQ(m_engine->starts, 2);
        }
        EXPECT_TRUE(m_boxes.empty());
        ExpectEngineClosedAndProgressRemoved(*dialog);
    }
}

TEST_F(RepairDialog, ReadOnlySourceIsRepairedOnceRetryFindsItWritable) {
    struct Case {
        const char* name;
        std::vector<int> answers;  // to the boxes in turn
        int clearedAtBox;          // the attribute is cleared while this box (from 1) shows; 0: never
        bool repaired;
    };
    const std::vector<Case> cases = {
        {"retry after the attribute was cleared", {IDRETRY}, 1, true},
        {"retry while still read-only, then cancel", {IDRETRY, IDCANCEL}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteBytes(m_source, m_damaged);
        ::chmod(std::filesystem::path(m_source).c_str(), 0444);
        m_boxes.clear();
        auto dialog = MakeDialog();
        onMessageBox = [&](const platform::MessageBoxRequest&) {
            const std::size_t box = m_boxes.size();
            if (static_cast<int>(box) == c.clearedAtBox)
                ::chmod(std::filesystem::path(m_source).c_str(), 0644);
            return c.answers.at(box - 1);
        };
        EXPECT_EQ(dialog->DoModal(), IDCANCEL);
        ::chmod(std::filesystem::path(m_source).c_str(), 0644);

        ASSERT_EQ(m_boxes.size(), c.answers.size());
        for (const platform::MessageBoxRequest& box : m_boxes) {
            EXPECT_EQ(box.text, kReadOnly);
            EXPECT_EQ(box.caption, L"Repair");
            EXPECT_EQ(box.type, static_cast<UINT>(MB_RETRYCANCEL | MB_ICONWARNING));
        }
        EXPECT_EQ(dialog->IsRepaired(), c.repaired);
        EXPECT_EQ(Holds(m_source), c.repaired ? "repaired" : "damaged");
        EXPECT_EQ(m_engine->starts, c.repaired ? 1 : 0);
        EXPECT_EQ(Names().size(), c.repaired ? 2u : 1u);  // the backup, or nothing beside the source
        std::filesystem::remove(std::filesystem::path(PathOf("run - Backup.ovtrace")));
    }
}

// The engine fails or throws at its start, in a step, or when its target
// writes its directory on closing: the failure is reported as what it is
// (with the system's text where the target failed), the temporary file
// deleted and the source left as it was; the dialog stays open.
TEST_F(RepairDialog, EngineFailuresAreReportedAndLeaveTheSourceAsItWas) {
    // The calls the target's file takes until the repair is complete: the
    // next one is the first of its closing.
    std::uint64_t callsBeforeClose = 0;
    {
        auto counting = std::make_unique<test::FaultInjectingFile>(std::make_unique<io::File>());
        test::FaultInjectingFile* target = counting.get();
        CRepairer engine(LargestSampleSize(), std::make_unique<io::File>(), std::move(counting));
        ASSERT_EQ(engine.Start(m_source.c_str(), PathOf("count.ovtrace").c_str()), 0u);
        int percent = 0;
        std::uint32_t result = 0;
        while ((result = engine.Step(percent)) == 0) {
        }
        ASSERT_EQ(result, CRepairer::kRepairComplete);
        callsBeforeClose = target->GetCallCount();
        ASSERT_EQ(engine.Close(), 0u);
        std::filesystem::remove(std::filesystem::path(PathOf("count.ovtrace")));
    }

    struct Case {
        const char* name;
        std::function<void(repair_test::ScriptedEngine&)> arrange;
        std::uint64_t targetFaultAt;  // the target's call that fails; 0: none
        std::wstring text;
        // From the faulty call on every call fails: the first calls of the
        // close cut free space off where they can, which may fail alone.
        test::FaultInjectingFile::Fault fault = test::FaultInjectingFile::Fault::Error;
    };
    const std::vector<Case> cases = {
        {"start cannot read the source", [](auto& e) { e.startResult = CRepairer::kSourceReadFailed; }, 0,
         kReadFailed},
        {"start cannot create the target", [](auto& e) { e.startResult = 1; }, 0, kWriteFailed},
        {"start throws", [](auto& e) { e.throwAtStart = true; }, 0, kWriteFailed},
        {"a step throws", [](auto& e) { e.throwAtStep = 3; }, 0, kWriteFailed},
        {"the target fails in a step", [](auto&) {}, 3, kWriteFailed + L"\n\ninjected fault"},
        {"the target fails on closing", [](auto&) {}, callsBeforeClose + 1, kWriteFailed + L"\n\ninjected fault",
         test::FaultInjectingFile::Fault::Crash},
        // Nothing to repair is no full disk, nor is a block the target refuses.
        {"the file holds no trace",
         [](auto& e) {
             e.failAtStep = 2;
             e.stepFailure = static_cast<std::uint32_t>(DM::StorageResult::NotTraceFile);
         },
         0, L"No trace data was found in this file. There is nothing to repair."},
        {"the target refuses a block",
         [](auto& e) {
             e.failAtStep = 2;
             e.stepFailure = static_cast<std::uint32_t>(DM::StorageResult::LimitReached);
         },
         0, L"The file could not be repaired.\n\nError code: 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.clear();
        m_taskbar.calls.clear();
        m_fileCalls.clear();
        auto target = std::make_unique<test::FaultInjectingFile>(std::make_unique<io::File>());
        if (c.targetFaultAt != 0)
            target->InjectAt(c.targetFaultAt, c.fault);
        auto dialog = MakeDialog(CRepairDlg::kRepairBeforeOpening, std::make_unique<io::File>(), std::move(target));
        c.arrange(*m_engine);
        EXPECT_EQ(dialog->DoModal(), IDCANCEL);  // left open, with nothing more to do

        ASSERT_EQ(BoxTexts(), std::vector<std::wstring>{c.text});
        EXPECT_EQ(m_boxes[0].caption, L"Repair");
        EXPECT_EQ(m_boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
        EXPECT_FALSE(dialog->IsRepaired());
        EXPECT_EQ(dialog->leftWith, kIdle);
        EXPECT_FALSE(m_engine->open);
        EXPECT_EQ(Names(), std::set<std::string>{"run.ovtrace"});
        EXPECT_EQ(Holds(m_source), "damaged");
        for (const repair_test::FileCall& call : m_fileCalls)
            EXPECT_EQ(call.op, "Delete");  // nothing was moved
    }
}

// Each file operation fails (or throws) in turn: the source's name holds the
// damaged trace, or the repaired one once it replaced it; only where the
// damaged file can neither be replaced nor moved back do both files stay
// under their own names, which the message names.
TEST_F(RepairDialog, FailingFileOperationsLeaveATraceUnderTheSourcesName) {
    struct Case {
        const char* name;
        bool backup;
        std::set<std::string> failing;
        std::string source;  // what the source's name holds afterwards
        std::string backupHolds;
        bool tempLeft;  // the temporary file stays, holding the repaired trace
    };
    const std::vector<Case> cases = {
        {"backup move", true, {"Move#1"}, "damaged", "missing", false},
        {"replacement with backup", true, {"Replace#1"}, "damaged", "missing", false},
        {"replacement without backup", false, {"Replace#1"}, "damaged", "missing", false},
        {"replacement and deletion", false, {"Replace#1", "Delete#1"}, "damaged", "missing", true},
        {"replacement and the move back", true, {"Replace#1", "Move#2"}, "missing", "damaged", true},
    };
    for (bool throwing : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (throwing ? ", throwing" : ", failing"));
            std::filesystem::remove_all(m_folder);
            std::filesystem::create_directory(m_folder);
            test::WriteBytes(m_source, m_damaged);
            m_boxes.clear();
            auto dialog = MakeDialog();
            m_files->failing = c.failing;
            m_files->throwInstead = throwing;
            onDialog = [&](HWND d) {
                CheckDlgButton(d, IDC_REPAIR_BACKUP, c.backup ? BST_CHECKED : BST_UNCHECKED);
                Press(d, IDC_REPAIR_START);
                return 0;
            };
            dialog->DoModal();

            const std::wstring backup = PathOf("run - Backup.ovtrace");
            EXPECT_FALSE(dialog->IsRepaired());
            EXPECT_EQ(Holds(m_source), c.source);
            EXPECT_EQ(Holds(backup), c.backupHolds);
            EXPECT_EQ(Holds(TempPath()), c.tempLeft ? "repaired" : "missing");
            std::wstring text = kWriteFailed;
            if (c.source == "missing")
                text += L"\n\nThe damaged file is kept as \"" + backup + L"\", the repaired file as \"" + TempPath() +
                        L"\".";
            EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{text});
            EXPECT_FALSE(m_engine->open);
        }
    }
}

}  // namespace

}  // namespace repair_dialog_test
