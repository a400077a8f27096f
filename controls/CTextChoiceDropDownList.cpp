/*
 * Shows the texts of a provider as owner-drawn lines and hands the chosen index back to the
 * choice. Show opens the window, sets font and line height, then fills it, giving each line its
 * index as item data; storing and the bold default both work by that data.
 */
#include "controls/CTextChoiceDropDownList.h"

#include "foundation/renderer/GraphEx.h"

CTextChoiceDropDownList::CTextChoiceDropDownList(IChoiceProperty* choice, ITextProvider* texts, int defaultIndex)
    : m_choice(choice), m_texts(texts), m_defaultIndex(defaultIndex) {}

bool CTextChoiceDropDownList::Show(CPropertyCtrl* grid, CRect cellOnScreen, int current) {
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    const int itemHeight = metrics.tmHeight + metrics.tmExternalLeading;
    const int count = m_texts->GetCount();
    // Five entries of 15 pixels need 5 * 15 + 2 = 77.
    const int height = count * itemHeight + 2;  // + the border
    if (!ShowFor(grid, cellOnScreen, height, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS))
        return false;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GraphEx_GetUIFont()->m_hObject), FALSE);
    // Index 0 sets the height of all lines in a fixed owner-drawn list.
    SetItemHeight(0, static_cast<UINT>(itemHeight));
    SetWindowPos(nullptr, 0, 0, cellOnScreen.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (int i = 0; i < count; ++i)
        SetItemData(AddString(m_texts->GetEntryText(i)), static_cast<DWORD_PTR>(i));
    SelectEntryWithData(current);
    return true;
}

void CTextChoiceDropDownList::StoreSelection(int itemData) {
    m_choice->SetSelection(itemData);
}

// Drawing still works afterwards, as it reads the list's own strings, but StoreSelection must not
// run any more.
void CTextChoiceDropDownList::ForgetProperty() {
    m_choice = nullptr;
    m_texts = nullptr;
}

void CTextChoiceDropDownList::DrawItem(LPDRAWITEMSTRUCT drawItem) {
    // An empty list box can ask for its focus to be drawn with item -1.
    if (static_cast<int>(drawItem->itemID) < 0)
        return;
    CDC* dc = CDC::FromHandle(drawItem->hDC);
    const bool selected = (drawItem->itemState & ODS_SELECTED) != 0;
    CRect item(drawItem->rcItem);
    dc->FillSolidRect(&item, ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    CString text;
    GetText(static_cast<int>(drawItem->itemID), text);
    const bool isDefault = static_cast<int>(drawItem->itemData) == m_defaultIndex;
    CFont* previousFont = dc->SelectObject(isDefault ? GraphEx_GetBoldFont() : GraphEx_GetUIFont());
    const COLORREF previousColor = dc->SetTextColor(::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    item.left += 2;
    dc->DrawText(text, &item, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The context is the list's, so it goes back as it came.
    dc->SetBkMode(previousMode);
    dc->SetTextColor(previousColor);
    dc->SelectObject(previousFont);
}
