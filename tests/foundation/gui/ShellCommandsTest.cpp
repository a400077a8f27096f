/*
 * Runs the shell helpers against real scripts and paths and judges them by return value, exit code
 * and the message boxes they raise. A test first makes a TempFolder, which supplies scripts and
 * paths and deletes them at the end, and mostly a RecordedBoxes, which stands in for the message
 * box answerer so that a failure can be read back as a request. The process itself matters too:
 * the elevation test takes a different branch for the superuser than for anyone else.
 */
#include "foundation/gui/ShellCommands.h"

#include "platform/afxwin/afxwin.h"
#include "platform/user/messagebox.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace shell_commands_test {

namespace {

namespace fs = std::filesystem;

// Records every message box instead of showing it.
class RecordedBoxes {
public:
    // The lambda captures this, so the object must not move or end before the destructor puts the
    // earlier answerer back.
    RecordedBoxes() {
        m_previous = platform::SetMessageBoxAnswerer([this](const platform::MessageBoxRequest& request) {
            boxes.push_back(request);
            return IDOK;
        });
    }
    ~RecordedBoxes() { platform::SetMessageBoxAnswerer(m_previous); }
    std::vector<platform::MessageBoxRequest> boxes;

private:
    platform::MessageBoxAnswerer m_previous;
};

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "orvalen-shell-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder() {
        // The error_code overload reports a failed removal instead of throwing, since an exception
        // leaving a destructor would end the test program.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    // An executable shell script.
    CString Script(const std::string& name, const std::string& body) const {
        fs::path file = m_path / name;
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before it is made executable and started.
        std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
        ::chmod(file.c_str(), 0755);
        return CString(file.wstring().c_str());
    }
    CString PathOf(const std::string& name) const { return CString((m_path / name).wstring().c_str()); }

private:
    fs::path m_path;
};

TEST(SystemErrorText, KnownCodesGiveTheSystemTextOthersTheUnknownCodeText) {
    EXPECT_EQ(GetSystemErrorText(ERROR_FILE_NOT_FOUND), L"No such file or directory\r\n");
    const struct {
        DWORD code;
        const wchar_t* text;
    } unknown[] = {
        {0x80041001, L"Unknown error code (0x80041001)"},  // a WMI code: no table here
        {0x12345678, L"Unknown error code (0x12345678)"},
        {0x0000FFFF, L"Unknown error code (0x0000FFFF)"},
    };
    for (const auto& c : unknown)
        EXPECT_EQ(GetSystemErrorText(c.code), c.text) << c.code;
}

TEST(ShellCommand, WaitsForTheProgramAndGivesItsExitCode) {
    TempFolder folder;
    RecordedBoxes boxes;
    // Exit code 7 needs both tests in the script to hold: the quoted words arrive as one argument,
    // and the working directory equals the second argument. Otherwise the script ends with 1.
    CString script = folder.Script("run.sh", "test \"$1\" = \"two words\" && test \"$PWD\" = \"$2\" && exit 7; exit 1");
    CString directory = folder.PathOf("");
    // Appending an empty name leaves a slash at the end of the path, which $PWD would not have, so
    // it is trimmed before the comparison.
    directory.TrimRight(L'/');
    CString parameters = L"\"two words\" " + directory;
    int exitCode = 0;
    EXPECT_TRUE(ExecuteShellCommand(nullptr, L"Caption", script, SW_SHOWNORMAL, directory, parameters, false,
                                    &exitCode));
    EXPECT_EQ(exitCode, 7);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST(ShellCommand, FailureIsShownInAnErrorBox) {
    TempFolder folder;
    RecordedBoxes boxes;
    // Its name is the caption expected in the second case, where no caption is passed.
    CWinApp application(L"Orvalen Test");
    CString missing = folder.PathOf("missing %2 file");
    const struct {
        const wchar_t* caption;
        const wchar_t* shownCaption;
    } cases[] = {{L"Run script", L"Run script"}, {nullptr, L"Orvalen Test"}};
    for (const auto& c : cases) {
        // 12 is a marker: a program that could not be started must leave the caller's value as it
        // was.
        int exitCode = 12;
        EXPECT_FALSE(ExecuteShellCommand(nullptr, c.caption, missing, SW_SHOWNORMAL, nullptr, nullptr, false,
                                         &exitCode));
        EXPECT_EQ(exitCode, 12);
        ASSERT_FALSE(boxes.boxes.empty());
        // The boxes of both cases collect in one list, so the last one belongs to this case.
        const platform::MessageBoxRequest& box = boxes.boxes.back();
        // The file name's "%2" is not taken for an insert.
        EXPECT_EQ(box.text, std::wstring(L"An error occured while accessing \"") + std::wstring(missing) +
                                L"\".\n\n" + std::wstring(GetSystemErrorText(ERROR_FILE_NOT_FOUND)));
        EXPECT_EQ(box.caption, c.shownCaption);
        EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    }
}

// Elevation: an administrator (here the superuser) starts the file with
// "open"; anyone else asks for "runas", which is refused here as a declined
// elevation is.
TEST(ShellCommand, ElevationOpensForAnAdministratorAndIsRefusedOtherwise) {
    TempFolder folder;
    RecordedBoxes boxes;
    CString script = folder.Script("elevated.sh", "exit 3");
    int exitCode = 0;
    bool started = ExecuteShellCommand(nullptr, L"Elevate", script, SW_SHOWNORMAL, nullptr, nullptr, true, &exitCode);
    EXPECT_EQ(IsUserAdmin(), ::geteuid() == 0);
    if (IsUserAdmin()) {
        EXPECT_TRUE(started);
        EXPECT_EQ(exitCode, 3);
        EXPECT_TRUE(boxes.boxes.empty());
    } else {
        EXPECT_FALSE(started);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        // Only the system's text for a cancelled operation is looked for, not the whole message.
        EXPECT_NE(boxes.boxes[0].text.find(std::wstring(GetSystemErrorText(ERROR_CANCELLED))), std::wstring::npos);
    }
}

TEST(ShellCommand, ShowInExplorerOfNothingIsFalse) {
    TempFolder folder;
    EXPECT_FALSE(ShowInExplorer(folder.PathOf("missing.ovtrace")));
}

}  // namespace

}  // namespace shell_commands_test
