/*
 * Draws the arrow end of the button and narrows the caption's rectangle to the space left of it.
 * The arrow gets a square as wide as the item is high: an item 100 wide and 24 high, starting at
 * 0, leaves the caption 2 to 76.
 */
#include "controls/CDropDownButton.h"

#include "foundation/renderer/GraphEx.h"

namespace {

constexpr int kArrowInset = 6;        // pixels between the square's edges and the etched line
constexpr wchar_t kMarlettDown = L'6';  // the down arrow of the "Marlett" symbol font

}  // namespace

void CDropDownButton::DrawContent(CDC* pDC, const CRect& itemRect, CRect& textRect, bool, bool disabled, bool) {
    const int side = itemRect.Height();
    textRect.left = itemRect.left + 2;
    textRect.right = itemRect.right - side;

    const CRect square(itemRect.right - side, itemRect.top, itemRect.right, itemRect.bottom);
    CRect line(square.left, square.top + kArrowInset, square.right - kArrowInset, square.bottom - kArrowInset);
    pDC->DrawEdge(&line, EDGE_ETCHED, BF_LEFT);

    LOGFONTW logFont = GraphEx_GetUILogFont();
    // A quarter larger whatever the sign: -12 becomes -15.
    logFont.lfHeight += logFont.lfHeight / 4;
    logFont.lfWidth = 0;
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    wcscpy(logFont.lfFaceName, L"Marlett");
    CFont marlett;
    marlett.CreateFontIndirect(&logFont);
    CFont* previous = pDC->SelectObject(&marlett);
    pDC->SetTextColor(::GetSysColor(disabled ? COLOR_BTNSHADOW : COLOR_BTNTEXT));
    pDC->SetBkMode(TRANSPARENT);
    // Insetting only the left side moves the centred arrow 3 pixels right, away from the line.
    CRect arrow(square.left + kArrowInset, square.top, square.right, square.bottom);
    pDC->DrawText(&kMarlettDown, 1, &arrow, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    // The old font goes back before marlett is destroyed.
    pDC->SelectObject(previous);
}
