/*
 * Runs ShellExecuteExW inside a PrivateDesktop and checks what the launched program received and
 * what the caller was told. Mostly, fake programs or small scripts take the place of xdg-open and
 * the started tool, and the arguments they record are compared as whole lists, so a split,
 * expanded or lost argument shows. Request fills the call's structure, and InstApp reads the
 * old-style result from it afterwards. Each test makes its desktop first, since the paths and
 * programs it uses come from there.
 */
#include "PrivateDesktop.h"

#include "platform/shell/shellapi.h"
#include "platform/win32/handles.h"
#include "platform/win32/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

namespace platform_shell_execute_test {

namespace {

// The structure keeps only the pointers, so the strings behind them must outlive the
// ShellExecuteExW call; the tests hold them in locals for that reason. SEE_MASK_NOCLOSEPROCESS
// asks for a process handle, which the caller then has to close, and SEE_MASK_FLAG_NO_UI keeps a
// failure from raising a dialog.
SHELLEXECUTEINFOW Request(LPCWSTR verb, LPCWSTR file, LPCWSTR parameters = nullptr, LPCWSTR directory = nullptr) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = verb;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = directory;
    info.nShow = 1;
    return info;
}

// hInstApp is a number in the shape of a handle: above 32 means success, and smaller values are
// SE_ERR codes.
INT_PTR InstApp(const SHELLEXECUTEINFOW& info) { return reinterpret_cast<INT_PTR>(info.hInstApp); }

TEST(ShellExecuteTest, DocumentsFoldersAndAddressesReachXdgOpenAsOneArgument) {
    PrivateDesktop desktop;
    desktop.FakeProgram("xdg-open");
    desktop.Write("work/report with blanks.pdf", "%PDF");
    desktop.Write("work/quote\"d 'x'.txt", "text");
    desktop.Write("work/$(touch pwned).txt", "text");
    desktop.Write("work/-leading.txt", "text");
    // Passes false where the tool test below passes true: this script is to be opened as a
    // document, not run.
    desktop.Write("work/script.sh", "echo not a program\n", false);
    std::filesystem::create_directories(desktop.Path("work/sub dir"));
    const std::string work = desktop.Path("work").string();

    struct Case {
        std::wstring file;
        std::wstring directory;
        std::string expected;
    };
    // Relative names are joined to the directory and their dot parts resolved: "./sub
    // dir/../script.sh" in work becomes work/script.sh. A full path also keeps "-leading.txt" from
    // looking like an option. Addresses pass through unchanged.
    const Case cases[] = {
        {desktop.Wide("work/report with blanks.pdf"), L"", work + "/report with blanks.pdf"},
        {L"quote\"d 'x'.txt", desktop.Wide("work"), work + "/quote\"d 'x'.txt"},
        {L"$(touch pwned).txt", desktop.Wide("work"), work + "/$(touch pwned).txt"},
        {L"-leading.txt", desktop.Wide("work"), work + "/-leading.txt"},
        {L"./sub dir/../script.sh", desktop.Wide("work"), work + "/script.sh"},
        {desktop.Wide("work/sub dir"), L"", work + "/sub dir"},
        {L"https://example.org/a?b=c&d=$(id)", L"", "https://example.org/a?b=c&d=$(id)"},
        {L"mailto:support@example.org", L"", "mailto:support@example.org"},
    };
    for (const Case& c : cases) {
        // Without this, a case that launched nothing could pass on the record of the case before.
        std::filesystem::remove(desktop.Path("xdg-open.args"));
        SHELLEXECUTEINFOW info =
            Request(L"open", c.file.c_str(), L"ignored", c.directory.empty() ? nullptr : c.directory.c_str());
        ASSERT_TRUE(ShellExecuteExW(&info)) << c.expected;
        EXPECT_GT(InstApp(info), 32);
        EXPECT_EQ(info.hProcess, nullptr) << "a document's handler is never waited for";
        // One element means that blanks and quotes split nothing and that the "ignored" parameters
        // were dropped for a document.
        EXPECT_EQ(desktop.RecordedArguments("xdg-open"), std::vector<std::string>{c.expected});
    }
    // A shell that expanded "$(touch pwned)" would have left this file in its working folder.
    EXPECT_FALSE(std::filesystem::exists(desktop.Path("work/pwned")));
    EXPECT_FALSE(std::filesystem::exists(desktop.Path("pwned")));
}

TEST(ShellExecuteTest, AnAddressReachesTheBrowserThroughTheSystemsXdgOpen) {
    PrivateDesktop desktop;
    // The system's xdg-open (from xdg-utils, which scripts/install-deps
    // installs) on a desktop it knows nothing of: it hands addresses to $BROWSER.
    desktop.Set("PATH", desktop.Path("bin").string() + ":/usr/bin:/bin");
    desktop.Set("XDG_CURRENT_DESKTOP", "X-Generic");
    // Only the browser is faked here; with no xdg-open in the desktop's own bin folder, the search
    // of the PATH goes on to the system's.
    desktop.FakeProgram("browser");
    desktop.Set("BROWSER", desktop.Path("bin/browser").string());
    const std::string address = "https://example.org/a b?c=d&e=$(id)";
    const std::wstring wide = platform::Utf8ToWide(address);
    SHELLEXECUTEINFOW info = Request(L"open", wide.c_str());
    ASSERT_TRUE(ShellExecuteExW(&info)) << "no xdg-open: " << GetLastError();
    EXPECT_GT(InstApp(info), 32);
    // xdg-open may take longer than the verdict's wait on a busy machine.
    for (int i = 0; i < 2000 && !desktop.RecordedArguments("browser"); ++i)
        Sleep(10);
    // The loop above gives up after 2000 sleeps of 10 ms, about 20 seconds; an absent record then
    // fails here.
    EXPECT_EQ(desktop.RecordedArguments("browser"), std::vector<std::string>{address});
}

TEST(ShellExecuteTest, ProgramStartsWithItsParametersAndReportsItsExitCode) {
    PrivateDesktop desktop;
    desktop.FakeProgram("xdg-open");
    // The script records its working folder and then each argument, ended by a zero byte so that
    // blanks inside an argument survive. Exit code 7 can't be mistaken for plain success.
    desktop.Write("work/tool",
                  "#!/bin/sh\nprintf '%s\\0' \"$PWD\" \"$@\" > '" + desktop.Path("tool.args").string() + "'\nexit 7\n",
                  true);
    std::wstring tool = desktop.Wide("work/tool");
    std::wstring directory = desktop.Wide("home");
    // Parameters are split by the Windows quoting rules, where a doubled quote inside quotes is a
    // literal one: "say ""hi""" arrives as say "hi". With no shell involved, $(touch pwned) is
    // just two words, cut at the blank.
    SHELLEXECUTEINFOW info = Request(nullptr, tool.c_str(),
                                     L"FIRST_STEPS \"two words\" \"say \"\"hi\"\"\" $(touch pwned) -x",
                                     directory.c_str());
    ASSERT_TRUE(ShellExecuteExW(&info));
    ASSERT_NE(info.hProcess, nullptr);
    // The exit code and the record are final only once the process has ended.
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(info.hProcess);
    EXPECT_EQ(desktop.RecordedArguments("tool"),
              (std::vector<std::string>{desktop.Path("home").string(), "FIRST_STEPS", "two words", "say \"hi\"",
                                        "$(touch", "pwned)", "-x"}));
    EXPECT_FALSE(desktop.RecordedArguments("xdg-open"));
    EXPECT_FALSE(std::filesystem::exists(desktop.Path("home/pwned")));
}

TEST(ShellExecuteTest, FailuresReportTheShellsErrors) {
    PrivateDesktop desktop;
    desktop.Write("work/page.html", "<html/>");
    std::wstring page = desktop.Wide("work/page.html");
    std::wstring missing = desktop.Wide("work/missing.html");

    struct Case {
        const char* what;
        int xdgOpenExit;  // -1: no xdg-open on the PATH
        LPCWSTR verb;
        std::wstring file;
        DWORD error;
        INT_PTR instApp;
    };
    // An xdg-open that exits with 3 is reported as a missing association, one that exits with 2 as
    // a missing file. In the rows with 0 the request must fail before any handler starts.
    const Case cases[] = {
        {"missing file", 0, L"open", missing, ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
        {"missing folder", 0, L"open", desktop.Wide("nowhere/page.html"), ERROR_PATH_NOT_FOUND, SE_ERR_PNF},
        {"no xdg-open", -1, L"open", page, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
        {"no handler for the type", 3, L"open", page, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
        {"handler finds no file", 2, L"open", page, ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
        {"elevation", 0, L"runas", page, ERROR_CANCELLED, SE_ERR_ACCESSDENIED},
        {"unknown verb", 0, L"print", page, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
    };
    for (const Case& c : cases) {
        // Clears the previous row's program, or the row with -1 would still find one.
        std::filesystem::remove(desktop.Path("bin/xdg-open"));
        std::filesystem::remove(desktop.Path("xdg-open.args"));
        if (c.xdgOpenExit >= 0)
            desktop.FakeProgram("xdg-open", c.xdgOpenExit);
        SHELLEXECUTEINFOW info = Request(c.verb, c.file.c_str());
        // Keeps an error left by an earlier call from passing as this one's.
        SetLastError(0);
        EXPECT_FALSE(ShellExecuteExW(&info)) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
        EXPECT_EQ(InstApp(info), c.instApp) << c.what;
        EXPECT_EQ(info.hProcess, nullptr) << c.what;
        if (c.xdgOpenExit == 0) {
            EXPECT_FALSE(desktop.RecordedArguments("xdg-open")) << c.what << ": the handler must not run";
        }
    }
}

TEST(ShellExecuteTest, HandlerThatKeepsRunningDoesNotHoldTheCaller) {
    PrivateDesktop desktop;
    // exec keeps the process id, so the number written is that of the sleep itself and the kill
    // below ends it.
    desktop.Write("bin/xdg-open", "#!/bin/sh\necho $$ > '" + desktop.Path("pid").string() + "'\nexec /bin/sleep 30\n",
                  true);
    desktop.Write("work/page.html", "<html/>");
    std::wstring page = desktop.Wide("work/page.html");
    SHELLEXECUTEINFOW info = Request(L"open", page.c_str());
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ShellExecuteExW(&info));
    // Well under the handler's 30 seconds, so a call that waited for its end would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(info.hProcess, nullptr);
    // The file may be empty if the script never got to write it, and std::stoi throws on an empty
    // string.
    std::string pid = desktop.Read("pid");
    if (!pid.empty())
        ::kill(std::stoi(pid), SIGKILL);
}

}  // namespace

}  // namespace platform_shell_execute_test
