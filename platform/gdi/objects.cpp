// The table of GDI handles, stock objects, and the functions on objects in
// general.
#include "platform/gdi/internal/dcstate.h"
#include "platform/gdi/internal/menupainting.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/user/paint.h"
#include "platform/user/windowregion.h"
#include "platform/win32/errors.h"

#include <cstring>
#include <unordered_map>

namespace platform::gdi {

namespace {

// Maps GDI handles to shared objects and implements the calls that work on objects of different
// kinds. Register puts an object in the table and Lookup hands out a shared reference, so an
// object removed by DeleteObject lives on while a context's values still hold it. SelectObject
// swaps such references in a context and returns the old handle. Stock objects are made on demand
// and stay in the table for good. Creating the table also hands the window layer its hooks for
// brushes, regions and menus.
bool ResolveOwnBrush(HBRUSH handle, QBrush* out);
bool TakeOwnRegion(HRGN handle, std::vector<RECT>* out);

struct Table {
    std::mutex lock;
    std::unordered_map<HGDIOBJ, ObjectPtr> objects;
    ULONG_PTR next = 0x01000000;  // far above the system-colour brush values 1..31
};

// The hooks are installed once, with the table, before the first handle exists. Nothing called in
// the initialiser may come back to Objects(), since re-entering the initialisation of a static is
// undefined. The table is never destroyed, so it stays usable while other statics are torn down at
// exit.
Table& Objects() {
    static Table* table = [] {
        // The window layer erases window backgrounds with our brushes too.
        user::SetBrushResolver(&ResolveOwnBrush);
        // ...and are shaped by our regions (SetWindowRgn).
        user::SetRegionTaker(&TakeOwnRegion);
        // ...and its menus show our bitmaps and let owners draw with our contexts.
        HandMenuPaintingToWindows();
        return new Table;
    }();
    return *table;
}

// No context is involved here, so the default values stand in: black text, white background and a
// brush origin of (0, 0).
bool ResolveOwnBrush(HBRUSH handle, QBrush* out) {
    auto brush = LookupAs<Brush>(handle);
    if (!brush)
        return false;
    *out = QtBrush(*brush, DcValues{});
    return true;
}

// On success the region is consumed: its rectangles are appended to out and its handle is deleted,
// so the caller must not use it again. When the handle is no region, it and out stay as they were.
bool TakeOwnRegion(HRGN handle, std::vector<RECT>* out) {
    auto region = LookupAs<Region>(handle);
    if (!region)
        return false;
    for (const QRect& r : region->region)
        out->push_back(user::ToRect(r));
    DeleteObject(handle);
    return true;
}

std::shared_ptr<Pen> StockPen(UINT style, COLORREF colour) {
    auto pen = std::make_shared<Pen>();
    pen->style = style;
    pen->colour = colour;
    return pen;
}

std::shared_ptr<Brush> StockBrush(UINT style, COLORREF colour) {
    auto brush = std::make_shared<Brush>();
    brush->style = style;
    brush->colour = colour;
    return brush;
}

ObjectPtr MakeStock(int index) {
    switch (index) {
    case WHITE_BRUSH: return StockBrush(BS_SOLID, RGB(255, 255, 255));
    case LTGRAY_BRUSH: return StockBrush(BS_SOLID, RGB(192, 192, 192));
    case GRAY_BRUSH: return StockBrush(BS_SOLID, RGB(128, 128, 128));
    case DKGRAY_BRUSH: return StockBrush(BS_SOLID, RGB(64, 64, 64));
    case BLACK_BRUSH: return StockBrush(BS_SOLID, RGB(0, 0, 0));
    case NULL_BRUSH: return StockBrush(BS_NULL, 0);
    case WHITE_PEN: return StockPen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN: return StockPen(PS_SOLID, RGB(0, 0, 0));
    case NULL_PEN: return StockPen(PS_NULL, 0);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: {
        auto font = std::make_shared<Font>();
        // A negative height asks for the character height without internal leading, here 12 units.
        font->logFont.lfHeight = -12;
        font->logFont.lfWeight = FW_NORMAL;
        font->logFont.lfPitchAndFamily = 1;  // FIXED_PITCH
        // logFont starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name
        // stays terminated.
        std::wcsncpy(font->logFont.lfFaceName, L"Monospace", LF_FACESIZE - 1);
        return font;
    }
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT: {
        // The interface font, resolved when used (lfHeight 0, no face).
        auto font = std::make_shared<Font>();
        font->logFont.lfWeight = FW_NORMAL;
        font->logFont.lfCharSet = DEFAULT_CHARSET;
        return font;
    }
    default: return nullptr;
    }
}

// Selecting a region returns its complexity in place of a previous object, so the number is
// carried in the handle type.
HGDIOBJ ToHandle(int complexity) { return reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(complexity)); }

// Monochrome rows are padded to 16 bits: 17 pixels give (32 / 16) * 2 = 4 bytes. Other depths
// count four bytes a pixel, as the surface stores them.
int BitmapRowBytes(const Bitmap& b) { return b.bitsPixel == 1 ? ((b.width + 15) / 16) * 2 : b.width * 4; }

}  // namespace

HGDIOBJ Register(const ObjectPtr& object) {
    Table& table = Objects();
    std::lock_guard<std::mutex> guard(table.lock);
    HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(table.next);
    // Handles only count up, 0x01000000, then 0x01000010, so a deleted handle is not given to a
    // later object.
    table.next += 0x10;
    object->handle = handle;
    table.objects[handle] = object;
    return handle;
}

ObjectPtr Lookup(HGDIOBJ handle) {
    if (!handle)
        return nullptr;
    Table& table = Objects();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.objects.find(handle);
    // The copied reference keeps the object alive for the caller even if another thread
    // unregisters the handle meanwhile.
    return it == table.objects.end() ? nullptr : it->second;
}

bool Unregister(HGDIOBJ handle) {
    Table& table = Objects();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.objects.find(handle);
    if (it == table.objects.end() || it->second->stock)
        return false;
    // This may drop the last reference while the lock is held, and the mutex is not recursive, so
    // an object's destructor must not use the table. DeleteObject avoids the case by holding its
    // own reference.
    table.objects.erase(it);
    return true;
}

// Read at each call, so a system brush follows colour changes. Index 0 is a valid system colour;
// -1 marks a brush with its own.
COLORREF Brush::Colour() const { return systemColour >= 0 ? GetSysColor(systemColour) : colour; }

std::shared_ptr<Bitmap> NewBitmap(int width, int height, int bitsPixel) {
    auto bitmap = std::make_shared<Bitmap>();
    // A size of 0 x 5 becomes 1 x 5, as a QImage without pixels would be null. Monochrome bitmaps
    // get 32-bit storage too; bitsPixel only records the depth.
    bitmap->width = std::max(width, 1);
    bitmap->height = std::max(height, 1);
    bitmap->bitsPixel = bitsPixel;
    QImage image(bitmap->width, bitmap->height, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    bitmap->surface = std::make_shared<user::Surface>(std::move(image));
    return bitmap;
}

// The caller owns the handle. Pixels are not reduced to black and white, so with a bitsPixel of 1
// the image must hold only those two colours.
HBITMAP RegisterBitmap(const QImage& image, int bitsPixel) {
    auto bitmap = NewBitmap(image.width(), image.height(), bitsPixel);
    bitmap->surface->Image() = image.convertToFormat(QImage::Format_RGB32);
    return static_cast<HBITMAP>(Register(bitmap));
}

ObjectPtr Stock(int index) {
    static std::mutex lock;
    static std::unordered_map<int, ObjectPtr> made;
    std::lock_guard<std::mutex> guard(lock);
    auto it = made.find(index);
    if (it != made.end())
        return it->second;
    ObjectPtr object = MakeStock(index);
    if (!object)
        return nullptr;
    // Marked before Register, so the handle is never in the table in a deletable state. The lock
    // here is taken before the table's, and that order must be kept.
    object->stock = true;
    Register(object);
    made[index] = object;
    return object;
}

std::shared_ptr<Bitmap> DefaultBitmap() {
    static std::shared_ptr<Bitmap> bitmap = [] {
        auto b = NewBitmap(1, 1, 1);
        // White, unlike the black that NewBitmap fills in. All users share this one object, which
        // is why it is stock.
        b->surface->Image().fill(qRgb(255, 255, 255));
        b->stock = true;
        Register(b);
        return b;
    }();
    return bitmap;
}

}  // namespace platform::gdi

using namespace platform;
using namespace platform::gdi;

HGDIOBJ GetStockObject(int i) {
    ObjectPtr object = Stock(i);
    return object ? object->handle : nullptr;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    Dc dc(hdc);
    ObjectPtr object = Lookup(h);
    if (!dc || !object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    DcValues& v = dc.Values();
    // The type is fixed by each class's constructor, which makes the static casts below valid.
    // Pens from ExtCreatePen also have type OBJ_PEN here and take the same path.
    switch (object->Type()) {
    case OBJ_PEN: {
        HGDIOBJ old = v.pen->handle;
        v.pen = std::static_pointer_cast<Pen>(object);
        return old;
    }
    case OBJ_BRUSH: {
        HGDIOBJ old = v.brush->handle;
        v.brush = std::static_pointer_cast<Brush>(object);
        return old;
    }
    case OBJ_FONT: {
        HGDIOBJ old = v.font->handle;
        v.font = std::static_pointer_cast<Font>(object);
        return old;
    }
    case OBJ_BITMAP: {
        auto bitmap = std::static_pointer_cast<Bitmap>(object);
        user::DeviceContext& context = dc.Context();
        if (context.GetKind() != user::DeviceContext::Kind::Memory || !v.bitmap)
            return nullptr;
        if (bitmap == v.bitmap)
            return h;
        // A bitmap belongs to one memory context at a time, tracked by selectedIn. Stock bitmaps
        // are exempt, since many contexts hold the default one at once.
        if (!bitmap->stock && bitmap->selectedIn && bitmap->selectedIn != &context)
            return nullptr;  // held by another memory context
        HGDIOBJ old = v.bitmap->handle;
        if (v.bitmap->selectedIn == &context)
            v.bitmap->selectedIn = nullptr;
        if (!bitmap->stock)
            bitmap->selectedIn = &context;
        v.bitmap = bitmap;
        // The context must draw on the new bitmap's surface from now on, with the whole bitmap as
        // its visible region.
        context.SetSurface(bitmap->surface, QPoint(0, 0), QRegion(0, 0, bitmap->width, bitmap->height));
        return old;
    }
    case OBJ_REGION: return ToHandle(SelectClipRgn(hdc, static_cast<HRGN>(h)));
    default: return nullptr;
    }
}

// Deleting a stock object does nothing and reports success; deleting the same ordinary handle
// twice returns FALSE the second time.
BOOL DeleteObject(HGDIOBJ ho) {
    ObjectPtr object = Lookup(ho);
    if (!object)
        return FALSE;
    if (object->stock)
        return TRUE;
    return Unregister(ho) ? TRUE : FALSE;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    Dc dc(hdc);
    if (!dc)
        return nullptr;
    DcValues& v = dc.Values();
    switch (type) {
    case OBJ_PEN: return v.pen->handle;
    case OBJ_BRUSH: return v.brush->handle;
    case OBJ_FONT: return v.font->handle;
    case OBJ_BITMAP: return v.bitmap ? v.bitmap->handle : nullptr;
    default: return nullptr;
    }
}

DWORD GetObjectType(HGDIOBJ h) {
    ObjectPtr object = Lookup(h);
    if (object) {
        if (auto pen = std::dynamic_pointer_cast<Pen>(object); pen && pen->extended)
            return OBJ_EXTPEN;
        return object->Type();
    }
    if (Dc dc(static_cast<HDC>(h)); dc)
        return dc.Context().GetKind() == user::DeviceContext::Kind::Memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

int GetObjectW(HANDLE h, int c, LPVOID pv) {
    ObjectPtr object = Lookup(h);
    if (!object)
        return 0;
    // A null pv asks for the size needed and ignores c. A buffer that is too small gets nothing,
    // and the result is 0.
    auto give = [&](const void* data, int size) {
        if (!pv)
            return size;
        if (c < size)
            return 0;
        std::memcpy(pv, data, static_cast<std::size_t>(size));
        return size;
    };
    switch (object->Type()) {
    case OBJ_PEN: {
        auto& pen = static_cast<Pen&>(*object);
        if (!pen.extended) {
            LOGPEN lp{pen.style, POINT{pen.width, 0}, pen.colour};
            return give(&lp, sizeof(lp));
        }
        std::size_t entries = pen.userStyle.size();
        // EXTLOGPEN itself declares one style entry, so there is room for at least one even when
        // the pen has none.
        std::vector<BYTE> buffer(offsetof(EXTLOGPEN, elpStyleEntry) + std::max<std::size_t>(entries, 1) * sizeof(DWORD));
        auto* ep = reinterpret_cast<EXTLOGPEN*>(buffer.data());
        ep->elpPenStyle = pen.style;
        ep->elpWidth = static_cast<DWORD>(pen.width);
        ep->elpBrushStyle = BS_SOLID;
        ep->elpColor = pen.colour;
        ep->elpHatch = 0;
        ep->elpNumEntries = static_cast<DWORD>(entries);
        for (std::size_t i = 0; i < entries; ++i)
            ep->elpStyleEntry[i] = pen.userStyle[i];
        int size = static_cast<int>(offsetof(EXTLOGPEN, elpStyleEntry) + entries * sizeof(DWORD));
        return give(ep, std::max(size, static_cast<int>(sizeof(EXTLOGPEN))));
    }
    case OBJ_BRUSH: {
        auto& brush = static_cast<Brush&>(*object);
        LOGBRUSH lb{brush.style, brush.Colour(), reinterpret_cast<ULONG_PTR>(brush.patternBitmap)};
        return give(&lb, sizeof(lb));
    }
    case OBJ_FONT: return give(&static_cast<Font&>(*object).logFont, sizeof(LOGFONTW));
    case OBJ_BITMAP: {
        auto& bitmap = static_cast<Bitmap&>(*object);
        DIBSECTION ds{};
        ds.dsBm.bmType = 0;
        ds.dsBm.bmWidth = bitmap.width;
        ds.dsBm.bmHeight = bitmap.height;
        ds.dsBm.bmWidthBytes = BitmapRowBytes(bitmap);
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = static_cast<WORD>(bitmap.bitsPixel);
        if (bitmap.dibSection) {
            ds.dsBm.bmBits = bitmap.surface->Image().bits();
            ds.dsBmih = bitmap.header;
            // A buffer with room for DIBSECTION, or a size query, gets the full structure. A
            // smaller one falls through to the plain BITMAP, whose bmBits still points at the
            // section's pixels.
            if (c >= static_cast<int>(sizeof(DIBSECTION)) || !pv)
                return give(&ds, sizeof(DIBSECTION));
        }
        return give(&ds.dsBm, sizeof(BITMAP));
    }
    default: return 0;
    }
}
