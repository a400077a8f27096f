/*
 * Walks Win32 menus by position to copy, search and trim them, and sets radio marks for update
 * handlers. Copying and separator trimming descend into every sub-menu, removing empty sub-menus
 * does so on request, and the search stays at the top level. The functions that delete walk from
 * the last item to the first, so a deletion never shifts an item still to be visited.
 */
#include "foundation/gui/MenuHelpers.h"

namespace {

// Room for the longest item text copied, with its terminating zero.
constexpr UINT kMenuTextCapacity = 255;

// An item that cannot be queried counts as no separator and is therefore kept.
bool IsSeparator(HMENU menu, int position) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE;
    return GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info) && (info.fType & MFT_SEPARATOR);
}

HMENU CopyMenuHandle(HMENU source) {
    HMENU copy = CreatePopupMenu();
    if (!copy)
        return nullptr;
    // A failed count is -1, which skips the loop and leaves the copy empty.
    int count = source ? GetMenuItemCount(source) : 0;
    for (int position = 0; position < count; ++position) {
        wchar_t text[kMenuTextCapacity] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_DATA | MIIM_STRING |
                     MIIM_BITMAP;
        info.dwTypeData = text;
        info.cch = kMenuTextCapacity;
        if (!GetMenuItemInfoW(source, static_cast<UINT>(position), TRUE, &info))
            continue;
        if (info.hSubMenu) {
            // The sub-menu needs a copy of its own: destroying a menu destroys its sub-menus too,
            // so a shared handle would be lost to the other menu.
            info.hSubMenu = CopyMenuHandle(info.hSubMenu);
            info.wID = 0;  // a pop-up item reports its sub-menu's handle as its id
        }
        info.dwTypeData = text;
        InsertMenuItemW(copy, static_cast<UINT>(position), TRUE, &info);
    }
    return copy;
}

}  // namespace

std::unique_ptr<CMenu> CopyMenu(const CMenu& menu) {
    auto copy = std::make_unique<CMenu>();
    // The CMenu takes over the new handle. The returned pointer is set even when the pop-up could
    // not be created, so the handle is what tells.
    copy->Attach(CopyMenuHandle(menu.GetSafeHmenu()));
    return copy;
}

int FindMenuItemPosition(HMENU menu, UINT commandId) {
    int count = menu ? GetMenuItemCount(menu) : 0;
    for (int position = 0; position < count; ++position) {
        // Pop-up items are passed over because GetMenuItemID gives -1 for them, which a search for
        // 0xFFFFFFFF would otherwise match.
        if (!GetSubMenu(menu, position) && GetMenuItemID(menu, position) == commandId)
            return position;
    }
    return -1;
}

void RemoveEmptySubmenus(HMENU menu, bool recursive) {
    if (!menu)
        return;
    for (int position = GetMenuItemCount(menu) - 1; position >= 0; --position) {
        HMENU subMenu = GetSubMenu(menu, position);
        if (!subMenu)
            continue;
        // DeleteMenu also destroys the empty sub-menu's handle. The count is taken before the
        // recursion, so a sub-menu emptied by the recursion is not deleted.
        if (GetMenuItemCount(subMenu) <= 0)
            DeleteMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
        else if (recursive)
            RemoveEmptySubmenus(subMenu, true);
    }
}

void RemoveRedundantSeparators(HMENU menu) {
    if (!menu)
        return;
    // As if a separator followed the last item, so that trailing ones go.
    bool belowIsSeparator = true;
    for (int position = GetMenuItemCount(menu) - 1; position >= 0; --position) {
        // The lowest separator of a run stays and those directly above it go. From A, separator,
        // separator, B, separator, the last is deleted, the one above B is kept, the next one up
        // is deleted, and A, separator, B remains.
        if (IsSeparator(menu, position)) {
            if (belowIsSeparator || position == 0)
                DeleteMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
            belowIsSeparator = true;
            continue;
        }
        belowIsSeparator = false;
        if (HMENU subMenu = GetSubMenu(menu, position))
            RemoveRedundantSeparators(subMenu);
    }
}

void SetMenuRadio(CCmdUI* cmdUI, UINT commandId, bool checked) {
    if (!cmdUI || !cmdUI->m_pMenu)
        return;
    // The radio group consists of this one item, so marking it does not clear its neighbours; each
    // needs its own call with checked false.
    CMenu* menu = cmdUI->m_pMenu;
    if (checked)
        menu->CheckMenuRadioItem(commandId, commandId, commandId, MF_BYCOMMAND);
    else
        menu->CheckMenuItem(commandId, MF_BYCOMMAND | MF_UNCHECKED);
}
