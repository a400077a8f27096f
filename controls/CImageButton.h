// CImageButton is an owner-drawn button that shows an icon or an image-list
// image left of its caption (centred when it has none), greyed when the
// button is disabled.
#pragma once

#include "controls/COwnerDrawnButton.h"

class CImageButton : public COwnerDrawnButton {
public:
    CImageButton() = default;

    // The lists belong to the owner and must outlive the button;
    // pDisabledImages may be null (the normal image is then embossed).
    void SetImage(CImageList* pImages, int image, CImageList* pDisabledImages);

    // Set by the owner, who keeps it; an image list takes precedence.
    HICON m_hIcon = nullptr;

protected:
    void DrawContent(CDC* pDC, const CRect& itemRect, CRect& textRect, bool pressed, bool disabled,
                     bool themed) override;

private:
    CSize ImageSize() const;

    CImageList* m_pImages = nullptr;
    CImageList* m_pDisabledImages = nullptr;
    int m_image = -1;
};
