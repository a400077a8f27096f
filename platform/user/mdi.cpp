// The "MDICLIENT" window and the default procedures of MDI frames and
// document windows.
#include "platform/user/mdi.h"

#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/menubar.h"
#include "platform/user/menuitem.h"
#include "platform/user/metrics.h"
#include "platform/user/paint.h"
#include "platform/user/popupmenu.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

// What a client keeps, behind its window's extra bytes.
struct ClientState {
    // Null when the client was created without one; RefreshWindowMenu then does nothing.
    HMENU windowMenu = nullptr;
    // The window at children[i] has the id idFirstChild + i: with 100 here, the third document is
    // 102.
    UINT idFirstChild = 0;
    HWND active = nullptr;
    std::vector<HWND> children;  // in creation order; their ids follow it
    int windowMenuListStart = -1;  // position of the separator before the list, -1 without a list
    // A maximised active window's own system menu, put first on the frame's menu bar.
    HMENU barWithSystemItem = nullptr;
    // Null means that nothing of a document window is on the bar, and RemoveSystemItem returns at
    // once.
    HMENU systemItem = nullptr;
    // Also the mark by which the caption buttons are found again, as their item data holds this
    // handle.
    HWND systemItemOwner = nullptr;
};

// The pointer is set in WM_CREATE and zeroed in WM_NCDESTROY, so it is null outside that span.
// Code that sends messages must ask again afterwards, since a handler may have destroyed the
// client.
ClientState* StateOf(HWND client) { return reinterpret_cast<ClientState*>(GetWindowLongPtrW(client, 0)); }

// Compares the class name exactly. The buffer holds up to 15 characters, enough for the nine of
// MDICLIENT, and a longer name that gets cut still cannot match.
bool IsClient(HWND hwnd) {
    wchar_t name[16] = {};
    return hwnd && GetClassNameW(hwnd, name, 16) > 0 && std::wstring(name) == MDICLIENT_CLASS;
}

// Null for a window whose parent is no client; DefMDIChildProcW then treats it like an ordinary
// window.
HWND ClientOf(HWND child) {
    HWND parent = GetParent(child);
    return IsClient(parent) ? parent : nullptr;
}

// Compares handles alone, so a listed window may already be gone; Activate tests IsWindow besides.
bool Has(const ClientState& s, HWND child) {
    return std::find(s.children.begin(), s.children.end(), child) != s.children.end();
}

// The Window menu lists the first nine document windows after a separator,
// "&1 title" and so on, with the active one checked.
void RefreshWindowMenu(HWND client) {
    ClientState* s = StateOf(client);
    // The menu belongs to the program, which may have destroyed it in the meantime.
    if (!s || !s->windowMenu || !IsMenu(s->windowMenu))
        return;
    // The list is rebuilt from scratch each time. Everything from the separator to the menu's end
    // goes: with four own items, the start is 4, and two documents make seven items, so position 4
    // is deleted three times. Items a program appends behind the list are lost with it.
    if (s->windowMenuListStart >= 0) {
        while (GetMenuItemCount(s->windowMenu) > s->windowMenuListStart)
            DeleteMenu(s->windowMenu, static_cast<UINT>(s->windowMenuListStart), MF_BYPOSITION);
        s->windowMenuListStart = -1;
    }
    if (s->children.empty())
        return;
    // Must be read before the separator is appended: the count is then the position the separator
    // gets.
    s->windowMenuListStart = GetMenuItemCount(s->windowMenu);
    AppendMenuW(s->windowMenu, MF_SEPARATOR, 0, nullptr);
    // Nine keeps the mnemonic to one digit. Later documents are missing from the menu but keep
    // their ids.
    const std::size_t listed = std::min<std::size_t>(s->children.size(), 9);
    for (std::size_t i = 0; i < listed; ++i) {
        HWND child = s->children[i];
        wchar_t title[256] = {};
        GetWindowTextW(child, title, 256);
        std::wstring text = L"&" + std::to_wstring(i + 1) + L" " + title;
        UINT flags = MF_STRING | (child == s->active ? MF_CHECKED : MF_UNCHECKED);
        // DefFrameProcW turns this id back into an index in children, so both must count from the
        // same start.
        AppendMenuW(s->windowMenu, flags, s->idFirstChild + static_cast<UINT>(i), text.c_str());
    }
}

// The ids of the document windows follow their order.
void Renumber(ClientState& s) {
    // Needed after a removal to close the gap: of ids 100, 101 and 102, once the second window
    // goes, the third becomes 101.
    for (std::size_t i = 0; i < s.children.size(); ++i)
        SetWindowLongPtrW(s.children[i], GWLP_ID, static_cast<LONG_PTR>(s.idFirstChild + i));
}

// Where a maximised document window goes: its client area covers the
// client's, its caption and borders lie outside, hidden. The frame is the one
// its styles give it unminimised, whatever its shape now: a window restored
// from its caption bar to maximised asks while it is still the bar.
RECT MaximisedRect(HWND child, HWND client) {
    // Starts from the wanted client area and grows it by the frame. With borders of 4 and a
    // caption of 20, a client of 800 by 600 gives left -4, top -24, right 804 and bottom 604, so
    // the window is 808 by 628.
    RECT r{};
    GetClientRect(client, &r);
    const auto style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE)) & ~WS_MINIMIZE;
    AdjustWindowRectEx(&r, style, FALSE, static_cast<DWORD>(GetWindowLongW(child, GWL_EXSTYLE)));
    return r;
}

// The caption buttons of a maximised document window at the bar's right
// end: its commands as WM_SYSCOMMAND to the window (the window in the item
// data), drawn as the caption buttons' glyphs.
struct BarButton {
    UINT command;
    HBITMAP glyph;
};
// The order is the one from left to right on the bar. RemoveBarButtons recognises an item by
// command and glyph together, so it follows any change made here.
const BarButton kBarButtons[] = {
    {SC_MINIMIZE, HBMMENU_MBAR_MINIMIZE}, {SC_RESTORE, HBMMENU_MBAR_RESTORE}, {SC_CLOSE, HBMMENU_MBAR_CLOSE}};

void AddBarButtons(HMENU bar, HWND owner) {
    bool first = true;
    for (const BarButton& button : kBarButtons) {
        MENUITEMINFOW item{};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_BITMAP | MIIM_DATA;
        item.fType = first ? MFT_RIGHTJUSTIFY : MFT_STRING;  // the first one starts the right end
        item.wID = button.command;
        item.hbmpItem = button.glyph;
        item.dwItemData = reinterpret_cast<ULONG_PTR>(owner);
        // Inserting at the current count appends, so the buttons stay behind the program's own
        // items.
        InsertMenuItemW(bar, static_cast<UINT>(GetMenuItemCount(bar)), TRUE, &item);
        first = false;
    }
}

void RemoveBarButtons(HMENU bar, HWND owner) {
    // Runs backwards, so that a removal does not shift the items still to be looked at.
    for (int i = GetMenuItemCount(bar) - 1; i >= 0; --i) {
        MENUITEMINFOW item{};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_ID | MIIM_BITMAP | MIIM_DATA | MIIM_SUBMENU;
        // The system menu's item carries the same owner as its data; the submenu test leaves it
        // for RemoveSystemItem. The owner test spares items of the program that happen to use the
        // same command ids.
        if (!GetMenuItemInfoW(bar, static_cast<UINT>(i), TRUE, &item) || item.hSubMenu ||
            item.dwItemData != reinterpret_cast<ULONG_PTR>(owner))
            continue;
        for (const BarButton& button : kBarButtons)
            if (item.wID == button.command && item.hbmpItem == button.glyph)
                RemoveMenu(bar, static_cast<UINT>(i), MF_BYPOSITION);
    }
}

// The item leaves the bar; the menu stays the window's.
void RemoveSystemItem(ClientState& s) {
    if (!s.systemItem)
        return;
    // The bar may have been destroyed since the items were put there, hence IsMenu before it is
    // touched.
    if (s.barWithSystemItem && IsMenu(s.barWithSystemItem))
        RemoveBarButtons(s.barWithSystemItem, s.systemItemOwner);
    // Position 0 is removed only while it still holds this system menu; if something else has been
    // inserted in front, that item is left alone. RemoveMenu detaches the submenu, where
    // DeleteMenu would destroy it along with the item.
    if (s.barWithSystemItem && IsMenu(s.barWithSystemItem) && GetSubMenu(s.barWithSystemItem, 0) == s.systemItem)
        RemoveMenu(s.barWithSystemItem, 0, MF_BYPOSITION);
    s.systemItem = nullptr;
    s.barWithSystemItem = nullptr;
    s.systemItemOwner = nullptr;
}

// While the active window is maximised, its system menu is the first item of
// the frame's menu bar (so the bar's other items move one place on), and its
// caption buttons are the last.
void UpdateMaximisedBar(HWND client) {
    ClientState* s = StateOf(client);
    if (!s)
        return;
    HWND frame = GetParent(client);
    HMENU bar = frame ? GetMenu(frame) : nullptr;
    // The owner is null unless the active window exists and is maximised; the code below then just
    // clears the bar.
    HWND owner = s->active && IsWindow(s->active) && IsZoomed(s->active) ? s->active : nullptr;
    // This runs on every WM_SIZE of a document window, so an unchanged owner on an unchanged bar
    // ends here without a redraw.
    if (s->systemItem && s->systemItemOwner == owner && s->barWithSystemItem == bar)
        return;
    // The old items go before new ones come, which keeps the bar to one document window's items at
    // a time.
    RemoveSystemItem(*s);
    if (owner && bar) {
        // FALSE asks for the window's own menu, with the changes made to it, instead of resetting
        // it to the default.
        s->systemItem = GetSystemMenu(owner, FALSE);
        // Shown as the window's icon (HBMMENU_SYSTEM, the window in the item
        // data); its commands go to the window as WM_SYSCOMMAND.
        MENUITEMINFOW item{};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_SUBMENU | MIIM_BITMAP | MIIM_DATA;
        item.hSubMenu = s->systemItem;
        item.hbmpItem = HBMMENU_SYSTEM;
        item.dwItemData = reinterpret_cast<ULONG_PTR>(owner);
        InsertMenuItemW(bar, 0, TRUE, &item);
        AddBarButtons(bar, owner);
        s->barWithSystemItem = bar;
        s->systemItemOwner = owner;
    }
    if (frame)
        DrawMenuBar(frame);
}

// Makes `child` the active document window (null: none). The window that
// loses the activation hears of it first; a maximised state goes over to the
// new one. Either window may be destroyed by what it is told.
void Activate(HWND client, HWND child) {
    ClientState* s = StateOf(client);
    if (!s)
        return;
    // Null passes, as it means no active window; any other handle must be listed and still exist.
    if (child && (!Has(*s, child) || !IsWindow(child)))
        return;
    HWND previous = s->active;
    // Already active, so no messages are sent. The focus is moved just when this client's
    // top-level window is the active one, so as not to pull it away from another.
    if (previous == child) {
        if (child && GetActiveWindow() == GetAncestor(client, GA_ROOT))
            SetFocus(child);
        return;
    }
    // Taken before any message goes out, since the handlers may change the previous window's state
    // or destroy it.
    const bool wasMaximised = previous && IsWindow(previous) && IsZoomed(previous);
    // Set before the messages below, so that a nested call for the same window, for instance from
    // a focus change, ends in the branch above instead of starting over.
    s->active = child;
    if (previous && IsWindow(previous)) {
        SendMessageW(previous, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(previous, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(previous), reinterpret_cast<LPARAM>(child));
    }
    // The handlers may have destroyed the client or the new window, or activated a third one. In
    // the last case the nested call has done its work, and going on here would undo it.
    s = StateOf(client);
    if (!s || !child || !IsWindow(child) || s->active != child) {
        if (s)
            RefreshWindowMenu(client);
        return;
    }
    // The new window is maximised before the old one is restored. Because active already names the
    // new one, the WM_SIZE that follows puts its items on the bar.
    if (wasMaximised && !IsZoomed(child))
        ShowWindow(child, SW_SHOWMAXIMIZED);
    if (wasMaximised && previous && IsWindow(previous) && IsZoomed(previous))
        ShowWindow(previous, SW_RESTORE);
    // Raises the window among its siblings without moving, sizing or activating it; FrontShown
    // later relies on this stacking order.
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(child, WM_NCACTIVATE, TRUE, 0);
    SendMessageW(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(previous), reinterpret_cast<LPARAM>(child));
    if (IsWindow(child) && GetActiveWindow() == GetAncestor(client, GA_ROOT))
        SetFocus(child);
    // The new window's handlers ran too, so the client is tested once more before its menu and bar
    // are updated.
    if (IsWindow(client)) {
        RefreshWindowMenu(client);
        UpdateMaximisedBar(client);
    }
}

// The next (or previous) document window after `from` that may be activated.
HWND Neighbour(const ClientState& s, HWND from, bool previous) {
    // Walks the list in creation order, wrapping round. Minimised windows count here, unlike in
    // FrontShown.
    if (s.children.empty())
        return nullptr;
    auto it = std::find(s.children.begin(), s.children.end(), from);
    // For a window not in the list the walk starts from index 0, which is then tried last, at step
    // n.
    std::size_t start = it == s.children.end() ? 0 : static_cast<std::size_t>(it - s.children.begin());
    const std::size_t n = s.children.size();
    for (std::size_t step = 1; step <= n; ++step) {
        // Adding n keeps the unsigned difference from going below zero: from index 0 of 4, one
        // step back is (0 + 4 - 1) % 4 = 3.
        std::size_t i = previous ? (start + n - step) % n : (start + step) % n;
        HWND candidate = s.children[i];
        if (candidate != from && IsWindowVisible(candidate) && IsWindowEnabled(candidate))
            return candidate;
    }
    return nullptr;
}

// The front-most document window but `except` that shows more than its
// caption bar and may be activated.
HWND FrontShown(const ClientState& s, HWND client, HWND except) {
    // Follows the stacking order from the top, not the creation order Neighbour uses.
    for (HWND h = GetTopWindow(client); h; h = GetNextWindow(h, GW_HWNDNEXT))
        if (h != except && Has(s, h) && IsWindowVisible(h) && IsWindowEnabled(h) && !IsIconic(h))
            return h;
    return nullptr;
}

// A document window leaves the list (its window is being destroyed); the
// window before it becomes the active one.
void Forget(HWND client, HWND child) {
    ClientState* s = StateOf(client);
    // A closing window comes here twice, from WM_MDIDESTROY and again from its own WM_DESTROY; the
    // second time it is no longer listed and nothing happens.
    if (!s || !Has(*s, child))
        return;
    if (s->active == child) {
        // The successor is looked up while the window is still listed, because Neighbour needs its
        // position.
        HWND next = Neighbour(*s, child, true);
        const bool wasMaximised = IsZoomed(child);
        Activate(client, next);
        // Activate sends messages, so the client may be gone by now.
        s = StateOf(client);
        if (!s)
            return;
        // Activate may have left the departing window active, for example when the successor no
        // longer exists.
        if (s->active == child)
            s->active = nullptr;
        if (next && wasMaximised && IsWindow(next) && !IsZoomed(next))
            ShowWindow(next, SW_SHOWMAXIMIZED);
    }
    s->children.erase(std::find(s->children.begin(), s->children.end(), child));
    // Must follow the erase and come with the menu refresh, so that window ids and menu ids both
    // match the new positions.
    Renumber(*s);
    RefreshWindowMenu(client);
    UpdateMaximisedBar(client);
}

RECT ClientArea(HWND client) {
    RECT r{};
    GetClientRect(client, &r);
    return r;
}

// What Cascade and Tile fill: the client area above the minimised windows'
// bars, so that those stay in view.
RECT AreaAboveBars(HWND client, const ClientState& s) {
    RECT area = ClientArea(client);
    for (HWND child : s.children) {
        // Only bars that can be seen take space away.
        if (!IsIconic(child) || !IsWindowVisible(child))
            continue;
        RECT bar{};
        GetWindowRect(child, &bar);
        // GetWindowRect gives screen coordinates; the rectangle is converted as two points to the
        // client's own.
        MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&bar), 2);
        // The highest bar sets the limit: in an area 600 high, bars at 570 and 540 leave 540. A
        // bar at the very top is passed over, as it would leave no height at all.
        if (bar.top > area.top)
            area.bottom = std::min(area.bottom, bar.top);
    }
    return area;
}

std::vector<HWND> ArrangeableChildren(const ClientState& s, bool skipDisabled) {
    std::vector<HWND> out;
    for (HWND child : s.children)
        if (IsWindowVisible(child) && !IsIconic(child) && (!skipDisabled || IsWindowEnabled(child)))
            out.push_back(child);
    return out;
}

// Comes before any arranging: a window left maximised would be stretched over the client again at
// the client's next WM_SIZE.
void RestoreMaximised(ClientState& s) {
    if (s.active && IsZoomed(s.active))
        ShowWindow(s.active, SW_RESTORE);
}

void Cascade(HWND client) {
    ClientState* s = StateOf(client);
    RestoreMaximised(*s);
    std::vector<HWND> list = ArrangeableChildren(*s, false);
    RECT area = AreaAboveBars(client, *s);
    // One step is a caption and a frame, so each window leaves the caption of the one below in
    // view. With 20 and 4, the third window goes to 48, 48 from the area's corner.
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    // Three quarters of the area, at least 1 so that a tiny client still gives a valid size.
    const int cx = std::max(1, (area.right - area.left) * 3 / 4);
    const int cy = std::max(1, (area.bottom - area.top) * 3 / 4);
    // The active window ends on top, at the last place.
    std::stable_partition(list.begin(), list.end(), [&](HWND h) { return h != s->active; });
    int i = 0;
    for (HWND child : list) {
        // Each window is put on top of the one before, so the last in the list ends in front.
        SetWindowPos(child, HWND_TOP, area.left + i * step, area.top + i * step, cx, cy, SWP_NOACTIVATE);
        ++i;
    }
}

void Tile(HWND client, UINT how) {
    ClientState* s = StateOf(client);
    RestoreMaximised(*s);
    std::vector<HWND> list = ArrangeableChildren(*s, (how & MDITILE_SKIPDISABLED) != 0);
    if (list.empty())
        return;
    RECT area = AreaAboveBars(client, *s);
    const int n = static_cast<int>(list.size());
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    // Each size is the difference of two rounded edges, so the tiles meet without gaps: a height
    // of 100 for three windows gives edges 0, 33, 66 and 100, and heights 33, 33 and 34.
    for (int i = 0; i < n; ++i) {
        if (how & MDITILE_HORIZONTAL)  // one above the other
            SetWindowPos(list[i], nullptr, area.left, area.top + height * i / n, width,
                         height * (i + 1) / n - height * i / n, SWP_NOZORDER | SWP_NOACTIVATE);
        else  // side by side
            SetWindowPos(list[i], nullptr, area.left + width * i / n, area.top, width * (i + 1) / n - width * i / n,
                         height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

HWND CreateChild(HWND client, const MDICREATESTRUCTW& mcs) {
    ClientState* s = StateOf(client);
    if (!s)
        return nullptr;
    DWORD style = mcs.style;
    // Without MDIS_ALLCHILDSTYLES on the client, a document window gets the usual caption, border
    // and buttons whatever was asked for; with it the caller's styles stand.
    if (!(GetWindowLongPtrW(client, GWL_STYLE) & MDIS_ALLCHILDSTYLES))
        style |= WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                 WS_MAXIMIZEBOX;
    // Applies in both cases: a document window is a child, and WS_POPUP would contradict that.
    style = (style | WS_CHILD) & ~WS_POPUP;
    // Read before the creation, whose handlers may change the active window.
    const bool activeIsMaximised = s->active && IsZoomed(s->active);
    int x = mcs.x;
    int y = mcs.y;
    int cx = mcs.cx;
    int cy = mcs.cy;
    RECT area = ClientArea(client);
    // Default places step down and right and start over after eight: with a step of 24 the fourth
    // window goes to 72, 72 and the ninth back to 0, 0.
    const int place = static_cast<int>(s->children.size() % 8) *
                      (GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME));
    // x alone decides; a given y is replaced along with it. The same holds for cx and cy below.
    if (x == CW_USEDEFAULT) {
        x = place;
        y = place;
    }
    if (cx == CW_USEDEFAULT) {
        cx = std::max(1, (area.right - area.left) * 3 / 4);
        cy = std::max(1, (area.bottom - area.top) * 3 / 4);
    }
    const UINT id = s->idFirstChild + static_cast<UINT>(s->children.size());
    // The new window's lpCreateParams points to this local copy, so it must not be kept beyond the
    // creation.
    MDICREATESTRUCTW data = mcs;
    // Created hidden and unmaximised. It is not in children yet, and the handlers that activate a
    // window ignore one that is not listed; showing it has to wait. For a child window the menu
    // argument carries the id.
    HWND child = CreateWindowExW(WS_EX_MDICHILD, mcs.szClass, mcs.szTitle, style & ~(WS_VISIBLE | WS_MAXIMIZE), x,
                                 y, cx, cy, client, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                 static_cast<HINSTANCE>(mcs.hOwner), &data);
    // The window's own creation handlers have run, so client and child are both checked again.
    s = StateOf(client);
    if (!child || !s || !IsWindow(child))
        return nullptr;
    // Listed after success alone, so a failed creation leaves no entry behind.
    s->children.push_back(child);
    Renumber(*s);
    if (style & WS_VISIBLE) {
        // A new window also opens maximised when the active one was, which keeps the maximised
        // state across documents.
        ShowWindow(child, (style & WS_MAXIMIZE) || activeIsMaximised ? SW_SHOWMAXIMIZED : SW_SHOWNOACTIVATE);
        Activate(client, child);
    } else if (style & WS_MAXIMIZE) {
        // ShowWindow would make the window visible, so for a hidden one just the style bit is set.
        SetWindowLongPtrW(child, GWL_STYLE, GetWindowLongPtrW(child, GWL_STYLE) | WS_MAXIMIZE);
    }
    RefreshWindowMenu(client);
    return child;
}

LRESULT CALLBACK ClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* state = new ClientState;
        // Without creation data there is no Window menu and the ids start at 0.
        if (auto* ccs = static_cast<CLIENTCREATESTRUCT*>(cs->lpCreateParams)) {
            state->windowMenu = static_cast<HMENU>(ccs->hWindowMenu);
            state->idFirstChild = ccs->idFirstChild;
        }
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
        return 0;
    }
    case WM_NCDESTROY:
        // The bar belongs to the frame and may outlive the client, so the items are taken off
        // while the state still knows where they are.
        if (ClientState* s = StateOf(hwnd))
            RemoveSystemItem(*s);
        delete StateOf(hwnd);
        SetWindowLongPtrW(hwnd, 0, 0);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_MDICREATE:
        return lParam ? reinterpret_cast<LRESULT>(CreateChild(hwnd, *reinterpret_cast<MDICREATESTRUCTW*>(lParam)))
                      : 0;
    case WM_MDIDESTROY: {
        auto child = reinterpret_cast<HWND>(wParam);
        ClientState* s = StateOf(hwnd);
        if (s && Has(*s, child)) {
            // Forget comes first, so that the activation passes on while the window still exists;
            // its WM_DESTROY then finds nothing left to do.
            Forget(hwnd, child);
            DestroyWindow(child);
        }
        return 0;
    }
    case WM_MDIACTIVATE:
        // Sent to the client, wParam is the window to activate; the document windows receive the
        // same message as a notice with both handles.
        Activate(hwnd, reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_MDIGETACTIVE: {
        ClientState* s = StateOf(hwnd);
        HWND active = s ? s->active : nullptr;
        // The pointer is optional; a caller may want just the handle.
        if (lParam)
            *reinterpret_cast<BOOL*>(lParam) = active && IsZoomed(active);
        return reinterpret_cast<LRESULT>(active);
    }
    case WM_MDIMAXIMIZE:
        // The bar is not touched here: the window's WM_SIZE reaches DefMDIChildProcW, which
        // updates it.
        if (ClientState* s = StateOf(hwnd); s && Has(*s, reinterpret_cast<HWND>(wParam)))
            ShowWindow(reinterpret_cast<HWND>(wParam), SW_SHOWMAXIMIZED);
        return 0;
    case WM_MDIRESTORE:
        if (ClientState* s = StateOf(hwnd); s && Has(*s, reinterpret_cast<HWND>(wParam)))
            ShowWindow(reinterpret_cast<HWND>(wParam), SW_RESTORE);
        return 0;
    case WM_MDINEXT: {
        ClientState* s = StateOf(hwnd);
        if (!s)
            return 0;
        // A zero wParam starts from the active window; a nonzero lParam goes backwards.
        HWND from = wParam ? reinterpret_cast<HWND>(wParam) : s->active;
        if (HWND next = Neighbour(*s, from, lParam != 0))
            Activate(hwnd, next);
        return 0;
    }
    case WM_MDICASCADE:
        Cascade(hwnd);
        return TRUE;
    case WM_MDITILE:
        Tile(hwnd, static_cast<UINT>(wParam));
        return TRUE;
    case WM_MDIICONARRANGE:
        ArrangeIconicWindows(hwnd);
        return 0;
    case WM_MDISETMENU: {
        ClientState* s = StateOf(hwnd);
        HWND frame = GetParent(hwnd);
        HMENU previous = frame ? GetMenu(frame) : nullptr;
        // A null menu or the present one changes nothing, but the present bar is returned either
        // way.
        if (frame && wParam && reinterpret_cast<HMENU>(wParam) != previous) {
            if (s)
                RemoveSystemItem(*s);  // it moves to the new bar
            SetMenu(frame, reinterpret_cast<HMENU>(wParam));
            UpdateMaximisedBar(hwnd);
        }
        if (s && lParam) {
            // The list moves to the new Window menu.
            HMENU newWindowMenu = reinterpret_cast<HMENU>(lParam);
            if (newWindowMenu != s->windowMenu) {
                if (s->windowMenuListStart >= 0 && s->windowMenu && IsMenu(s->windowMenu))
                    while (GetMenuItemCount(s->windowMenu) > s->windowMenuListStart)
                        DeleteMenu(s->windowMenu, static_cast<UINT>(s->windowMenuListStart), MF_BYPOSITION);
                // The old position means nothing in the new menu; keeping it would make
                // RefreshWindowMenu delete the program's own items there.
                s->windowMenuListStart = -1;
                s->windowMenu = newWindowMenu;
            }
            RefreshWindowMenu(hwnd);
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_MDIREFRESHMENU:
        RefreshWindowMenu(hwnd);
        return 0;
    case WM_SIZE: {
        ClientState* s = StateOf(hwnd);
        // The maximised window follows the client's new size, as when the frame is resized and
        // DefFrameProcW moves the client.
        if (s && s->active && IsZoomed(s->active)) {
            RECT r = MaximisedRect(s->active, hwnd);
            SetWindowPos(s->active, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // The minimised windows' bars stay along the bottom.
        ArrangeIconicWindows(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_SETFOCUS:
        // The last step in passing the focus on: the frame hands it to the client, and the client
        // to the active document window.
        if (ClientState* s = StateOf(hwnd); s && s->active && IsWindow(s->active))
            SetFocus(s->active);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void RegisterClientClass() {
    // Called both at program start and from DefFrameProcW; the flag lets the registration run
    // once.
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ClientProc;
        // Room for the state pointer that StateOf reads at offset 0.
        wc.cbWndExtra = sizeof(void*);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_APPWORKSPACE + 1));
        wc.lpszClassName = MDICLIENT_CLASS;
        RegisterClassW(&wc);
    });
}

// The class exists whenever this file is part of the program, as the system's does.
const bool registeredAtStart = (RegisterClientClass(), true);

}  // namespace

LRESULT DefFrameProcW(HWND hWnd, HWND hWndMDIClient, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    RegisterClientClass();
    // Without a real client the state stays null, and every message goes on to DefWindowProcW.
    ClientState* s = hWndMDIClient && IsClient(hWndMDIClient) ? StateOf(hWndMDIClient) : nullptr;
    switch (uMsg) {
    case WM_COMMAND:
        // Zero in both places means a menu choice; a control's notification has its window in
        // lParam, and an accelerator has 1 in the high word.
        if (s && HIWORD(wParam) == 0 && lParam == 0) {
            UINT id = LOWORD(wParam);
            // With a first id of 100 and three documents, 100 to 102 are taken here and give the
            // indexes 0 to 2.
            if (id >= s->idFirstChild && id < s->idFirstChild + s->children.size()) {
                HWND child = s->children[id - s->idFirstChild];
                if (IsIconic(child))
                    ShowWindow(child, SW_RESTORE);
                Activate(hWndMDIClient, child);
                return 0;
            }
            // The system menu and caption buttons sit on the frame's bar, so their choices arrive
            // here as WM_COMMAND; system commands start at 0xF000. The document range is tested
            // first and wins if the two overlap.
            if (id >= 0xF000 && s->active)  // a command of the maximised window's system menu
                return SendMessageW(s->active, WM_SYSCOMMAND, wParam, lParam);
        }
        break;
    case WM_SIZE:
        if (s)
            MoveWindow(hWndMDIClient, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        break;
    case WM_SYSCOMMAND:
        // Alt+minus: the active document window's own system menu.
        if (s && (wParam & 0xFFF0) == SC_KEYMENU && lParam == L'-' && s->active) {
            SendMessageW(s->active, WM_SYSCOMMAND, SC_KEYMENU, lParam);
            return 0;
        }
        break;
    case WM_SETFOCUS:
        if (s) {
            SetFocus(hWndMDIClient);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

LRESULT DefMDIChildProcW(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    HWND client = ClientOf(hWnd);
    if (!client)
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    switch (uMsg) {
    case WM_SYSCOMMAND:
        // SC_CLOSE is not among these: the default processing turns it into WM_CLOSE, which is
        // handled below.
        switch (wParam & 0xFFF0) {
        case SC_MAXIMIZE: SendMessageW(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(hWnd), 0); return 0;
        case SC_RESTORE: SendMessageW(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(hWnd), 0); return 0;
        case SC_NEXTWINDOW: SendMessageW(client, WM_MDINEXT, reinterpret_cast<WPARAM>(hWnd), 0); return 0;
        case SC_PREVWINDOW: SendMessageW(client, WM_MDINEXT, reinterpret_cast<WPARAM>(hWnd), 1); return 0;
        default: break;
        }
        break;
    case WM_CLOSE:
        // Does not go on to DefWindowProcW, which would destroy the window itself; the client
        // first passes the activation on and then destroys it.
        SendMessageW(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(hWnd), 0);
        return 0;
    case WM_CHILDACTIVATE:
    case WM_SETFOCUS:
        // Activate sets the focus, which comes back here as WM_SETFOCUS; the test against active
        // stops that circle.
        if (ClientState* s = StateOf(client); s && s->active != hWnd && Has(*s, hWnd))
            Activate(client, hWnd);
        if (uMsg == WM_CHILDACTIVATE)
            return 0;
        break;
    case WM_MOUSEACTIVATE:
        if (ClientState* s = StateOf(client); s && s->active != hWnd && Has(*s, hWnd))
            Activate(client, hWnd);
        break;
    case WM_SIZE:
        // The active window minimised: the one in front of the others takes over.
        if (ClientState* s = StateOf(client); s && wParam == SIZE_MINIMIZED && s->active == hWnd)
            if (HWND next = FrontShown(*s, client, hWnd))
                Activate(client, next);
        UpdateMaximisedBar(client);
        break;
    case WM_GETMINMAXINFO: {
        // The default runs first, so that the values written afterwards are the ones that remain.
        LRESULT result = DefWindowProcW(hWnd, uMsg, wParam, lParam);
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        RECT r = MaximisedRect(hWnd, client);
        info->ptMaxPosition = POINT{r.left, r.top};
        info->ptMaxSize = POINT{r.right - r.left, r.bottom - r.top};
        return result;
    }
    case WM_SETTEXT: {
        // The default processing stores the new title, which RefreshWindowMenu then reads back;
        // the order matters.
        LRESULT result = DefWindowProcW(hWnd, uMsg, wParam, lParam);
        RefreshWindowMenu(client);
        return result;
    }
    case WM_DESTROY:
        // Covers a window destroyed directly, without WM_MDIDESTROY, which would otherwise stay in
        // the list.
        Forget(client, hWnd);
        break;
    default:
        break;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

BOOL TranslateMDISysAccel(HWND hWndClient, LPMSG lpMsg) {
    if (!lpMsg || !IsClient(hWndClient) || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN))
        return FALSE;
    // Ctrl must be down and Alt up; other combinations are left to the caller.
    if (!(GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000))
        return FALSE;
    ClientState* s = StateOf(hWndClient);
    if (!s || !s->active || !IsWindowEnabled(s->active))
        return FALSE;
    UINT command = 0;
    // Tab works like F6, and Shift turns either one backwards.
    if (lpMsg->wParam == VK_F4)
        command = SC_CLOSE;
    else if (lpMsg->wParam == VK_F6 || lpMsg->wParam == VK_TAB)
        command = (GetKeyState(VK_SHIFT) & 0x8000) ? SC_PREVWINDOW : SC_NEXTWINDOW;
    if (!command)
        return FALSE;
    // Sent as a system command, so the key takes the same path through the window's procedure as
    // its menu. TRUE tells the message loop that the key is used up.
    SendMessageW(s->active, WM_SYSCOMMAND, command, 0);
    return TRUE;
}

HWND CreateMDIWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth,
                      int nHeight, HWND hWndParent, HINSTANCE hInstance, LPARAM lParam) {
    // The values are matched to the record's fields by position. A local record is enough, since
    // SendMessageW returns after the client has finished with it.
    MDICREATESTRUCTW mcs{lpClassName, lpWindowName, hInstance, X, Y, nWidth, nHeight, dwStyle, lParam};
    return reinterpret_cast<HWND>(SendMessageW(hWndParent, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
}
