/*
 * Holds a chosen image index, paints that image in the grid cell and opens a drop-down list to
 * change it. Typing and clicking both end in OpenList, and the list reports the choice back
 * through SetSelection. The image list is only pointed to, so an index may lie outside it or have
 * no list at all; drawing checks this before using the index.
 */
#include "controls/CImageChoiceProperty.h"

#include <algorithm>

#include "controls/CImageChoiceDropDownList.h"
#include "controls/ChoiceDrawing.h"
#include "foundation/renderer/CGdiPlusBitmap.h"
#include "foundation/renderer/GraphEx.h"

CImageChoiceProperty::CImageChoiceProperty(const CString& name, const CString& description, int selection,
                                           bool readOnly)
    : CProperty(name, description, readOnly), m_selection(selection) {}

void CImageChoiceProperty::SetSelection(int index) {
    const int old = m_selection;
    // With 5 images, 9 becomes 4 and -1 becomes 0. For an empty list the inner max keeps the upper
    // bound at 0, as clamp needs bounds in order; the resulting 0 is then rejected by HoldsIndex.
    if (m_images)
        index = std::clamp(index, 0, std::max(0, static_cast<int>(m_images->size()) - 1));
    m_selection = index;
    SetValueDefined(true);
    NotifyChange(&old);
}

void CImageChoiceProperty::Draw(CDC* dc, const CRect& valueCell) {
    // The button is drawn even when there is no value or image to show.
    const CRect rest = DrawChoiceButton(dc, valueCell, IsReadOnly());
    if (!IsValueDefined() || !HoldsIndex(m_selection))
        return;
    CGdiPlusBitmap image((*m_images)[m_selection]);
    // A read-only image fades as far as the button shadow is from black.
    const float opacity =
        IsReadOnly() ? 1.0f - static_cast<float>(GraphEx_GetLuminance(::GetSysColor(COLOR_BTNSHADOW))) / 255.0f : 1.0f;
    // Saving and restoring the context confines the clipping to this image, so later drawing in
    // the grid is unaffected.
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&rest);
    image.Draw(dc, valueCell.left + 2,
               valueCell.top + (valueCell.Height() - static_cast<int>(image.GetHeight())) / 2, -1, -1, opacity);
    dc->RestoreDC(saved);
}

bool CImageChoiceProperty::IsInputChar(UINT) {
    return true;
}

void CImageChoiceProperty::OnInputChar(CPropertyCtrl* grid, CFont*, CRect valueCell, UINT) {
    // Typing opens the list with the present selection marked, whereas a click passes -1.
    OpenList(grid, valueCell, IsValueDefined() ? m_selection : -1);
}

void CImageChoiceProperty::OnClick(CPropertyCtrl* grid, CFont*, CRect valueCell, CPoint) {
    OpenList(grid, valueCell, -1);
}

void CImageChoiceProperty::OpenList(CPropertyCtrl* grid, const CRect& valueCell, int current) {
    CRect onScreen = valueCell;
    grid->ClientToScreen(&onScreen);
    (new CImageChoiceDropDownList(this, m_images, m_hidden))->TrackPopup(grid, onScreen, current);
}

void CImageChoiceProperty::CopyValueFrom(const CProperty& source) {
    const int old = m_selection;
    // Taken over without clamping to this property's images. The cast requires the source to be an
    // image choice as well, as in IsValueEqual.
    m_selection = static_cast<const CImageChoiceProperty&>(source).m_selection;
    NotifyChange(&old);
}

bool CImageChoiceProperty::IsValueEqual(const CProperty& other) const {
    return m_selection == static_cast<const CImageChoiceProperty&>(other).m_selection;
}

CProperty* CImageChoiceProperty::CreateCopy() const {
    // The copy has no name or description and is writable. It shares the image list but gets its
    // own set of hidden indices.
    auto* copy = new CImageChoiceProperty(L"", L"", m_selection, false);
    copy->m_images = m_images;
    copy->m_hidden = m_hidden;
    return copy;
}
