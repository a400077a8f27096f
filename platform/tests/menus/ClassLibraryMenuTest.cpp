// CMenu and CWnd's menu calls over the window layer's menus.
#include "platform/afxwin/wnd.h"
#include "platform/mfc/resource_handle.h"
#include "platform/tests/gdi/ResourceModule.h"

#include <gtest/gtest.h>

namespace platform_class_library_menu_test {

namespace {

// A compiled menu is loaded through CMenu, attached to a CWnd and tracked as a pop-up, with an
// answerer function choosing the command in place of a user. The resource handle and the answerer
// are settings outside the test's objects, so both are put back after use.
TEST(ClassLibraryMenus, AMenuLoadedFromTheResourceModuleShowsOnAWindowAndAnswersItsPopup) {
    gdi_test::ResourceModule module;
    HMODULE m = module.Compile(R"(
1 MENU
BEGIN
    POPUP "&Signal"
    BEGIN
        MENUITEM "&Scale", 32801
        MENUITEM "&Fit", 32802, GRAYED
    END
END
)");
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(m);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(1));
    AfxSetResourceHandle(previous);
    // 0 is a position on the bar, here that of "&Signal".
    CMenu* signal = menu.GetSubMenu(0);
    ASSERT_NE(signal, nullptr);

    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, L"Static", L"Frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(frame.SetMenu(&menu));
    EXPECT_EQ(frame.GetMenu()->GetSafeHmenu(), menu.GetSafeHmenu());

    platform::SetPopupMenuAnswerer([](const platform::PopupMenuRequest&) { return 32801u; });
    // TPM_RETURNCMD makes the call return the chosen id, or 0 when nothing was chosen.
    EXPECT_EQ(signal->TrackPopupMenu(TPM_LEFTBUTTON | TPM_RETURNCMD, 10, 10, &frame), 32801);
    platform::SetPopupMenuAnswerer([](const platform::PopupMenuRequest&) { return 32802u; });
    EXPECT_EQ(signal->TrackPopupMenu(TPM_LEFTBUTTON | TPM_RETURNCMD, 10, 10, &frame), 0);  // grayed
    platform::SetPopupMenuAnswerer({});

    ASSERT_TRUE(signal->SetDefaultItem(32802));
    EXPECT_EQ(signal->GetDefaultItem(0), 32802u);
    CMenu* system = frame.GetSystemMenu(FALSE);
    ASSERT_NE(system, nullptr);
    // GetMenuState gives 0xFFFFFFFF for an item that does not exist.
    EXPECT_NE(system->GetMenuState(SC_CLOSE, MF_BYCOMMAND), 0xFFFFFFFFu);

    // The window takes its menu with it; the object lets go first.
    frame.SetMenu(nullptr);
    frame.DestroyWindow();
}

}  // namespace

}  // namespace platform_class_library_menu_test
