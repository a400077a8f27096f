/*
 * Fills a popup list with image indices and paints each row from the image its index selects. Show
 * sums the row heights, opens the window through the base class and only then adds the items,
 * because they need an existing list box. Measuring, drawing and storing all work on the item data
 * rather than the row position, which differs once images are hidden. A choice reaches the
 * property through StoreSelection unless ForgetProperty has cut the link.
 */
#include "controls/CImageChoiceDropDownList.h"

#include <algorithm>

#include "foundation/renderer/CGdiPlusBitmap.h"
#include "foundation/renderer/Color.h"
#include "foundation/renderer/GraphEx.h"
#include "foundation/renderer/ShadeFilters.h"

BEGIN_MESSAGE_MAP(CImageChoiceDropDownList, CChoiceDropDownList)
    ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

CImageChoiceDropDownList::CImageChoiceDropDownList(CImageChoiceProperty* property,
                                                   const CImageChoiceProperty::Images* images)
    : m_images(images), m_property(property) {}

CImageChoiceDropDownList::CImageChoiceDropDownList(CImageChoiceProperty* property,
                                                   const CImageChoiceProperty::Images* images,
                                                   const std::set<int>& hidden)
    : m_images(images), m_hidden(hidden), m_property(property) {}

// The index is unsigned, so item data of -1 becomes a huge number and fails the size test, giving
// null.
Gdiplus::GpBitmap* CImageChoiceDropDownList::ImageAt(ULONG_PTR index) const {
    return m_images && index < m_images->size() ? (*m_images)[index] : nullptr;
}

bool CImageChoiceDropDownList::Show(CPropertyCtrl* grid, CRect cellOnScreen, int current) {
    const int count = m_images ? static_cast<int>(m_images->size()) : 0;
    // With three images 20 pixels high and one of them hidden, the height is 2 + 20 + 20 = 42.
    int height = 2;  // the border
    for (int i = 0; i < count; ++i)
        if (!m_hidden.count(i))
            height += static_cast<int>(CGdiPlusBitmap((*m_images)[i]).GetHeight());
    // The grid hands the items' WM_MEASUREITEM on to this list while it is open.
    if (grid)
        grid->SetActivePopup(this);
    // If the window cannot be opened, the grid's popup pointer is cleared again so it does not
    // keep forwarding messages to this list.
    if (!ShowFor(grid, cellOnScreen, height, LBS_OWNERDRAWVARIABLE)) {
        if (grid)
            grid->SetActivePopup(nullptr);
        return false;
    }
    // Without LBS_HASSTRINGS an added item's value is its item data: the image index.
    for (int i = 0; i < count; ++i)
        if (!m_hidden.count(i))
            SendMessage(LB_ADDSTRING, 0, static_cast<LPARAM>(i));
    // Selects by image index, not row: with image 0 hidden, image 1 sits in row 0. The items must
    // already be in the list.
    SelectEntryWithData(current);
    return true;
}

void CImageChoiceDropDownList::StoreSelection(int itemData) {
    // Null after ForgetProperty; the choice is then dropped.
    if (m_property)
        m_property->SetSelection(itemData);
}

void CImageChoiceDropDownList::ForgetProperty() {
    m_property = nullptr;
}

void CImageChoiceDropDownList::MeasureItem(LPMEASUREITEMSTRUCT measureItem) {
    // Without an image the height already in the structure stands.
    if (Gdiplus::GpBitmap* image = ImageAt(measureItem->itemData))
        measureItem->itemHeight = CGdiPlusBitmap(image).GetHeight();
}

void CImageChoiceDropDownList::OnMeasureItem(int, LPMEASUREITEMSTRUCT measureItem) {
    MeasureItem(measureItem);
}

void CImageChoiceDropDownList::DrawItem(LPDRAWITEMSTRUCT drawItem) {
    // An empty list box asks for drawing with item -1, for which there is nothing to paint.
    if (static_cast<int>(drawItem->itemID) < 0)
        return;
    CDC* dc = CDC::FromHandle(drawItem->hDC);
    const CRect item(drawItem->rcItem);
    CRect local(0, 0, item.Width(), item.Height());
    // Drawn aside and copied at once, so the item never shows half done.
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap bitmap;
    // At least one pixel each way, because a zero size would yield a monochrome bitmap.
    bitmap.CreateCompatibleBitmap(dc, std::max(local.Width(), 1), std::max(local.Height(), 1));
    CBitmap* previousBitmap = memory.SelectObject(&bitmap);
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    memory.FillSolidRect(&local, window);
    if (Gdiplus::GpBitmap* image = ImageAt(drawItem->itemData)) {
        CGdiPlusBitmap(image).Draw(&memory, 2, 0);
        // Clears the last 4 pixels at the right, so a wide image still ends with a margin.
        memory.FillSolidRect(local.right - 4, 0, 4, local.Height(), window);
    }
    // The tint comes after the image and background are drawn, since the filter works on the
    // pixels already in the bitmap.
    if (drawItem->itemState & (ODS_SELECTED | ODS_HOTLIGHT)) {
        common::renderer::Shade50Filter tint(common::renderer::Color::FromColorRef(::GetSysColor(COLOR_HIGHLIGHT)));
        CRect tinted = local;
        GraphEx_ApplyPixelFilter(&memory, &tinted, &tint, RGB(255, 255, 255));
    }
    dc->BitBlt(item.left, item.top, item.Width(), item.Height(), &memory, 0, 0, SRCCOPY);
    // The bitmap is taken out of the memory context before its destructor runs, as GDI does not
    // delete a selected bitmap.
    memory.SelectObject(previousBitmap);
}
