/*
 * Checks the helpers that tidy, search, copy and mark menus. Most tests write a menu as a line of
 * text, which BuildMenu turns into a real menu; after the helper has run, Describe turns the menu
 * back into text for comparison. Both use the same notation, so each case reads as before and
 * after. The copy test fills items field by field instead, because the notation has no place for
 * states, bitmaps or item data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/gui/MenuHelpers.h"

namespace menu_helpers_test {

namespace {

// A menu written as text: a word is a command item (its id is its position
// in the text from 1), "-" a separator, "[" opens a sub-menu named by the item
// before it ("Name [ ... ]"), "[]" right after a name an empty one.
HMENU BuildMenu(const std::vector<std::wstring>& words, std::size_t& at, UINT& nextId) {
    // The caller owns the outermost menu. Sub-menus belong to their parent once appended, so one
    // DestroyMenu frees the whole tree.
    HMENU menu = CreatePopupMenu();
    // The position is shared by reference with the nested calls: an inner call reads up to and
    // including its "]", and the outer loop goes on with the word after it. The outermost call
    // ends with the text.
    while (at < words.size()) {
        const std::wstring& word = words[at++];
        if (word == L"]")
            break;
        if (word == L"-") {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else if (at < words.size() && (words[at] == L"[" || words[at] == L"[]")) {
            // The test above looked one word ahead, so the name is already in hand and this steps
            // over the bracket.
            bool empty = words[at++] == L"[]";
            HMENU sub = empty ? CreatePopupMenu() : BuildMenu(words, at, nextId);
            AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), word.c_str());
        } else {
            // Only commands use up an id, counted in text order through all levels. "A - Sub [ X ]
            // B" gives A 1, X 2 and B 3; separators and sub-menu names take none.
            AppendMenuW(menu, MF_STRING, nextId++, word.c_str());
        }
    }
    return menu;
}

HMENU BuildMenu(const std::wstring& text) {
    std::vector<std::wstring> words;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L' ', start);
        if (end == std::wstring::npos)
            end = text.size();
        // Two spaces in a row or one at the start would otherwise yield an empty word, which would
        // become a command without a name.
        if (end > start)
            words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::size_t at = 0;
    UINT nextId = 1;
    return BuildMenu(words, at, nextId);
}

// The menu written back in the same form (without ids).
std::wstring Describe(HMENU menu) {
    std::wstring text;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (!text.empty())
            text += L' ';
        if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) {
            text += L'-';
            continue;
        }
        // Room for 63 characters, so a longer name would be cut; the names described in these
        // tests are short.
        wchar_t name[64] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), name, 64, MF_BYPOSITION);
        text += name;
        // Only a popup item has a sub-menu. An empty one is written "[]", so it can be told from a
        // command of the same name.
        if (HMENU sub = GetSubMenu(menu, i)) {
            std::wstring inner = Describe(sub);
            text += inner.empty() ? L" []" : L" [ " + inner + L" ]";
        }
    }
    return text;
}

// Cuts each wide character down to a char, which is enough for the ASCII menu texts used in
// failure messages.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

}  // namespace

TEST(MenuHelpers, RemoveRedundantSeparatorsKeepsOneBetweenItemsAtEveryLevel) {
    struct Case {
        const wchar_t* menu;
        const wchar_t* expected;
    };
    // Separators go at the start, at the end and where they follow one another. A menu of nothing
    // but separators becomes empty, and a sub-menu emptied this way stays as "Sub []": this helper
    // removes no sub-menus.
    const Case cases[] = {
        {L"- A - - B -", L"A - B"},
        {L"A B", L"A B"},
        {L"- - -", L""},
        {L"-", L""},
        {L"A - B - C", L"A - B - C"},
        {L"A - - - B", L"A - B"},
        {L"Sub [ - X - - Y - ] - A", L"Sub [ X - Y ] - A"},
        {L"A - Sub [ - ] -", L"A - Sub []"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        HMENU menu = BuildMenu(c.menu);
        RemoveRedundantSeparators(menu);
        EXPECT_EQ(Describe(menu), c.expected) << Narrow(c.menu);
        DestroyMenu(menu);
    }
    RemoveRedundantSeparators(nullptr);
}

TEST(MenuHelpers, RemoveEmptySubmenusWithAndWithoutRecursion) {
    struct Case {
        const wchar_t* menu;
        bool recursive;
        const wchar_t* expected;
    };
    // Without recursion only sub-menus directly in the given menu are removed, so the "E []"
    // inside "Sub" stays. Separators are left alone in both modes.
    const Case cases[] = {
        {L"A E [] B", false, L"A B"},
        {L"E [] F []", false, L""},
        {L"Sub [ X E [] ] A", false, L"Sub [ X E [] ] A"},
        {L"Sub [ X E [] ] A", true, L"Sub [ X ] A"},
        {L"Sub [ Deep [ E [] ] ] A", true, L"Sub [ Deep [] ] A"},  // emptied by recursion: stays
        {L"Sub [ E [] ] A", true, L"Sub [] A"},
        {L"A - B", true, L"A - B"},
    };
    for (const Case& c : cases) {
        HMENU menu = BuildMenu(c.menu);
        RemoveEmptySubmenus(menu, c.recursive);
        EXPECT_EQ(Describe(menu), c.expected) << Narrow(c.menu) << (c.recursive ? " recursive" : "");
        DestroyMenu(menu);
    }
}

TEST(MenuHelpers, FindMenuItemPositionLooksAtTopLevelCommandsOnly) {
    HMENU menu = BuildMenu(L"A - Sub [ X ] B B");  // ids: A 1, X 2, B 3 and 4
    // The last item, at position 4, had id 4 and now shares id 3 with the item before it. The
    // search below must return 3, the first match.
    ModifyMenuW(menu, 4, MF_BYPOSITION | MF_STRING, 3, L"B");  // two items with id 3
    // Positions count every top-level entry: A 0, the separator 1, Sub 2 and the two B items 3 and
    // 4.
    EXPECT_EQ(FindMenuItemPosition(menu, 1), 0);
    EXPECT_EQ(FindMenuItemPosition(menu, 3), 3);
    EXPECT_EQ(FindMenuItemPosition(menu, 2), -1);  // only in the sub-menu
    EXPECT_EQ(FindMenuItemPosition(menu, 77), -1);
    EXPECT_EQ(FindMenuItemPosition(nullptr, 1), -1);
    DestroyMenu(menu);
}

TEST(MenuHelpers, CopyMenuCopiesEveryItemAndItsSubMenus) {
    // The bitmaps have no defined content because only their handles are compared: the copy refers
    // to the same bitmaps and does not duplicate them.
    HBITMAP itemBitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    HBITMAP checkedBitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    HBITMAP uncheckedBitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    // Longer than the copy keeps: its text is expected to end after 254 characters.
    const std::wstring longText(300, L'w');

    CMenu source;
    source.CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING | MF_CHECKED, 21, L"Inner");
    AppendMenuW(sub, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(sub, MF_STRING | MF_GRAYED, 22, L"Grey");

    struct Item {
        UINT type;
        UINT state;
        UINT id;
        HMENU subMenu;
        HBITMAP checked;
        HBITMAP unchecked;
        ULONG_PTR data;
        std::wstring text;
        HBITMAP bitmap;
    };
    // Each row exercises another mix of fields. The order matters, since the sub-menu at index 3
    // is later addressed by its position.
    const Item items[] = {
        {MFT_STRING, MFS_CHECKED | MFS_DEFAULT, 11, nullptr, checkedBitmap, uncheckedBitmap, 0x1234, L"&Open", nullptr},
        {MFT_SEPARATOR, 0, 0, nullptr, nullptr, nullptr, 0, L"", nullptr},
        {MFT_STRING | MFT_RADIOCHECK, MFS_GRAYED, 12, nullptr, nullptr, nullptr, 7, L"Radio", itemBitmap},
        {MFT_STRING, 0, 0, sub, nullptr, nullptr, 99, L"More", nullptr},
        {MFT_BITMAP, 0, 13, nullptr, nullptr, nullptr, 0, L"", itemBitmap},
        {MFT_STRING, 0, 14, nullptr, nullptr, nullptr, 0, longText, nullptr},
    };
    for (const Item& item : items) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        // The copy is read back with the same mask, so each field set here is also compared.
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_DATA | MIIM_STRING |
                     MIIM_BITMAP;
        info.fType = item.type;
        info.fState = item.state;
        info.wID = item.id;
        info.hSubMenu = item.subMenu;
        info.hbmpChecked = item.checked;
        info.hbmpUnchecked = item.unchecked;
        info.dwItemData = item.data;
        // The field serves for reading and writing and is therefore not const; inserting only
        // reads the text.
        info.dwTypeData = const_cast<LPWSTR>(item.text.c_str());
        info.hbmpItem = item.bitmap;
        // The current count as position appends the item, so the index in the table is also the
        // position in the menu.
        ASSERT_TRUE(InsertMenuItemW(source, static_cast<UINT>(source.GetMenuItemCount()), TRUE, &info));
    }

    std::unique_ptr<CMenu> copy = CopyMenu(source);
    ASSERT_TRUE(copy && copy->GetSafeHmenu());
    ASSERT_NE(copy->GetSafeHmenu(), source.GetSafeHmenu());
    ASSERT_EQ(copy->GetMenuItemCount(), std::size(items));
    for (UINT i = 0; i < std::size(items); ++i) {
        const Item& item = items[i];
        // Larger than the 300 characters of the source text, so a cut found below comes from the
        // copy and not from this buffer.
        wchar_t text[400] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_DATA | MIIM_STRING |
                     MIIM_BITMAP;
        info.dwTypeData = text;
        info.cch = 400;
        ASSERT_TRUE(copy->GetMenuItemInfo(i, &info, TRUE));
        EXPECT_EQ(info.fType, item.type) << "item " << i;
        EXPECT_EQ(info.fState, item.state) << "item " << i;
        if (!item.subMenu)
            EXPECT_EQ(info.wID, item.id) << "item " << i;
        EXPECT_EQ(info.hbmpChecked, item.checked) << "item " << i;
        EXPECT_EQ(info.hbmpUnchecked, item.unchecked) << "item " << i;
        EXPECT_EQ(info.dwItemData, item.data) << "item " << i;
        EXPECT_EQ(std::wstring(text), item.text.substr(0, 254)) << "item " << i;
        EXPECT_EQ(info.hbmpItem, item.bitmap) << "item " << i;
        EXPECT_EQ(info.hSubMenu != nullptr, item.subMenu != nullptr) << "item " << i;
        if (item.subMenu) {
            EXPECT_NE(info.hSubMenu, item.subMenu) << "a copy, not the same sub-menu";
            EXPECT_EQ(Describe(info.hSubMenu), L"Inner - Grey");
            // Compared as a whole, so the item must be checked and nothing else.
            EXPECT_EQ(GetMenuState(info.hSubMenu, 21, MF_BYCOMMAND), MF_CHECKED);
            EXPECT_EQ(GetMenuState(info.hSubMenu, 22, MF_BYCOMMAND), MF_GRAYED);
        }
    }
    // The copy stands alone: changing the source leaves it as it was.
    source.DeleteMenu(3, MF_BYPOSITION);
    // DeleteMenu also destroys the sub-menu of the deleted item. Had the copy shared its handle,
    // the text read below would be gone.
    EXPECT_EQ(copy->GetMenuItemCount(), std::size(items));
    EXPECT_EQ(Describe(copy->GetSubMenu(3)->GetSafeHmenu()), L"Inner - Grey");

    // No menu handle was created here, yet the copy must be a real menu with no items.
    CMenu empty;
    std::unique_ptr<CMenu> emptyCopy = CopyMenu(empty);
    ASSERT_TRUE(emptyCopy && emptyCopy->GetSafeHmenu());
    EXPECT_EQ(emptyCopy->GetMenuItemCount(), 0u);

    // Destroying a menu does not free the bitmaps its items refer to, so they are deleted here,
    // after both menus are gone.
    copy.reset();
    source.DestroyMenu();
    DeleteObject(itemBitmap);
    DeleteObject(checkedBitmap);
    DeleteObject(uncheckedBitmap);
}

TEST(MenuHelpers, SetMenuRadioMarksMenuItemsAndLeavesControlsAlone) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 31, L"One");
    menu.AppendMenu(MF_STRING, 32, L"Two");

    CCmdUI onMenu;
    onMenu.m_pMenu = &menu;
    SetMenuRadio(&onMenu, 32, true);
    EXPECT_EQ(menu.GetMenuState(32, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    // The round mark is part of the item's type while being checked is part of its state, so the
    // type is asked for separately.
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE;
    menu.GetMenuItemInfo(32, &info);
    EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
    // The helper does not clear the other items of a group; the caller has to call it for each id.
    EXPECT_EQ(menu.GetMenuState(31, MF_BYCOMMAND) & MF_CHECKED, 0u) << "only the one id";

    SetMenuRadio(&onMenu, 32, false);
    EXPECT_EQ(menu.GetMenuState(32, MF_BYCOMMAND) & MF_CHECKED, 0u);

    // With no menu set, and with no object at all, the calls must do nothing. Id 31 exists in the
    // menu above, so a mark that reached it by mistake would show.
    CCmdUI onButton;  // a tool-bar button: no menu
    SetMenuRadio(&onButton, 31, true);
    SetMenuRadio(nullptr, 31, true);
    EXPECT_EQ(menu.GetMenuState(31, MF_BYCOMMAND) & MF_CHECKED, 0u);
}

}  // namespace menu_helpers_test
