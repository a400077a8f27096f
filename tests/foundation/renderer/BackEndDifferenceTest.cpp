// Where the back-ends differ on purpose: pen styles, end pixels and small
// shapes of GDI, text alignment, dash patterns running on across polyline
// segments, early drawing of open segments, filters and the clip, measuring
// without a font. The hybrid draws shapes as GDI+ does and text as GDI does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/renderer/ShadeFilters.h"
#include "tests/foundation/renderer/RenderTargets.h"

namespace renderer_test {
namespace {

using common::renderer::Pen;
using common::renderer::PenStyle;
using common::renderer::Polyline;
using common::renderer::RectF;
using common::renderer::RectI;
using common::renderer::TextAlign;
using common::renderer::VAlign;

class BackEndDifference : public WithGraphEx {};

// Each pass builds a fresh target and asks one question: did this pen leave any ink at all? The
// style is kept as an int and cast at the call, so that 7 and -1 can reach CreatePen like the
// other values.
TEST_F(BackEndDifference, OnlyGdiPlusShapesDrawPenStylesBeyondTheNamedOnes) {
    struct Case {
        int style;
        bool gdiDraws, gdiPlusDraws;
    };
    // None is blank and Solid is drawn on all three back-ends, which shows that the target and the
    // ink count work. The difference lies in 7 and -1: blank with GDI, drawn by the other two.
    const Case cases[] = {{static_cast<int>(PenStyle::None), false, false},
                          {static_cast<int>(PenStyle::Solid), true, true},
                          {7, false, true},
                          {-1, false, true}};
    for (BackEnd backEnd : kAllBackEnds) {
        for (const Case& c : cases) {
            RenderTarget target(backEnd, 20, 10);
            std::unique_ptr<Pen> pen(target.R().CreatePen(Color(kRed), static_cast<PenStyle>(c.style), 1));
            // The line and the rectangle of one pixel share the pen and the ink count. No ink
            // means that neither was drawn, while ink shows only that at least one of them was.
            target.R().DrawLine(2, 5, 17, 5, pen.get());
            target.R().DrawRect(1, 1, 1, 1, pen.get());
            const bool drawn = target.CountInk(Color(kWhite)) > 0;
            // Only BackEnd::Gdi reads the first column. The hybrid is checked against the GDI+
            // column because pens belong to its shapes.
            EXPECT_EQ(drawn, backEnd == BackEnd::Gdi ? c.gdiDraws : c.gdiPlusDraws)
                << NameOf(backEnd) << " style " << c.style;
        }
    }
}

// The table compares complete pictures for shapes that GDI needs special handling for. The blocks
// after it cover an ordinary outline, fills that round to nothing, and a pen that must not trigger
// any of that handling.
TEST_F(BackEndDifference, GdiLinesOfOnePixelIncludeTheirEndAndSmallOutlinesBecomeBlocks) {
    struct Case {
        const char* name;
        std::function<void(Renderer&, Pen*)> draw;
        // Left and top are inside, right and bottom are outside. {0, 0, 11, 1} is therefore row 0
        // from x 0 to x 10, eleven pixels for a line drawn from 0 to 10.
        RectI inked;
    };
    // DrawRect and DrawEllipse take position and size, while the expected area has edges. The
    // rectangle at (2, 3), 5 wide and 1 high, covers x 2 to 6 of row 3 and becomes {2, 3, 7, 4}.
    // The ellipse at x 4.2, only 0.6 wide, fills column 4 over its 3 rows.
    const Case cases[] = {
        {"line with its end pixel", [](Renderer& r, Pen* p) { r.DrawLine(0, 0, 10, 0, p); }, {0, 0, 11, 1}},
        {"rectangle 1 wide", [](Renderer& r, Pen* p) { r.DrawRect(0, 0, 1, 10, p); }, {0, 0, 1, 10}},
        {"rectangle 1 high", [](Renderer& r, Pen* p) { r.DrawRect(2, 3, 5, 1, p); }, {2, 3, 7, 4}},
        {"ellipse under 2 wide", [](Renderer& r, Pen* p) { r.DrawEllipse(4.2f, 4, 0.6f, 3, p); }, {4, 4, 5, 7}},
        {"rectangle rounding to nothing", [](Renderer& r, Pen* p) { r.DrawRect(3.2f, 3.2f, 0.2f, 0.2f, p); },
         {3, 3, 4, 4}},
    };
    for (const Case& c : cases) {
        RenderTarget target(BackEnd::Gdi, 14, 12);
        std::unique_ptr<Pen> pen(target.R().CreatePen(Color(kRed), PenStyle::Solid, 1));
        c.draw(target.R(), pen.get());
        // The comparison takes in the blank pixels too, so a stray pixel beside the expected block
        // fails the case just as a missing one does.
        EXPECT_EQ(target.Picture(kRed), ExpectedPicture(14, 12, {c.inked})) << c.name;
    }

    // A rectangle of ordinary size is an outline through its first and last pixels.
    RenderTarget outline(BackEnd::Gdi, 12, 12);
    std::unique_ptr<Pen> pen(outline.R().CreatePen(Color(kRed), PenStyle::Solid, 1));
    outline.R().DrawRect(0, 0, 10, 10, pen.get());
    // A width of 10 from x 0 inks columns 0 to 9 and leaves the last two of the 12 blank. Row 5
    // then shows that the inside stays hollow.
    EXPECT_EQ(outline.Picture(kRed)[0], "##########..");
    EXPECT_EQ(outline.Picture(kRed)[5], "#........#..");
    EXPECT_EQ(outline.Picture(kRed)[9], "##########..");

    // A fill that rounds to nothing still covers one pixel.
    RenderTarget fill(BackEnd::Gdi, 4, 4);
    std::unique_ptr<common::renderer::Brush> brush(fill.R().CreateBrush(Color(kRed)));
    // The rectangle must land on pixel (0, 0) and the ellipse on pixel (2, 2). They are far enough
    // apart that one picture can check both.
    fill.R().FillRect(0.2f, 0.2f, 0.2f, 0.2f, brush.get());
    fill.R().FillEllipse(2.4f, 2.4f, 0.5f, 0.5f, brush.get());
    EXPECT_EQ(fill.Picture(kRed), (std::vector<std::string>{"#...", "....", "..#.", "...."}));

    // A pen that draws nothing sets no end pixel and fills no small shape.
    RenderTarget none(BackEnd::Gdi, 12, 12);
    std::unique_ptr<Pen> nothing(none.R().CreatePen(Color(kRed), PenStyle::None, 1));
    // The line would get an end pixel and the rectangle 1 wide would become a block if those steps
    // ran without asking whether the pen draws.
    none.R().DrawLine(0, 0, 10, 0, nothing.get());
    none.R().DrawRect(0, 2, 1, 10, nothing.get());
    EXPECT_EQ(none.CountInk(Color(kWhite)), 0);
}

TEST_F(BackEndDifference, GdiPlusOutlinesOfOnePixelAreDotsAndEmptyOnesNothing) {
    for (BackEnd backEnd : {BackEnd::GdiPlus, BackEnd::Hybrid}) {
        RenderTarget target(backEnd, 12, 12);
        std::unique_ptr<Pen> pen(target.R().CreatePen(Color(kBlack), PenStyle::Solid, 1));
        target.R().DrawRect(5, 5, 1, 1, pen.get());
        // This ellipse has no width and stands at x 2. Any ink from it would pull the left bound
        // below 4, so the bounds meant for the rectangle also prove that the ellipse drew nothing.
        target.R().DrawEllipse(2, 2, 0, 4, pen.get());
        const RectI ink = target.InkBounds(Color(kWhite));
        // The limits leave one pixel around the dot at (5, 5), since an antialiased outline may
        // spread into its neighbours.
        EXPECT_GE(ink.left, 4) << NameOf(backEnd);
        EXPECT_LE(ink.right, 7) << NameOf(backEnd);
        EXPECT_GE(ink.top, 4) << NameOf(backEnd);
        EXPECT_LE(ink.bottom, 7) << NameOf(backEnd);
        // The bounds only limit where ink may lie. This line shows that the rectangle did leave
        // some.
        EXPECT_GT(target.CountInk(Color(kWhite)), 0) << NameOf(backEnd);
    }
}

TEST_F(BackEndDifference, AnAlignmentBeyondRightIsRightAlignedByGdiTextAndCentredByGdiPlus) {
    for (BackEnd backEnd : kAllBackEnds) {
        RenderTarget target(backEnd, 300, 40);
        Renderer& r = target.R();
        // The value 7 is cast to TextAlign to get an alignment past Right. In a layout 300 wide,
        // centred ink has its middle near 150, and right-aligned ink ends within 6 pixels of the
        // edge.
        r.DrawText(RectF{0, 0, 300, 40}, L"MMM", static_cast<TextAlign>(7), r.GetStockFont({}), Color(kBlack),
                   VAlign::Top);
        const RectI ink = target.InkBounds(Color(kWhite));
        // An assertion rather than an expectation, because the positions checked below mean
        // nothing without ink.
        ASSERT_GT(ink.right, ink.left) << NameOf(backEnd);
        if (backEnd == BackEnd::GdiPlus) {
            EXPECT_NEAR((ink.left + ink.right) / 2, 150, 6) << NameOf(backEnd);
        } else {
            EXPECT_GE(ink.right, 294) << NameOf(backEnd);
        }
    }

    // An empty layout rectangle draws nothing.
    for (BackEnd backEnd : kAllBackEnds) {
        RenderTarget target(backEnd, 60, 30);
        // Left and right are both 10, so the layout has no width although it does have height. The
        // text must not spill out of it on any back-end.
        target.R().DrawText(RectF{10, 10, 10, 40}, L"MMM", TextAlign::Left, target.R().GetStockFont({}),
                            Color(kBlack), VAlign::Top);
        EXPECT_EQ(target.CountInk(Color(kWhite)), 0) << NameOf(backEnd);
    }
}

TEST_F(BackEndDifference, VerticallyCentredTextSitsInTheMiddleAndKeepsItsAlignment) {
    for (BackEnd backEnd : kAllBackEnds) {
        for (TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
            RenderTarget target(backEnd, 300, 100);
            Renderer& r = target.R();
            // "Wg" has a tall letter and one that reaches below the baseline, so its ink covers
            // most of the line's height and the middle of the ink is close to the middle of the
            // line.
            r.DrawText(RectF{0, 0, 300, 100}, L"Wg", align, r.GetStockFont({}), Color(kBlack), VAlign::Center);
            const RectI ink = target.InkBounds(Color(kWhite));
            ASSERT_GT(ink.right, ink.left) << NameOf(backEnd);
            const std::string where = std::string(NameOf(backEnd)) + " align " + std::to_string(int(align));
            EXPECT_NEAR((ink.top + ink.bottom) / 2, 50, 6) << where;
            // Vertical centring must not change the horizontal alignment. Left and right allow 10
            // pixels to the edge because glyphs need not touch it.
            if (align == TextAlign::Left)
                EXPECT_LT(ink.left, 10) << where;
            else if (align == TextAlign::Right)
                EXPECT_GT(ink.right, 290) << where;
            else
                EXPECT_NEAR((ink.left + ink.right) / 2, 150, 6) << where;
        }
    }
}

TEST_F(BackEndDifference, MeasuringWithoutAFontUsesTheContextsFontOnlyWhereTextIsGdi) {
    for (BackEnd backEnd : kAllBackEnds) {
        RenderTarget target(backEnd, 10, 10);
        // The null font is the point here. GDI text is measured with the font the device context
        // already has selected, whereas GDI+ has no such font and reports a size of 0 by 0.
        const common::renderer::SizeF size = target.R().GetTextExtent(L"abc", nullptr);
        if (backEnd == BackEnd::GdiPlus) {
            EXPECT_EQ(size.width, 0) << NameOf(backEnd);
            EXPECT_EQ(size.height, 0) << NameOf(backEnd);
        } else {
            EXPECT_GT(size.width, 0) << NameOf(backEnd);
            EXPECT_GT(size.height, 0) << NameOf(backEnd);
        }
    }
}

// Antialiased edges of dashes shift by a fraction of a pixel with rounding;
// a restarted pattern moves whole dashes.
constexpr int kEdgeTolerance = 48;

TEST_F(BackEndDifference, GdiPlusDashesRunOnFromOneDrawnPieceToTheNext) {
    struct Case {
        PenStyle style;
        // At pen width 2 the dash pattern is 9 widths long, which gives 18 pixels. Likewise 3
        // widths give 6 for dots and 10 widths give 20 for dash-dot.
        int period;  // pixels: the pattern in pen widths times 2
    };
    for (BackEnd backEnd : {BackEnd::GdiPlus, BackEnd::Hybrid}) {
        for (const Case& c : {Case{PenStyle::Dash, 18}, Case{PenStyle::Dot, 6}, Case{PenStyle::DashDot, 20}}) {
            const std::string where = std::string(NameOf(backEnd)) + " style " + std::to_string(int(c.style));
            // The two rows differ only in the last argument, so the row in one go serves as the
            // reference for the one drawn in pieces.
            const std::vector<int> whole = DashedRow(backEnd, c.style, 2, false);
            const std::vector<int> pieces = DashedRow(backEnd, c.style, 2, true);
            for (std::size_t x = 0; x < whole.size(); ++x)
                ASSERT_NEAR(pieces[x], whole[x], kEdgeTolerance) << where << " at " << x;
            // One pattern from end to end: each pixel repeats a period later.
            for (std::size_t x = 10; x + c.period < 190; ++x)
                ASSERT_NEAR(pieces[x], pieces[x + c.period], kEdgeTolerance) << where << " at " << x;
            // A blank or evenly grey row would pass both loops above. Requiring a fully dark and a
            // fully light pixel away from the ends proves that there are dashes and gaps.
            EXPECT_EQ(*std::min_element(pieces.begin() + 10, pieces.end() - 20), 0) << where;
            EXPECT_EQ(*std::max_element(pieces.begin() + 10, pieces.end() - 20), 255) << where;
        }
    }
}

// DrawPolylineSegments may draw the last, still open segment or leave it for later. Each case
// checks that choice twice, by the ink and by whether the polyline still reports an open segment,
// and then finishes the line.
TEST_F(BackEndDifference, OpenSegmentsAreDrawnEarlyOnceTenLongByGdiPlusAndOnlyWhenSolidByGdi) {
    struct Case {
        BackEnd backEnd;
        PenStyle style;
        float length;
        bool drawnEarly;
    };
    // Lengths 9 and 20 lie on either side of the GDI+ limit of ten. For GDI the style decides
    // instead: a solid segment of 9 is drawn at once, a dashed one of 20 is not.
    const Case cases[] = {
        {BackEnd::GdiPlus, PenStyle::Solid, 20, true},  {BackEnd::GdiPlus, PenStyle::Dash, 20, true},
        {BackEnd::GdiPlus, PenStyle::Solid, 9, false},  {BackEnd::Hybrid, PenStyle::Dash, 20, true},
        {BackEnd::Gdi, PenStyle::Solid, 9, true},       {BackEnd::Gdi, PenStyle::Dash, 20, false},
    };
    for (const Case& c : cases) {
        RenderTarget target(c.backEnd, 40, 10);
        Renderer& r = target.R();
        std::unique_ptr<Pen> pen(r.CreatePen(Color(kBlack), c.style, 1));
        std::unique_ptr<Polyline> polyline(r.CreatePolyline());
        polyline->AddPoint(5, 5);
        polyline->AddPoint(5 + c.length, 5);
        r.DrawPolylineSegments(polyline.get(), pen.get());
        const std::string where = std::string(NameOf(c.backEnd)) + " style " + std::to_string(int(c.style)) +
                                  " length " + std::to_string(c.length);
        EXPECT_EQ(target.CountInk(Color(kWhite)) > 0, c.drawnEarly) << where;
        // Ink and open segment must go together. A segment that was drawn but stayed open would be
        // drawn again later, and one closed without ink would be lost.
        EXPECT_EQ(polyline->GetOpenSegment() != nullptr, !c.drawnEarly) << where;
        // DrawPolyline draws whatever was held back. After it there is ink and no open segment in
        // each case, including those where the first call drew nothing.
        r.DrawPolyline(polyline.get(), pen.get());
        EXPECT_GT(target.CountInk(Color(kWhite)), 0) << where;
        EXPECT_EQ(polyline->GetOpenSegment(), nullptr) << where;
    }
}

TEST_F(BackEndDifference, FiltersOnAnRgbImageIgnoreTheClipAndOnDeviceContextsKeepToIt) {
    for (BackEnd backEnd : kAllBackEnds) {
        RenderTarget target(backEnd, 10, 4);
        target.R().IntersectClip(0, 0, 5, 4);
        common::renderer::Shade100Filter paint{Color(kRed)};
        target.R().ApplyFilter(0, 0, 10, 4, &paint, Color(kBlack));
        // The clip ends at x 5 and the filter covers x 0 to 9. Row 2 is therefore red over its
        // full width with GDI+ and over its first five pixels with the other two.
        EXPECT_EQ(target.Picture(kRed)[2], backEnd == BackEnd::GdiPlus ? "##########" : "#####.....")
            << NameOf(backEnd);
    }
}

TEST_F(BackEndDifference, UnroundedGradientsRunFromTheFirstColourTowardsTheSecond) {
    for (BackEnd backEnd : kAllBackEnds) {
        for (bool horizontal : {true, false}) {
            RenderTarget target(backEnd, 40, 40);
            target.R().FillGradientRect(RectI{4, 4, 36, 36}, 0, horizontal, Color(kBlack), Color(kWhite));
            const std::string where = std::string(NameOf(backEnd)) + (horizontal ? " horizontal" : " vertical");
            // Reads the red channel along the gradient's direction, at 20 on the other axis, so
            // the same limits serve both directions.
            auto along = [&](int position) {
                return (horizontal ? target.Pixel(position, 20) : target.Pixel(20, position)).GetRed();
            };
            // The gradient covers 32 pixels from 4 to 36. Position 6 is 2/32 of the way, about 16
            // of 255, position 20 is halfway, and position 34 is 30/32, about 239.
            EXPECT_LT(along(6), 24) << where;
            EXPECT_NEAR(along(20), 128, 16) << where;
            EXPECT_GT(along(34), 220) << where;
            EXPECT_LT(along(10), along(15)) << where;
            // A pixel outside the rectangle keeps the background colour.
            EXPECT_EQ(target.Pixel(2, 2), Color(kWhite)) << where;
        }
    }
}

}  // namespace
}  // namespace renderer_test
