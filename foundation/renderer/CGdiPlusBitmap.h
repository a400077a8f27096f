// CGdiPlusBitmap holds one GDI+ image, usually loaded from a PNG resource of
// the program, and draws it onto a device context at its own size or
// stretched, optionally with reduced opacity. GDI+ must have been started
// (GraphEx_Init). One thread at a time per holder.
#pragma once

#include "platform/afxwin/afxwin.h"
#include "platform/gdiplus/gdiplus.h"

class CGdiPlusBitmap {
public:
    // An empty holder; it owns the images it loads.
    CGdiPlusBitmap() = default;
    // Wraps a foreign image without owning it.
    explicit CGdiPlusBitmap(Gdiplus::GpBitmap* image) : m_image(image), m_ownsImage(false) {}
    virtual ~CGdiPlusBitmap();
    CGdiPlusBitmap(const CGdiPlusBitmap&) = delete;
    CGdiPlusBitmap& operator=(const CGdiPlusBitmap&) = delete;

    // Deletes an owned image (a wrapper keeps its foreign image) and frees the
    // copy of the resource it was read from; the holder can load again.
    void Empty();

    // Loads resource id of the type from the module: RT_BITMAP through GDI+'s
    // bitmap resources, any other type ("PNG") decoded from a copy of the
    // resource's bytes, which stays allocated as long as the image lives.
    // False, leaving the holder empty, when the resource is missing, empty,
    // unreadable or cannot be decoded.
    bool Load(unsigned id, const wchar_t* type, HMODULE module);

    // 0 without an image.
    unsigned GetWidth() const;
    unsigned GetHeight() const;
    CSize GetSize() const;

    // Draws the whole image into (x, y, width, height); -1 takes the image's
    // own width or height. An opacity below 1 scales the image's alpha. False
    // without an image or when its size cannot be read.
    bool Draw(CDC* dc, int x, int y, int width = -1, int height = -1, float opacity = 1) const;

    // The held image, or null.
    Gdiplus::GpBitmap* GetImage() const { return m_image; }

private:
    Gdiplus::GpBitmap* m_image = nullptr;
    HGLOBAL m_resourceCopy = nullptr;  // locked while the image lives
    bool m_ownsImage = true;
};
