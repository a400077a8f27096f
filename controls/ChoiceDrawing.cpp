#include "controls/ChoiceDrawing.h"

#include "controls/PropertyEditing.h"

CRect DrawChoiceButton(CDC* dc, const CRect& valueCell, bool readOnly) {
    const int h = valueCell.Height();
    CRect square(valueCell.right - h, valueCell.top, valueCell.right, valueCell.bottom);
    square.DeflateRect(2, 2);
    dc->FillSolidRect(square, ::GetSysColor(COLOR_BTNFACE));
    // The arrow a quarter larger than the grid's text.
    CFont marlett;
    marlett.CreatePointFont(MulDiv((h - 2) * 10 * 5 / 4, 72, dc->GetDeviceCaps(LOGPIXELSY)), L"Marlett", dc);
    CFont* gridFont = dc->SelectObject(&marlett);
    const COLORREF textColor = dc->SetTextColor(::GetSysColor(readOnly ? COLOR_BTNSHADOW : COLOR_BTNTEXT));
    const int mode = dc->SetBkMode(TRANSPARENT);
    dc->DrawText(CString(L"6"), square, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc->SetBkMode(mode);
    dc->SetTextColor(textColor);
    dc->SelectObject(gridFont);
    return CRect(valueCell.left, valueCell.top, valueCell.right - h, valueCell.bottom);
}
