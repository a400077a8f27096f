/*
 * Checks how SHGetSpecialFolderPathW finds the user's documents and data folders under the XDG
 * rules. Each test builds a PrivateDesktop, which points HOME and the XDG variables into a fresh
 * temporary folder, then writes user-dirs.dirs or changes XDG_DATA_HOME and compares the returned
 * path as UTF-8. Cases share one desktop, so a call has to see settings changed since the one
 * before.
 */
#include "PrivateDesktop.h"

#include "platform/shell/shlobj.h"

#include <gtest/gtest.h>

namespace platform_documents_folder_test {

namespace {

TEST(SpecialFolderTest, DocumentsFolderComesFromTheUserDirs) {
    PrivateDesktop desktop;
    // Only these two folders are made. home/Missing does not exist, so its case must fail although
    // its line is well formed.
    std::filesystem::create_directories(desktop.Path("home/Dokumente"));
    std::filesystem::create_directories(desktop.Path("elsewhere/Papers"));
    struct Case {
        const char* userDirs;  // null: no user-dirs.dirs
        std::string expected;  // empty: the call fails
    };
    const Case cases[] = {
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         desktop.Path("home/Dokumente").string()},
        {nullptr, ""},
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", ""},  // disabled
        {"XDG_DOCUMENTS_DIR=\"$HOME/Missing\"\n", ""},
        {"XDG_DOCUMENTS_DIR=relative/path\n", ""},
    };
    for (const Case& c : cases) {
        // Without this the null case would still read the file the case before it wrote. Removing
        // a file that is not there is no error, which covers the first round.
        std::filesystem::remove(desktop.Path("config/user-dirs.dirs"));
        if (c.userDirs)
            desktop.Write("config/user-dirs.dirs", c.userDirs);
        // The text put in first shows that a failing call empties the buffer: if it were left
        // alone, the comparison with "" would fail.
        wchar_t path[MAX_PATH] = L"unchanged";
        BOOL ok = SHGetSpecialFolderPathW(nullptr, path, CSIDL_PERSONAL, FALSE);
        EXPECT_EQ(ok != FALSE, !c.expected.empty()) << (c.userDirs ? c.userDirs : "no file");
        EXPECT_EQ(platform::WideToUtf8(path), c.expected);
    }

    // An absolute path without $HOME is taken as it stands, even outside the home folder.
    desktop.Write("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + desktop.Path("elsewhere/Papers").string() + "\"\n");
    wchar_t path[MAX_PATH] = {};
    EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_PERSONAL, FALSE));
    EXPECT_EQ(platform::WideToUtf8(path), desktop.Path("elsewhere/Papers").string());
}

TEST(SpecialFolderTest, MissingDocumentsFolderIsMadeOnlyWhenAsked) {
    PrivateDesktop desktop;
    desktop.Write("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/New Docs\"\n");
    wchar_t path[MAX_PATH] = {};
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_PERSONAL, FALSE));
    EXPECT_FALSE(std::filesystem::exists(desktop.Path("home/New Docs")));
    EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_PERSONAL, TRUE));
    EXPECT_TRUE(std::filesystem::is_directory(desktop.Path("home/New Docs")));
    EXPECT_EQ(platform::WideToUtf8(path), desktop.Path("home/New Docs").string());
}

// The user's data folder: $XDG_DATA_HOME, else ~/.local/share (a relative
// XDG_DATA_HOME counts as none); made when missing only when asked.
TEST(SpecialFolderTest, DataFolderIsTheXdgDataHomeMadeOnlyWhenAsked) {
    PrivateDesktop desktop;
    struct Case {
        const char* dataHome;  // null: unset
        std::string expected;
    };
    const Case cases[] = {
        {"set", desktop.Path("elsewhere/data").string()},
        {nullptr, desktop.Path("home/.local/share").string()},
        {"relative/data", desktop.Path("home/.local/share").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataHome ? c.dataHome : "unset");
        // "set" stands for the case's own absolute path, which is only known at run time.
        if (c.dataHome == nullptr)
            ::unsetenv("XDG_DATA_HOME");
        else
            ::setenv("XDG_DATA_HOME", std::string(c.dataHome) == "set" ? c.expected.c_str() : c.dataHome, 1);
        // The last two cases expect the same home/.local/share, so the folder made by one would
        // let the first call of the next succeed.
        std::filesystem::remove_all(c.expected);
        wchar_t path[MAX_PATH] = L"unchanged";
        EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_LOCAL_APPDATA, FALSE));
        EXPECT_FALSE(std::filesystem::exists(c.expected));
        // Here the flag in the folder number asks for the folder to be made, while the last
        // argument stays FALSE.
        EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, FALSE));
        EXPECT_TRUE(std::filesystem::is_directory(c.expected));
        EXPECT_EQ(platform::WideToUtf8(path), c.expected);
        EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_LOCAL_APPDATA, FALSE));
    }
}

}  // namespace

}  // namespace platform_documents_folder_test
