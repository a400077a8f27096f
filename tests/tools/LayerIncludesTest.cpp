// The floors: a library includes and links only itself and the libraries
// before it in the table of floors; the storage has no windows and the code
// above it includes only its front; the architecture page lists the floors.
#include "tools/LayerIncludes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace layer_includes_test {

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class LayeredTree : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
               ("layer-includes-" + std::to_string(::getpid()));
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;

    // Two floors: low/ with two libraries, top/ with one and its program.
    const std::vector<tools::Floor> floors{{"low/", {"low/base", "low/cache"}}, {"top/", {"top", "top/program"}}};

    // A tree that keeps the floors: downward, same-library and relative
    // includes, system headers, tests, and a build that links downward.
    void WriteSoundTree() {
        Write(root / "low/base/File.h", "#include \"low/base/Other.h\"\n#include <vector>\n#include \"zlib.h\"\n");
        Write(root / "low/cache/Cache.cpp", "  #  include \"low/base/File.h\"\n#include \"low/cache/Cache.h\"\n");
        Write(root / "low/cache/deep/Codec.h", "#include \"low/base/File.h\"\n");
        Write(root / "top/Top.rc", "#include \"resource.h\"\n");
        Write(root / "top/resource.h", "#define IDR_MAIN 1\n");
        Write(root / "top/program/main.cpp", "#include \"top/Top.h\"\n#include \"low/cache/Cache.h\"\n");
        Write(root / "top/tests/TopTest.cpp", "#include \"top/program/Main.h\"\n");  // tests sit above all
        Write(root / "low/cache/Notes.txt", "#include \"top/Top.h\"\n");           // not a source
        Write(root / "low/base/CMakeLists.txt",
              "# links nothing of ours: target_link_libraries(orv_base PUBLIC orv_top)\n"
              "orv_folder_library(orv_base DEPS ZLIB::ZLIB Threads::Threads PCH <top/Top.h>)\n");
        Write(root / "low/cache/CMakeLists.txt", "orv_folder_library(orv_cache DEPS orv_base\n  PRIVATE_DEPS Qt6::Core)\n");
        Write(root / "top/CMakeLists.txt",
              "add_subdirectory(program)\norv_folder_library(orv_top DEPS orv_cache)\n"
              "target_link_libraries(orv_top INTERFACE \"$<LINK_LIBRARY:WHOLE_ARCHIVE,orv_base>\")\n");
        Write(root / "top/program/CMakeLists.txt", "add_executable(orvalen main.cpp)\n"
                                                   "target_link_libraries(orvalen PRIVATE orv_top)\n");
        Write(root / "top/tests/CMakeLists.txt", "add_executable(top_tests T.cpp)\n"
                                                 "target_link_libraries(orv_base PRIVATE top_tests)\n");
    }
};

TEST_F(LayeredTree, ASoundTreeHasNoBreach) {
    WriteSoundTree();
    EXPECT_EQ(tools::FloorBreaches(root, floors), std::vector<std::string>{});
}

// One planted include upward and one planted link upward are both reported,
// beside a file no library holds and an include of a test's file.
TEST_F(LayeredTree, IncludesAndLinksAgainstTheTableAreReported) {
    WriteSoundTree();
    Write(root / "low/base/deep/Reads.cpp", "// the cache is above\n#include \"low/cache/Cache.h\"\n");
    Write(root / "low/cache/CMakeLists.txt", "orv_folder_library(orv_cache DEPS orv_base\n"
                                             "  PRIVATE_DEPS \"$<LINK_LIBRARY:WHOLE_ARCHIVE,orv_top>\")\n");
    Write(root / "low/Flat.h", "#include \"low/base/File.h\"\n");
    Write(root / "top/Top.cpp", "#include \"top/tests/Fixture.h\"\n");
    Write(root / "top/tests/Fixture.h", "");
    EXPECT_EQ(tools::FloorBreaches(root, floors),
              (std::vector<std::string>{"low/Flat.h: on no floor",
                                        "low/base/deep/Reads.cpp: low/cache/Cache.h",
                                        "low/cache/CMakeLists.txt: orv_cache -> orv_top",
                                        "top/Top.cpp: top/tests/Fixture.h"}));
}

TEST_F(LayeredTree, IncludesUnderForbiddenFoldersAreReported) {
    Write(root / "storage/low/File.cpp", "#include \"platform/win32/file.h\"\n#include \"platform/user/winuser.h\"\n");
    Write(root / "storage/low/deep/Codec.h", "#include \"controls/CProperty.h\"\n#include \"controlsx/Other.h\"\n");
    Write(root / "storage/dialog/Dlg.cpp", "#include \"controls/CGuiFontDialog.h\"\n");  // not among the folders
    EXPECT_EQ(tools::ForbiddenIncludes(root, {"storage/low"}, {"platform/user", "controls"}),
              (std::vector<std::string>{"storage/low/File.cpp: platform/user/winuser.h",
                                        "storage/low/deep/Codec.h: controls/CProperty.h"}));
}

// A header of the insides is reported however deep behind the front it lies;
// the allowed entry of the insides and what it includes pass.
TEST_F(LayeredTree, InsidesReachedThroughTheFrontAreReported) {
    Write(root / "store/front/Trace.h", "#include \"store/front/Signal.h\"\n#include <vector>\n");
    Write(root / "store/front/Signal.h", "#include \"store/front/Trace.h\"\n#include \"store/cache/Cache.h\"\n");
    Write(root / "store/cache/Cache.h", "#include \"store/cache/Block.h\"\n");
    Write(root / "store/cache/Block.h", "");
    Write(root / "store/repair/Entry.h", "#include \"store/front/Clean.h\"\n");
    Write(root / "store/front/Clean.h", "");
    Write(root / "doc/Doc.cpp", "#include \"store/front/Trace.h\"\n");
    Write(root / "doc/Repair.cpp", "#include \"store/repair/Entry.h\"\n#include \"store/missing/Gone.h\"\n");
    EXPECT_EQ(tools::ReachableHeaders(root, {"doc"}, {"store/cache", "store/repair"}, {"store/repair/Entry.h"}),
              (std::vector<std::string>{"doc/Doc.cpp: store/cache/Block.h", "doc/Doc.cpp: store/cache/Cache.h"}));
}

TEST_F(LayeredTree, ThePageNamesItsFloorsFromTheBottomUp) {
    Write(root / "architecture.md", "# A\n\n## Layers and folders\n\n| folder | what |\n|---|---|\n"
                                    "| `low/` | The bottom. |\n| `a/`, `b/` | Two. |\n| `top/` | The top. |\n\n"
                                    "## Threads\n\n| `not/` | a floor |\n");
    EXPECT_EQ(tools::PageFloorNames(root / "architecture.md"), (std::vector<std::string>{"low/", "a/, b/", "top/"}));
}

// The repository keeps its floors, and the architecture page names them.
TEST(ProgramLayering, EveryIncludeAndLinkKeepsTheFloorsThePageNames) {
    std::vector<std::string> names;
    for (const tools::Floor& floor : tools::Floors()) {
        names.push_back(floor.name);
        for (const std::string& library : floor.libraries)
            EXPECT_TRUE(fs::is_directory(fs::path(ORV_SOURCE_DIR) / library)) << library;
    }
    EXPECT_EQ(tools::FloorBreaches(ORV_SOURCE_DIR, tools::Floors()), std::vector<std::string>{});
    EXPECT_EQ(tools::PageFloorNames(fs::path(ORV_SOURCE_DIR) / "docs/architecture.md"), names);
}

// The storage includes no windows, controls or data types.
TEST(StorageLayering, TheStorageHasNoWindows) {
    EXPECT_EQ(tools::ForbiddenIncludes(ORV_SOURCE_DIR, {"storage"}, tools::WindowFolders()),
              std::vector<std::string>{});
}

// The code above the storage reaches none of its insides through the front,
// however many headers lie between; the check sees the developer tools, which
// write files block by block, reach past it.
TEST(StorageLayering, NoInsideOfTheStorageIsReachableFromAbove) {
    for (const std::string& header : tools::FrontAmongTheInsides())
        ASSERT_TRUE(fs::is_regular_file(fs::path(ORV_SOURCE_DIR) / header)) << header;
    EXPECT_EQ(tools::ReachableHeaders(ORV_SOURCE_DIR, tools::AboveTheStorage(), tools::StorageInsides(),
                                      tools::FrontAmongTheInsides()),
              std::vector<std::string>{});
    EXPECT_NE(tools::ReachableHeaders(ORV_SOURCE_DIR, {"tools"}, tools::StorageInsides(), {}),
              std::vector<std::string>{});
}

}  // namespace

}  // namespace layer_includes_test
