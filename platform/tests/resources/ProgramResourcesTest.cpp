// The program's own resources, linked into it, and its language resource
// module beside it: strings, version and module handles as the program sees them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/resource.h"
#include "platform/win32/version.h"
#include "resources/resource.h"

namespace platform_program_resources_test {

namespace {

// LoadStringW returns the number of characters without the terminator, and 0 for a missing string,
// so building the result from that length gives an empty text for an unknown id. Texts longer than
// 511 characters would be cut.
std::wstring LoadText(HMODULE module, UINT id) {
    wchar_t buffer[512];
    int length = LoadStringW(module, id, buffer, 512);
    return std::wstring(buffer, static_cast<std::size_t>(length));
}

TEST(ProgramResources, StringsOfTheProgramAreLinkedIn) {
    // A null module stands for the program itself, so it must reach the same resources as the
    // handle used in the next check.
    EXPECT_EQ(LoadText(nullptr, IDS_TRACE_FILE_EXTENSION), L"ovtrace");
    EXPECT_EQ(LoadText(GetModuleHandleW(nullptr), IDS_DATA_TYPE_WITH_BITS), L"%s (%u bit)");
    EXPECT_EQ(LoadText(nullptr, IDS_FILE_ACCESS_ERROR), L"An error occured while accessing \"%1\".\n\n%2");
    EXPECT_EQ(LoadText(nullptr, IDS_TIME_LAYOUT_LETTERS), L"YMDHhmsm\u00b5n");
    EXPECT_EQ(LoadText(nullptr, IDS_MARKER_NONE), L"No marker");
    EXPECT_EQ(LoadText(nullptr, 65500), L"");  // no string has this id
}

TEST(ProgramResources, TheProgramIsFoundByItsFileName) {
    // The link leads to the path of the running executable, which makes the test independent of
    // the working directory and of the name the program was started with.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    HMODULE program = GetModuleHandleW(nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(GetModuleHandleW(self.wstring().c_str()), program);
    EXPECT_EQ(GetModuleHandleW(self.filename().wstring().c_str()), program);
    EXPECT_EQ(GetModuleHandleW(L"no-such-module"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    // Loading the program's own file as data must hand back the handle the program already has,
    // not a second mapping with a handle of its own.
    EXPECT_EQ(LoadLibraryExW(self.wstring().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), program);
    EXPECT_TRUE(FreeLibrary(program));  // does nothing to the program
    EXPECT_EQ(LoadText(program, IDS_YES), L"Yes");
}

// The build puts the program's English language module beside it, where the
// program looks for it: its own path with ".en".
TEST(ProgramResources, TheLanguageModuleBesideTheProgramHoldsTheSameResources) {
    const std::wstring path = std::filesystem::read_symlink("/proc/self/exe").wstring() + L".en";
    HMODULE language = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(language, nullptr) << "error " << GetLastError();
    // A handle of its own proves that the loop below compares two modules and not the program with
    // itself.
    EXPECT_NE(language, GetModuleHandleW(nullptr));
    for (UINT id : {IDS_TRACE_FILE_EXTENSION, IDS_TIME_FORMAT_PATTERNS, IDS_REPAIR_WRITE_FAILED, IDS_NUMBER_SYSTEMS})
        EXPECT_EQ(LoadText(language, id), LoadText(nullptr, id)) << id;
    EXPECT_NE(FindResourceW(language, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION), nullptr);
    EXPECT_TRUE(FreeLibrary(language));
}

TEST(ProgramResources, TheProgramsVersionNamesItsLanguageAndProductVersion) {
    // wstring() returns by value; binding the temporary to a const reference keeps it alive to the
    // end of the test, so the c_str() pointers below stay valid.
    const std::wstring& self = std::filesystem::read_symlink("/proc/self/exe").wstring();
    const DWORD size = GetFileVersionInfoSizeW(self.c_str(), nullptr);
    ASSERT_GT(size, 0u) << "error " << GetLastError();
    // VerQueryValueW hands out pointers into this block, so it must outlive fixed, translation and
    // product.
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(self.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<LPVOID*>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
    // The major number sits in the high word and the minor in the low one: 2.3 would be
    // 0x00020003. In the second half the patch number takes the high word and the low word is 0.
    EXPECT_EQ(fixed->dwFileVersionMS, (ORV_TEST_VERSION_MAJOR << 16u) | ORV_TEST_VERSION_MINOR);
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(ORV_TEST_VERSION_PATCH) << 16u);
    EXPECT_EQ(fixed->dwFileType, VFT_APP);

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translation),
                               &length));
    ASSERT_GE(length, 4u);
    // Language 0x0409 and code page 1200, which is 0x04B0, together spell the key "040904b0" used
    // for the product name below.
    EXPECT_EQ(translation[0], MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));  // the ".en" module
    EXPECT_EQ(translation[1], 1200);

    wchar_t* product = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904b0\\ProductName",
                               reinterpret_cast<LPVOID*>(&product), &length));
    EXPECT_EQ(std::wstring(product),
              L"Orvalen viewer " + std::to_wstring(ORV_TEST_VERSION_MAJOR) + L"." +
                  std::to_wstring(ORV_TEST_VERSION_MINOR));
}

TEST(ProgramResources, FilesWithoutVersionsReportWhy) {
    struct Case {
        const char* file;
        DWORD error;
    };
    const std::filesystem::path text = std::filesystem::temp_directory_path() / "orvalen-plain.txt";
    std::FILE* f = std::fopen(text.c_str(), "w");
    std::fputs("plain", f);
    std::fclose(f);
    // The first file does not exist and the second exists but holds no resources, so the two
    // errors must differ. The entry borrows the characters of text, which therefore has to outlive
    // the array.
    const Case cases[] = {{"/no/such/file", ERROR_FILE_NOT_FOUND}, {text.c_str(), ERROR_RESOURCE_TYPE_NOT_FOUND}};
    for (const Case& c : cases) {
        std::wstring path = std::filesystem::path(c.file).wstring();
        // Starts away from zero so that the check below shows the handle being cleared on failure
        // too.
        DWORD handle = 7;
        EXPECT_EQ(GetFileVersionInfoSizeW(path.c_str(), &handle), 0u) << c.file;
        EXPECT_EQ(GetLastError(), c.error) << c.file;
        EXPECT_EQ(handle, 0u);
    }
    std::filesystem::remove(text);
}

}  // namespace

}  // namespace platform_program_resources_test
