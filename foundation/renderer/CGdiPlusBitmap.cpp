/*
 * Decodes an image resource through the flat GDI+ API and stretches it onto a device context. Load
 * begins with Empty, so a holder has at most one loaded image at a time. For types other than
 * RT_BITMAP the image is paired with a locked global memory block that its stream reads from, and
 * Empty releases the two together. The size getters and Draw ask GDI+ for the dimensions on each
 * call, so no cached size has to be kept in step with the image.
 */
#include "foundation/renderer/CGdiPlusBitmap.h"

#include <cstring>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

CGdiPlusBitmap::~CGdiPlusBitmap() { Empty(); }

void CGdiPlusBitmap::Empty() {
    // The image goes before the block: GDI+ may read from the stream's memory for as long as the
    // bitmap exists, so freeing the block first would leave the image with dangling data.
    if (m_ownsImage && m_image) {
        GdipDisposeImage(m_image);
        m_image = nullptr;
    }
    if (m_resourceCopy) {
        GlobalUnlock(m_resourceCopy);
        GlobalFree(m_resourceCopy);
        m_resourceCopy = nullptr;
    }
}

bool CGdiPlusBitmap::Load(unsigned id, const wchar_t* type, HMODULE module) {
    Empty();
    // What a holder loads is its own, also when it wrapped a foreign image.
    m_image = nullptr;
    m_ownsImage = true;
    // RT_BITMAP is a small integer cast to a pointer, so comparing pointers is the right test here
    // and no string is read.
    if (type == RT_BITMAP) {
        if (GdipCreateBitmapFromResource(module, MAKEINTRESOURCEW(id), &m_image) == Ok)
            return true;
        if (m_image)
            GdipDisposeImage(m_image);
        m_image = nullptr;
        return false;
    }
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!found)
        return false;
    const DWORD size = SizeofResource(module, found);
    const void* bytes = size ? LockResource(LoadResource(module, found)) : nullptr;
    if (!bytes)
        return false;
    // CreateStreamOnHGlobal needs a movable global block, and a resource's memory is not one,
    // hence the copy.
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!copy)
        return false;
    void* target = GlobalLock(copy);
    if (!target) {
        GlobalFree(copy);
        return false;
    }
    std::memcpy(target, bytes, size);
    // The stream leaves the block alive; the holder frees it with the image.
    IStream* stream = nullptr;
    if (SUCCEEDED(CreateStreamOnHGlobal(copy, FALSE, &stream))) {
        if (GdipCreateBitmapFromStream(stream, &m_image) != Ok && m_image) {
            GdipDisposeImage(m_image);
            m_image = nullptr;
        }
        stream->Release();
    }
    // Reached with no image both when the stream could not be made and when decoding failed. The
    // block is not yet in m_resourceCopy, so Empty would not find it and it must be freed here.
    if (!m_image) {
        GlobalUnlock(copy);
        GlobalFree(copy);
        return false;
    }
    m_resourceCopy = copy;
    return true;
}

unsigned CGdiPlusBitmap::GetWidth() const {
    UINT width = 0;
    if (m_image)
        GdipGetImageWidth(m_image, &width);
    return width;
}

unsigned CGdiPlusBitmap::GetHeight() const {
    UINT height = 0;
    if (m_image)
        GdipGetImageHeight(m_image, &height);
    return height;
}

CSize CGdiPlusBitmap::GetSize() const {
    return CSize(static_cast<int>(GetWidth()), static_cast<int>(GetHeight()));
}

bool CGdiPlusBitmap::Draw(CDC* dc, int x, int y, int width, int height, float opacity) const {
    if (!m_image)
        return false;
    GpGraphics* graphics = nullptr;
    if (GdipCreateFromHDC(dc ? dc->GetSafeHdc() : nullptr, &graphics) != Ok)
        return false;
    GdipSetCompositingQuality(graphics, CompositingQualityHighSpeed);
    GdipSetPixelOffsetMode(graphics, PixelOffsetModeHighSpeed);
    GdipSetSmoothingMode(graphics, SmoothingModeHighSpeed);
    GdipSetInterpolationMode(graphics, InterpolationModeHighQuality);
    UINT imageWidth = 0, imageHeight = 0;
    const bool sizeRead =
        GdipGetImageWidth(m_image, &imageWidth) == Ok && GdipGetImageHeight(m_image, &imageHeight) == Ok;
    // Each -1 is replaced on its own, without keeping proportions: a 64x32 image drawn with width
    // 128 and height -1 covers 128x32.
    if (width == -1)
        width = static_cast<int>(imageWidth);
    if (height == -1)
        height = static_cast<int>(imageHeight);
    GpImageAttributes* attributes = nullptr;
    GdipCreateImageAttributes(&attributes);
    // Mirrors the image beyond its edges, so interpolation at the border mixes in image pixels
    // instead of transparent ones and stretched edges do not fade.
    GdipSetImageAttributesWrapMode(attributes, WrapModeTileFlipXY, 0, FALSE);
    if (opacity != 1) {
        ColorMatrix matrix{};
        for (int i = 0; i < 5; ++i)
            matrix.m[i][i] = 1;
        // With the rest of the diagonal at 1, only alpha changes: an opacity of 0.5 turns alpha
        // 200 into 100.
        matrix.m[3][3] = opacity;
        GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeDefault, TRUE, &matrix, nullptr,
                                          ColorMatrixFlagsDefault);
    }
    GdipDrawImageRectRectI(graphics, m_image, x, y, width, height, 0, 0, static_cast<INT>(imageWidth),
                           static_cast<INT>(imageHeight), UnitPixel, attributes, nullptr, nullptr);
    GdipDisposeImageAttributes(attributes);
    GdipDeleteGraphics(graphics);
    return sizeRead;
}
