// A window with a page tree beside a tab control, as a tree property sheet
// lays them out, driven by simulated mouse and keys.
#include "ControlTest.h"

#include <string>

using namespace controls_test;

namespace {

// The ids also let Codes pick out the notifications of one control, as the test does for the tabs.
enum Id { kTree = 70, kTabs };

class TreeAndTabWindow : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        tree_ = MakeQuietly(WC_TREEVIEWW, L"", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_TABSTOP,
                            RECT{8, 8, 188, 292}, kTree, WS_EX_CLIENTEDGE);
        // Six groups of four pages make 30 rows. Page numbers run on across groups, so page 3 of
        // group 2 is 2 * 4 + 3 = 11, and the pages go in from last to first so that sorting has
        // something to do.
        for (int group = 0; group < 6; ++group) {
            HTREEITEM parent = Insert((L"Group " + std::to_wstring(group)).c_str(), -1, TVI_ROOT);
            for (int page = 3; page >= 0; --page)
                Insert((L"Page " + std::to_wstring(group * 4 + page)).c_str(), group * 4 + page, parent);
            // The group is opened only after its pages are in, since an item without children does
            // not expand.
            SendMessageW(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
        }
        tabs_ = MakeQuietly(WC_TABCONTROLW, L"", WS_TABSTOP, RECT{196, 8, 392, 292}, kTabs);
        for (const wchar_t* text : {L"General", L"Display", L"Files"}) {
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<LPWSTR>(text);
            // Index 9 is past the end each time, so the control appends and the tabs keep the
            // order of the list.
            SendMessageW(tabs_, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&item));
        }
        // Grouping items (data -1) cannot be selected, as in a page tree.
        onMessage_ = [](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (message != WM_NOTIFY)
                return std::nullopt;
            auto* nm = reinterpret_cast<NMTREEVIEWW*>(lParam);
            // The code is compared before itemNew is read, because notifications from other
            // controls need not carry a tree structure behind their header.
            if (nm->hdr.code == TVN_SELCHANGINGW && nm->itemNew.lParam == -1)
                return TRUE;
            return std::nullopt;
        };
        Pump();
        Forget();
    }
    HTREEITEM Insert(const wchar_t* text, LPARAM data, HTREEITEM parent) {
        TVINSERTSTRUCTW insert{};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        insert.item.pszText = const_cast<LPWSTR>(text);
        insert.item.lParam = data;
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    LPARAM DataOf(HTREEITEM item) {
        TVITEMW tv{};
        tv.mask = TVIF_PARAM;
        tv.hItem = item;
        // -99 marks a missing or refused item. It cannot be mistaken for real data, which is -1
        // for groups and 0 to 23 for pages.
        return SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv)) ? tv.lParam : -99;
    }
    HTREEITEM Next(HTREEITEM item, UINT relation) {
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
    }
    LPARAM SelectedData() { return DataOf(Next(nullptr, TVGN_CARET)); }
    // Hit-tests the top edge of the tree and gives the data of the item there, not a row number;
    // when a group is at the top the result is -1, whichever group it is.
    int Row() {
        TVHITTESTINFO hit{POINT{60, 0}, 0, nullptr};
        SendMessageW(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        return static_cast<int>(DataOf(hit.hItem));
    }
    HWND tree_ = nullptr;
    HWND tabs_ = nullptr;
};

TEST_F(TreeAndTabWindow, SimulatedUseSortsScrollsAndSelects) {
    // Sorted by page, the children read 0, 1, 2, 3 under each group.
    TVSORTCB sort{nullptr, [](LPARAM a, LPARAM b, LPARAM) { return a < b ? -1 : (a > b ? 1 : 0); }, 0};
    // Only children are sorted, one group at a time; the groups themselves keep their places, so
    // the walk along the siblings is not disturbed.
    for (HTREEITEM group = Next(nullptr, TVGN_ROOT); group; group = Next(group, TVGN_NEXT)) {
        sort.hParent = group;
        ASSERT_TRUE(SendMessageW(tree_, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
    }
    HTREEITEM first = Next(Next(nullptr, TVGN_ROOT), TVGN_CHILD);
    EXPECT_EQ(DataOf(first), 0);
    EXPECT_EQ(DataOf(Next(first, TVGN_NEXT)), 1);

    // Rows: each group (data -1) followed by its four pages.
    auto dataOfRow = [](int row) { return row % 5 == 0 ? -1 : (row / 5) * 4 + row % 5 - 1; };
    const int itemHeight = static_cast<int>(SendMessageW(tree_, TVM_GETITEMHEIGHT, 0, 0));
    RECT client{};
    GetClientRect(tree_, &client);
    // Only whole rows count; a row cut off by the lower edge is left out by the division.
    const int fit = client.bottom / itemHeight;
    ASSERT_LT(fit, 25);  // the tree scrolls
    struct Step {
        const char* what;
        std::function<void()> act;
        // Both fields below are row numbers counted from the top of the fully opened tree, not
        // item data.
        int selectedRow;
        int topRow;
    };
    // Each step starts where the last one ended. If 16 rows fit, Page Down goes from row 3 to 3 +
    // 16 - 1 = 18 and leaves row 3 on top; End selects row 29 with 30 - 16 = 14 on top; one wheel
    // notch goes back three rows to 11. A refused step must change neither the selection nor the
    // scroll position.
    const Step steps[] = {
        {"click the second page", [&] { Click(tree_, POINT{60, 2 * itemHeight + itemHeight / 2}, 1000); }, 2, 0},
        {"click a group (refused)", [&] { Click(tree_, POINT{40, itemHeight / 2}, 3000); }, 2, 0},
        {"Down", [&] { Key(VK_DOWN); }, 3, 0},
        {"Page Down", [&] { Key(VK_NEXT); }, 3 + fit - 1, 3 + fit - 1 - fit + 1},
        {"End", [&] { Key(VK_END); }, 29, 30 - fit},
        {"wheel up", [&] { SendMessageW(tree_, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0); }, 29, 27 - fit},
        {"Home (a group: refused)", [&] { Key(VK_HOME); }, 29, 27 - fit},
    };
    for (const Step& s : steps) {
        s.act();
        // Row 3, for example, is in the first group and holds page 0 * 4 + 3 - 1 = 2.
        EXPECT_EQ(SelectedData(), dataOfRow(s.selectedRow)) << s.what;
        EXPECT_EQ(Row(), dataOfRow(s.topRow)) << s.what;
    }

    // The tree's notices are dropped before the tabs are used.
    Forget();
    RECT tab{};
    SendMessageW(tabs_, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&tab));
    Click(tabs_, POINT{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2}, 9000);
    EXPECT_EQ(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Codes(kTabs), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    // The click gave the tab control the focus, so Left now goes to it and not to the tree.
    Key(VK_LEFT);
    EXPECT_EQ(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0), 1);

    // Pending painting is finished first, so that the picture shows the final state.
    UpdateWindow(parent_);
    Pump();
    SaveScreenshot(parent_);
}

}  // namespace
