// The menu bar entered by F10 or Alt alone: its first item is highlighted
// and nothing drops down or runs until a key asks; Left and Right go along
// the bar, Return, Down or a letter open an item, Escape, F10 or a click
// leave; a maximised child's system menu is not where the keys start; the
// bar shows the item whose menu is open highlighted.
#include "MenuWindow.h"

#include <map>
#include <vector>

namespace platform_menu_bar_keys_test {

namespace {

using menus_test::MenuWindowTest;

class MenuBarKeys : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        // File (Open 1), Edit (Find 4), Help 5 (a command on the bar), View (Zoom 6).
        bar_ = CreateMenu();
        file_ = CreatePopupMenu();
        edit_ = CreatePopupMenu();
        view_ = CreatePopupMenu();
        AppendMenuW(file_, MF_STRING, 1, L"&Open");
        AppendMenuW(edit_, MF_STRING, 4, L"&Find");
        AppendMenuW(view_, MF_STRING, 6, L"&Zoom");
        AppendMenuW(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(file_), L"&File");
        AppendMenuW(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(edit_), L"&Edit");
        AppendMenuW(bar_, MF_STRING, 5, L"&Help");
        AppendMenuW(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(view_), L"&View");
        ASSERT_TRUE(SetMenu(window_, bar_));
        // Every pop-up that opens is answered by Return on its first item.
        platform::SetPopupMenuAnswerer([this](const platform::PopupMenuRequest& r) {
            opened_.push_back(r.menu);
            EXPECT_TRUE(r.fromKeyboard);
            platform::TypeIntoPopupMenu({VK_RETURN});
            return 0u;
        });
    }
    void TearDown() override {
        platform::SetPopupMenuAnswerer({});
        MenuWindowTest::TearDown();
    }

    HMENU bar_ = nullptr, file_ = nullptr, edit_ = nullptr, view_ = nullptr;
    std::vector<HMENU> opened_;
};

TEST_F(MenuBarKeys, KeysOnTheBarOpenOnlyWhatTheyAskFor) {
    const struct Case {
        const char* what;
        std::vector<int> keys;
        std::vector<HMENU> opened;
        std::vector<UINT> commands;
    } cases[] = {
        {"F10 alone", {VK_F10}, {}, {}},
        {"Alt alone", {VK_MENU}, {}, {}},
        {"F10, Return", {VK_F10, VK_RETURN}, {file_}, {1}},
        {"Alt, Return", {VK_MENU, VK_RETURN}, {file_}, {1}},
        {"F10, Down", {VK_F10, VK_DOWN}, {file_}, {1}},
        {"F10, Right, Return", {VK_F10, VK_RIGHT, VK_RETURN}, {edit_}, {4}},
        {"Right passes the bar's command", {VK_F10, VK_RIGHT, VK_RIGHT, VK_RETURN}, {view_}, {6}},
        {"Left goes round the end", {VK_F10, VK_LEFT, VK_DOWN}, {view_}, {6}},
        {"a letter opens its item", {VK_F10, 'E'}, {edit_}, {4}},
        {"a letter chooses a command on the bar", {VK_F10, 'H'}, {}, {5}},
        {"Escape leaves; Return is the window's again", {VK_F10, VK_ESCAPE, VK_RETURN}, {}, {}},
        {"F10 again leaves", {VK_F10, VK_F10, VK_RETURN}, {}, {}},
        {"Alt again leaves", {VK_MENU, VK_MENU, VK_RETURN}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opened_.clear();
        log_.clear();
        Tap(c.keys);
        EXPECT_EQ(opened_, c.opened);
        EXPECT_EQ(Commands(), c.commands);
        // One menu loop, its first highlight on File, and no command of the system menu.
        EXPECT_EQ(Received({WM_ENTERMENULOOP}).size(), 1u);
        EXPECT_EQ(Received({WM_EXITMENULOOP}).size(), 1u);
        const auto selected = Received({WM_MENUSELECT});
        ASSERT_FALSE(selected.empty());
        EXPECT_EQ(LOWORD(selected.front().wParam), 0u);
        EXPECT_EQ(HIWORD(selected.front().wParam) & (MF_POPUP | MF_HILITE), MF_POPUP | MF_HILITE);
        EXPECT_TRUE(Received({WM_SYSCOMMAND}).size() == 1u) << "only the key menu itself";
    }
    EXPECT_EQ(GetMenu(window_), bar_);
}

// The bar shows the item whose menu is open highlighted while it is open,
// however it opened: Return or a letter on the bar F10 entered, Alt and a
// letter, Left and Right in an open menu.
TEST_F(MenuBarKeys, TheBarHighlightsTheItemWhoseMenuIsOpen) {
    // The highlighted stretch of the bar's row just below its top edge
    // (window coordinates): [left, right), or {-1, -1}.
    const auto highlighted = [this] {
        RECT window{};
        GetWindowRect(window_, &window);
        POINT client{0, 0};
        ClientToScreen(window_, &client);
        const int y = client.y - window.top - GetSystemMetrics(SM_CYMENU) + 1;
        std::pair<int, int> stretch{-1, -1};
        for (int x = 0; x < window.right - window.left; ++x)
            if (platform::GetWindowPixel(window_, x, y, true) == GetSysColor(COLOR_MENUHILIGHT)) {
                if (stretch.first < 0)
                    stretch.first = x;
                stretch.second = x + 1;
            }
        return stretch;
    };
    std::vector<int> inMenu;  // what the person types in each menu that opens, in turn
    std::vector<std::pair<HMENU, std::pair<int, int>>> seen;
    platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest& r) {
        seen.emplace_back(r.menu, highlighted());
        const int key = inMenu.empty() ? VK_ESCAPE : inMenu.front();
        if (!inMenu.empty())
            inMenu.erase(inMenu.begin());
        platform::TypeIntoPopupMenu({key});
        return 0u;
    });
    const struct Case {
        const char* what;
        std::vector<int> keys;  // tapped; Alt is held for the letter when alt
        bool alt;
        std::vector<int> inMenu;
        std::vector<HMENU> opened;
    } cases[] = {
        {"F10, Return, then Right in each menu", {VK_F10, VK_RETURN}, false, {VK_RIGHT, VK_RIGHT, VK_ESCAPE},
         {file_, edit_, view_}},
        {"F10 and a letter", {VK_F10, 'E'}, false, {VK_ESCAPE}, {edit_}},
        {"Left round the end", {VK_F10, VK_RETURN}, false, {VK_LEFT, VK_ESCAPE}, {file_, view_}},
        {"Alt and a letter", {'V'}, true, {VK_ESCAPE}, {view_}},
    };
    std::map<HMENU, std::pair<int, int>> where;  // each item's stretch as first seen
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        inMenu = c.inMenu;
        if (c.alt) {
            Key(VK_MENU, true);
            Tap(c.keys);
            Key(VK_MENU, false);
        } else {
            Tap(c.keys);
        }
        ASSERT_EQ(seen.size(), c.opened.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].first, c.opened[i]);
            const std::pair<int, int> stretch = seen[i].second;
            EXPECT_LT(stretch.first, stretch.second) << "an item highlighted while menu " << i << " is open";
            const auto known = where.emplace(seen[i].first, stretch).first;
            EXPECT_EQ(stretch, known->second) << "the same place as its menu had before";
        }
        EXPECT_EQ(highlighted(), std::make_pair(-1, -1)) << "nothing highlighted once the menus closed";
    }
    // File first, Edit next to it, View after the bar's command between them.
    ASSERT_EQ(where.size(), 3u);
    RECT window{};
    GetWindowRect(window_, &window);
    POINT client{0, 0};
    ClientToScreen(window_, &client);
    EXPECT_EQ(where[file_].first, client.x - window.left);
    EXPECT_EQ(where[edit_].first, where[file_].second);
    EXPECT_GT(where[view_].first, where[edit_].second);
}

// A maximised document window puts its system menu first on the bar: F10
// and Return open the bar's own first menu, not the one that restores it.
TEST_F(MenuBarKeys, AMaximisedChildsSystemMenuIsPassedOver) {
    HWND child = CreateWindowExW(0, L"MenuTestWindow", L"", WS_CHILD | WS_VISIBLE | WS_SYSMENU, 0, 0, 50, 50,
                                 window_, nullptr, nullptr, nullptr);
    ASSERT_TRUE(AddChildControlsToMenuBar(bar_, child));
    const HMENU childMenu = GetSystemMenu(child, FALSE);
    const struct Case {
        const char* what;
        std::vector<int> keys;
        std::vector<HMENU> opened;
    } cases[] = {
        {"F10, Return", {VK_F10, VK_RETURN}, {file_}},
        {"F10, Left, Down: the child's menu by choice", {VK_F10, VK_LEFT, VK_DOWN}, {childMenu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opened_.clear();
        Tap(c.keys);
        EXPECT_EQ(opened_, c.opened);
    }
    RemoveChildControlsFromMenuBar(bar_);
    DestroyWindow(child);
}

// A click while the bar is highlighted leaves it and reaches its window.
TEST_F(MenuBarKeys, AClickLeavesTheBarAndReachesItsWindow) {
    std::vector<UINT> buttons;
    onMessage_ = [&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
            buttons.push_back(message);
        return std::nullopt;
    };
    POINT inside{100, 100};
    ClientToScreen(window_, &inside);
    platform::SimulateKey(VK_F10, true);
    platform::SimulateKey(VK_F10, false);
    platform::SimulateMouseButton(platform::MouseButton::Left, true, inside);
    platform::SimulateMouseButton(platform::MouseButton::Left, false, inside);
    Tap({VK_RETURN});
    EXPECT_EQ(buttons, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(Received({WM_EXITMENULOOP}).size(), 1u);
    onMessage_ = nullptr;
}

}  // namespace

}  // namespace platform_menu_bar_keys_test
