#include "platform/win32/errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

TEST(Errors, ErrnoMapsToTheWin32CodesTheFileLayerExpects) {
    struct Case {
        int posixError;
        DWORD expected;
    };
    const Case cases[] = {
        {0, ERROR_SUCCESS},
        {ENOENT, ERROR_FILE_NOT_FOUND},
        {ENOTDIR, ERROR_PATH_NOT_FOUND},
        {EACCES, ERROR_ACCESS_DENIED},
        {EPERM, ERROR_ACCESS_DENIED},
        {EROFS, ERROR_ACCESS_DENIED},
        {ENOSPC, ERROR_DISK_FULL},
        {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
        {EEXIST, ERROR_FILE_EXISTS},
        {EBADF, ERROR_INVALID_HANDLE},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
        {EHOSTUNREACH, ERROR_GEN_FAILURE},  // no closer match
    };
    for (const Case& c : cases)
        EXPECT_EQ(Win32ErrorFromErrno(c.posixError), c.expected) << "errno " << c.posixError;
}

TEST(Errors, ReverseMappingNamesTheErrnoOfTheFirstMatch) {
    EXPECT_EQ(ErrnoFromWin32Error(ERROR_ACCESS_DENIED), EACCES);
    EXPECT_EQ(ErrnoFromWin32Error(ERROR_FILE_NOT_FOUND), ENOENT);
    EXPECT_EQ(ErrnoFromWin32Error(ERROR_MORE_DATA), 0);
}

TEST(Errors, LastErrorBelongsToTheCallingThread) {
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD seenByOtherThread = 1;
    std::thread([&] { seenByOtherThread = GetLastError(); }).join();
    EXPECT_EQ(seenByOtherThread, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}
