// Pop-up menus answered by the test, item information, default items and
// system menus; the bar's keys and the maximised child's controls on it.
#include "MenuWindow.h"

#include <string>
#include <vector>

namespace platform_popup_menu_test {

namespace {

using menus_test::MenuWindowTest;

class PopupMenus : public MenuWindowTest {
protected:
    void TearDown() override {
        // The answerers refer to locals of the test that has just ended, so they go before the
        // base class pumps messages again.
        platform::SetPopupMenuAnswerer({});
        MenuWindowTest::TearDown();
    }
    // File (Open 1, Recent > Empty 3 grayed) and Edit (Find 4); Help 5 on the bar.
    HMENU Bar() {
        // Builds a new bar at each call and points the three members at its pop-ups. The pop-ups
        // belong to the bar and go with it; the caller either destroys the bar or hands it to the
        // window with SetMenu, after which the base TearDown destroys it.
        HMENU bar = CreateMenu();
        file_ = CreatePopupMenu();
        recent_ = CreatePopupMenu();
        edit_ = CreatePopupMenu();
        AppendMenuW(recent_, MF_STRING | MF_GRAYED, 3, L"Empty");
        AppendMenuW(file_, MF_STRING, 1, L"&Open");
        AppendMenuW(file_, MF_POPUP, reinterpret_cast<UINT_PTR>(recent_), L"&Recent");
        AppendMenuW(edit_, MF_STRING, 4, L"&Find");
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file_), L"&File");
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit_), L"&Edit");
        AppendMenuW(bar, MF_STRING, 5, L"&Help");
        return bar;
    }
    // The menus the answerer was asked about, in order, in the tests that record them.
    std::vector<HMENU> asked_;
    HMENU file_ = nullptr, recent_ = nullptr, edit_ = nullptr;
};

TEST_F(PopupMenus, AnAnsweredPopupReturnsOrPostsTheCommand) {
    HMENU bar = Bar();
    // With TPM_RETURNCMD the call returns the chosen id and posts nothing; without it the call
    // returns TRUE, even when dismissed, and the id arrives as WM_COMMAND. So answer 1 gives a
    // return of 1 in the first two rows, but only the second posts a command.
    struct Case {
        UINT flags;
        UINT answer;
        BOOL returned;
        std::vector<UINT> posted;
    } cases[] = {
        {TPM_LEFTBUTTON | TPM_RETURNCMD, 1, 1, {}},
        {TPM_LEFTBUTTON, 1, TRUE, {1}},
        {TPM_RETURNCMD, 3, 0, {}},    // grayed
        {TPM_RETURNCMD, 99, 0, {}},   // not in the menu
        {TPM_LEFTBUTTON, 0, TRUE, {}},  // dismissed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        log_.clear();
        platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest& r) {
            EXPECT_EQ(r.owner, window_);
            EXPECT_EQ(r.at.x, 120);
            return c.answer;
        });
        EXPECT_EQ(TrackPopupMenu(file_, c.flags, 120, 130, 0, window_, nullptr), c.returned);
        // The command is posted, not sent, so it reaches the log only once the queue is pumped.
        Pump();
        EXPECT_EQ(Commands(), c.posted);
        auto loop = Received({WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP});
        // At least three, since a sub-menu that is looked into sends a WM_INITMENUPOPUP of its
        // own. The tracked menu's message comes right after the loop is entered.
        ASSERT_GE(loop.size(), 3u);
        EXPECT_EQ(loop.front().message, static_cast<UINT>(WM_ENTERMENULOOP));
        EXPECT_EQ(loop[1].wParam, reinterpret_cast<WPARAM>(file_));
        EXPECT_EQ(loop.back().message, static_cast<UINT>(WM_EXITMENULOOP));
    }
    // This bar was never given to the window, so TearDown would not find it.
    DestroyMenu(bar);
}

TEST_F(PopupMenus, TheWindowUpdatesASubMenuBeforeItsCommandCounts) {
    HMENU bar = Bar();
    // The update handler enables the recent-file item when the sub-menu opens.
    onMessage_ = [&](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_INITMENUPOPUP && reinterpret_cast<HMENU>(wParam) == recent_)
            EnableMenuItem(recent_, 3, MF_BYCOMMAND | MF_ENABLED);
        return std::nullopt;
    };
    platform::SetPopupMenuAnswerer([](const platform::PopupMenuRequest&) { return 3u; });
    // Item 3 starts grayed and lies in the nested Recent menu. It comes back as 3 only because the
    // handler enabled it during WM_INITMENUPOPUP, before the answer was checked; otherwise the
    // result would be 0.
    EXPECT_EQ(TrackPopupMenuEx(file_, TPM_RETURNCMD, 0, 0, window_, nullptr), 3);
    // With TPM_NONOTIFY the window is not asked, and the grayed item stays grayed.
    EnableMenuItem(recent_, 3, MF_BYCOMMAND | MF_GRAYED);
    log_.clear();
    // The handler is still in place, so a result of 0 shows that it was not called.
    EXPECT_EQ(TrackPopupMenuEx(file_, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, window_, nullptr), 0);
    EXPECT_TRUE(Received({WM_INITMENUPOPUP, WM_ENTERMENULOOP}).empty());
    DestroyMenu(bar);
}

// Relies on TearDown having removed the answerer of any test that ran earlier in the process.
TEST_F(PopupMenus, WithoutAnAnswererAPopupClosesWithNoneChosen) {
    HMENU bar = Bar();
    EXPECT_EQ(TrackPopupMenu(file_, TPM_RETURNCMD, 0, 0, 0, window_, nullptr), 0);
    DestroyMenu(bar);
}

// A right press opens a pop-up whose items the left button chooses; the
// release, already waiting in the queue when the menu opens, is the menu's
// and never reaches the window afterwards. Input that comes after the menu
// closed reaches the window as ever.
TEST_F(PopupMenus, TheReleaseOfThePressThatOpenedAPopupIsTheMenus) {
    HMENU bar = Bar();
    // A marker pushed into `buttons` to show where the menu closed among the button messages. It
    // is never sent to the window, and its value lies outside the range of mouse messages the
    // handler records.
    constexpr UINT kMenuClosed = WM_USER + 1;
    struct Case {
        UINT flags;
        UINT answer;
        std::vector<UINT> commands;
    } cases[] = {
        {TPM_LEFTBUTTON, 1, {1}},
        {TPM_LEFTBUTTON | TPM_RETURNCMD, 1, {}},
        {TPM_LEFTBUTTON, 0, {}},  // dismissed
    };
    POINT at{100, 100};
    ClientToScreen(window_, &at);
    // Simulated time only moves forward. The first case has its right press at 2000 and release at
    // 2050, then the left press at 3050 and release at 3100; the next case starts at 4100.
    DWORD time = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        log_.clear();
        std::vector<UINT> buttons;
        // Starts as true so that the check below fails if the handler never gets to set it.
        bool rightDownAfterMenu = true;
        platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest&) { return c.answer; });
        onMessage_ = [&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            // The range takes in the presses, releases and double clicks of the left, right and
            // middle buttons, and leaves out mouse moves.
            if (message < WM_LBUTTONDOWN || message > WM_MBUTTONDBLCLK)
                return std::nullopt;
            buttons.push_back(message);
            if (message == WM_RBUTTONDOWN) {
                // Returns only when the menu has closed, so the whole menu loop runs inside the
                // handling of the press.
                TrackPopupMenu(file_, c.flags, at.x, at.y, 0, window_, nullptr);
                buttons.push_back(kMenuClosed);
                // GetKeyState follows the input already taken from the queue. The button reads as
                // up here only if the menu loop took the release out.
                rightDownAfterMenu = (GetKeyState(VK_RBUTTON) & 0x8000) != 0;
            }
            // Answering here keeps the buttons from the default handling, which would turn a right
            // release into WM_CONTEXTMENU.
            return 0;
        };
        platform::SimulateMouseButton(platform::MouseButton::Right, true, at, time += 1000);
        // Queued before the pump, so the release is already waiting when the press opens the menu.
        platform::SimulateMouseButton(platform::MouseButton::Right, false, at, time += 50);
        Pump();
        // A WM_RBUTTONUP after the marker would mean that the release outlived the menu.
        EXPECT_EQ(buttons, (std::vector<UINT>{WM_RBUTTONDOWN, kMenuClosed}));
        EXPECT_FALSE(rightDownAfterMenu) << "the menu took the release";
        EXPECT_EQ(Commands(), c.commands);

        // A full left click afterwards has to arrive whole, which shows that the closed menu holds
        // back no later input.
        buttons.clear();
        platform::SimulateMouseButton(platform::MouseButton::Left, true, at, time += 1000);
        platform::SimulateMouseButton(platform::MouseButton::Left, false, at, time += 50);
        Pump();
        EXPECT_EQ(buttons, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    }
    // The handler refers to variables of the finished loop, and TearDown still pumps messages
    // through it.
    onMessage_ = nullptr;
    DestroyMenu(bar);
}

TEST_F(PopupMenus, BarKeysOpenTheItemOfTheirMnemonic) {
    ASSERT_TRUE(SetMenu(window_, Bar()));
    platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest& r) {
        asked_.push_back(r.menu);
        EXPECT_TRUE(r.fromMenuBar);
        // Edit is answered with Find, and File is dismissed, so Alt+F opens a menu but yields no
        // command.
        return r.menu == edit_ ? 4u : 0u;
    });
    struct Case {
        std::initializer_list<int> keys;
        std::vector<HMENU> opened;
        std::vector<UINT> commands;
    } cases[] = {
        {{VK_MENU, 'E'}, {edit_}, {4}},
        {{VK_MENU, 'F'}, {file_}, {}},
        {{VK_MENU, 'H'}, {}, {5}},  // a command on the bar itself
        {{VK_F10}, {}, {}},         // the bar is entered, nothing opens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.keys)));
        asked_.clear();
        log_.clear();
        // The letter goes down while Alt is still held; the keys come up in reverse afterwards.
        Press(c.keys);
        EXPECT_EQ(asked_, c.opened);
        EXPECT_EQ(Commands(), c.commands);
        auto init = Received({WM_INITMENU});
        // Each row enters the menu once, including those where no pop-up opens: H runs its command
        // straight from the bar and F10 only highlights.
        ASSERT_EQ(init.size(), 1u);
        EXPECT_EQ(init[0].wParam, reinterpret_cast<WPARAM>(GetMenu(window_)));
    }
    // Alt pressed and released alone enters the bar too; Return opens its first item.
    asked_.clear();
    // Tap lets go of Alt before Return goes down. Press would hold both and make it Alt+Return.
    Tap({VK_MENU, VK_RETURN});
    EXPECT_EQ(asked_, std::vector<HMENU>{file_});
}

TEST_F(PopupMenus, AKeyWithoutMnemonicAsksTheWindow) {
    ASSERT_TRUE(SetMenu(window_, Bar()));
    platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest& r) {
        asked_.push_back(r.menu);
        return 0u;
    });
    onMessage_ = [&](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        // The low word of the answer is the zero-based position of the item and the high word says
        // what to do with it, so 1 with MNC_EXECUTE opens Edit. The character is lower case, as
        // Shift is not held.
        if (message == WM_MENUCHAR && LOWORD(wParam) == L'q')
            return MAKELRESULT(1, MNC_EXECUTE);  // 'q' opens the second item
        return std::nullopt;
    };
    Press({VK_MENU, 'Q'});
    EXPECT_EQ(asked_, std::vector<HMENU>{edit_});
    auto asked = Received({WM_MENUCHAR});
    // Q is the mnemonic of no item on the bar (they are F, E and H), so the window is asked, and
    // just once.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].lParam, reinterpret_cast<LPARAM>(GetMenu(window_)));
}

TEST_F(PopupMenus, TheSystemMenuSendsSystemCommands) {
    HMENU system = GetSystemMenu(window_, FALSE);
    ASSERT_NE(system, nullptr);
    // Repeated calls give the same menu, so an item the program adds stays there for the next time
    // it opens.
    EXPECT_EQ(GetSystemMenu(window_, FALSE), system);
    EXPECT_EQ(GetMenuDefaultItem(system, FALSE, 0), static_cast<UINT>(SC_CLOSE));
    // The program adds its own item before Close.
    InsertMenuW(system, SC_CLOSE, MF_BYCOMMAND | MF_STRING, 32933, L"&About");
    platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest& r) {
        EXPECT_TRUE(r.systemMenu);
        EXPECT_EQ(r.menu, system);
        // The window's state decides the items: a normal window cannot be restored.
        EXPECT_TRUE(GetMenuState(system, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED);
        EXPECT_FALSE(GetMenuState(system, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED);
        return 32933u;
    });
    onMessage_ = [&](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        // Only the program's own id is answered here. Other system commands have to go on to the
        // default handling, which is what opens the menu for Alt+Space.
        return message == WM_SYSCOMMAND && wParam == 32933 ? std::optional<LRESULT>(0) : std::nullopt;
    };
    Press({VK_MENU, VK_SPACE});
    auto commands = Received({WM_SYSCOMMAND});
    ASSERT_FALSE(commands.empty());
    // The last one is checked, because the key that opens the menu can log a WM_SYSCOMMAND of its
    // own first.
    EXPECT_EQ(commands.back().wParam, 32933u);
    // Reverting drops the program's item.
    EXPECT_EQ(GetSystemMenu(window_, TRUE), nullptr);
    // The revert destroys the changed menu, so the old handle must not be used again. The next
    // GetSystemMenu gives a fresh one, where the state 0xFFFFFFFF means that no such item exists.
    EXPECT_FALSE(IsMenu(system));
    EXPECT_EQ(GetMenuState(GetSystemMenu(window_, FALSE), 32933, MF_BYCOMMAND), 0xFFFFFFFFu);
}

TEST_F(PopupMenus, AMaximisedChildsSystemMenuIsTheBarsFirstItem) {
    HMENU bar = Bar();
    ASSERT_TRUE(SetMenu(window_, bar));
    HWND child = CreateWindowExW(0, L"MenuTestWindow", L"", WS_CHILD | WS_VISIBLE | WS_SYSMENU, 0, 0, 50, 50,
                                 window_, nullptr, nullptr, nullptr);
    ASSERT_TRUE(AddChildControlsToMenuBar(bar, child));
    // The bar's own three items, the child's system menu in front and three buttons behind: the
    // system menu is at 0, File, Edit and Help at 1 to 3, the buttons at 4 to 6.
    ASSERT_EQ(GetMenuItemCount(bar), 7);
    EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(child, FALSE));
    EXPECT_EQ(GetSubMenu(bar, 1), file_);  // the others move one place on
    EXPECT_EQ(GetMenuItemID(bar, 4), static_cast<UINT>(SC_MINIMIZE));
    EXPECT_EQ(GetMenuItemID(bar, 6), static_cast<UINT>(SC_CLOSE));
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_BITMAP | MIIM_DATA;
    ASSERT_TRUE(GetMenuItemInfoW(bar, 0, TRUE, &info));
    EXPECT_EQ(info.hbmpItem, HBMMENU_SYSTEM);
    // With HBMMENU_SYSTEM the item data names the window whose icon is shown.
    EXPECT_EQ(info.dwItemData, reinterpret_cast<ULONG_PTR>(child));
    // Adding twice does not add twice; removing leaves the bar as it was.
    ASSERT_TRUE(AddChildControlsToMenuBar(bar, child));
    EXPECT_EQ(GetMenuItemCount(bar), 7);
    ASSERT_TRUE(RemoveChildControlsFromMenuBar(bar));
    EXPECT_EQ(GetMenuItemCount(bar), 3);
    EXPECT_EQ(GetSubMenu(bar, 0), file_);
    // Removal only detaches the system menu, which still belongs to the child.
    EXPECT_TRUE(IsMenu(GetSystemMenu(child, FALSE)));
    DestroyWindow(child);
}

TEST_F(PopupMenus, ItemInformationRoundTrips) {
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    // Made-up handles will do, since the menu is never shown: they are only stored and compared.
    auto checked = reinterpret_cast<HBITMAP>(0x1234);
    auto picture = reinterpret_cast<HBITMAP>(0x5678);
    wchar_t text[] = L"&Copy\tCtrl+C";
    MENUITEMINFOW in{};
    in.cbSize = sizeof(in);
    // The mask says which fields count; a field whose bit is not set is ignored.
    in.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_DATA | MIIM_CHECKMARKS | MIIM_BITMAP | MIIM_FTYPE;
    in.fType = MFT_RADIOCHECK;
    in.fState = MFS_CHECKED | MFS_DEFAULT;
    in.wID = 77;
    in.dwItemData = 0xABCDEF;
    in.hbmpChecked = checked;
    in.hbmpItem = picture;
    in.dwTypeData = text;
    ASSERT_TRUE(InsertMenuItemW(menu, 0, TRUE, &in));
    MENUITEMINFOW popup{};
    popup.cbSize = sizeof(popup);
    popup.fMask = MIIM_SUBMENU | MIIM_STRING;
    wchar_t more[] = L"More";
    popup.dwTypeData = more;
    popup.hSubMenu = sub;
    ASSERT_TRUE(InsertMenuItemW(menu, 77, FALSE, &popup));  // before item 77

    MENUITEMINFOW out{};
    out.cbSize = sizeof(out);
    out.fMask = in.fMask;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 77, FALSE, &out));
    // 5 for "&Copy", 1 for the tab and 6 for "Ctrl+C"; the terminating null is not counted.
    EXPECT_EQ(out.cch, 12u);  // a null buffer asks for the length
    wchar_t buffer[6] = {};
    out.dwTypeData = buffer;
    // On the way in cch is the buffer size with room for the null, so 6 leaves five characters; on
    // the way out it is the number copied, 5. Item 77 is now at position 1, behind the pop-up
    // inserted before it.
    out.cch = 6;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 1, TRUE, &out));
    EXPECT_EQ(std::wstring(buffer), L"&Copy");  // cut to the buffer
    EXPECT_EQ(out.cch, 5u);
    EXPECT_EQ(out.wID, 77u);
    EXPECT_EQ(out.fType, MFT_RADIOCHECK);
    EXPECT_EQ(out.fState, MFS_CHECKED | MFS_DEFAULT);
    EXPECT_EQ(out.dwItemData, 0xABCDEFu);
    EXPECT_EQ(out.hbmpChecked, checked);
    EXPECT_EQ(out.hbmpItem, picture);
    EXPECT_EQ(GetSubMenu(menu, 0), sub);
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), 77u);

    // One default item per menu.
    ASSERT_TRUE(SetMenuDefaultItem(menu, 0, TRUE));
    // The pop-up at position 0 has taken over as default, and the TRUE asks for a position rather
    // than an id. Item 77 loses its mark without being touched itself.
    EXPECT_EQ(GetMenuDefaultItem(menu, TRUE, 0), 0u);
    EXPECT_FALSE(GetMenuState(menu, 77, MF_BYCOMMAND) & MF_DEFAULT);
    // An item of -1 clears the default, and the query then answers -1 for none.
    ASSERT_TRUE(SetMenuDefaultItem(menu, static_cast<UINT>(-1), FALSE));
    EXPECT_EQ(GetMenuDefaultItem(menu, TRUE, 0), static_cast<UINT>(-1));

    // A state change keeps the data.
    MENUITEMINFOW state{};
    state.cbSize = sizeof(state);
    // Only the state is named, so the zeroed data and id in this structure do not overwrite those
    // of the item.
    state.fMask = MIIM_STATE;
    state.fState = MFS_GRAYED;
    ASSERT_TRUE(SetMenuItemInfoW(menu, 77, FALSE, &state));
    EXPECT_TRUE(GetMenuState(menu, 77, MF_BYCOMMAND) & MF_GRAYED);
    out.fMask = MIIM_DATA;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 77, FALSE, &out));
    EXPECT_EQ(out.dwItemData, 0xABCDEFu);
    // No item has the id 78, so the query fails.
    EXPECT_FALSE(GetMenuItemInfoW(menu, 78, FALSE, &out));
    // Takes the attached sub-menu with it.
    DestroyMenu(menu);
}

}  // namespace

}  // namespace platform_popup_menu_test
