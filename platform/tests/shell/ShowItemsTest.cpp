#include "PrivateDesktop.h"

#include "platform/shell/objbase.h"
#include "platform/shell/shellapi.h"
#include "platform/shell/shlobj.h"

#include <gtest/gtest.h>

namespace platform_show_items_test {

namespace {

TEST(ShowItemsTest, WithoutAFileManagerOnTheBusTheFolderIsOpened) {
    PrivateDesktop desktop;
    // No session bus: the address names a socket that does not exist.
    desktop.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + desktop.Path("no-bus").string());
    desktop.FakeProgram("xdg-open");
    desktop.Write("work/run 1/trace.ovtrace", "trace");

    std::wstring trace = desktop.Wide("work/run 1/trace.ovtrace");
    PIDLIST_ABSOLUTE item = ILCreateFromPathW(trace.c_str());
    ASSERT_NE(item, nullptr);
    wchar_t path[MAX_PATH] = {};
    EXPECT_TRUE(SHGetPathFromIDListW(item, path));
    EXPECT_EQ(std::wstring(path), trace);
    EXPECT_EQ(SHOpenFolderAndSelectItems(item, 0, nullptr, 0), S_OK);
    ILFree(item);
    EXPECT_EQ(desktop.RecordedArguments("xdg-open"), std::vector<std::string>{desktop.Path("work/run 1").string()});

    PIDLIST_ABSOLUTE missing = reinterpret_cast<PIDLIST_ABSOLUTE>(1);
    std::wstring gone = desktop.Wide("work/gone.ovtrace");
    EXPECT_EQ(ILCreateFromPathW(gone.c_str()), nullptr) << "a missing file is no shell item";
    EXPECT_EQ(SHParseDisplayName(gone.c_str(), nullptr, &missing, 0, nullptr), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(SHOpenFolderAndSelectItems(nullptr, 0, nullptr, 0), E_INVALIDARG);
}

TEST(ShowItemsTest, AnItemsPathOfAnyLengthFitsTheRoomTheCallerGives) {
    PrivateDesktop desktop;
    std::string deep = "work";
    while (deep.size() < 2 * MAX_PATH)
        deep += "/a folder deeper";
    desktop.Write(deep + "/trace.ovtrace", "trace");
    const std::wstring trace = desktop.Wide(deep + "/trace.ovtrace");
    PIDLIST_ABSOLUTE item = ILCreateFromPathW(trace.c_str());
    ASSERT_NE(item, nullptr);

    wchar_t shortRoom[MAX_PATH] = {L'x'};
    EXPECT_FALSE(SHGetPathFromIDListW(item, shortRoom)) << "no cut path in MAX_PATH characters";
    EXPECT_EQ(shortRoom[0], L'\0');
    std::vector<wchar_t> room(trace.size() + 1, L'x');
    EXPECT_FALSE(SHGetPathFromIDListEx(item, room.data(), static_cast<DWORD>(trace.size()), GPFIDL_DEFAULT));
    EXPECT_EQ(room[0], L'\0');
    ASSERT_TRUE(SHGetPathFromIDListEx(item, room.data(), static_cast<DWORD>(room.size()), GPFIDL_DEFAULT));
    EXPECT_EQ(std::wstring(room.data()), trace);
    ILFree(item);
}

TEST(RecentDocsTest, FilesJoinTheDesktopsRecentlyUsedList) {
    PrivateDesktop desktop;
    desktop.Write("work/a & b.ovtrace", "trace");
    desktop.Write("work/second.ovtrace", "trace");
    std::wstring first = desktop.Wide("work/a & b.ovtrace");
    std::wstring second = desktop.Wide("work/second.ovtrace");

    SHAddToRecentDocs(SHARD_PATHW, first.c_str());
    SHAddToRecentDocs(SHARD_PATHW, second.c_str());
    SHAddToRecentDocs(SHARD_PATHW, first.c_str());  // again: moves, not doubled
    std::string list = desktop.Read("data/recently-used.xbel");
    const std::string firstHref = "href=\"file://" + desktop.Path("work/a%20&amp;%20b.ovtrace").string() + "\"";
    const std::string secondHref = "href=\"file://" + desktop.Path("work/second.ovtrace").string() + "\"";
    ASSERT_NE(list.find(firstHref), std::string::npos) << list;
    EXPECT_EQ(list.find(firstHref), list.rfind(firstHref));
    EXPECT_LT(list.find(secondHref), list.find(firstHref));
    EXPECT_NE(list.find("<xbel"), std::string::npos);
    EXPECT_NE(list.find("bookmark:application"), std::string::npos);

    // A list that is not a recently-used list stays as it is.
    desktop.Write("data/recently-used.xbel", "<xbel><bookmark href=\"broken\">");
    SHAddToRecentDocs(SHARD_PATHW, second.c_str());
    EXPECT_EQ(desktop.Read("data/recently-used.xbel"), "<xbel><bookmark href=\"broken\">");

    // Made through the umask, and a list that exists keeps its mode: others
    // must not read the user's recent files where the user does not let them.
    std::filesystem::remove(desktop.Path("data/recently-used.xbel"));
    {
        test::ScopedUmask privateFiles(077);
        SHAddToRecentDocs(SHARD_PATHW, first.c_str());
        EXPECT_EQ(desktop.Mode("data/recently-used.xbel"), 0600);
        ::chmod(desktop.Path("data/recently-used.xbel").c_str(), 0640);
        SHAddToRecentDocs(SHARD_PATHW, second.c_str());
        EXPECT_EQ(desktop.Mode("data/recently-used.xbel"), 0640);
    }

    // Missing files and null paths add nothing.
    std::filesystem::remove(desktop.Path("data/recently-used.xbel"));
    std::wstring missing = desktop.Wide("work/missing.ovtrace");
    SHAddToRecentDocs(SHARD_PATHW, missing.c_str());
    SHAddToRecentDocs(SHARD_PATHW, nullptr);
    EXPECT_FALSE(std::filesystem::exists(desktop.Path("data/recently-used.xbel")));
}

// A name in bytes that are not UTF-8 gets the address of those bytes, each
// byte outside the path's safe characters percent-encoded.
TEST(RecentDocsTest, AFileNamedInBytesThatAreNotUtf8IsListedByThem) {
    PrivateDesktop desktop;
    desktop.Write("work/tr\xff\xfe \xc3\xa4 [1].ovtrace", "trace");
    SHAddToRecentDocs(SHARD_PATHW, desktop.Wide("work/tr\xff\xfe \xc3\xa4 [1].ovtrace").c_str());
    const std::string list = desktop.Read("data/recently-used.xbel");
    const std::string href = "href=\"file://" + desktop.Path("work/tr%FF%FE%20%C3%A4%20[1].ovtrace").string() + "\"";
    EXPECT_NE(list.find(href), std::string::npos) << list;
}

// A list kept elsewhere and linked in (as dotfile managers do) stays linked:
// the file the links lead to gets the new list.
TEST(RecentDocsTest, ALinkedListStaysALinkAndItsTargetIsWritten) {
    PrivateDesktop desktop;
    desktop.Write("work/first.ovtrace", "trace");
    desktop.Write("work/second.ovtrace", "trace");
    std::wstring first = desktop.Wide("work/first.ovtrace");
    std::wstring second = desktop.Wide("work/second.ovtrace");
    SHAddToRecentDocs(SHARD_PATHW, first.c_str());
    // The list moves elsewhere and is linked in through two links, the
    // second relative to its folder.
    std::filesystem::create_directories(desktop.Path("dotfiles"));
    std::filesystem::rename(desktop.Path("data/recently-used.xbel"), desktop.Path("dotfiles/recent.xbel"));
    std::filesystem::create_symlink("../dotfiles/recent.xbel", desktop.Path("data/middle.xbel"));
    std::filesystem::create_symlink(desktop.Path("data/middle.xbel"), desktop.Path("data/recently-used.xbel"));

    SHAddToRecentDocs(SHARD_PATHW, second.c_str());
    EXPECT_TRUE(std::filesystem::is_symlink(desktop.Path("data/recently-used.xbel")));
    EXPECT_TRUE(std::filesystem::is_symlink(desktop.Path("data/middle.xbel")));
    const std::string list = desktop.Read("dotfiles/recent.xbel");
    EXPECT_NE(list.find(desktop.Path("work/first.ovtrace").string()), std::string::npos) << list;
    EXPECT_NE(list.find(desktop.Path("work/second.ovtrace").string()), std::string::npos) << list;
}

}  // namespace

}  // namespace platform_show_items_test
