// Icon and cursor resources of a module, compiled from icon and cursor files
// that the test makes.
#include "Canvas.h"
#include "ResourceModule.h"

#include "platform/gdi/icon.h"
#include "platform/gdi/sysicons.h"
#include "platform/user/input.h"
#include "platform/user/metrics.h"
#include "platform/win32/errors.h"

namespace platform_icon_resource_test {

using namespace gdi_test;

namespace {

// Describes one square image of a single colour, from which both the icon and the cursor files are
// built.
struct Picture {
    int size;
    // Red is in the high byte here, unlike in a COLORREF, so 0xFF0000 is compared with RGB(255, 0,
    // 0).
    std::uint32_t colour;  // 0x00RRGGBB, opaque; the top-left pixel is transparent
};

// Writes the low byte first, as these file formats require, whatever the byte order of the host.
void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A 32-bit image with its AND mask, bottom-up, as icon and cursor files hold them.
Bytes DibImage(const Picture& p) {
    Bytes b;
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(p.size));
    // The header's height counts the colour rows and the mask rows together, so a 16-pixel image
    // states 32.
    Put32(b, static_cast<std::uint32_t>(p.size * 2));  // both masks
    Put16(b, 1);
    Put16(b, 32);
    // Six zero fields complete the header: 4 + 4 + 4 + 2 + 2 + 24 = 40 bytes.
    for (int i = 0; i < 6; ++i)
        Put32(b, 0);
    // The top row is written last. Its first pixel is all zero, alpha included, and the others get
    // full alpha.
    for (int y = p.size - 1; y >= 0; --y)
        for (int x = 0; x < p.size; ++x)
            Put32(b, x == 0 && y == 0 ? 0 : (0xFF000000u | p.colour));
    // Mask rows are padded to 32 bits: 16 pixels take 4 bytes and 48 pixels take 8.
    const int stride = ((p.size + 31) / 32) * 4;
    for (int y = p.size - 1; y >= 0; --y) {
        Bytes row(static_cast<std::size_t>(stride), 0);
        if (y == 0)
            row[0] = 0x80;  // the transparent pixel
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// An .ico file (cursor false) or a .cur file with the hot spot.
Bytes IconFile(const std::vector<Picture>& pictures, bool cursor = false, POINT hotspot = {}) {
    Bytes b;
    Put16(b, 0);
    Put16(b, cursor ? 2 : 1);
    Put16(b, static_cast<unsigned>(pictures.size()));
    // The images are built before the directory because each entry states its image's length and
    // offset.
    std::vector<Bytes> images;
    for (const Picture& p : pictures)
        images.push_back(DibImage(p));
    // Image data starts after the 6-byte header and 16 bytes for each entry. Three pictures put
    // the first at 54. A 16-pixel image has 40 + 1024 + 64 = 1128 bytes, so the second starts at
    // 1182.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        b.push_back(static_cast<std::uint8_t>(pictures[i].size));
        b.push_back(static_cast<std::uint8_t>(pictures[i].size));
        b.push_back(0);
        b.push_back(0);
        Put16(b, cursor ? static_cast<unsigned>(hotspot.x) : 1);   // planes, or the hot spot
        Put16(b, cursor ? static_cast<unsigned>(hotspot.y) : 32);  // bits per pixel, or the hot spot
        Put32(b, static_cast<std::uint32_t>(images[i].size()));
        Put32(b, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    // The images must follow in the order of the entries, or the offsets would point to the wrong
    // ones.
    for (const Bytes& image : images)
        b.insert(b.end(), image.begin(), image.end());
    return b;
}

// The icon drawn at its own size over green.
struct Drawn {
    int size;
    COLORREF corner;  // the transparent pixel
    COLORREF centre;
};
// Reads the size from the icon's own bitmaps and then draws it, so that a test can compare size,
// transparency and colour in one go. A handle without icon information gives size 0 and invalid
// colours.
Drawn Draw(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return Drawn{0, CLR_INVALID, CLR_INVALID};
    BITMAP bm{};
    // A monochrome icon has no colour bitmap, so the mask supplies the size then.
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    Canvas canvas(bm.bmWidth, bm.bmWidth, RGB(0, 255, 0));
    DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    return Drawn{bm.bmWidth, canvas.Pixel(0, 0), canvas.Pixel(bm.bmWidth / 2, bm.bmWidth / 2)};
}

// The same green that Draw paints behind the icon. A corner of this colour means that the
// background shows through.
constexpr COLORREF kGreen = RGB(0, 255, 0);

TEST(ModuleIcons, TheImageNearestTheSizeAskedForIsLoaded) {
    ResourceModule resources;
    // Each size has its own colour, so the centre pixel tells which image was chosen.
    resources.Write("app.ico", IconFile({{16, 0xFF0000}, {32, 0x0000FF}, {48, 0x00FF00}}));
    HMODULE module = resources.Compile("5 ICON \"app.ico\"\n");
    // LoadIconW and LR_DEFAULTSIZE use the system icon size, and the expected 32 below depends on
    // it.
    ASSERT_EQ(GetSystemMetrics(SM_CXICON), 32);
    struct Case {
        const char* what;
        HICON icon;
        Drawn expected;
    };
    const Case cases[] = {
        {"LoadIconW", LoadIconW(module, MAKEINTRESOURCEW(5)), {32, kGreen, RGB(0, 0, 255)}},
        {"LoadImageW 16", static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(5), IMAGE_ICON, 16, 16, 0)),
         {16, kGreen, RGB(255, 0, 0)}},
        {"LoadImageW 20, scaled from 16", static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(5), IMAGE_ICON, 20, 20, 0)),
         {20, kGreen, RGB(255, 0, 0)}},
        {"LoadImageW default size",
         static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(5), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)),
         {32, kGreen, RGB(0, 0, 255)}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.icon, nullptr) << c.what;
        const Drawn d = Draw(c.icon);
        EXPECT_EQ(d.size, c.expected.size) << c.what;
        EXPECT_EQ(d.corner, c.expected.corner) << c.what;
        EXPECT_EQ(d.centre, c.expected.centre) << c.what;
        DestroyIcon(c.icon);
    }
    // The script defines 5 alone, so 6 is not found by either function.
    EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCEW(6)), nullptr);
    EXPECT_EQ(LoadImageW(module, MAKEINTRESOURCEW(6), IMAGE_ICON, 16, 16, 0), nullptr);
}

TEST(ModuleCursors, CursorResourcesLoadSharedWithTheirHotSpot) {
    ResourceModule resources;
    // The coordinates of this hot spot differ, so exchanging x and y would be noticed.
    resources.Write("split.cur", IconFile({{32, 0x000000}}, true, POINT{3, 9}));
    resources.Write("move.cur", IconFile({{32, 0xFFFFFF}}, true, POINT{16, 16}));
    HMODULE module = resources.Compile("447 CURSOR \"split.cur\"\n448 CURSOR \"move.cur\"\n");

    HCURSOR split = LoadCursorW(module, MAKEINTRESOURCEW(447));
    HCURSOR move = LoadCursorW(module, MAKEINTRESOURCEW(448));
    ASSERT_NE(split, nullptr);
    ASSERT_NE(move, nullptr);
    EXPECT_NE(split, move);
    EXPECT_NE(split, LoadCursorW(nullptr, IDC_ARROW));
    // LoadCursorW shares its cursors: the same resource gives the same handle again, and so does
    // LoadImageW with LR_SHARED.
    EXPECT_EQ(LoadCursorW(module, MAKEINTRESOURCEW(447)), split);
    EXPECT_EQ(LoadImageW(module, MAKEINTRESOURCEW(447), IMAGE_CURSOR, 0, 0, LR_SHARED), split);

    struct Case {
        HCURSOR cursor;
        POINT hotspot;
        COLORREF centre;
    };
    for (const Case& c : {Case{split, {3, 9}, RGB(0, 0, 0)}, Case{move, {16, 16}, RGB(255, 255, 255)}}) {
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(c.cursor, &info));
        // False marks a cursor, for which the hot spot fields come from the resource.
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(info.xHotspot, static_cast<DWORD>(c.hotspot.x));
        EXPECT_EQ(info.yHotspot, static_cast<DWORD>(c.hotspot.y));
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        const Drawn d = Draw(c.cursor);
        EXPECT_EQ(d.size, 32);
        EXPECT_EQ(d.corner, kGreen);
        EXPECT_EQ(d.centre, c.centre);
    }

    // The previous cursor is kept and put back, so the test leaves the current cursor as it was.
    HCURSOR old = SetCursor(split);
    EXPECT_EQ(GetCursor(), split);
    SetCursor(old);
    EXPECT_TRUE(DestroyCursor(split));  // shared: it stays
    // The old handle still comes back, so the destroy call above did not remove the shared cursor.
    EXPECT_EQ(LoadCursorW(module, MAKEINTRESOURCEW(447)), split);

    // Cleared first, so that the code read afterwards comes from the failed load.
    SetLastError(0);
    EXPECT_EQ(LoadCursorW(module, MAKEINTRESOURCEW(449)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // System cursors are found with a null module. With a module given, the same identifier is
    // looked up among its resources.
    EXPECT_EQ(LoadCursorW(module, IDC_ARROW), nullptr);  // not one of the module's
}

}  // namespace

}  // namespace platform_icon_resource_test
