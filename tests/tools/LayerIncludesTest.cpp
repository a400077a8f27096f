// The layer check: a file of a layer may include its own layer and the ones
// below, nothing above and nothing else under the layers' parent folder.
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
};

TEST_F(LayeredTree, OnlyIncludesOfHigherOrUnlistedFoldersAreReported) {
    // Downward and same-layer includes, and headers outside the parent, pass.
    Write(root / "storage/low/File.h", "#include \"storage/low/Other.h\"\n#include \"platform/win32/windows.h\"\n");
    Write(root / "storage/mid/Cache.cpp",
          "#include <vector>\n#include \"storage/low/File.h\"\n  #  include \"storage/mid/Cache.h\"\n");
    Write(root / "storage/top/Repair.cpp", "#include \"storage/low/File.h\"\n#include \"storage/mid/Cache.h\"\n");
    // Upward, into a folder beside the layers, and into a file left flat.
    Write(root / "storage/low/Reads.cpp",
          "// the cache is above\n#include \"storage/low/File.h\"\n#include \"storage/mid/Cache.h\"\n");
    Write(root / "storage/low/deep/Codec.h", "#include \"storage/top/Repair.h\"\n");
    Write(root / "storage/mid/Hold.h", "#include \"storage/dialog/Dlg.h\"\n#include \"storage/Flat.h\"\n");
    Write(root / "storage/dialog/Dlg.cpp", "#include \"storage/top/Repair.h\"\n");  // above them all
    Write(root / "storage/mid/Notes.txt", "#include \"storage/top/Repair.h\"\n");   // not a source
    EXPECT_EQ(tools::UpwardIncludes(root, {"storage/low", "storage/mid", "storage/top"}),
              (std::vector<std::string>{"storage/low/Reads.cpp: storage/mid/Cache.h",
                                        "storage/low/deep/Codec.h: storage/top/Repair.h",
                                        "storage/mid/Hold.h: storage/Flat.h",
                                        "storage/mid/Hold.h: storage/dialog/Dlg.h"}));
}

TEST_F(LayeredTree, IncludesUnderForbiddenFoldersAreReported) {
    Write(root / "storage/low/File.cpp", "#include \"platform/win32/file.h\"\n#include \"platform/user/winuser.h\"\n");
    Write(root / "storage/low/deep/Codec.h", "#include \"controls/CProperty.h\"\n#include \"controlsx/Other.h\"\n");
    Write(root / "storage/dialog/Dlg.cpp", "#include \"controls/CGuiFontDialog.h\"\n");  // not among the folders
    EXPECT_EQ(tools::ForbiddenIncludes(root, {"storage/low"}, {"platform/user", "controls"}),
              (std::vector<std::string>{"storage/low/File.cpp: platform/user/winuser.h",
                                        "storage/low/deep/Codec.h: controls/CProperty.h"}));
}

TEST_F(LayeredTree, IncludesOutsideTheAllowedFoldersAndCirclesOfLibrariesAreReported) {
    Write(root / "app/CMakeLists.txt", "");
    Write(root / "app/services/CMakeLists.txt", "");
    Write(root / "app/tests/CMakeLists.txt", "");  // not a library
    Write(root / "views/CMakeLists.txt", "");
    Write(root / "views/View.cpp", "#include \"app/services/Settings.h\"\n#include \"views/graph/Graph.h\"\n");
    Write(root / "views/graph/Graph.h", "#include \"foundation/Log.h\"\n");
    Write(root / "app/services/Settings.h", "#include \"foundation/Log.h\"\n#include \"app/services/Other.h\"\n");
    Write(root / "app/tests/Test.cpp", "#include \"app/App.h\"\n");
    Write(root / "app/App.cpp", "#include \"views/View.h\"\n#include \"app/services/Settings.h\"\n");
    EXPECT_EQ(tools::IncludesOutside(root, {"app/services"}, {"foundation", "app/services"}), std::vector<std::string>{});
    EXPECT_EQ(tools::LibraryCircles(root, {"foundation", "views", "app"}), std::vector<std::string>{});

    // The services reach up into the views: a circle views -> app/services -> views.
    Write(root / "app/services/Active.cpp", "#include \"views/graph/Graph.h\"\n");
    EXPECT_EQ(tools::IncludesOutside(root, {"app/services"}, {"foundation", "app/services"}),
              std::vector<std::string>{"app/services/Active.cpp: views/graph/Graph.h"});
    EXPECT_EQ(tools::LibraryCircles(root, {"foundation", "views", "app"}),
              std::vector<std::string>{"app/services views"});
}

// The repository keeps the rule: the container includes neither the cache nor
// the trace nor the repair engine nor its dialog, and so on up; below the
// dialog the storage includes no windows, controls or data types.
TEST(StorageLayering, NoLayerIncludesAHigherOneAndOnlyTheDialogHasWindows) {
    const std::vector<std::string>& layers = tools::StorageLayers();
    for (const std::string& layer : layers)
        ASSERT_TRUE(fs::is_directory(fs::path(ORV_SOURCE_DIR) / layer)) << layer;
    EXPECT_EQ(tools::UpwardIncludes(ORV_SOURCE_DIR, layers), std::vector<std::string>{});
    const std::vector<std::string> belowTheDialog(layers.begin(), layers.end() - 1);
    EXPECT_EQ(tools::ForbiddenIncludes(ORV_SOURCE_DIR, belowTheDialog, tools::WindowFolders()),
              std::vector<std::string>{});
    // The check sees the dialog's windows.
    EXPECT_NE(tools::ForbiddenIncludes(ORV_SOURCE_DIR, {layers.back()}, tools::WindowFolders()),
              std::vector<std::string>{});
}

// The code above the storage includes only the storage's front; the check sees
// the developer tools, which write files block by block, reach past it.
TEST(StorageLayering, TheCodeAboveIncludesOnlyTheFront) {
    for (const std::string& folder : tools::StorageFront())
        ASSERT_TRUE(fs::is_directory(fs::path(ORV_SOURCE_DIR) / folder)) << folder;
    EXPECT_EQ(tools::ForbiddenIncludes(ORV_SOURCE_DIR, tools::AboveTheStorage(), tools::StorageInsides()),
              std::vector<std::string>{});
    EXPECT_NE(tools::ForbiddenIncludes(ORV_SOURCE_DIR, {"tools"}, tools::StorageInsides()), std::vector<std::string>{});
}

// The services libraries include nothing of the document or above, and no
// library reaches itself back through the includes of others.
TEST(ProgramLayering, ServicesIncludeOnlyBelowTheDocumentAndLibrariesDrawNoCircle) {
    for (const std::string& folder : tools::ServiceFolders())
        ASSERT_TRUE(fs::is_directory(fs::path(ORV_SOURCE_DIR) / folder)) << folder;
    EXPECT_EQ(tools::IncludesOutside(ORV_SOURCE_DIR, tools::ServiceFolders(), tools::ServiceIncludes()),
              std::vector<std::string>{});
    EXPECT_EQ(tools::LibraryCircles(ORV_SOURCE_DIR, tools::ProgramFolders()), std::vector<std::string>{});
}

}  // namespace

}  // namespace layer_includes_test
