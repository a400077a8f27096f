// MENUITEMINFOW reads and writes of the menu table, and default items.
#include "platform/user/menuitem.h"

#include "platform/user/internal/menudata.h"
#include "platform/user/menu.h"
#include "platform/win32/errors.h"

#include <algorithm>
#include <cwchar>

using namespace platform::user::menudata;

namespace {

// Moves item descriptions between a caller's MENUITEMINFOW and the shared menu table, with fMask
// choosing the fields that take part. Each public function takes the table's lock before it looks
// up a menu or item and holds it until it returns, because the pointers it finds lead straight
// into the table. Setting and inserting share one write path, Apply. A default item is a flag on
// the item itself, so making one the default also means clearing the flag on its neighbours in the
// same menu.
constexpr UINT kTypeFlags = MFT_BITMAP | MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_OWNERDRAW | MFT_SEPARATOR |
                            MFT_RIGHTJUSTIFY | MFT_RADIOCHECK;
// MFS_GRAYED covers two bits (0x0003), so the whole mask is 0x108B. State is read and written as
// this one group.
constexpr UINT kStateFlags = MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT;

// The structure may lack its last member, hbmpItem: with 8-byte pointers, 72 bytes are enough out
// of 80.
bool Valid(const MENUITEMINFOW* info) { return info && info->cbSize >= sizeof(MENUITEMINFOW) - sizeof(HBITMAP); }

// The radio mark lives in the item's own `radio` field, not in its flags, so it is masked out of
// the flags and added from there.
UINT TypeOf(const MenuItem& item) {
    return (item.flags & kTypeFlags & ~MFT_RADIOCHECK) | (item.radio ? MFT_RADIOCHECK : 0);
}

void Apply(MenuItem& item, const MENUITEMINFOW& info) {
    UINT mask = info.fMask;
    if (mask & (MIIM_FTYPE | MIIM_TYPE)) {
        // Only type bits are replaced; state bits and MF_POPUP stay. A checked separator (0x0808)
        // given fType 0 becomes a checked string item (0x0008).
        item.flags = (item.flags & ~(kTypeFlags & ~MFT_RADIOCHECK)) | (info.fType & kTypeFlags & ~MFT_RADIOCHECK);
        item.radio = (info.fType & MFT_RADIOCHECK) != 0;
    }
    if (mask & MIIM_TYPE) {
        // The old form: dwTypeData is the text of a string item, the bitmap of a bitmap item.
        item.text.clear();
        if (info.fType & MFT_BITMAP)
            item.bitmap = reinterpret_cast<HBITMAP>(info.dwTypeData);
        else if (!(info.fType & (MFT_SEPARATOR | MFT_OWNERDRAW)) && info.dwTypeData)
            item.text = info.dwTypeData;
    }
    // Runs after the MIIM_TYPE step, so this text wins when both are asked for. A null pointer
    // gives an empty text, since a string cannot be built from null.
    if (mask & MIIM_STRING)
        item.text = info.dwTypeData ? info.dwTypeData : L"";
    if (mask & MIIM_BITMAP)
        item.bitmap = info.hbmpItem;
    // The state is replaced, not added to: flags 0x1008 with fState 0x0003 become 0x0003, so the
    // check mark and the default are gone.
    if (mask & MIIM_STATE)
        item.flags = (item.flags & ~kStateFlags) | (info.fState & kStateFlags);
    if (mask & MIIM_ID)
        item.id = info.wID;
    // The handle and MF_POPUP change together, as other code tests either one. A null hSubMenu
    // turns the item back into a plain one.
    if (mask & MIIM_SUBMENU) {
        item.popup = info.hSubMenu;
        item.flags = info.hSubMenu ? (item.flags | MF_POPUP) : (item.flags & ~MF_POPUP);
    }
    if (mask & MIIM_CHECKMARKS) {
        item.checked = info.hbmpChecked;
        item.unchecked = info.hbmpUnchecked;
    }
    if (mask & MIIM_DATA)
        item.data = info.dwItemData;
}

// Clears MF_DEFAULT on every item of the menu but `keep`.
void ClearDefaults(Menu& menu, const MenuItem* keep) {
    // Items are compared by address, so `keep` must point into this menu's own list; a copy would
    // match nothing and lose its flag. Null clears them all.
    for (MenuItem& item : menu.items)
        if (&item != keep)
            item.flags &= ~MF_DEFAULT;
}

}  // namespace

BOOL GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii) {
    if (!Valid(lpmii)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Guard guard(Table().lock);
    const MenuItem* found = Locate(hmenu, item, fByPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!found) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    MENUITEMINFOW& info = *lpmii;
    UINT mask = info.fMask;
    if (mask & (MIIM_FTYPE | MIIM_TYPE))
        info.fType = TypeOf(*found);
    if (mask & MIIM_STATE)
        info.fState = found->flags & kStateFlags;
    // An item with a pop-up reports the pop-up's handle, cut to 32 bits, in place of its stored
    // id.
    if (mask & MIIM_ID)
        info.wID = static_cast<UINT>(found->popup ? reinterpret_cast<UINT_PTR>(found->popup) : found->id);
    if (mask & MIIM_SUBMENU)
        info.hSubMenu = found->popup;
    if (mask & MIIM_CHECKMARKS) {
        info.hbmpChecked = found->checked;
        info.hbmpUnchecked = found->unchecked;
    }
    if (mask & MIIM_DATA)
        info.dwItemData = found->data;
    if (mask & MIIM_BITMAP)
        info.hbmpItem = found->bitmap;
    // In the old form a bitmap item hands back its handle in dwTypeData, so the caller's buffer
    // and cch are left alone.
    if ((mask & MIIM_TYPE) && (found->flags & MF_BITMAP)) {
        info.dwTypeData = reinterpret_cast<LPWSTR>(found->bitmap);
    } else if (mask & (MIIM_STRING | MIIM_TYPE)) {
        UINT length = static_cast<UINT>(found->text.size());
        // A cch of 0 counts as a question for the length even with a buffer given, which also
        // keeps cch - 1 below from wrapping round.
        if (!info.dwTypeData || info.cch == 0) {
            info.cch = length;
        } else {
            // A text of 9 characters with cch 5 gives 4 characters, the terminator at index 4 and
            // cch 4.
            UINT count = std::min(length, info.cch - 1);
            std::wmemcpy(info.dwTypeData, found->text.c_str(), count);
            info.dwTypeData[count] = L'\0';
            info.cch = count;
        }
    }
    return TRUE;
}

BOOL SetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOW lpmii) {
    if (!Valid(lpmii)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Guard guard(Table().lock);
    Menu* owner = nullptr;
    // `owner` receives the menu that holds the item, which may be a pop-up below hmenu; the
    // default must be cleared there, not in hmenu.
    MenuItem* found = Locate(hmenu, item, fByPositon ? MF_BYPOSITION : MF_BYCOMMAND, &owner);
    if (!found) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    Apply(*found, *lpmii);
    if ((lpmii->fMask & MIIM_STATE) && (lpmii->fState & MFS_DEFAULT))
        ClearDefaults(*owner, found);
    return TRUE;
}

BOOL InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi) {
    if (!Valid(lpmi)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Guard guard(Table().lock);
    Menu* menu = Lookup(hmenu);
    if (!menu)
        return FALSE;
    MenuItem fresh;
    Apply(fresh, *lpmi);
    Menu* owner = menu;
    std::size_t at = menu->items.size();
    if (fByPosition) {
        // Position 10 in a menu of 3 items becomes 3, the end.
        at = std::min<std::size_t>(item, menu->items.size());
    } else {
        int position = 0;
        // A command found in a pop-up moves the insertion into that pop-up; an unknown command
        // appends to the named menu itself.
        if (Locate(hmenu, item, MF_BYCOMMAND, &owner, &position))
            at = static_cast<std::size_t>(position);
        else
            owner = menu;
    }
    owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(at), fresh);
    // The address is taken after the insertion, which may move the items, and it is the stored
    // item's, not that of `fresh`.
    if (fresh.flags & MF_DEFAULT)
        ClearDefaults(*owner, &owner->items[at]);
    return TRUE;
}

BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos) {
    Guard guard(Table().lock);
    Menu* menu = Lookup(hMenu);
    if (!menu)
        return FALSE;
    // Tested before fByPos, so -1 clears the default in both modes.
    if (uItem == static_cast<UINT>(-1)) {
        ClearDefaults(*menu, nullptr);
        return TRUE;
    }
    // Only the menu's own items, not those of its pop-ups.
    MenuItem* chosen = nullptr;
    if (fByPos) {
        if (uItem < menu->items.size())
            chosen = &menu->items[uItem];
    } else {
        // Pop-ups and separators cannot be chosen by id, though they can by position. With
        // duplicate ids the first item wins.
        for (MenuItem& item : menu->items)
            if (!item.popup && !(item.flags & MF_SEPARATOR) && item.id == uItem) {
                chosen = &item;
                break;
            }
    }
    if (!chosen) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    // Reached only once an item is chosen, so a failed search leaves the old default in place.
    ClearDefaults(*menu, chosen);
    chosen->flags |= MF_DEFAULT;
    return TRUE;
}

// The last argument is ignored: pop-ups are not entered, and a grayed default is reported like any
// other.
UINT GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT) {
    Guard guard(Table().lock);
    Menu* menu = Lookup(hMenu);
    if (!menu)
        return static_cast<UINT>(-1);
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        if (item.flags & MF_DEFAULT)
            return fByPos ? static_cast<UINT>(i) : static_cast<UINT>(item.id);
    }
    return static_cast<UINT>(-1);
}
