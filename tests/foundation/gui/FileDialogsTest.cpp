/*
 * Runs the open, save and folder dialogs without a user. Each test installs an answerer, a
 * callback that receives the dialog's request, fills in the chosen files or folder and returns
 * true to accept or false to cancel. It must be installed before the dialog is shown. The fixture
 * supplies a temporary folder tree and keeps a copy of each file request, so that a test can check
 * both what the dialog was given and what the caller got back. Remembered folders outlive a test,
 * so a test that depends on the starting folder sets it first.
 */
#include "foundation/gui/FileDialogs.h"

#include "platform/commdlg/commdlg.h"
#include "platform/commdlg/dialog_answers.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace file_dialogs_test {

namespace {

namespace fs = std::filesystem;
using platform::FileDialogRequest;
using platform::FolderDialogRequest;

// Traces in two folders; the recently-used list is the test's own. Each test
// uses folder kinds of its own: the tables live as long as the program.
class FileDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvalen-dialogs-XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs a writable, zero-terminated buffer, and
        // the result is read from the same string afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        for (const char* folder : {"first", "second", "data"})
            fs::create_directory(m_root / folder);
        // These files must really exist, because an open dialog refuses a chosen file that is
        // missing.
        for (const char* file : {"first/a.ovtrace", "first/b.ovtrace", "second/c.ovtrace"})
            std::ofstream(m_root / file) << "x";
        // The old value is copied into a string, since the pointer from getenv may become invalid
        // once setenv changes the variable.
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            m_oldDataHome = old;
        ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
    }
    void TearDown() override {
        // The answerers hold pointers to the fixture or to a test's locals, so they are removed
        // before those are gone.
        platform::SetFileDialogAnswerer({});
        platform::SetFolderDialogAnswerer({});
        if (m_oldDataHome)
            ::setenv("XDG_DATA_HOME", m_oldDataHome->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        // The overload with an error code does not throw, so a failed cleanup does not fail the
        // test.
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    std::wstring Path(const std::string& relative) const { return (m_root / relative).wstring(); }
    // Adds the final slash that GetLastFolder and BrowseForFolder are expected to put on their
    // results.
    CString Folder(const std::string& relative) const { return CString((Path(relative) + L"/").c_str()); }

    // Answers the next file dialogs with `answer`, keeping what they showed.
    void Answer(std::function<bool(FileDialogRequest&)> answer) {
        // The callback keeps its own copy of answer, because the parameter is gone by the time a
        // dialog is shown.
        platform::SetFileDialogAnswerer([this, answer](FileDialogRequest& request) {
            // The request is stored before answer changes it, so shown holds what the dialog was
            // given and not what was chosen.
            shown.push_back(request);
            return answer(request);
        });
    }

    std::vector<FileDialogRequest> shown;
    fs::path m_root;

private:
    // Empty when the variable was not set at all, so TearDown can tell unsetting it from restoring
    // an empty value.
    std::optional<std::string> m_oldDataHome;
};

std::vector<std::wstring> FilterNames(const FileDialogRequest& request) {
    std::vector<std::wstring> names;
    for (const platform::FileFilter& filter : request.filters)
        names.push_back(filter.name);
    return names;
}

TEST_F(FileDialogsTest, OpenStartsInTheLastFolderAndRemembersTheChosenOne) {
    SetLastFolder(FOLDER_TRACES, Folder("first"));
    Answer([this](FileDialogRequest& request) {
        request.files = {Path("second/c.ovtrace")};
        // Filter indexes start at one: 1 is the caller's own filter and 2 the added "All Files",
        // which then comes back as "All Files|*.*".
        request.filterIndex = 2;
        return true;
    });
    CString path = L"start.ovtrace";
    CString chosenFilter;
    EXPECT_TRUE(ShowOpenFileDialog(FOLDER_TRACES, nullptr, L"Open trace", L"Traces (*.ovtrace)|*.ovtrace||",
                                   L"ovtrace", path, false, nullptr, &chosenFilter));
    EXPECT_EQ(path, Path("second/c.ovtrace").c_str());
    EXPECT_EQ(chosenFilter, L"All Files|*.*");
    EXPECT_EQ(GetLastFolder(FOLDER_TRACES), Folder("second"));

    ASSERT_EQ(shown.size(), 1u);
    const FileDialogRequest& request = shown[0];
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.title, L"Open trace");
    EXPECT_EQ(fs::path(request.folder), fs::path(Path("first/")));
    EXPECT_EQ(request.fileName, L"start.ovtrace");
    EXPECT_EQ(request.defaultExtension, L"ovtrace");
    // A filter ending in "||" gets exactly the one "All Files" entry.
    EXPECT_EQ(FilterNames(request), (std::vector<std::wstring>{L"Traces (*.ovtrace)", L"All Files"}));
    EXPECT_EQ(request.filterIndex, 1u);
    // The mask also includes OFN_ALLOWMULTISELECT, which is absent from the expected value, so the
    // comparison proves that it is off.
    EXPECT_EQ(request.flags & (OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_DONTADDTORECENT | OFN_ALLOWMULTISELECT),
              OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_DONTADDTORECENT);

    // The next dialog of that kind starts where this one ended; without a
    // filter of its own it lists all files.
    path.Empty();
    ShowOpenFileDialog(FOLDER_TRACES, nullptr, L"Again", L"", L"", path, false);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(fs::path(shown[1].folder), fs::path(Path("second/")));
    EXPECT_EQ(FilterNames(shown[1]), (std::vector<std::wstring>{L"All Files"}));
}

TEST_F(FileDialogsTest, OpenSeveralFillsTheListAndTakesTheFirstAsPath) {
    Answer([this](FileDialogRequest& request) {
        EXPECT_TRUE(request.flags & OFN_ALLOWMULTISELECT);
        request.files = {Path("first/a.ovtrace"), Path("first/b.ovtrace")};
        return true;
    });
    CString path;
    // The old entry must be replaced: the result has to hold exactly the two chosen files.
    std::vector<CString> chosen = {L"stale"};
    EXPECT_TRUE(ShowOpenFileDialog(FOLDER_TEMPLATES, nullptr, L"Open", L"Traces|*.ovtrace|", L"ovtrace", path,
                                   true, &chosen));
    EXPECT_EQ(chosen, (std::vector<CString>{Path("first/a.ovtrace").c_str(), Path("first/b.ovtrace").c_str()}));
    EXPECT_EQ(path, Path("first/a.ovtrace").c_str());
    EXPECT_EQ(GetLastFolder(FOLDER_TEMPLATES), Folder("first"));
    ASSERT_EQ(shown.size(), 1u);
    // Unlike in the trace dialog of the test before, this flag must be absent here.
    EXPECT_FALSE(shown[0].flags & OFN_DONTADDTORECENT);
}

TEST_F(FileDialogsTest, CancelledOrRefusedDialogsChangeNothing) {
    SetLastFolder(FOLDER_MISC, Folder("first"));
    // The first answerer cancels. The second one accepts: its comma expression sets the files and
    // then yields true, so the refusal must come from the check that the file exists.
    const struct {
        const char* what;
        std::function<bool(FileDialogRequest&)> answer;
    } cases[] = {
        {"cancel", [](FileDialogRequest&) { return false; }},
        // A file that must exist but does not ends the dialog as cancelled.
        {"missing file", [this](FileDialogRequest& r) { return r.files = {Path("second/none.ovtrace")}, true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Answer(c.answer);
        // All three outputs start with a known value, so a write to one of them on the failure
        // path would show.
        CString path = L"keep";
        std::vector<CString> chosen = {L"keep"};
        CString chosenFilter = L"keep";
        EXPECT_FALSE(ShowOpenFileDialog(FOLDER_MISC, nullptr, L"Open", L"Traces|*.ovtrace|", L"ovtrace", path,
                                        false, &chosen, &chosenFilter));
        EXPECT_EQ(path, L"keep");
        EXPECT_EQ(chosen, std::vector<CString>{L"keep"});
        EXPECT_EQ(chosenFilter, L"keep");
        EXPECT_EQ(GetLastFolder(FOLDER_MISC), Folder("first"));
    }
}

TEST_F(FileDialogsTest, SaveAsksBeforeOverwritingWhenToldAndRemembersTheFolder) {
    for (bool overwritePrompt : {true, false}) {
        SCOPED_TRACE(overwritePrompt);
        Answer([this](FileDialogRequest& request) {
            // This file does not exist, which saving allows. Only its folder has to, as the
            // OFN_PATHMUSTEXIST check below shows.
            request.files = {Path("second/new.ovtrace")};
            return true;
        });
        CString path = L"new.ovtrace";
        EXPECT_TRUE(ShowSaveFileDialog(FOLDER_MISC, nullptr, L"Save", L"Traces|*.ovtrace|", L"ovtrace", path,
                                       false, overwritePrompt));
        EXPECT_EQ(path, Path("second/new.ovtrace").c_str());
        EXPECT_EQ(GetLastFolder(FOLDER_MISC), Folder("second"));
        ASSERT_FALSE(shown.empty());
        // The requests of both rounds collect in shown, so the latest one is the last entry.
        EXPECT_TRUE(shown.back().save);
        EXPECT_EQ((shown.back().flags & OFN_OVERWRITEPROMPT) != 0, overwritePrompt);
        EXPECT_TRUE(shown.back().flags & OFN_PATHMUSTEXIST);
    }
}

TEST_F(FileDialogsTest, FolderPickerStartsAtTheFolderAndReturnsTheChosenOne) {
    std::wstring startSeen;
    platform::SetFolderDialogAnswerer([&](FolderDialogRequest& request) {
        // Read before Select is called, so it is the folder that the dialog started with.
        startSeen = request.selection;
        request.Select(Path("second"));
        return true;
    });
    CString folder = Path("first").c_str();
    EXPECT_TRUE(BrowseForFolder(nullptr, folder));
    EXPECT_EQ(fs::path(startSeen), fs::path(Path("first")));
    // The answer had no final slash; the returned folder has one.
    EXPECT_EQ(folder, Folder("second"));

    platform::SetFolderDialogAnswerer([](FolderDialogRequest&) { return false; });
    EXPECT_FALSE(BrowseForFolder(nullptr, folder));
    // A cancelled dialog leaves the folder from the first call in place.
    EXPECT_EQ(folder, Folder("second"));
}

TEST_F(FileDialogsTest, DeepFoldersAreRememberedWhole) {
    std::string deep = "deep";
    // Each round adds 16 characters. With MAX_PATH at 260 the loop ends after 33 rounds with 4 +
    // 528 = 532 characters, while each single folder name stays short enough for the file system.
    while (deep.size() < 2 * MAX_PATH)
        deep += "/a folder deeper";
    fs::create_directories(m_root / deep);
    std::ofstream(m_root / (deep + "/old.ovtrace")) << "x";
    const CString deepFolder = Folder(deep);
    // Makes sure that the path is long enough for the test to mean anything.
    ASSERT_GT(deepFolder.GetLength(), 2 * MAX_PATH);

    // A different folder is remembered first. The dialog must still start in the folder of the
    // given path, and the deep folder found afterwards must come from this dialog.
    SetLastFolder(FOLDER_TEMPLATES, Folder("first"));
    Answer([&](FileDialogRequest& request) {
        request.files = {Path(deep + "/old.ovtrace")};
        return true;
    });
    CString path = Path(deep + "/start.ovtrace").c_str();
    EXPECT_TRUE(ShowOpenFileDialog(FOLDER_TEMPLATES, nullptr, L"Open", L"", L"", path, false));
    ASSERT_EQ(shown.size(), 1u);
    // The start path is handed over whole: its folder and its name.
    EXPECT_EQ(fs::path(shown[0].folder), m_root / deep);
    EXPECT_EQ(shown[0].fileName, L"start.ovtrace");
    EXPECT_EQ(path, Path(deep + "/old.ovtrace").c_str());
    EXPECT_EQ(GetLastFolder(FOLDER_TEMPLATES), deepFolder);

    // Set back again, so that the save dialog has to store the deep folder by itself.
    SetLastFolder(FOLDER_TEMPLATES, Folder("first"));
    Answer([&](FileDialogRequest& request) {
        request.files = {Path(deep + "/new.ovtrace")};
        return true;
    });
    path = L"new.ovtrace";
    EXPECT_TRUE(ShowSaveFileDialog(FOLDER_TEMPLATES, nullptr, L"Save", L"", L"", path, false, false));
    EXPECT_EQ(path, Path(deep + "/new.ovtrace").c_str());
    EXPECT_EQ(GetLastFolder(FOLDER_TEMPLATES), deepFolder);

    platform::SetFolderDialogAnswerer([&](FolderDialogRequest& request) {
        request.Select(Path(deep));
        return true;
    });
    // The picker starts in a short path, so the long one can only come from the answer.
    CString folder = Path("first").c_str();
    EXPECT_TRUE(BrowseForFolder(nullptr, folder));
    EXPECT_EQ(folder, deepFolder);
}

}  // namespace

}  // namespace file_dialogs_test
