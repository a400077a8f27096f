// Pop-up menus: the notifications around them, the answerer for tests, and
// Qt's menu for a person.
#include "platform/user/popupmenu.h"

#include "platform/user/internal/menubar.h"
#include "platform/user/internal/menudata.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/platformwindow.h"
#include "platform/user/window.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>

#include <string>
#include <utility>
#include <vector>

namespace {

thread_local platform::PopupMenuAnswerer t_answerer;

struct Shown {
    std::wstring text;
    UINT flags = 0;
    UINT_PTR id = 0;
    HMENU popup = nullptr;
};

std::vector<Shown> ItemsOf(HMENU menu) {
    using namespace platform::user::menudata;
    std::vector<Shown> items;
    Guard guard(Table().lock);
    if (Menu* m = Lookup(menu))
        for (const MenuItem& item : m->items)
            items.push_back(Shown{item.text, item.flags, item.id, item.popup});
    return items;
}

// The pop-ups from `menu` down to the one holding the command, each with its
// position in its parent; false when the command is not there.
bool PathTo(HMENU menu, UINT command, std::vector<std::pair<HMENU, int>>* path) {
    std::vector<Shown> items = ItemsOf(menu);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].popup) {
            path->emplace_back(items[i].popup, static_cast<int>(i));
            if (PathTo(items[i].popup, command, path))
                return true;
            path->pop_back();
        } else if (!(items[i].flags & MF_SEPARATOR) && items[i].id == command) {
            return true;
        }
    }
    return false;
}

LPARAM InitParam(int position, bool system) { return MAKELPARAM(position, system ? TRUE : FALSE); }

void Select(HWND owner, HMENU holder, UINT command, UINT flags) {
    SendMessageW(owner, WM_MENUSELECT, MAKEWPARAM(command, flags), reinterpret_cast<LPARAM>(holder));
}

// The test's answer, checked against the menu as the window left it.
UINT Answer(const platform::PopupMenuRequest& request, bool notify) {
    UINT command = t_answerer(request);
    if (command == 0 || !IsWindow(request.owner))
        return 0;
    std::vector<std::pair<HMENU, int>> path;
    if (!PathTo(request.menu, command, &path))
        return 0;
    HMENU holder = request.menu;
    for (const auto& [popup, position] : path) {
        if (notify)
            SendMessageW(request.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                         InitParam(position, request.systemMenu));
        holder = popup;
    }
    UINT state = GetMenuState(request.menu, command, MF_BYCOMMAND);
    if (state == 0xFFFFFFFF || (state & (MF_GRAYED | MF_DISABLED)))
        return 0;
    if (notify)
        Select(request.owner, holder, command, state & 0xFFFF);
    return command;
}

QString Label(const std::wstring& text) { return QString::fromStdWString(text); }

// Fills a Qt menu with the items of `menu`; sub-menus are filled as they open,
// after the window brought them up to date.
void Fill(QMenu* shown, HMENU menu, HWND owner, bool notify, bool system) {
    shown->clear();
    std::vector<Shown> items = ItemsOf(menu);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Shown& item = items[i];
        bool enabled = !(item.flags & (MF_GRAYED | MF_DISABLED));
        if (item.flags & MF_SEPARATOR) {
            shown->addSeparator();
        } else if (item.popup) {
            QMenu* sub = shown->addMenu(Label(item.text));
            sub->setEnabled(enabled);
            HMENU popup = item.popup;
            int position = static_cast<int>(i);
            QObject::connect(sub, &QMenu::aboutToShow, sub, [=] {
                if (notify)
                    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), InitParam(position, system));
                Fill(sub, popup, owner, notify, system);
            });
        } else {
            QAction* action = shown->addAction(Label(item.text));
            action->setEnabled(enabled);
            action->setData(QVariant::fromValue<qulonglong>(item.id));
            if (item.flags & MF_CHECKED) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            if (item.flags & MF_DEFAULT) {
                QFont bold = action->font();
                bold.setBold(true);
                action->setFont(bold);
            }
            UINT id = static_cast<UINT>(item.id);
            UINT flags = item.flags & 0xFFFF;
            QObject::connect(action, &QAction::hovered, action, [=] {
                if (notify)
                    Select(owner, menu, id, flags);
            });
        }
    }
}

UINT ShowToPerson(const platform::PopupMenuRequest& request, bool notify) {
    QMenu shown;
    Fill(&shown, request.menu, request.owner, notify, request.systemMenu);
    QAction* chosen = shown.exec(QPoint(request.at.x, request.at.y));
    return chosen ? static_cast<UINT>(chosen->data().toULongLong()) : 0;
}

}  // namespace

namespace platform::user {

UINT RunPopup(const platform::PopupMenuRequest& request, int position) {
    bool notify = !(request.flags & TPM_NONOTIFY);
    if (notify)
        SendMessageW(request.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(request.menu),
                     InitParam(position, request.systemMenu));
    UINT command = 0;
    if (t_answerer)
        command = Answer(request, notify);
    else if (IsGuiThread() && QGuiApplication::platformName() != QLatin1String("offscreen"))
        command = ShowToPerson(request, notify);
    if (notify && IsWindow(request.owner)) {
        SendMessageW(request.owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(request.menu),
                     MAKELPARAM(0, request.systemMenu ? MF_SYSMENU : 0));
        Select(request.owner, nullptr, 0, 0xFFFF);
    }
    return command;
}

}  // namespace platform::user

BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS) {
    if (!IsMenu(hMenu) || !IsWindow(hwnd))
        return FALSE;
    bool notify = !(uFlags & TPM_NONOTIFY);
    if (notify)
        SendMessageW(hwnd, WM_ENTERMENULOOP, TRUE, 0);
    platform::PopupMenuRequest request{hMenu, hwnd, POINT{x, y}, uFlags, false, false};
    UINT command = platform::user::RunPopup(request, 0);
    if (notify && IsWindow(hwnd))
        SendMessageW(hwnd, WM_EXITMENULOOP, TRUE, 0);
    if (uFlags & TPM_RETURNCMD)
        return static_cast<BOOL>(command);
    if (command && IsWindow(hwnd))
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
    return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}

namespace platform {

PopupMenuAnswerer SetPopupMenuAnswerer(PopupMenuAnswerer answerer) {
    PopupMenuAnswerer previous = std::move(t_answerer);
    t_answerer = std::move(answerer);
    return previous;
}

}  // namespace platform
