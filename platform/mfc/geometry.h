// CPoint, CSize and CRect: the class library's geometry on POINT, SIZE and
// RECT, with their layout (a CRect can be passed wherever a RECT* goes). New
// objects are all zero. Rectangles exclude their right and bottom edges; the
// operations are the Windows rectangle functions (platform/win32/rect.h).
#pragma once

#include <utility>

#include "platform/win32/rect.h"
#include "platform/win32/types.h"

// CPoint's difference operator returns a CSize before that class is defined; the declaration is
// enough there.
class CSize;
class CRect;

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x0, int y0) : POINT{x0, y0} {}
    // Implicit, unlike the conversion from SIZE, so a plain POINT can be given wherever a CPoint
    // is expected.
    CPoint(POINT p) : POINT(p) {}
    explicit CPoint(SIZE s) : POINT{s.cx, s.cy} {}
    // The signed 16-bit coordinates packed in a message's LPARAM.
    explicit CPoint(LPARAM packed) : POINT{GET_X_LPARAM(packed), GET_Y_LPARAM(packed)} {}

    void Offset(int dx, int dy) {
        x += dx;
        y += dy;
    }
    void Offset(POINT p) { Offset(p.x, p.y); }
    void Offset(SIZE s) { Offset(s.cx, s.cy); }
    void SetPoint(int x0, int y0) {
        x = x0;
        y = y0;
    }

    bool operator==(POINT p) const { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const { return !(*this == p); }
    CPoint& operator+=(SIZE s) {
        Offset(s);
        return *this;
    }
    CPoint& operator-=(SIZE s) {
        Offset(-s.cx, -s.cy);
        return *this;
    }
    CPoint& operator+=(POINT p) {
        Offset(p);
        return *this;
    }
    // Subtracting a point in place leaves a point, whereas the binary operator below yields a
    // CSize.
    CPoint& operator-=(POINT p) {
        Offset(-p.x, -p.y);
        return *this;
    }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    // For example (10, 7) - (4, 2) is the size (6, 5). The body follows CSize, whose complete
    // definition it needs.
    inline CSize operator-(POINT p) const;  // the distance between two points
    CPoint operator-() const { return CPoint(-x, -y); }
};

// Components may be negative, as the difference of two points can be; no operation here clamps
// them.
class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int cx0, int cy0) : SIZE{cx0, cy0} {}
    CSize(SIZE s) : SIZE(s) {}
    explicit CSize(POINT p) : SIZE{p.x, p.y} {}

    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
    CSize& operator+=(SIZE s) {
        cx += s.cx;
        cy += s.cy;
        return *this;
    }
    CSize& operator-=(SIZE s) {
        cx -= s.cx;
        cy -= s.cy;
        return *this;
    }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
};

inline CSize CPoint::operator-(POINT p) const { return CSize(x - p.x, y - p.y); }

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    // The edges are stored as given; reversed ones stay reversed until NormalizeRect is called.
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    // The pointer is dereferenced unchecked and must not be null.
    CRect(LPCRECT r) : RECT(*r) {}
    // The size is added to the corner: (10, 20) with size (30, 40) gives right 40 and bottom 60.
    CRect(POINT topLeft, SIZE size) : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // No 1 is added because the right edge lies outside: 10 to 40 is 30 wide and covers 10 to 39.
    // Reversed edges give a negative width.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // The corners as points stored in the rectangle itself (they may be written).
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    // The cast relies on right and bottom lying next to each other in the order of a POINT's x and
    // y.
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // The division rounds toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // The leading :: is needed in these wrappers, as the bare name would find the member itself.
    // Empty means no width or no height, so (5, 5, 5, 9) is empty but not null.
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(POINT p) const { return ::PtInRect(this, p); }
    BOOL EqualRect(LPCRECT r) const { return ::EqualRect(this, r); }

    void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
    void SetRectEmpty() { ::SetRectEmpty(this); }
    void CopyRect(LPCRECT r) { ::CopyRect(this, r); }

    // Both sides move, so the width grows by twice dx: (10, 10, 20, 20) inflated by (2, 3) becomes
    // (8, 7, 22, 23).
    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    // Moves each edge outward by its own amount.
    void InflateRect(int l, int t, int r, int b) {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // The RECT here holds four amounts, one for each edge, not a place.
    void InflateRect(LPCRECT r) { InflateRect(r->left, r->top, r->right, r->bottom); }
    // Deflating by more than half the width crosses the edges: 0 to 10 with dx 6 becomes 6 to 4.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void DeflateRect(LPCRECT r) { DeflateRect(r->left, r->top, r->right, r->bottom); }

    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    void MoveToX(int x) {
        // The right edge must be moved first, while left still holds the old value: 10 to 40 moved
        // to 15 gives right 45, then left 15. MoveToY keeps the same order.
        right += x - left;
        left = x;
    }
    void MoveToY(int y) {
        bottom += y - top;
        top = y;
    }
    void MoveToXY(int x, int y) {
        MoveToX(x);
        MoveToY(y);
    }

    // The result replaces this rectangle; when a and b do not overlap it becomes all zero and the
    // return is FALSE.
    BOOL IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
    // The smallest rectangle around both; an empty operand is ignored, so it does not stretch the
    // result toward its position.
    BOOL UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }
    // Swaps edges so that left <= right and top <= bottom.
    void NormalizeRect() {
        // Each axis is put in order by itself: (40, 5, 10, 9) becomes (10, 5, 40, 9). Reversed
        // rectangles count as empty in the Windows functions, so normalize before hit tests and
        // intersections.
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }

    // Compares the four edges, so two empty rectangles at different places are unequal.
    bool operator==(const RECT& r) const { return ::EqualRect(this, &r) != FALSE; }
    bool operator!=(const RECT& r) const { return !(*this == r); }
    CRect& operator+=(POINT p) {
        OffsetRect(p);
        return *this;
    }
    CRect& operator+=(SIZE s) {
        OffsetRect(s);
        return *this;
    }
    CRect& operator-=(POINT p) {
        OffsetRect(-p.x, -p.y);
        return *this;
    }
    CRect& operator-=(SIZE s) {
        OffsetRect(-s.cx, -s.cy);
        return *this;
    }
    CRect& operator&=(const RECT& r) {
        // This rectangle is operand and destination at once; the return value is dropped, so test
        // IsRectEmpty afterwards to learn whether anything overlapped.
        IntersectRect(this, &r);
        return *this;
    }
    CRect& operator|=(const RECT& r) {
        UnionRect(this, &r);
        return *this;
    }
    // The binary operators change a temporary copy and return it by value, leaving this rectangle
    // as it was.
    CRect operator+(POINT p) const { return CRect(*this) += p; }
    CRect operator+(SIZE s) const { return CRect(*this) += s; }
    CRect operator-(POINT p) const { return CRect(*this) -= p; }
    CRect operator-(SIZE s) const { return CRect(*this) -= s; }
    CRect operator&(const RECT& r) const { return CRect(*this) &= r; }
    CRect operator|(const RECT& r) const { return CRect(*this) |= r; }
};

// The corner casts and the use as plain Win32 structures depend on equal sizes; a data member or
// virtual function added to one of these classes stops the build here.
static_assert(sizeof(CRect) == sizeof(RECT) && sizeof(CPoint) == sizeof(POINT) && sizeof(CSize) == sizeof(SIZE));
