// The mouse zoom on a generated document, through the simulated mouse, wheel
// and keys: clicks and small drags zoom around the press point, a band zooms
// to its span (and to its values within one row), the wheel zooms with Ctrl
// or Shift in any mode, Escape and the right button cancel a band, and the
// band is drawn with its frames and tint over the curves.
#include <cmath>

#include "tests/views/GraphCommandSupport.h"
#include "tests/views/PictureFile.h"
#include "views/graph/SampleBarPanel.h"

namespace graph_command_test {
namespace {

using vis::layout::RectI;

class MouseZoomTest : public GraphCommandTest {
protected:
    void SetUp() override {
        GraphCommandTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Start();
    }
    // 150 s across the curves, from 20 s on, the mode off.
    void Start() {
        Reset();
        TimeBar().SetScale(Curves().Width() / (150.0 * kSecond));
        TimeBar().SetPosition(start + 20 * kSecond);
        Pump();
    }
    // Row i of six rows of 60 pixels.
    RectI Row(int i) {
        const int margin = Context().metrics.rowMargin;
        const int top = Curves().top + margin + i * (60 + margin);
        return RectI{Curves().left, top, Curves().right, top + 60};
    }
    std::vector<double> RowRange(int i) { return Range(document->GetSignals()[static_cast<std::size_t>(i)]); }
    // Presses and drags without releasing.
    void PressAndDrag(int x0, int y0, int x1, int y1) {
        Move(x0, y0);
        Button(platform::MouseButton::Left, true, x0, y0);
        Move((x0 + x1) / 2, (y0 + y1) / 2);
        Move(x1, y1);
    }
    std::int64_t TimeAt(int x) { return Context().XToTime(x); }
};

TEST_F(MouseZoomTest, ASmallDragZoomsInAtThePressPoint) {
    Run(ID_MOUSE_ZOOM);
    const int x = Curves().left + 200;
    const int y = Row(1).top + 10;
    const std::int64_t time = TimeAt(x);
    const double scale = Scale();
    Drag(x, y, x + 5, y + 50);
    EXPECT_TRUE(MouseZoom().GetBand().right <= MouseZoom().GetBand().left);
    EXPECT_NEAR(Scale(), scale * std::sqrt(2.0), scale * 1e-9);
    EXPECT_NEAR(static_cast<double>(TimeAt(x)), static_cast<double>(time), 1.0 / Scale());
}

TEST_F(MouseZoomTest, ABandZoomsToItsSpanAndWithinOneRowToItsValues) {
    struct Case {
        const char* what;
        int top;     // relative to row 1's top
        int bottom;  // relative to row 2's top
        bool valuesOfRow1;
    };
    const Case cases[] = {
        {"a band over two rows equally zooms in time only", 30, 30, false},
        {"a band mostly over one row also zooms its values", 2, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        Run(ID_MOUSE_ZOOM);
        const std::vector<double> row1 = RowRange(1);
        const std::vector<double> row2 = RowRange(2);
        const int x0 = Curves().left + 100;
        const int x1 = Curves().left + 300;
        const std::int64_t a = TimeAt(x0);
        const std::int64_t b = TimeAt(x1);
        Drag(x0, Row(1).top + c.top, x1, Row(2).top + c.bottom);
        // The band's span fills the curve panel up to its last column.
        EXPECT_EQ(Left(), a);
        EXPECT_NEAR(Scale(), (Curves().Width() - 1.0) / static_cast<double>(b - a), 1e-15);
        EXPECT_EQ(RowRange(1) != row1, c.valuesOfRow1);
        EXPECT_EQ(RowRange(2), row2);
        clock += 1000;
    }
}

TEST_F(MouseZoomTest, ABandRightOfTheDocumentsEndDoesNothing) {
    // The document's end in the middle of the curves.
    TimeBar().SetScale(Curves().Width() / (600.0 * kSecond));
    TimeBar().SetPosition(start);
    Run(ID_MOUSE_ZOOM);
    const double scale = Scale();
    const std::int64_t left = Left();
    const int endX = Context().TimeToX(end);
    Drag(endX + 20, Row(1).top + 5, endX + 80, Row(1).bottom - 5);
    EXPECT_EQ(Scale(), scale);
    EXPECT_EQ(Left(), left);
}

TEST_F(MouseZoomTest, CtrlAndShiftWheelZoomWithTheModeOff) {
    ASSERT_FALSE(MouseZoom().IsActive());
    const int x = Curves().left + 300;
    const int y = Row(1).top + 30;
    const double scale = Scale();
    const std::vector<double> row1 = RowRange(1);
    Wheel(120, x, y, VK_CONTROL);
    EXPECT_NEAR(Scale(), scale * std::sqrt(2.0), scale * 1e-9);
    EXPECT_EQ(RowRange(1), row1);
    Wheel(120, x, y, VK_SHIFT);
    const std::vector<double> zoomed = RowRange(1);
    EXPECT_LT(zoomed[1] - zoomed[0], row1[1] - row1[0]);
    EXPECT_NEAR(Scale(), scale * std::sqrt(2.0), scale * 1e-9);
}

TEST_F(MouseZoomTest, NoFlagIsHighlightedWhileTheModeIsOn) {
    const std::int64_t time = start + 60 * kSecond;
    AddCursor(L"Mark", time);
    Context().OnDocumentChange(kHintFlags, nullptr);
    const int x = Context().TimeToX(time);
    const int y = Row(2).top + 20;
    for (const bool mode : {true, false}) {
        SCOPED_TRACE(mode ? "mode on" : "mode off");
        if (mode != MouseZoom().IsActive())
            Run(ID_MOUSE_ZOOM);
        Move(x + 40, y);
        Move(x, y);
        EXPECT_EQ(Context().flagPanel->GetHotFlag() != nullptr, !mode);
    }
}

TEST_F(MouseZoomTest, EscapeAndTheRightButtonCancelABand) {
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "right button");
        Run(ID_MOUSE_ZOOM);
        const double scale = Scale();
        const int x = Curves().left + 100;
        const int y = Row(1).top + 5;
        PressAndDrag(x, y, x + 100, y + 40);
        EXPECT_FALSE(MouseZoom().GetBand().right <= MouseZoom().GetBand().left);
        if (escape)
            Key(VK_ESCAPE);
        else
            Button(platform::MouseButton::Right, true, x + 100, y + 40);
        EXPECT_TRUE(MouseZoom().GetBand().right <= MouseZoom().GetBand().left);
        Button(platform::MouseButton::Left, false, x + 100, y + 40);
        if (!escape)
            Button(platform::MouseButton::Right, false, x + 100, y + 40);
        EXPECT_EQ(Scale(), scale);
        EXPECT_TRUE(MouseZoom().IsActive());
        Run(ID_MOUSE_ZOOM);
        clock += 1000;
    }
}

// Pixel p tinted by an eighth of 0x808080, per channel.
COLORREF Tinted(COLORREF p) {
    return ((p >> 1) & 0x7F7F7F) + ((p >> 2) & 0x3F3F3F) + ((p >> 3) & 0x1F1F1F) + ((0x808080 >> 3) & 0x1F1F1F);
}

TEST_F(MouseZoomTest, TheBandIsFramedAndTintedAndItsSpanFillsTheCurves) {
    if (!vis::graph::GraphContext::IsSampleBarShown())
        Run(ID_VIEW_SAMPLE_BAR);
    ASSERT_TRUE(vis::graph::GraphContext::IsSampleBarShown());
    ASSERT_GT(Context().sampleBar->GetRect().Width(), 0);
    Run(ID_MOUSE_ZOOM);
    const int x0 = Curves().left + 100;
    const int x1 = Curves().left + 300;
    const int y0 = Row(1).top + 3;
    const int y1 = Row(1).bottom - 3;
    const int midY = (y0 + y1) / 2;
    const int inside = (x0 + x1) / 2;
    const COLORREF before = Pixel(*graph, inside, midY);
    const std::int64_t a = TimeAt(x0);
    const std::int64_t b = TimeAt(x1);

    PressAndDrag(x0, y0, x1, y1);
    const RectI band = MouseZoom().GetBand();
    ASSERT_EQ(band.left, x0);
    ASSERT_EQ(band.right, x1);
    EXPECT_EQ(Pixel(*graph, band.left - 1, midY), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(*graph, band.left, midY), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(*graph, band.left + 1, midY), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(*graph, band.left + 2, midY), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(*graph, inside, band.top - 1), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(*graph, inside, band.bottom - 1), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(*graph, inside, midY), Tinted(before));
    views_test::SaveWindowPicture(*graph, "mouse-zoom-band.png");

    Button(platform::MouseButton::Left, false, x1, y1);
    Pump();
    views_test::SaveWindowPicture(*graph, "mouse-zoom-after.png");
    EXPECT_EQ(TimeAt(Curves().left), a);
    // The band's end is at the curve panel's last column, not behind the
    // sample bar right of it.
    EXPECT_NEAR(static_cast<double>(TimeAt(Curves().right - 1)), static_cast<double>(b), 1.0 / Scale());
    EXPECT_NE(Pixel(*graph, inside, midY), Tinted(before));
}

}  // namespace
}  // namespace graph_command_test
