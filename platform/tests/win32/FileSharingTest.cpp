/*
 * Checks that two opens of one file are admitted or refused by their access and share modes, and
 * that deleting, renaming and truncating respect files held open. One table of cases drives both
 * the test within a single process and the test across two, so the rules have to hold in the same
 * way for each. In the second, a forked child holds the first open while the parent tries the
 * other, and two pipes keep them in step.
 */
#include "platform/tests/win32/ScratchFolder.h"
#include "platform/win32/windows.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace platform_file_sharing_test {

namespace {

struct Open {
    DWORD access;
    DWORD share;
};

// The first open is expected to succeed in each row; the expected code concerns the second, tried
// while the first is still held.
struct ShareCase {
    const char* what;
    Open first;
    Open second;
    DWORD expected;  // ERROR_SUCCESS or ERROR_SHARING_VIOLATION for the second open
};

constexpr DWORD kRead = GENERIC_READ;
constexpr DWORD kWrite = GENERIC_WRITE;
constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kShareRead = FILE_SHARE_READ;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Two opens coexist when each one's access is covered by the other's share mode. In the fifth row
// the second open shares everything, yet it asks to write and the first shares reading alone, so
// it is refused. In the seventh the reader's access suits the writer, but the reader does not
// share the writing that is already going on.
const ShareCase kShareCases[] = {
    {"a second writer is refused", {kReadWrite, 0}, {kReadWrite, 0}, ERROR_SHARING_VIOLATION},
    {"an exclusive writer refuses readers", {kReadWrite, 0}, {kRead, kShareRead}, ERROR_SHARING_VIOLATION},
    {"readers share", {kRead, kShareRead}, {kRead, kShareRead}, ERROR_SUCCESS},
    {"a reader blocks a writer", {kRead, kShareRead}, {kReadWrite, 0}, ERROR_SHARING_VIOLATION},
    {"a reader refuses a writer even when it shares", {kRead, kShareRead}, {kReadWrite, kShareAll},
     ERROR_SHARING_VIOLATION},
    {"a writer that shares reading admits a reader that shares writing", {kWrite, kShareRead}, {kRead, kShareAll},
     ERROR_SUCCESS},
    {"a reader that denies writing is refused by a writer", {kWrite, kShareRead}, {kRead, kShareRead},
     ERROR_SHARING_VIOLATION},
    {"opens that share everything coexist", {kReadWrite, kShareAll}, {kReadWrite, kShareAll}, ERROR_SUCCESS},
};

HANDLE OpenExisting(const std::wstring& path, Open open) {
    return CreateFileW(path.c_str(), open.access, open.share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The error of an open: ERROR_SUCCESS when it succeeded (and is closed again).
DWORD TryOpen(const std::wstring& path, Open open) {
    HANDLE file = OpenExisting(path, open);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(file);
    return ERROR_SUCCESS;
}

// Runs the first open in a child process and the second here while the child
// holds its file open; pipes order the two without any sleep.
DWORD TryOpenWhileOtherProcessHolds(const std::wstring& path, Open first, Open second) {
    // The child reports on the first pipe whether its open succeeded, and waits on the second
    // until the parent has made its attempt. Both must exist before the fork so that the two
    // processes inherit the same ends.
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0)
        return ERROR_GEN_FAILURE;
    pid_t child = ::fork();
    // The child keeps its handle until it exits, which is what ends its hold on the file. Leaving
    // through _exit keeps it from running the test program's exit handlers a second time.
    if (child == 0) {
        HANDLE file = OpenExisting(path, first);
        char byte = file == INVALID_HANDLE_VALUE ? 'x' : 'o';
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);
    }
    char state = 0;
    (void)!::read(ready[0], &state, 1);
    // Unless the child reported 'o', the second open would prove nothing. ERROR_GEN_FAILURE is a
    // code no row expects, so the case then fails visibly.
    DWORD result = state == 'o' ? TryOpen(path, second) : ERROR_GEN_FAILURE;
    (void)!::write(release[1], "g", 1);
    // Waiting for the child's end makes sure its open is gone before the next row uses the same
    // file.
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
    return result;
}

}  // namespace

TEST(FileSharing, SecondOpenInTheSameProcessFollowsTheShareModes) {
    ScratchFolder folder;
    std::wstring path = folder.MakeFile("shared.bin", "data");
    for (const ShareCase& c : kShareCases) {
        HANDLE first = OpenExisting(path, c.first);
        ASSERT_NE(first, INVALID_HANDLE_VALUE) << c.what;
        EXPECT_EQ(TryOpen(path, c.second), c.expected) << c.what;
        CloseHandle(first);
        // The same second open must now succeed in each row, which shows that the refusal came
        // from the first handle and that closing it left no claim behind.
        EXPECT_EQ(TryOpen(path, c.second), ERROR_SUCCESS) << c.what << ": after the first open closed";
    }
}

TEST(FileSharing, SecondOpenInAnotherProcessFollowsTheShareModes) {
    ScratchFolder folder;
    std::wstring path = folder.MakeFile("shared.bin", "data");
    for (const ShareCase& c : kShareCases)
        EXPECT_EQ(TryOpenWhileOtherProcessHolds(path, c.first, c.second), c.expected) << c.what;
}

TEST(FileSharing, RefusedCreateAlwaysLeavesTheFileUntouched) {
    ScratchFolder folder;
    std::wstring path = folder.MakeFile("trace.bin", "keep me");
    HANDLE reader = OpenExisting(path, {kRead, kShareRead});
    // CREATE_ALWAYS empties an existing file, so the sharing check has to come before the
    // truncation; otherwise a refused open would already have destroyed the text.
    HANDLE writer = CreateFileW(path.c_str(), kReadWrite, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(reader);
    EXPECT_EQ(folder.ReadFile("trace.bin"), "keep me");
}

TEST(FileSharing, DeletingOrRenamingNeedsTheOpenFilesToShareDeletion) {
    ScratchFolder folder;
    std::wstring path = folder.MakeFile("open.bin");
    std::wstring moved = folder / "moved.bin";

    HANDLE holder = OpenExisting(path, {kRead, kShareRead});
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFileExW(path.c_str(), moved.c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(holder);

    // Sharing deletion lets both the rename and the delete go through while the handle is still
    // open. The file is still at its old path because the two attempts above were refused.
    holder = OpenExisting(path, {kRead, kShareRead | FILE_SHARE_DELETE});
    EXPECT_TRUE(MoveFileExW(path.c_str(), moved.c_str(), 0));
    EXPECT_TRUE(DeleteFileW(moved.c_str()));
    CloseHandle(holder);
}

}  // namespace platform_file_sharing_test
