// ATL's CImage: saving a GDI bitmap through GDI+'s encoders.
#include "platform/afxwin/image.h"

#include "platform/gdiplus/gdiplus.h"

#include <cwctype>
#include <string>
#include <vector>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// The file type of a GUID, else of the file name's extension (PNG when it names none).
GUID FileTypeFor(const std::wstring& name, REFGUID type) {
    // One of the three known types wins over the file name. Any other GUID, GUID_NULL included,
    // falls through to the extension.
    if (type == ImageFormatJPEG || type == ImageFormatBMP || type == ImageFormatPNG)
        return type;
    const std::size_t dot = name.rfind(L'.');
    // "Photo.JPG" gives "JPG", which the loop lowers to "jpg" and so selects JPEG. A name without
    // a dot gives an empty extension and ends as PNG.
    std::wstring extension = dot == std::wstring::npos ? L"" : name.substr(dot + 1);
    for (wchar_t& c : extension)
        c = static_cast<wchar_t>(std::towlower(c));
    if (extension == L"jpg" || extension == L"jpeg" || extension == L"jpe")
        return ImageFormatJPEG;
    if (extension == L"bmp")
        return ImageFormatBMP;
    return ImageFormatPNG;
}

bool EncoderFor(REFGUID type, CLSID* encoder) {
    UINT count = 0, size = 0;
    if (GdipGetImageEncodersSize(&count, &size) != Ok || count == 0)
        return false;
    // The size is in bytes and can exceed count times the structure size, because the strings the
    // entries point to lie in the same block. Hence a byte buffer and not a vector of
    // ImageCodecInfo.
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    if (GdipGetImageEncoders(count, size, codecs) != Ok)
        return false;
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].FormatID == type) {
            *encoder = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

BITMAP Info(HBITMAP bitmap) {
    // Zeroed first, so that without a bitmap the width, height and depth all read as 0.
    BITMAP bm{};
    ::GetObjectW(bitmap, sizeof(bm), &bm);
    return bm;
}

}  // namespace

// Frees the bitmap held before and takes over the new one. The orientation is ignored.
void CImage::Attach(HBITMAP hBitmap, DIBOrientation) {
    Destroy();
    m_hBitmap = hBitmap;
}

HBITMAP CImage::Detach() {
    HBITMAP bitmap = m_hBitmap;
    m_hBitmap = nullptr;
    return bitmap;
}

void CImage::Destroy() {
    // Detach clears the member as it hands over the handle, so a second Destroy, such as the
    // destructor's, finds nothing to delete.
    if (m_hBitmap)
        ::DeleteObject(Detach());
}

int CImage::GetWidth() const { return Info(m_hBitmap).bmWidth; }
int CImage::GetHeight() const { return Info(m_hBitmap).bmHeight; }
int CImage::GetBPP() const { return Info(m_hBitmap).bmBitsPixel; }

HRESULT CImage::Save(LPCWSTR pszFileName, REFGUID guidFileType) const {
    CLSID encoder{};
    // The file name is tested for null before FileTypeFor builds a string from it; the order of
    // these tests matters.
    if (!m_hBitmap || !pszFileName || !EncoderFor(FileTypeFor(pszFileName, guidFileType), &encoder))
        return E_FAIL;
    // A bitmap of the colour channels only (32bppRGB).
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromHBITMAP(m_hBitmap, nullptr, &bitmap) != Ok)
        return E_FAIL;
    // The status is kept so that the GDI+ bitmap is disposed of whether or not saving worked.
    // m_hBitmap itself stays with the image.
    const Status saved = GdipSaveImageToFile(bitmap, pszFileName, &encoder, nullptr);
    GdipDisposeImage(bitmap);
    return saved == Ok ? S_OK : E_FAIL;
}
