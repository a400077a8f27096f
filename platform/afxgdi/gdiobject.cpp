// The class library's drawing objects and their maps of handles.
#include "platform/afxgdi/dc.h"
#include "platform/afxgdi/internal/maps.h"

#include <cstdlib>
#include <cwchar>

namespace platform::afxgdi {

namespace {

// Picks the class from the handle's type, so a caller that casts FromHandle's result to CPen or
// CFont has an object of that class. The handle itself is filled in afterwards by Lookup's bind
// step.
CGdiObject* MakeTemporary(HGDIOBJ handle) {
    switch (::GetObjectType(handle)) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return new CPen;
    case OBJ_BRUSH: return new CBrush;
    case OBJ_FONT: return new CFont;
    case OBJ_BITMAP: return new CBitmap;
    case OBJ_REGION: return new CRgn;
    default: return new CGdiObject;
    }
}

}  // namespace

HandleMaps<HGDIOBJ, CGdiObject>& GdiObjects() {
    // The release step clears m_hObject before a temporary is deleted; otherwise ~CGdiObject would
    // destroy a handle the temporary does not own.
    static HandleMaps<HGDIOBJ, CGdiObject> maps(&MakeTemporary, [](CGdiObject& o) { o.m_hObject = nullptr; });
    return maps;
}

}  // namespace platform::afxgdi

using platform::afxgdi::GdiObjects;

CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) {
    if (!hObject)
        return nullptr;
    // The bind step sets the handle directly: Attach would register the temporary as the handle's
    // permanent owner.
    return GdiObjects().Lookup(hObject, [](CGdiObject& o, HGDIOBJ h) { o.m_hObject = h; });
}

// Pointers to temporaries that FromHandle returned on this thread dangle after this call;
// permanent objects stay.
void CGdiObject::DeleteTempMap() {
    GdiObjects().DeleteTemporaries();
    CDC::DeleteTempMap();
}

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    if (!hObject)
        return FALSE;
    // Frees the object held so far. A null handle has already returned, so a failed creation
    // leaves the old object in place.
    DeleteObject();
    m_hObject = hObject;
    GdiObjects().SetPermanent(hObject, this);
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ handle = m_hObject;
    if (handle)
        GdiObjects().RemovePermanent(handle, this);
    m_hObject = nullptr;
    return handle;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    // Detach runs first, so the map entry and m_hObject are gone before the handle dies and its
    // value can be used again.
    return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int nIndex) { return Attach(::GetStockObject(nIndex)); }

CBrush::CBrush(CBitmap* pBitmap) { CreatePatternBrush(pBitmap); }

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
    return pBitmap && Attach(::CreatePatternBrush(static_cast<HBITMAP>(pBitmap->m_hObject)));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCWSTR lpszFaceName, CDC* pDC) {
    // Zeroed, so a face name cut to LF_FACESIZE - 1 characters still ends in a null.
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = nPointSize;
    if (lpszFaceName)
        std::wcsncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTW* lpLogFont, CDC* pDC) {
    if (!lpLogFont)
        return FALSE;
    HDC dc = pDC ? (pDC->m_hAttribDC ? pDC->m_hAttribDC : pDC->m_hDC) : ::GetDC(nullptr);
    LOGFONTW lf = *lpLogFont;
    // lfHeight arrives in tenths of a point, 720 to the inch: 90 at 96 dots per inch gives 96 * 90
    // / 720 = 12, stored as -12. The negative sign asks for character height, not cell height.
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
    return pDC && Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}
