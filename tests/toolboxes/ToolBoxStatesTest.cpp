// Minimised tool boxes and the boxes' saved state, in the docking tests'
// frame: three boxes in the bottom row and one at the left.
#include "toolboxes/ToolBoxStates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user/simulate.h"
#include "platform/win32/registry.h"
#include "tests/toolboxes/ToolBoxFrame.h"

namespace tool_box_states_test {
namespace {

// Drives four docked tool boxes through minimise, restore, save and load, and compares the rows of
// the bottom and left dock bars as text after each move. A minimised box leaves a numbered place
// in its row and moves to an outer row; restoring puts it back in that place. Saving writes sizes
// and a minimising number per box to the profile and restores the boxes; loading applies the sizes
// and returns the numbers, which a separate call turns back into minimised boxes. The tests call
// Idle before they read the rows. The profile is the application member's, under one section per
// box id.
class ToolBoxStates : public tool_box_frame::ToolBoxFrame {
protected:
    void SetUp() override {
        // SetRegistryKey moves the profile calls from an ini file to the registry, which
        // GetSectionKey needs to return a key.
        application.SetRegistryKey(L"Vantreol");
        ToolBoxFrame::SetUp();
    }
    static CRect ClientOf(const CWnd& wnd) {
        CRect r;
        wnd.GetClientRect(&r);
        return r;
    }
    CString Section(int id) const {
        CString section;
        section.Format(L"TestState-Toolbox%d", id);
        return section;
    }
    // The default of -1 tells a value that was not written from a saved 0, which stands for a box
    // that is not minimised. GetProfileInt returns an unsigned number, so the cast is what brings
    // -1 back.
    int Read(int id, LPCTSTR value, int otherwise = -1) {
        return static_cast<int>(application.GetProfileInt(Section(id), value, otherwise));
    }

    // Constructing a CWinApp makes it the one that AfxGetApp returns, so a test must not create a
    // second.
    CWinApp application{L"Tool Box States Test"};
};

TEST_F(ToolBoxStates, MinimisedBoxesGoToAnOuterRowAndComeBackToTheirPlaces) {
    CDockBar& bottom = *Side(AFX_IDW_DOCKBAR_BOTTOM);
    CDockBar& left = *Side(AFX_IDW_DOCKBAR_LEFT);
    // Sizes chosen with a splitter, then the row shared among the rest.
    const CPoint edge = EdgeCentre(boxes[0], HTRIGHT);
    Drag(edge, {dock_drag_script::MoveTo(edge + CPoint(40, 0)), dock_drag_script::LeftUp(edge + CPoint(40, 0))});
    Idle();
    // Taken before the first minimising, as the sizes to which the row must return at the end of
    // the test.
    const CSize chosen[] = {boxes[0].GetPreferredHorzSize(), boxes[1].GetPreferredHorzSize(),
                            boxes[2].GetPreferredHorzSize()};
    const int caption = boxes[0].GetCaptionHeight();

    struct Step {
        const char* name;
        int box;
        bool minimise;
        // Rows stand between bars, and #3001 is the place kept for box 1, whose id is 3000 plus
        // its index. The outer row is the last one at the bottom but the first one at the left,
        // hence "| Left | #3003 |".
        const char* bottomRows;
        const char* leftRows;
    };
    // The steps build on each other and cannot be reordered. Box 1 opens the outer row and box 0
    // joins behind it; when box 1 goes back, "First" stays there alone, and restoring box 0
    // removes the row.
    const Step steps[] = {
        {"the bottom's first: a new last row", 1, true, "| First #3001 Third | Second |", "| Left |"},
        {"a second joins it", 0, true, "| #3000 #3001 Third | Second First |", "| Left |"},
        {"the left's: a new first row", 3, true, "| #3000 #3001 Third | Second First |", "| Left | #3003 |"},
        {"back to its place", 1, false, "| #3000 Second Third | First |", "| Left | #3003 |"},
        {"the last of its row: the row goes", 0, false, "| First Second Third |", "| Left | #3003 |"},
        {"the left's back", 3, false, "| First Second Third |", "| Left |"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        tool_box_frame::CRowBox& box = boxes[s.box];
        s.minimise ? box.Minimize() : box.Restore();
        // Checked before Idle, since the box's own state has to change at once, whereas the rows
        // are read after it.
        EXPECT_EQ(box.IsMinimized(), s.minimise);
        Idle();
        EXPECT_EQ(Entries(bottom), s.bottomRows);
        EXPECT_EQ(Entries(left), s.leftRows);
        if (s.minimise) {
            const bool horizontal = s.box != 3;
            // The long side is six caption heights and the short one a caption height plus 8. Box
            // 3 is docked at the left, so its two measures are swapped.
            EXPECT_EQ(Window(box).Size(), horizontal ? CSize(6 * caption, caption + 8) : CSize(caption + 8, 6 * caption));
            EXPECT_EQ(ClientOf(box).Height(), 0);
        } else {
            EXPECT_GT(ClientOf(box).Height(), 0);
        }
    }
    // Restored, the row's boxes have the sizes chosen before.
    boxes[1].Minimize();
    Idle();
    boxes[1].Restore();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(boxes[i].GetHorzSize(), chosen[i]) << i;
    // A floating box is not minimised.
    frame->FloatControlBar(&boxes[2], CPoint(300, 200));
    boxes[2].Minimize();
    EXPECT_FALSE(boxes[2].IsMinimized());
}

TEST_F(ToolBoxStates, CtrlAndCtrlShiftClicksTakeTheDockBarOrAllFour) {
    EXPECT_EQ(CollectToolBoxes(frame).size(), 4u);
    // With a dock bar given, only that bar's boxes are returned, in their order along the row.
    EXPECT_EQ(CollectToolBoxes(frame, Side(AFX_IDW_DOCKBAR_BOTTOM)),
              (std::vector<CToolBox*>{&boxes[0], &boxes[1], &boxes[2]}));
    // Each simulated key event gets a later time than the one before, because every call
    // increments this counter.
    DWORD time = 900000;
    auto clickMinimise = [&](tool_box_frame::CRowBox& box, bool shift) {
        platform::SimulateKey(VK_CONTROL, true, {}, ++time);
        if (shift)
            platform::SimulateKey(VK_SHIFT, true, {}, ++time);
        // The key state a thread sees follows the input messages it has taken from its queue, so
        // the keys are pumped before the click is sent. Otherwise the handler could find Ctrl and
        // Shift still up.
        test::PumpMessages();
        box.SendMessage(WM_NCLBUTTONUP, HTMINBUTTON, 0);
        if (shift)
            platform::SimulateKey(VK_SHIFT, false, {}, ++time);
        platform::SimulateKey(VK_CONTROL, false, {}, ++time);
        test::PumpMessages();
        Idle();
    };
    clickMinimise(boxes[3], true);
    for (tool_box_frame::CRowBox& box : boxes)
        EXPECT_TRUE(box.IsMinimized());
    // The same click restores when the boxes are minimised. It goes to a bottom box this time,
    // while the first went to the left one, so the reach does not depend on the side clicked.
    clickMinimise(boxes[0], true);
    for (tool_box_frame::CRowBox& box : boxes)
        EXPECT_FALSE(box.IsMinimized());
    EXPECT_EQ(::GetFocus(), boxes[0].m_hWnd) << "the clicked box takes the focus";
    // Hidden boxes are left out.
    frame->ShowControlBar(&boxes[1], FALSE, FALSE);
    EXPECT_EQ(CollectToolBoxes(frame).size(), 3u);
    MinimizeAllToolBoxes(frame, true);
    EXPECT_FALSE(boxes[1].IsMinimized());
    EXPECT_TRUE(boxes[0].IsMinimized() && boxes[2].IsMinimized() && boxes[3].IsMinimized());
}

TEST_F(ToolBoxStates, StatesGoToTheProfileNumberedAlongTheSidesAndComeBack) {
    // Minimised bottom first, the left last: numbered left, top, right, bottom.
    boxes[2].Minimize();
    boxes[0].Minimize();
    boxes[3].Minimize();
    Idle();
    // These sizes are read while the boxes are minimised; the profile must hold the same ones, not
    // those of the small caption windows.
    const CSize third = boxes[2].GetPreferredHorzSize();
    const CSize left = boxes[3].GetPreferredVertSize();
    SaveToolBoxStates(frame, L"TestState");
    // Box 3 was minimised last but gets 1, because the left side is counted first. The bottom's
    // follow in the order of their outer row, 3002 then 3000, and 0 marks the box that was not
    // minimised.
    EXPECT_EQ(Read(3003, L"Minimized"), 1);
    EXPECT_EQ(Read(3002, L"Minimized"), 2);
    EXPECT_EQ(Read(3000, L"Minimized"), 3);
    EXPECT_EQ(Read(3001, L"Minimized"), 0);
    for (tool_box_frame::CRowBox& box : boxes)
        EXPECT_FALSE(box.IsMinimized()) << "restored before the dock state is saved";
    // The sizes un-minimised, ten values in this order.
    EXPECT_EQ(Read(3002, L"HorzCX"), third.cx);
    EXPECT_EQ(Read(3002, L"PreferredHorzCY"), third.cy);
    EXPECT_EQ(Read(3003, L"VertCX"), left.cx);
    EXPECT_EQ(Read(3003, L"VertCY"), boxes[3].GetVertSize().cy);
    const std::vector<std::wstring> order = {L"HorzCX", L"HorzCY", L"PreferredHorzCX", L"PreferredHorzCY", L"VertCX",
                                             L"VertCY", L"PreferredVertCX", L"PreferredVertCY", L"FloatingCX",
                                             L"FloatingCY"};
    std::vector<std::wstring> written;
    // Box 3001 was not minimised, and its section still has all ten sizes. The key returned is the
    // caller's to close.
    HKEY key = application.GetSectionKey(Section(3001));
    ASSERT_NE(key, nullptr);
    for (DWORD i = 0;; ++i) {
        wchar_t name[64];
        // RegEnumValueW overwrites the length with that of the name found, so it must be 64 again
        // for each value.
        DWORD length = 64;
        if (::RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        if (std::wstring(name) != L"Minimized")
            written.emplace_back(name);
    }
    ::RegCloseKey(key);
    EXPECT_EQ(written, order);

    // Read back: sizes below their minimums are raised to them, huge ones held.
    application.WriteProfileInt(Section(3000), L"HorzCX", 20);
    application.WriteProfileInt(Section(3000), L"PreferredVertCY", 5);
    application.WriteProfileInt(Section(3000), L"FloatingCX", 2000000000);
    application.WriteProfileInt(Section(3001), L"HorzCY", 321);
    // The map goes from minimising number to box id, so 3001 with its saved 0 is not in it. The
    // sizes are applied here, but the boxes are minimised only by the later call.
    const std::map<int, UINT> minimized = LoadToolBoxStates(frame, L"TestState");
    EXPECT_EQ(minimized, (std::map<int, UINT>{{1, 3003}, {2, 3002}, {3, 3000}}));
    EXPECT_EQ(boxes[0].GetHorzSize().cx, 100);
    EXPECT_EQ(boxes[0].GetPreferredVertSize().cy, 32);
    EXPECT_EQ(boxes[0].GetFloatSize().cx, 32767);
    EXPECT_EQ(boxes[1].GetHorzSize().cy, 321);
    // Minimised again in that order: the left, then the bottom's in their former order.
    MinimizeToolBoxes(frame, minimized);
    Idle();
    EXPECT_EQ(Entries(*Side(AFX_IDW_DOCKBAR_LEFT)), "| Left | #3003 |");
    EXPECT_EQ(Entries(*Side(AFX_IDW_DOCKBAR_BOTTOM)), "| #3000 Second #3002 | Third First |");
}

TEST_F(ToolBoxStates, AMinimisedBoxThatFloatsShowsItsClientAndTakesTheFocus) {
    boxes[1].Minimize();
    Idle();
    // Floating a minimised box ends its minimised state without a call to Restore, and its client
    // area has a height again.
    frame->FloatControlBar(&boxes[1], CPoint(300, 200), CBRS_ALIGN_TOP);
    Idle();
    ASSERT_TRUE(boxes[1].IsFloating());
    EXPECT_FALSE(boxes[1].IsMinimized());
    EXPECT_GT(ClientOf(boxes[1]).Height(), 0);
    boxes[1].SetFocus();
    EXPECT_EQ(::GetFocus(), boxes[1].m_hWnd);
    // A restore that finds no place kept leaves the box where it is.
    EXPECT_EQ(Entries(*Side(AFX_IDW_DOCKBAR_BOTTOM)).find("Second"), std::string::npos);
}

}  // namespace
}  // namespace tool_box_states_test
