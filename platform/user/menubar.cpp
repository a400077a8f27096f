// The menu bar of a top-level window: its menu, layout and drawing.
#include "platform/user/menubar.h"

#include "platform/user/input.h"
#include "platform/user/internal/frame.h"
#include "platform/user/internal/menubar.h"
#include "platform/user/internal/menudata.h"
#include "platform/user/menu.h"
#include "platform/user/menuitem.h"
#include "platform/user/messages.h"
#include "platform/user/popupmenu.h"
#include "platform/user/metrics.h"
#include "platform/user/paint.h"
#include "platform/user/platformwindow.h"
#include "platform/user/window.h"
#include "platform/win32/errors.h"
#include "platform/win32/utf8.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

#include <cwctype>
#include <map>
#include <mutex>
#include <string>

namespace platform::user {

namespace {

// Draws a top-level window's menu as a bar and carries a click or key on it through to a command.
// LayOutMenuBar gives the item rectangles that painting, hit testing and pop-up placement share.
// Clicks and mnemonics go to TrackMenuBarItem, which opens pop-ups in a loop and posts the chosen
// command once the loop has ended. Highlights and system menus are kept per window in two maps,
// each with its own lock. Messages sent on the way can destroy the window, so handles are tested
// again after them. A maximised child's controls are ordinary bar items whose data is the child's
// handle.
constexpr int kItemPadding = 7;  // on each side of an item's text

QColor SysColour(int index) {
    DWORD c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// QApplication::font() is asked only on the GUI thread; elsewhere a default-constructed QFont is
// measured instead.
QFont MenuFont() { return IsGuiThread() ? QApplication::font() : QFont(); }

struct BarItem {
    std::wstring text;
    UINT flags = 0;
    HBITMAP bitmap = nullptr;
    ULONG_PTR data = 0;  // a maximised child's controls: the child
};

// Copies the items so that measuring and drawing run without the table's lock. An index in the
// copy is the item's position in the menu; an unknown menu gives an empty list.
std::vector<BarItem> ItemsOf(HMENU menu) {
    using namespace menudata;
    std::vector<BarItem> items;
    Guard guard(Table().lock);
    Menu* m = Lookup(menu);
    if (!m)
        return items;
    for (const MenuItem& item : m->items)
        items.push_back(BarItem{item.text, item.flags, item.bitmap, item.data});
    return items;
}

// The bar's rectangle in window coordinates, empty without a bar.
RECT BarOf(HWND hwnd) {
    DWORD style = 0, exStyle = 0;
    RECT rect{};
    bool menuBar = false;
    {
        Guard guard(Reg().lock);
        WindowPtr w = Find(hwnd);
        if (!w)
            return RECT{};
        style = w->style;
        exStyle = w->exStyle;
        rect = w->rect;
        menuBar = HasMenuBar(*w);
    }
    if (!menuBar)
        return RECT{};
    return LayOutFrame(style, exStyle, WidthOf(rect), HeightOf(rect), true, true).menuBar;
}

// Guards the map below, in which a window without an entry has no highlighted item.
std::mutex highlightLock;
std::map<HWND, int>& Highlights() {
    static auto* highlights = new std::map<HWND, int>;
    return *highlights;
}

// A bitmap item of the bar: the painting layer's bitmap, or a standard one
// (a maximised child's icon and caption buttons), centred in its place.
void DrawMenuBarBitmap(QPainter& p, const QRect& r, const BarItem& item, bool hot) {
    QSize glyph(r.height(), r.height());
    QColor colour = SysColour(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    QImage picture = MenuItemBitmap(item.bitmap, glyph, colour, reinterpret_cast<HWND>(item.data));
    if (picture.isNull())
        return;
    QPoint at(r.left() + (r.width() - picture.width()) / 2, r.top() + (r.height() - picture.height()) / 2);
    p.drawImage(at, picture);
}

}  // namespace

// Drops the & markers and everything from the tab on: "E&xit\tAlt+F4" gives "Exit" with the
// mnemonic at 1, an index into the returned text, not into item. "&&" gives a plain & and no
// mnemonic, a single & at the very end stays as it is, and the first of several mnemonics counts.
std::wstring ShownMenuText(const std::wstring& item, int* mnemonicAt) {
    const std::wstring text = platform::ShowKeptBytes(item);
    std::wstring shown;
    if (mnemonicAt)
        *mnemonicAt = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\t')
            break;
        if (text[i] == L'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != L'&' && mnemonicAt && *mnemonicAt < 0)
                *mnemonicAt = static_cast<int>(shown.size());
        }
        shown.push_back(text[i]);
    }
    return shown;
}

int MenuBarHighlight(HWND hwnd) {
    std::lock_guard<std::mutex> guard(highlightLock);
    auto it = Highlights().find(hwnd);
    return it == Highlights().end() ? -1 : it->second;
}

void SetMenuBarHighlight(HWND hwnd, int item) {
    {
        std::lock_guard<std::mutex> guard(highlightLock);
        if (item < 0)
            Highlights().erase(hwnd);
        else
            Highlights()[hwnd] = item;
    }
    // Called with the lock released: painting reads the highlight through MenuBarHighlight, which
    // takes the same non-recursive mutex.
    DrawMenuBar(hwnd);
}

// Returns one rectangle per item, in menu order and in the coordinates of bar. Text gets 7 pixels
// on each side, so with the bar starting at 4 a text 30 wide takes 4 to 48 and the next item
// starts at 48.
std::vector<RECT> LayOutMenuBar(HMENU menu, const RECT& bar) {
    std::vector<BarItem> items = ItemsOf(menu);
    QFontMetrics metrics(MenuFont());
    std::vector<RECT> rects;
    int x = bar.left;
    int square = HeightOf(bar);
    for (const BarItem& item : items) {
        int width = item.bitmap ? square
                                : metrics.horizontalAdvance(QString::fromStdWString(ShownMenuText(item.text))) +
                                      2 * kItemPadding;
        rects.push_back(RECT{x, bar.top, x + width, bar.bottom});
        x += width;
    }
    // Items marked MF_RIGHTJUSTIFY, and all after them, move to the bar's right end.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!(items[i].flags & MF_RIGHTJUSTIFY))
            continue;
        // The whole tail moves by the gap behind the last item: with the bar ending at 400 and the
        // last item at 250, each moves by 150. Without a gap nothing moves. Later marks need no
        // look, as their items have moved with the first.
        int shift = bar.right - rects.back().right;
        if (shift > 0)
            for (std::size_t j = i; j < rects.size(); ++j) {
                rects[j].left += shift;
                rects[j].right += shift;
            }
        break;
    }
    return rects;
}

void PaintMenuBar(QPainter& p, HWND hwnd, const RECT& bar) {
    HMENU menu = GetMenu(hwnd);
    p.fillRect(ToQRect(bar), SysColour(COLOR_MENUBAR));
    if (!menu)
        return;
    std::vector<BarItem> items = ItemsOf(menu);
    std::vector<RECT> rects = LayOutMenuBar(menu, bar);
    int highlighted = MenuBarHighlight(hwnd);
    p.setFont(MenuFont());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const BarItem& item = items[i];
        QRect r = ToQRect(rects[i]);
        bool hot = static_cast<int>(i) == highlighted;
        if (hot)
            p.fillRect(r, SysColour(COLOR_MENUHILIGHT));
        if (item.bitmap) {
            DrawMenuBarBitmap(p, r, item, hot);
            continue;
        }
        int mnemonic = -1;
        QString text = QString::fromStdWString(ShownMenuText(item.text, &mnemonic));
        bool grayed = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        // The highlight wins over gray, so a disabled item under it is drawn in the highlight's
        // text colour.
        p.setPen(SysColour(hot ? COLOR_HIGHLIGHTTEXT : grayed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
}

}  // namespace platform::user

using namespace platform::user;

HMENU GetMenu(HWND hWnd) {
    Guard guard(Reg().lock);
    WindowPtr w = Find(hWnd);
    // The window's id field holds the menu handle only for a window that is not a child, so a
    // child's id must not be returned as a menu.
    if (!w || w->IsChild())
        return nullptr;
    return reinterpret_cast<HMENU>(w->id);
}

BOOL SetMenu(HWND hWnd, HMENU hMenu) {
    if (hMenu && !IsMenu(hMenu))
        return FALSE;
    {
        Guard guard(Reg().lock);
        WindowPtr w = Find(hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (w->IsChild()) {
            SetLastError(ERROR_CHILD_WINDOW_MENU);
            return FALSE;
        }
        w->id = reinterpret_cast<UINT_PTR>(hMenu);
    }
    // The bar takes space from the client area, so the frame has to be worked out anew. The flags
    // leave position, size, order and activation alone, and the registry's lock is released by
    // now. The previous menu is not destroyed here.
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL DrawMenuBar(HWND hWnd) {
    if (!IsWindow(hWnd))
        return FALSE;
    RedrawWindow(hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    return TRUE;
}

// --- Choosing from the bar -------------------------------------------------

namespace platform::user {

namespace {

// The item's child window when the bar item is a maximised child's control.
HWND ChildOfItem(HMENU bar, int index) {
    using namespace menudata;
    Guard guard(Table().lock);
    // An index of -1 becomes 0xFFFFFFFF here, which lies beyond the menu and finds nothing. Both
    // bitmap and data must be set for the item to count as a child's control.
    MenuItem* item = Locate(bar, static_cast<UINT>(index), MF_BYPOSITION);
    return item && item->bitmap && item->data ? reinterpret_cast<HWND>(item->data) : nullptr;
}

// The system menu's items as the window's state allows them.
void UpdateSystemMenu(HWND hwnd, HMENU menu) {
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    bool zoomed = IsZoomed(hwnd), iconic = IsIconic(hwnd), normal = !zoomed && !iconic;
    // MF_ENABLED is 0, so turning a command on clears both its grayed and disabled bits. A
    // maximised window with both boxes ends up with Restore and Minimize enabled and Move, Size
    // and Maximize gray. A command the menu no longer has is passed over.
    auto enable = [&](UINT command, bool on) { EnableMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    enable(SC_RESTORE, !normal);
    enable(SC_MOVE, !zoomed);
    enable(SC_SIZE, normal && (style & WS_THICKFRAME));
    enable(SC_MINIMIZE, !iconic && (style & WS_MINIMIZEBOX));
    enable(SC_MAXIMIZE, !zoomed && (style & WS_MAXIMIZEBOX));
}

// Item rectangles are relative to the window, so its origin is added: for a window at 100,50 an
// item with left 48 and bottom 42 gives 148,92. An index outside the bar gives the window's
// corner.
POINT BelowItem(HWND hwnd, HMENU bar, int index) {
    RECT barRect = BarOf(hwnd);
    std::vector<RECT> rects = LayOutMenuBar(bar, barRect);
    RECT window{};
    GetWindowRect(hwnd, &window);
    if (index < 0 || index >= static_cast<int>(rects.size()))
        return POINT{window.left, window.top};
    return POINT{window.left + rects[static_cast<std::size_t>(index)].left,
                 window.top + rects[static_cast<std::size_t>(index)].bottom};
}

// Where a window's system menu drops down from its caption: below the
// caption's left end (the icon), in screen coordinates.
POINT BelowCaptionIcon(HWND hwnd) {
    RECT window{};
    GetWindowRect(hwnd, &window);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    const FrameLayout f = LayOutFrame(style, exStyle, WidthOf(window), HeightOf(window), false);
    return POINT{window.left + f.caption.left, window.top + f.caption.bottom};
}

// hwnd receives the menu messages, while target owns the menu and gets the command. The items are
// updated before WM_INITMENU, so a handler of that message sees the current states and can still
// change them.
void ShowSystemMenu(HWND hwnd, HWND target, POINT at, int position, bool fromKeyboard) {
    HMENU menu = GetSystemMenu(target, FALSE);
    if (!menu)
        return;
    UpdateSystemMenu(target, menu);
    SendMessageW(hwnd, WM_ENTERMENULOOP, FALSE, 0);
    SendMessageW(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    UINT command = RunPopup(platform::PopupMenuRequest{menu, hwnd, at, 0, false, true, fromKeyboard}, position);
    if (IsWindow(hwnd))
        SendMessageW(hwnd, WM_EXITMENULOOP, FALSE, 0);
    // Posted rather than sent, so the command runs after this call has unwound; Close, for one,
    // may destroy the window.
    if (command && IsWindow(target))
        PostMessageW(target, WM_SYSCOMMAND, command, 0);
}

wchar_t Folded(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }

}  // namespace

int NeighbourPopup(HMENU bar, int index, int direction) {
    int count = GetMenuItemCount(bar);
    for (int step = 1; step < count; ++step) {
        // The remainder of a negative number is negative in C++, hence the second addition: from
        // item 0 of 4 going left, -1 % 4 is -1, plus 4 gives 3. The loop stops before it comes
        // back to index, so a lone pop-up has no neighbour and -1 is returned.
        int next = ((index + direction * step) % count + count) % count;
        if (GetSubMenu(bar, next))
            return next;
    }
    return -1;
}

int BarItemOfMnemonic(HMENU bar, wchar_t key) {
    std::vector<BarItem> items = ItemsOf(bar);
    for (std::size_t i = 0; i < items.size(); ++i) {
        int at = -1;
        std::wstring shown = ShownMenuText(items[i].text, &at);
        // Both sides are folded, so f and F both choose "&File". Items without a mnemonic have at
        // below zero and are skipped.
        if (at >= 0 && Folded(shown[static_cast<std::size_t>(at)]) == Folded(key))
            return static_cast<int>(i);
    }
    return -1;
}

bool IsChildControlOfBar(HMENU bar, int index) { return ChildOfItem(bar, index) != nullptr; }

// Expects the caller to have sent WM_ENTERMENULOOP and WM_INITMENU, and leaves the highlight on
// for EndMenuBarLoop to clear. The result has command 0 when nothing was chosen, and child set
// when the item belongs to a maximised child.
BarChoice TrackBarItemInLoop(HWND hwnd, HMENU bar, int index, bool fromKeyboard) {
    BarChoice choice;
    // Left and Right in an open pop-up go on to its neighbours on the bar,
    // which show as opened from the keyboard.
    for (int move = 0;; index = NeighbourPopup(bar, index, move), fromKeyboard = true) {
        // Tested on each round, since handlers run while a pop-up is open and may destroy the
        // window or give it another menu. A -1 from NeighbourPopup ends the loop here too.
        if (index < 0 || !IsWindow(hwnd) || GetMenu(hwnd) != bar)
            break;
        HMENU popup = GetSubMenu(bar, index);
        choice.child = ChildOfItem(bar, index);
        UINT state = GetMenuState(bar, static_cast<UINT>(index), MF_BYPOSITION);
        SetMenuBarHighlight(hwnd, index);
        if (popup) {
            if (choice.child)
                UpdateSystemMenu(choice.child, popup);
            choice.command = RunPopup(
                platform::PopupMenuRequest{popup, hwnd, BelowItem(hwnd, bar, index), 0, true, choice.child != nullptr,
                                           fromKeyboard},
                index, &move);
        } else if (!(state & (MF_GRAYED | MF_DISABLED))) {
            move = 0;
            choice.command = GetMenuItemID(bar, index);
            SendMessageW(hwnd, WM_MENUSELECT, MAKEWPARAM(choice.command, state & 0xFFFF), reinterpret_cast<LPARAM>(bar));
        }
        // Only a pop-up left with Left or Right, so no command and a non-zero move, goes on to
        // another round.
        if (choice.command || move == 0)
            break;
    }
    return choice;
}

// Takes down the highlight and announces the end of the loop before posting the command, so its
// handler finds the menu closed. A maximised child's control becomes WM_SYSCOMMAND for that child,
// anything else WM_COMMAND for hwnd.
void EndMenuBarLoop(HWND hwnd, const BarChoice& choice) {
    if (!IsWindow(hwnd))
        return;
    SetMenuBarHighlight(hwnd, -1);
    SendMessageW(hwnd, WM_EXITMENULOOP, FALSE, 0);
    if (!choice.command)
        return;
    if (choice.child)
        PostMessageW(choice.child, WM_SYSCOMMAND, choice.command, 0);
    else
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(choice.command, 0), 0);
}

void TrackMenuBarItem(HWND hwnd, int index, bool fromKeyboard) {
    HMENU bar = GetMenu(hwnd);
    if (!bar || index < 0 || index >= GetMenuItemCount(bar))
        return;
    SendMessageW(hwnd, WM_ENTERMENULOOP, FALSE, 0);
    SendMessageW(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    EndMenuBarLoop(hwnd, TrackBarItemInLoop(hwnd, bar, index, fromKeyboard));
}

void TrackSystemMenu(HWND hwnd, POINT screen, bool fromKeyboard) {
    if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_SYSMENU)
        ShowSystemMenu(hwnd, hwnd, screen, 0, fromKeyboard);
}

void TrackSystemMenuBelowIcon(HWND hwnd, bool fromKeyboard) {
    TrackSystemMenu(hwnd, BelowCaptionIcon(hwnd), fromKeyboard);
}

namespace {

// Alt+minus on a child window: its system menu below its icon, or from the
// menu bar while it is maximised.
void ShowChildSystemMenu(HWND hwnd) {
    if (IsZoomed(hwnd)) {
        HWND top = GetAncestor(hwnd, GA_ROOT);
        HMENU bar = GetMenu(top);
        // The child's buttons on the bar carry its handle as well; only its icon item also has a
        // pop-up. If the bar has no such item, nothing opens.
        for (int i = 0; bar && i < GetMenuItemCount(bar); ++i)
            if (ChildOfItem(bar, i) == hwnd && GetSubMenu(bar, i)) {
                TrackMenuBarItem(top, i, true);
                return;
            }
        return;
    }
    TrackSystemMenuBelowIcon(hwnd, true);
}

}  // namespace

// The hyphen is tried first because a child has no bar of its own and would otherwise leave at the
// test for one. Space opens the system menu, as does key 0 without a bar; with a bar, key 0 enters
// it. Other keys are looked up as mnemonics.
void KeyMenu(HWND hwnd, wchar_t key) {
    HMENU bar = GetMenu(hwnd);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    if (key == L'-' && (style & WS_CHILD) && (style & WS_SYSMENU)) {
        ShowChildSystemMenu(hwnd);
        return;
    }
    if (key == L' ' || (key == 0 && !bar)) {
        TrackSystemMenuBelowIcon(hwnd, true);
        return;
    }
    if (!bar)
        return;
    if (key == 0) {
        EnterMenuBarFromKeyboard(hwnd);
        return;
    }
    if (int item = BarItemOfMnemonic(bar, key); item >= 0) {
        TrackMenuBarItem(hwnd, item, true);
        return;
    }
    // No item has the mnemonic: the window may name one.
    LRESULT answer = SendMessageW(hwnd, WM_MENUCHAR, MAKEWPARAM(key, 0), reinterpret_cast<LPARAM>(bar));
    // The high word says what to do and the low word is the item's position on the bar, whose
    // range TrackMenuBarItem tests. The handler may have destroyed the window, hence IsWindow.
    WORD how = HIWORD(answer);
    if ((how == MNC_EXECUTE || how == MNC_SELECT) && IsWindow(hwnd))
        TrackMenuBarItem(hwnd, LOWORD(answer), true);
    else if (how == MNC_IGNORE)
        MessageBeep(0);
}

void ClickMenuBar(HWND hwnd, POINT screen) {
    HMENU bar = GetMenu(hwnd);
    if (!bar)
        return;
    RECT window{};
    GetWindowRect(hwnd, &window);
    // The layout is relative to the window, so the screen point is shifted to match. The right
    // edge is excluded in the test below: with items at 4 to 48 and 48 to 90, x = 48 hits the
    // second.
    POINT p{screen.x - window.left, screen.y - window.top};
    std::vector<RECT> rects = LayOutMenuBar(bar, BarOf(hwnd));
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (p.x >= rects[i].left && p.x < rects[i].right && p.y >= rects[i].top && p.y < rects[i].bottom) {
            TrackMenuBarItem(hwnd, static_cast<int>(i), false);
            return;
        }
}

// --- System menus ----------------------------------------------------------

namespace {

std::mutex systemMenuLock;
std::map<HWND, HMENU>& SystemMenus() {
    static auto* menus = new std::map<HWND, HMENU>;
    return *menus;
}

// A document window (an MDI child) closes by Ctrl+F4 and has Next.
HMENU StandardSystemMenu(bool documentWindow) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, SC_RESTORE, L"&Restore");
    AppendMenuW(menu, MF_STRING, SC_MOVE, L"&Move");
    AppendMenuW(menu, MF_STRING, SC_SIZE, L"&Size");
    AppendMenuW(menu, MF_STRING, SC_MINIMIZE, L"Mi&nimize");
    AppendMenuW(menu, MF_STRING, SC_MAXIMIZE, L"Ma&ximize");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_DEFAULT, SC_CLOSE, documentWindow ? L"&Close\tCtrl+F4" : L"&Close\tAlt+F4");
    if (documentWindow) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, SC_NEXTWINDOW, L"Nex&t\tCtrl+F6");
    }
    return menu;
}

}  // namespace

// The handles are taken out of the maps under their locks and destroyed afterwards, so the table's
// lock is not taken inside either of them.
void ForgetMenusOf(HWND hwnd, HMENU menuBar) {
    HMENU system = nullptr;
    {
        std::lock_guard<std::mutex> guard(systemMenuLock);
        auto it = SystemMenus().find(hwnd);
        if (it != SystemMenus().end()) {
            system = it->second;
            SystemMenus().erase(it);
        }
    }
    {
        std::lock_guard<std::mutex> guard(highlightLock);
        Highlights().erase(hwnd);
    }
    if (system)
        DestroyMenu(system);
    // A window's menu bar goes with it.
    if (menuBar)
        DestroyMenu(menuBar);
}

}  // namespace platform::user

// The map owns one system menu per window, built on the first request. Reverting drops it and
// returns null; the next plain call builds a standard one, so changes made to the old menu are
// lost and its handle is no longer valid.
HMENU GetSystemMenu(HWND hWnd, BOOL bRevert) {
    if (!IsWindow(hWnd))
        return nullptr;
    HMENU old = nullptr;
    HMENU menu = nullptr;
    {
        std::lock_guard<std::mutex> guard(systemMenuLock);
        auto it = SystemMenus().find(hWnd);
        if (bRevert) {
            if (it != SystemMenus().end()) {
                old = it->second;
                SystemMenus().erase(it);
            }
        } else if (it != SystemMenus().end()) {
            menu = it->second;
        } else {
            // Built while the map is locked, so two threads asking at once get the same menu. The
            // table's lock is taken inside this one; taking them the other way round elsewhere
            // could deadlock.
            menu = StandardSystemMenu((GetWindowLongPtrW(hWnd, GWL_EXSTYLE) & WS_EX_MDICHILD) != 0);
            SystemMenus()[hWnd] = menu;
        }
    }
    if (old)
        DestroyMenu(old);
    return menu;
}

BOOL AddChildControlsToMenuBar(HMENU bar, HWND child) {
    HMENU system = GetSystemMenu(child, FALSE);
    if (!IsMenu(bar) || !system)
        return FALSE;
    // Makes a repeated call replace the controls instead of adding a second set.
    RemoveChildControlsFromMenuBar(bar);
    auto insert = [&](UINT position, UINT type, UINT id, HMENU popup, HBITMAP bitmap) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_BITMAP | MIIM_DATA | (popup ? MIIM_SUBMENU : 0);
        info.fType = type;
        info.wID = id;
        info.hSubMenu = popup;
        info.hbmpItem = bitmap;
        // This is the mark by which ChildOfItem later recognises the item as one of the child's
        // controls.
        info.dwItemData = reinterpret_cast<ULONG_PTR>(child);
        return InsertMenuItemW(bar, position, TRUE, &info);
    };
    insert(0, MFT_STRING, 0, system, HBMMENU_SYSTEM);
    // Counted after the icon has gone in at 0: a bar of five items now has six, and the buttons
    // take positions 6, 7 and 8. Only the first is right-justified, as LayOutMenuBar moves the
    // ones after it along.
    UINT end = static_cast<UINT>(GetMenuItemCount(bar));
    insert(end, MFT_RIGHTJUSTIFY, SC_MINIMIZE, nullptr, HBMMENU_MBAR_MINIMIZE);
    insert(end + 1, MFT_STRING, SC_RESTORE, nullptr, HBMMENU_MBAR_RESTORE);
    insert(end + 2, MFT_STRING, SC_CLOSE, nullptr, HBMMENU_MBAR_CLOSE);
    return TRUE;
}

BOOL RemoveChildControlsFromMenuBar(HMENU bar) {
    if (!IsMenu(bar))
        return FALSE;
    // Runs backwards because a removal shifts the items behind it. RemoveMenu is used, not
    // DeleteMenu, since the icon's pop-up is the child's own system menu and must outlive its
    // place on the bar.
    for (int i = GetMenuItemCount(bar) - 1; i >= 0; --i)
        if (ChildOfItem(bar, i))
            RemoveMenu(bar, static_cast<UINT>(i), MF_BYPOSITION);
    return TRUE;
}
