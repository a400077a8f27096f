// The platform index: names taken from an inventory, the headers that declare
// them, and the layering check of internal headers.
#include "tools/PlatformIndex.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace platform_index_test {

namespace {

namespace fs = std::filesystem;

// Makes the missing parent folders first, since an ofstream creates none. An existing file is
// replaced, and binary mode keeps the line ends as given.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(PlatformIndex, InventoryNamesComeFromBackticksAndTheItemColumn) {
    // The expected list keeps the order of first appearance and names CFile once, though the last
    // row has it twice. Qualified names such as DM::BlockFile and std::thread stay out, as do the
    // pattern ERROR_* and the words of the Note column, WM_PAINT among them.
    const std::string inventory =
        "# What the program calls\n"
        "Prose with `CreateFileW` and `DM::BlockFile` and Capitalised Words.\n"
        "| Item | Parts | Note |\n"
        "|---|---|---|\n"
        "| GetLastError + ERROR_* codes; ERROR_SUCCESS, CString (wide) | 1.101 | Needs a Table |\n"
        "| MFC `CFile` and std::thread, CFile again | 2.1 | WM_PAINT here is a note |\n";
    EXPECT_EQ(tools::InventoryNames(inventory),
              (std::vector<std::string>{"CreateFileW", "GetLastError", "ERROR_SUCCESS", "CString", "CFile"}));
}

class PlatformTree : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
               ("platform-index-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(PlatformTree, DeclaredNamesAreFoundInThePublicHeadersOnly) {
    // One declaration of each kind: a macro, a constant, a forward struct, a prototype and an
    // inline function. DeleteFileW stands only in a comment and ReadFile is only called in a body,
    // so neither may count.
    Write(root / "platform/win32/file.h",
          "// CreateFileW in a comment does not count: DeleteFileW(\n"
          "#pragma once\n"
          "#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(-1))\n"
          "constexpr DWORD GENERIC_READ = 0x80000000;\n"
          "struct OVERLAPPED;\n"
          "HANDLE CreateFileW(LPCWSTR name, DWORD access);\n"
          "inline BOOL ReadFileAgain(HANDLE h) { return ReadFile(h); }\n");
    // Declared as plainly as the public names, but under an internal folder, so both must stay
    // out.
    Write(root / "platform/user/internal/state.h", "struct Window {};\nvoid Hidden();\n");
    const auto declared = tools::DeclaredNames(root);
    for (const char* name : {"INVALID_HANDLE_VALUE", "GENERIC_READ", "OVERLAPPED", "CreateFileW", "ReadFileAgain"}) {
        // Stops here when a name is absent, because at() below would throw.
        ASSERT_TRUE(declared.count(name)) << name;
        EXPECT_EQ(declared.at(name), "platform/win32/file.h") << name;
    }
    for (const char* name : {"DeleteFileW", "ReadFile", "Window", "Hidden"})
        EXPECT_FALSE(declared.count(name)) << name;

    // Of the two names wanted only CreateFileW is declared, which gives 1 of 2 and one row marked
    // missing.
    const std::string index = tools::IndexMarkdown({{"inventory.md", {"CreateFileW", "DeleteFileW"}}}, declared);
    EXPECT_NE(index.find("1 of 2 names declared"), std::string::npos) << index;
    EXPECT_NE(index.find("| `CreateFileW` | `platform/win32/file.h` |"), std::string::npos) << index;
    EXPECT_NE(index.find("| `DeleteFileW` | missing |"), std::string::npos) << index;
}

TEST_F(PlatformTree, AnAreaThatIncludesAnothersInternalHeaderIsReported) {
    // The area's own internal header passes; only the second include is reported.
    Write(root / "platform/gdi/fill.cpp", "#include \"platform/gdi/internal/raster.h\"\n#include \"platform/user/internal/state.h\"\n");
    // A test folder counts as the area it is named after: tests/user may reach into user, while
    // tests/gdi below may not.
    Write(root / "platform/tests/user/DesktopTest.cpp", "#include \"platform/user/internal/widget.h\"\n");
    Write(root / "platform/tests/gdi/FillTest.cpp", "#include \"platform/user/internal/paint.h\"\n");
    Write(root / "views/Graph.cpp", "#include \"platform/user/internal/state.h\"\n");
    EXPECT_EQ(tools::ForeignInternalIncludes(root),
              (std::vector<std::string>{"platform/gdi/fill.cpp: platform/user/internal/state.h",
                                        "platform/tests/gdi/FillTest.cpp: platform/user/internal/paint.h",
                                        "views/Graph.cpp: platform/user/internal/state.h"}));
}

// The repository keeps the rule: each area's internal headers are its own.
TEST(PlatformLayering, NoAreaIncludesAnothersInternalHeaders) {
    EXPECT_EQ(tools::ForeignInternalIncludes(ORV_SOURCE_DIR), std::vector<std::string>{});
}

}  // namespace

}  // namespace platform_index_test
