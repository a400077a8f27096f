/*
 * Loads cursors from a module's resources and turns them into images with a hot spot that Qt can
 * show. LoadResourceCursor picks the best entry of a cursor group, decodes the image it names and
 * keeps it in a shared, locked registry, where a repeated load finds the same handle. A handle is
 * the address of its registry entry, and ResourceCursorShape and CursorImage find the way back
 * from it. Entries are not removed, which is why they can be read after the lock is released.
 */
#include "platform/user/internal/cursors.h"

#include "platform/user/metrics.h"
#include "platform/user/platformwindow.h"
#include "platform/win32/errors.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>

#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace platform::user {

namespace {

struct ResourceCursor {
    QImage image;
    QPoint hotspot;
};

// Group entries as the resource compiler writes them: the height counts both masks.
#pragma pack(push, 2)
struct GroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
// The two-byte packing makes this 14 bytes, as in the resource; default alignment would pad it to
// 16 and every entry after the first would be read from the wrong place.
struct GroupCursorEntry {
    WORD width;
    WORD height;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

struct Registry {
    std::mutex lock;
    std::list<ResourceCursor> cursors;  // stable addresses: a handle points at its entry
    // Loaded resources by module, name and the resource's own bytes (a module
    // loaded later at the same address has other bytes).
    std::map<std::tuple<HINSTANCE, std::wstring, const void*>, HCURSOR> loaded;
};

Registry& Cursors() {
    static Registry* registry = new Registry;
    return *registry;
}

// Number 5 becomes "#5". The key holds its own copy of the text, so it does not depend on the
// caller's pointer.
std::wstring KeyOf(LPCWSTR name) {
    if (IS_INTRESOURCE(name))
        return L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name));
    return name;
}

std::pair<const BYTE*, DWORD> Bytes(HINSTANCE module, LPCWSTR name, LPCWSTR type) {
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return {nullptr, 0};
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    return {bytes, bytes ? SizeofResource(module, found) : 0};
}

// The entry nearest the system's cursor size, the deepest colours first among equals.
bool BestEntry(const BYTE* group, DWORD size, GroupCursorEntry* best) {
    if (size < sizeof(GroupHeader))
        return false;
    GroupHeader header{};
    std::memcpy(&header, group, sizeof(header));
    // Only widths are compared with the system size; an entry's height, which counts both masks,
    // plays no part.
    const int wanted = GetSystemMetrics(SM_CXCURSOR);
    bool found = false;
    for (WORD i = 0; i < header.count; ++i) {
        const std::size_t offset = sizeof(GroupHeader) + std::size_t{i} * sizeof(GroupCursorEntry);
        // The header may promise more entries than the resource holds; reading stops at the last
        // whole one.
        if (offset + sizeof(GroupCursorEntry) > size)
            break;
        GroupCursorEntry e{};
        std::memcpy(&e, group + offset, sizeof(e));
        const int distance = std::abs(int{e.width} - wanted);
        // `best` is read only once something was found. With 32 wanted, the entries 16 wide, 32
        // wide at 1 bit and 32 wide at 32 bits replace one another in turn; a full tie keeps the
        // earlier one.
        if (!found || distance < std::abs(int{best->width} - wanted) ||
            (distance == std::abs(int{best->width} - wanted) && e.bitCount > best->bitCount)) {
            *best = e;
            found = true;
        }
    }
    return found;
}

// A cursor image: its hot spot, then a device-independent bitmap with both
// masks (read as a one-image icon file) or a PNG image.
bool Decode(const BYTE* data, DWORD size, ResourceCursor* out) {
    constexpr DWORD kHotspot = 4, kInfoHeader = 40;
    // Leaves at least eight bytes of image after the hot spot, enough for the signature comparison
    // below.
    if (size < kHotspot + 8)
        return false;
    WORD x = 0, y = 0;
    std::memcpy(&x, data, 2);
    std::memcpy(&y, data + 2, 2);
    const BYTE* image = data + kHotspot;
    const DWORD imageSize = size - kHotspot;
    QImage decoded;
    if (std::memcmp(image, "\x89PNG", 4) == 0) {
        decoded = QImage::fromData(QByteArray(reinterpret_cast<const char*>(image), static_cast<int>(imageSize)), "PNG");
    } else if (imageSize >= kInfoHeader) {
        std::int32_t width = 0, height = 0;
        WORD bitCount = 0;
        std::memcpy(&width, image + 4, 4);
        std::memcpy(&height, image + 8, 4);
        std::memcpy(&bitCount, image + 14, 2);
        // The height covers the colour rows and the mask rows, so 512 stands for the tallest
        // image, 256 rows.
        if (width <= 0 || width > 256 || height <= 0 || height > 512)
            return false;
        // 22 bytes are the icon file's 6-byte header and its single 16-byte directory entry; the
        // bitmap follows directly, hence the offset of 22 below.
        QByteArray file(22, '\0');
        const BYTE header[6] = {0, 0, 1, 0, 1, 0};
        std::memcpy(file.data(), header, 6);
        // A size of 256 becomes 0 in a byte, which is how an icon file writes 256. The height is
        // halved to the visible rows: 64 gives 32.
        BYTE entry[16] = {static_cast<BYTE>(width & 0xFF), static_cast<BYTE>((height / 2) & 0xFF), 0, 0, 1, 0};
        std::memcpy(entry + 6, &bitCount, 2);
        std::memcpy(entry + 8, &imageSize, 4);
        const DWORD offset = 22;
        std::memcpy(entry + 12, &offset, 4);
        std::memcpy(file.data() + 6, entry, 16);
        file.append(reinterpret_cast<const char*>(image), static_cast<int>(imageSize));
        decoded = QImage::fromData(file, "ICO");
    }
    if (decoded.isNull())
        return false;
    out->image = decoded.convertToFormat(QImage::Format_ARGB32);
    // Held inside the image: 40 in a cursor 32 wide becomes 31.
    out->hotspot = QPoint(std::min<int>(x, decoded.width() - 1), std::min<int>(y, decoded.height() - 1));
    return true;
}

// Compares addresses and never reads through the handle, so a handle from elsewhere simply finds
// nothing.
const ResourceCursor* Find(HCURSOR cursor) {
    Registry& r = Cursors();
    std::lock_guard<std::mutex> guard(r.lock);
    for (const ResourceCursor& c : r.cursors)
        if (reinterpret_cast<HCURSOR>(const_cast<ResourceCursor*>(&c)) == cursor)
            return &c;
    return nullptr;
}

}  // namespace

HCURSOR LoadResourceCursor(HINSTANCE module, LPCWSTR name) {
    auto [group, groupSize] = Bytes(module, name, RT_GROUP_CURSOR);
    GroupCursorEntry entry{};
    if (!group || !BestEntry(group, groupSize, &entry)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    Registry& r = Cursors();
    // The address of the group's bytes is part of the key, so the group has to be found before the
    // cache can be asked.
    const auto key = std::make_tuple(module, KeyOf(name), static_cast<const void*>(group));
    {
        std::lock_guard<std::mutex> guard(r.lock);
        if (auto it = r.loaded.find(key); it != r.loaded.end())
            return it->second;
    }
    auto [data, dataSize] = Bytes(module, MAKEINTRESOURCEW(entry.id), RT_CURSOR);
    ResourceCursor cursor;
    // A failed load is not remembered, so the next call tries again.
    if (!data || !EnsureGui() || !Decode(data, dataSize, &cursor)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(r.lock);
    r.cursors.push_back(std::move(cursor));
    // Adding to a std::list does not move its entries, so handles given out earlier stay valid.
    auto handle = reinterpret_cast<HCURSOR>(&r.cursors.back());
    r.loaded.emplace(key, handle);
    return handle;
}

// With a null `shape` this only answers whether the handle is one of these cursors.
bool ResourceCursorShape(HCURSOR cursor, QCursor* shape) {
    const ResourceCursor* c = Find(cursor);
    if (!c)
        return false;
    if (shape)
        *shape = QCursor(QPixmap::fromImage(c->image), c->hotspot.x(), c->hotspot.y());
    return true;
}

// Either output may be null when the caller does not need it.
bool CursorImage(HCURSOR cursor, QImage* image, QPoint* hotspot) {
    const ResourceCursor* c = Find(cursor);
    if (!c)
        return false;
    if (image)
        *image = c->image;
    if (hotspot)
        *hotspot = c->hotspot;
    return true;
}

}  // namespace platform::user
