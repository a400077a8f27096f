// The value types and enumerations of the drawing layer. Coordinates are
// device pixels of the target; shapes and text take floats, everything else
// ints.
#pragma once

namespace common::renderer {

struct PointI {
    int x = 0;
    int y = 0;
};

// Right and bottom are exclusive.
struct RectI {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
};

// An element of polygon point lists.
struct PointF {
    float x = 0;
    float y = 0;

    friend constexpr bool operator==(const PointF& a, const PointF& b) { return a.x == b.x && a.y == b.y; }
};

// The layout rectangle of text.
struct RectF {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    // Also true when an edge is not a number.
    constexpr bool IsEmpty() const { return !(left < right) || !(top < bottom); }
};

struct SizeF {
    float width = 0;
    float height = 0;
};

struct SizeI {
    int width = 0;
    int height = 0;
};

// Cell height, ascent and internal leading of a font, in pixels.
struct FontMetrics {
    float height = 0;
    float ascent = 0;
    float internalLeading = 0;
};

struct FontMetricsI {
    int height = 0;
    int ascent = 0;
    int internalLeading = 0;
};

// The enumerations travel as plain ints (display properties store them as
// numbers), so a value outside the named ones can arrive; each back-end says
// what it makes of one.
enum class PenStyle : int { None = 0, Solid = 1, Dash = 2, Dot = 3, DashDot = 4 };

enum class BitmapMode : int {
    Opaque = 0,    // copied
    ColorKey = 1,  // the background colour is transparent
    Alpha = 2,     // per-pixel alpha
};

// Fonts derived from the user-interface font; any other value is Normal.
enum class StockFont : int { Normal = 0, Bold = 1, Small = 2, Smaller = 3 };

enum class TextAlign : int { Left = 0, Center = 1, Right = 2 };

// Any other value is Top.
enum class VAlign : int { Top = 0, Center = 1 };

}  // namespace common::renderer
