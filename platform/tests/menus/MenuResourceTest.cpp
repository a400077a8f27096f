// Menus loaded from a module's menu resources.
#include "platform/tests/gdi/ResourceModule.h"
#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <string>

namespace platform_menu_resource_test {

namespace {

// The tests lean on this shape: one menu resource, number 128, with three entries at the top. The
// number after each MENUITEM text is its command id, which the POPUP lines do not have, so the
// tests reach a pop-up by its position.
constexpr char kScript[] = R"(
128 MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Open...\tCtrl+O", 57601
        MENUITEM SEPARATOR
        POPUP "Recent"
        BEGIN
            MENUITEM "Empty", 57616, GRAYED
        END
        MENUITEM "E&xit", 57665
    END
    POPUP "&View"
    BEGIN
        MENUITEM "&Status Bar", 59393, CHECKED
    END
    MENUITEM "&Help", 57664
END
)";

// `flags` decides whether `item` is a position or a command id. The buffer starts zeroed, so an
// item that is not found gives an empty string; a text over 63 characters is cut.
std::wstring Text(HMENU menu, UINT item, UINT flags) {
    wchar_t buffer[64] = {};
    GetMenuStringW(menu, item, buffer, 64, flags);
    return buffer;
}

TEST(MenuResources, LoadMenuBuildsTheTreeWithTextsIdsAndStates) {
    gdi_test::ResourceModule module;
    HMODULE m = module.Compile(kScript);
    HMENU menu = LoadMenuW(m, MAKEINTRESOURCEW(128));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_EQ(Text(menu, 0, MF_BYPOSITION), L"&File");
    EXPECT_EQ(Text(menu, 2, MF_BYPOSITION), L"&Help");
    EXPECT_EQ(GetMenuItemID(menu, 2), 57664u);

    HMENU file = GetSubMenu(menu, 0);
    ASSERT_NE(file, nullptr);
    // Open, the separator, Recent and Exit: a separator and a nested pop-up each take up a
    // position, so Exit is at 3.
    ASSERT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(Text(file, 57601, MF_BYCOMMAND), L"&Open...\tCtrl+O");
    EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(file, 3), 57665u);
    // Found by command through the nested pop-ups, with their states.
    EXPECT_TRUE(GetMenuState(menu, 57616, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(menu, 59393, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(menu, 57601, MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED));
    EXPECT_TRUE(DestroyMenu(menu));
    // Destroying the loaded menu destroys its pop-ups too, so the handle taken earlier is dead.
    EXPECT_FALSE(IsMenu(file));
}

TEST(MenuResources, AMissingMenuIsNull) {
    gdi_test::ResourceModule module;
    HMODULE m = module.Compile(kScript);
    EXPECT_EQ(LoadMenuW(m, MAKEINTRESOURCEW(129)), nullptr);
}

}  // namespace

}  // namespace platform_menu_resource_test
