// Shared objects loaded as code by their path: one handle per file with a
// count of references, exports looked up by name, unloading at the last
// reference, and the module a code address belongs to.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/tests/win32/ScratchFolder.h"
#include "platform/win32/codefile.h"
#include "platform/win32/utf8.h"
#include "platform/win32/windows.h"

#include <gtest/gtest.h>

namespace platform_code_module_test {

namespace {

using OwnModule = HMODULE (*)(DWORD flags);
using Value = int* (*)();

// A copy of the test library in a scratch folder, and the log in which it
// notes each load and unload.
class CodeModule : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(ORV_TEST_CODE_MODULE, folder.Path() / "code.so");
        path = folder / "code.so";
        ::setenv("ORVALEN_TEST_CODE_MODULE_LOG", (folder.Path() / "events.txt").c_str(), 1);
    }
    void TearDown() override { ::unsetenv("ORVALEN_TEST_CODE_MODULE_LOG"); }

    std::string Events() const { return folder.ReadFile("events.txt"); }

    ScratchFolder folder;
    std::wstring path;
};

HMODULE ModuleAt(const void* address, DWORD flags = GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(flags | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, static_cast<LPCWSTR>(address), &module))
        return nullptr;
    return module;
}

TEST_F(CodeModule, OneHandlePerFileUnloadedAtTheLastReference) {
    HMODULE module = LoadLibraryW(path.c_str());
    ASSERT_NE(module, nullptr);
    // Another spelling of the same file counts a reference on the same handle.
    EXPECT_EQ(LoadLibraryW((folder / "." + L"/code.so").c_str()), module);
    EXPECT_EQ(Events(), "load\n");

    auto value = reinterpret_cast<Value>(GetProcAddress(module, "OrvTestValue"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value(), 42);
    EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

    // Its file name is the path it was first loaded from.
    wchar_t file[4096] = {};
    EXPECT_EQ(GetModuleFileNameW(module, file, 4096), path.size());
    EXPECT_EQ(std::wstring(file), path);

    const int* data = value();
    EXPECT_EQ(ModuleAt(data), module);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(ModuleAt(data), module);  // one reference left
    EXPECT_EQ(Events(), "load\n");
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(Events(), "load\nunload\n");
    EXPECT_EQ(ModuleAt(data), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetModuleFileNameW(module, file, 4096), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

// The library finds its own handle, as it fills in its description; asking
// without UNCHANGED_REFCOUNT holds a reference, PIN keeps it for good.
TEST_F(CodeModule, LibraryFindsItsOwnHandleFromAnAddress) {
    HMODULE module = LoadLibraryW(path.c_str());
    ASSERT_NE(module, nullptr);
    auto own = reinterpret_cast<OwnModule>(GetProcAddress(module, "OrvTestOwnModule"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT), module);
    EXPECT_EQ(own(0), module);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(Events(), "load\n");  // the lookup's reference holds it
    EXPECT_EQ(own(GET_MODULE_HANDLE_EX_FLAG_PIN), module);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(Events(), "load\n");  // pinned
    EXPECT_EQ(own(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT), module);
}

TEST(CodeModuleAddress, ProgramAddressesGiveTheProgramOthersNothing) {
    static int programData = 0;
    EXPECT_EQ(ModuleAt(&programData), GetModuleHandleW(nullptr));
    int onTheStack = 0;
    EXPECT_EQ(ModuleAt(&onTheStack), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    HMODULE module = reinterpret_cast<HMODULE>(1);
    EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN |
                                        GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                    reinterpret_cast<LPCWSTR>(&programData), &module));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(module, nullptr);
}

// Code is loaded only from a path to a regular file that is a shared object;
// nothing is searched, and a FIFO is never opened.
TEST_F(CodeModule, OnlyAPathToASharedObjectLoadsAsCode) {
    folder.MakeFile("text.so", "not a library\n");
    ASSERT_EQ(::mkfifo((folder.Path() / "fifo.so").c_str(), 0600), 0);
    struct Case {
        std::wstring name;
        DWORD error;
    };
    const Case cases[] = {
        {L"code.so", ERROR_BAD_EXE_FORMAT},  // a bare name is not searched for code
        {folder / "text.so", ERROR_BAD_EXE_FORMAT},
        {folder / "missing.so", ERROR_MOD_NOT_FOUND},
        {folder / "fifo.so", ERROR_MOD_NOT_FOUND},
        {folder / "", ERROR_MOD_NOT_FOUND},  // a folder
    };
    std::filesystem::path start = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryW(c.name.c_str()), nullptr) << platform::WideToUtf8(c.name);
        EXPECT_EQ(GetLastError(), c.error) << platform::WideToUtf8(c.name);
    }
    std::filesystem::current_path(start);
    EXPECT_EQ(Events(), "");
}

// A library is checked and loaded through one opening of its file: what
// loads is the file whose kind, mode and owner were checked, though its path
// names another file by then.
TEST_F(CodeModule, ACheckedFileLoadsAsItWasCheckedWhateverItsPathNamesByThen) {
    std::filesystem::permissions(folder.Path() / "code.so", std::filesystem::perms::owner_all);
    {
        platform::CodeFile file(path);
        ASSERT_EQ(file.Check(), platform::CodeFileCheck::Trusted);
        folder.MakeFile("swapped.so", "not a library\n");
        std::filesystem::rename(folder.Path() / "swapped.so", folder.Path() / "code.so");
        HMODULE module = platform::LoadCheckedCodeFile(file);
        ASSERT_NE(module, nullptr);
        EXPECT_NE(GetProcAddress(module, "OrvTestValue"), nullptr);
        wchar_t name[4096] = {};
        EXPECT_EQ(std::wstring(name, GetModuleFileNameW(module, name, 4096)), path);
        EXPECT_TRUE(FreeLibrary(module));
    }
    EXPECT_EQ(Events(), "load\nunload\n");

    // Files that fail the check load nothing, and a FIFO does not hold the check up.
    std::filesystem::copy_file(ORV_TEST_CODE_MODULE, folder.Path() / "open.so");
    std::filesystem::permissions(folder.Path() / "open.so", std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::add);
    ASSERT_EQ(::mkfifo((folder.Path() / "fifo.so").c_str(), 0600), 0);
    const struct {
        std::wstring path;
        platform::CodeFileCheck check;
    } cases[] = {
        {folder / "open.so", platform::CodeFileCheck::WritableByOthers},
        {folder / "fifo.so", platform::CodeFileCheck::WrongKind},
        {folder / "missing.so", platform::CodeFileCheck::Missing},
        {folder / "", platform::CodeFileCheck::WrongKind},  // the folder
    };
    for (const auto& c : cases) {
        platform::CodeFile file(c.path);
        EXPECT_EQ(file.Check(), c.check) << platform::WideToUtf8(c.path);
        SetLastError(0);
        EXPECT_EQ(platform::LoadCheckedCodeFile(file), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    EXPECT_EQ(Events(), "load\nunload\n");
}

}  // namespace

}  // namespace platform_code_module_test
