// Taking the commands this program does not offer out of its menus, and
// CTemplateMenu, which finds the pop-up that lists document templates.
#pragma once

#include <initializer_list>
#include <utility>

#include "platform/afxwin/afxwin.h"

class CTemplateMenu {
public:
    CTemplateMenu(int firstId, int count);

    // The top-level pop-up and the position in it of the template sub-menu:
    // a pop-up whose first command (descending through first items that are
    // pop-ups) is 32862, 32913 or lies in the menu's command range. (null, -1)
    // when there is none.
    std::pair<HMENU, int> FindTemplateSubmenu(HMENU menu) const;
    void RemoveTemplateSubmenu(HMENU menu) const;

private:
    int m_firstId;
    int m_count;
};

// The program's one template-menu object (first id 0, count 0).
const CTemplateMenu& TheTemplateMenu();

// Deletes every item with one of the ids, in sub-menus too.
void RemoveMenuCommands(HMENU menu, std::initializer_list<UINT> ids);
// Separators doubled or at the ends, then emptied top-level pop-ups.
void CleanUpMenu(HMENU menu);

// The trimming of start-up: the document menu (128) and the main menu (1);
// the Help entry goes when there is no local help page.
void TrimProgramMenus(HMENU documentMenu, HMENU mainMenu, bool helpPageExists);
