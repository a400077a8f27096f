/*
 * Checks which program FindExecutableW names for a file, going by desktop entries, mimeapps.list
 * and mimeinfo.cache. The tests lay these out in a PrivateDesktop and compare both the return code
 * and the program's path.
 */
#include "PrivateDesktop.h"

#include "platform/shell/shellapi.h"

#include <gtest/gtest.h>

namespace platform_find_executable_test {

namespace {

// Gives the returned handle as a number: above 32 means success, lower values are error codes. The
// buffer starts as "unchanged", so an empty program after a failure shows that the call cleared
// it.
INT_PTR Find(const std::wstring& file, std::wstring* program) {
    wchar_t result[MAX_PATH] = L"unchanged";
    INT_PTR rc = reinterpret_cast<INT_PTR>(FindExecutableW(file.c_str(), nullptr, result));
    *program = result;
    return rc;
}

// A browser whose program has a blank in its name and an Exec line in the
// desktop entry's quoting.
void InstallBrowser(const PrivateDesktop& desktop, const std::string& id, const std::string& program) {
    desktop.Write("bin/" + program, "#!/bin/sh\n", true);
    // Only the quoted path is expected back, without --new-window or %u. The Exec of the action
    // group must not replace the entry's own.
    desktop.Write("data/applications/" + id,
                  "[Desktop Entry]\nType=Application\nName=Browser\nExec=\"" + desktop.Path("bin/").string() +
                      program + "\" --new-window %u\n[Desktop Action x]\nExec=other\n");
}

TEST(FindExecutableTest, TheDesktopsDefaultProgramForTheType) {
    PrivateDesktop desktop;
    desktop.Write("work/help page.html", "<html><body>help</body></html>");
    InstallBrowser(desktop, "web browser.desktop", "web browser");
    InstallBrowser(desktop, "other.desktop", "other");
    desktop.Write("system-data/applications/mimeinfo.cache", "[MIME Cache]\ntext/html=other.desktop;\n");
    std::wstring program;

    // Only the applications' cache knows the type.
    EXPECT_GT(Find(desktop.Wide("work/help page.html"), &program), 32);
    EXPECT_EQ(program, desktop.Wide("bin/other"));

    // The user's default wins; an id that is not installed is passed over.
    desktop.Write("config/mimeapps.list",
                  "[Added Associations]\ntext/html=other.desktop;\n"
                  "[Default Applications]\ntext/html=gone.desktop;web browser.desktop;\n");
    // The cache and the added association both still name other.desktop, yet the default list
    // decides: gone.desktop has no entry, so the next id is used.
    EXPECT_GT(Find(desktop.Wide("work/help page.html"), &program), 32);
    EXPECT_EQ(program, desktop.Wide("bin/web browser"));
}

TEST(FindExecutableTest, MissingFileAndTypeWithoutProgram) {
    PrivateDesktop desktop;
    desktop.Write("work/data.orvalen-unknown-type", "\x01\x02\x03");
    std::wstring program;
    // No program is installed here either, but the missing file is what gets reported.
    EXPECT_EQ(Find(desktop.Wide("work/missing.html"), &program), SE_ERR_FNF);
    EXPECT_EQ(program, L"");
    EXPECT_EQ(Find(desktop.Wide("work/data.orvalen-unknown-type"), &program), SE_ERR_NOASSOC);
    EXPECT_EQ(program, L"");
}

}  // namespace

}  // namespace platform_find_executable_test
