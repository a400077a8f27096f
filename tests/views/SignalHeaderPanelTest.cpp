// The signal header column: selecting with clicks, Shift, Ctrl and double
// clicks, the drag threshold, dropping into a stack and above the first row,
// dropping after the list changed during the drag, auto-scrolling, resizing
// rows, the arrow keys, the Signal menu and fitting the column's width.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/user/popupmenu.h"
#include "services/app/ProgramSettings.h"
#include "services/app/Settings.h"
#include "tests/views/PaneTestSupport.h"
#include "tests/views/SignalMenuFrame.h"
#include "tests/views/SignalPanelsSupport.h"
#include "views/graph/SignalHeaderPanel.h"

namespace views_test {
namespace {

using vis::layout::kLButtonDblClk;
using vis::layout::kLButtonDown;
using vis::layout::kLButtonUp;
using vis::layout::kMouseMove;
using vis::layout::kRButtonDown;
using vis::layout::kRButtonUp;

class SignalHeaderTest : public SignalPanelsTest {
protected:
    PointI Row(int row, int dy = kRowHeight / 2) { return RowPoint(Header(), row, 40, dy); }
    // Paints the column as the window would after the repaint it asked for.
    void Paint() {
        test::RecordingRenderer renderer(800, 600);
        Header().Paint(renderer, Header().GetRect());
    }
    // Presses on row, moves the mouse to to (painting, so the drop mark
    // follows) and releases there.
    void Drag(int row, PointI to) {
        Mouse(kLButtonDown, Row(row));
        Mouse(kMouseMove, PointI{Row(row).x, Row(row).y + 10});
        ASSERT_TRUE(Header().IsDragging());
        Mouse(kMouseMove, to);
        Paint();
        Mouse(kLButtonUp, to);
    }
    std::intptr_t LastCurrentSignalArgument() {
        for (auto update = view.updates.begin(); update != view.updates.end(); ++update)
            if (update->first == kHintCurrentSignal)
                return update->second;
        return -1;
    }
};

TEST_F(SignalHeaderTest, ClicksSelectWithShiftExtendingAndCtrlTogglingAndADoubleClickMakesCurrentForAll) {
    struct Step {
        int row;
        int flags;
        bool doubleClick;
        const char* selection;
        int current;
        std::intptr_t argument;  // of hint 8
    };
    const Step steps[] = {
        {1, 0, false, ".s....", 1, 0},
        {3, kShiftKey, false, ".sss..", 3, 0},
        {2, kCtrlKey, false, ".s.s..", 2, 0},
        {4, kShiftKey | kCtrlKey, false, ".ssss.", 4, 0},  // from the anchor 2, keeping 1
        {5, 0, true, ".....s", 5, 2},
        {0, kCtrlKey, true, "s....s", 0, 0},  // Ctrl: no current signal for all views
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("row " + std::to_string(step.row));
        view.updates.clear();
        Mouse(step.doubleClick ? kLButtonDblClk : kLButtonDown, Row(step.row), step.flags);
        Mouse(kLButtonUp, Row(step.row), step.flags);
        EXPECT_EQ(Selection(), step.selection);
        EXPECT_EQ(document->GetCurrentIndex(), step.row);
        EXPECT_EQ(LastCurrentSignalArgument(), step.argument);
    }
}

TEST_F(SignalHeaderTest, AMoveOfThreePixelsIsAClickAndFourStartADrag) {
    struct Case {
        int dx;
        int dy;
        bool drags;
    };
    for (const Case c : {Case{3, 0, false}, Case{2, 1, false}, Case{0, -3, false}, Case{2, 2, true},
                         Case{0, 4, true}, Case{-4, 0, true}}) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        RememberOrder();
        const PointI press = Row(1);
        Mouse(kLButtonDown, press);
        Mouse(kMouseMove, PointI{press.x + c.dx, press.y + c.dy});
        EXPECT_EQ(Header().IsDragging(), c.drags);
        EXPECT_EQ(owner.hasCapture, c.drags);
        Paint();
        Mouse(kLButtonUp, PointI{press.x + c.dx, press.y + c.dy});
        EXPECT_FALSE(Header().IsDragging());
        EXPECT_EQ(Order(), "012345");  // dropped where it was
        EXPECT_EQ(Selection(), ".s....");
    }
}

TEST_F(SignalHeaderTest, DroppingBetweenStackMembersJoinsTheStack) {
    // Rows: 0, 1, the stack 2-3-4 (one row, 70 pixels: strips 15, 15, 40), 5.
    Stack(2, 4, 0);
    RememberOrder();
    const int stackTop = Row(2, 0).y;
    Drag(0, PointI{40, stackTop + 20});  // below member 2's strip middle, above member 3's
    EXPECT_EQ(Order(), "120345");
    for (int i : {1, 2, 3})
        EXPECT_TRUE(At(i).IsBackground()) << i;
    EXPECT_FALSE(At(4).IsBackground());
    EXPECT_EQ(At(2).GetStackIndex(), At(3).GetStackIndex());
    EXPECT_EQ(document->GetCurrentIndex(), 2);  // the dragged one stays current
    EXPECT_EQ(view.hints.back(), kHintSignalsMoved);
}

TEST_F(SignalHeaderTest, DroppingAboveTheFirstRowInsertsAtTheTop) {
    RememberOrder();
    At(4).SetSelected(true);
    Mouse(kLButtonDown, Row(3));  // selects 3 alone
    Mouse(kMouseMove, Row(3, 30));
    Mouse(kMouseMove, PointI{40, Header().GetRect().top + 2});
    Paint();
    Mouse(kLButtonUp, PointI{40, Header().GetRect().top + 2});
    EXPECT_EQ(Order(), "301245");
}

TEST_F(SignalHeaderTest, ADropMovesExactlyTheDraggedSignalsThatAreStillListed) {
    RememberOrder();
    Mouse(kLButtonDown, Row(1));
    At(2).SetSelected(true);  // by the Signals tool box, before the drag starts
    Mouse(kMouseMove, Row(1, 30));
    ASSERT_EQ(Header().GetDraggedSignals().size(), 2u);
    // While the drag runs, the synchronisation takes signal 2 away and the
    // Signals tool box selects signal 4.
    document->RemoveSignal(IndexOf(original[2]));
    At(3).SetSelected(true);  // original 4
    const PointI below = Row(4, kRowHeight - 2);  // the last row now
    Mouse(kMouseMove, below);
    Paint();
    Mouse(kLButtonUp, below);
    EXPECT_EQ(Order(), "03451");
    EXPECT_EQ(IndexOf(original[2]), static_cast<int>(document->GetSignals().size()));
}

TEST_F(SignalHeaderTest, DraggingBeyondThePanelScrollsFasterTheFurtherTheMouseIs) {
    for (doc::Signal* signal : document->GetSignals())
        signal->SetHeight(150);
    context->OnDocumentChange(kHintRowLayout, nullptr);
    vis::graph::VertScrollBarPanel& bar = *context->vertScrollBar;
    ASSERT_TRUE(bar.SetPosition(300));
    const RectI rect = Header().GetRect();
    Mouse(kLButtonDown, PointI{40, rect.top + 100});
    Mouse(kMouseMove, PointI{40, rect.top + 110});
    const auto HeaderTimer = [&] {
        return std::find_if(owner.timers.begin(), owner.timers.end(),
                            [&](const auto& entry) { return entry.second.panel == &Header(); });
    };
    ASSERT_NE(HeaderTimer(), owner.timers.end());
    const unsigned timer = HeaderTimer()->first;
    EXPECT_EQ(HeaderTimer()->second.milliseconds, 100u);
    struct Tick {
        int y;  // of the mouse
        std::int64_t position;  // after the tick
    };
    for (const Tick tick : {Tick{rect.top - 30, 270}, Tick{rect.top - 30, 240}, Tick{rect.top - 100, 140},
                            Tick{rect.top + 50, 140}, Tick{rect.bottom + 20, 160}}) {
        Mouse(kMouseMove, PointI{40, tick.y});
        owner.Fire(timer);
        EXPECT_EQ(bar.GetPosition(), tick.position) << tick.y;
    }
    Mouse(kLButtonUp, PointI{40, rect.top + 50});
    EXPECT_EQ(HeaderTimer(), owner.timers.end());
    EXPECT_FALSE(owner.hasCapture);
}

TEST_F(SignalHeaderTest, ResizingASelectedRowGivesEverySelectedRowItsHeightAndARightClickRestoresIt) {
    SetSelection("sss...");
    struct Case {
        int row;
        bool cancel;
        const char* heights;  // of rows 0 to 4, in tens of pixels
    };
    // Row 1 is selected; row 4 is not, and only it changes.
    for (const Case c : {Case{1, true, "44444"}, Case{1, false, "66644"}, Case{4, false, "66646"}}) {
        const PointI at = Row(c.row, At(c.row).GetHeight() + 2);  // in the gap below the row
        const int before = At(c.row).GetHeight();
        Mouse(kLButtonDown, at);
        ASSERT_TRUE(Header().IsResizing());
        EXPECT_EQ(owner.cursor, vis::layout::PanelOwner::kNorthSouthCursor);
        view.hints.clear();
        Mouse(kMouseMove, PointI{at.x, at.y + 20});
        EXPECT_EQ(At(c.row).GetHeight(), before + 20);
        EXPECT_EQ(view.hints, (std::vector<LPARAM>{kHintRowLayout}));
        if (c.cancel) {
            Mouse(kRButtonDown, PointI{at.x, at.y + 20});
            Mouse(kRButtonUp, PointI{at.x, at.y + 20});  // no menu after a cancel
        }
        Mouse(kLButtonUp, PointI{at.x, at.y + 20});
        EXPECT_FALSE(Header().IsResizing());
        std::string heights;
        for (int i = 0; i < 5; ++i)
            heights += static_cast<char>('0' + At(i).GetHeight() / 10);
        EXPECT_EQ(heights, c.heights);
    }
}

TEST_F(SignalHeaderTest, ArrowKeysSkipHiddenRowsAndAtTheEndsOnlyNotify) {
    SetSelection("....h.");
    struct Case {
        int current;  // before; the anchor too
        unsigned key;
        int flags;
        int expectedCurrent;
        const char* selection;
    };
    const Case cases[] = {
        {-1, VK_DOWN, 0, 0, "s...h."},  // no current: the first visible one
        {3, VK_DOWN, 0, 5, "....hs"},   // over the hidden 4
        {5, VK_DOWN, 0, 5, "....h."},   // at the end: nothing changes
        {0, VK_UP, 0, 0, "....h."},
        {1, VK_DOWN, kShiftKey, 2, ".ss.h."},
        {1, VK_DOWN, kCtrlKey, 2, "....h."},  // only the current one moves
        {2, VK_SPACE, 0, 2, "..s.h."},
        {5, VK_SPACE, kShiftKey, 5, "...shs"},  // from the anchor, which is 3 here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " key " + std::to_string(c.key));
        SetSelection("....h.");
        document->SetCurrentIndex(c.current);
        document->SetAnchorIndex(c.key == VK_SPACE && c.flags == kShiftKey ? 3 : c.current);
        view.hints.clear();
        EXPECT_TRUE(Header().OnKeyDown(c.key, c.flags));
        EXPECT_EQ(document->GetCurrentIndex(), c.expectedCurrent);
        EXPECT_EQ(Selection(), c.selection);
        EXPECT_EQ(view.hints.front(), kHintCurrentSignal);
    }
    EXPECT_FALSE(Header().OnKeyDown('A', 0));
}

// A main window whose menu bar has the Signal menu third, and a pane that
// hosts the graph's tree for the context (menus are owned by it).
class SignalMenuTest : public SignalHeaderTest {
protected:
    void SetUp() override {
        SignalHeaderTest::SetUp();
        frame = pane_test::MakeSignalMenuFrame({{0, nullptr},
                                                {COrvalenVisWnd::kCmdSelectAll, L"Select &All"},
                                                {0, nullptr},
                                                {COrvalenVisWnd::kCmdShowSignals, L"Sho&w"},
                                                {0, nullptr},
                                                {COrvalenVisWnd::kCmdHideSignals, L"&Hide"},
                                                {COrvalenVisWnd::kCmdStackFirst, L"Stack"}});
        ASSERT_NE(frame, nullptr);
        application.m_pMainWnd = frame;
        pane = new pane_test::RowPane(nullptr);
        ASSERT_TRUE(pane->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), frame, 1));
        BuildContext(pane);
        previous = platform::SetPopupMenuAnswerer([this](const platform::PopupMenuRequest& request) -> UINT {
            menuOwner = request.owner;
            for (int i = 0; i < GetMenuItemCount(request.menu); ++i) {
                wchar_t text[64] = {};
                GetMenuStringW(request.menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
                items.push_back(text[0] ? text : L"-");
            }
            return 0;
        });
    }
    void TearDown() override {
        platform::SetPopupMenuAnswerer(previous);
        context.reset();
        application.m_pMainWnd = nullptr;
        pane->DestroyWindow();
        delete pane;
        frame->DestroyWindow();
        SignalHeaderTest::TearDown();
    }

    CWinApp application{L"Header Test"};
    CFrameWnd* frame = nullptr;
    pane_test::RowPane* pane = nullptr;
    platform::PopupMenuAnswerer previous;
    std::vector<std::wstring> items;
    HWND menuOwner = nullptr;
};

TEST_F(SignalMenuTest, ARightClickSelectsTheHeaderThenOpensTheSignalMenuWithoutShow) {
    SetSelection("s.....");
    Mouse(kRButtonDown, Row(2));
    Mouse(kRButtonUp, Row(2));
    EXPECT_EQ(Selection(), "..s...");
    EXPECT_EQ(document->GetCurrentIndex(), 2);
    EXPECT_EQ(menuOwner, pane->m_hWnd);
    EXPECT_EQ(items, (std::vector<std::wstring>{L"Select &All", L"-", L"&Hide", L"Stack"}));
}

TEST_F(SignalMenuTest, ARightClickOnASelectedHeaderKeepsTheSelectionAndOneThatCancelsADragOpensNoMenu) {
    SetSelection(".ss...");
    Mouse(kRButtonDown, Row(2));
    Mouse(kRButtonUp, Row(2));
    EXPECT_EQ(Selection(), ".ss...");
    EXPECT_EQ(items.size(), 4u);
    items.clear();
    RememberOrder();
    Mouse(kLButtonDown, Row(1));
    Mouse(kMouseMove, Row(4));
    ASSERT_TRUE(Header().IsDragging());
    Mouse(kRButtonDown, Row(4));
    EXPECT_FALSE(Header().IsDragging());
    Mouse(kRButtonUp, Row(4));
    Mouse(kLButtonUp, Row(4));
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(Order(), "012345");
}

TEST_F(SignalHeaderTest, FitWidthMakesTheColumnAsWideAsTheWidestHeaderWithTwelvePixelsPerFurtherStackMember) {
    // The recording renderer's bold font is 8 pixels a character; a cell
    // needs its text, the two margins (5 and 10), the 2-pixel inner frame,
    // and the column the 5-pixel margin left of the cells.
    vis::Settings& settings = app::ProgramSettings::Instance()->GetVisSettings();
    settings.SetPrimaryHdrText(vis::Settings::kLabelName);
    const auto needed = [&](int i, int members) {
        return 8 * static_cast<int>(settings.GetHeaderText(At(i), true).size()) + 17 + 12 * (members - 1);
    };
    for (int stacked : {1, 3}) {
        SCOPED_TRACE(stacked);
        if (stacked > 1)
            Stack(1, 3, 0);
        int widest = 0;
        for (int i = 0; i < kPanelSignals; ++i)
            widest = std::max(widest, needed(i, i >= 1 && i <= 3 ? stacked : 1));
        Header().FitWidth(PointI{}, 0);
        EXPECT_EQ(owner.invalidated.back(), &Header());  // the next paint measures
        Paint();
        EXPECT_EQ(context->headerColumn->GetPreferredSize(vis::layout::kHorizontal), widest + 5);
        EXPECT_EQ(Header().GetRect().Width(), widest + 5);
    }
}

}  // namespace
}  // namespace views_test
