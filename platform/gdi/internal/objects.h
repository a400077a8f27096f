// The objects behind GDI handles, and the table of handles.
#pragma once

#include "platform/gdi/bitmap.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/pen.h"
#include "platform/user/gditypes.h"
#include "platform/user/platformwindow.h"

#include <QFont>
#include <QImage>
#include <QRegion>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::gdi {

class Object {
public:
    explicit Object(DWORD type) : type_(type) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    DWORD Type() const { return type_; }
    bool stock = false;  // never deleted
    HGDIOBJ handle = nullptr;

private:
    DWORD type_;
};

using ObjectPtr = std::shared_ptr<Object>;

// Gives the object a new handle (kept in object->handle) and returns it.
HGDIOBJ Register(const ObjectPtr& object);
// The object behind a handle, or null; with a type, only an object of it.
ObjectPtr Lookup(HGDIOBJ handle);
template <class T>
std::shared_ptr<T> LookupAs(HGDIOBJ handle) {
    return std::dynamic_pointer_cast<T>(Lookup(handle));
}
// Forgets the handle; false when there is none (or it is a stock object).
bool Unregister(HGDIOBJ handle);

struct Pen : Object {
    Pen() : Object(OBJ_PEN) {}
    UINT style = PS_SOLID;  // with the type, end cap and join bits
    int width = 1;
    COLORREF colour = 0;
    std::vector<DWORD> userStyle;  // PS_USERSTYLE: dash, gap, dash, ...
    bool extended = false;         // made by ExtCreatePen: OBJ_EXTPEN

    UINT Kind() const { return style & PS_STYLE_MASK; }
    bool Geometric() const { return (style & PS_TYPE_MASK) == PS_GEOMETRIC; }
    // Drawn one pixel wide with GDI's own line rule.
    bool Thin() const { return width <= 1; }
};

struct Brush : Object {
    Brush() : Object(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    COLORREF colour = 0;
    int systemColour = -1;    // a brush of GetSysColorBrush: follows the colour
    QImage pattern;           // BS_PATTERN: 8 x 8 at most, Format_RGB32
    bool monoPattern = false; // black takes the text colour, white the background colour
    HBITMAP patternBitmap = nullptr;

    COLORREF Colour() const;
    bool Hollow() const { return style == BS_NULL; }
};

struct Font : Object {
    Font() : Object(OBJ_FONT) {}
    LOGFONTW logFont{};
};

struct Bitmap : Object {
    Bitmap() : Object(OBJ_BITMAP) {}
    std::shared_ptr<user::Surface> surface;  // Format_RGB32, width x height
    int width = 0;
    int height = 0;
    int bitsPixel = 32;        // 1: monochrome (black and white pixels only)
    bool dibSection = false;   // the caller reads and writes the pixels in place
    bool bottomUp = false;     // DIB section whose first row in memory is the bottom one
    BITMAPINFOHEADER header{};  // DIB sections
    user::DeviceContext* selectedIn = nullptr;  // the memory context that holds it

    // The image row of a bitmap row (bottom-up sections keep their rows reversed).
    int ImageRow(int y) const { return bottomUp ? height - 1 - y : y; }
};

struct Region : Object {
    Region() : Object(OBJ_REGION) {}
    QRegion region;
};

// A new black bitmap of the size (at least 1 x 1), not yet registered.
std::shared_ptr<Bitmap> NewBitmap(int width, int height, int bitsPixel);
// A copy of an image as a new 32-bit (or monochrome) bitmap, registered.
HBITMAP RegisterBitmap(const QImage& image, int bitsPixel);

// The stock object, made on first use.
ObjectPtr Stock(int index);
// The initial 1 x 1 monochrome bitmap of memory contexts.
std::shared_ptr<Bitmap> DefaultBitmap();

// Colours.
inline QRgb ToRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF ToColorRef(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }

}  // namespace platform::gdi
