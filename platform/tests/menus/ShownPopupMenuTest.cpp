// Pop-ups as a person meets them, looked at and typed into by the test's
// answerer: item bitmaps, check-mark bitmaps and owner-drawn items drawn in
// the pop-up; keys no mnemonic matches asked of the window; Left and Right
// going along the menu bar.
#include "MenuWindow.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform_shown_popup_menu_test {

namespace {

using menus_test::MenuWindowTest;
using menus_test::Section;

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0), kMagenta = RGB(255, 0, 255);

// How many pixels of the shown pop-up inside an item have the colour.
int CountIn(int position, COLORREF colour) {
    // The rectangle is half-open: right and bottom lie just outside the item, so both loops stop
    // before them. It is in the same coordinates PopupMenuPixel takes.
    RECT r = platform::PopupMenuItemRect(position);
    // Adds 0 or 1 for each pixel. The match is exact, so a pixel blended with its surroundings
    // counts for neither colour.
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            count += platform::PopupMenuPixel(x, y) == colour;
    return count;
}

class ShownPopupMenus : public MenuWindowTest {
protected:
    // The order matters. The answerer goes first because the tests' lambdas capture their locals
    // by reference, and those are gone once the test body has returned. The base class tears down
    // last.
    void TearDown() override {
        platform::SetPopupMenuAnswerer({});
        for (HBITMAP b : bitmaps_)
            DeleteObject(b);
        MenuWindowTest::TearDown();
    }
    // Takes ownership of a bitmap and hands it back, so it can wrap the creating call. Destroying
    // a menu does not delete the bitmaps its items refer to; TearDown does, even when an ASSERT
    // leaves the test early.
    HBITMAP Keep(HBITMAP b) {
        bitmaps_.push_back(b);
        return b;
    }
    std::vector<HBITMAP> bitmaps_;
};

TEST_F(ShownPopupMenus, BitmapsCheckMarksAndOwnerDrawnItemsAreDrawnInThePopup) {
    HMENU menu = CreatePopupMenu();
    // 0: a picture only, half of it transparent.
    MENUITEMINFOW picture{};
    picture.cbSize = sizeof(picture);
    // fMask says which fields are read. MIIM_STRING is absent, so the item has no text.
    picture.fMask = MIIM_ID | MIIM_BITMAP;
    picture.wID = 10;
    picture.hbmpItem = Keep(Section(kRed, true));
    ASSERT_TRUE(InsertMenuItemW(menu, 0, TRUE, &picture));
    // 1 and 2: the same check-mark bitmaps, checked and not.
    wchar_t on[] = L"&On", off[] = L"O&ff";
    // The arrays decay to pointers, so text == on below compares addresses, not letters. The
    // arrays are writable because dwTypeData is a non-const pointer.
    for (wchar_t* text : {on, off}) {
        MENUITEMINFOW check{};
        check.cbSize = sizeof(check);
        check.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_CHECKMARKS;
        check.wID = text == on ? 11 : 12;
        check.fState = text == on ? MFS_CHECKED : 0;
        check.dwTypeData = text;
        // Both items get both colours. Drawing the wrong one of the pair therefore shows up as
        // blue in the checked item or green in the unchecked one, and both counts must be zero.
        check.hbmpChecked = Keep(Section(kGreen));
        check.hbmpUnchecked = Keep(Section(kBlue));
        // Position -1, taken by position, appends the item, so the loop fills positions 1 and 2.
        ASSERT_TRUE(InsertMenuItemW(menu, static_cast<UINT>(-1), TRUE, &check));
    }
    // 3: drawn by the window, yellow, magenta while selected.
    ASSERT_TRUE(AppendMenuW(menu, MF_OWNERDRAW, 13, reinterpret_cast<LPCWSTR>(0x77)));
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    // Runs inside TrackPopupMenu, as the pop-up is measured and painted. The two owner-draw
    // messages are answered with TRUE; for others nullopt gives no answer from here.
    onMessage_ = [&](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_MEASUREITEM) {
            auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            // Copied before the size is filled in, and by value, because the structure belongs to
            // the message and cannot be kept by pointer.
            measured.push_back(*measure);
            measure->itemWidth = 90;
            measure->itemHeight = 26;
            return TRUE;
        }
        if (message == WM_DRAWITEM) {
            auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            drawn.push_back(*draw);
            // The colour records the state the item was drawn in, so counting pixels later tells a
            // selected drawing from a plain one.
            HBRUSH brush = CreateSolidBrush((draw->itemState & ODS_SELECTED) ? kMagenta : kYellow);
            FillRect(draw->hDC, &draw->rcItem, brush);
            DeleteObject(brush);
            return TRUE;
        }
        return std::nullopt;
    };
    // Two snapshots of the same counts, taken before and after the keys. The expectations run on
    // them once the pop-up has closed.
    struct Looked {
        int red = 0, black = 0, green = 0, blueOnChecked = 0, blue = 0, greenOnUnchecked = 0, yellow = 0, magenta = 0;
        int ownerHeight = 0;
    } before, selected;
    // Has to be called from the answerer, while the pop-up is up: its pixels and item rectangles
    // can't be read afterwards.
    auto look = [](Looked* l) {
        l->red = CountIn(0, kRed);
        l->black = CountIn(0, RGB(0, 0, 0));
        l->green = CountIn(1, kGreen);
        l->blueOnChecked = CountIn(1, kBlue);
        l->blue = CountIn(2, kBlue);
        l->greenOnUnchecked = CountIn(2, kGreen);
        l->yellow = CountIn(3, kYellow);
        l->magenta = CountIn(3, kMagenta);
        RECT r = platform::PopupMenuItemRect(3);
        l->ownerHeight = r.bottom - r.top;
    };
    platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest&) {
        look(&before);
        // Nothing is selected when the pop-up opens, so the first Down goes to position 0 and the
        // fourth to position 3, the owner-drawn item. Return then chooses it, giving command 13.
        platform::TypeIntoPopupMenu({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN});
        look(&selected);
        platform::TypeIntoPopupMenu({VK_RETURN});
        return 0u;  // the keys chose
    });
    // With TPM_RETURNCMD the chosen command's ID is the return value.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, window_, nullptr), 13);

    // The 32-bit picture keeps its alpha: its transparent half shows the menu, not black.
    EXPECT_GE(before.red, 64);
    EXPECT_EQ(before.black, 0);
    EXPECT_GE(before.green, 64);
    EXPECT_EQ(before.blueOnChecked, 0);
    EXPECT_GE(before.blue, 64);
    EXPECT_EQ(before.greenOnUnchecked, 0);
    // The window measured and drew its item, and drew it again selected.
    EXPECT_EQ(before.ownerHeight, 26);
    // The handler asked for 90 by 26. The height must match exactly, but the width is given some
    // slack: at least 80 columns, or 2080 pixels, of the window's colour.
    EXPECT_GE(before.yellow, 26 * 80);
    EXPECT_EQ(before.magenta, 0);
    EXPECT_GE(selected.magenta, 26 * 80);
    EXPECT_EQ(selected.yellow, 0);
    // One measurement serves the whole life of the pop-up, however often the item is drawn.
    // ASSERT, since measured[0] is read next.
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_EQ(measured[0].CtlType, ODT_MENU);
    EXPECT_EQ(measured[0].itemID, 13u);
    EXPECT_EQ(measured[0].itemData, 0x77u);
    // The number of drawings is left open and the last one is examined. It is a selected one
    // because the item was still selected when Return closed the pop-up.
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().CtlType, ODT_MENU);
    EXPECT_EQ(drawn.back().itemID, 13u);
    EXPECT_EQ(drawn.back().itemData, 0x77u);
    // For a menu item, hwndItem carries the menu's handle instead of a window's.
    EXPECT_EQ(drawn.back().hwndItem, reinterpret_cast<HWND>(menu));
    EXPECT_TRUE(drawn.back().itemState & ODS_SELECTED);
    DestroyMenu(menu);
}

TEST_F(ShownPopupMenus, AKeyNoMnemonicMatchesAsksTheWindowWhatToDo) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, L"&Open");
    // The separator takes position 1, which puts Save at position 2. Its command ID is also 2, but
    // the answers to WM_MENUCHAR below name the position.
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, 2, L"Save");  // no mnemonic
    struct Case {
        const char* what;
        std::initializer_list<int> keys;
        // The high word says what to do and the low word is the zero-based position of the item
        // meant, which execute and select use. MAKELRESULT(2, MNC_EXECUTE) therefore runs Save.
        LRESULT answer;  // to WM_MENUCHAR
        UINT chosen;
        bool asked;
        // Whether the pop-up is still up after the last key, seen from within the answerer.
        bool openAfter;
    } cases[] = {
        {"execute", {'X'}, MAKELRESULT(2, MNC_EXECUTE), 2, true, false},
        {"select, then Enter", {'X', VK_RETURN}, MAKELRESULT(2, MNC_SELECT), 2, true, false},
        {"select only", {'X'}, MAKELRESULT(0, MNC_SELECT), 0, true, true},
        {"close", {'X', VK_RETURN}, MAKELRESULT(0, MNC_CLOSE), 0, true, false},
        {"ignore", {'X'}, MAKELRESULT(0, MNC_IGNORE), 0, true, true},
        {"ignore, then a mnemonic", {'X', 'O'}, MAKELRESULT(0, MNC_IGNORE), 1, true, false},
        {"a mnemonic is not asked", {'O'}, MAKELRESULT(2, MNC_EXECUTE), 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is emptied so that Received counts this case's messages alone.
        log_.clear();
        onMessage_ = [&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            return message == WM_MENUCHAR ? std::optional<LRESULT>(c.answer) : std::nullopt;
        };
        bool open = false;
        platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest&) {
            platform::TypeIntoPopupMenu(c.keys);
            // The first item's rectangle serves as the probe: a bottom above zero means the pop-up
            // is still shown. It has to be read here, before the answerer returns and ends the
            // pop-up in any case.
            open = platform::PopupMenuItemRect(0).bottom > 0;
            return 0u;
        });
        EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, window_, nullptr), static_cast<BOOL>(c.chosen));
        EXPECT_EQ(open, c.openAfter);
        auto asked = Received({WM_MENUCHAR});
        // At most one question per case: in "ignore, then a mnemonic" X is asked about, while O
        // matches Open and is not. ASSERT guards the reading of asked[0].
        ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            // The key typed is the virtual key 'X'. Without Shift it yields the lower-case
            // character, and the message carries the character.
            EXPECT_EQ(LOWORD(asked[0].wParam), L'x');
            EXPECT_EQ(HIWORD(asked[0].wParam), MF_POPUP);
            EXPECT_EQ(asked[0].lParam, reinterpret_cast<LPARAM>(menu));
        }
    }
    DestroyMenu(menu);
}

TEST_F(ShownPopupMenus, LeftAndRightGoAlongTheMenuBar) {
    // File (Open 1, Recent > Empty 3), Edit (Find 4), Help 5 (a command), View (Zoom 6).
    HMENU bar = CreateMenu(), file = CreatePopupMenu(), recent = CreatePopupMenu(), edit = CreatePopupMenu(),
          view = CreatePopupMenu();
    AppendMenuW(recent, MF_STRING, 3, L"&Empty");
    AppendMenuW(file, MF_STRING, 1, L"&Open");
    AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), L"&Recent");
    AppendMenuW(edit, MF_STRING, 4, L"&Find");
    AppendMenuW(view, MF_STRING, 6, L"&Zoom");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"&Edit");
    AppendMenuW(bar, MF_STRING, 5, L"&Help");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
    // A menu set on a window is destroyed together with it, sub-menus included, so the test
    // doesn't destroy the bar itself.
    ASSERT_TRUE(SetMenu(window_, bar));
    // Each pop-up shows with its first item selected (opened from the keyboard).
    struct Case {
        const char* what;
        // The outer index is the turn of the pop-up. For {{VK_RIGHT}, {VK_RIGHT}, {VK_RETURN}},
        // File gets Right, Edit gets Right, which skips Help, and View gets Return, which chooses
        // Zoom, command 6.
        std::vector<std::vector<int>> typed;  // in each pop-up opened, in turn
        // The pop-ups the answerer was called for. Recent is not among them, as a sub-menu opens
        // within its parent's turn and the same call goes on typing into it.
        std::vector<HMENU> opened;
        std::vector<UINT> commands;
        bool recentOpened = false;
    } cases[] = {
        {"Right, then a command", {{VK_RIGHT}, {VK_RETURN}}, {file, edit}, {4}},
        {"Right passes the command on the bar", {{VK_RIGHT}, {VK_RIGHT}, {VK_RETURN}}, {file, edit, view}, {6}},
        {"Left goes round the end", {{VK_LEFT}, {VK_LEFT}, {VK_ESCAPE}}, {file, view, edit}, {}},
        {"Right on a sub-menu item opens it; Left closes it", {{VK_DOWN, VK_RIGHT, VK_LEFT, VK_UP, VK_RETURN}},
         {file}, {1}, true},
        {"Right in a sub-menu goes on along the bar", {{VK_DOWN, VK_RIGHT, VK_RIGHT}, {VK_ESCAPE}}, {file, edit}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<HMENU> opened;
        platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest& r) {
            EXPECT_TRUE(r.fromMenuBar);
            // Read before push_back, so the first pop-up has turn 0.
            std::size_t turn = opened.size();
            opened.push_back(r.menu);
            // An unexpected extra pop-up gets no keys and just closes; the comparison of opened
            // below then reports it.
            if (turn < c.typed.size())
                for (int vk : c.typed[turn])
                    platform::TypeIntoPopupMenu({vk});
            return 0u;
        });
        log_.clear();
        Press({VK_MENU, 'F'});
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(Commands(), c.commands);
        // One menu loop for the whole walk along the bar.
        EXPECT_EQ(Received({WM_ENTERMENULOOP}).size(), 1u);
        EXPECT_EQ(Received({WM_EXITMENULOOP}).size(), 1u);
        bool recentOpened = false;
        // The answerer doesn't see sub-menus, so Recent's opening is read from the log:
        // WM_INITMENUPOPUP carries the handle of the menu about to show in wParam.
        for (const auto& init : Received({WM_INITMENUPOPUP}))
            recentOpened |= init.wParam == reinterpret_cast<WPARAM>(recent);
        EXPECT_EQ(recentOpened, c.recentOpened);
    }
}

// As on the desktop: a menu opened by a key shows its first item selected,
// so that Return chooses it; one opened by a click shows none selected until
// the mouse or a key picks one.
TEST_F(ShownPopupMenus, AMenuOpenedByAKeySelectsItsFirstItemOneOpenedByAClickNone) {
    HMENU bar = CreateMenu(), file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, 1, L"&Open");
    AppendMenuW(file, MF_STRING, 2, L"&Close");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    ASSERT_TRUE(SetMenu(window_, bar));
    POINT onFile{10, 0};
    ClientToScreen(window_, &onFile);
    // The menu bar lies directly above the client area. Going up half its height from the client's
    // top edge lands in the middle of the bar; with a bar 20 pixels high, 10 above the edge.
    onFile.y -= GetSystemMetrics(SM_CYMENU) / 2;
    const struct Case {
        const char* what;
        std::function<void()> open;
        bool keyboard;
        std::vector<UINT> commands;  // after Return alone
    } cases[] = {
        {"Alt and the menu's letter", [&] { Press({VK_MENU, 'F'}); }, true, {1}},
        {"F10, then Return on the bar", [&] { Tap({VK_F10, VK_RETURN}); }, true, {1}},
        {"a click on the bar",
         [&] {
             platform::SimulateMouseButton(platform::MouseButton::Left, true, onFile);
             platform::SimulateMouseButton(platform::MouseButton::Left, false, onFile);
             Pump();
         },
         false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A list rather than one flag, so the comparison with a single element also fails when the
        // pop-up opened twice or not at all.
        std::vector<bool> fromKeyboard;
        platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest& r) {
            fromKeyboard.push_back(r.fromKeyboard);
            // The same key in each case shows the difference: with the first item selected it
            // chooses Open, command 1; with none selected it sends no command.
            platform::TypeIntoPopupMenu({VK_RETURN});
            return 0u;  // the keys chose
        });
        log_.clear();
        c.open();
        EXPECT_EQ(fromKeyboard, std::vector<bool>{c.keyboard});
        EXPECT_EQ(Commands(), c.commands);
    }
}

// A menu opened from the keyboard whose first item is a sub-menu highlights
// it without opening it: the letters act in the menu shown until Right or
// Return opens the sub-menu, and then in the sub-menu.
TEST_F(ShownPopupMenus, AFirstItemThatIsASubMenuOpensOnlyOnAKey) {
    // View: Toolbars > (Zoom 7, Mark and Measure 8), Zoom > (Zoom In 9, Zoom Out 10), Status Bar 11.
    HMENU bar = CreateMenu(), view = CreatePopupMenu(), toolbars = CreatePopupMenu(), zoom = CreatePopupMenu();
    // Z is deliberately a mnemonic both here and in View. Command 7 means the letter acted in
    // Toolbars, whereas View's own Z opens the Zoom sub-menu.
    AppendMenuW(toolbars, MF_STRING, 7, L"&Zoom");
    AppendMenuW(toolbars, MF_STRING, 8, L"&Mark and Measure");
    AppendMenuW(zoom, MF_STRING, 9, L"Zoom &In");
    AppendMenuW(zoom, MF_STRING, 10, L"Zoom &Out");
    AppendMenuW(view, MF_POPUP, reinterpret_cast<UINT_PTR>(toolbars), L"&Toolbars");
    AppendMenuW(view, MF_POPUP, reinterpret_cast<UINT_PTR>(zoom), L"&Zoom");
    AppendMenuW(view, MF_STRING, 11, L"&Status Bar");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
    ASSERT_TRUE(SetMenu(window_, bar));
    const struct Case {
        const char* what;
        // In {'T', 'Z'}, T opens Toolbars and Z chooses its item 7. In {'Z', VK_RETURN}, Z opens
        // Zoom with its first item selected and Return chooses that, 9.
        std::vector<int> keys;
        std::vector<UINT> commands;
        std::vector<HMENU> opened;  // the sub-menus brought up to date, in turn
    } cases[] = {
        {"Escape", {VK_ESCAPE}, {}, {}},
        {"the sub-menu's letter, then its item's", {'T', 'Z'}, {7}, {toolbars}},
        {"Right opens the sub-menu", {VK_RIGHT, VK_RETURN}, {7}, {toolbars}},
        {"Return opens the sub-menu", {VK_RETURN, VK_RETURN}, {7}, {toolbars}},
        {"the other sub-menu's letter", {'Z', VK_RETURN}, {9}, {zoom}},
        {"an item's letter", {'S'}, {11}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest&) {
            for (int vk : c.keys)
                platform::TypeIntoPopupMenu({vk});
            return 0u;  // the keys chose
        });
        log_.clear();
        Press({VK_MENU, 'V'});
        EXPECT_EQ(Commands(), c.commands);
        std::vector<HMENU> opened;
        // View itself is announced by the same message, so it is left out and the sub-menus
        // remain, in the order they opened. An empty list proves that highlighting Toolbars did
        // not open it.
        for (const menus_test::Seen& init : Received({WM_INITMENUPOPUP}))
            if (reinterpret_cast<HMENU>(init.wParam) != view)
                opened.push_back(reinterpret_cast<HMENU>(init.wParam));
        EXPECT_EQ(opened, c.opened);
    }
}

}  // namespace

namespace {

TEST_F(ShownPopupMenus, AnAnswererThatThrowsLeavesNoPopupBehind) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, L"&Open");
    // The return type is spelled out because the body has no return statement and would otherwise
    // be deduced as void.
    platform::SetPopupMenuAnswerer([](const platform::PopupMenuRequest&) -> UINT {
        // Selects an item first, so the exception leaves a pop-up that is already in use.
        platform::TypeIntoPopupMenu({VK_DOWN});
        throw std::runtime_error("answerer failed");
    });
    EXPECT_THROW(TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, window_, nullptr), std::runtime_error);
    // Outside an answerer nothing is shown, and the next pop-up is answered afresh.
    platform::TypeIntoPopupMenu({VK_RETURN});
    // CLR_INVALID, the value given for a pixel when no pop-up is shown.
    EXPECT_EQ(platform::PopupMenuPixel(1, 1), 0xFFFFFFFFu);
    platform::SetPopupMenuAnswerer([](const platform::PopupMenuRequest&) {
        platform::TypeIntoPopupMenu({VK_DOWN, VK_RETURN});
        return 0u;
    });
    // Down selects Open and Return chooses it, so the call returns 1 as if the failed pop-up had
    // not happened.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, window_, nullptr), 1);
    DestroyMenu(menu);
}

}  // namespace

}  // namespace platform_shown_popup_menu_test
