/*
 * Checks how errno values and Win32 codes map to each other, that the last error is kept per
 * thread, how system messages are built, and when debug output reaches standard error. The message
 * tests build on the mapping: the text of a Win32 code is what strerror says for the matching
 * errno, widened from UTF-8 and ended with CR LF. GetLastError is read straight after the call
 * under test, since a later call may replace its value.
 */
#include "platform/win32/errors.h"
#include "platform/win32/windows.h"
#include "platform/win32/utf8.h"
#include "tests/support/CapturedStandardError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace platform_errors_test {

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
        EXPECT_EQ(platform::Win32ErrorFromErrno(c.posixError), c.expected) << "errno " << c.posixError;
}

TEST(Errors, ReverseMappingNamesTheErrnoOfTheFirstMatch) {
    // EACCES, EPERM and EROFS all become ERROR_ACCESS_DENIED, so the way back cannot restore the
    // original errno and settles on EACCES. A code without a counterpart gives 0.
    EXPECT_EQ(platform::ErrnoFromWin32Error(ERROR_ACCESS_DENIED), EACCES);
    EXPECT_EQ(platform::ErrnoFromWin32Error(ERROR_FILE_NOT_FOUND), ENOENT);
    EXPECT_EQ(platform::ErrnoFromWin32Error(ERROR_MORE_DATA), 0);
}

TEST(Errors, LastErrorBelongsToTheCallingThread) {
    SetLastError(ERROR_ACCESS_DENIED);
    // Starts at a value other than the expected one, so that ERROR_SUCCESS must have been stored
    // by the thread. The join makes the read below wait for it.
    DWORD seenByOtherThread = 1;
    std::thread([&] { seenByOtherThread = GetLastError(); }).join();
    EXPECT_EQ(seenByOtherThread, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(Errors, SystemTextsComeFromStrerrorWithTheSystemsLineEnd) {
    constexpr DWORD kFlags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    wchar_t buffer[256];
    DWORD length = FormatMessageW(kFlags, nullptr, ERROR_FILE_NOT_FOUND, 0, buffer, 256, nullptr);
    EXPECT_EQ(std::wstring(buffer, length), platform::Utf8ToWide(std::strerror(ENOENT)) + L"\r\n");

    LPWSTR allocated = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is the address of a pointer that
    // receives the text, hence the cast. The caller owns that memory and releases it with
    // LocalFree, which returns null on success.
    length = FormatMessageW(kFlags | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, ERROR_SHARING_VIOLATION,
                            MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&allocated), 0,
                            nullptr);
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(std::wstring(allocated, length), platform::Utf8ToWide(std::strerror(EBUSY)) + L"\r\n");
    EXPECT_EQ(LocalFree(allocated), nullptr);
}

TEST(Errors, FormatMessageFailsForUnknownErrorsAndShortBuffers) {
    constexpr DWORD kFlags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // Too short for the text of ERROR_ACCESS_DENIED with its line end. ERROR_MORE_DATA fails
    // earlier, for want of any text, and so reports a different error with the same buffer.
    wchar_t buffer[4];
    EXPECT_EQ(FormatMessageW(kFlags, nullptr, ERROR_MORE_DATA, 0, buffer, 4, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
    EXPECT_EQ(FormatMessageW(kFlags, nullptr, ERROR_ACCESS_DENIED, 0, buffer, 4, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(DebugOutput, ReachesStandardErrorOnlyWhenSwitchedOn) {
    ::unsetenv("ORVALEN_DEBUG_OUTPUT");
    CapturedStandardError hidden;
    OutputDebugStringW(L"hidden\n");
    EXPECT_EQ(hidden.Text(), "");

    ::setenv("ORVALEN_DEBUG_OUTPUT", "1", 1);
    CapturedStandardError shown;
    OutputDebugStringW(L"\t00001A2C> gr\u00fc\u00dfe\n");
    // The literal is split because a hex escape takes in every hex digit that follows, and the e
    // would otherwise become part of it.
    OutputDebugStringA("gr\xfc\xdf" "e\n");  // 1252 bytes
    EXPECT_EQ(shown.Text(),
              "\t00001A2C> gr\xc3\xbc\xc3\x9f" "e\n" "gr\xc3\xbc\xc3\x9f" "e\n");
}

}  // namespace platform_errors_test
