// CImageChoiceProperty is an index into a list of images (the line and marker
// styles of the numeric data types); some indices can be hidden from the
// drop-down list while staying valid values.
#pragma once

#include <set>
#include <vector>

#include "controls/CProperty.h"
#include "platform/gdiplus/gdiplus.h"

class CImageChoiceProperty : public CProperty {
public:
    // Not owned: the data types' image caches keep them for the program's life.
    using Images = std::vector<Gdiplus::GpBitmap*>;

    // The selection is kept as given until SetSelection clamps it.
    CImageChoiceProperty(const CString& name, const CString& description, int selection, bool readOnly);

    void SetImages(const Images* images) { m_images = images; }
    const Images* GetImages() const { return m_images; }
    // Copies the set; these indices are left out of the drop-down list.
    void SetHiddenEntries(const std::set<int>& indices) { m_hidden = indices; }
    const std::set<int>& GetHiddenEntries() const { return m_hidden; }
    int GetSelection() const { return m_selection; }
    // Clamped to the images once they are set; notifies even when unchanged.
    void SetSelection(int index);

    // The image at the selection, centred vertically 2 pixels in, faded when
    // read-only; nothing when undefined or outside the images.
    void Draw(CDC* dc, const CRect& valueCell) override;
    bool IsInputChar(UINT ch) override;
    void OnInputChar(CPropertyCtrl* grid, CFont* font, CRect valueCell, UINT ch) override;
    void OnClick(CPropertyCtrl* grid, CFont* font, CRect valueCell, CPoint pointInCell) override;
    void CopyValueFrom(const CProperty& source) override;
    bool IsValueEqual(const CProperty& other) const override;
    CProperty* CreateCopy() const override;

private:
    bool HoldsIndex(int index) const {
        return m_images && index >= 0 && index < static_cast<int>(m_images->size());
    }
    void OpenList(CPropertyCtrl* grid, const CRect& valueCell, int current);

    int m_selection;
    const Images* m_images = nullptr;
    std::set<int> m_hidden;
};
