// The menu bar's layout and drawing, for the frame code.
#pragma once

#include "platform/user/handles.h"
#include "platform/user/popupmenu.h"

#include <QPainter>

#include <string>
#include <vector>

namespace platform::user {

// The items' rectangles on a bar, in the coordinates of `bar`.
std::vector<RECT> LayOutMenuBar(HMENU menu, const RECT& bar);

// The bar item shown highlighted (open or chosen by keys), or -1; set while
// the bar is tracked.
int MenuBarHighlight(HWND hwnd);
void SetMenuBarHighlight(HWND hwnd, int item);

// Draws the window's menu bar into `bar` (window coordinates).
void PaintMenuBar(QPainter& p, HWND hwnd, const RECT& bar);

// Shows a pop-up (answered by the test's answerer, by a person, or by
// nobody) between WM_INITMENUPOPUP and WM_UNINITMENUPOPUP; position is the
// pop-up's position in its parent. The chosen command, 0 for none.
// barMove: -1 or +1 when the person moved on to the previous or next
// pop-up of the menu bar (Left, Right), else 0.
UINT RunPopup(const platform::PopupMenuRequest& request, int position, int* barMove = nullptr);

// A menu item's text as shown: "&&" is one '&', a single '&' marks the next
// letter (its position in *mnemonicAt, -1 for none); the tab and what
// follows are left off.
std::wstring ShownMenuText(const std::wstring& text, int* mnemonicAt = nullptr);

// Opens a bar item's pop-up, or chooses a bar item that is a command;
// fromKeyboard: by a key, not a click (PopupMenuRequest::fromKeyboard).
void TrackMenuBarItem(HWND hwnd, int item, bool fromKeyboard);
// Alt or F10 pressed and released alone: the bar's first item is
// highlighted and nothing opens until a key asks (menubarkeys.cpp).
void EnterMenuBarFromKeyboard(HWND hwnd);

// The parts of a menu loop on the bar, for the loops of both files.
// What the loop chose: a command of the bar's window, or a system command of
// a maximised child (child set).
struct BarChoice {
    UINT command = 0;
    HWND child = nullptr;
};
// Opens the item (its pop-up, and on along the bar by Left and Right), or
// chooses it when it is a command; the menu loop is entered already.
BarChoice TrackBarItemInLoop(HWND hwnd, HMENU bar, int index, bool fromKeyboard);
// Leaves the menu loop: the highlight goes, WM_EXITMENULOOP, then the choice is posted.
void EndMenuBarLoop(HWND hwnd, const BarChoice& choice);
// The next bar item from `index` that opens a pop-up, round the bar's ends
// (direction -1 or +1); -1 when there is none.
int NeighbourPopup(HMENU bar, int index, int direction);
// The bar item whose mnemonic is `key` (any case), or -1.
int BarItemOfMnemonic(HMENU bar, wchar_t key);
// The item stands for a maximised child (its system menu or a caption button).
bool IsChildControlOfBar(HMENU bar, int index);
// WM_SYSCOMMAND SC_KEYMENU: the menu chosen by a key (0: Alt or F10 alone,
// which enters the bar, or without a bar shows the system menu; ' ': the
// system menu; '-' to a child window: its own system menu; else a mnemonic
// of the bar).
void KeyMenu(HWND hwnd, wchar_t key);
// WM_NCLBUTTONDOWN on HTMENU.
void ClickMenuBar(HWND hwnd, POINT screen);
// The window's system menu (if it has WS_SYSMENU) at a screen point, or
// dropping down below its caption's icon; the command chosen is posted to
// it as WM_SYSCOMMAND.
void TrackSystemMenu(HWND hwnd, POINT screen, bool fromKeyboard);
void TrackSystemMenuBelowIcon(HWND hwnd, bool fromKeyboard);

// A window going away: its system menu, its menu bar and the bar's state.
void ForgetMenusOf(HWND hwnd, HMENU menuBar);

}  // namespace platform::user
