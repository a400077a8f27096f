// The floors: a library includes and links only itself and the libraries
// before it in the table of floors, the window-free libraries reach nothing
// of the window system, the code above the storage reaches it only through
// its front, and the architecture page lists the floors. Checked on the
// sources as written and on what the build does.
#include "tools/BuildRecord.h"
#include "tools/LayerCheck.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace layer_check_test {

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

class LayeredTree : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
               ("layer-check-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
    }
    // A failed test leaves its tree and build log behind to look at.
    void TearDown() override {
        if (!HasFailure())
            fs::remove_all(root);
    }
    fs::path root;

    // Two floors: low/ with a window-free base, window helpers, a
    // window-free cache and a library over them all, whose front is File.h,
    // Window.h and Cache.h; top/ with libraries and their program.
    const tools::Layering layering{{{"low/", {"low/base", "low/gui", "low/cache", "low"}},
                                    {"top/", {"top", "top/program"}}},
                                   {"low/base", "low/cache"},
                                   {"z"},
                                   "low/",
                                   {"low/base/File.h", "low/gui/Window.h", "low/cache/Cache.h"}};

    // A tree that keeps the floors: downward, same-library, relative and
    // angle-bracket includes, system headers, tests, a developer tool above
    // everything, and a build that links downward, once inside a generator
    // expression.
    void WriteSoundTree() {
        Write(root / "CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\nproject(Layered CXX)\n"
                                       "include(" ORV_SOURCE_DIR "/cmake/LayerGraph.cmake)\n"
                                       "include_directories(${PROJECT_SOURCE_DIR})\n"
                                       "add_subdirectory(low)\nadd_subdirectory(top)\nadd_subdirectory(tools)\n");
        Write(root / "low/CMakeLists.txt", "add_subdirectory(base)\nadd_subdirectory(gui)\nadd_subdirectory(cache)\n"
                                           "add_library(low_all STATIC All.cpp)\n"
                                           "target_link_libraries(low_all PUBLIC low_cache)\n");
        Write(root / "low/All.cpp", "#include \"low/cache/Cache.h\"\nint All() { return File(); }\n");
        Write(root / "low/base/CMakeLists.txt", "add_library(low_base STATIC File.cpp)\norv_link_probe(low_base)\n");
        Write(root / "low/base/File.h", "#pragma once\n#include <vector>\ninline int File() { return 1; }\n");
        Write(root / "low/base/File.cpp", "#include \"File.h\"\n#include \"low/base/File.h\"\nint Base() { return File(); }\n");
        Write(root / "low/gui/CMakeLists.txt", "add_library(low_gui STATIC Window.cpp)\n"
                                               "target_link_libraries(low_gui PUBLIC low_base)\n"
                                               "add_library(low_hooks STATIC Hooks.cpp)\n");
        Write(root / "low/gui/Hooks.cpp", "int Hooks() { return 4; }\n");
        Write(root / "low/gui/Window.h", "#pragma once\n#include \"low/base/File.h\"\n");
        Write(root / "low/gui/Window.cpp", "#include \"low/gui/Window.h\"\nint Window() { return File(); }\n");
        Write(root / "low/cache/CMakeLists.txt", "add_library(low_cache STATIC Cache.cpp)\n"
                                                 "target_link_libraries(low_cache PUBLIC low_base)\n"
                                                 "orv_link_probe(low_cache)\n");
        Write(root / "low/cache/Cache.h", "#pragma once\n#include \"low/base/File.h\"\n");
        Write(root / "low/cache/Inside.h", "#pragma once\n");
        Write(root / "low/cache/Cache.cpp", "#include \"low/cache/Cache.h\"\n#include \"low/cache/Inside.h\"\n"
                                            "int Cache() { return File(); }\n");
        Write(root / "low/cache/Notes.txt", "#include \"top/Top.h\"\n");  // not a source
        Write(root / "top/CMakeLists.txt",
              "add_library(top STATIC Top.cpp)\nadd_library(top_view STATIC Top.cpp)\n"
              "target_link_libraries(top PUBLIC low_cache low_gui \"$<LINK_LIBRARY:WHOLE_ARCHIVE,low_hooks>\")\n"
              "target_link_libraries(top_view PUBLIC top)\nadd_subdirectory(program)\n");
        Write(root / "top/Top.h", "#pragma once\n#include <low/cache/Cache.h>\n");
        Write(root / "top/Plain.h", "#pragma once\n");
        Write(root / "top/Top.cpp", "#include \"top/Top.h\"\n#include \"low/gui/Window.h\"\nint Top() { return 2; }\n");
        Write(root / "top/Top.rc", "#include \"resource.h\"\n");
        Write(root / "top/resource.h", "#define IDR_MAIN 1\n");
        Write(root / "top/program/CMakeLists.txt", "add_executable(program main.cpp)\n"
                                                   "target_link_libraries(program PRIVATE top)\n");
        Write(root / "top/program/main.cpp", "#include \"top/Top.h\"\nint main() { return 0; }\n");
        Write(root / "top/tests/TopTest.cpp", "#include \"top/program/Main.h\"\n");  // tests sit above all
        Write(root / "tools/CMakeLists.txt", "add_library(tool STATIC Tool.cpp)\n");
        Write(root / "tools/Tool.cpp", "#include \"low/cache/Inside.h\"\nint Tool() { return 3; }\n");
    }

    // Configures and builds the tree with CMake and Ninja; false (with the
    // log beside the tree) when either fails.
    bool Build() {
        const fs::path log = root / "build.log";
        const std::string configure = std::string("'") + ORV_CMAKE + "' -S '" + root.string() + "' -B '" +
                                      (root / "build").string() + "' -G Ninja -DCMAKE_MAKE_PROGRAM='" + ORV_NINJA +
                                      "' -DCMAKE_CXX_COMPILER='" + ORV_CXX_COMPILER + "' > '" + log.string() + "' 2>&1";
        const std::string build = std::string("'") + ORV_CMAKE + "' --build '" + (root / "build").string() +
                                  "' >> '" + log.string() + "' 2>&1";
        return std::system(configure.c_str()) == 0 && std::system(build.c_str()) == 0;
    }
    std::vector<std::string> BuildBreaches() {
        return tools::BuildBreaches(root, root / "build", ORV_NINJA, layering);
    }
};

// One way each to run up a floor, with what the checks report of it.
struct Plant {
    const char* form;
    std::vector<std::pair<const char*, const char*>> writes;  // appended to the tree's files
    std::vector<std::string> written;                         // what the sources as written show
    std::vector<std::string> built;                           // what the build shows
};

const std::vector<Plant>& Plants() {
    static const std::vector<Plant> plants{
        {"an include in angle brackets",
         {{"low/base/Angle.cpp", "#include <top/Plain.h>\n"}, {"low/base/CMakeLists.txt", "target_sources(low_base PRIVATE Angle.cpp)\n"}},
         {"low/base/Angle.cpp: top/Plain.h"},
         {"low/base/Angle.cpp: top/Plain.h"}},
        {"an include through a macro, which only the compiler resolves",
         {{"low/gui/Macro.cpp", "#define ABOVE <top/Plain.h>\n#include ABOVE\n"},
          {"low/gui/CMakeLists.txt", "target_sources(low_gui PRIVATE Macro.cpp)\n"}},
         {},
         {"low/gui/Macro.cpp: top/Plain.h"}},
        {"a link to a developer tool's target",
         {{"low/CMakeLists.txt", "target_link_libraries(low_all PRIVATE tool)\n"}},
         {},
         {"low_all -> tool"}},
        {"a link through a variable",
         {{"low/CMakeLists.txt", "set(above top)\ntarget_link_libraries(low_all PRIVATE ${above})\n"}},
         {},
         {"low_all -> top"}},
        {"a link inside a generator expression",
         {{"low/CMakeLists.txt", "target_link_libraries(low_all PRIVATE \"$<$<BOOL:ON>:top_view>\")\n"}},
         {},
         {"low_all -> top_view"}},
        {"a library in a folder the table does not list, which may then reach any of its floor",
         {{"low/CMakeLists.txt", "add_subdirectory(extra)\n"},
          {"low/extra/CMakeLists.txt", "add_library(low_extra STATIC Extra.cpp)\n"},
          {"low/extra/Extra.cpp", "#include \"low/cache/Inside.h\"\n"}},
         {"low/extra/Extra.cpp: on no floor"},
         {"low/extra: low_extra on no floor"}},
        {"a window-free library that reads and links window helpers below it",
         {{"low/cache/Cache.cpp", "#include \"low/gui/Window.h\"\n"},
          {"low/cache/CMakeLists.txt", "target_link_libraries(low_cache PRIVATE low_gui)\n"}},
         {"low/cache/Cache.cpp: low/gui/Window.h (window-free)"},
         {"low/cache/Cache.cpp: low/gui/Window.h (window-free)", "low_cache -> low_gui (window-free)"}},
        {"a window-free library that links an outside library it may not",
         {{"low/base/CMakeLists.txt", "target_link_libraries(low_base PRIVATE m)\n"}},
         {},
         {"low_base links m (window-free)", "low_cache links m (window-free)"}},
        {"a front header that leads to the insides, seen only in what the compiler read",
         {{"low/cache/Cache.h", "#include \"low/cache/Inside.h\"\n"}},
         {},
         {"top/Top.cpp: low/cache/Inside.h (behind the front)", "top/program/main.cpp: low/cache/Inside.h (behind the front)"}},
    };
    return plants;
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The lines one to a line, so that a failure shows them all.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Every form of running up a floor is reported, each by its own line: the
// check reads what the build does. The sound tree beside the plants adds
// nothing. The sources as written show only some of them.
TEST_F(LayeredTree, EveryPlantedFormFailsTheCheck) {
    WriteSoundTree();
    ASSERT_TRUE(Build()) << "see " << root / "build.log";
    ASSERT_EQ(Lines(BuildBreaches()), "");
    ASSERT_EQ(Lines(tools::WrittenBreaches(root, layering)), "");

    std::vector<std::string> written;
    std::vector<std::string> built;
    for (const Plant& plant : Plants()) {
        for (const auto& [file, text] : plant.writes)
            Write(root / file, text);
        written.insert(written.end(), plant.written.begin(), plant.written.end());
        built.insert(built.end(), plant.built.begin(), plant.built.end());
    }
    ASSERT_TRUE(Build()) << "see " << root / "build.log";
    const std::vector<std::string> found = BuildBreaches();
    for (const Plant& plant : Plants())
        for (const std::string& line : plant.built)
            EXPECT_TRUE(std::count(found.begin(), found.end(), line)) << plant.form << ": " << line;
    EXPECT_EQ(Lines(found), Lines(Sorted(built)));
    EXPECT_EQ(Lines(tools::WrittenBreaches(root, layering)), Lines(Sorted(written)));
}

// Includes as written, in files the build never compiles too: a header, a
// resource script, a file on no floor, a test's file.
TEST_F(LayeredTree, WrittenIncludesAgainstTheTableAreReported) {
    Write(root / "low/base/deep/Reads.h", "// the cache is above\n#include \"low/cache/Cache.h\"\n");
    Write(root / "low/base/Fine.h", "  #  include \"low/base/deep/Reads.h\"\n#include <vector>\n#include \"zlib.h\"\n");
    Write(root / "low/Flat.h", "#include \"low/base/Fine.h\"\n");
    Write(root / "top/Top.rc", "#include \"resource.h\"\n#include \"top/tests/Fixture.h\"\n");
    Write(root / "top/resource.h", "#define IDR_MAIN 1\n");
    Write(root / "top/tests/Fixture.h", "");
    Write(root / "top/View.h", "#include <low/cache/Inside.h>\n");
    Write(root / "low/cache/Inside.h", "");
    EXPECT_EQ(tools::WrittenBreaches(root, layering),
              (std::vector<std::string>{"low/base/deep/Reads.h: low/cache/Cache.h", "top/Top.rc: top/tests/Fixture.h",
                                        "top/View.h: low/cache/Inside.h (behind the front)"}));
    Write(root / "low/extra/CMakeLists.txt", "");
    Write(root / "low/extra/Extra.h", "");
    const std::vector<std::string> found = tools::WrittenBreaches(root, layering);
    EXPECT_TRUE(std::count(found.begin(), found.end(), "low/extra/Extra.h: on no floor"));
}

TEST_F(LayeredTree, ThePageNamesItsFloorsFromTheBottomUp) {
    Write(root / "architecture.md", "# A\n\n## Layers and folders\n\n| folder | what |\n|---|---|\n"
                                    "| `low/` | The bottom. |\n| `a/`, `b/` | Two. |\n| `top/` | The top. |\n\n"
                                    "## Threads\n\n| `not/` | a floor |\n");
    EXPECT_EQ(tools::PageFloorNames(root / "architecture.md"), (std::vector<std::string>{"low/", "a/, b/", "top/"}));
}

// The repository keeps its floors, as written and as built, and the
// architecture page names them.
TEST(ProgramLayering, EveryIncludeAndLinkKeepsTheFloorsThePageNames) {
    const tools::Layering& layering = tools::ProgramLayering();
    std::vector<std::string> names;
    for (const tools::Floor& floor : layering.floors) {
        names.push_back(floor.name);
        for (const std::string& library : floor.libraries)
            EXPECT_TRUE(fs::is_directory(fs::path(ORV_SOURCE_DIR) / library)) << library;
    }
    for (const std::string& header : layering.front)
        EXPECT_TRUE(fs::is_regular_file(fs::path(ORV_SOURCE_DIR) / header)) << header;
    EXPECT_EQ(Lines(tools::WrittenBreaches(ORV_SOURCE_DIR, layering)), "");
    EXPECT_EQ(Lines(tools::BuildBreaches(ORV_SOURCE_DIR, ORV_BINARY_DIR, ORV_NINJA, layering)), "");
    EXPECT_EQ(tools::PageFloorNames(fs::path(ORV_SOURCE_DIR) / "docs/architecture.md"), names);
}

bool Holds(const std::vector<std::string>& names, const std::string& prefix) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) { return name.rfind(prefix, 0) == 0; });
}

// The check sees outside libraries where they are: a program of the storage
// alone links the codecs and no window, Qt or FFmpeg library; one of the
// foundation's window helpers links Qt. And it sees the developer tools,
// which write files block by block, read the container.
TEST(ProgramLayering, TheBuildRecordShowsWhatEachLibraryBrings) {
    std::string error;
    const tools::BuildRecord record = tools::ReadBuildRecord(ORV_SOURCE_DIR, ORV_BINARY_DIR, ORV_NINJA, error);
    ASSERT_EQ(error, "");
    const std::vector<std::string>& storage = record.targets.at("orv_storage_link_probe").outsideLibraries;
    EXPECT_TRUE(Holds(storage, "zstd"));
    for (const char* window : {"Qt", "av", "sw", "X11", "xcb", "GL"})
        EXPECT_FALSE(Holds(storage, window)) << window;
    EXPECT_TRUE(Holds(record.targets.at("orv_foundation_gui_link_probe").outsideLibraries, "Qt6Widgets"));
    EXPECT_TRUE(std::any_of(record.compilations.begin(), record.compilations.end(), [](const tools::Compilation& c) {
        return c.file == "tools/TraceFileWriter.cpp" &&
               std::count(c.reads.begin(), c.reads.end(), "storage/container/BlockFile.h");
    }));
}

}  // namespace

}  // namespace layer_check_test
