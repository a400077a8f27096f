// Plug-in libraries: LoadPlugins registers the containers that the libraries
// of a folder hand out, and the plug-in dialog lists them by file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datatypes/CPluginDialog.h"
#include "datatypes/CPluginInfo.h"
#include "datatypes/CPluginManager.h"
#include "datatypes/CSignalTypePlugin.h"
#include "datatypes/PluginContext.h"
#include "platform/controls/commctrl.h"
#include "platform/user/messagebox.h"
#include "platform/user/winuser.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"
#include "tests/datatypes/TreeItems.h"

namespace plugin_library_test {

namespace {

using tree_test::ItemText;
using tree_test::Next;

namespace fs = std::filesystem;

// A private folder holding a copy of the test plug-in library.
class PluginLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X characters in place, so the pattern has to
        // be a writable string. It is copied to m_folder only once the folder exists.
        std::string pattern = (fs::temp_directory_path() / "orvalen-plugins-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        fs::permissions(m_folder, fs::perms::owner_all);
        const fs::path target = m_folder / "testplugins.orvx";
        // The copy gets a name of its own, and the dialog test expects that name. The texts thus
        // come from the file on disk and not from a name inside the library.
        fs::copy_file(fs::path(ORV_TEST_DLL_MODULE_DIR) / "plugin_container.orvx", target);
        fs::permissions(target, fs::perms::owner_all);
    }
    void TearDown() override {
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail a test that has passed.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    std::wstring Folder() const { return platform::Utf8ToWide(m_folder.string()); }

    fs::path m_folder;
};

// Every item of the tree, depth first, indented by its level.
void Collect(HWND tree, HTREEITEM first, const std::wstring& indent, std::vector<std::wstring>& items) {
    // Siblings are taken by the loop and children by the recursion, which stops at a null first
    // item. Texts are appended and the list is not cleared, so each view needs its own empty list.
    for (HTREEITEM item = first; item; item = Next(tree, item, TVGN_NEXT)) {
        items.push_back(indent + ItemText(tree, item));
        Collect(tree, Next(tree, item, TVGN_CHILD), indent + L"  ", items);
    }
}

TEST_F(PluginLibrary, LoadPluginsRegistersTheLibrariesContainers) {
    CPluginManager manager;
    EXPECT_EQ(manager.LoadPlugins(Folder().c_str(), L"*.orvx"), 1);
    CPluginInfo* info = manager.FindPluginInfo(0x100, 7);
    // A pair that is not registered yields the default info, so that is what a failed search is
    // compared with, not null. Both ids must match: data type 0x100 is known with representation
    // 7, but with 1 the default comes back.
    ASSERT_NE(info, manager.GetDefaultPluginInfo());
    EXPECT_EQ(info->m_dataTypeName, L"TESTTYPE");
    EXPECT_EQ(manager.FindPluginInfo(0x100, 1), manager.GetDefaultPluginInfo());
    PluginContext context;
    std::unique_ptr<CSignalTypePlugin> plugin(info->CreatePlugin(&context));
    EXPECT_EQ(plugin->GetPluginContext(), &context);
    // The object was made by the library's factory, so it is destroyed before the manager is asked
    // to load again.
    plugin.reset();
    // A pattern that matches nothing loads nothing and keeps what is there.
    EXPECT_EQ(manager.LoadPlugins(Folder().c_str(), L"*.none"), 0);
    EXPECT_EQ(manager.FindPluginInfo(0x100, 7)->m_dataTypeName, L"TESTTYPE");
}

TEST_F(PluginLibrary, TheDialogListsALibraryByFile) {
    CPluginManager manager;
    ASSERT_EQ(manager.LoadPlugins(Folder().c_str(), L"*.orvx"), 1);
    std::vector<std::wstring> byFiles, byTypes;
    platform::SetMessageBoxAnswerer([&](const platform::MessageBoxRequest& request) {
        if (!request.dialog)
            return IDCANCEL;
        // Reads the file view first, as the dialog opens with it, then switches by a sent click
        // that is handled before the second reading.
        HWND tree = ::GetDlgItem(request.dialog, IDC_PLUGIN_TREE);
        Collect(tree, Next(tree, nullptr, TVGN_ROOT), L"", byFiles);
        ::SendMessageW(::GetDlgItem(request.dialog, IDC_PLUGIN_BY_DATA_TYPES), BM_CLICK, 0, 0);
        Collect(tree, Next(tree, nullptr, TVGN_ROOT), L"", byTypes);
        return IDOK;
    });
    CPluginDialog dialog(nullptr, &manager);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    platform::SetMessageBoxAnswerer(nullptr);
    // The plug-in stands on the third level here, below the library and its Plugins item, and on
    // the second in the data type view. Both views show ids as eight hexadecimal digits, and each
    // names the half of the pair that the other has as its top item.
    EXPECT_EQ(byFiles, (std::vector<std::wstring>{
                           L"testplugins.orvx",
                           L"  Name: ",
                           L"  Developer: ",
                           L"  Version: 0.0.0.0",
                           L"  Plugins",
                           L"    Test representation (0x00000007) for data type TESTTYPE (0x00000100)",
                       }));
    EXPECT_EQ(byTypes, (std::vector<std::wstring>{
                           L"data type TESTTYPE (0x00000100)",
                           L"  Test representation (0x00000007) in testplugins.orvx",
                       }));
}

// A library whose plug-ins fail: one factory makes nothing, one index's
// callback throws. Loading registers what it can and throws nothing; the
// type whose info threw stays unknown, and the dialog lists the rest.
TEST_F(PluginLibrary, ALibraryWhosePluginsFailIsLoadedWithoutThem) {
    // Placed beside testplugins.orvx, which offers data type 0x100 as well. The narrower pattern
    // below loads this file alone, so what is found comes from it.
    const fs::path target = m_folder / "faultyplugins.orvx";
    fs::copy_file(fs::path(ORV_TEST_DLL_MODULE_DIR) / "plugin_container_faulty.orvx", target);
    fs::permissions(target, fs::perms::owner_all);
    CPluginManager manager;
    EXPECT_EQ(manager.LoadPlugins(Folder().c_str(), L"faulty*.orvx"), 1);
    EXPECT_NE(manager.FindPluginInfo(0x100, 7), manager.GetDefaultPluginInfo());
    // The info of this type is registered even though its factory makes nothing. A found info is
    // therefore no promise of a plug-in: callers of CreatePlugin must expect null.
    CPluginInfo* empty = manager.FindPluginInfo(0x101, 7);
    ASSERT_NE(empty, manager.GetDefaultPluginInfo());
    PluginContext context;
    EXPECT_EQ(empty->CreatePlugin(&context), nullptr);
    EXPECT_EQ(manager.FindPluginInfo(0x102, 7), manager.GetDefaultPluginInfo());

    std::vector<std::wstring> byFiles;
    platform::SetMessageBoxAnswerer([&](const platform::MessageBoxRequest& request) {
        if (request.dialog) {
            HWND tree = ::GetDlgItem(request.dialog, IDC_PLUGIN_TREE);
            Collect(tree, Next(tree, nullptr, TVGN_ROOT), L"", byFiles);
        }
        return IDOK;
    });
    CPluginDialog dialog(nullptr, &manager);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    platform::SetMessageBoxAnswerer(nullptr);
    // Counts plug-in lines by the words that only they carry in the file view. Types 0x100 and
    // 0x101 give the two; 0x102, whose info threw, has no line.
    EXPECT_EQ(std::count_if(byFiles.begin(), byFiles.end(),
                            [](const std::wstring& item) { return item.find(L"for data type") != std::wstring::npos; }),
              2);
}

}  // namespace

}  // namespace plugin_library_test
