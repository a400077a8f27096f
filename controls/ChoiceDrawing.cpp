/*
 * Draws the two parts of a choice cell and opens its list. DrawChoiceButton runs first, as the
 * rectangle it returns is the one DrawChoiceText fills, and both put the device context back as
 * they found it.
 */
#include "controls/ChoiceDrawing.h"

#include "controls/CTextChoiceDropDownList.h"
#include "foundation/renderer/GraphEx.h"

namespace {

COLORREF ButtonTextColor(bool readOnly) {
    return ::GetSysColor(readOnly ? COLOR_BTNSHADOW : COLOR_BTNTEXT);
}

}  // namespace

CRect DrawChoiceButton(CDC* dc, const CRect& valueCell, bool readOnly) {
    const int h = valueCell.Height();
    // A cell 18 high that ends at 200 gives a square from 182 to 200, drawn from 184 to 198.
    CRect square(valueCell.right - h, valueCell.top, valueCell.right, valueCell.bottom);
    square.DeflateRect(2, 2);
    dc->FillSolidRect(square, ::GetSysColor(COLOR_BTNFACE));
    // The arrow a quarter larger than the grid's text.
    CFont marlett;
    // The size is in tenths of a point: at h = 18 and 96 dpi, 16 * 10 * 5 / 4 = 200 becomes 150,
    // which is 15 points or 20 pixels.
    marlett.CreatePointFont(MulDiv((h - 2) * 10 * 5 / 4, 72, dc->GetDeviceCaps(LOGPIXELSY)), L"Marlett", dc);
    CFont* gridFont = dc->SelectObject(&marlett);
    const COLORREF textColor = dc->SetTextColor(ButtonTextColor(readOnly));
    const int mode = dc->SetBkMode(TRANSPARENT);
    dc->DrawText(CString(L"6"), square, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc->SetBkMode(mode);
    dc->SetTextColor(textColor);
    // The font must be deselected before marlett is destroyed on return.
    dc->SelectObject(gridFont);
    return CRect(valueCell.left, valueCell.top, valueCell.right - h, valueCell.bottom);
}

void DrawChoiceText(CDC* dc, const CRect& rest, const CString& text, bool bold, bool readOnly) {
    // RestoreDC undoes the clipping, font, colour and mode together.
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&rest);
    dc->SelectObject(bold ? GraphEx_GetBoldFont() : GraphEx_GetUIFont());
    dc->SetTextColor(ButtonTextColor(readOnly));
    dc->SetBkMode(TRANSPARENT);
    CRect textRect = rest;
    textRect.left += 4;
    dc->DrawText(text, &textRect, DT_VCENTER | DT_NOPREFIX);
    dc->RestoreDC(saved);
}

void OpenTextChoiceList(CPropertyCtrl* grid, const CRect& valueCell, IChoiceProperty* choice, ITextProvider* texts,
                        int defaultIndex, int current) {
    CRect onScreen = valueCell;
    grid->ClientToScreen(&onScreen);
    (new CTextChoiceDropDownList(choice, texts, defaultIndex))->TrackPopup(grid, onScreen, current);
}
