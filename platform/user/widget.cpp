#include "platform/user/internal/widget.h"

#include "platform/user/internal/filedrop.h"
#include "platform/user/internal/input.h"
#include "platform/user/internal/metrics.h"
#include "platform/user/internal/paint.h"
#include "platform/user/internal/qtbridge.h"
#include "platform/user/internal/qtmodal.h"
#include "platform/user/internal/x11server.h"
#include "platform/user/platformwindow.h"
#include "platform/user/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <QWheelEvent>

#include <algorithm>
#include <optional>
#include <vector>

namespace platform::user {

namespace {

// Widgets of destroyed windows, deleted once no Qt event of theirs is running.
std::vector<WindowWidget*> g_destroyedWidgets;
// The widget the layer last asked the desktop to activate: activation
// events for other widgets that arrive before it are stale.
WindowWidget* g_expectedActivation = nullptr;

// A key release held back for a moment. X reports each repeat of a held key
// as a release and a press with one time stamp, and Qt marks the two as a
// repeat only when it has read both by the time it reports the release: a
// press of the same key with the release's stamp makes the held release part
// of a repeat. Other input lets it go first, so that the order stays.
struct HeldRelease {
    UINT vk = 0;
    DWORD time = 0;  // ms, the desktop's stamp
    bool extended = false;
};
constexpr int kReleaseHoldMs = 50;
std::optional<HeldRelease> g_heldRelease;
unsigned g_heldReleases = 0;  // counts holds, so that an old hold's timer lets go of nothing

void LetGoOfHeldRelease() {
    if (!g_heldRelease)
        return;
    const HeldRelease release = *g_heldRelease;
    g_heldRelease.reset();
    DeliverKey(release.vk, false, false, {}, release.time, release.extended);
}

void HoldRelease(UINT vk, DWORD time, bool extended) {
    LetGoOfHeldRelease();
    g_heldRelease = HeldRelease{vk, time, extended};
    const unsigned hold = ++g_heldReleases;
    QTimer::singleShot(kReleaseHoldMs, [hold] {
        if (hold == g_heldReleases)
            LetGoOfHeldRelease();
    });
}

// A key from the desktop to the layer: a held key as one press, its repeats
// as presses alone, and one release.
void DeliverDesktopKey(const QKeyEvent* key, UINT vk) {
    const bool press = key->type() == QEvent::KeyPress;
    const auto time = static_cast<DWORD>(key->timestamp());
    if (!press && key->isAutoRepeat())
        return;  // the press that follows is the repeat
    bool repeat = key->isAutoRepeat();
    if (press && g_heldRelease && g_heldRelease->vk == vk && g_heldRelease->time == time) {
        g_heldRelease.reset();
        repeat = true;
    }
    LetGoOfHeldRelease();
    NoteDesktopModifiers(key->modifiers(), vk);
    if (!press && !IsOffscreen())
        HoldRelease(vk, time, IsExtendedKey(vk));
    else
        DeliverKey(vk, press, repeat, key->text().toStdWString(), time, IsExtendedKey(vk));
}

// Input that Qt hands to a widget of the program other than a window of the
// layer: an open pop-up menu has the keyboard and the mouse while it runs, a
// Qt dialog while it is active. The keys released there (Alt after Alt+F,
// Shift after a choice in a file dialog) are up for the layer's windows too.
class InputElsewhereWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (IsElsewhere(watched)) {
                auto* key = static_cast<QKeyEvent*>(e);
                if (!key->isAutoRepeat())
                    NoteKeyElsewhere(VirtualKeyFromQt(key->key(), key->modifiers()), e->type() == QEvent::KeyPress,
                                     key->modifiers());
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            if (IsElsewhere(watched)) {
                auto* mouse = static_cast<QMouseEvent*>(e);
                NoteMouseElsewhere(mouse->buttons(), mouse->modifiers());
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // A widget outside the layer's windows (the windows' own widgets hand
    // their input to the layer themselves).
    static bool IsElsewhere(QObject* watched) {
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && !dynamic_cast<WindowWidget*>(widget->window());
    }
};

MouseEvent FromQtMouse(const QMouseEvent* e, MouseAction action) {
    MouseEvent m;
    m.action = action;
    m.screen = e->globalPosition().toPoint();
    m.button = e->button();
    m.buttons = e->buttons();
    m.modifiers = e->modifiers();
    m.time = static_cast<DWORD>(e->timestamp());
    m.fromDesktop = true;
    return m;
}

}  // namespace

WindowWidget::WindowWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), hwnd_(hwnd), clientArea_(new QWidget(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Whether a drop is taken is decided per drag (WS_EX_ACCEPTFILES of the
    // window or an ancestor), so every window's widget listens.
    setAcceptDrops(true);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(isWindow() ? Qt::StrongFocus : Qt::NoFocus);
    // The client area paints nothing of its own; mouse events it does not
    // take pass on to this widget.
    clientArea_->setAttribute(Qt::WA_NoSystemBackground);
    clientArea_->setMouseTracking(true);
    clientArea_->setFocusPolicy(Qt::NoFocus);
}

void WindowWidget::Place(const QRect& window, const QRect& client) {
    placing_ = true;
    setGeometry(window);
    clientArea_->setGeometry(client);
    placing_ = false;
}

bool WindowWidget::event(QEvent* e) {
    ++busy_;
    bool handled = false;
    if (hwnd_) {
        if (e->isPointerEvent())
            LetGoOfHeldRelease();
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:  // double clicks are judged by the layer
            g_expectedActivation = nullptr;  // a person acts: activation follows the desktop again
            DeliverMouse(FromQtMouse(static_cast<QMouseEvent*>(e), MouseAction::Press));
            handled = true;
            break;
        case QEvent::MouseButtonRelease:
            DeliverMouse(FromQtMouse(static_cast<QMouseEvent*>(e), MouseAction::Release));
            handled = true;
            break;
        case QEvent::MouseMove:
            DeliverMouse(FromQtMouse(static_cast<QMouseEvent*>(e), MouseAction::Move));
            handled = true;
            break;
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(e);
            MouseEvent m;
            m.action = MouseAction::Wheel;
            m.screen = wheel->globalPosition().toPoint();
            m.buttons = wheel->buttons();
            m.modifiers = wheel->modifiers();
            QPoint delta = wheel->angleDelta();  // eighths of a degree: 120 per notch, as WHEEL_DELTA
            m.horizontal = delta.y() == 0 && delta.x() != 0;
            m.wheelDelta = m.horizontal ? delta.x() : delta.y();
            m.time = static_cast<DWORD>(wheel->timestamp());
            m.fromDesktop = true;
            DeliverMouse(m);
            handled = true;
            break;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            HandleFileDrop(hwnd_, static_cast<QDropEvent*>(e));
            handled = true;
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // Tab and Backtab too: the layer's dialogs move the focus themselves.
            auto* key = static_cast<QKeyEvent*>(e);
            if (UINT vk = VirtualKeyFromQt(key->key(), key->modifiers()))
                DeliverDesktopKey(key, vk);
            handled = true;
            break;
        }
        default:
            break;
        }
    }
    bool result = handled ? true : QWidget::event(e);
    --busy_;
    return result;
}

void WindowWidget::paintEvent(QPaintEvent* e) {
    if (!hwnd_)
        return;
    std::shared_ptr<Surface> surface = SurfaceOf(hwnd_);
    if (!surface)
        return;
    const QImage& image = surface->Image();
    QPainter p(this);
    if (image.hasAlphaChannel())
        p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : e->region())
        p.drawImage(r.topLeft(), image, r);
}

void WindowWidget::moveEvent(QMoveEvent*) {
    if (!placing_ && isWindow() && hwnd_)
        FollowDesktopGeometry();
}

void WindowWidget::resizeEvent(QResizeEvent*) {
    if (!placing_ && isWindow() && hwnd_)
        FollowDesktopGeometry();
}

void WindowWidget::FollowDesktopGeometry() {
    QRect now = geometry();
    RECT known{};
    {
        Guard guard(Reg().lock);
        WindowPtr w = Find(hwnd_);
        if (!w || w->style & (WS_MINIMIZE))
            return;
        known = w->rect;
    }
    if (ToQRect(known) == now)
        return;
    // The desktop sizes the window within the tracking limits it asks for.
    now = ToQRect(WithinTrackingLimits(hwnd_, known, ToRect(now)));
    placing_ = true;
    SetWindowPos(hwnd_, nullptr, now.x(), now.y(), now.width(), now.height(), SWP_NOZORDER | SWP_NOACTIVATE);
    placing_ = false;
}

void WindowWidget::closeEvent(QCloseEvent* e) {
    // The window decides: WM_SYSCOMMAND SC_CLOSE, then WM_CLOSE.
    e->ignore();
    if (hwnd_)
        PostMessageW(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void WindowWidget::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::ActivationChange || !hwnd_ || !isWindow() || IsOffscreen())
        return;
    if (isActiveWindow()) {
        if (g_expectedActivation && g_expectedActivation != this)
            return;  // stale: the layer has activated another window since
        g_expectedActivation = nullptr;
        ActivatedByDesktop(hwnd_);
    } else if (!QApplication::activeWindow() && !g_expectedActivation) {
        DeactivatedByDesktop();
    }
}

void WindowWidget::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    if (!hwnd_ || !isWindow() || IsOffscreen())
        return;
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    if (!under || !dynamic_cast<WindowWidget*>(under->window()))
        DeliverMouseExit(TickCount());
}

void CreateWidgetFor(HWND hwnd) {
    if (!EnsureGui())
        return;
    QWidget* qtParent = nullptr;
    Qt::WindowFlags flags = Qt::Widget;
    DWORD exStyle = 0;
    std::wstring title;
    {
        Guard guard(Reg().lock);
        WindowPtr w = Find(hwnd);
        if (!w || w->messageOnly)
            return;
        exStyle = w->exStyle;
        title = w->text;
        if (w->IsChild()) {
            WindowPtr parent = Find(w->parent);
            if (!parent || !parent->widget)
                return;
            qtParent = parent->widget->ClientArea();
        } else {
            if (WindowPtr owner = Find(w->owner))
                qtParent = owner->widget;
            flags = Qt::Window | Qt::FramelessWindowHint;
            if ((exStyle & WS_EX_TOOLWINDOW) || ((w->style & WS_POPUP) && qtParent))
                flags |= Qt::Tool;
            if (exStyle & WS_EX_TOPMOST)
                flags |= Qt::WindowStaysOnTopHint;
            if (exStyle & WS_EX_NOACTIVATE)
                flags |= Qt::WindowDoesNotAcceptFocus;
        }
    }
    auto* widget = new WindowWidget(hwnd, qtParent, flags);
    if (exStyle & WS_EX_NOACTIVATE)
        widget->setAttribute(Qt::WA_ShowWithoutActivating);
    if (exStyle & WS_EX_LAYERED)
        widget->setAttribute(Qt::WA_TranslucentBackground);
    if (widget->isWindow())
        widget->setWindowTitle(platform::user::ShownQString(title));
    {
        Guard guard(Reg().lock);
        WindowPtr w = Find(hwnd);
        if (!w) {
            delete widget;
            return;
        }
        w->widget = widget;
    }
    SyncWidget(hwnd);
}

void SyncWidget(HWND hwnd) {
    WindowWidget* widget = nullptr;
    QRect window;
    QRect client;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool shaped = false;
    QRegion shape;
    std::vector<WindowWidget*> siblingsBackToFront;
    {
        Guard guard(Reg().lock);
        WindowPtr w = Find(hwnd);
        if (!w || !w->widget)
            return;
        widget = w->widget;
        window = ToQRect(w->rect);
        client = ToQRect(w->client);
        visible = (w->style & WS_VISIBLE) != 0;
        minimized = (w->style & WS_MINIMIZE) != 0;
        maximized = (w->style & WS_MAXIMIZE) != 0;
        shaped = w->shaped;
        shape = w->shape;
        if (w->IsChild()) {
            if (WindowPtr parent = Find(w->parent)) {
                for (auto it = parent->children.rbegin(); it != parent->children.rend(); ++it)
                    if (WindowPtr sibling = Find(*it); sibling && sibling->widget)
                        siblingsBackToFront.push_back(sibling->widget);
            }
        }
    }
    widget->Place(window, client);
    if (shaped)
        widget->setMask(shape);
    else if (!widget->mask().isEmpty())
        widget->clearMask();
    for (WindowWidget* sibling : siblingsBackToFront)
        sibling->raise();
    if (!widget->isWindow()) {
        widget->setVisible(visible);
        return;
    }
    if (!visible) {
        widget->hide();
    } else if (minimized) {
        widget->showMinimized();
    } else if (!widget->isVisible() || widget->isMinimized() || widget->isMaximized() != maximized) {
        // The layer places the window itself, maximised or not.
        widget->showNormal();
        widget->Place(window, client);
    }
}

void DestroyWidgetOf(HWND hwnd) {
    WindowWidget* widget = nullptr;
    {
        Guard guard(Reg().lock);
        WindowPtr w = Find(hwnd);
        if (!w || !w->widget)
            return;
        widget = w->widget;
        w->widget = nullptr;
    }
    if (g_expectedActivation == widget)
        g_expectedActivation = nullptr;
    EndQtDialogsOver(widget);
    widget->Detach();
    widget->hide();
    widget->setParent(nullptr);
    g_destroyedWidgets.push_back(widget);
    CollectDestroyedWidgets();
}

void CollectDestroyedWidgets() {
    std::vector<WindowWidget*> busy;
    std::vector<WindowWidget*> destroyed;
    destroyed.swap(g_destroyedWidgets);
    for (WindowWidget* widget : destroyed) {
        if (widget->Busy())
            busy.push_back(widget);
        else
            delete widget;
    }
    g_destroyedWidgets.insert(g_destroyedWidgets.end(), busy.begin(), busy.end());
}

void ActivateWidget(HWND hwnd) {
    WindowWidget* widget = nullptr;
    {
        Guard guard(Reg().lock);
        WindowPtr w = Find(hwnd);
        if (!w || !w->widget || !w->widget->isWindow())
            return;
        widget = w->widget;
    }
    if (!IsOffscreen())  // the offscreen platform keeps no stacking of its own
        widget->raise();
    if (widget->isVisible() && !(widget->windowFlags() & Qt::WindowDoesNotAcceptFocus)) {
        g_expectedActivation = widget;
        // Qt gives the keyboard to a window itself, without the window
        // manager, when its focus is in a window the target owns. When that
        // one has just hidden (a dialog closing, its owner activated again),
        // the window manager then moves the keyboard off it to a window of
        // its own choice: it is asked instead, and it does so after that.
        QWindow* focused = QGuiApplication::focusWindow();
        QWindow* target = widget->windowHandle();
        const bool viaWindowManager =
            focused && target && focused != target && !focused->isVisible() && target->isAncestorOf(focused);
        widget->activateWindow();
        widget->setFocus(Qt::ActiveWindowFocusReason);
        if (viaWindowManager && !IsOffscreen())
            AskDesktopToActivate(target->winId());
    }
}

void WatchInputElsewhere() {
    static InputElsewhereWatch* watch = [] {
        auto* w = new InputElsewhereWatch;  // lives as long as the application
        QCoreApplication::instance()->installEventFilter(w);
        return w;
    }();
    (void)watch;
}

QWidget* WidgetOf(HWND hwnd) {
    Guard guard(Reg().lock);
    WindowPtr w = Find(hwnd);
    return w ? w->widget : nullptr;
}

QWidget* ClientWidgetOf(HWND hwnd) {
    Guard guard(Reg().lock);
    WindowPtr w = Find(hwnd);
    return w && w->widget ? w->widget->ClientArea() : nullptr;
}

// The layer lays windows out in the screen's pixels at the one desktop resolution.
UINT DpiOf(HWND) { return SystemDpi(); }

}  // namespace platform::user
