// Icons by name: the system's icons from the desktop's style, and icon,
// bitmap and cursor resources of a module.
#include "platform/gdi/sysicons.h"

#include "platform/gdi/bitmap.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/internal/icons.h"
#include "platform/user/input.h"
#include "platform/user/platformwindow.h"
#include "platform/user/metrics.h"

#include <QApplication>
#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QStyle>

#include <cstring>
#include <map>
#include <mutex>

using namespace platform;
using namespace platform::gdi;

namespace {

// Turns icon names into registered icon handles. LoadIconW and LoadImageW send a null instance to
// SystemIcon, which renders a pixmap of the desktop style and caches the handle, and a module
// instance to ResourceIcon, which picks an entry of the icon group and decodes it with Qt. Both
// paths, and icons read from a file, end in IconFromImage, which derives the mask from the alpha
// channel and registers the icon. Bitmaps and cursors are handed on to LoadBitmapW and
// LoadCursorW.
HICON IconFromImage(QImage image) {
    if (image.isNull())
        return nullptr;
    // The loop below reads each scan line as QRgb values, which holds only for a 32-bit ARGB
    // image.
    image = image.convertToFormat(QImage::Format_ARGB32);
    auto icon = std::make_shared<Icon>();
    icon->width = image.width();
    icon->height = image.height();
    icon->colour = image;
    icon->alpha = true;
    icon->mask = QImage(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(icon->mask.scanLine(y));
        // White marks fully transparent pixels only; alpha 1 already gives black, so partial
        // transparency lives in the colour image alone.
        for (int x = 0; x < image.width(); ++x)
            out[x] = qAlpha(in[x]) == 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    return static_cast<HICON>(Register(icon));
}

QStyle::StandardPixmap PixmapOf(WORD id) {
    switch (id) {
    case 32513: return QStyle::SP_MessageBoxCritical;     // IDI_HAND
    case 32514: return QStyle::SP_MessageBoxQuestion;     // IDI_QUESTION
    case 32515: return QStyle::SP_MessageBoxWarning;      // IDI_EXCLAMATION
    case 32516: return QStyle::SP_MessageBoxInformation;  // IDI_ASTERISK
    case 32518: return QStyle::SP_VistaShield;            // IDI_SHIELD
    default: return QStyle::SP_DesktopIcon;               // IDI_APPLICATION, IDI_WINLOGO
    }
}

bool IsSystemIcon(LPCWSTR name) {
    // A real string pointer must be turned away first, since the cast below would cut it down to
    // its low 16 bits and could hit the range by chance.
    if (!IS_INTRESOURCE(name))
        return false;
    const auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    return id >= 32512 && id <= 32518;
}

// The system icons are shared: one icon per name and size for the whole run.
HICON SystemIcon(LPCWSTR name, int size) {
    if (!IsSystemIcon(name) || !user::EnsureGui())
        return nullptr;
    const auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    static std::mutex lock;
    static std::map<std::pair<WORD, int>, HICON> cache;
    std::lock_guard<std::mutex> guard(lock);
    // A reference into the map: a new key starts as null, and the assignment at the end fills the
    // cache entry in place, so the lock is held until then.
    HICON& icon = cache[{id, size}];
    // A cached handle that no longer resolves to an icon is not returned; the icon is rendered
    // again and replaces the entry.
    if (icon && LookupAs<Icon>(icon))
        return icon;
    QImage image = QApplication::style()->standardIcon(PixmapOf(id)).pixmap(size, size).toImage();
    if (image.isNull())
        image = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(size, size).toImage();
    // QIcon may deliver a smaller pixmap than asked for, so the image is brought to the exact
    // size.
    if (image.size() != QSize(size, size))
        image = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    icon = IconFromImage(image);
    return icon;
}

#pragma pack(push, 2)
struct GroupIconHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
// Two-byte packing makes this 14 bytes, as stored in the resource; default alignment would pad it
// to 16 and misplace each entry after the first.
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// The pointer refers to the module's own resource data, not to a copy, so callers must not free
// it. A missing resource gives null and 0.
std::pair<const BYTE*, DWORD> ResourceBytes(HINSTANCE module, LPCWSTR name, LPCWSTR type) {
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return {nullptr, 0};
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    return {bytes, bytes ? SizeofResource(module, found) : 0};
}

// The group's entry nearest the size, the deepest colours first among equals.
const GroupIconEntry* BestEntry(const BYTE* group, DWORD size, int wanted) {
    if (size < sizeof(GroupIconHeader))
        return nullptr;
    GroupIconHeader header{};
    std::memcpy(&header, group, sizeof(header));
    const GroupIconEntry* best = nullptr;
    // A width byte of 0 stands for 256, which does not fit in a byte.
    auto distance = [wanted](const GroupIconEntry* e) { return std::abs((e->width ? e->width : 256) - wanted); };
    for (WORD i = 0; i < header.count; ++i) {
        const std::size_t offset = sizeof(GroupIconHeader) + i * sizeof(GroupIconEntry);
        // The count is not relied on: a 34-byte group holds 6 + 2 * 14 bytes, so a third entry
        // would end at 48 and the loop stops.
        if (offset + sizeof(GroupIconEntry) > size)
            break;
        const auto* e = reinterpret_cast<const GroupIconEntry*>(group + offset);
        // With 32 wanted, widths 16 and 48 are both 16 away, so the higher bitCount wins; on a
        // full tie the earlier entry stays.
        if (!best || distance(e) < distance(best) || (distance(e) == distance(best) && e->bitCount > best->bitCount))
            best = e;
    }
    return best;
}

// An icon resource of a module: the group's best image, read as an icon file.
HICON ResourceIcon(HINSTANCE module, LPCWSTR name, int cx, int cy) {
    if (!user::EnsureGui())
        return nullptr;
    auto [group, groupSize] = ResourceBytes(module, name, RT_GROUP_ICON);
    // The default size only steers the choice of entry. With cx 0 the scaling below is skipped and
    // the entry keeps its own size.
    const GroupIconEntry* entry = group ? BestEntry(group, groupSize, cx ? cx : GetSystemMetrics(SM_CXICON)) : nullptr;
    if (!entry)
        return nullptr;
    auto [image, imageSize] = ResourceBytes(module, MAKEINTRESOURCEW(entry->id), RT_ICON);
    if (!image)
        return nullptr;
    // One-image icon file: a 6-byte header, a 16-byte entry, the image.
    QByteArray file(22, '\0');
    const BYTE header[6] = {0, 0, 1, 0, 1, 0};
    std::memcpy(file.data(), header, 6);
    // The file's entry ends in a 32-bit offset where the group's has a 16-bit id, so it is rebuilt
    // field by field instead of copied whole.
    BYTE fileEntry[16] = {entry->width, entry->height, entry->colours, 0};
    std::memcpy(fileEntry + 4, &entry->planes, 2);
    std::memcpy(fileEntry + 6, &entry->bitCount, 2);
    // The length comes from the resource found, not from the entry's own bytes field, so it
    // matches what is appended.
    std::memcpy(fileEntry + 8, &imageSize, 4);
    const DWORD offset = 22;
    std::memcpy(fileEntry + 12, &offset, 4);
    std::memcpy(file.data() + 6, fileEntry, 16);
    file.append(reinterpret_cast<const char*>(image), static_cast<int>(imageSize));
    QImage decoded = QImage::fromData(file, "ICO");
    // If the ICO reader refuses the file, Qt gets the bare image bytes and detects the format from
    // their content.
    if (decoded.isNull())
        decoded = QImage::fromData(QByteArray(reinterpret_cast<const char*>(image), static_cast<int>(imageSize)));
    if (!decoded.isNull() && cx > 0 && cy > 0 && decoded.size() != QSize(cx, cy))
        decoded = decoded.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return IconFromImage(decoded);
}

}  // namespace

HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
    if (!lpIconName)
        return nullptr;
    const int size = GetSystemMetrics(SM_CXICON);
    if (!hInstance)
        return SystemIcon(lpIconName, size);
    return ResourceIcon(hInstance, lpIconName, size, size);
}

HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    if (!name)
        return nullptr;
    switch (type) {
    case IMAGE_ICON: {
        // The flag fills in only a size of 0; a size given by the caller is kept.
        if ((fuLoad & LR_DEFAULTSIZE) && cx == 0)
            cx = GetSystemMetrics(SM_CXICON);
        if ((fuLoad & LR_DEFAULTSIZE) && cy == 0)
            cy = GetSystemMetrics(SM_CXICON);
        if (fuLoad & LR_LOADFROMFILE) {
            if (!user::EnsureGui())
                return nullptr;
            // Each call registers a new icon. The file's own size is kept unless both cx and cy
            // are positive, and an unreadable file gives null.
            QImage image(QString::fromStdWString(name));
            if (!image.isNull() && cx > 0 && cy > 0)
                image = image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            return IconFromImage(image);
        }
        // System icons are square here, so cy plays no part.
        if (!hInst)
            return SystemIcon(name, cx > 0 ? cx : GetSystemMetrics(SM_CXICON));
        return ResourceIcon(hInst, name, cx, cy);
    }
    case IMAGE_BITMAP:
        // Only bitmap resources of a module are served; cx, cy and the other flags have no effect.
        return (hInst && !(fuLoad & LR_LOADFROMFILE)) ? LoadBitmapW(hInst, name) : nullptr;
    case IMAGE_CURSOR:
        return (fuLoad & LR_LOADFROMFILE) ? nullptr : LoadCursorW(hInst, name);
    default:
        return nullptr;
    }
}
