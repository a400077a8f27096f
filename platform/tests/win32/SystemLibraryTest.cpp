// The system libraries of the layer: loaded by name, their functions looked
// up at run time, as code does for functions that older systems lack.
#include "platform/win32/windows.h"

#include <gtest/gtest.h>

namespace platform_system_library_test {

// The name is matched without regard to case, and the .dll ending may be left out, so each
// spelling gives the same handle.
TEST(SystemLibrary, Kernel32IsFoundByAnySpellingOfItsName) {
    HMODULE kernel32 = LoadLibraryW(L"kernel32.dll");
    ASSERT_NE(kernel32, nullptr);
    EXPECT_EQ(LoadLibraryW(L"KERNEL32.DLL"), kernel32);
    EXPECT_EQ(LoadLibraryW(L"Kernel32"), kernel32);
    // Three loads are matched by three frees. A module that went away at its last reference would
    // be gone here, yet the lookup that follows still has to succeed.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(FreeLibrary(kernel32));
    EXPECT_NE(GetProcAddress(kernel32, "GetSystemTimePreciseAsFileTime"), nullptr);  // never unloaded
}

TEST(SystemLibrary, PreciseSystemTimeIsLookedUpAndReadsTheSystemTime) {
    HMODULE kernel32 = LoadLibraryW(L"kernel32.dll");
    using PreciseTime = void (*)(LPFILETIME);
    // GetProcAddress returns a generic function pointer, so the cast has to name the real
    // signature.
    auto precise = reinterpret_cast<PreciseTime>(GetProcAddress(kernel32, "GetSystemTimePreciseAsFileTime"));
    ASSERT_NE(precise, nullptr);
    FILETIME before{};
    FILETIME read{};
    FILETIME after{};
    // The precise reading is taken between two ordinary ones, so both comparisons depend on this
    // order of calls.
    GetSystemTimeAsFileTime(&before);
    precise(&read);
    GetSystemTimeAsFileTime(&after);
    EXPECT_LE(platform::FileTimeTicks(before), platform::FileTimeTicks(read));
    EXPECT_LE(platform::FileTimeTicks(read), platform::FileTimeTicks(after));
    FreeLibrary(kernel32);
}

TEST(SystemLibrary, MissingLibrariesAndFunctionsFailWithTheirErrors) {
    HMODULE kernel32 = LoadLibraryW(L"kernel32.dll");
    // Each failed call is followed at once by its error check, as a later call may replace the
    // thread's last error.
    EXPECT_EQ(GetProcAddress(kernel32, "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // An export number travels as a small integer in place of the name pointer, so it must not be
    // read as a string.
    EXPECT_EQ(GetProcAddress(kernel32, reinterpret_cast<LPCSTR>(ULONG_PTR{1})), nullptr);  // no exports by number
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(GetProcAddress(nullptr, "GetSystemTimePreciseAsFileTime"), nullptr);  // the program exports nothing
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    int notAModule = 0;
    // The address of a local is neither null nor a loaded module, which gives a different error
    // from the null handle above.
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(&notAModule), "GetSystemTimePreciseAsFileTime"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    EXPECT_EQ(LoadLibraryW(L"kernel33.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace platform_system_library_test
