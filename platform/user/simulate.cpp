// Input and pixels for tests that run without a display.
#include "platform/user/simulate.h"

#include "platform/user/input.h"
#include "platform/user/internal/geometry.h"
#include "platform/user/internal/input.h"
#include "platform/user/internal/paint.h"
#include "platform/user/internal/widget.h"
#include "platform/win32/utf8.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>

namespace platform {

namespace {

using user::MouseAction;
using user::MouseEvent;

// Builds mouse, key and file-drop input from plain values and reads back the pixels the windows
// have painted. Mouse calls fill a MouseEvent, with the buttons held before it, and pass it to
// user::DeliverMouse; a file drop goes to the window's widget as Qt drag events. The pixel readers
// take a window's surface, and GetScreenPixel first finds the window under the point. Window state
// is read under the registry lock, which is released before events are sent or images read.
Qt::MouseButton QtButton(MouseButton button) {
    switch (button) {
    case MouseButton::Right: return Qt::RightButton;
    case MouseButton::Middle: return Qt::MiddleButton;
    case MouseButton::X1: return Qt::XButton1;
    case MouseButton::X2: return Qt::XButton2;
    default: return Qt::LeftButton;
    }
}

// The buttons held now, as the event after this one reports them.
Qt::MouseButtons ButtonsHeld() {
    Qt::MouseButtons held;
    // GetAsyncKeyState sets the top bit of its signed result while a key is down, hence the test
    // for a negative value.
    if (GetAsyncKeyState(VK_LBUTTON) < 0)
        held |= Qt::LeftButton;
    if (GetAsyncKeyState(VK_RBUTTON) < 0)
        held |= Qt::RightButton;
    if (GetAsyncKeyState(VK_MBUTTON) < 0)
        held |= Qt::MiddleButton;
    if (GetAsyncKeyState(VK_XBUTTON1) < 0)
        held |= Qt::XButton1;
    if (GetAsyncKeyState(VK_XBUTTON2) < 0)
        held |= Qt::XButton2;
    return held;
}

MouseEvent Event(MouseAction action, POINT screen, DWORD time) {
    MouseEvent e;
    e.action = action;
    e.screen = QPoint(screen.x, screen.y);
    e.buttons = ButtonsHeld();
    e.time = time;
    return e;
}

COLORREF PixelOf(const QImage& image, int x, int y) {
    // 0xFFFFFFFF cannot be a colour here, as RGB leaves the top byte zero; even white is
    // 0x00FFFFFF.
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return 0xFFFFFFFF;
    QRgb p = image.pixel(x, y);
    // QRgb has red above blue and COLORREF the reverse: opaque red 0xFFFF0000 becomes 0x000000FF.
    // Alpha is dropped.
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

}  // namespace

void SimulateMouseMove(POINT screen, DWORD time) { user::DeliverMouse(Event(MouseAction::Move, screen, time)); }

void SimulateMouseButton(MouseButton button, bool down, POINT screen, DWORD time) {
    MouseEvent e = Event(down ? MouseAction::Press : MouseAction::Release, screen, time);
    e.button = QtButton(button);
    // Event sampled the buttons before this change, so it is applied here: pressing right while
    // left is held reports both, and releasing left then reports right alone.
    if (down)
        e.buttons |= e.button;
    else
        e.buttons &= ~Qt::MouseButtons(e.button);
    user::DeliverMouse(e);
}

void SimulateMouseWheel(int delta, POINT screen, DWORD time) {
    MouseEvent e = Event(MouseAction::Wheel, screen, time);
    e.wheelDelta = delta;
    user::DeliverMouse(e);
}

void SimulateMouseExit(DWORD time) { user::DeliverMouseExit(time); }

void SimulateKey(int virtualKey, bool down, std::wstring_view text, DWORD time) {
    user::DeliverKey(static_cast<UINT>(virtualKey), down, false, std::wstring(text), time,
                     user::IsExtendedKey(static_cast<UINT>(virtualKey)));
}

void SimulateFileDrop(HWND hwnd, POINT client, const std::vector<std::wstring>& urls) {
    user::WindowWidget* widget = nullptr;
    QPoint at;
    {
        user::Guard guard(user::Reg().lock);
        user::WindowPtr w = user::Find(hwnd);
        if (!w || !w->widget)
            return;
        widget = w->widget;
        // The widget covers the frame too, so the client's offset is added: with the client area
        // at (4, 23), client point (5, 5) becomes (9, 28).
        at = QPoint(client.x + w->client.left, client.y + w->client.top);  // window coordinates
    }
    // The list as the desktop's drag carries it, byte for byte.
    QByteArray list;
    // text/uri-list ends each entry with CR LF, the last one included.
    for (const std::wstring& url : urls)
        list += QByteArray::fromStdString(platform::WideToNative(url)) + "\r\n";
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), list);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &enter);
    // As in a real drag, a target that refuses the enter event gets no drop.
    if (!enter.isAccepted())
        return;
    // The drop happens as the button is released, so none is held any more. sendEvent returns
    // after the handler has run, so data on the stack lives long enough.
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &drop);
}

COLORREF GetWindowPixel(HWND hwnd, int x, int y, bool nonClient) {
    std::shared_ptr<user::Surface> surface = user::SurfaceOf(hwnd);
    if (!surface)
        return 0xFFFFFFFF;
    RECT client{};
    {
        user::Guard guard(user::Reg().lock);
        user::WindowPtr w = user::Find(hwnd);
        if (!w)
            return 0xFFFFFFFF;
        client = w->client;
    }
    if (!nonClient) {
        // Checked before the shift below; otherwise a point just outside the client area would
        // return a pixel of the frame.
        if (x < 0 || y < 0 || x >= client.right - client.left || y >= client.bottom - client.top)
            return 0xFFFFFFFF;
        x += client.left;
        y += client.top;
    }
    return PixelOf(surface->Image(), x, y);
}

// Takes window coordinates, frame included. A result of 0 means no surface or a point outside it,
// but a fully transparent pixel gives 0 as well.
DWORD GetWindowPixelArgb(HWND hwnd, int x, int y) {
    std::shared_ptr<user::Surface> surface = user::SurfaceOf(hwnd);
    if (!surface)
        return 0;
    const QImage& image = surface->Image();
    if (!image.rect().contains(x, y))
        return 0;
    const QRgb p = image.pixel(x, y);
    // Premultiplied colours are scaled back to full strength: half-transparent red stored as
    // 0x80800000 returns 0x80FF0000.
    if (image.format() == QImage::Format_ARGB32_Premultiplied)
        return qUnpremultiply(p);
    return image.hasAlphaChannel() ? p : (p | 0xFF000000u);
}

bool SaveWindowPicture(HWND hwnd, const std::wstring& path) {
    std::shared_ptr<user::Surface> surface = user::SurfaceOf(hwnd);
    if (!surface)
        return false;
    // Converted to straight alpha before writing; false also when the file cannot be written.
    return surface->Image().convertToFormat(QImage::Format_ARGB32).save(QString::fromStdWString(path), "PNG");
}

COLORREF GetScreenPixel(POINT screen) {
    HWND hwnd = nullptr;
    {
        // The front-most visible window there, disabled or not.
        user::Guard guard(user::Reg().lock);
        // The first match ends the search, so the result relies on topLevels being ordered front
        // to back.
        for (HWND top : user::Reg().topLevels) {
            user::WindowPtr w = user::Find(top);
            if (!w || !(w->style & WS_VISIBLE) || w->messageOnly)
                continue;
            RECT r = w->rect;
            // Right and bottom edges are exclusive, so adjoining windows never both claim a point.
            // A point cut away by the window's shape falls through to the next window.
            if (screen.x < r.left || screen.x >= r.right || screen.y < r.top || screen.y >= r.bottom ||
                !user::InShape(*w, screen))
                continue;
            hwnd = top;
            bool descended = true;
            // Each round goes one level deeper, into the first visible child under the point, and
            // the loop ends at a window with no such child.
            while (descended) {
                descended = false;
                user::WindowPtr current = user::Find(hwnd);
                // On the frame, this window itself is the answer: children are looked for only
                // inside the client area.
                if (!user::InClientArea(*current, screen))
                    break;
                for (HWND child : current->children) {
                    user::WindowPtr c = user::Find(child);
                    if (!c || !(c->style & WS_VISIBLE))
                        continue;
                    RECT cr = user::WindowRectOnScreen(*c);
                    if (screen.x >= cr.left && screen.x < cr.right && screen.y >= cr.top && screen.y < cr.bottom &&
                        user::InShape(*c, screen)) {
                        hwnd = child;
                        descended = true;
                        break;
                    }
                }
            }
            break;
        }
    }
    if (!hwnd)
        return 0xFFFFFFFF;
    RECT r{};
    GetWindowRect(hwnd, &r);
    // The point is taken from the window's corner, not the client's, hence nonClient: screen (110,
    // 220) in a window at (100, 200) reads (10, 20).
    return GetWindowPixel(hwnd, screen.x - r.left, screen.y - r.top, true);
}

}  // namespace platform
