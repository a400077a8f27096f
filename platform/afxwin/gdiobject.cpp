// The class library's drawing objects (their maps of handles are in maps.cpp).
#include "platform/afxwin/dc.h"

#include <cstdlib>
#include <cwchar>

// Creates GDI objects and hands their handles to Attach, so the C++ object owns them until Detach
// or destruction. Bitmaps are looked for in two modules, and point sizes are turned into logical
// heights for a device.
IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    // Detach runs first, so the object no longer holds the handle when GDI frees it, and a second
    // call returns FALSE.
    return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int nIndex) { return Attach(::GetStockObject(nIndex)); }

CBrush::CBrush(CBitmap* pBitmap) { CreatePatternBrush(pBitmap); }

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
    return pBitmap && Attach(::CreatePatternBrush(static_cast<HBITMAP>(pBitmap->m_hObject)));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCWSTR lpszFaceName, CDC* pDC) {
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = nPointSize;
    // The zeroed structure keeps its last character, so a long name is cut at 31 characters and
    // still terminated.
    if (lpszFaceName)
        std::wcsncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTW* lpLogFont, CDC* pDC) {
    if (!lpLogFont)
        return FALSE;
    HDC dc = pDC ? (pDC->m_hAttribDC ? pDC->m_hAttribDC : pDC->m_hDC) : ::GetDC(nullptr);
    LOGFONTW lf = *lpLogFont;
    // At 96 dpi a height of 120, or 12 points, gives 96 x 120 / 720 = 16, stored as -16 to mean
    // character height. abs accepts either sign.
    lf.lfHeight = -std::abs(MulDiv(::GetDeviceCaps(dc, LOGPIXELSY), lf.lfHeight, 720));
    if (!pDC)
        ::ReleaseDC(nullptr, dc);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(LPCWSTR lpszResourceName) {
    // The resource module first, then the program's own resources.
    HBITMAP bitmap = ::LoadBitmapW(AfxGetResourceHandle(), lpszResourceName);
    if (!bitmap)
        bitmap = ::LoadBitmapW(nullptr, lpszResourceName);
    return Attach(bitmap);
}

BOOL CBitmap::LoadMappedBitmap(UINT nIDBitmap, UINT nFlags, LPCOLORMAP lpColorMap, int nMapSize) {
    HBITMAP bitmap = ::CreateMappedBitmap(AfxGetResourceHandle(), nIDBitmap, nFlags, lpColorMap, nMapSize);
    if (!bitmap)
        bitmap = ::CreateMappedBitmap(nullptr, nIDBitmap, nFlags, lpColorMap, nMapSize);
    return Attach(bitmap);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
    // A fresh memory DC holds a monochrome bitmap, so pass a window or screen DC for colour.
    return pDC && Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}
