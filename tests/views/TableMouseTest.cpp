// The table pane under the mouse: hit zones and cursor shapes, rows chosen
// by pressing and tracking, the splitter and column-edge drags (bounds,
// selected columns, a lost capture, a synchronisation under the drag),
// sizing by double click, and the wheel.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/services/ProgramSettings.h"
#include "platform/user/popupmenu.h"
#include "resources/resource.h"
#include "tests/views/TableMouseSupport.h"

namespace table_test {
namespace {

// Moves, presses, releases and wheel turns are simulated at client points, and the tests read back
// zones, widths, the current time, the capture and screen pixels. A splitter or edge drag starts
// with a press that takes the capture, shows a bar while the pointer moves, and sets the width
// when it ends, be it by release, Escape or a lost capture. Helpers such as EdgeX work from the
// present widths, so the same call gives another point after a drag, and a point needed again must
// be kept in a variable. Most tests use 300 samples, one uses five to leave room below the rows.
TEST_F(TableMouse, ZonesAndCursorShapes) {
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    const HCURSOR sizing = ::LoadCursorW(nullptr, IDC_SIZEWE);
    const HCURSOR flag = CVisTable::GetFlagCursor();
    ASSERT_NE(flag, nullptr);
    const int bottom = kHeight - 2;
    const int stripX = kWidth - table->GetRightStripWidth() + 2;
    struct Case {
        std::string name;
        // A function and not a fixed point, so the place is worked out from the layout at the
        // moment the case runs.
        std::function<POINT()> at;
        int zone;
        HCURSOR cursor;          // null: the point lies on a child window
        HCURSOR setFlagsCursor;  // in "Set Flags" mode
    };
    // EdgeX(0) + 2 stands here twice: in the caption strip it is an edge that can be dragged,
    // while at row 2 the same x is an ordinary cell point.
    const std::vector<Case> cases = {
        {"time column", [&] { return POINT{TimeX(), RowY(2)}; }, 1, arrow, flag},
        {"time splitter", [&] { return POINT{TimeSplitterX(), RowY(2)}; }, 2, sizing, sizing},
        {"caption", [&] { return POINT{CellsX(), HeaderY()}; }, 3, arrow, arrow},
        {"column edge", [&] { return POINT{EdgeX(0) + 2, HeaderY()}; }, 3, sizing, sizing},
        {"cells", [&] { return POINT{CellsX(), RowY(2)}; }, 4, arrow, flag},
        {"edge below the captions", [&] { return POINT{EdgeX(0) + 2, RowY(2)}; }, 4, arrow, flag},
        {"flag splitter", [&] { return POINT{FlagSplitterX(), RowY(2)}; }, 5, sizing, sizing},
        {"flag column", [&] { return POINT{FlagsX(), RowY(2)}; }, 6, arrow, flag},
        {"horizontal bar", [&] { return POINT{CellsX(), bottom}; }, 7, nullptr, nullptr},
        {"right strip", [&] { return POINT{stripX, RowY(2)}; }, 8, nullptr, nullptr},
        {"corner", [&] { return POINT{FlagsX(), bottom}; }, 9, arrow, arrow},
    };
    for (bool setFlags : {false, true}) {
        if (setFlags)
            Command(CVisTable::kCmdSetFlags);
        ASSERT_EQ(table->IsSetFlagsMode(), setFlags);
        for (const Case& c : cases) {
            const POINT p = c.at();
            ::SetCursor(nullptr);
            // The cursor was set to none just before, so a shape left by the previous case cannot
            // pass for this one.
            Move(p.x, p.y);
            // Called directly because over the horizontal bar and the right strip the pointer is
            // on a child window, and the zone is to be current there as well.
            table->UpdateHitZone();
            EXPECT_EQ(table->GetHitZone(), c.zone) << c.name;
            if (c.cursor != nullptr)
                EXPECT_EQ(::GetCursor(), setFlags ? c.setFlagsCursor : c.cursor) << c.name << " " << setFlags;
        }
    }
}

TEST_F(TableMouse, APressChoosesARowAndTrackingFollowsTheButtonUntilItsRelease) {
    Move(CellsX(), RowY(2));
    Button(true, CellsX(), RowY(2));
    EXPECT_EQ(table->GetCurrentTime(), RowTime(2));
    EXPECT_EQ(table->GetSelectedRow(), 2);
    // With the capture the table keeps getting the moves even when the pointer leaves its window;
    // the release has to give it back.
    EXPECT_EQ(::GetCapture(), table->m_hWnd);
    Move(CellsX(), RowY(5));
    EXPECT_EQ(table->GetCurrentTime(), RowTime(5));
    Button(false, CellsX(), RowY(5));
    EXPECT_EQ(::GetCapture(), nullptr);
    Move(CellsX(), RowY(7));
    EXPECT_EQ(table->GetCurrentTime(), RowTime(5)) << "moves without the button choose nothing";
}

class ShortTableMouse : public TableMouse {
protected:
    // The base SetUp calls this after the object is complete, so the override is in force when the
    // table is filled.
    int Samples() const override { return 5; }
};

TEST_F(ShortTableMouse, BelowTheLastRowNothingIsHitAndTheFlagCommandsDoNothing) {
    ASSERT_EQ(table->GetRowsDrawn(), 5);
    Click(CellsX(), RowY(2));
    EXPECT_EQ(table->GetHitTime(), RowTime(2));
    // Rows count from 0, so five samples fill rows 0 to 4 and row 7 is empty space. The miss
    // leaves the current row alone but clears the hit.
    Click(CellsX(), RowY(7));
    EXPECT_EQ(table->GetCurrentTime(), RowTime(2));
    EXPECT_FALSE(table->GetHitTime()) << "a miss forgets the last hit";
    // These commands place their flag at the last hit; with none there is no time to use, and the
    // list must stay empty.
    for (UINT id : {CVisTable::kCmdPlaceCursorR, CVisTable::kCmdPlaceCursorB, CVisTable::kCmdPlaceNewFlag})
        Command(id);
    Click(CellsX(), RowY(7), {VK_CONTROL});
    Click(CellsX(), RowY(8), {VK_SHIFT});
    EXPECT_TRUE(document->GetFlagList().empty());
}

TEST_F(TableMouse, SplitterDragsSetTheSideColumnsWithinTheirBounds) {
    const int shownTime = table->GetTimeColumnShown();
    const int shownFlags = table->GetFlagColumnShown();
    ASSERT_TRUE(table->IsTimeColumnFollowingFormat());
    // Each move counts from the press, not from the move before it: +20 and then +40 give 40 more
    // pixels, not 60.
    Drag(TimeSplitterX(), RowY(3), {TimeSplitterX() + 20, TimeSplitterX() + 40});
    EXPECT_FALSE(table->IsTimeColumnFollowingFormat()) << "the width the user chose stays";
    EXPECT_FALSE(table->IsTrackingSplitter());
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(table->GetTimeColumnShown(), shownTime + 40);
    EXPECT_EQ(table->GetFlagColumnShown(), shownFlags);

    // Beyond the window: the time column leaves the smallest signal area.
    const int most = kWidth - table->GetRightStripWidth() - 4 * ::GetSystemMetrics(SM_CXHSCROLL) -
                     table->GetFlagColumnShown() - 10;
    Drag(TimeSplitterX(), RowY(3), {kWidth + 300});
    // What stays beside the time column is the right strip, the flag column, two splitters of 5
    // pixels each and four scroll arrow widths for the signals. With arrows of 17 pixels the
    // signal area would keep 68.
    EXPECT_EQ(table->GetTimeColumnShown(), most);
    Drag(TimeSplitterX(), RowY(3), {-300});
    EXPECT_EQ(table->GetTimeColumnShown(), 0);

    // The flag splitter: a drag to the right past the strip hides the column.
    Drag(FlagSplitterX(), RowY(3), {FlagSplitterX() - 30});
    // The flag column lies to the right of its splitter, so a drag 30 to the left makes it 30
    // wider.
    EXPECT_EQ(table->GetFlagColumnShown(), shownFlags + 30);
    Drag(FlagSplitterX(), RowY(3), {kWidth + 300});
    EXPECT_EQ(table->GetFlagColumnShown(), 0);
}

TEST_F(TableMouse, TheDragBarFollowsThePointerAndGoesWithTheDrag) {
    const int y = RowY(3);
    Move(TimeSplitterX(), y);
    Button(true, TimeSplitterX(), y);
    ASSERT_TRUE(table->IsTrackingSplitter());
    Move(TimeSplitterX() + 60, y);
    // The bar lies over the table at the new splitter position.
    const int barX = table->GetTimeColumnShown() + 60 + 2;
    // The table reports its old width until the drag ends, so the bar is looked for at that width
    // plus the 60 dragged, and 2 more to land inside it.
    const POINT screen = Screen(barX, y);
    EXPECT_NE(platform::GetScreenPixel(screen), Pixel(barX, y)) << "the bar covers the table";
    Button(false, TimeSplitterX() + 60, y);
    EXPECT_FALSE(table->IsTrackingSplitter());
    Paint();
    EXPECT_EQ(platform::GetScreenPixel(screen), Pixel(barX, y)) << "the bar is gone";
}

TEST_F(TableMouse, AnEdgeDragSizesItsColumnAndEverySelectedOneWithIt) {
    auto& signals = document->GetSignals();
    const int w1 = ColumnWidth(1);
    // Unselected: only that column.
    Drag(EdgeX(0) + 2, HeaderY(), {EdgeX(0) + 32});
    const int w0 = ColumnWidth(0);
    EXPECT_EQ(ColumnWidth(1), w1);
    // Selected: every selected column takes the width.
    signals[0]->SetSelected(true);
    signals[2]->SetSelected(true);
    // The press is 2 right of the edge and the release 12 left of it, so the width changes by -14.
    // Column 2 takes the resulting width of column 0, not the same change to its own.
    Drag(EdgeX(0) + 2, HeaderY(), {EdgeX(0) - 12});
    EXPECT_EQ(ColumnWidth(0), w0 - 14);
    EXPECT_EQ(ColumnWidth(2), w0 - 14);
    EXPECT_EQ(ColumnWidth(1), w1);
    // Never narrower than 50; a press without a move changes nothing.
    Drag(EdgeX(1) + 2, HeaderY(), {-500});
    EXPECT_EQ(ColumnWidth(1), CVisTable::kMinColumnWidth);
    // An empty list means press and release at one point. The press lies 2 pixels off the edge,
    // and that offset must not be added to the width.
    Drag(EdgeX(1) + 2, HeaderY(), {});
    EXPECT_EQ(ColumnWidth(1), CVisTable::kMinColumnWidth);
    // At most to the strip at the right.
    const int left = EdgeX(1) - ColumnWidth(1);
    Drag(EdgeX(1) + 2, HeaderY(), {kWidth + 500});
    // The column's left side stays where it is, so the greatest width is the distance from there
    // to the strip, less the 5 pixels of the splitter.
    EXPECT_EQ(ColumnWidth(1), kWidth - table->GetRightStripWidth() - 5 - left);
}

TEST_F(TableMouse, ALostCaptureEndsTheDragWithWhatWasDragged) {
    const int w0 = ColumnWidth(0);
    Move(EdgeX(0) + 2, HeaderY());
    Button(true, EdgeX(0) + 2, HeaderY());
    Move(EdgeX(0) + 22, HeaderY());
    ASSERT_TRUE(table->IsTrackingSplitter());
    ::SetCapture(parent.m_hWnd);
    // Giving the capture to the parent makes Windows tell the table that it lost it, and the table
    // ends its drag on that notice with the 20 pixels reached so far.
    Pump();
    EXPECT_FALSE(table->IsTrackingSplitter());
    EXPECT_EQ(ColumnWidth(0), w0 + 20);
    ::ReleaseCapture();
    // Later moves and the release no longer drag.
    Move(EdgeX(0) + 60, HeaderY());
    Button(false, EdgeX(0) + 60, HeaderY());
    EXPECT_EQ(ColumnWidth(0), w0 + 20);

    // Escape ends a drag too, and does not undo it.
    const int timeShown = table->GetTimeColumnShown();
    Move(TimeSplitterX(), RowY(1));
    Button(true, TimeSplitterX(), RowY(1));
    Move(TimeSplitterX() + 25, RowY(1));
    Key(VK_ESCAPE);
    EXPECT_FALSE(table->IsTrackingSplitter());
    EXPECT_EQ(::GetCapture(), nullptr);
    // The button is still down after Escape, so its release arrives outside a drag and must leave
    // the width as it is.
    Button(false, TimeSplitterX() + 25, RowY(1));
    EXPECT_EQ(table->GetTimeColumnShown(), timeShown + 25);

    // Row tracking ends with a lost capture too.
    Move(CellsX(), RowY(2));
    Button(true, CellsX(), RowY(2));
    ::SetCapture(parent.m_hWnd);
    ::ReleaseCapture();
    // The button is still held, but without the capture tracking is over, so row 2 stays current.
    Move(CellsX(), RowY(6));
    EXPECT_EQ(table->GetCurrentTime(), RowTime(2));
    Button(false, CellsX(), RowY(6));
}

TEST_F(TableMouse, AWindowClosedUnderTheDragTakesTheBarAndTheCaptureWithIt) {
    const int y = RowY(3);
    Move(TimeSplitterX(), y);
    Button(true, TimeSplitterX(), y);
    Move(TimeSplitterX() + 60, y);
    // Taken while the window still exists, since the conversion to screen coordinates needs its
    // handle.
    const POINT bar = Screen(table->GetTimeColumnShown() + 62, y);
    ASSERT_TRUE(table->IsTrackingSplitter());
    table->DestroyWindow();
    // The parent goes too, so that nothing is left at the point and the pixel read there can be
    // CLR_INVALID.
    parent.DestroyWindow();
    Pump();
    // The table object is read after its window is destroyed, so it has to outlive that window.
    EXPECT_FALSE(table->IsTrackingSplitter());
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(platform::GetScreenPixel(bar), CLR_INVALID) << "no bar and no window left there";
}

TEST_F(TableMouse, ASynchronisationUnderTheDragKeepsTheDraggedSignal) {
    auto& signals = document->GetSignals();
    doc::Signal* dragged = signals[1];
    doc::Signal* other = signals[2];
    const int otherWidth = other->GetGuiSignal()->GetColumnWidth();
    const int width = ColumnWidth(1);
    // Kept in a variable because the reordering below changes what EdgeX(1) would return.
    const int pressed = EdgeX(1) + 2;
    Move(pressed, HeaderY());
    Button(true, pressed, HeaderY());
    Move(pressed + 10, HeaderY());
    // The list is reordered under the drag: index 1 now holds another signal.
    std::swap(signals[1], signals[2]);
    // The hint makes the table take up the new order in the middle of the drag.
    document->UpdateAllViews(nullptr, kHintAll, nullptr);
    Move(pressed + 28, HeaderY());
    Button(false, pressed + 28, HeaderY());
    EXPECT_FALSE(table->IsTrackingSplitter());
    // The drag holds on to the signal and not to its index: the one pressed gets the 28 pixels
    // although it now stands at index 2.
    EXPECT_EQ(dragged->GetGuiSignal()->GetColumnWidth(), width + 28);
    EXPECT_EQ(other->GetGuiSignal()->GetColumnWidth(), otherWidth);

    // A signal the list drops under the drag is left alone, and nothing else changes.
    std::vector<int> before;
    for (doc::Signal* signal : signals)
        before.push_back(signal->GetGuiSignal()->GetColumnWidth());
    Move(EdgeX(2) + 2, HeaderY());
    Button(true, EdgeX(2) + 2, HeaderY());
    Move(EdgeX(2) + 40, HeaderY());
    // The last entry goes, so indices 0 and 1 still match the widths noted in before.
    document->RemoveSignal(2);
    document->UpdateAllViews(nullptr, kHintAll, nullptr);
    // EdgeX(2) would now give -1, as the list has only two signals, so the release is placed from
    // column 1.
    Button(false, EdgeX(1) + 40, HeaderY());
    EXPECT_FALSE(table->IsTrackingSplitter());
    for (std::size_t i = 0; i < signals.size(); ++i)
        EXPECT_EQ(signals[i]->GetGuiSignal()->GetColumnWidth(), before[i]) << i;
}

TEST_F(TableMouse, DoubleClicksSizeTheColumnsToTheirCaptionsAndTheTimeColumnToItsTimes) {
    auto& signals = document->GetSignals();
    for (doc::Signal* signal : signals)
        signal->GetGuiSignal()->SetColumnWidth(300);
    signals[1]->SetSelected(true);
    signals[2]->SetSelected(true);
    // A time column of 40 is too narrow for its times, which lets the double click further down
    // show that it grows.
    table->SetColumnWidths(40, 100);
    Redraw();

    // The edge of an unselected column: only it.
    DoubleClick(EdgeX(0) + 2, HeaderY());
    const int sized = ColumnWidth(0);
    EXPECT_LT(sized, 300);
    EXPECT_GE(sized, CVisTable::kMinColumnWidth);
    EXPECT_EQ(ColumnWidth(1), 300);
    // A selected one's edge: every selected column.
    DoubleClick(EdgeX(1) + 2, HeaderY());
    EXPECT_LT(ColumnWidth(1), 300);
    EXPECT_LT(ColumnWidth(2), 300);

    // Without caption texts a column keeps the least width.
    vis::Settings& settings = app::ProgramSettings::Instance()->GetVisSettings();
    // The settings are shared through the one program instance, so the old choice is kept and put
    // back after the double click.
    const int primary = settings.GetPrimaryHdrText();
    settings.SetPrimaryHdrText(vis::Settings::kLabelComment);
    ASSERT_EQ(settings.GetHeaderTextAndRule(*signals[0], true).text, L"") << "generated signals have no comment";
    // Widened again, because the first double click already shrank this column and a further
    // change would not show.
    signals[0]->GetGuiSignal()->SetColumnWidth(300);
    Redraw();
    DoubleClick(EdgeX(0) + 2, HeaderY());
    settings.SetPrimaryHdrText(primary);
    EXPECT_EQ(ColumnWidth(0), CVisTable::kMinColumnWidth);

    // The time splitter: the time column fits its widest time.
    ASSERT_EQ(table->GetTimeColumnShown(), 40);
    DoubleClick(TimeSplitterX(), RowY(2));
    CClientDC dc(table);
    // The width depends on the font, so the text is measured in the UI font; the old font goes
    // back before the device context is released.
    CFont* old = dc.SelectObject(GraphEx_GetUIFont());
    const CString first(document->Format(document->GetStartTime(), doc::Document::kRound, false).c_str());
    const int text = dc.GetTextExtent(first).cx;
    dc.SelectObject(old);
    // Only a lower bound, as a later time may be wider than the first one.
    EXPECT_GE(table->GetTimeColumnShown(), text + 10);
    EXPECT_GT(table->GetTimeColumnShown(), 40);

    // On a caption away from an edge: its signal becomes the current one.
    DoubleClick(EdgeX(2) - 20, HeaderY());
    EXPECT_EQ(document->GetCurrentIndex(), 2);
}

TEST_F(TableMouse, APressInTheCornerOpensTheScrollRangesAboveItsRightEdge) {
    // Starting from the minute range makes both the mark in the menu and the change to the hour
    // visible.
    Command(CVisTable::kCmdRangeMinute);
    ASSERT_EQ(table->GetSpanKind(), CVisTable::kMinute);
    platform::PopupMenuRequest asked{};
    UINT marked = 0;
    auto previous = platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest& request) -> UINT {
        // The request is copied for the checks after the click, while the menu's items are read
        // here, with the pop-up still open.
        asked = request;
        for (int i = 0; i < GetMenuItemCount(request.menu); ++i)
            if ((GetMenuState(request.menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0)
                marked = static_cast<UINT>(i);
        // The returned command counts as the user's choice, and the table carries it out as the
        // switch to the hour range.
        return CVisTable::kCmdRangeHour;
    });
    Click(FlagsX(), kHeight - 2);
    // The answerer refers to local variables of this test, so it must be taken out before they go.
    platform::SetPopupMenuAnswerer(previous);
    ASSERT_EQ(asked.owner, table->m_hWnd);
    // The position of the marked item is compared with the range's own value, so the menu's order
    // and those values must agree.
    EXPECT_EQ(marked, static_cast<UINT>(CVisTable::kMinute)) << "the radio mark on the range";
    CRect window;
    table->GetWindowRect(&window);
    EXPECT_EQ(asked.at.x, window.right - table->GetRightStripWidth());
    EXPECT_EQ(asked.at.y, window.bottom);
    EXPECT_NE(asked.flags & TPM_RIGHTALIGN, 0u);
    EXPECT_EQ(table->GetSpanKind(), CVisTable::kHour);
}

TEST_F(TableMouse, EachTurnOfTheWheelMovesOneRow) {
    const std::int64_t start = table->GetTimePosition();
    for (int turn = 1; turn <= 3; ++turn) {
        Move(CellsX(), RowY(3));
        // -120 is one notch of the wheel towards the user, and it moves the page one row later.
        platform::SimulateMouseWheel(-120, Screen(CellsX(), RowY(3)), clock += 10);
        Paint();
        EXPECT_EQ(table->GetTimePosition(), Step(start, turn)) << turn;
    }
    platform::SimulateMouseWheel(120, Screen(CellsX(), RowY(3)), clock += 10);
    Paint();
    // Three turns forward and one back leave the page two rows from its start.
    EXPECT_EQ(table->GetTimePosition(), Step(start, 2));
}

}  // namespace
}  // namespace table_test
