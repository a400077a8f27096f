/*
 * Loads a button strip, runs its pixels through a filter in a memory DC, then cuts the result into
 * a masked image list.
 */
#include "toolboxes/DisabledButtonImages.h"

#include "foundation/renderer/DisabledBtnFilter.h"
#include "foundation/renderer/GraphEx.h"

bool MakeDisabledButtonImages(CImageList& images, UINT bitmapId, int imageSize, int imageCount, UINT colorFlags,
                              COLORREF key) {
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId))
        return false;
    {
        CClientDC screen(nullptr);
        CDC memory;
        if (!memory.CreateCompatibleDC(&screen))
            return false;
        CBitmap* old = memory.SelectObject(&bitmap);
        CRect all(0, 0, imageSize * imageCount, imageSize);
        common::renderer::DisabledBtnFilter filter(key, ::GetSysColor(COLOR_BTNFACE));
        GraphEx_ApplyPixelFilter(&memory, &all, &filter, RGB(255, 255, 255));
        // The image list cannot take a bitmap that is still selected into a DC, so it is
        // deselected before Add below.
        memory.SelectObject(old);
    }
    if (!images.Create(imageSize, imageSize, colorFlags | ILC_MASK, imageCount, 0))
        return false;
    return images.Add(&bitmap, key) >= 0;
}
