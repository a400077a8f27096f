/*
 * Removes menu entries in stages, since each stage depends on what is still in place. Entries
 * found by position go first, then single commands by id, and after each round CleanUpMenu takes
 * away the separators and pop-ups left without use. The template sub-menu has no id of its own, so
 * CTemplateMenu recognises it by the first command inside it. Either menu may be null and is then
 * passed over.
 */
#include "app/MenuTrimming.h"

#include "foundation/gui/MenuHelpers.h"
#include "resources/resource.h"

namespace {

constexpr int kDataSourcesPosition = 3;  // the document menu's "&Data Sources" pop-up

// The first command reached through first items that are pop-ups.
UINT FirstCommandOf(HMENU popup) {
    // Follows position 0 downwards until it holds a command. An empty pop-up on the way ends the
    // loop, and the result is 0.
    while (popup && GetMenuItemCount(popup) > 0) {
        HMENU inner = GetSubMenu(popup, 0);
        if (!inner)
            return GetMenuItemID(popup, 0);
        popup = inner;
    }
    return 0;
}

// Commands that neither menu offers once started.
void RemoveUnsupported(HMENU menu, bool documentMenu) {
    // The two lists differ: the document menu also loses commands such as export, find and
    // scripts.
    if (documentMenu) {
        RemoveMenuCommands(menu, {ID_FILE_NEW, ID_FILE_REPAIR, ID_FILE_IMPORT, ID_FILE_EXPORT, ID_FILE_CREATE_IMAGE,
                                  ID_FILE_CLEAN_UP, 59392, ID_VIEW_FIND_TOOLBAR, ID_AUTO_SCROLL, ID_FIND,
                                  ID_SCRIPTS, ID_SHIFT_R_TO_B, ID_SHIFT_B_TO_R, ID_RESET_TIME_OFFSET,
                                  ID_WIRESHARK_SETUP});
    } else {
        RemoveMenuCommands(menu, {ID_FILE_NEW, ID_FILE_REPAIR, ID_FILE_IMPORT, 59392, ID_VIEW_FIND_TOOLBAR,
                                  ID_WIRESHARK_SETUP});
    }
    CleanUpMenu(menu);
}

}  // namespace

CTemplateMenu::CTemplateMenu(int firstId, int count) : m_firstId(firstId), m_count(count) {}

std::pair<HMENU, int> CTemplateMenu::FindTemplateSubmenu(HMENU menu) const {
    // A null menu counts as having no items, so the search ends in (null, -1).
    const int topCount = menu ? GetMenuItemCount(menu) : 0;
    for (int top = 0; top < topCount; ++top) {
        HMENU popup = GetSubMenu(menu, top);
        if (!popup)
            continue;
        const int count = GetMenuItemCount(popup);
        for (int i = 0; i < count; ++i) {
            HMENU item = GetSubMenu(popup, i);
            if (!item)
                continue;
            const UINT id = FirstCommandOf(item);
            // Widened to a signed type first: in unsigned arithmetic an id below m_firstId would
            // wrap to a huge number instead of going negative.
            const long long inRange = static_cast<long long>(id) - m_firstId;
            // With a count of 0, as in TheTemplateMenu, no id passes the range test, and the two
            // fixed ids alone identify the sub-menu.
            if (id == ID_FILE_NEW_FROM_CURRENT || id == ID_TEMPLATE_NONE_FOUND || (inRange >= 0 && inRange < m_count))
                return {popup, i};
        }
    }
    return {nullptr, -1};
}

void CTemplateMenu::RemoveTemplateSubmenu(HMENU menu) const {
    const auto [popup, position] = FindTemplateSubmenu(menu);
    if (popup)
        DeleteMenu(popup, static_cast<UINT>(position), MF_BYPOSITION);
}

const CTemplateMenu& TheTemplateMenu() {
    static const CTemplateMenu menu(0, 0);
    return menu;
}

void RemoveMenuCommands(HMENU menu, std::initializer_list<UINT> ids) {
    // DeleteMenu takes out one matching item per call, so it is repeated until it fails; a command
    // listed twice then goes completely.
    for (UINT id : ids)
        while (DeleteMenu(menu, id, MF_BYCOMMAND)) {
        }
}

void CleanUpMenu(HMENU menu) {
    // Separators go first, so that a pop-up holding nothing else is empty by the time empty
    // pop-ups are removed.
    RemoveRedundantSeparators(menu);
    RemoveEmptySubmenus(menu, false);
}

void TrimProgramMenus(HMENU documentMenu, HMENU mainMenu, bool helpPageExists) {
    if (documentMenu) {
        // Must come before any CleanUpMenu: once an emptied top-level pop-up is gone, position 3
        // may name another one. For the same reason a menu is to be trimmed only once.
        DeleteMenu(documentMenu, kDataSourcesPosition, MF_BYPOSITION);
        TheTemplateMenu().RemoveTemplateSubmenu(documentMenu);
        RemoveMenuCommands(documentMenu, {ID_FILE_CREATE_TEMPLATE, ID_FILE_SPLIT, ID_VIEW_DATA_SOURCES_TOOLBAR,
                                          ID_FIRST_STEPS, ID_REVISION_HISTORY});
    }
    if (mainMenu) {
        TheTemplateMenu().RemoveTemplateSubmenu(mainMenu);
        RemoveMenuCommands(mainMenu, {ID_VIEW_DATA_SOURCES_TOOLBAR, ID_FIRST_STEPS, ID_REVISION_HISTORY});
    }
    for (HMENU menu : {documentMenu, mainMenu}) {
        if (!menu)
            continue;
        if (!helpPageExists)
            RemoveMenuCommands(menu, {ID_HELP_PAGE});
        RemoveMenuCommands(menu, {ID_SWITCH_TO_SIBLING, ID_VIEW_SIBLING_TOOLBAR});
        RemoveMenuCommands(menu, {ID_VIEW_TEST_REPORT_TOOLBAR});
        CleanUpMenu(menu);
    }
    if (documentMenu)
        RemoveUnsupported(documentMenu, true);
    if (mainMenu)
        RemoveUnsupported(mainMenu, false);
    // The plug-in list goes last; the pop-up it leaves empty goes with it.
    for (HMENU menu : {documentMenu, mainMenu}) {
        if (menu) {
            RemoveMenuCommands(menu, {ID_PLUGINS});
            CleanUpMenu(menu);
        }
    }
}
