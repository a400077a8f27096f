/*
 * These tests pin down how a folder's change handle behaves: when it becomes signaled, how long it
 * stays so, and which requests are refused. Where a change is expected, the test prepares the
 * folder first, opens the handle and only then makes the change, because earlier changes must not
 * count. Waits with a zero timeout read the state at that instant, while waits bounded by
 * kPatienceMs allow for a signal that arrives with some delay.
 */
#include "platform/tests/win32/ScratchFolder.h"
#include "platform/win32/windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace platform_change_notification_test {

namespace {

namespace fs = std::filesystem;

// A bound for waits that must end: a hanging watcher fails instead of blocking.
constexpr DWORD kPatienceMs = 20000;

// The change runs against the watched folder once the handle is open. The text in what becomes the
// last part of the test's name, so it must be unique and made of letters, digits or underscores.
struct ChangeCase {
    const char* what;
    std::function<void(const fs::path& folder)> change;
};

class ChangeNotificationTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeNotificationTest, NameChangeSignalsTheHandle) {
    ScratchFolder scratch;
    fs::path folder = scratch.Path() / "watched";
    fs::create_directory(folder);
    // The file has to exist before the handle is opened, as its creation is itself a name change.
    // Deleted, Renamed and MovedAway need it. The temporary stream closes at the end of the
    // statement.
    std::ofstream(folder / "present.txt") << "x";
    HANDLE handle = FindFirstChangeNotificationW(folder.wstring().c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    // Nothing has changed since the handle was opened, so it must start unsignaled; otherwise the
    // later waits would pass without any change.
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_TIMEOUT);

    // FolderRenamed touches no name inside the folder, yet it is expected to signal as well:
    // losing the watched folder counts as a change.
    GetParam().change(folder);

    EXPECT_EQ(WaitForSingleObject(handle, kPatienceMs), WAIT_OBJECT_0);
    // The signal stays until the next change is asked for.
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(FindCloseChangeNotification(handle));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeNotificationTest,
    ::testing::Values(
        ChangeCase{"Created", [](const fs::path& f) { std::ofstream(f / "new.txt") << "y"; }},
        ChangeCase{"Deleted", [](const fs::path& f) { fs::remove(f / "present.txt"); }},
        ChangeCase{"Renamed", [](const fs::path& f) { fs::rename(f / "present.txt", f / "other.txt"); }},
        ChangeCase{"MovedAway", [](const fs::path& f) { fs::rename(f / "present.txt", f.parent_path() / "x.txt"); }},
        ChangeCase{"FolderDeleted", [](const fs::path& f) { fs::remove_all(f); }},
        ChangeCase{"FolderRenamed", [](const fs::path& f) { fs::rename(f, f.parent_path() / "moved"); }}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.what); });

TEST(ChangeNotification, NextChangeResetsTheHandleUntilAnotherChange) {
    ScratchFolder scratch;
    scratch.MakeFile("a.txt");
    scratch.MakeFile("b.txt");
    HANDLE handle = FindFirstChangeNotificationW(scratch.Path().wstring().c_str(), FALSE,
                                                 FILE_NOTIFY_CHANGE_FILE_NAME);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);

    // A removal is used because a second event could signal the handle again after
    // FindNextChangeNotification and fail the zero wait below.
    fs::remove(scratch.Path() / "a.txt");  // one event
    ASSERT_EQ(WaitForSingleObject(handle, kPatienceMs), WAIT_OBJECT_0);
    EXPECT_TRUE(FindNextChangeNotification(handle));
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_TIMEOUT);

    // The second removal shows that the same handle goes on watching after its reset.
    fs::remove(scratch.Path() / "b.txt");
    EXPECT_EQ(WaitForSingleObject(handle, kPatienceMs), WAIT_OBJECT_0);
    EXPECT_TRUE(FindCloseChangeNotification(handle));
}

TEST(ChangeNotification, WaitsAmongOtherObjects) {
    ScratchFolder scratch;
    // The event is created unsignaled and is never set, so only the change handle can end the
    // wait. It sits at index 1 of the array, hence WAIT_OBJECT_0 + 1.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE handle = FindFirstChangeNotificationW(scratch.Path().wstring().c_str(), FALSE,
                                                 FILE_NOTIFY_CHANGE_FILE_NAME);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    scratch.MakeFile("c.txt");
    HANDLE both[] = {event, handle};
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, kPatienceMs), WAIT_OBJECT_0 + 1);
    EXPECT_TRUE(FindCloseChangeNotification(handle));
    EXPECT_TRUE(CloseHandle(event));
}

TEST(ChangeNotification, RefusesWhatCannotBeWatched) {
    ScratchFolder scratch;
    std::wstring file = scratch.MakeFile("plain.txt");
    std::wstring folder = scratch.Path().wstring();
    // The first two rows differ in what is missing: the last part of the path gives
    // ERROR_FILE_NOT_FOUND, a missing parent gives ERROR_PATH_NOT_FOUND.
    struct Case {
        std::wstring path;
        BOOL subtree;
        DWORD filter;
        DWORD error;
    } cases[] = {
        {scratch / "missing", FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, ERROR_FILE_NOT_FOUND},
        {scratch / "missing/deeper", FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, ERROR_PATH_NOT_FOUND},
        {file, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, ERROR_DIRECTORY},
        {folder, TRUE, FILE_NOTIFY_CHANGE_FILE_NAME, ERROR_NOT_SUPPORTED},
        {folder, FALSE, 0, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::WideToUtf8(c.path));
        // Clearing the error first keeps a code left by the previous row from passing for this
        // one.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(FindFirstChangeNotificationW(c.path.c_str(), c.subtree, c.filter), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST(ChangeNotification, ClosedHandleIsGone) {
    ScratchFolder scratch;
    HANDLE handle = FindFirstChangeNotificationW(scratch.Path().wstring().c_str(), FALSE,
                                                 FILE_NOTIFY_CHANGE_FILE_NAME);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FindCloseChangeNotification(handle));
    // No other handle is opened between the two closes, so the old value still names nothing.
    EXPECT_FALSE(FindCloseChangeNotification(handle));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindNextChangeNotification(handle));
}

}  // namespace

}  // namespace platform_change_notification_test
