// A trace whose file is removed, moved away or cut off with its folder while
// the document has it open: every save went into a file nobody can reach,
// and the changes left with the document. Now the file is written again at
// its name, with everything saved, and later saves go there; where the name
// cannot take it, the user is told once, chooses on closing where to keep
// the changes, and is told when they are lost.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/commdlg/dialog_answers.h"
#include "tests/document/OrvalenDocSupport.h"
#include "tests/support/ScopedUmask.h"

namespace removed_file_test {

namespace {

namespace fs = std::filesystem;
using doc_test::Text;

class RemovedFile : public doc_test::DocumentTest {
protected:
    void TearDown() override {
        platform::SetFileDialogAnswerer(nullptr);
        DocumentTest::TearDown();
    }

    static void AddFlag(COrvalenDoc* document, const std::wstring& name) {
        document->AddFlag(name, document->GetStartTime() + 1'000'000, 0x0000FF, 255, true, L"", 0, 0, L"", L"", false,
                          false);
    }

    // The names of the flags a trace file holds, as a document opens it.
    std::vector<std::wstring> FlagsIn(const std::wstring& path) {
        std::vector<std::wstring> names;
        COrvalenDoc* document = Open(path);
        if (document == nullptr)
            return {L"(does not open)"};
        const doc::FlagList& flags = document->GetFlagList();
        for (const doc::Flag* flag : flags)
            if (flag != flags.GetCursor(doc::Cursor::Red) && flag != flags.GetCursor(doc::Cursor::Blue))
                names.push_back(flag->GetName());
        Close(document);
        return names;
    }

    // A document on a new trace in a folder of its own ("away"), which the
    // test may take away under it; null when it does not open.
    COrvalenDoc* OpenTraceAway(std::wstring& path) {
        fs::create_directories(m_folder / "away");
        path = (m_folder / "away/run.ovtrace").wstring();
        if (tools::GenerateTrace(path, doc_test::SmallTrace()) != DM::StorageResult::Ok)
            return nullptr;
        return Open(path);
    }

    // A document on a new trace "away" whose folder then goes, with a flag
    // "kept" saved since: null when it does not open.
    COrvalenDoc* OpenTraceWhoseFolderGoes(std::wstring& path) {
        COrvalenDoc* document = OpenTraceAway(path);
        if (document == nullptr)
            return nullptr;
        fs::remove_all(m_folder / "away");
        AddFlag(document, L"kept");
        document->SaveDocumentMetaData();
        return document;
    }

    static std::wstring Formatted(UINT id, const std::wstring& path) {
        CString text;
        text.Format(Text(id).c_str(), path.c_str());
        return text.GetString();
    }
};

// Gone from its name by a removal, a move, or another file put there: the
// file is written again where it can be, and the save after it lands in the
// file at the name, which the document's close then leaves whole.
TEST_F(RemovedFile, IsWrittenAgainAtItsNameAndLaterSavesGoThere) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& file)> takeAway;
    };
    const std::vector<Case> cases = {
        {"removed", [](const fs::path& file) { fs::remove(file); }},
        {"moved away", [](const fs::path& file) { fs::rename(file, file.parent_path() / "moved.ovtrace"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        const std::wstring path = Generate("run.ovtrace");
        COrvalenDoc* document = Open(path);
        ASSERT_NE(document, nullptr);
        AddFlag(document, L"before");
        document->SaveDocumentMetaData();
        c.takeAway(fs::path(path));

        AddFlag(document, L"after");
        EXPECT_EQ(document->SaveDocumentMetaData(), DM::StorageResult::Ok);
        EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Formatted(IDS_FILE_WRITTEN_AGAIN, path)});
        ASSERT_TRUE(fs::exists(fs::path(path)));
        AddFlag(document, L"last");
        Close(document);
        EXPECT_EQ(FlagsIn(path), (std::vector<std::wstring>{L"before", L"after", L"last"}));
        EXPECT_EQ(BoxTexts().size(), 1u) << "told once";
        fs::remove(m_folder / "moved.ovtrace");
    }
}

// Where the name cannot take the file (its folder gone, another file put
// there), the user is told once while the document stays open; on closing
// they choose where to keep it, or learn that the changes are lost.
TEST_F(RemovedFile, ThatCannotBeWrittenAtItsNameIsKeptWhereChosenOrToldLost) {
    enum class Away { FolderGone, OtherFileMade, OtherFileRenamedOver };
    struct Case {
        const char* what;
        Away away;
        bool chooses;  // a place is chosen on closing
    };
    const std::vector<Case> cases = {
        {"folder gone, kept where chosen", Away::FolderGone, true},
        {"folder gone, nothing chosen", Away::FolderGone, false},
        {"another file at the name, kept where chosen", Away::OtherFileMade, true},
        {"another file renamed over the name, kept where chosen", Away::OtherFileRenamedOver, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        const fs::path folder = m_folder / "away";
        std::wstring path;
        COrvalenDoc* document = OpenTraceAway(path);
        ASSERT_NE(document, nullptr);
        const std::string otherBytes = "another program's file";
        if (c.away == Away::FolderGone) {
            fs::remove_all(folder);
        } else if (c.away == Away::OtherFileMade) {
            fs::remove(fs::path(path));
            doc_test::WriteBytes(path, otherBytes);
        } else {
            doc_test::WriteBytes((folder / "run.ovtrace.new").wstring(), otherBytes);
            fs::rename(folder / "run.ovtrace.new", fs::path(path));
        }
        for (const wchar_t* flag : {L"one", L"two"}) {
            AddFlag(document, flag);
            document->SaveDocumentMetaData();
        }
        EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Formatted(IDS_FILE_AWAY, path)}) << "told once";

        const std::wstring chosen = PathOf("kept.ovtrace");
        int asked = 0;
        platform::SetFileDialogAnswerer([&](platform::FileDialogRequest& request) {
            ++asked;
            EXPECT_TRUE(request.save);
            EXPECT_EQ(request.title, L"Keep the Changes to run.ovtrace As");
            if (c.chooses)
                request.files = {chosen};
            return c.chooses;
        });
        AddFlag(document, L"three");
        Close(document);
        EXPECT_EQ(asked, 1);
        if (c.chooses) {
            EXPECT_EQ(BoxTexts().size(), 1u);
            EXPECT_EQ(FlagsIn(chosen), (std::vector<std::wstring>{L"one", L"two", L"three"}));
        } else {
            ASSERT_FALSE(BoxTexts().empty());
            EXPECT_EQ(BoxTexts().back(), Formatted(IDS_FILE_CHANGES_LOST, path));
            EXPECT_FALSE(fs::exists(fs::path(chosen)));
        }
        if (c.away != Away::FolderGone)
            EXPECT_EQ(doc_test::ReadBytes(path), otherBytes);
        // Nothing of the copy in the making is left.
        for (const auto& entry : fs::directory_iterator(m_folder))
            EXPECT_NE(entry.path().extension(), ".partial") << entry.path();
        fs::remove(fs::path(chosen));
        fs::remove_all(folder);
        platform::SetFileDialogAnswerer(nullptr);
    }
}

// A place that cannot take the changes (the user's link into a folder that
// is not there: a drive not mounted) is told, with why, and another is
// asked for; the link stays a link. The changes are lost only when the user
// then asks for no place.
TEST_F(RemovedFile, APlaceThatFailsIsToldWhyAndAnotherIsAskedFor) {
    struct Case {
        const char* what;
        bool thenChooses;
    };
    const std::vector<Case> cases = {
        {"then a place that takes them", true},
        {"then none", false},
    };
    const fs::path failing = m_folder / "gone.ovtrace";
    fs::create_symlink(m_folder / "usbdisk/run.ovtrace", failing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        std::wstring path;
        COrvalenDoc* document = OpenTraceWhoseFolderGoes(path);
        ASSERT_NE(document, nullptr);

        const std::wstring chosen = PathOf("kept.ovtrace");
        int asked = 0;
        platform::SetFileDialogAnswerer([&](platform::FileDialogRequest& request) {
            if (++asked == 2 && !c.thenChooses)
                return false;
            request.files = {asked == 1 ? failing.wstring() : chosen};
            return true;
        });
        Close(document);
        platform::SetFileDialogAnswerer(nullptr);

        ASSERT_EQ(asked, 2) << "asked again";
        CString why;
        why.Format(Text(IDS_PLACE_FOLDER_MISSING).c_str(), (fs::canonical(m_folder) / "usbdisk").wstring().c_str(),
                   failing.wstring().c_str());
        CString failed;
        failed.Format(Text(IDS_FILE_KEEP_FAILED).c_str(), failing.wstring().c_str(), why.GetString());
        std::vector<std::wstring> told = {Formatted(IDS_FILE_AWAY, path), failed.GetString()};
        if (!c.thenChooses)
            told.push_back(Formatted(IDS_FILE_CHANGES_LOST, path));
        EXPECT_EQ(BoxTexts(), told);
        EXPECT_EQ(fs::read_symlink(failing), m_folder / "usbdisk/run.ovtrace");
        EXPECT_FALSE(fs::exists(m_folder / "usbdisk"));
        if (c.thenChooses)
            EXPECT_EQ(FlagsIn(chosen), std::vector<std::wstring>{L"kept"});
        else
            EXPECT_FALSE(fs::exists(fs::path(chosen)));
        for (const auto& entry : fs::directory_iterator(m_folder))
            EXPECT_NE(entry.path().extension(), ".partial") << entry.path();
        fs::remove(fs::path(chosen));
    }
}

// The changes kept where the user chooses go into a file of theirs to
// share: one that replaces a file keeps its permissions, a new one gets
// what the umask leaves of 0666; chosen through a link the user keeps, the
// file it leads to is written and the link stays a link.
TEST_F(RemovedFile, KeptWhereChosenThroughTheUsersLinkAndAsTheUmaskMakesNewFiles) {
    struct Case {
        const char* what;
        const char* chosen;
        std::optional<mode_t> replaced;  // the mode of the file the choice leads to; nothing: none
        mode_t umask;
        mode_t mode;
    };
    const std::vector<Case> cases = {
        {"a new file, umask 022", "kept.ovtrace", std::nullopt, 022, 0644},
        {"a new file, umask 002", "kept.ovtrace", std::nullopt, 002, 0664},
        {"the user's link to a file", "link.ovtrace", 0640, 022, 0640},
        {"the user's link to a file yet to be made", "link.ovtrace", std::nullopt, 002, 0664},
    };
    const fs::path target = m_folder / "kept/target.ovtrace";
    fs::create_directories(target.parent_path());
    fs::create_symlink("kept/target.ovtrace", m_folder / "link.ovtrace");
    // Yes to the save dialog's question whether to replace the file chosen.
    platform::SetMessageBoxAnswerer([this](const platform::MessageBoxRequest& request) {
        boxes.push_back(request);
        return (request.type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::ScopedUmask umask(c.umask);
        fs::remove(target);
        if (c.replaced) {
            doc_test::WriteBytes(target.wstring(), "an older file");
            ::chmod(target.c_str(), *c.replaced);
        }
        std::wstring path;
        COrvalenDoc* document = OpenTraceWhoseFolderGoes(path);
        ASSERT_NE(document, nullptr);

        const fs::path chosen = m_folder / c.chosen;
        platform::SetFileDialogAnswerer([&](platform::FileDialogRequest& request) {
            request.files = {chosen.wstring()};
            return true;
        });
        Close(document);
        platform::SetFileDialogAnswerer(nullptr);
        const fs::path written = fs::is_symlink(fs::symlink_status(chosen)) ? target : chosen;
        EXPECT_EQ(fs::is_symlink(fs::symlink_status(chosen)), std::string(c.chosen) == "link.ovtrace");
        EXPECT_EQ(FlagsIn(chosen.wstring()), std::vector<std::wstring>{L"kept"});
        struct stat info {};
        ASSERT_EQ(::stat(written.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.mode);
        for (const fs::path& place : {m_folder, target.parent_path()})
            for (const auto& entry : fs::directory_iterator(place))
                EXPECT_NE(entry.path().extension(), ".partial") << entry.path();
        if (written == chosen)
            fs::remove(chosen);
    }
}

// Written over, cut short or added to in place by another program (the same
// file at the same name) while the document has it open: the trace is no
// longer whole in it, whatever a save or the close then wants to write, and
// a save that must read a record of the trace back finds that program's
// bytes. Found at a save during use or at the close, the file stays byte
// for byte as that program left it, no copy of its bytes is offered as the
// trace's, and the user is told once that the changes it lacks are lost,
// never that the file keeps them.
TEST_F(RemovedFile, ChangedInPlaceByAnotherProgramIsLeftAsItWasWrittenAndTheUserIsTold) {
    struct Change {
        const char* what;
        std::function<void(const fs::path& file)> write;
        bool forgotten = false;  // nothing of the trace kept in memory: a save reads its records back
    };
    const std::string other = doc_test::ReadBytes(Generate("other.ovtrace"));
    const std::vector<Change> changes = {
        {"written over by another trace",
         [&](const fs::path& f) { std::ofstream(f, std::ios::binary | std::ios::trunc) << other; }},
        {"cut short to half", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
        {"added to after a save",
         [](const fs::path& f) { std::ofstream(f, std::ios::binary | std::ios::app) << std::string(4096, 'c'); }},
        {"written over by another trace, nothing of it in memory",
         [&](const fs::path& f) { std::ofstream(f, std::ios::binary | std::ios::trunc) << other; }, true},
    };
    for (const Change& change : changes) {
        for (const bool duringUse : {true, false}) {
            SCOPED_TRACE(std::string(change.what) +
                         (duringUse ? ", found at a save during use" : ", found at the close"));
            boxes.clear();
            const std::wstring path = Generate("run.ovtrace");
            COrvalenDoc* document = Open(path);
            ASSERT_NE(document, nullptr);
            AddFlag(document, L"saved");
            ASSERT_EQ(document->SaveDocumentMetaData(), DM::StorageResult::Ok);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // past the file system's clock tick
            change.write(fs::path(path));
            if (change.forgotten)
                document->GetTraceHandle()->SetMemoryLimit(0);
            const std::string left = doc_test::ReadBytes(path);
            int asked = 0;
            platform::SetFileDialogAnswerer([&](platform::FileDialogRequest&) {
                ++asked;
                return false;
            });

            AddFlag(document, L"lost");
            if (duringUse) {
                EXPECT_NE(document->SaveDocumentMetaData(), DM::StorageResult::Ok);
                EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Formatted(IDS_FILE_WRITTEN_ELSEWHERE, path)});
                EXPECT_EQ(doc_test::ReadBytes(path), left);
                AddFlag(document, L"lost too");
            }
            Close(document);
            EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Formatted(IDS_FILE_WRITTEN_ELSEWHERE, path)})
                << "told once, and nothing else";
            EXPECT_EQ(doc_test::ReadBytes(path), left) << "as the other program left it";
            EXPECT_EQ(asked, 0) << "no place asked for a copy of another program's bytes";
            for (const auto& entry : fs::directory_iterator(m_folder))
                EXPECT_NE(entry.path().extension(), ".partial") << entry.path();
            platform::SetFileDialogAnswerer(nullptr);
            fs::remove(fs::path(path));
        }
    }
}

// What moves only the file's times, or writes its own bytes back in place,
// as touch, backup and sync tools do every day, leaves the trace whole in
// it: every change made before and after is saved, at a save during use
// and at the close, and nobody is told anything.
TEST_F(RemovedFile, ItsTimesMovedOrItsOwnBytesWrittenBackLoseNoChange) {
    struct Change {
        const char* what;
        std::function<void(const fs::path& file)> write;
    };
    const std::vector<Change> changes = {
        {"touched", [](const fs::path& f) { ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), nullptr, 0), 0); }},
        {"its times set back a day",
         [](const fs::path& f) { fs::last_write_time(f, fs::last_write_time(f) - std::chrono::hours(24)); }},
        {"its own bytes written back in place",
         [](const fs::path& f) {
             const std::string copy = doc_test::ReadBytes(f.wstring());
             std::fstream(f, std::ios::binary | std::ios::in | std::ios::out) << copy;
         }},
    };
    const std::vector<std::wstring> flags = {L"one", L"two", L"three", L"four", L"five"};
    for (const Change& change : changes) {
        for (const bool duringUse : {true, false}) {
            SCOPED_TRACE(std::string(change.what) + (duringUse ? ", then a save during use" : ", then the close"));
            boxes.clear();
            const std::wstring path = Generate("run.ovtrace");
            COrvalenDoc* document = Open(path);
            ASSERT_NE(document, nullptr);
            for (std::size_t i = 0; i < 4; ++i)
                AddFlag(document, flags[i]);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // past the file system's clock tick
            change.write(fs::path(path));
            AddFlag(document, flags[4]);
            if (duringUse)
                EXPECT_EQ(document->SaveDocumentMetaData(), DM::StorageResult::Ok);
            Close(document);
            EXPECT_EQ(BoxTexts(), std::vector<std::wstring>());
            EXPECT_EQ(FlagsIn(path), flags);
            fs::remove(fs::path(path));
        }
    }
}

// A trace the document deletes on closing is nobody's loss: nothing is
// written again, and nobody is told.
TEST_F(RemovedFile, ToBeDeletedOnClosingStaysGone) {
    const std::wstring path = Generate("temporary.ovtrace");
    COrvalenDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    document->SetDeleteOnClose(true);
    fs::remove(fs::path(path));
    AddFlag(document, L"flag");
    EXPECT_EQ(document->SaveDocumentMetaData(), DM::StorageResult::Ok);
    Close(document);
    EXPECT_FALSE(fs::exists(fs::path(path)));
    EXPECT_TRUE(boxes.empty());
}

}  // namespace

}  // namespace removed_file_test
