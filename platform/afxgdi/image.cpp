// ATL's CImage: saving a GDI bitmap.
#include "platform/afxgdi/image.h"

#include "platform/gdi/internal/objects.h"

#include <QImageWriter>

using namespace platform;

namespace {

// The Qt writer's format for a file type, by GUID or else by extension.
const char* FormatFor(const std::wstring& name, REFGUID type) {
    // A known GUID wins over the file name; any other value falls through to the extension.
    if (type == Gdiplus::ImageFormatJPEG)
        return "jpg";
    if (type == Gdiplus::ImageFormatBMP)
        return "bmp";
    if (type == Gdiplus::ImageFormatPNG)
        return "png";
    // "shot.JPEG" yields "jpeg" and so jpg. No dot yields an empty extension, and a dot in a
    // directory, as in "/a.b/shot", yields "b/shot"; both end as png.
    const std::size_t dot = name.rfind(L'.');
    std::wstring extension = dot == std::wstring::npos ? L"" : name.substr(dot + 1);
    for (wchar_t& c : extension)
        c = static_cast<wchar_t>(std::towlower(c));
    if (extension == L"jpg" || extension == L"jpeg" || extension == L"jpe")
        return "jpg";
    if (extension == L"bmp")
        return "bmp";
    return "png";
}

BITMAP Info(HBITMAP bitmap) {
    // Zeroed first, so width, height and depth read as 0 when there is no bitmap to describe.
    BITMAP bm{};
    ::GetObjectW(bitmap, sizeof(bm), &bm);
    return bm;
}

}  // namespace

void CImage::Attach(HBITMAP hBitmap, DIBOrientation) {
    // Frees the bitmap held before. The new one belongs to this object until Detach gives it up;
    // the orientation argument is ignored.
    Destroy();
    m_hBitmap = hBitmap;
}

HBITMAP CImage::Detach() {
    HBITMAP bitmap = m_hBitmap;
    m_hBitmap = nullptr;
    return bitmap;
}

void CImage::Destroy() {
    if (m_hBitmap)
        ::DeleteObject(Detach());
}

int CImage::GetWidth() const { return Info(m_hBitmap).bmWidth; }
int CImage::GetHeight() const { return Info(m_hBitmap).bmHeight; }
int CImage::GetBPP() const { return Info(m_hBitmap).bmBitsPixel; }

HRESULT CImage::Save(LPCWSTR pszFileName, REFGUID guidFileType) const {
    auto bitmap = gdi::LookupAs<gdi::Bitmap>(m_hBitmap);
    if (!bitmap || !pszFileName)
        return E_FAIL;
    QImage pixels = bitmap->surface->Image().copy();
    // QImage counts rows from the top, so a bottom-up bitmap is flipped vertically to be saved
    // upright.
    if (bitmap->bottomUp)
        pixels = pixels.mirrored(false, true);
    // Colour channels only: the top byte is not alpha to the writer.
    pixels = pixels.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_RGB888);
    const std::wstring name = pszFileName;
    QImageWriter writer(QString::fromWCharArray(pszFileName), FormatFor(name, guidFileType));
    return writer.write(pixels) ? S_OK : E_FAIL;
}
