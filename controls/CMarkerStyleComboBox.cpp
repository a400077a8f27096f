/*
 * Fills a drop-down list with marker shapes and paints each entry as a picture. Creation fetches
 * the shared images and stores the offered style numbers as item data; painting and selection then
 * work from that number, not from the list position, since the offered numbers have gaps. One
 * height, taken from the interface font, serves both the rows and the images.
 */
#include "controls/CMarkerStyleComboBox.h"

#include "foundation/gui/MarkerImageFactory.h"
#include "foundation/renderer/CGdiPlusBitmap.h"
#include "foundation/renderer/GraphEx.h"

namespace {

// The marker shapes offered, in list order; 0 is "Default" and 11 "No marker".
constexpr int kOfferedStyles[] = {1, 2, 3, 4, 5, 7, 8, 10};

}  // namespace

CMarkerStyleComboBox::CMarkerStyleComboBox() = default;

CMarkerStyleComboBox::~CMarkerStyleComboBox() = default;

int CMarkerStyleComboBox::EntryHeight() {
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    return metrics.tmHeight + metrics.tmExternalLeading;
}

BOOL CMarkerStyleComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!CComboBox::Create(style | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, rect, parent, id))
        return FALSE;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GraphEx_GetUIFont()->m_hObject), TRUE);
    if (MarkerImageFactory factory = GetMarkerImageFactory())
        m_images = factory(EntryHeight(), RGB(0, 0, 0), RGB(255, 255, 255));
    for (int offered : kOfferedStyles) {
        // The text stays empty because DrawItem paints from the item data set below.
        const int entry = AddString(L"");
        if (entry >= 0)
            SetItemData(entry, static_cast<DWORD_PTR>(offered));
    }
    return TRUE;
}

void CMarkerStyleComboBox::SelectStyle(int style) {
    // Style 7 is found at entry 5, as style 6 is left out of the list.
    for (int entry = 0; entry < GetCount(); ++entry) {
        if (GetItemData(entry) == static_cast<DWORD_PTR>(style)) {
            SetCurSel(entry);
            return;
        }
    }
}

// Windows asks for the fixed row height while the window is being created, before Create sets the
// font, so the answer comes straight from the interface font.
void CMarkerStyleComboBox::MeasureItem(LPMEASUREITEMSTRUCT measureItem) {
    measureItem->itemHeight = static_cast<UINT>(EntryHeight());
}

void CMarkerStyleComboBox::DrawItem(LPDRAWITEMSTRUCT drawItem) {
    // itemID is unsigned and holds -1 when there is no entry to draw, hence the cast.
    if (static_cast<int>(drawItem->itemID) < 0 || static_cast<int>(drawItem->itemID) >= GetCount())
        return;
    CDC* dc = CDC::FromHandle(drawItem->hDC);
    const CRect entry(drawItem->rcItem);
    dc->FillSolidRect(entry, ::GetSysColor(COLOR_WINDOW));

    const DWORD_PTR style = drawItem->itemData;
    if (m_images && style < m_images->size() && (*m_images)[style])
        CGdiPlusBitmap((*m_images)[style]).Draw(dc, entry.left, entry.top);

    const auto uiState = static_cast<DWORD>(SendMessage(WM_QUERYUISTATE));
    if ((drawItem->itemState & ODS_FOCUS) && !(uiState & UISF_HIDEFOCUS)) {
        const COLORREF background = dc->SetBkColor(::GetSysColor(COLOR_WINDOW));
        const COLORREF text = dc->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
        dc->DrawFocusRect(entry);
        dc->SetBkColor(background);
        dc->SetTextColor(text);
    }
}
