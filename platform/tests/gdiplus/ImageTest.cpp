// Bitmaps: memory of their own or the caller's, pixels, locked bits,
// streams, resources, GDI bitmaps, encoders and drawing images.
#include "Surface.h"

#include "../gdi/ResourceModule.h"
#include "platform/gdi/wingdi.h"
#include "platform/win32/utf8.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace platform_image_test {

using namespace gdiplus_test;

namespace {

// A bitmap of distinct colours and alphas, which any resampling would change.
GpBitmap* Pattern(int width, int height) {
    GpBitmap* bitmap = nullptr;
    // Stride 0 and no scan pointer make the bitmap own its memory. The caller gets the bitmap and
    // has to dispose of it.
    GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    // Alpha steps through 40, 90, 140, 190 and 240, so no pixel is fully transparent or fully
    // opaque and a lost alpha channel would show. Pixel (1, 1), for example, has alpha 40 + 50 * 2
    // = 140, red 37, green 53 and blue 1, which is 0x8C253501.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            GdipBitmapSetPixel(bitmap, x, y,
                               (ARGB(40 + 50 * ((x + y) % 5)) << 24) | (ARGB(x * 37 % 256) << 16) |
                                   (ARGB(y * 53 % 256) << 8) | ARGB((x * y) % 256));
    return bitmap;
}

// Finds an encoder's CLSID by its MIME type in the two steps GDI+ asks for: the sizes first, then
// the table.
CLSID EncoderFor(const wchar_t* mime) {
    UINT count = 0, size = 0;
    GdipGetImageEncodersSize(&count, &size);
    // size counts bytes, not entries. The strings that the entries point to lie in this buffer
    // too, so the CLSID is returned by value and no pointer into the table outlives the call.
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    GdipGetImageEncoders(count, size, codecs);
    for (UINT i = 0; i < count; ++i)
        if (std::wcscmp(codecs[i].MimeType, mime) == 0)
            return codecs[i].Clsid;
    // ASSERT_* cannot be used in a function that returns a value, so the failure is recorded here
    // and the caller goes on with a zero CLSID.
    ADD_FAILURE() << "no encoder";
    return CLSID{};
}

// Compares colours as GdipBitmapGetPixel reports them, so two bitmaps kept in different formats
// can still match. The match is exact, with no tolerance.
bool SamePixels(GpBitmap* a, GpBitmap* b) {
    UINT wa = 0, ha = 0, wb = 0, hb = 0;
    GdipGetImageWidth(a, &wa);
    GdipGetImageHeight(a, &ha);
    GdipGetImageWidth(b, &wb);
    GdipGetImageHeight(b, &hb);
    // Unequal sizes end the comparison here, so the loop below never asks b for a pixel it does
    // not have.
    if (wa != wb || ha != hb)
        return false;
    for (UINT y = 0; y < ha; ++y)
        for (UINT x = 0; x < wa; ++x) {
            ARGB p = 0, q = 0;
            GdipBitmapGetPixel(a, static_cast<INT>(x), static_cast<INT>(y), &p);
            GdipBitmapGetPixel(b, static_cast<INT>(x), static_cast<INT>(y), &q);
            if (p != q)
                return false;
        }
    return true;
}

}  // namespace

TEST(GdiplusImages, EncodersNameTheirMimeTypes) {
    UINT count = 0, size = 0;
    ASSERT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
    // This has to be an ASSERT, because codecs[2] is read below.
    ASSERT_EQ(count, 3u);
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    ASSERT_EQ(GdipGetImageEncoders(count, size, codecs), Ok);
    std::vector<std::wstring> mimes;
    for (UINT i = 0; i < count; ++i)
        mimes.emplace_back(codecs[i].MimeType);
    // The order is checked as well as the names; the next line relies on PNG being the third
    // entry.
    EXPECT_EQ(mimes, (std::vector<std::wstring>{L"image/bmp", L"image/jpeg", L"image/png"}));
    EXPECT_TRUE(codecs[2].FormatID == ImageFormatPNG);
}

// One pattern takes every route in turn: a plain file, a file with an odd name, a stream and JPEG.
// The variable loaded is used again for each, so each bitmap is disposed of before the next load
// overwrites the pointer.
TEST(GdiplusImages, PngSavedAndLoadedBackIsUnchangedAndJpegTakesItsQuality) {
    gdi_test::ResourceModule folder;
    GpBitmap* original = Pattern(13, 7);
    const std::wstring png = folder.Path("pattern.png").wstring();
    CLSID pngEncoder = EncoderFor(L"image/png");
    ASSERT_EQ(GdipSaveImageToFile(original, png.c_str(), &pngEncoder, nullptr), Ok);
    GpBitmap* loaded = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromFile(png.c_str(), &loaded), Ok);
    PixelFormat format = 0;
    GdipGetImagePixelFormat(loaded, &format);
    // PNG keeps alpha without premultiplying it, so the pattern can return in its own format and
    // be compared exactly.
    EXPECT_EQ(format, PixelFormat32bppARGB);
    EXPECT_TRUE(SamePixels(original, loaded));
    GdipDisposeImage(loaded);

    // A name that is not UTF-8 is written and read by its own bytes.
    const std::wstring odd = platform::NativeToWide(folder.Path("pattern\xff\xfe.png").native());
    ASSERT_EQ(GdipSaveImageToFile(original, odd.c_str(), &pngEncoder, nullptr), Ok);
    // Looks the file up by its raw bytes, independently of the wide-character conversion used for
    // saving.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.Path("pattern\xff\xfe.png")));
    ASSERT_EQ(GdipCreateBitmapFromFile(odd.c_str(), &loaded), Ok);
    EXPECT_TRUE(SamePixels(original, loaded));
    GdipDisposeImage(loaded);
    // The bytes FF and FE never occur in valid UTF-8, so converting the name as UTF-8 yields
    // another wide name, under which no file is found.
    EXPECT_EQ(GdipCreateBitmapFromFile(platform::Utf8ToWide(folder.Path("pattern\xff\xfe.png").native()).c_str(),
                                       &loaded),
              FileNotFound);

    // From a stream over global memory holding the file's bytes.
    std::ifstream file(folder.Path("pattern.png"), std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, which frees it on its last release. That is why there is
    // no GlobalFree here.
    ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
    ASSERT_EQ(GdipCreateBitmapFromStream(stream, &loaded), Ok);
    stream->Release();
    // The pixels are read after the test has dropped its reference to the stream, so the bitmap
    // must remain usable without it.
    EXPECT_TRUE(SamePixels(original, loaded));
    GdipDisposeImage(loaded);

    // JPEG: a higher quality makes a larger file; the quality is held within 0..100.
    CLSID jpegEncoder = EncoderFor(L"image/jpeg");
    // Saves the pattern at the given quality and returns the file's size. The parameter block
    // holds a pointer to quality, which stays valid through the save because it is this call's own
    // argument. Each quality has its own file (q5.jpg, q95.jpg), so the two calls can run in
    // either order.
    auto jpegSize = [&](ULONG quality) {
        EncoderParameters parameters{};
        parameters.Count = 1;
        parameters.Parameter[0] = EncoderParameter{EncoderQuality, 1, EncoderParameterValueTypeLong, &quality};
        const std::wstring path = folder.Path("q" + std::to_string(quality) + ".jpg").wstring();
        EXPECT_EQ(GdipSaveImageToFile(original, path.c_str(), &jpegEncoder, &parameters), Ok);
        return std::filesystem::file_size(path);
    };
    EXPECT_LT(jpegSize(5), jpegSize(95));

    // A file that cannot be written, and one that is not an image.
    EXPECT_EQ(GdipSaveImageToFile(original, folder.Path("no/such/folder.png").wstring().c_str(), &pngEncoder, nullptr),
              Win32Error);
    folder.Write("junk.png", {'n', 'o', 't'});
    // The file exists but holds three bytes of text, so the status has to differ from the
    // FileNotFound of a missing one.
    EXPECT_EQ(GdipCreateBitmapFromFile(folder.Path("junk.png").wstring().c_str(), &loaded), UnknownImageFormat);
    GdipDisposeImage(original);
}

TEST(GdiplusImages, LockedBitsReadAndWriteRowsInEachFormat) {
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(4, 3, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    // The other pixels stay zero, so reading the wrong column or row below would not give the
    // expected bytes.
    GdipBitmapSetPixel(bitmap, 1, 1, 0x80FF0000);
    // Bytes lie in memory as blue, green, red, alpha. For 0x80FF0000 the premultiplied red is 255
    // * 128 / 255 = 128, or 0x80. The 32-bit RGB format still shows the alpha in its fourth byte,
    // while the 24-bit one has no room for it.
    struct Case {
        PixelFormat format;
        int bytes;
        std::vector<BYTE> pixel;  // (1, 1) as it reads in the format
    } cases[] = {
        {PixelFormat32bppARGB, 4, {0x00, 0x00, 0xFF, 0x80}},
        {PixelFormat32bppPARGB, 4, {0x00, 0x00, 0x80, 0x80}},
        {PixelFormat32bppRGB, 4, {0x00, 0x00, 0xFF, 0x80}},
        {PixelFormat24bppRGB, 3, {0x00, 0x00, 0xFF}},
    };
    for (const Case& c : cases) {
        Rect row{0, 1, 4, 1};
        BitmapData data{};
        ASSERT_EQ(GdipBitmapLockBits(bitmap, &row, ImageLockModeRead, c.format, &data), Ok) << c.format;
        EXPECT_EQ(data.Width, 4u);
        EXPECT_EQ(data.Height, 1u);
        // The locked area begins at (0, 1), so Scan0 points to that pixel and one pixel's worth of
        // bytes further is (1, 1).
        const BYTE* at = static_cast<const BYTE*>(data.Scan0) + c.bytes;
        EXPECT_EQ(std::vector<BYTE>(at, at + c.bytes), c.pixel) << c.format;
        // A bitmap can be locked once at a time. The unlock that follows is needed before the next
        // format can be locked.
        EXPECT_EQ(GdipBitmapLockBits(bitmap, &row, ImageLockModeRead, c.format, &data), WrongState);
        GdipBitmapUnlockBits(bitmap, &data);
    }

    // Writing a converted row lands in the bitmap.
    Rect row{0, 2, 4, 1};
    BitmapData data{};
    ASSERT_EQ(GdipBitmapLockBits(bitmap, &row, ImageLockModeWrite, PixelFormat24bppRGB, &data), Ok);
    auto* bytes = static_cast<BYTE*>(data.Scan0);
    // The fourth pixel starts at byte 3 * 3 = 9 of the 24-bit row.
    bytes[9] = 0x33, bytes[10] = 0x22, bytes[11] = 0x11;  // the fourth pixel: blue, green, red
    GdipBitmapUnlockBits(bitmap, &data);
    ARGB colour = 0;
    GdipBitmapGetPixel(bitmap, 3, 2, &colour);
    // The 24-bit format carries no alpha, so the pixel becomes opaque. It is read after the
    // unlock, when the converted row has been stored.
    EXPECT_EQ(colour, 0xFF112233u);
    // The lock has already been released, so a second unlock is refused.
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap, &data), WrongState);
    GdipDisposeImage(bitmap);
}

TEST(GdiplusImages, BitmapsInTheCallersMemoryDrawThere) {
    std::vector<DWORD> memory(5 * 4, 0);
    GpBitmap* bitmap = nullptr;
    // The stride is 5 pixels * 4 bytes = 20, so rows follow each other without gaps and pixel (x,
    // y) is memory[y * 5 + x]. The vector must outlive the bitmap, which draws straight into it.
    ASSERT_EQ(GdipCreateBitmapFromScan0(5, 4, 20, PixelFormat32bppRGB, reinterpret_cast<BYTE*>(memory.data()),
                                        &bitmap),
              Ok);
    GpGraphics* graphics = nullptr;
    GdipGetImageGraphicsContext(bitmap, &graphics);
    GpSolidFill* red = nullptr;
    GdipCreateSolidFill(kRed, &red);
    // With this mode pixel edges lie on whole coordinates, so the rectangle from 1 to 3 covers
    // exactly pixels 1 and 2 along each axis.
    GdipSetPixelOffsetMode(graphics, PixelOffsetModeHalf);
    GdipFillRectangleI(graphics, red, 1, 1, 2, 2);
    // The graphics is deleted before the memory is read, so that no drawing is still pending.
    GdipDeleteGraphics(graphics);
    // The top byte has no meaning in the RGB format and is masked off.
    EXPECT_EQ(memory[1 * 5 + 1] & 0x00FFFFFF, 0x00FF0000u);
    EXPECT_EQ(memory[2 * 5 + 2] & 0x00FFFFFF, 0x00FF0000u);
    // Pixel (3, 3) lies just past the rectangle's corner and must keep its whole DWORD, top byte
    // included.
    EXPECT_EQ(memory[3 * 5 + 3], 0u);
    GdipDeleteBrush(red);
    GdipDisposeImage(bitmap);
}

TEST(GdiplusImages, ResourcesAndGdiBitmapsBecomeBitmaps) {
    gdi_test::ResourceModule resources;
    resources.Write("two.bmp", gdi_test::BmpFile(2, 1, 24, {0x123456, 0xFF0000}));
    GpBitmap* pattern = Pattern(3, 2);
    CLSID png = EncoderFor(L"image/png");
    ASSERT_EQ(GdipSaveImageToFile(pattern, resources.Path("pattern.png").wstring().c_str(), &png, nullptr), Ok);
    // The script names both files, so they have to be written before it is compiled.
    HMODULE module = resources.Compile("5 BITMAP \"two.bmp\"\n6 PNG \"pattern.png\"\n");

    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromResource(module, MAKEINTRESOURCEW(5), &bitmap), Ok);
    ARGB colour = 0;
    GdipBitmapGetPixel(bitmap, 0, 0, &colour);
    EXPECT_EQ(colour, 0xFF123456u);
    PixelFormat format = 0;
    GdipGetImagePixelFormat(bitmap, &format);
    // The 24-bit resource arrives as a 32-bit bitmap without alpha.
    EXPECT_EQ(format, PixelFormat32bppRGB);
    GdipDisposeImage(bitmap);

    // A "PNG" resource through a stream over a copy of its bytes.
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(6), L"PNG");
    ASSERT_NE(found, nullptr);
    const DWORD size = SizeofResource(module, found);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(copy), LockResource(LoadResource(module, found)), size);
    IStream* stream = nullptr;
    // FALSE leaves the block with the test, which frees it itself once the stream is released.
    CreateStreamOnHGlobal(copy, FALSE, &stream);
    ASSERT_EQ(GdipCreateBitmapFromStream(stream, &bitmap), Ok);
    stream->Release();
    GlobalUnlock(copy);
    GlobalFree(copy);
    // The block is gone by now, so this also shows that the bitmap does not depend on the stream's
    // memory.
    EXPECT_TRUE(SamePixels(bitmap, pattern));
    GdipDisposeImage(bitmap);
    GdipDisposeImage(pattern);

    // A GDI bitmap.
    HDC dc = CreateCompatibleDC(nullptr);
    // A bitmap made compatible with a new memory DC would be monochrome, so the screen's DC
    // supplies the colour format.
    HDC screen = GetDC(nullptr);
    HBITMAP gdiBitmap = CreateCompatibleBitmap(screen, 3, 3);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, gdiBitmap);
    SetPixelV(dc, 2, 1, RGB(1, 2, 3));
    // The bitmap must not be selected into a DC while GDI+ reads it, nor when it is deleted.
    SelectObject(dc, old);
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(gdiBitmap, nullptr, &bitmap), Ok);
    GdipBitmapGetPixel(bitmap, 2, 1, &colour);
    // A COLORREF keeps red in its lowest byte (RGB(1, 2, 3) is 0x00030201), whereas an ARGB keeps
    // it above green, so the channels have to be swapped on the way.
    EXPECT_EQ(colour, 0xFF010203u);
    GdipDisposeImage(bitmap);
    DeleteObject(gdiBitmap);
    DeleteDC(dc);
}

TEST(GdiplusImages, ImagesDrawPixelForPixelWithOpacityAndCached) {
    GpBitmap* pattern = Pattern(4, 3);
    Surface s(10, 8, kBlack, PixelFormat32bppRGB);
    GdipSetSmoothingMode(s.graphics, SmoothingModeAntiAlias8x8);
    // Source and destination are both 4 by 3, so nothing is scaled and pattern pixel (1, 1) lands
    // on (2 + 1, 3 + 1) = (3, 4).
    ASSERT_EQ(GdipDrawImageRectRectI(s.graphics, pattern, 2, 3, 4, 3, 0, 0, 4, 3, UnitPixel, nullptr, nullptr, nullptr),
              Ok);
    // Each pixel over black: its colour times its alpha.
    ARGB source = 0;
    GdipBitmapGetPixel(pattern, 1, 1, &source);
    const int alpha = static_cast<int>(source >> 24);
    const int red = static_cast<int>((source >> 16) & 0xFF);
    // With alpha 140 and red 37 this expects 37 * 140 / 255 = 20, give or take one for rounding.
    EXPECT_NEAR(static_cast<int>((s.At(3, 4) >> 16) & 0xFF), red * alpha / 255, 1);
    // The pixel just left of the image stays black, so nothing bleeds over the edge.
    EXPECT_EQ(s.At(1, 3), kBlack);

    // Half opacity through a colour matrix: half of that.
    Surface half(10, 8, kBlack, PixelFormat32bppRGB);
    GpImageAttributes* attributes = nullptr;
    GdipCreateImageAttributes(&attributes);
    GdipSetImageAttributesWrapMode(attributes, WrapModeTileFlipXY, 0, FALSE);
    // An identity matrix leaves colours as they are; entry [3][3] scales alpha alone, here to one
    // half.
    ColorMatrix matrix{};
    for (int i = 0; i < 5; ++i)
        matrix.m[i][i] = 1;
    matrix.m[3][3] = 0.5f;
    GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeDefault, TRUE, &matrix, nullptr,
                                      ColorMatrixFlagsDefault);
    GdipDrawImageRectRectI(half.graphics, pattern, 2, 3, 4, 3, 0, 0, 4, 3, UnitPixel, attributes, nullptr, nullptr);
    // The expected red is 20 / 2 = 10. The tolerance is wider because alpha is scaled and then
    // blended, and each step may round.
    EXPECT_NEAR(static_cast<int>((half.At(3, 4) >> 16) & 0xFF), red * alpha / 255 / 2, 2);
    GdipDisposeImageAttributes(attributes);

    // A cached copy draws the same pixels.
    Surface cached(10, 8, kBlack, PixelFormat32bppRGB);
    GpCachedBitmap* copy = nullptr;
    ASSERT_EQ(GdipCreateCachedBitmap(pattern, cached.graphics, &copy), Ok);
    ASSERT_EQ(GdipDrawCachedBitmap(cached.graphics, copy, 2, 3), Ok);
    // Covers the whole surface, so a copy drawn at the wrong place would also leave traces outside
    // the image.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_NEAR(static_cast<int>(cached.At(x, y) & 0xFF), static_cast<int>(s.At(x, y) & 0xFF), 1);
    GdipDeleteCachedBitmap(copy);
    GdipDisposeImage(pattern);
}

TEST(GdiplusImages, PremultipliedImagesShowWhatUnpremultipliedOnesShow) {
    // The same antialiased drawing over partly transparent pixels, kept with
    // and without premultiplied alpha, then copied (cached) onto opaque
    // white: the same pixels arrive.
    const auto draw = [](PixelFormat format) {
        Surface image(24, 16, 0, format);
        GdipSetSmoothingMode(image.graphics, SmoothingModeAntiAlias8x8);
        // Alpha wraps around past 255 and so takes many values, zero among them. The colour part
        // reaches at most 23 * 977 + 15 * 31 = 22936, which stays clear of the alpha bits.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                GdipBitmapSetPixel(image.bitmap, x, y, (ARGB((x * 11 + y * 7) % 256) << 24) | ARGB(x * 977 + y * 31));
        // The fractional coordinates and width leave partly covered pixels along the edges, where
        // blending has to round.
        GpPen* pen = nullptr;
        GdipCreatePen1(0xFF2060C0, 1.5f, UnitPixel, &pen);
        GdipDrawLine(image.graphics, pen, 1.3f, 2.0f, 22.0f, 13.6f);
        GdipDrawEllipse(image.graphics, pen, 4.2f, 3.1f, 11.0f, 9.0f);
        GdipDeletePen(pen);
        GpSolidFill* brush = nullptr;
        // Half-transparent, so the triangle blends with what lies beneath it even where it covers
        // pixels fully.
        GdipCreateSolidFill(0x80E02020, &brush);
        const PointF triangle[] = {{2.5f, 14.0f}, {12.2f, 1.5f}, {21.0f, 12.7f}};
        GdipFillPolygon(image.graphics, brush, triangle, 3, FillModeAlternate);
        GdipDeleteBrush(brush);
        // Both runs end on the same opaque format, so what is compared is the visible result and
        // not how each image stores its pixels.
        Surface shown(24, 16, kWhite, PixelFormat32bppRGB);
        GpCachedBitmap* copy = nullptr;
        EXPECT_EQ(GdipCreateCachedBitmap(image.bitmap, shown.graphics, &copy), Ok);
        GdipDrawCachedBitmap(shown.graphics, copy, 0, 0);
        GdipDeleteCachedBitmap(copy);
        std::vector<ARGB> pixels;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                pixels.push_back(shown.At(x, y));
        return pixels;
    };
    // The comparison is exact: a difference of one in a single channel fails it.
    EXPECT_EQ(draw(PixelFormat32bppPARGB), draw(PixelFormat32bppARGB));
}

}  // namespace platform_image_test
