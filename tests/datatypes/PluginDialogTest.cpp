// The plug-in dialog: its two views of a registry as start-up leaves it, and
// every basic-types row making its own plug-in class.
#include "datatypes/CPluginDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "datatypes/BuiltinPluginContainers.h"
#include "datatypes/CAlarmPlugin.h"
#include "datatypes/CBlobPlugin.h"
#include "datatypes/CPluginDllInfo.h"
#include "datatypes/CPluginInfo.h"
#include "datatypes/CPluginManager.h"
#include "datatypes/CTimePlugin.h"
#include "datatypes/CVideoGraph.h"
#include "datatypes/NumericPlugins.h"
#include "datatypes/PluginContext.h"
#include "datatypes/StringPlugins.h"
#include "platform/controls/commctrl.h"
#include "platform/user/messagebox.h"
#include "platform/user/winuser.h"
#include "platform/win32/module.h"
#include "resources/resource.h"
#include "tests/datatypes/TreeItems.h"
#include "tests/controls/LookAtIt.h"

namespace plugin_dialog_test {

namespace {

using tree_test::ItemText;
using tree_test::Next;

// Turns a getter that fills an out parameter into one that returns the container. The getter's
// result code is dropped; if it sets nothing, the null from the start comes back. The container is
// not the caller's to delete.
CPluginDllInfo* Container(std::uint32_t (*get)(CPluginDllInfo**)) {
    CPluginDllInfo* container = nullptr;
    get(&container);
    return container;
}

TEST(BuiltinContainers, EveryRowMakesItsOwnPluginClass) {
    DataTypeViewSettings settings;
    PluginContext context;
    context.UseViewSettings(settings);
    // The position in this table is the row index in the container, so a new row in the container
    // needs its class at the same place here. The classes are compared by exact type; a derived
    // class would not match.
    const std::type_info* classes[] = {
        &typeid(plugins::CBoolPlugin),      &typeid(plugins::CBytePlugin),     &typeid(plugins::CWordPlugin),
        &typeid(plugins::CWordBcdPlugin),   &typeid(plugins::CIntPlugin),      &typeid(plugins::CIntBcdPlugin),
        &typeid(plugins::CDwordPlugin),     &typeid(plugins::CDwordBcdPlugin), &typeid(plugins::CDintPlugin),
        &typeid(plugins::CDintBcdPlugin),   &typeid(plugins::CAlarmPlugin),    &typeid(plugins::CTimePlugin),
        &typeid(plugins::CRealPlugin),      &typeid(plugins::CDoublePlugin),   &typeid(plugins::CQintPlugin),
        &typeid(plugins::CQwordPlugin),     &typeid(plugins::CSignedBytePlugin), &typeid(plugins::CCharPlugin),
        &typeid(plugins::CWcharPlugin),     &typeid(plugins::CStr8Plugin),     &typeid(plugins::CStr16Plugin),
        &typeid(plugins::CStr32Plugin),     &typeid(plugins::CBlobPlugin),     &typeid(plugins::CUrlPlugin),
    };
    CPluginDllInfo* basic = Container(GetNumericPluginContainerDllInfo);
    // Asserted before the loop, which uses the container's index for the table as well.
    ASSERT_EQ(basic->GetCount(), static_cast<int>(std::size(classes)));
    for (int index = 0; index < basic->GetCount(); ++index) {
        std::unique_ptr<CPluginInfo> info(basic->GetPluginInfo(index));
        std::unique_ptr<CSignalTypePlugin> plugin(info->CreatePlugin(&context));
        ASSERT_NE(plugin, nullptr);
        const CSignalTypePlugin& made = *plugin;
        EXPECT_EQ(typeid(made), *classes[index]) << index;
        EXPECT_EQ(plugin->GetPluginContext(), &context);
    }
}

// The tree's items: each top-level item's text followed by its children's
// texts, indented; expanded or not.
std::vector<std::wstring> Items(HWND tree, std::vector<bool>* expanded = nullptr) {
    // Goes down two levels only; deeper items would be left out. The expanded flags are added for
    // top-level items alone, so in the data type view 25 flags stand beside 50 texts.
    std::vector<std::wstring> items;
    for (HTREEITEM item = Next(tree, nullptr, TVGN_ROOT); item; item = Next(tree, item, TVGN_NEXT)) {
        items.push_back(ItemText(tree, item));
        // The message takes the item and a mask of the states asked for. The reply is masked
        // again, so that other state bits cannot count as expanded.
        if (expanded)
            expanded->push_back((::SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item),
                                                TVIS_EXPANDED) &
                                 TVIS_EXPANDED) != 0);
        for (HTREEITEM child = Next(tree, item, TVGN_CHILD); child; child = Next(tree, child, TVGN_NEXT))
            items.push_back(L"  " + ItemText(tree, child));
    }
    return items;
}

// The name of the running program, which the dialog shows as the place of built-in plug-ins.
// Asking with a null module means the program itself. If the path has no slash, the search gives
// npos, npos + 1 is 0, and the whole text is returned.
std::wstring ProgramFileName() {
    wchar_t path[4096] = {};
    GetModuleFileNameW(nullptr, path, 4096);
    std::wstring text(path);
    return text.substr(text.find_last_of(L'/') + 1);
}

// Sends the click rather than posting it, so the dialog has handled it when this returns and the
// tree can be read at once.
void Click(HWND dialog, int id) {
    HWND button = ::GetDlgItem(dialog, id);
    ::SendMessageW(button, BM_CLICK, 0, 0);
}

TEST(PluginDialog, ShowsTheRegistryByFilesAndByDataTypes) {
    CPluginManager manager;
    manager.RegisterPlugins(Container(GetNumericPluginContainerDllInfo));
    manager.RegisterPlugins(Container(GetVideoPluginContainerDllInfo));
    std::vector<std::wstring> byFiles, byTypes;
    std::vector<bool> expanded;
    int opened = 0;
    // The answerer is called while DoModal runs, and what it returns ends the dialog as its
    // result. It has to be set before DoModal, or the dialog would find nobody to answer it.
    // Requests without a dialog are cancelled and not counted.
    platform::SetMessageBoxAnswerer([&](const platform::MessageBoxRequest& request) {
        if (!request.dialog)
            return IDCANCEL;
        ++opened;
        EXPECT_EQ(request.caption, L"Plugins");
        HWND tree = ::GetDlgItem(request.dialog, IDC_PLUGIN_TREE);
        EXPECT_EQ(::IsDlgButtonChecked(request.dialog, IDC_PLUGIN_BY_FILES), BST_CHECKED);
        byFiles = Items(tree);
        Click(request.dialog, IDC_PLUGIN_BY_DATA_TYPES);
        byTypes = Items(tree, &expanded);
        control_test::LookAtIt("ORVALEN_PLUGIN_DIALOG_LOOK_MS");
        // Switching back has to clear the tree: these containers give the file view no items, so
        // whatever is found here would be left over from the data type view.
        Click(request.dialog, IDC_PLUGIN_BY_FILES);
        EXPECT_TRUE(Items(tree).empty());
        return IDOK;
    });
    CPluginDialog dialog(nullptr, &manager);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Removed before the function ends, because the answerer holds references to local variables.
    platform::SetMessageBoxAnswerer(nullptr);
    EXPECT_EQ(opened, 1);
    // The built-in containers are not libraries of the list.
    EXPECT_TRUE(byFiles.empty());
    // 25 data types in id order, each with its one plug-in in the program.
    ASSERT_EQ(byTypes.size(), 50u);
    // Each type takes two lines, so type k stands at 2 * k and its plug-in at 2 * k + 1. VIDEO
    // comes from the container registered second, yet with id 0x12, which is 18, it stands at 36
    // and before URL: the view sorts by id, not by registration.
    EXPECT_EQ(byTypes[0], L"data type BOOL (0x00000000)");
    EXPECT_EQ(byTypes[1], L"  Curve representation (0x00000001) in " + ProgramFileName());
    EXPECT_EQ(byTypes[2 * 2], L"data type WORD (BCD) (0x00000002)");
    EXPECT_EQ(byTypes[18 * 2], L"data type VIDEO (0x00000012)");
    EXPECT_EQ(byTypes[24 * 2], L"data type URL (0x00000018)");
    EXPECT_EQ(expanded, std::vector<bool>(25, true));
}

}  // namespace

}  // namespace plugin_dialog_test
