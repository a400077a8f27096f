// Menus shown as pop-ups: TrackPopupMenu(Ex), a window's system menu, and
// the answerer that stands in for a person in tests (as message boxes have).
#pragma once

#include "platform/user/handles.h"
#include "platform/win32/types.h"

#include <functional>
#include <initializer_list>

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_HORIZONTAL = 0x0000;
constexpr UINT TPM_VERTICAL = 0x0040;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;
constexpr UINT TPM_RECURSE = 0x0001;
constexpr UINT TPM_HORPOSANIMATION = 0x0400;
constexpr UINT TPM_HORNEGANIMATION = 0x0800;
constexpr UINT TPM_VERPOSANIMATION = 0x1000;
constexpr UINT TPM_VERNEGANIMATION = 0x2000;
constexpr UINT TPM_NOANIMATION = 0x4000;

// WM_MENUCHAR answers (in the high word; the item's position in the low word).
constexpr WORD MNC_IGNORE = 0;
constexpr WORD MNC_CLOSE = 1;
constexpr WORD MNC_EXECUTE = 2;
constexpr WORD MNC_SELECT = 3;

struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
};
using LPTPMPARAMS = TPMPARAMS*;

// Shows the pop-up at (x, y) on the screen for hWnd, which receives
// WM_ENTERMENULOOP, WM_INITMENUPOPUP (for the pop-up and each sub-menu
// opened; none with TPM_NONOTIFY), WM_MENUSELECT, WM_UNINITMENUPOPUP and
// WM_EXITMENULOOP. The chosen command is returned with TPM_RETURNCMD (0:
// none chosen), else posted as WM_COMMAND and TRUE returned.
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);
BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm);

// The window's system menu (Restore, Move, Size, Minimize, Maximize, Close),
// made on first use and destroyed with the window. bRevert: back to the
// standard items (returns null).
HMENU GetSystemMenu(HWND hWnd, BOOL bRevert);

namespace platform {

// A pop-up about to be shown: the menu, the window it is shown for, where.
struct PopupMenuRequest {
    HMENU menu;
    HWND owner;
    POINT at;
    UINT flags;        // TPM_*
    bool fromMenuBar;  // opened from the window's menu bar
    bool systemMenu;   // a system menu: its commands go as WM_SYSCOMMAND
    // Opened from the keyboard (a mnemonic, Return or Down on the bar that
    // F10 or Alt entered, Alt+Space, Left or Right along the bar): it shows
    // with its first item selected, so that Return chooses it and the arrows
    // go on from there.
    bool fromKeyboard;
};

// Answers a pop-up instead of a person: the command chosen, 0 for none. The
// window has brought the pop-up up to date (WM_INITMENUPOPUP) before the
// answerer is asked. A command of a sub-menu has its sub-menu updated too
// before it counts; a disabled, grayed or missing item counts as none chosen.
using PopupMenuAnswerer = std::function<UINT(const PopupMenuRequest&)>;

// Installs the answerer for pop-ups of the calling thread (empty: none) and
// returns the previous one. Without an answerer under the offscreen
// platform, where no person can choose, a pop-up closes with none chosen.
PopupMenuAnswerer SetPopupMenuAnswerer(PopupMenuAnswerer answerer);

// Inside an answerer, for the pop-up it is answering: the pop-up shown as a
// person meets it (made on the first of these calls). Once it is shown,
// what happens in it counts (the command chosen by its keys, or none; a
// move along the menu bar), not what the answerer returns.
//
// Types keys (virtual-key codes; letters and digits type their lower-case
// character) into the open pop-up that has the keyboard: the deepest one.
void TypeIntoPopupMenu(std::initializer_list<int> keys);
// An item's rectangle in the pop-up (its own coordinates; empty when the
// pop-up is closed) and a pixel of the pop-up as it is drawn (0x00BBGGRR;
// 0xFFFFFFFF outside it or when it is closed).
RECT PopupMenuItemRect(int position);
COLORREF PopupMenuPixel(int x, int y);

}  // namespace platform
