// The drawing members of CDC, on the painting layer.
#include "platform/afxwin/dc.h"

#include <algorithm>

// The overload's type makes the cast right, since a context gives back the previous object of the
// kind put in. A null pPen passes a null handle, which selects nothing.
CPen* CDC::SelectObject(CPen* pPen) {
    return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pPen ? pPen->m_hObject : nullptr)));
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, pBrush ? pBrush->m_hObject : nullptr)));
}

CFont* CDC::SelectObject(CFont* pFont) {
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, pFont ? pFont->m_hObject : nullptr)));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, pBitmap ? pBitmap->m_hObject : nullptr)));
}

// Returns the base class, as the index alone decides whether a pen, brush or font comes back. With
// an index that has no stock object the context is left as it was.
CGdiObject* CDC::SelectStockObject(int nIndex) {
    HGDIOBJ stock = ::GetStockObject(nIndex);
    return stock ? CGdiObject::FromHandle(::SelectObject(m_hDC, stock)) : nullptr;
}

CBrush* CDC::GetCurrentBrush() const {
    return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}

CFont* CDC::GetCurrentFont() const {
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}

CBitmap* CDC::GetCurrentBitmap() const {
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

CBrush* CDC::GetHalftoneBrush() {
    static CBrush* brush = [] {
        // Every other pixel set, alternating from row to row.
        WORD rows[8];
        // Even rows get 0x5555 and odd rows 0x5555 << 1 = 0xAAAA, which makes a checkerboard.
        // Monochrome bitmap rows are padded to a WORD, hence one WORD for each row of 8 pixels.
        for (int i = 0; i < 8; ++i)
            rows[i] = static_cast<WORD>(0x5555u << (i & 1));
        CBitmap pattern;
        pattern.CreateBitmap(8, 8, 1, 1, rows);
        auto* halftone = new CBrush;  // kept for the program's life
        halftone->CreatePatternBrush(&pattern);
        return halftone;
    }();
    return brush;
}

namespace {

// The frame of width size (x and y) inside a rectangle; empty without one.
HRGN FrameRegion(LPCRECT rect, SIZE size) {
    // The caller deletes the region. One is returned even in the empty cases, so DrawDragRect can
    // combine and delete without a test.
    HRGN frame = ::CreateRectRgn(0, 0, 0, 0);
    if (!rect || (size.cx <= 0 && size.cy <= 0) || ::IsRectEmpty(rect))
        return frame;
    RECT inside = *rect;
    ::InflateRect(&inside, -std::max<LONG>(size.cx, 0), -std::max<LONG>(size.cy, 0));
    HRGN outer = ::CreateRectRgnIndirect(rect);
    HRGN inner = ::CreateRectRgn(0, 0, 0, 0);
    // A frame as thick as the rectangle leaves no inside. For 0,0,10,10 and a size of 2 the hole
    // is 2,2,8,8; with 6 it would be 6,6,4,4, so inner stays empty and the frame is the whole
    // rectangle.
    if (inside.right > inside.left && inside.bottom > inside.top)
        ::SetRectRgn(inner, inside.left, inside.top, inside.right, inside.bottom);
    ::CombineRgn(frame, outer, inner, RGN_DIFF);
    ::DeleteObject(outer);
    ::DeleteObject(inner);
    return frame;
}

// Inverts a region with a brush's pattern (PATINVERT), within the context's clip.
void InvertRegion(HDC dc, HRGN region, HBRUSH brush) {
    RECT box{};
    if (::GetRgnBox(region, &box) == NULLREGION)
        return;
    // Clip, brush and both colours change below; restoring this level puts them all back.
    const int saved = ::SaveDC(dc);
    ::ExtSelectClipRgn(dc, region, RGN_AND);
    ::SelectObject(dc, brush);
    // A two-colour pattern inverts with black and white, whatever colours the context has.
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::SetBkColor(dc, RGB(255, 255, 255));
    ::PatBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, PATINVERT);
    ::RestoreDC(dc, saved);
}

}  // namespace

void CDC::DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush* pBrush,
                       CBrush* pBrushLast) {
    HBRUSH brush = static_cast<HBRUSH>((pBrush ? pBrush : GetHalftoneBrush())->m_hObject);
    HBRUSH last = static_cast<HBRUSH>((pBrushLast ? pBrushLast : GetHalftoneBrush())->m_hObject);
    HRGN now = FrameRegion(lpRect, size);
    HRGN before = FrameRegion(lpRectLast, sizeLast);
    // Handles are compared, so a null brush and the halftone brush passed explicitly count as the
    // same. An unchanged frame then gives an empty region and draws nothing.
    if (brush == last) {
        // Inverting twice gives back what was there: what both frames share stays.
        ::CombineRgn(now, now, before, RGN_XOR);
        InvertRegion(m_hDC, now, brush);
    } else {
        // Patterns that differ do not cancel each other, so the old frame is inverted whole with
        // its own brush before the new one is drawn.
        InvertRegion(m_hDC, before, last);
        InvertRegion(m_hDC, now, brush);
    }
    ::DeleteObject(now);
    ::DeleteObject(before);
}

CPoint CDC::SetBrushOrg(int x, int y) {
    POINT old{};
    ::SetBrushOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::MoveTo(int x, int y) {
    POINT old{};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

// Opaque text output with no text paints just the rectangle, so no brush has to be made or
// selected.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
    ::SetBkColor(m_hDC, clr);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
               clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    // Top and left leave the far corners to the bottom-right colour.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    // The negative width runs back from the far edge: with x 0 and cx 10 it spans 10 to 9, the
    // last column. The next line does the same for the last row.
    FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
    FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

CSize CDC::GetTextExtent(LPCWSTR lpszString, int nCount) const {
    SIZE size{};
    ::GetTextExtentPoint32W(m_hDC, lpszString, nCount, &size);
    return CSize(size);
}
