// The window layer's narrow interface for the other areas of the platform
// (painting, GDI+, controls): device contexts and the surfaces they draw
// into, and a window's widget, surface, font and DPI. Code above the
// platform never includes it; it shows Qt types.
//
// A Surface is a retained QImage that device contexts draw into: the pixels
// of a window (made by the window layer) or of a bitmap (made by the painting
// layer). Only one QPainter can be active on an image at a time, so the
// surface hands its painter from one device context to the next and ends it
// before the image is read, copied or resized.
//
// A DeviceContext is what an HDC stands for. The window layer makes those of
// windows (BeginPaint, GetDC, GetWindowDC) and of the screen; the painting
// layer makes its own (memory and information contexts) and keeps its
// drawing state (pens, brushes, fonts, clip regions) with every context in
// an Extension, re-applied whenever the painter starts again.
// Device contexts belong to the thread that made them.
#pragma once

#include "platform/user/handles.h"
#include "platform/user/gditypes.h"
#include "platform/win32/rect.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

class QWidget;

namespace platform::user {

class DeviceContext;

class Surface {
public:
    explicit Surface(QImage image);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // The image, with no painter active on it (ends the one there is).
    QImage& Image();
    // Ends the painter of the device context that is drawing.
    void ReleasePainter();
    // Gives the image a new size; the pixels keep their place, moved by
    // `shift`, and new pixels are `fill` (0x00RRGGBB).
    void Resize(QSize size, QPoint shift, QRgb fill);

private:
    friend class DeviceContext;
    QImage image_;
    DeviceContext* painting_ = nullptr;
};

class DeviceContext {
public:
    enum class Kind {
        Paint,    // BeginPaint: clipped to the update region
        Client,   // GetDC: the client area
        Window,   // GetWindowDC: the whole window with its frame
        Screen,   // GetDC(null)
        Memory,   // the painting layer's memory contexts
        Information,
    };

    // origin: the image pixel where logical (0, 0) lies. clip: the image
    // pixels the context may touch. A window's context is tied to the window.
    DeviceContext(Kind kind, HWND window, std::shared_ptr<Surface> surface, QPoint origin, QRegion clip);
    virtual ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    HDC Handle() const { return handle_; }
    // The context behind a handle, or null.
    static DeviceContext* FromHandle(HDC hdc);

    Kind GetKind() const { return kind_; }
    HWND Window() const { return window_; }
    const std::shared_ptr<Surface>& GetSurface() const { return surface_; }
    QPoint Origin() const { return origin_; }
    QRegion Clip() const { return clip_; }

    // The painter on the surface, logical (0, 0) at the origin and clipped to
    // the context's pixels. It stays active until another context takes the
    // surface or this one ends it.
    QPainter& Painter();
    void EndPainting();
    // Gives the active painter, if there is one, the state a new painter
    // would start with after a change of what OnPainterBegun applies (the
    // painting layer's clip): the context's clip, then the extension's. The
    // painter stays, so a change of clip costs no new painter. False when no
    // painter is active (the next one starts with the change).
    bool ReapplyPainterClip();
    // A memory context selects another bitmap: draws into another surface.
    void SetSurface(std::shared_ptr<Surface> surface, QPoint origin, QRegion clip);

    // What the painting layer keeps with a context, made on its first need
    // and owned by the context; OnPainterBegun runs after the context's own.
    class Extension {
    public:
        virtual ~Extension() = default;
        virtual void OnPainterBegun(DeviceContext& dc, QPainter& painter) = 0;
    };
    Extension* GetExtension() const { return extension_.get(); }
    // Ends the painting, so that the next painter starts with the extension.
    void SetExtension(std::unique_ptr<Extension> extension);

protected:
    // Called each time the painter starts on the surface for this context:
    // the painting layer re-applies its drawing state here.
    virtual void OnPainterBegun(QPainter& painter);

private:
    Kind kind_;
    HWND window_;
    std::shared_ptr<Surface> surface_;
    QPoint origin_;
    QRegion clip_;
    HDC handle_ = nullptr;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<Extension> extension_;
};

// The painting layer resolves its own brushes for the window layer's
// FillRect and background erasing: returns false for a handle it does not
// know. System-colour brushes (COLOR_* + 1) are resolved by the window layer.
using BrushResolver = bool (*)(HBRUSH brush, QBrush* out);
void SetBrushResolver(BrushResolver resolver);
bool ResolveBrush(HBRUSH brush, QBrush* out);

// The window's surface (made on first need, the window's size); null for a
// window that is gone.
std::shared_ptr<Surface> SurfaceOf(HWND hwnd);
// Remembers that a window's surface changed there (image coordinates); the
// change reaches the screen at the next look at the queue.
void MarkSurfaceChanged(HWND hwnd, const QRect& area);

// The painting layer's part in drawing menus. The window layer draws menu
// bars and pop-ups itself, but bitmaps and the device contexts an owner
// draws its items with belong to the painting layer, which hands these in
// when it starts (as it does its brushes and regions).
struct MenuPainting {
    // The picture of one of the painting layer's bitmaps (a 32-bit DIB
    // section with alpha keeps it, premultiplied); false for a handle that is
    // no bitmap of its own.
    bool (*bitmapImage)(HBITMAP bitmap, QImage* out) = nullptr;
    // The picture of an icon drawn at size x size; false for no icon.
    bool (*iconImage)(HICON icon, int size, QImage* out) = nullptr;
    // Runs `draw` with a device context on `image` (logical (0, 0) at its
    // top left pixel); the image holds what was drawn afterwards.
    bool (*drawInto)(QImage* image, const std::function<void(HDC)>& draw) = nullptr;
};
void SetMenuPainting(const MenuPainting& painting);
MenuPainting GetMenuPainting();

// An item bitmap as the menu shows it: the painting layer's bitmap, or the
// glyph of a standard one (HBMMENU_*; HBMMENU_SYSTEM is the icon of the
// window in `window`), in `colour`; a null image when there is none.
QImage MenuItemBitmap(HBITMAP bitmap, QSize glyphSize, QColor colour, HWND window);

// The widget that shows the window, or null (message-only windows, windows
// without a widget yet). User-interface thread only.
QWidget* WidgetOf(HWND hwnd);
// The widget of the window's client area: the parent of its children's
// widgets. User-interface thread only.
QWidget* ClientWidgetOf(HWND hwnd);

// The desktop's interface font as a logical font.
LOGFONTW InterfaceFont();
// The dots per inch the layer draws a window with: the primary screen's
// logical resolution when the application was made, the same on every screen.
UINT DpiOf(HWND hwnd);

// Whether the desktop composes the windows, so that a window's per-pixel
// alpha shows what lies behind it: a compositing manager runs on the X
// server; always offscreen (where the surfaces are the picture) and on
// Wayland. Tests pretend either way; nothing restores the truth.
bool DesktopComposes();
void SetDesktopComposesForTesting(std::optional<bool> composes);

// The calling thread is the user-interface thread.
bool IsGuiThread();
// Creates the application on the main thread when there is none yet; true
// when the calling thread is (now) the user-interface thread.
bool EnsureGui();

// The picture and hot spot of a cursor read from a module's cursor resources;
// false for the standard cursors and for handles that name no cursor.
bool CursorImage(HCURSOR cursor, QImage* image, QPoint* hotspot);

// Text as Qt shows it to a person (titles, menus, messages, drawn text): a
// byte a file name kept that is not UTF-8 reads "\xFF" (see ShowKeptBytes).
// The second form takes count characters, or up to the terminating zero when
// count is negative; a null text is empty.
QString ShownQString(std::wstring_view text);
QString ShownQString(const wchar_t* text, int count);

// RECT arithmetic and the conversions between RECT and QRect. Right and
// bottom are exclusive in a RECT.

inline int WidthOf(const RECT& r) { return r.right - r.left; }
inline int HeightOf(const RECT& r) { return r.bottom - r.top; }
inline bool Contains(const RECT& r, POINT p) { return PtInRect(&r, p) != FALSE; }
inline QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, WidthOf(r), HeightOf(r)); }
inline RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace platform::user
