// Pens.
#include "platform/gdi/internal/objects.h"
#include "platform/gdi/pen.h"
#include "platform/win32/errors.h"

using namespace platform::gdi;

// Bits outside PS_STYLE_MASK are dropped. PS_USERSTYLE and PS_ALTERNATE lie above PS_INSIDEFRAME
// and are refused here; ExtCreatePen takes them.
HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
    auto pen = std::make_shared<Pen>();
    UINT kind = static_cast<UINT>(iStyle) & PS_STYLE_MASK;
    if (kind > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A negative width becomes 0, which stays cosmetic just as width 1 does.
    pen->width = std::max(cWidth, 0);
    // Wider pens are geometric, solid, with round caps and joins.
    if (pen->width > 1 && kind != PS_NULL && kind != PS_INSIDEFRAME)
        kind = PS_SOLID;
    // PS_DASH with width 5 ends as PS_SOLID and PS_GEOMETRIC; with width 1 it stays a cosmetic
    // dash.
    pen->style = kind | (pen->width > 1 ? PS_GEOMETRIC : PS_COSMETIC);
    pen->colour = color & 0x00FFFFFF;
    return static_cast<HPEN>(Register(pen));
}

HPEN CreatePenIndirect(const LOGPEN* plpen) {
    if (!plpen)
        return nullptr;
    return CreatePen(static_cast<int>(plpen->lopnStyle), plpen->lopnWidth.x, plpen->lopnColor);
}

HPEN ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle, const DWORD* pstyle) {
    const UINT kind = iPenStyle & PS_STYLE_MASK;
    const bool geometric = (iPenStyle & PS_TYPE_MASK) == PS_GEOMETRIC;
    bool valid = plbrush && (plbrush->lbStyle == BS_SOLID || plbrush->lbStyle == BS_NULL);
    // A cosmetic pen must be exactly one wide; a geometric one takes any width.
    valid = valid && (geometric || cWidth == 1);
    if (kind == PS_USERSTYLE)
        valid = valid && pstyle && cStyle >= 1 && cStyle <= 16;
    else
        valid = valid && cStyle == 0;
    if (!valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto pen = std::make_shared<Pen>();
    pen->extended = true;
    // A null brush replaces only the line style, keeping the type, cap and join bits;
    // StrokePolyline then returns early on PS_NULL.
    pen->style = plbrush->lbStyle == BS_NULL ? ((iPenStyle & ~PS_STYLE_MASK) | PS_NULL) : iPenStyle;
    // Capping before the cast keeps a huge DWORD from turning into a negative width.
    pen->width = static_cast<int>(std::min<DWORD>(cWidth, 0x7FFF));
    pen->colour = plbrush->lbColor & 0x00FFFFFF;
    if (kind == PS_USERSTYLE)
        pen->userStyle.assign(pstyle, pstyle + cStyle);
    return static_cast<HPEN>(Register(pen));
}
