// Menus as data, in one table guarded by one lock.
#include "platform/user/menu.h"

#include "platform/user/internal/menudata.h"

#include "platform/win32/errors.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::user::menudata {

// Keeps menus as entries of one table and implements the menu calls on them. A handle is only a
// key into that table, and an item refers to its pop-up by another such handle, so a menu tree is
// a set of separate entries joined by handles. Calls that act on an item hold the table's lock,
// find the item by position or command through Locate, and change or read it in place. The table
// is allocated once and never freed, so it outlives the destruction of other statics at exit.
MenuTable& Table() {
    static MenuTable* table = new MenuTable;
    return *table;
}

// Takes no lock. The pointer leads into the table and dies with the menu's entry, so the caller
// must hold the lock for as long as it uses it.
Menu* Lookup(HMENU hMenu) {
    auto it = Table().menus.find(hMenu);
    if (it == Table().menus.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return &it->second;
}

// By command the search is depth first, and a pop-up item itself never matches. In a menu of a
// pop-up holding 100 followed by a plain item 200, command 100 gives the pop-up as owner and
// position 0, command 200 the outer menu and position 1. The two outputs are written only on
// success.
MenuItem* Locate(HMENU hMenu, UINT item, UINT flags, Menu** owner, int* position) {
    Menu* menu = Lookup(hMenu);
    if (!menu)
        return nullptr;
    if (flags & MF_BYPOSITION) {
        if (item >= menu->items.size())
            return nullptr;
        if (owner)
            *owner = menu;
        if (position)
            *position = static_cast<int>(item);
        return &menu->items[item];
    }
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        MenuItem& candidate = menu->items[i];
        if (candidate.popup) {
            if (MenuItem* inner = Locate(candidate.popup, item, flags, owner, position))
                return inner;
            continue;
        }
        if (!(candidate.flags & MF_SEPARATOR) && candidate.id == item) {
            if (owner)
                *owner = menu;
            if (position)
                *position = static_cast<int>(i);
            return &candidate;
        }
    }
    return nullptr;
}

// The level that holds the command answers with a null pop-up; the level above fills in that
// pop-up, the menu it hangs in and its index, and outer levels pass this on. A command directly in
// hMenu comes back with a null pop-up and -1. Each level takes the lock again, so it has to be
// recursive.
Holder FindHolder(HMENU hMenu, UINT command) {
    Guard guard(Table().lock);
    Menu* menu = Lookup(hMenu);
    if (!menu)
        return {};
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        if (item.popup) {
            Holder inner = FindHolder(item.popup, command);
            if (inner.found) {
                if (!inner.popup)
                    inner = Holder{item.popup, hMenu, static_cast<int>(i), true};
                return inner;
            }
        } else if (!(item.flags & MF_SEPARATOR) && item.id == command) {
            return Holder{nullptr, nullptr, -1, true};
        }
    }
    return {};
}

}  // namespace platform::user::menudata

using namespace platform::user::menudata;

namespace {

constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;
// MF_HELP has the value of MF_RIGHTJUSTIFY (0x4000), so keeping it also keeps the mark that moves
// bar items to the right. MF_BYPOSITION is in neither mask and is not stored.
constexpr UINT kTypeBits = MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_POPUP | MF_MENUBARBREAK | MF_MENUBREAK |
                           MF_HELP | MF_USECHECKBITMAPS;

// The last two arguments change meaning with the flags: id is a menu handle under MF_POPUP, and
// text may be a bitmap handle or the owner's data, which must not be read as a string.
MenuItem MakeItem(UINT flags, UINT_PTR id, LPCWSTR text) {
    MenuItem item;
    item.flags = flags & (kStateBits | kTypeBits);
    if (flags & MF_POPUP)
        item.popup = reinterpret_cast<HMENU>(id);
    else
        item.id = id;
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text)
        item.text = text;
    if (flags & MF_BITMAP)
        item.bitmap = reinterpret_cast<HBITMAP>(const_cast<LPWSTR>(text));
    // An owner-drawn item's "text" is the owner's item data.
    if (flags & MF_OWNERDRAW)
        item.data = reinterpret_cast<ULONG_PTR>(text);
    return item;
}

HMENU NewMenu(bool popup) {
    MenuTable& table = Table();
    Guard guard(table.lock);
    HMENU handle = reinterpret_cast<HMENU>(table.next);
    table.next += 4;
    table.menus[handle].popup = popup;
    return handle;
}

void DestroyTree(HMENU hMenu) {
    auto it = Table().menus.find(hMenu);
    if (it == Table().menus.end())
        return;
    // Erasing the entry destroys its items, so the pop-up handles are copied out first. With the
    // entry gone before the descent, a handle met twice finds nothing the second time.
    std::vector<HMENU> popups;
    for (const MenuItem& item : it->second.items)
        if (item.popup)
            popups.push_back(item.popup);
    Table().menus.erase(it);
    for (HMENU popup : popups)
        DestroyTree(popup);
}

BOOL Take(HMENU hMenu, UINT uPosition, UINT uFlags, bool destroyPopup) {
    Guard guard(Table().lock);
    Menu* owner = nullptr;
    int position = 0;
    MenuItem* item = Locate(hMenu, uPosition, uFlags, &owner, &position);
    if (!item) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    HMENU popup = item->popup;
    owner->items.erase(owner->items.begin() + position);
    if (destroyPopup && popup)
        DestroyTree(popup);
    return TRUE;
}

}  // namespace

HMENU CreateMenu() { return NewMenu(false); }

HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU hMenu) {
    Guard guard(Table().lock);
    if (!Lookup(hMenu))
        return FALSE;
    DestroyTree(hMenu);
    return TRUE;
}

BOOL IsMenu(HMENU hMenu) {
    Guard guard(Table().lock);
    return Table().menus.count(hMenu) ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
    Guard guard(Table().lock);
    Menu* menu = Lookup(hMenu);
    if (!menu)
        return FALSE;
    menu->items.push_back(MakeItem(uFlags, uIDNewItem, lpNewItem));
    return TRUE;
}

BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
    Guard guard(Table().lock);
    Menu* menu = Lookup(hMenu);
    if (!menu)
        return FALSE;
    MenuItem item = MakeItem(uFlags, uIDNewItem, lpNewItem);
    if (uFlags & MF_BYPOSITION) {
        // A position past the end appends: 9 in a menu of three items becomes 3.
        std::size_t at = uPosition > menu->items.size() ? menu->items.size() : uPosition;
        menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(at), item);
        return TRUE;
    }
    // Before the item with that command, in whichever menu holds it.
    Menu* owner = nullptr;
    int position = 0;
    // An unknown command is no failure: the item goes to the end of hMenu itself.
    if (!Locate(hMenu, uPosition, MF_BYCOMMAND, &owner, &position)) {
        menu->items.push_back(item);
        return TRUE;
    }
    owner->items.insert(owner->items.begin() + position, item);
    return TRUE;
}

BOOL ModifyMenuW(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
    Guard guard(Table().lock);
    MenuItem* item = Locate(hMnu, uPosition, uFlags);
    if (!item) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    // MakeItem starts from a blank item, so what the arguments can't express is carried over from
    // the old one. Item data is replaced only when MF_OWNERDRAW supplies new data.
    MenuItem kept = *item;
    *item = MakeItem(uFlags, uIDNewItem, lpNewItem);
    item->radio = kept.radio;
    if (!(uFlags & MF_OWNERDRAW))
        item->data = kept.data;
    item->checked = kept.checked;
    item->unchecked = kept.unchecked;
    return TRUE;
}

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) { return Take(hMenu, uPosition, uFlags, false); }

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) { return Take(hMenu, uPosition, uFlags, true); }

int GetMenuItemCount(HMENU hMenu) {
    Guard guard(Table().lock);
    Menu* menu = Lookup(hMenu);
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
    Guard guard(Table().lock);
    MenuItem* item = nPos < 0 ? nullptr : Locate(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION);
    if (!item || item->popup)
        return 0xFFFFFFFF;
    return static_cast<UINT>(item->id);
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
    Guard guard(Table().lock);
    MenuItem* item = nPos < 0 ? nullptr : Locate(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION);
    return item ? item->popup : nullptr;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
    Guard guard(Table().lock);
    MenuItem* item = Locate(hMenu, uId, uFlags);
    if (!item)
        return 0xFFFFFFFF;
    UINT state = item->flags | (item->radio ? MFT_RADIOCHECK : 0);
    if (item->popup) {
        Menu* popup = Lookup(item->popup);
        // The count starts at bit 8, so flags from there up are dropped first: a pop-up with three
        // items and no state bits gives 0x310.
        state = (state & 0xFF) | MF_POPUP | (popup ? static_cast<UINT>(popup->items.size()) << 8 : 0);
    }
    return state;
}

int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags) {
    Guard guard(Table().lock);
    MenuItem* item = Locate(hMenu, uIDItem, flags);
    if (!item)
        return 0;
    int length = static_cast<int>(item->text.size());
    if (!lpString || cchMax <= 0)
        return length;
    // One place is kept for the terminator: ten characters into a buffer of 5 copy four and return
    // 4. Without a buffer the full length has already been returned, so a caller can size one.
    int count = std::min(length, cchMax - 1);
    std::wmemcpy(lpString, item->text.c_str(), count);
    lpString[count] = L'\0';
    return count;
}

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
    Guard guard(Table().lock);
    MenuItem* item = Locate(hMenu, uIDEnableItem, uEnable);
    if (!item)
        return -1;
    UINT previous = item->flags & (MF_GRAYED | MF_DISABLED);
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(previous);
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
    Guard guard(Table().lock);
    MenuItem* item = Locate(hMenu, uIDCheckItem, uCheck);
    if (!item)
        return 0xFFFFFFFF;
    DWORD previous = item->flags & MF_CHECKED;
    item->flags = (item->flags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    return previous;
}

BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags) {
    Guard guard(Table().lock);
    Menu* owner = nullptr;
    int checkPosition = 0;
    // By command the group may lie in a pop-up, so the loop below works on the menu that holds the
    // item, not on hmenu.
    if (!Locate(hmenu, check, flags, &owner, &checkPosition))
        return FALSE;
    for (std::size_t i = 0; i < owner->items.size(); ++i) {
        MenuItem& item = owner->items[i];
        bool inRange = (flags & MF_BYPOSITION) ? (i >= first && i <= last)
                                               : (!item.popup && item.id >= first && item.id <= last);
        if (!inRange)
            continue;
        // Compared by position, so if two items share the id only the one Locate found is checked.
        // With ids 10 to 12 and check 11, items 10 and 12 lose their mark and 11 gains it.
        bool checked = static_cast<int>(i) == checkPosition;
        item.flags = (item.flags & ~MF_CHECKED) | (checked ? MF_CHECKED : 0);
        if (checked)
            item.radio = true;
    }
    return TRUE;
}
