/*
 * Paints a button's picture and moves the caption's rectangle aside to make room for it. SetImage
 * only stores the list pointers and index, and repaints if the window exists; DrawContent measures
 * the picture through ImageSize and then draws from the list or, without one, from m_hIcon.
 */
#include "controls/CImageButton.h"

namespace {

// The size of an icon's colour bitmap; for a monochrome icon the mask holds
// the image above its mask, so it is half as high.
CSize IconSize(HICON icon) {
    // GetIconInfo creates both bitmaps for the caller, so each must be deleted whichever one
    // supplied the size.
    ICONINFO info{};
    if (!::GetIconInfo(icon, &info))
        return CSize(0, 0);
    BITMAP bitmap{};
    CSize size(0, 0);
    if (info.hbmColor && ::GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap))
        size = CSize(bitmap.bmWidth, bitmap.bmHeight);
    else if (info.hbmMask && ::GetObjectW(info.hbmMask, sizeof(bitmap), &bitmap))
        size = CSize(bitmap.bmWidth, bitmap.bmHeight / 2);
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    return size;
}

}  // namespace

void CImageButton::SetImage(CImageList* pImages, int image, CImageList* pDisabledImages) {
    m_pImages = pImages;
    m_image = image;
    m_pDisabledImages = pDisabledImages;
    if (m_hWnd)
        Invalidate();
}

CSize CImageButton::ImageSize() const {
    if (m_pImages) {
        int cx = 0, cy = 0;
        m_pImages->GetIconSize(&cx, &cy);
        return CSize(cx, cy);
    }
    return m_hIcon ? IconSize(m_hIcon) : CSize(0, 0);
}

void CImageButton::DrawContent(CDC* pDC, const CRect&, CRect& textRect, bool pressed, bool disabled, bool themed) {
    if (!m_pImages && !m_hIcon)
        return;
    const CSize size = ImageSize();
    const bool captioned = !m_caption.IsEmpty();
    // For a 16 by 16 image and a text rectangle at left 50, top 4, height 20, a captioned button
    // draws at (38, 6) and an uncaptioned one at (42, 6). The text then moves 12 pixels right to
    // 62, leaving 8 after the captioned image.
    CPoint at(textRect.left - size.cx / 2 - (captioned ? 4 : 0), textRect.top + (textRect.Height() - size.cy) / 2);
    textRect.OffsetRect(size.cx / 2 + 4, 0);
    if (pressed && !themed)
        at.Offset(1, 1);

    if (!m_pImages) {
        pDC->DrawState(at, size, m_hIcon, disabled ? DSS_DISABLED : DSS_NORMAL);
        return;
    }
    // A separate disabled list is drawn as it is; only the normal image needs the disabled effect.
    CImageList* list = disabled && m_pDisabledImages ? m_pDisabledImages : m_pImages;
    const UINT state = disabled && !m_pDisabledImages ? DSS_DISABLED : DSS_NORMAL;
    // ExtractIcon creates a new icon, which must be destroyed after drawing, unlike the owner's
    // m_hIcon.
    HICON icon = list->ExtractIcon(m_image);
    if (!icon)
        return;
    pDC->DrawState(at, size, icon, state);
    ::DestroyIcon(icon);
}
