// The GDI+ image holder: loading image resources (again, or failing), drawing
// at its own size, stretched and half transparent, and wrapping foreign
// images without owning them.
#include <gtest/gtest.h>

#include "foundation/renderer/CGdiPlusBitmap.h"
#include "tests/foundation/renderer/ImageResources.h"
#include "tests/foundation/renderer/RenderTargets.h"

namespace renderer_test {
namespace {

using namespace Gdiplus::DllExports;

class GdiPlusImageHolder : public WithGraphEx {
protected:
    void SetUp() override {
        WithGraphEx::SetUp();
        // The pixels are ARGB, row by row from the top: red and green above, blue and black below.
        // The drawing test relies on this layout.
        Gdiplus::GpBitmap* quadrants = MakeImage(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000});
        Gdiplus::GpBitmap* wide = MakeImage(5, 1, {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000});
        resources.Add(1, "PNG", quadrants);
        resources.Add(2, "PNG", wide);
        resources.Add(3, "BITMAP", quadrants);
        resources.AddEmpty(4, "PNG");
        // The images are released before Compile runs, and quadrants only after it was added under
        // both types. Add must therefore have taken what it needs by now.
        GdipDisposeImage(quadrants);
        GdipDisposeImage(wide);
        module = resources.Compile();
    }

    ImageResources resources;
    HMODULE module = nullptr;
};

TEST_F(GdiPlusImageHolder, LoadsPngAndBitmapResourcesAndRefusesWhatItCannotRead) {
    struct Case {
        unsigned id;
        const wchar_t* type;
        bool loads;
        int width, height;
    };
    // A resource is found by type and id together, so id 1 exists as a PNG and is missing as a
    // bitmap. A refused load must leave size 0 by 0 and no image.
    const Case cases[] = {
        {1, L"PNG", true, 2, 2},    {2, L"PNG", true, 5, 1},   {3, RT_BITMAP, true, 2, 2},
        {4, L"PNG", false, 0, 0},   // empty
        {9, L"PNG", false, 0, 0},   // missing
        {1, RT_BITMAP, false, 0, 0},  // of another type
    };
    for (const Case& c : cases) {
        CGdiPlusBitmap holder;
        EXPECT_EQ(holder.Load(c.id, c.type, module), c.loads) << c.id;
        EXPECT_EQ(holder.GetSize(), CSize(c.width, c.height)) << c.id;
        EXPECT_EQ(holder.GetImage() != nullptr, c.loads) << c.id;
    }

    // A second image replaces the first (and frees it); an emptied holder loads again.
    CGdiPlusBitmap holder;
    ASSERT_TRUE(holder.Load(1, L"PNG", module));
    ASSERT_TRUE(holder.Load(2, L"PNG", module));
    EXPECT_EQ(holder.GetWidth(), 5u);
    holder.Empty();
    EXPECT_EQ(holder.GetSize(), CSize(0, 0));
    EXPECT_TRUE(holder.Load(3, RT_BITMAP, module));
    // The holder still has the bitmap from the line before. A failed load does not keep that old
    // image but leaves the holder empty.
    EXPECT_FALSE(holder.Load(9, L"PNG", module));
    EXPECT_EQ(holder.GetImage(), nullptr);
}

TEST_F(GdiPlusImageHolder, DrawsAtItsOwnSizeStretchedAndHalfTransparent) {
    CGdiPlusBitmap holder;
    ASSERT_TRUE(holder.Load(1, L"PNG", module));

    RenderTarget own(BackEnd::Gdi, 6, 6);
    // Without a size the image covers 2 x 2 pixels from (1, 2). The exclusive right bound of the
    // ink is therefore 1 + 2 = 3.
    EXPECT_TRUE(holder.Draw(&own.Dc(), 1, 2));
    EXPECT_EQ(own.Pixel(1, 2), Color(kRed));
    EXPECT_EQ(own.Pixel(2, 2), Color(0x00FF00));
    EXPECT_EQ(own.Pixel(1, 3), Color(kBlue));
    EXPECT_EQ(own.Pixel(2, 3), Color(kBlack));
    EXPECT_EQ(own.InkBounds(Color(kWhite)).right, 3);

    // Stretched to 4 x 4: each quadrant's inner pixel keeps its colour.
    RenderTarget stretched(BackEnd::Gdi, 6, 6);
    EXPECT_TRUE(holder.Draw(&stretched.Dc(), 0, 0, 4, 4));
    // Only the four corners are compared, because stretching may mix neighbouring colours towards
    // the middle.
    EXPECT_EQ(stretched.Pixel(0, 0), Color(kRed));
    EXPECT_EQ(stretched.Pixel(3, 0), Color(0x00FF00));
    EXPECT_EQ(stretched.Pixel(0, 3), Color(kBlue));
    EXPECT_EQ(stretched.Pixel(3, 3), Color(kBlack));
    EXPECT_EQ(stretched.InkBounds(Color(kWhite)).right, 4);

    RenderTarget half(BackEnd::Gdi, 6, 6);
    // A width and height of -1 stand for the image's own size, needed here to reach the opacity
    // argument. Pixel (1, 1) is still the black quadrant.
    EXPECT_TRUE(holder.Draw(&half.Dc(), 0, 0, -1, -1, 0.5f));
    EXPECT_NEAR(half.Pixel(1, 1).GetRed(), 128, 2);  // black at half over white
    // The red quadrant has no green, so over white its green falls to about 128. Its red is 255 in
    // both the image and the background and stays exactly there.
    EXPECT_NEAR(half.Pixel(0, 0).GetGreen(), 128, 2);
    EXPECT_EQ(half.Pixel(0, 0).GetRed(), 255);

    CGdiPlusBitmap empty;
    EXPECT_FALSE(empty.Draw(&half.Dc(), 0, 0));
}

TEST_F(GdiPlusImageHolder, AWrapperNeverDeletesItsForeignImage) {
    Gdiplus::GpBitmap* foreign = MakeImage(3, 1, {0xFF010203, 0xFF010203, 0xFF010203});
    {
        CGdiPlusBitmap wrapper(foreign);
        EXPECT_EQ(wrapper.GetSize(), CSize(3, 1));
        // For a foreign image Empty changes nothing: the wrapper goes on pointing at it and can
        // still draw it.
        wrapper.Empty();
        EXPECT_EQ(wrapper.GetImage(), foreign);
        RenderTarget target(BackEnd::Gdi, 4, 4);
        EXPECT_TRUE(wrapper.Draw(&target.Dc(), 0, 0));
        EXPECT_EQ(target.Pixel(2, 0), Color(0x010203));
    }
    // Still the caller's, and alive.
    UINT width = 0;
    // The wrapper has been destroyed by now. Reading the width succeeds only if its destructor
    // left the image alone.
    EXPECT_EQ(GdipGetImageWidth(foreign, &width), Gdiplus::Ok);
    EXPECT_EQ(width, 3u);
    {
        // A wrapper that loads owns what it loaded, and leaves the foreign image alone.
        CGdiPlusBitmap wrapper(foreign);
        EXPECT_TRUE(wrapper.Load(2, L"PNG", module));
        // Load puts the wrapper's own image in place of the foreign one. The wrapper's end must
        // then free the loaded image only, which the width query after the block confirms for the
        // foreign one.
        EXPECT_NE(wrapper.GetImage(), foreign);
    }
    EXPECT_EQ(GdipGetImageWidth(foreign, &width), Gdiplus::Ok);
    // The test made this image, so the test releases it, after both wrappers are gone.
    GdipDisposeImage(foreign);
}

}  // namespace
}  // namespace renderer_test
