// The back-ends' bitmaps: how they start and clear by mode, drawing them with
// colour keys and alpha, GDI+'s cached copies, saving by extension and as PNG,
// and image resources with premultiplied alpha.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/renderer/GdiBitmap.h"
#include "foundation/renderer/GdiPlusBitmap.h"
#include "tests/foundation/renderer/ImageResources.h"
#include "tests/foundation/renderer/RenderTargets.h"

namespace renderer_test {
namespace {

using common::renderer::Bitmap;
using common::renderer::BitmapMode;
using common::renderer::Brush;
using namespace Gdiplus::DllExports;

constexpr std::uint32_t kGreen = 0x00FF00;

// The alpha of a GDI+ bitmap's pixel.
int AlphaOf(Bitmap& bitmap, int x, int y) {
    // A failed read leaves this 0, so it would look like a fully transparent pixel.
    Gdiplus::ARGB argb = 0;
    GdipBitmapGetPixel(static_cast<Gdiplus::GpBitmap*>(bitmap.GetNativeImage()), x, y, &argb);
    return static_cast<int>(argb >> 24);
}

// Reads the whole file in binary mode, so no line-end translation changes the bytes. A file that
// cannot be opened gives an empty vector, which FormatOf turns into "?".
std::vector<unsigned char> FileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The file's format by its first bytes.
std::string FormatOf(const std::filesystem::path& path) {
    const std::vector<unsigned char> bytes = FileBytes(path);
    // Each size check comes before the indexing, so a short or empty file falls through to the
    // next test instead of being read past its end.
    if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G')
        return "PNG";
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8)
        return "JPEG";
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return "BMP";
    return "?";
}

class RendererBitmaps : public WithGraphEx {
protected:
    // GoogleTest builds a new fixture for each test, so tests do not share this object.
    ImageResources files;  // a scratch folder
};

TEST_F(RendererBitmaps, NewBitmapsStartAndClearByTheirModeAndBackEnd) {
    struct Case {
        BackEnd backEnd;
        BitmapMode mode;
        bool transparent;  // transparent black; else the background
    };
    // GDI starts from the background in all three modes. GDI+ does so only for Opaque and starts
    // the other two transparent.
    const Case cases[] = {
        {BackEnd::Gdi, BitmapMode::Opaque, false},     {BackEnd::Gdi, BitmapMode::ColorKey, false},
        {BackEnd::Gdi, BitmapMode::Alpha, false},      {BackEnd::GdiPlus, BitmapMode::Opaque, false},
        {BackEnd::GdiPlus, BitmapMode::ColorKey, true}, {BackEnd::GdiPlus, BitmapMode::Alpha, true},
    };
    for (const Case& c : cases) {
        // The target is declared before the bitmap, so it outlives the bitmap made by its
        // renderer.
        RenderTarget target(c.backEnd, 4, 4);
        std::unique_ptr<Bitmap> bitmap(target.R().CreateBitmap(5, 3, Color(kGreen), c.mode));
        const std::string where = std::string(NameOf(c.backEnd)) + " mode " + std::to_string(int(c.mode));
        EXPECT_EQ(bitmap->GetWidth(), 5) << where;
        EXPECT_EQ(bitmap->GetHeight(), 3) << where;
        // The renderer that draws into a bitmap reports a width of 0, not the bitmap's 5, so
        // callers must take the size from the bitmap.
        EXPECT_EQ(bitmap->GetRenderer()->GetWidth(), 0) << where;
        // (4, 2) is the last pixel of a 5 x 3 bitmap, so a fill that stops short shows here.
        // Transparent black reads as plain black, which is why alpha is checked separately.
        EXPECT_EQ(bitmap->GetPixel(4, 2), Color(c.transparent ? kBlack : kGreen)) << where;
        // AlphaOf casts the native image to a GpBitmap, which fits only the GDI+ bitmaps.
        if (c.backEnd == BackEnd::GdiPlus) {
            EXPECT_EQ(AlphaOf(*bitmap, 4, 2), c.transparent ? 0 : 255) << where;
        }
        // The red pixel gives Clear something to remove. Without it, a Clear that does nothing
        // would pass wherever the start colour equals the cleared one.
        bitmap->SetPixel(1, 1, Color(kRed));
        EXPECT_EQ(bitmap->GetPixel(1, 1), Color(kRed)) << where;
        bitmap->Clear();
        // GDI clears to the background; GDI+ to transparent black.
        EXPECT_EQ(bitmap->GetPixel(1, 1), Color(c.backEnd == BackEnd::Gdi ? kGreen : kBlack)) << where;
        if (c.transparent) {
            EXPECT_EQ(AlphaOf(*bitmap, 1, 1), 0) << where;
        }
    }
}

// The bitmap has 12 pixels and only two of them are painted red. The other ten must leave the
// target's white alone, whether they hold the green key or, on GDI+, start out transparent.
TEST_F(RendererBitmaps, ColorKeyedBitmapsDrawOnlyWhatWasDrawnIntoThem) {
    for (BackEnd backEnd : kAllBackEnds) {
        RenderTarget target(backEnd, 8, 6);
        std::unique_ptr<Bitmap> bitmap(target.R().CreateBitmap(4, 3, Color(kGreen), BitmapMode::ColorKey));
        std::unique_ptr<Brush> red(bitmap->GetRenderer()->CreateBrush(Color(kRed)));
        bitmap->GetRenderer()->FillRect(1, 1, 2, 1, red.get());
        target.R().DrawBitmap(3, 2, bitmap.get());
        // The red run starts at (1, 1) in the bitmap and the bitmap is drawn at (3, 2), so it
        // lands at (4, 3). It is 2 wide and 1 high, giving right 6 and bottom 4, both exclusive.
        EXPECT_EQ(target.Picture(kRed), ExpectedPicture(8, 6, {{4, 3, 6, 4}})) << NameOf(backEnd);
        // Counting everything that is not white also catches stray green, which the red picture
        // alone would not show.
        EXPECT_EQ(target.CountInk(Color(kWhite)), 2) << NameOf(backEnd);
    }
}

TEST_F(RendererBitmaps, GdiPlusBitmapsAreDrawnFromACopyMadeAgainAfterEveryChange) {
    for (BackEnd backEnd : {BackEnd::GdiPlus, BackEnd::Hybrid}) {
        RenderTarget target(backEnd, 4, 4);
        std::unique_ptr<Bitmap> made(target.R().CreateBitmap(2, 2, Color(kRed), BitmapMode::Opaque));
        // A cast to a reference throws std::bad_cast when the bitmap has another type, so the test
        // fails here rather than going on with a wrong object.
        auto& bitmap = dynamic_cast<common::renderer::GdiPlusBitmap&>(*made);
        // Creating a bitmap makes no copy; the first DrawBitmap does.
        EXPECT_FALSE(bitmap.HasCachedBitmap());
        target.R().DrawBitmap(0, 0, &bitmap);
        EXPECT_TRUE(bitmap.HasCachedBitmap()) << NameOf(backEnd);
        EXPECT_EQ(target.Pixel(1, 1), Color(kRed)) << NameOf(backEnd);

        // Drawing into the bitmap goes through its renderer, which drops the copy.
        bitmap.GetRenderer()->Clear(Color(kBlue));
        EXPECT_FALSE(bitmap.HasCachedBitmap()) << NameOf(backEnd);
        // The copy is made again from the changed pixels. A stale one would still draw red here.
        target.R().DrawBitmap(0, 0, &bitmap);
        EXPECT_EQ(target.Pixel(1, 1), Color(kBlue)) << NameOf(backEnd);

        // So do pixels set directly.
        bitmap.SetPixel(1, 1, Color(kGreen));
        target.R().DrawBitmap(0, 0, &bitmap);
        EXPECT_EQ(target.Pixel(1, 1), Color(kGreen)) << NameOf(backEnd);

        // The draw just above made a new copy, so this checks that Clear drops it.
        bitmap.Clear();
        EXPECT_FALSE(bitmap.HasCachedBitmap()) << NameOf(backEnd);
    }
}

TEST_F(RendererBitmaps, SavingChoosesTheFormatByExtensionOnGdiPlusAndAlwaysPngOnGdi) {
    // This folder must exist before "dir.png/f" is saved. Its dot belongs to the folder's name, so
    // the file itself has no extension and becomes a JPEG.
    std::filesystem::create_directory(files.Folder() / "dir.png");
    struct Case {
        BackEnd backEnd;
        const char* name;
        const char* format;
    };
    // On GDI+ the extension's case does not matter, and a missing or unlisted one such as ".tiff"
    // falls back to JPEG. GDI writes PNG even under ".jpg" and ".bmp".
    const Case cases[] = {
        {BackEnd::GdiPlus, "a.png", "PNG"},       {BackEnd::GdiPlus, "b.PNG", "PNG"},
        {BackEnd::GdiPlus, "c.bmp", "BMP"},       {BackEnd::GdiPlus, "d.jpeg", "JPEG"},
        {BackEnd::GdiPlus, "e", "JPEG"},          {BackEnd::GdiPlus, "dir.png/f", "JPEG"},
        {BackEnd::GdiPlus, "g.tiff", "JPEG"},     {BackEnd::Gdi, "h.jpg", "PNG"},
        {BackEnd::Gdi, "i.bmp", "PNG"},
    };
    for (const Case& c : cases) {
        RenderTarget target(c.backEnd, 2, 2);
        std::unique_ptr<Bitmap> bitmap(target.R().CreateBitmap(6, 4, Color(kRed), BitmapMode::Opaque));
        const std::filesystem::path path = files.Folder() / c.name;
        // Quality 80 is passed for every format, so PNG and BMP must accept it and still succeed.
        EXPECT_TRUE(bitmap->Save(path.wstring().c_str(), 80)) << c.name;
        EXPECT_EQ(FormatOf(path), c.format) << NameOf(c.backEnd) << " " << c.name;
    }
    // A folder that does not exist: saving fails.
    RenderTarget target(BackEnd::GdiPlus, 2, 2);
    std::unique_ptr<Bitmap> bitmap(target.R().CreateBitmap(6, 4, Color(kRed), BitmapMode::Opaque));
    EXPECT_FALSE(bitmap->Save((files.Folder() / "missing" / "x.png").wstring().c_str()));
}

TEST_F(RendererBitmaps, JpegQualityIsClampedToOneToAHundred) {
    RenderTarget target(BackEnd::GdiPlus, 2, 2);
    std::unique_ptr<Bitmap> bitmap(target.R().CreateBitmap(64, 64, Color(kWhite), BitmapMode::Opaque));
    // 37 and 64 share no factor, so the 64 pixels fall in 64 different rows, one per column; i = 2
    // goes to row 74 % 64 = 10. The scattered colours give the encoder detail that low quality
    // loses.
    for (int i = 0; i < 64; ++i)
        bitmap->SetPixel(i, (i * 37) % 64, Color(static_cast<std::uint32_t>(i * 0x030507)));
    // Saves under a name made from the quality, such as q250.jpg, and returns the file's bytes. A
    // second call with the same quality writes the same file again.
    auto saved = [&](std::optional<int> quality) {
        const std::filesystem::path path =
            files.Folder() / ("q" + (quality ? std::to_string(*quality) : std::string("none")) + ".jpg");
        EXPECT_TRUE(bitmap->Save(path.wstring().c_str(), quality));
        return FileBytes(path);
    };
    EXPECT_EQ(saved(0), saved(1));
    EXPECT_EQ(saved(250), saved(100));
    // The two equalities above would also hold if quality were ignored, so the ends of the range
    // must differ, and the lowest quality must give the smaller file.
    EXPECT_NE(saved(1), saved(100));
    EXPECT_LT(saved(1).size(), saved(100).size());
}

TEST_F(RendererBitmaps, BitmapsSavedAsPngLoadBackPixelForPixel) {
    for (BackEnd backEnd : {BackEnd::Gdi, BackEnd::GdiPlus}) {
        RenderTarget target(backEnd, 2, 2);
        std::unique_ptr<Bitmap> bitmap(target.R().CreateBitmap(7, 5, Color(kWhite), BitmapMode::Opaque));
        // All 35 colours differ, so swapped, flipped or shifted pixels show up. Pixel (2, 1), for
        // example, is 3 * 0x102030 + 0x0B0907 = 0x3B6997.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                bitmap->SetPixel(x, y, Color(static_cast<std::uint32_t>(0x102030 * (x + 1) + 0x0B0907 * y)));
        const std::filesystem::path path = files.Folder() / (std::string(NameOf(backEnd)) + ".png");
        ASSERT_TRUE(bitmap->Save(path.wstring().c_str()));
        Gdiplus::GpBitmap* loaded = nullptr;
        // The test stops here on failure, because the calls below need a loaded image.
        ASSERT_EQ(GdipCreateBitmapFromFile(path.wstring().c_str(), &loaded), Gdiplus::Ok);
        UINT width = 0, height = 0;
        GdipGetImageWidth(loaded, &width);
        GdipGetImageHeight(loaded, &height);
        EXPECT_EQ(width, 7u);
        EXPECT_EQ(height, 5u);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                Gdiplus::ARGB argb = 0;
                GdipBitmapGetPixel(loaded, x, y, &argb);
                // Compares all 32 bits, so the alpha read from the file has to match as well as
                // the colour.
                EXPECT_EQ(argb, bitmap->GetPixel(x, y).ToArgb()) << NameOf(backEnd) << " at " << x << "," << y;
            }
        // GDI+ keeps the file open for as long as the image lives, and the flat API frees nothing
        // by itself.
        GdipDisposeImage(loaded);
    }
}

// A 3 x 2 image: opaque red, half-transparent blue, transparent; opaque green,
// half-transparent white, opaque black.
Gdiplus::GpBitmap* AlphaImage() {
    // The values are ARGB, row by row from the top, with colours not yet multiplied by alpha. The
    // caller owns the image and must dispose of it.
    return MakeImage(3, 2, {0xFFFF0000, 0x800000FF, 0x00000000, 0xFF00FF00, 0x80FFFFFF, 0xFF000000});
}

TEST_F(RendererBitmaps, PngResourcesDrawWithTheirAlphaOnEveryBackEnd) {
    ImageResources resources;
    Gdiplus::GpBitmap* image = AlphaImage();
    // The image is disposed of right after this, so the resource may not depend on it when Compile
    // runs.
    resources.Add(5, "PNG", image);
    GdipDisposeImage(image);
    HMODULE module = resources.Compile();

    // Over white: red, blue at half (0x7F7FFF), white, green, white, black.
    const std::uint32_t expected[] = {0xFF0000, 0x7F7FFF, 0xFFFFFF, 0x00FF00, 0xFFFFFF, 0x000000};
    for (BackEnd backEnd : kAllBackEnds) {
        RenderTarget target(backEnd, 6, 4);
        std::unique_ptr<Bitmap> bitmap(target.R().LoadBitmap(5, L"PNG", module, true));
        ASSERT_EQ(bitmap->GetWidth(), 3) << NameOf(backEnd);
        ASSERT_EQ(bitmap->GetHeight(), 2) << NameOf(backEnd);
        target.R().DrawBitmap(1, 1, bitmap.get());
        for (int i = 0; i < 6; ++i) {
            // Turns the index into a column and row, offset by the drawing position: i = 4 gives
            // column 1, row 1, and so target pixel (2, 2).
            const Color drawn = target.Pixel(1 + i % 3, 1 + i / 3);
            const Color wanted(expected[i]);
            // Half alpha is 128 of 255, so blue over white leaves 255 - 128 = 127 in red and
            // green. The tolerance of 2 allows for different rounding in the blends.
            EXPECT_NEAR(drawn.GetRed(), wanted.GetRed(), 2) << NameOf(backEnd) << " pixel " << i;
            EXPECT_NEAR(drawn.GetGreen(), wanted.GetGreen(), 2) << NameOf(backEnd) << " pixel " << i;
            EXPECT_NEAR(drawn.GetBlue(), wanted.GetBlue(), 2) << NameOf(backEnd) << " pixel " << i;
        }
        EXPECT_EQ(target.Pixel(0, 0), Color(kWhite)) << NameOf(backEnd);
    }

    // GDI keeps the colours premultiplied by their alpha, for AlphaBlend.
    RenderTarget gdi(BackEnd::Gdi, 2, 2);
    std::unique_ptr<Bitmap> premultiplied(gdi.R().LoadBitmap(5, L"PNG", module, true));
    EXPECT_EQ(premultiplied->GetPixel(0, 0), Color(kRed));
    // Blue 255 times alpha 128 / 255 is 128, or 0x80. A colour that was not premultiplied would
    // read 0x0000FF.
    EXPECT_EQ(premultiplied->GetPixel(1, 0), Color(0x000080));
    EXPECT_EQ(premultiplied->GetPixel(2, 0), Color(kBlack));
    EXPECT_EQ(premultiplied->GetPixel(1, 1), Color(0x808080));

    // Bottom-up, the image's top row is stored first, at the bitmap's bottom.
    std::unique_ptr<Bitmap> bottomUp(gdi.R().LoadBitmap(5, L"PNG", module, false));
    EXPECT_EQ(bottomUp->GetPixel(0, 1), Color(kRed));
    EXPECT_EQ(bottomUp->GetPixel(0, 0), Color(kGreen));
}

TEST_F(RendererBitmaps, ResourcesThatCannotBeLoadedGiveBitmapsWithoutPixels) {
    ImageResources resources;
    resources.AddEmpty(6, "PNG");
    HMODULE module = resources.Compile();
    for (BackEnd backEnd : kAllBackEnds) {
        // Id 6 exists but has no data, and id 7 was never added; both must end the same way.
        for (unsigned id : {6u, 7u}) {
            RenderTarget target(backEnd, 4, 4);
            std::unique_ptr<Bitmap> bitmap(target.R().LoadBitmap(id, L"PNG", module, true));
            // A failed load still returns an object, so callers see the failure by its size of 0 x
            // 0 and not by a null pointer.
            ASSERT_NE(bitmap, nullptr);
            EXPECT_EQ(bitmap->GetWidth(), 0) << NameOf(backEnd) << " id " << id;
            EXPECT_EQ(bitmap->GetHeight(), 0) << NameOf(backEnd) << " id " << id;
            // Drawing and clearing such a bitmap must do nothing, and the target must stay white.
            target.R().DrawBitmap(0, 0, bitmap.get());
            bitmap->Clear();
            EXPECT_EQ(target.CountInk(Color(kWhite)), 0) << NameOf(backEnd) << " id " << id;
            EXPECT_FALSE(bitmap->Save((resources.Folder() / "none.png").wstring().c_str()));
        }
    }
}

}  // namespace
}  // namespace renderer_test
