// Pop-up menus: the notifications around them, the answerer for tests, and
// Qt's menu for a person.
#include "platform/user/popupmenu.h"

#include "platform/user/input.h"
#include "platform/user/internal/menubar.h"
#include "platform/user/internal/menudata.h"
#include "platform/user/internal/paint.h"
#include "platform/user/internal/popupwidget.h"
#include "platform/user/internal/queue.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/platformwindow.h"
#include "platform/user/window.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include <memory>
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

// The pop-up being answered on this thread, shown to the answerer on request.
struct Answering {
    const platform::PopupMenuRequest* request = nullptr;
    bool notify = true;
    std::shared_ptr<platform::user::PopupLoop> loop;
    std::unique_ptr<platform::user::PopupWidget> shown;
    QImage picture;  // the pop-up as last grabbed; dropped when keys change it
};
thread_local Answering* t_answering = nullptr;

// The test's answer, checked against the menu as the window left it.
UINT Answer(const platform::PopupMenuRequest& request, bool notify) {
    UINT command = t_answerer(request);
    if (command == 0 || !IsWindow(request.owner) || (t_answering && t_answering->shown))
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

std::shared_ptr<platform::user::PopupLoop> LoopFor(const platform::PopupMenuRequest& request, bool notify) {
    auto loop = std::make_shared<platform::user::PopupLoop>();
    loop->owner = request.owner;
    loop->notify = notify;
    loop->system = request.systemMenu;
    loop->fromMenuBar = request.fromMenuBar;
    return loop;
}

platform::user::PopupOutcome ShowToPerson(const platform::PopupMenuRequest& request, bool notify) {
    platform::user::PopupWidget shown(request.menu, LoopFor(request, notify));
    shown.Fill();
    if (request.fromKeyboard)
        shown.SelectFirstItemOnShow();
    shown.exec(QPoint(request.at.x, request.at.y));
    return shown.Loop()->outcome;
}

// The pop-up the answerer looks at, shown on its first need; null outside an answerer.
platform::user::PopupWidget* ShownForAnswerer() {
    Answering* answering = t_answering;
    if (!answering || !platform::user::IsGuiThread())
        return nullptr;
    if (!answering->shown) {
        answering->loop = LoopFor(*answering->request, answering->notify);
        answering->shown = std::make_unique<platform::user::PopupWidget>(answering->request->menu, answering->loop);
        answering->shown->Fill();
        if (answering->request->fromKeyboard)
            answering->shown->SelectFirstItemOnShow();
        answering->shown->popup(QPoint(answering->request->at.x, answering->request->at.y));
    }
    return answering->shown.get();
}

// Qt's key and typed text for a virtual key a test presses in a pop-up.
std::pair<int, QString> QtKeyOf(int vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return {vk, QString(QChar(vk)).toLower()};
    switch (vk) {
    case VK_LEFT: return {Qt::Key_Left, {}};
    case VK_RIGHT: return {Qt::Key_Right, {}};
    case VK_UP: return {Qt::Key_Up, {}};
    case VK_DOWN: return {Qt::Key_Down, {}};
    case VK_RETURN: return {Qt::Key_Return, QStringLiteral("\r")};
    case VK_ESCAPE: return {Qt::Key_Escape, {}};
    case VK_SPACE: return {Qt::Key_Space, QStringLiteral(" ")};
    default: return {0, {}};
    }
}

}  // namespace

namespace platform::user {

UINT RunPopup(const platform::PopupMenuRequest& request, int position, int* barMove) {
    bool notify = !(request.flags & TPM_NONOTIFY);
    if (barMove)
        *barMove = 0;
    if (notify)
        SendMessageW(request.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(request.menu),
                     InitParam(position, request.systemMenu));
    // What changed up to now (the owner's value highlighted under the
    // menu, the bar's item that opened it) is painted and goes to the
    // screen first, as the menu's loop paints what changes while it runs.
    PaintInvalidWindows();
    if (IsGuiThread())
        FlushSurfacesToScreen();
    UINT command = 0;
    if (t_answerer) {
        Answering answering{&request, notify, nullptr, nullptr, QImage()};
        UINT answer = 0;
        {
            // Put back even when the answerer throws.
            struct Restore {
                Answering* outer;
                ~Restore() { t_answering = outer; }
            } restore{std::exchange(t_answering, &answering)};
            answer = Answer(request, notify);
        }
        if (answering.shown) {
            // The answerer typed into the pop-up as a person: what that chose counts.
            answering.shown->hide();
            command = answering.loop->outcome.command;
            if (barMove)
                *barMove = answering.loop->outcome.barMove;
        } else {
            command = answer;
        }
    } else if (IsGuiThread() && QGuiApplication::platformName() != QLatin1String("offscreen")) {
        PopupOutcome outcome = ShowToPerson(request, notify);
        command = outcome.command;
        if (barMove)
            *barMove = outcome.barMove;
    }
    // The menu had the mouse: what the person did with it while the menu was
    // open, and the release of the press that opened it, was the menu's.
    DropQueuedMouseInput();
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
    platform::PopupMenuRequest request{hMenu, hwnd, POINT{x, y}, uFlags, false, false, false};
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

void TypeIntoPopupMenu(std::initializer_list<int> keys) {
    if (!ShownForAnswerer())
        return;
    t_answering->picture = QImage();
    for (int vk : keys) {
        // The keys go to the open pop-up that has the keyboard: the deepest one.
        auto* target = dynamic_cast<user::PopupWidget*>(QApplication::activePopupWidget());
        if (!target)
            return;
        auto [key, text] = QtKeyOf(vk);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        if (target == QApplication::activePopupWidget())
            QApplication::sendEvent(target, &release);
    }
}

RECT PopupMenuItemRect(int position) {
    user::PopupWidget* shown = ShownForAnswerer();
    if (!shown || !shown->isVisible() || position < 0 || position >= shown->actions().size())
        return RECT{};
    return user::ToRect(shown->actionGeometry(shown->actions()[position]));
}

COLORREF PopupMenuPixel(int x, int y) {
    constexpr COLORREF kNoPixel = 0xFFFFFFFF;  // CLR_INVALID
    user::PopupWidget* shown = ShownForAnswerer();
    if (!shown || !shown->isVisible())
        return kNoPixel;
    QImage& picture = t_answering->picture;
    if (picture.isNull())
        picture = shown->grab().toImage();
    if (!picture.rect().contains(x, y))
        return kNoPixel;
    QRgb c = picture.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

}  // namespace platform
