// CImageChoiceDropDownList is the drop-down list of an image choice: one item
// per image that is not hidden, each as tall as its image, the item data
// keeping the image's index.
#pragma once

#include <set>

#include "controls/CChoiceDropDownList.h"
#include "controls/CImageChoiceProperty.h"

class CImageChoiceDropDownList : public CChoiceDropDownList {
public:
    CImageChoiceDropDownList(CImageChoiceProperty* property, const CImageChoiceProperty::Images* images);
    CImageChoiceDropDownList(CImageChoiceProperty* property, const CImageChoiceProperty::Images* images,
                             const std::set<int>& hidden);

protected:
    bool Show(CPropertyCtrl* grid, CRect cellOnScreen, int current) override;
    void StoreSelection(int itemData) override;
    void ForgetProperty() override;
    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    // The height of the item's image.
    void MeasureItem(LPMEASUREITEMSTRUCT measureItem) override;

    // The grid hands its WM_MEASUREITEM on to its open popup.
    afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT measureItem);
    DECLARE_MESSAGE_MAP()

private:
    // Null outside the images.
    Gdiplus::GpBitmap* ImageAt(ULONG_PTR index) const;

    const CImageChoiceProperty::Images* m_images;  // not owned
    std::set<int> m_hidden;
    CImageChoiceProperty* m_property;
};
