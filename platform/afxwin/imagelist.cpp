// The image list class.
#include "platform/afxwin/imagelist.h"

#include <utility>

#include "platform/afxwin/dc.h"
#include "platform/afxwin/winthread.h"

IMPLEMENT_DYNCREATE(CImageList, CObject)

CImageList::~CImageList() { DeleteImageList(); }

// Attach refuses a null handle, so when ImageList_Create fails the list held before survives and
// the result is FALSE.
BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

// The image height is the bitmap's own height and cx cuts its width: a bitmap 64 wide and 16 high
// with cx 16 gives four 16 by 16 images. The image list copies the pixels, so the loaded bitmap is
// deleted whether or not adding worked.
BOOL CImageList::Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask) {
    HBITMAP bitmap = ::LoadBitmapW(AfxGetInstanceHandle(), lpszBitmapID);
    if (!bitmap)
        return FALSE;
    BITMAP bm{};
    ::GetObjectW(bitmap, sizeof(bm), &bm);
    const UINT flags = ILC_COLOR32 | (crMask != CLR_NONE ? ILC_MASK : 0);
    BOOL made = Attach(ImageList_Create(cx, bm.bmHeight, flags, 1, nGrow));
    // Both add functions return the index of the first new image or -1. Index 0 is therefore a
    // success, which is why the test is >= 0.
    if (made)
        made = (crMask != CLR_NONE ? ImageList_AddMasked(m_hImageList, bitmap, crMask)
                                   : ImageList_Add(m_hImageList, bitmap, nullptr)) >= 0;
    ::DeleteObject(bitmap);
    return made;
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
    return Create(MAKEINTRESOURCEW(nBitmapID), cx, nGrow, crMask);
}

BOOL CImageList::Attach(HIMAGELIST hImageList) {
    // The null check comes before DeleteImageList, so a failed creation never costs the caller the
    // old list.
    if (!hImageList)
        return FALSE;
    DeleteImageList();
    m_hImageList = hImageList;
    return TRUE;
}

// Ownership passes to the caller, and the destructor then has nothing to destroy.
HIMAGELIST CImageList::Detach() { return std::exchange(m_hImageList, nullptr); }

// FALSE also means that there was no list. Detach empties the member before the handle is
// destroyed, so no stale handle stays behind.
BOOL CImageList::DeleteImageList() {
    if (!m_hImageList)
        return FALSE;
    return ImageList_Destroy(Detach());
}

// A null CBitmap is passed on as a null handle; for the mask this means that none is given.
int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) {
    return ImageList_Add(m_hImageList, pbmImage ? static_cast<HBITMAP>(*pbmImage) : nullptr,
                         pbmMask ? static_cast<HBITMAP>(*pbmMask) : nullptr);
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
    return ImageList_AddMasked(m_hImageList, pbmImage ? static_cast<HBITMAP>(*pbmImage) : nullptr, crMask);
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask) {
    return ImageList_Replace(m_hImageList, nImage, pbmImage ? static_cast<HBITMAP>(*pbmImage) : nullptr,
                             pbmMask ? static_cast<HBITMAP>(*pbmMask) : nullptr);
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
    // A null device context gives FALSE without drawing.
    return pDC && ImageList_Draw(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, nStyle);
}

BOOL CImageList::DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle) {
    return pDC && ImageList_DrawEx(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, sz.cx, sz.cy, clrBk, clrFg, nStyle);
}
