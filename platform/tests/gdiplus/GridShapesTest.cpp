// Shapes along the pixel grid drawn without Qt's painting: one-pixel
// polylines and rectangle outlines, as the graph's curves and text boxes
// are, and fills of whole pixels. Each must come out pixel for pixel as Qt
// draws it (reached here through a path, which never takes the shortcut),
// on premultiplied and opaque images (fills on unpremultiplied ones too),
// over transparent, opaque and partly transparent pixels, clipped or not.
// Shapes off the grid, and pens and brushes the shortcut does not know,
// keep Qt's painting.
#include "Surface.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace platform_grid_shapes_test {

using namespace gdiplus_test;

namespace {

constexpr int kSide = 20;
constexpr INT kRunPoints = 256;  // GdipDrawLines strokes long polylines in runs of this many points

struct PenSetup {
    REAL width = 1;
    ARGB colour = 0xFF2060C0;
    LineCap cap = LineCapRound;
    DashStyle dash = DashStyleSolid;
};

GpPen* MakePen(const PenSetup& setup) {
    GpPen* pen = nullptr;
    GdipCreatePen1(setup.colour, setup.width, UnitPixel, &pen);
    GdipSetPenStartCap(pen, setup.cap);
    GdipSetPenEndCap(pen, setup.cap);
    GdipSetPenLineJoin(pen, LineJoinRound);
    GdipSetPenDashStyle(pen, setup.dash);
    return pen;
}

// A surface of format whose pixels are background(x, y) (ARGB, not
// premultiplied), clipped to clip when it is not empty.
struct Canvas {
    Canvas(PixelFormat format, const std::vector<ARGB>& background, const RectF& clip)
        : surface(kSide, kSide, 0, format) {
        GdipSetSmoothingMode(surface.graphics, SmoothingModeAntiAlias8x8);
        for (int i = 0; i < kSide * kSide; ++i)
            GdipBitmapSetPixel(surface.bitmap, i % kSide, i / kSide, background[static_cast<std::size_t>(i)]);
        if (clip.Width > 0)
            GdipSetClipRect(surface.graphics, clip.X, clip.Y, clip.Width, clip.Height, CombineModeReplace);
    }
    // Every pixel as the image keeps it.
    std::vector<ARGB> Raw(PixelFormat format) const {
        BitmapData data{};
        const GpRect whole{0, 0, kSide, kSide};
        std::vector<ARGB> pixels;
        if (GdipBitmapLockBits(surface.bitmap, &whole, ImageLockModeRead, format, &data) != Ok)
            return pixels;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                pixels.push_back(reinterpret_cast<const ARGB*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride)[x]);
        GdipBitmapUnlockBits(surface.bitmap, &data);
        return pixels;
    }
    Surface surface;
};

// The polyline as the stroker draws it: in the runs GdipDrawLines cuts it
// into, each a path of its own (a run without length draws nothing unless
// it is the only one, which then draws a dot).
void StrokeThroughPaths(GpGraphics* graphics, GpPen* pen, const std::vector<PointF>& points) {
    const INT count = static_cast<INT>(points.size());
    for (INT start = 0; start + 1 < count; start += kRunPoints - 1) {
        const INT end = std::min(count, start + kRunPoints);
        GpPath* path = nullptr;
        GdipCreatePath(FillModeAlternate, &path);
        GdipAddPathLine2(path, points.data() + start, end - start);
        GdipDrawPath(graphics, pen, path);
        GdipDeletePath(path);
    }
}

enum class Background { Transparent, White, Mixed };

std::vector<ARGB> MakeBackground(Background kind, std::mt19937& random) {
    std::vector<ARGB> pixels(kSide * kSide, kind == Background::White ? kWhite : 0u);
    if (kind != Background::Mixed)
        return pixels;
    // Transparent, opaque and partly transparent pixels, as a curve bitmap
    // holds them where antialiased pieces met.
    for (ARGB& pixel : pixels) {
        const std::uint32_t r = random();
        const std::uint32_t alpha = r % 3 == 0 ? 0 : r % 3 == 1 ? 0xFF : (r >> 24);
        pixel = (alpha << 24) | (r & 0xFFFFFF);
    }
    return pixels;
}

// Whether draw(graphics, pen) draws as stroke(graphics, pen) does, on each
// format and background; a message naming the first difference, else empty.
template <class Draw, class Stroke>
std::string Compare(Draw&& draw, Stroke&& stroke, const PenSetup& setup, const RectF& clip, std::mt19937& random,
                    const std::vector<PixelFormat>& formats = {PixelFormat32bppPARGB, PixelFormat32bppRGB}) {
    for (const PixelFormat format : formats) {
        for (const Background kind : {Background::Transparent, Background::White, Background::Mixed}) {
            const std::vector<ARGB> background = MakeBackground(kind, random);
            Canvas shortcut(format, background, clip);
            Canvas stroker(format, background, clip);
            GpPen* pen = MakePen(setup);
            EXPECT_EQ(draw(shortcut.surface.graphics, pen), Ok);
            stroke(stroker.surface.graphics, pen);
            GdipDeletePen(pen);
            const std::vector<ARGB> drawn = shortcut.Raw(format);
            const std::vector<ARGB> expected = stroker.Raw(format);
            for (std::size_t i = 0; i < drawn.size(); ++i) {
                if (drawn[i] != expected[i])
                    return "format " + std::to_string(format) + " background " +
                           std::to_string(static_cast<int>(kind)) + " pixel " + std::to_string(i % kSide) + "," +
                           std::to_string(i / kSide) + ": " + std::to_string(drawn[i]) + " instead of " +
                           std::to_string(expected[i]);
            }
        }
    }
    return {};
}

// DrawLines against the stroker.
std::string ComparePolyline(const std::vector<PointF>& points, const PenSetup& setup, const RectF& clip,
                            std::mt19937& random) {
    return Compare(
        [&](GpGraphics* graphics, GpPen* pen) {
            return GdipDrawLines(graphics, pen, points.data(), static_cast<INT>(points.size()));
        },
        [&](GpGraphics* graphics, GpPen* pen) { StrokeThroughPaths(graphics, pen, points); }, setup, clip, random);
}

// DrawRectangle against the stroker.
std::string CompareRectangle(const RectF& rectangle, const PenSetup& setup, const RectF& clip, std::mt19937& random) {
    return Compare(
        [&](GpGraphics* graphics, GpPen* pen) {
            return GdipDrawRectangle(graphics, pen, rectangle.X, rectangle.Y, rectangle.Width, rectangle.Height);
        },
        [&](GpGraphics* graphics, GpPen* pen) {
            GpPath* path = nullptr;
            GdipCreatePath(FillModeAlternate, &path);
            GdipAddPathRectangle(path, rectangle.X, rectangle.Y, rectangle.Width, rectangle.Height);
            GdipDrawPath(graphics, pen, path);
            GdipDeletePath(path);
        },
        setup, clip, random);
}

std::vector<PointF> Points(std::initializer_list<std::pair<REAL, REAL>> list) {
    std::vector<PointF> points;
    for (const auto& [x, y] : list)
        points.push_back(PointF{x, y});
    return points;
}

}  // namespace

TEST(GdiplusGridShapes, PolylinesDrawAsTheStrokerDraws) {
    const RectF none{};
    const RectF clip{3, 2, 12, 13};
    struct Case {
        const char* what;
        std::vector<PointF> points;
        PenSetup pen;
        RectF clip;
    };
    const std::vector<Case> cases = {
        {"a vertical step", Points({{4, 3}, {4, 9}}), {}, none},
        {"a step of one pixel", Points({{4, 3}, {5, 3}}), {}, none},
        {"a right-angled turn", Points({{4, 3}, {4, 9}, {10, 9}}), {}, none},
        {"a hairpin", Points({{4, 3}, {4, 9}, {4, 5}}), {}, none},
        {"a column of a curve: low, high, last, on", Points({{6, 10}, {6, 4}, {6, 8}, {7, 8}, {7, 12}, {7, 6}}), {},
         none},
        {"steps of no length among the others", Points({{6, 6}, {6, 6}, {6, 9}, {6, 9}, {8, 9}, {8, 9}}), {}, none},
        {"a crossing of itself", Points({{2, 8}, {12, 8}, {12, 4}, {8, 4}, {8, 14}}), {}, none},
        {"partly outside the image", Points({{-2, 5}, {25, 5}, {25, 30}, {10, 30}, {10, 12}}), {}, none},
        {"clipped", Points({{1, 1}, {1, 18}, {18, 18}, {18, 1}, {6, 1}, {6, 10}}), {}, clip},
        {"a line ending where its samples break off, a thousandth past a pixel",
         Points({{4, 3}, {4, 9}, {10.001f, 9}}), {}, none},
        {"the same after a column", Points({{6, 10}, {6, 4}, {6, 8}, {7.001f, 8}}), {}, clip},
        // Off the grid or another pen: the stroker draws them.
        {"a nudge of no length", Points({{4, 3}, {6, 3}, {6.001f, 3}}), {}, none},
        {"a nudge to the left", Points({{8, 3}, {8, 6}, {6.001f, 6}}), {}, none},
        {"a nudge after a vertical step", Points({{4, 3}, {4.001f, 9}}), {}, none},
        {"a nudge before the end", Points({{4, 3}, {6.001f, 3}, {6.001f, 9}}), {}, none},
        {"a diagonal step", Points({{4, 3}, {9, 12}, {9, 14}}), {}, none},
        {"points between pixels", Points({{4.5f, 3}, {4.5f, 12}}), {}, none},
        {"a pen two pixels wide", Points({{4, 3}, {4, 12}, {9, 12}}), {2}, none},
        {"a dashed pen", Points({{2, 3}, {2, 16}, {16, 16}}), {1, 0xFF2060C0, LineCapRound, DashStyleDash}, none},
        {"flat caps", Points({{4, 3}, {4, 12}}), {1, 0xFF2060C0, LineCapFlat}, none},
        {"a colour not quite opaque", Points({{4, 3}, {4, 12}}), {1, 0xC02060C0}, none},
    };
    std::mt19937 random(7);
    for (const Case& c : cases)
        EXPECT_EQ(ComparePolyline(c.points, c.pen, c.clip, random), "") << c.what;

    // A polyline without length still draws the dot of its cap.
    Canvas dot(PixelFormat32bppPARGB, std::vector<ARGB>(kSide * kSide, kWhite), none);
    GpPen* pen = MakePen({});
    const std::vector<PointF> same = Points({{7, 7}, {7, 7}, {7, 7}});
    GdipDrawLines(dot.surface.graphics, pen, same.data(), static_cast<INT>(same.size()));
    GdipDeletePen(pen);
    EXPECT_NE(dot.surface.At(7, 7), kWhite);
    EXPECT_EQ(dot.surface.At(9, 7), kWhite);
}

TEST(GdiplusGridShapes, LongAndRandomPolylinesDrawAsTheStrokerDraws) {
    // Steps of up to four pixels along either axis, none often, some leaving
    // the image; up to 600 points, so that the runs GdipDrawLines cuts long
    // polylines into meet; half of them clipped.
    std::mt19937 random(11);
    for (int n = 0; n < 100; ++n) {
        int x = static_cast<int>(random() % kSide);
        int y = static_cast<int>(random() % kSide);
        std::vector<PointF> points{PointF{static_cast<REAL>(x), static_cast<REAL>(y)}};
        const int count = 2 + static_cast<int>(random() % 600);
        for (int i = 1; i < count; ++i) {
            const int step = static_cast<int>(random() % 9) - 4;
            if (random() % 2 == 0)
                x = std::clamp(x + step, -2, kSide + 1);
            else
                y = std::clamp(y + step, -2, kSide + 1);
            points.push_back(PointF{static_cast<REAL>(x), static_cast<REAL>(y)});
        }
        // A third end where their samples break off.
        if (n % 3 == 0)
            points.push_back(PointF{static_cast<REAL>(x + 1 + static_cast<int>(random() % 3)) + 0.001f,
                                    static_cast<REAL>(y)});
        const RectF clip = n % 2 == 0 ? RectF{} : RectF{3, 2, 12, 13};
        const PenSetup pen{1, 0xFF000000 | (static_cast<ARGB>(random()) & 0xFFFFFF)};
        const std::string difference = ComparePolyline(points, pen, clip, random);
        ASSERT_EQ(difference, "") << "polyline " << n << " of " << points.size() << " points";
    }
}

TEST(GdiplusGridShapes, RectangleOutlinesDrawAsTheStrokerDraws) {
    const RectF none{};
    const RectF clip{3, 2, 12, 13};
    struct Case {
        const char* what;
        RectF rectangle;
        PenSetup pen;
        RectF clip;
    };
    const std::vector<Case> cases = {
        {"a box", {3, 4, 9, 6}, {}, none},
        {"one pixel wide and high", {5, 5, 1, 1}, {}, none},
        {"one pixel high", {2, 7, 12, 1}, {}, none},
        {"partly outside the image", {-3, 12, 30, 12}, {}, none},
        {"clipped", {1, 1, 17, 17}, {}, clip},
        // Not of whole pixels, without area, or another pen: the stroker draws them.
        {"between pixels", {3.5f, 4, 9, 6}, {}, none},
        {"no width", {3, 4, 0.001f, 6}, {}, none},
        {"a pen two pixels wide", {3, 4, 9, 6}, {2}, none},
        {"a dotted pen", {3, 4, 9, 6}, {1, 0xFF2060C0, LineCapRound, DashStyleDot}, none},
    };
    std::mt19937 random(13);
    for (const Case& c : cases)
        EXPECT_EQ(CompareRectangle(c.rectangle, c.pen, c.clip, random), "") << c.what;
    for (int n = 0; n < 100; ++n) {
        const RectF rectangle{static_cast<REAL>(static_cast<int>(random() % 24) - 2),
                              static_cast<REAL>(static_cast<int>(random() % 24) - 2),
                              static_cast<REAL>(1 + random() % 12), static_cast<REAL>(1 + random() % 12)};
        ASSERT_EQ(CompareRectangle(rectangle, {}, n % 2 == 0 ? none : clip, random), "") << "rectangle " << n;
    }
}

// FillRectangle against the same rectangle filled as a path.
std::string CompareFill(const RectF& rectangle, ARGB colour, const RectF& clip, std::mt19937& random) {
    const auto fill = [&](GpGraphics* graphics, bool path) {
        GpSolidFill* brush = nullptr;
        GdipCreateSolidFill(colour, &brush);
        GpStatus status = Ok;
        if (path) {
            GpPath* figure = nullptr;
            GdipCreatePath(FillModeAlternate, &figure);
            GdipAddPathRectangle(figure, rectangle.X, rectangle.Y, rectangle.Width, rectangle.Height);
            status = GdipFillPath(graphics, brush, figure);
            GdipDeletePath(figure);
        } else {
            status = GdipFillRectangle(graphics, brush, rectangle.X, rectangle.Y, rectangle.Width, rectangle.Height);
        }
        GdipDeleteBrush(brush);
        return status;
    };
    return Compare([&](GpGraphics* graphics, GpPen*) { return fill(graphics, false); },
                   [&](GpGraphics* graphics, GpPen*) { fill(graphics, true); }, {}, clip, random,
                   {PixelFormat32bppPARGB, PixelFormat32bppRGB, PixelFormat32bppARGB});
}

TEST(GdiplusGridShapes, FillsOfWholePixelsFillAsQtFillsThem) {
    const RectF none{};
    const RectF clip{3, 2, 12, 13};
    struct Case {
        const char* what;
        RectF rectangle;
        ARGB colour;
        RectF clip;
    };
    // The renderer fills whole pixels from x - 0.5, so that whole coordinates cover them.
    const std::vector<Case> cases = {
        {"a box", {2.5f, 3.5f, 9, 6}, 0xFF2060C0, none},
        {"one pixel", {6.5f, 6.5f, 1, 1}, 0xFF2060C0, none},
        {"partly outside the image", {-4.5f, 10.5f, 40, 3}, 0xFF000000, none},
        {"clipped", {0.5f, 0.5f, 19, 19}, 0xFFE02020, clip},
    };
    std::mt19937 random(17);
    for (const Case& c : cases)
        EXPECT_EQ(CompareFill(c.rectangle, c.colour, c.clip, random), "") << c.what;
}

}  // namespace platform_grid_shapes_test
