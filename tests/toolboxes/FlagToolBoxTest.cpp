// The Flags box: the list of the active document, the filter and its kind
// menu, the show and hide menus with the views' hints, the buttons' enabling
// once per tick, the tooltip of a disabled button, the list's notifications,
// the registry values, and selecting a flag from elsewhere.
#include <gtest/gtest.h>

#include "tests/toolboxes/FlagBoxesSupport.h"
#include "views/graph/CVisGraphNg.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphPanel.h"

namespace flag_tool_box_test {
namespace {

using namespace flag_boxes_test;
using doc::FlagKind;
using Names = std::vector<std::wstring>;

// What a kind menu offered: each command with its check mark and whether it has a picture.
struct Offered {
    UINT command;
    bool checked;
    bool picture;
    // Memberwise equality lets a whole menu be checked with one EXPECT_EQ on a vector, so the
    // order of the items counts as well as their marks and pictures.
    bool operator==(const Offered&) const = default;
};

// Seven rows while the chain is expanded: R, One, Two, Chain with c1 and c2 under it, and Shade.
// The tests spell out these names and times, so a flag added here changes the rows they expect.
class FlagToolBox : public FlagBoxes {
protected:
    void SetUp() override {
        FlagBoxes::SetUp();
        Add(L"R", 10);
        one = Add(L"One", 20);
        two = Add(L"Two", 25);
        // The chain starts with a chain count of 0 although it is listed and expanded. The test of
        // the show menu needs this start to see the count go from 0 to 1.
        chain = Group({Add(L"c1", 30, FlagKind::TimeMeasurement, false), Add(L"c2", 40, FlagKind::TimeMeasurement, false)},
                      L"Chain", true);
        Add(L"Shade", 50, FlagKind::Shading);
        document.GetFlagList().NumberChains();
        // False lists the document's flags; the tests pass true for the state without a document.
        box->UpdateList(false);
        // What the setup itself sent is dropped here and in the next line, so the tests can
        // compare the whole record of hints and notifications from their own first action on.
        hints.hints.clear();
        hub.Clear();
    }

    // Clicks a button whose menu the answer (a command or 0) closes; returns what was offered.
    std::vector<Offered> Menu(UINT button, UINT answer) {
        std::vector<Offered> offered;
        // The answerer stands in for the user while the click below is handled: it reads the menu
        // as it was offered, then returns the chosen command. The items are therefore seen before
        // the choice takes effect, and a changed check mark shows only at the next call.
        platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest& request) -> UINT {
            for (int i = 0; i < ::GetMenuItemCount(request.menu); ++i) {
                MENUITEMINFOW item{};
                item.cbSize = sizeof(item);
                item.fMask = MIIM_ID | MIIM_STATE | MIIM_BITMAP;
                ::GetMenuItemInfoW(request.menu, static_cast<UINT>(i), TRUE, &item);
                // Read by position, so the order in the vector is the order on the menu.
                offered.push_back({item.wID, (item.fState & MFS_CHECKED) != 0, item.hbmpItem != nullptr});
            }
            CRect below;
            // The menu has to open at the button's lower left corner, compared in screen
            // coordinates.
            box->GetButton(button).GetWindowRect(&below);
            EXPECT_EQ(CPoint(request.at), CPoint(below.left, below.bottom));
            return answer;
        });
        ClickOn(box->GetButton(button));
        // The answerer holds references to this call's locals, so it must be taken away before the
        // function returns; a later menu would otherwise write into a vector that is gone.
        platform::SetPopupMenuAnswerer(nullptr);
        return offered;
    }
    // Sets the selection on the entries themselves, not through clicks in the list, so a test
    // decides when UpdateButtons sees it. An empty list deselects everything.
    void SelectOnly(std::initializer_list<doc::FlagListEntry*> entries) {
        // Groups are not in this loop's sequence and are reached through their members; a group is
        // cleared once for each member, which does no harm. All clearing comes before the setting,
        // as an entry set earlier could be cleared again.
        for (const doc::Flag* flag : document.GetFlagList()) {
            const_cast<doc::Flag*>(flag)->SetSelected(false);
            if (flag->GetGroup())
                flag->GetGroup()->SetSelected(false);
        }
        for (doc::FlagListEntry* entry : entries)
            entry->SetSelected(true);
        box->GetList().Invalidate();
    }
    bool Enabled(UINT id) { return box->GetButton(id).IsWindowEnabled() != FALSE; }

    doc::Flag* one = nullptr;
    doc::Flag* two = nullptr;
    doc::FlagGroup* chain = nullptr;
};

TEST_F(FlagToolBox, TheFilterListsEveryKindWhileOffAndAChosenKindSwitchesItOn) {
    // The registry is written first and LoadState then reads it, so the filter starts from known
    // values: bits 2 with the switch off.
    application.WriteProfileInt(L"Settings", L"FlagListFilterBits", 2);  // flags only
    application.WriteProfileInt(L"Settings", L"FlagListFilterEnabled", 0);
    box->LoadState(L"ControlBarState");
    box->UpdateList(false);
    EXPECT_FALSE(box->IsFilterOn());
    EXPECT_EQ(Rows(), (Names{L"R", L"One", L"Two", L"Chain", L"c1", L"c2", L"Shade"})) << "off: every kind";

    // The filter menu: its kinds with pictures, checked by the bits, never the shades.
    const std::vector<Offered> offered = Menu(CFlagToolBox::kFilterMenuButtonId, ID_FLAG_KIND_CURSORS);
    EXPECT_EQ(offered, (std::vector<Offered>{{ID_FLAG_KIND_CURSORS, false, true},
                                             {ID_FLAG_KIND_FLAGS, true, true},
                                             {ID_FLAG_KIND_CHAINS, false, true},
                                             {ID_FLAG_KIND_SIGNAL_DIMENSIONINGS, false, true}}));
    EXPECT_TRUE(box->IsFilterOn()) << "a kind chosen switches the filter on";
    // The chosen kind is toggled in the stored bits: 2 for flags plus 1 for cursors gives 3.
    EXPECT_EQ(box->GetFilterBits(), 3);
    EXPECT_EQ(Rows(), (Names{L"R", L"One", L"Two", L"Shade"})) << "shadings stay listed";
    // Item 0 is the cursors' one, now checked by the choice before. Choosing the flags this time
    // takes their bit out, 3 - 2 = 1, which leaves the cursor and the shading.
    EXPECT_EQ(Menu(CFlagToolBox::kFilterMenuButtonId, ID_FLAG_KIND_FLAGS).at(0), (Offered{ID_FLAG_KIND_CURSORS, true, true}));
    EXPECT_EQ(Rows(), (Names{L"R", L"Shade"}));

    // The switch itself: off lists everything again, the bits kept.
    ClickOn(box->GetButton(CFlagToolBox::kFilterButtonId));
    EXPECT_FALSE(box->IsFilterOn());
    // Switching off must not touch the bits, or the next click could not bring back the same two
    // rows.
    EXPECT_EQ(box->GetFilterBits(), 1);
    EXPECT_EQ(Rows().size(), 7u);
    ClickOn(box->GetButton(CFlagToolBox::kFilterButtonId));
    EXPECT_EQ(Rows(), (Names{L"R", L"Shade"}));
}

TEST_F(FlagToolBox, ShowingChainsRenumbersThemAndHintsByTheChainCount) {
    ASSERT_EQ(document.GetFlagList().GetChainCount(), 0);
    // The show menu: pictures, no check marks, no shades.
    const std::vector<Offered> offered = Menu(CFlagToolBox::kShowMenuButtonId, ID_FLAG_KIND_CHAINS);
    EXPECT_EQ(offered, (std::vector<Offered>{{ID_FLAG_KIND_CURSORS, false, true},
                                             {ID_FLAG_KIND_FLAGS, false, true},
                                             {ID_FLAG_KIND_CHAINS, false, true},
                                             {ID_FLAG_KIND_SIGNAL_DIMENSIONINGS, false, true}}));
    EXPECT_TRUE((*chain->GetMembers().begin())->IsVisible());
    EXPECT_EQ(document.GetFlagList().GetChainCount(), 1);
    EXPECT_EQ(chain->GetChainNumber(), 1);
    // A hint of 0 goes with a changed chain count and 9 with an unchanged one. Here the count went
    // from 0 to 1.
    EXPECT_EQ(hints.hints, std::vector<LPARAM>{0}) << "the chain count changed";
    ASSERT_EQ(hub.notifications.size(), 1u);
    EXPECT_EQ(hub.notifications[0], (test::RecordingToolBoxHub::Notification{kFlagsToolBox, box.get(), false}));

    // Again: nothing changes in the count.
    Menu(CFlagToolBox::kShowMenuButtonId, ID_FLAG_KIND_CHAINS);
    // The second choice shows nothing new, yet a hint is still sent, now with 9.
    EXPECT_EQ(hints.hints, (std::vector<LPARAM>{0, 9}));

    // Hiding the flags leaves the cursors alone, and cursors by themselves.
    Menu(CFlagToolBox::kHideMenuButtonId, ID_FLAG_KIND_FLAGS);
    // R and One are added with the same arguments apart from name and time, so this pair of checks
    // shows that the menu command tells a cursor from an ordinary flag.
    EXPECT_FALSE(one->IsVisible());
    EXPECT_TRUE(document.GetFlagList().FindByName(L"R")->IsVisible());
    Menu(CFlagToolBox::kHideMenuButtonId, ID_FLAG_KIND_CURSORS);
    EXPECT_FALSE(document.GetFlagList().FindByName(L"R")->IsVisible());
    EXPECT_EQ(hints.hints, (std::vector<LPARAM>{0, 9, 9, 9}));

    // Hide all and show all.
    ClickOn(box->GetButton(CFlagToolBox::kHideButtonId));
    EXPECT_EQ(document.GetFlagList().GetChainCount(), 0);
    for (const doc::Flag* flag : document.GetFlagList())
        EXPECT_FALSE(flag->IsVisible()) << flag->GetName();
    ClickOn(box->GetButton(CFlagToolBox::kShowButtonId));
    for (const doc::Flag* flag : document.GetFlagList())
        EXPECT_TRUE(flag->IsVisible()) << flag->GetName();
    // Hiding all takes the chain count from 1 to 0 and showing all takes it back to 1, so both add
    // a 0 to the record.
    EXPECT_EQ(hints.hints, (std::vector<LPARAM>{0, 9, 9, 9, 0, 0}));
}

TEST_F(FlagToolBox, GroupFollowsTheSelectionAndABurstOfCallsGivesOneDeferredUpdate) {
    EXPECT_FALSE(Enabled(CFlagToolBox::kGroupButtonId));
    EXPECT_TRUE(Enabled(CFlagToolBox::kHideButtonId)) << "a flag list is shown";
    SelectOnly({one, two});
    // True means the buttons were updated within the call, false that the update was left to the
    // timer.
    EXPECT_TRUE(box->UpdateButtons());
    EXPECT_TRUE(Enabled(CFlagToolBox::kGroupButtonId));
    EXPECT_FALSE(Enabled(CFlagToolBox::kUngroupButtonId));

    // A burst within one tick: the first call updates, the rest wait for the timer.
    box->tick += 10;
    box->frozen = true;
    SelectOnly({});
    EXPECT_TRUE(box->UpdateButtons());
    // The selection changes after the direct update, so the button's state tells which selection
    // was used last: disabled for the empty one, enabled for these two flags.
    SelectOnly({one, two});
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(box->UpdateButtons());
    EXPECT_FALSE(Enabled(CFlagToolBox::kGroupButtonId)) << "not yet";
    box->frozen = false;
    // The timer needs messages to be pumped to fire; 400 ms leaves it ample time.
    PumpFor(400);
    EXPECT_TRUE(Enabled(CFlagToolBox::kGroupButtonId)) << "the timer's update";
    // A timer still running would read the tick again during the next 300 ms, so an unchanged
    // count shows that it has stopped.
    const int read = box->ticksRead;
    PumpFor(300);
    EXPECT_EQ(box->ticksRead, read) << "one update, then the timer is gone";

    // Group by the button: the two join a group, the list keeps the focus.
    ClickOn(box->GetButton(CFlagToolBox::kGroupButtonId));
    ASSERT_NE(one->GetGroup(), nullptr);
    EXPECT_EQ(::GetFocus(), box->GetList().m_hWnd);
    box->UpdateButtons();
    EXPECT_TRUE(Enabled(CFlagToolBox::kUngroupButtonId));

    // No document: nothing listed, every button off.
    box->UpdateList(true);
    // Walks the button ids as one unbroken range from Group to the hide menu; a button with an id
    // outside it is not checked.
    for (UINT id = CFlagToolBox::kGroupButtonId; id <= CFlagToolBox::kHideMenuButtonId; ++id)
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(FlagToolBox, ADisabledGroupButtonStillShowsItsTooltip) {
    CImageButton& group = box->GetButton(CFlagToolBox::kGroupButtonId);
    ASSERT_FALSE(group.IsWindowEnabled());
    CRect rect;
    group.GetWindowRect(&rect);
    // Windows sends no mouse messages to a disabled window, so the tooltip cannot depend on the
    // button receiving them. The pointer comes to rest, moves by one pixel and then stays for 900
    // ms, long enough for the tip's delay.
    platform::SimulateMouseMove(rect.CenterPoint(), ++clock);
    PumpFor(150);
    platform::SimulateMouseMove(rect.CenterPoint() + CPoint(1, 0), ++clock);
    PumpFor(900);
    CToolTipCtrl& tips = box->GetToolTips();
    ASSERT_TRUE(tips.IsWindowVisible());
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(tips.SendMessage(TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
    // The tool is identified by the button's window handle, which proves that the visible tip
    // belongs to Group and not to a neighbour.
    EXPECT_EQ(info.uId, reinterpret_cast<UINT_PTR>(group.m_hWnd));
    CString text;
    tips.GetText(text, &group);
    EXPECT_EQ(text, L"Combine selected flags in a group");
}

TEST_F(FlagToolBox, GoToFlagScrollsTheActivePaneAndMeasureOpensTheMeasureBoxAtTheMouse) {
    CVisGraphNg* graph = view->GetGraph();
    ASSERT_NE(graph, nullptr);
    // Shows only the first 10 ms, so that Shade at 50 ms lies outside and the view has to scroll.
    graph->SetVisibleRange(kStart, kStart + 10 * kMs);
    CFlagListCtrl& list = box->GetList();
    // The notification below carries no flag, just the sender and a code, so the box has to find
    // its target through the list, where Shade is selected here.
    list.SelectEntry(document.GetFlagList().FindByName(L"Shade"), true);
    // The times at the left and right edges of the curve area, worked out anew at each call so
    // that it can be used before and after the scroll.
    const auto shown = [&] {
        const vis::layout::RectI& curves = graph->GetContext().graph->GetRect();
        return std::make_pair(graph->GetContext().XToTime(curves.left), graph->GetContext().XToTime(curves.right));
    };
    // Without this the checks after the notification could pass with no scrolling at all.
    ASSERT_LT(shown().second, kStart + 50 * kMs);
    NMHDR gotoFlag{list.m_hWnd, CFlagToolBox::kListId, FLN_GOTOFLAG};
    box->SendMessage(WM_NOTIFY, CFlagToolBox::kListId, reinterpret_cast<LPARAM>(&gotoFlag));
    EXPECT_LE(shown().first, kStart + 50 * kMs);
    EXPECT_GE(shown().second, kStart + 50 * kMs);

    const CPoint mouse(420, 333);
    platform::SimulateMouseMove(mouse, ++clock);
    NMHDR measure{list.m_hWnd, CFlagToolBox::kListId, FLN_MEASURE};
    box->SendMessage(WM_NOTIFY, CFlagToolBox::kListId, reinterpret_cast<LPARAM>(&measure));
    EXPECT_EQ(boxes.measure.shownAt, std::vector<CPoint>{mouse});
}

TEST_F(FlagToolBox, TheFourValuesGoRoundTheRegistryAndColumnsOfTheWrongSizeAreIgnored) {
    CFlagListCtrl& list = box->GetList();
    box->GetButton(CFlagToolBox::kFilterButtonId).SetChecked(true);
    Menu(CFlagToolBox::kFilterMenuButtonId, ID_FLAG_KIND_CHAINS);  // bits 255 - 4
    list.SetSortMode(-4);
    // Each column gets a width of its own, 30, 37, 44 and so on, so widths restored to the wrong
    // columns would show.
    for (int column = 0; column < CFlagListCtrl::kColumnCount; ++column)
        list.SetColumnWidth(column, 30 + 7 * column);
    box->SaveState(L"ControlBarState");
    EXPECT_EQ(application.GetProfileInt(L"Settings", L"FlagListFilterBits", 0), 251u);
    EXPECT_EQ(application.GetProfileInt(L"Settings", L"FlagListFilterEnabled", 0), 1u);
    // The profile call returns an unsigned number, so the negative mode is compared after the same
    // conversion.
    EXPECT_EQ(application.GetProfileInt(L"ControlBarState-Toolbox3000", L"SortMode", 0), static_cast<UINT>(-4));

    // Another box reads them back.
    box->GetButton(CFlagToolBox::kFilterButtonId).SetChecked(false);
    list.SetSortMode(5);
    for (int column = 0; column < CFlagListCtrl::kColumnCount; ++column)
        list.SetColumnWidth(column, 50);
    box->LoadState(L"ControlBarState");
    EXPECT_TRUE(box->IsFilterOn());
    EXPECT_EQ(box->GetFilterBits(), 251);
    EXPECT_EQ(list.GetSortMode(), -4);
    for (int column = 0; column < CFlagListCtrl::kColumnCount; ++column)
        EXPECT_EQ(list.GetColumnWidth(column), 30 + 7 * column) << column;

    // Seven widths, or nine: the widths stay.
    for (UINT bytes : {28u, 36u}) {
        // At four bytes a width, 28 and 36 bytes are seven and nine widths. The first byte makes
        // the first width 99, so column 0 would leave its 30 if the data were taken.
        std::vector<BYTE> widths(bytes, 0);
        widths[0] = 99;
        application.WriteProfileBinary(L"ControlBarState-Toolbox3000", L"TableColumns", widths.data(), bytes);
        box->LoadState(L"ControlBarState");
        EXPECT_EQ(list.GetColumnWidth(0), 30) << bytes;
    }
}

// The default size, which Reset Defaults gives as the first start does,
// holds the columns as they start: rows enough to scroll and a user's
// column drag change nothing.
TEST_F(FlagToolBox, TheDefaultWidthHoldsTheStartingColumnsWhateverTheRowsAndTheDrags) {
    CFlagListCtrl& list = box->GetList();
    const auto width = [&] { return box->ContentSize(AFX_IDW_DOCKBAR_BOTTOM).cx; };
    // Measured first without rows, and so without a scroll bar, to get the width that the later
    // states are compared with.
    box->UpdateList(true);  // no document: no rows
    test::PumpMessages();
    ASSERT_EQ(list.GetItemCount(), 0);
    ASSERT_EQ(list.GetStyle() & WS_VSCROLL, 0u);
    const int empty = width();
    int columns = 0;
    // The sum runs up to and including the colour column and uses the default widths, not the
    // current ones.
    for (int column = 0; column <= CFlagListCtrl::kColorColumn; ++column)
        columns += list.DefaultColumnWidth(column);
    // The room for a vertical scroll bar is already in the width of the empty list, which is why
    // its later appearance must add nothing.
    EXPECT_GE(empty, columns + ::GetSystemMetrics(SM_CXVSCROLL));

    for (int i = 0; i < 60; ++i)
        Add(L"More", 60 + i);
    box->UpdateList(false);
    test::PumpMessages();
    ASSERT_NE(list.GetStyle() & WS_VSCROLL, 0u) << "the rows overflow";
    EXPECT_EQ(width(), empty) << "the scroll bar counts once";

    list.SetColumnWidth(CFlagListCtrl::kNameColumn, list.GetColumnWidth(CFlagListCtrl::kNameColumn) + 300);
    EXPECT_EQ(width(), empty) << "a dragged column changes no default";
}

// A box as wide as its row needs places Group and Ungroup with their full
// room; a narrower one (the four boxes of a 960-pixel bottom row) gives up
// room around their captions before the buttons at the right would cover
// Ungroup.
TEST_F(FlagToolBox, InANarrowBoxTheButtonsAtTheRightCoverNoOther) {
    // Button rectangles in the box's client coordinates, so that they compare directly with the
    // widths sent in WM_SIZE.
    const auto rect = [&](UINT id) {
        CRect r;
        box->GetButton(id).GetWindowRect(&r);
        box->ScreenToClient(&r);
        return r;
    };
    CRect client;
    box->GetClientRect(&client);
    // The message alone makes the box lay out its buttons for that width; the window keeps its
    // real size. 600 serves as the roomy case from which the full widths are taken.
    box->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(600, client.Height()));
    const int fullGroup = rect(CFlagToolBox::kGroupButtonId).Width();
    // The narrowest width with full room: where Ungroup ends, plus the distance from Show's left
    // edge to the box's right edge. With Ungroup ending at 200 and Show starting at 450, that is
    // 200 + 150 = 350.
    const int need = rect(CFlagToolBox::kUngroupButtonId).right + (600 - rect(CFlagToolBox::kShowButtonId).left);
    // Exactly enough room, then 20 and 60 pixels too few.
    for (const int width : {need, need - 20, need - 60}) {
        SCOPED_TRACE("width " + std::to_string(width) + " of " + std::to_string(need));
        box->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, client.Height()));
        const CRect group = rect(CFlagToolBox::kGroupButtonId), ungroup = rect(CFlagToolBox::kUngroupButtonId);
        EXPECT_LE(ungroup.right, rect(CFlagToolBox::kShowButtonId).left);
        EXPECT_LT(group.right, ungroup.left);
        EXPECT_EQ(rect(CFlagToolBox::kHideMenuButtonId).right, width) << "the right group keeps its place";
        if (width == need)
            EXPECT_EQ(group.Width(), fullGroup) << "a box that holds the row keeps the full room";
    }
}

TEST_F(FlagToolBox, SelectFlagExpandsItsGroupAndAFilteredOutFlagSelectsNothing) {
    // Collapsed and listed again, so c2 has no row and SelectFlag must expand the group before it
    // can select it.
    chain->Collapse();
    box->UpdateList(false);
    ASSERT_EQ(Rows(), (Names{L"R", L"One", L"Two", L"Chain", L"Shade"}));
    // The last member, so the row found is neither the group's own nor the first one under it.
    doc::Flag* c2 = *chain->GetMembers().rbegin();
    box->SelectFlag(c2);
    EXPECT_TRUE(chain->IsExpanded());
    CFlagListCtrl& list = box->GetList();
    const int row = list.FindEntry(c2);
    ASSERT_GE(row, 0);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), row);
    EXPECT_TRUE(c2->IsSelected());
    EXPECT_FALSE(one->IsSelected());

    // Flags filtered out: "One" is not listed, and nothing is selected or focused.
    Menu(CFlagToolBox::kFilterMenuButtonId, ID_FLAG_KIND_FLAGS);
    // Makes sure the filter really took One out of the list, otherwise the next call would simply
    // select it.
    ASSERT_EQ(list.FindEntry(one), -1);
    box->SelectFlag(one);
    // c2 was selected and focused before, so SelectFlag has to clear the old selection and focus
    // even when it finds no row for the new flag.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), -1);
    // Checked on the flags as well, since those without a row cannot be seen through the list's
    // own state.
    for (const doc::Flag* flag : document.GetFlagList())
        EXPECT_FALSE(flag->IsSelected()) << flag->GetName();
}

TEST_F(FlagToolBox, EscapeInTheListGoesBackToTheView) {
    box->GetList().SetFocus();
    platform::SimulateKey(VK_ESCAPE, true, {}, ++clock);
    platform::SimulateKey(VK_ESCAPE, false, {}, ++clock);
    PumpFor(50);
    const HWND focus = ::GetFocus();
    // The focus may land on the view itself or on a window inside it; both count as being back.
    EXPECT_TRUE(focus == view->m_hWnd || ::IsChild(view->m_hWnd, focus));
}

}  // namespace
}  // namespace flag_tool_box_test
