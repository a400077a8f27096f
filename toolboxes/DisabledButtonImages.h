// The greyed look of a tool box's button images, made from the same strip.
#pragma once

#include "platform/afxwin/afxwin.h"

// Creates images from the bitmap strip bitmapId (imageCount square images of
// imageSize pixels) with every image pixel through the disabled-button
// filter; the key colour around them is kept, so that it stays transparent.
// colorFlags is the image list's colour depth (ILC_COLOR24, ILC_COLOR32).
bool MakeDisabledButtonImages(CImageList& images, UINT bitmapId, int imageSize, int imageCount, UINT colorFlags,
                              COLORREF key);
