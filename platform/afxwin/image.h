// ATL's CImage, as far as the program uses it: a bitmap handle lent to it
// and saved to a file. Only the colour channels are written.
#pragma once

#include "platform/gdi/wingdi.h"
#include "platform/gdiplus/types.h"
#include "platform/win32/stream.h"

class CImage {
public:
    enum DIBOrientation { DIBOR_DEFAULT, DIBOR_BOTTOMUP, DIBOR_TOPDOWN };

    CImage() = default;
    ~CImage() { Destroy(); }
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // The image owns the bitmap until Detach.
    void Attach(HBITMAP hBitmap, DIBOrientation eOrientation = DIBOR_DEFAULT);
    HBITMAP Detach();
    void Destroy();
    bool IsNull() const { return m_hBitmap == nullptr; }
    operator HBITMAP() const { return m_hBitmap; }
    int GetWidth() const;
    int GetHeight() const;
    int GetBPP() const;

    // guidFileType: Gdiplus::ImageFormatPNG, ImageFormatJPEG or ImageFormatBMP;
    // GUID_NULL takes the file name's extension (PNG when it names none of them).
    HRESULT Save(LPCWSTR pszFileName, REFGUID guidFileType = GUID_NULL) const;

private:
    HBITMAP m_hBitmap = nullptr;
};
