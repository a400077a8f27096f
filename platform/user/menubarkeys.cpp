// The menu bar entered from the keyboard (Alt or F10 pressed and released
// alone): the first item is highlighted and nothing drops down. Left and
// Right move the highlight, Return, Down or Up open the highlighted item, a
// letter opens the item it names; Escape, Alt, F10 or a click leave. No key
// runs a command until a menu shows the item it chooses.
#include "platform/user/input.h"
#include "platform/user/internal/menubar.h"
#include "platform/user/internal/qtbridge.h"
#include "platform/user/internal/queue.h"
#include "platform/user/menu.h"
#include "platform/user/menubar.h"
#include "platform/user/messagequeue.h"
#include "platform/user/messages.h"
#include "platform/user/popupmenu.h"
#include "platform/user/window.h"

namespace platform::user {

namespace {

// What the person did on the highlighted bar.
struct BarKeys {
    int highlight = -1;
    int open = -1;        // the item to open (or to choose, when a command)
    bool leave = false;   // out of the bar, nothing opened
    int menuKeyDown = 0;  // Alt or F10 went down: the bar is left at its release
};

bool IsButtonPress(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_NCXBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: return true;
    default: return false;
    }
}

// The first item a key enters: a maximised child's system menu is passed
// over, as the bar's own menus come first for the person.
int FirstItem(HMENU bar) {
    const int count = GetMenuItemCount(bar);
    for (int i = 0; i < count; ++i)
        if (!IsChildControlOfBar(bar, i))
            return i;
    return count > 0 ? 0 : -1;
}

void Highlight(HWND hwnd, HMENU bar, int index) {
    SetMenuBarHighlight(hwnd, index);
    const bool popup = GetSubMenu(bar, index) != nullptr;
    const UINT state = GetMenuState(bar, static_cast<UINT>(index), MF_BYPOSITION);
    const UINT item = popup ? static_cast<UINT>(index) : GetMenuItemID(bar, index);
    const UINT flags = (state & 0xFFFF & ~MF_POPUP) | MF_HILITE | (popup ? MF_POPUP : 0);
    SendMessageW(hwnd, WM_MENUSELECT, MAKEWPARAM(item, flags), reinterpret_cast<LPARAM>(bar));
}

void OnKeyDown(HWND hwnd, HMENU bar, MSG& msg, BarKeys& keys) {
    const auto vk = static_cast<int>(msg.wParam);
    if (vk != VK_MENU && vk != VK_F10)
        keys.menuKeyDown = 0;
    switch (vk) {
    case VK_LEFT:
    case VK_RIGHT:
        if (int next = NeighbourPopup(bar, keys.highlight, vk == VK_LEFT ? -1 : 1); next >= 0) {
            keys.highlight = next;
            Highlight(hwnd, bar, next);
        }
        return;
    case VK_RETURN: keys.open = keys.highlight; return;
    case VK_DOWN:
    case VK_UP:
        // Only a pop-up drops down; a command on the bar waits for Return.
        if (GetSubMenu(bar, keys.highlight))
            keys.open = keys.highlight;
        return;
    case VK_ESCAPE: keys.leave = true; return;
    case VK_MENU:
    case VK_F10:
        if (!(msg.lParam & (1 << 30)))
            keys.menuKeyDown = vk;
        return;
    default:
        TranslateMessage(&msg);  // a letter comes back as a character
        return;
    }
}

void OnCharacter(HWND hwnd, HMENU bar, wchar_t typed, BarKeys& keys) {
    if (typed < L' ')
        return;
    if (int item = BarItemOfMnemonic(bar, typed); item >= 0) {
        keys.open = item;
        return;
    }
    // No item has the mnemonic: the window may name one.
    const LRESULT answer = SendMessageW(hwnd, WM_MENUCHAR, MAKEWPARAM(typed, 0), reinterpret_cast<LPARAM>(bar));
    switch (HIWORD(answer)) {
    case MNC_EXECUTE:
    case MNC_SELECT: keys.open = LOWORD(answer); return;
    case MNC_CLOSE: keys.leave = true; return;
    default: MessageBeep(0); return;
    }
}

}  // namespace

void EnterMenuBarFromKeyboard(HWND hwnd) {
    HMENU bar = GetMenu(hwnd);
    BarKeys keys;
    keys.highlight = bar ? FirstItem(bar) : -1;
    if (keys.highlight < 0)
        return;
    SendMessageW(hwnd, WM_ENTERMENULOOP, FALSE, 0);
    SendMessageW(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    Highlight(hwnd, bar, keys.highlight);
    MSG msg{};
    bool pressed = false;  // a click ended the bar: it goes on to its window
    while (keys.open < 0 && !keys.leave) {
        if (!IsWindow(hwnd) || GetMenu(hwnd) != bar || GetActiveWindow() != hwnd || !NextMessageForPerson(&msg))
            break;
        if (IsButtonPress(msg.message)) {
            pressed = true;
            break;
        }
        switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: OnKeyDown(hwnd, bar, msg, keys); break;
        case WM_CHAR:
        case WM_SYSCHAR: OnCharacter(hwnd, bar, static_cast<wchar_t>(msg.wParam), keys); break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // Alt or F10 again leaves; its release is the bar's, so it does not enter again.
            keys.leave = keys.menuKeyDown != 0 && static_cast<int>(msg.wParam) == keys.menuKeyDown;
            break;
        case WM_DEADCHAR:
        case WM_SYSDEADCHAR: break;
        default: DispatchMessageW(&msg); break;
        }
    }
    BarChoice choice;
    if (keys.open >= 0 && IsWindow(hwnd) && GetMenu(hwnd) == bar)
        choice = TrackBarItemInLoop(hwnd, bar, keys.open, true);
    else if (IsWindow(hwnd))
        SendMessageW(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EndMenuBarLoop(hwnd, choice);
    if (pressed)
        DispatchMessageW(&msg);
}

}  // namespace platform::user
