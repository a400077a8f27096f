// One window as a person meets it: a report list of 10,000 owner-drawn rows
// with its header, and beside it a page tree and a tab control, as a tree
// property sheet lays them out. Simulated mouse and keys scroll, select and
// sort all three in turn.
#include "ControlTest.h"

#include <functional>
#include <set>
#include <string>

namespace platform_list_tree_tab_window_test {

using namespace controls_test;

namespace {

enum Id { kList = 60, kTree = 70, kTabs };

// Positive when a has the smaller data, so larger data sorts first: rows inserted with 1000 to
// 10999 end with 10999 at row 0. Comparing instead of subtracting avoids cutting an LPARAM
// difference down to int.
int CALLBACK ByDataDescending(LPARAM a, LPARAM b, LPARAM) { return a < b ? 1 : (a > b ? -1 : 0); }

class ListTreeTabWindow : public ControlTest {
protected:
    // The controls are filled before onMessage_ is set, so notices sent while building do not pass
    // through this handler. Pump then handles what is still queued before Forget empties the logs;
    // the other way round, late paints and notices would show up in the test's own counts.
    void SetUp() override {
        ControlTest::SetUp();
        SetWindowPos(parent_, nullptr, 0, 0, 800, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        MakeList();
        MakeTree();
        MakeTabs();
        // A returned value answers the message and keeps it out of the fixture's log; nullopt
        // leaves it to the fixture, which logs it. That is why the tab notices can be checked with
        // Codes later.
        onMessage_ = [this](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (message == WM_DRAWITEM) {
                DrawRow(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
                return std::nullopt;  // logged as well
            }
            if (message != WM_NOTIFY)
                return std::nullopt;
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            switch (header->code) {
            case LVN_GETDISPINFOW: {
                // The window keeps the list's selection (callback mask LVIS_SELECTED).
                auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
                // The lookup goes by the item's data, not its row index, so the selection stays
                // with the right row after a sort. State is added only when the list asks for it.
                if ((info->item.mask & LVIF_STATE) && selected_.count(info->item.lParam))
                    info->item.state |= LVIS_SELECTED;
                return 0;
            }
            case LVN_ITEMCHANGING: {
                auto* nm = reinterpret_cast<NMLISTVIEW*>(lParam);
                // The XOR is nonzero only when the selected bit flips, so a change of focus alone
                // leaves selected_ untouched.
                if ((nm->uChanged & LVIF_STATE) && ((nm->uOldState ^ nm->uNewState) & LVIS_SELECTED)) {
                    if (nm->uNewState & LVIS_SELECTED)
                        selected_.insert(nm->lParam);
                    else
                        selected_.erase(nm->lParam);
                }
                // Zero allows the change; a nonzero answer would stop it after selected_ had
                // already been updated.
                return 0;
            }
            case LVN_COLUMNCLICK:
                // LVM_SORTITEMS hands the comparison the items' data, not their indexes, so
                // ByDataDescending needs no access to the list.
                SendMessageW(list_, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&ByDataDescending));
                return 0;
            // TRUE refuses the move, so the old page stays selected. The group click and the Home
            // key in the test both end here.
            case TVN_SELCHANGINGW:
                // Grouping items (data -1) cannot be selected, as in a page tree.
                if (reinterpret_cast<NMTREEVIEWW*>(lParam)->itemNew.lParam == -1)
                    return TRUE;
                return std::nullopt;
            default: return std::nullopt;
            }
        };
        Pump();
        Forget();
    }

    // measureHeight_ comes first because an owner-drawn list asks its parent for the row height
    // while it is being created.
    void MakeList() {
        measureHeight_ = 18;
        list_ = MakeQuietly(WC_LISTVIEWW, L"", LVS_REPORT | LVS_OWNERDRAWFIXED | WS_TABSTOP, RECT{10, 10, 390, 290}, kList);
        SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_DOUBLEBUFFER, LVS_EX_DOUBLEBUFFER);
        // From here on the list no longer stores the selected bit but asks for it with
        // LVN_GETDISPINFO, so selected_ is the one record of the selection. The focus bit is not
        // in the mask and stays with the list.
        SendMessageW(list_, LVM_SETCALLBACKMASK, LVIS_SELECTED, 0);
        for (int c = 0; c < 2; ++c) {
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.cx = 250;
            column.pszText = const_cast<LPWSTR>(c ? L"Value" : L"Name");
            SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
        }
        // Without this the list could update its display during 10,000 insertions; drawing comes
        // back on after the loop.
        SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
        // This reserves room for the rows and adds none; the loop below still inserts each one.
        SendMessageW(list_, LVM_SETITEMCOUNT, 10000, 0);
        for (int i = 0; i < 10000; ++i) {
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = i;
            item.pszText = const_cast<LPWSTR>(L"");
            // Row i carries 1000 + i, so row 3 has data 1003. DrawRow and SelectedRows subtract
            // the same 1000, and all three must change together.
            item.lParam = 1000 + i;
            SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    }

    // Six groups of four pages make 30 visible rows once expanded, and the row arithmetic in the
    // test depends on that. A group is expanded after its pages go in, since an item without
    // children has nothing to expand.
    void MakeTree() {
        tree_ = MakeQuietly(WC_TREEVIEWW, L"", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_TABSTOP,
                            RECT{400, 8, 580, 292}, kTree, WS_EX_CLIENTEDGE);
        for (int group = 0; group < 6; ++group) {
            HTREEITEM parent = InsertPage((L"Group " + std::to_wstring(group)).c_str(), -1, TVI_ROOT);
            // Pages go in backwards, group 1 as 7, 6, 5, 4, so the later sort has real work to do.
            for (int page = 3; page >= 0; --page)
                InsertPage((L"Page " + std::to_wstring(group * 4 + page)).c_str(), group * 4 + page, parent);
            SendMessageW(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
        }
    }

    void MakeTabs() {
        tabs_ = MakeQuietly(WC_TABCONTROLW, L"", WS_TABSTOP, RECT{588, 8, 792, 292}, kTabs);
        for (const wchar_t* text : {L"General", L"Display", L"Files"}) {
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<LPWSTR>(text);
            // Index 9 is past the end, so each tab is appended and the order stays General,
            // Display, Files.
            SendMessageW(tabs_, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&item));
        }
    }

    // The list's rows, drawn by the window: the row's data as text.
    static void DrawRow(const DRAWITEMSTRUCT& draw) {
        // WM_DRAWITEM reaches the parent for any owner-drawn control, and the data arithmetic
        // below holds only for the list's rows.
        if (draw.CtlID != kList)
            return;
        const bool selected = (draw.itemState & ODS_SELECTED) != 0;
        RECT r = draw.rcItem;
        // The fill must come before the text: the text is drawn with a transparent background and
        // would otherwise lie over old pixels.
        FillRect(draw.hDC, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetBkMode(draw.hDC, TRANSPARENT);
        SetTextColor(draw.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        std::wstring text = L"Trace " + std::to_wstring(draw.itemData - 1000);
        r.left += 4;
        DrawTextW(draw.hDC, text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    }

    HTREEITEM InsertPage(const wchar_t* text, LPARAM data, HTREEITEM parent) {
        TVINSERTSTRUCTW insert{};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        insert.item.pszText = const_cast<LPWSTR>(text);
        insert.item.lParam = data;
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    }

    // --- The list ---
    int ListHeaderHeight() {
        RECT r{};
        GetWindowRect(reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0)), &r);
        return r.bottom - r.top;
    }
    // A client point in the middle of a row's first column (row counted from the top row shown).
    POINT RowPoint(int row) {
        // LVM_GETITEMRECT reads the wanted part from left and then overwrites the whole rectangle.
        // With 18-pixel rows and row 0 on top, row 3 gives header height + 54 + 9. A row outside
        // the visible page gives a point outside the rows.
        RECT r{LVIR_BOUNDS, 0, 0, 0};
        SendMessageW(list_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
        const int height = r.bottom - r.top;
        const LRESULT top = SendMessageW(list_, LVM_GETTOPINDEX, 0, 0);
        return POINT{30, ListHeaderHeight() + static_cast<int>(row - top) * height + height / 2};
    }
    // Gives the rows as first inserted, not their places after a sort. The set is ordered, so
    // begin and rbegin are the ends of a selected range.
    std::set<int> SelectedRows() const {
        std::set<int> rows;
        for (LPARAM p : selected_)
            rows.insert(static_cast<int>(p - 1000));
        return rows;
    }
    // The modifier is held around the key and released again; left down, it would turn the later
    // plain End into another range selection.
    void KeyWith(int vk, int modifier) {
        platform::SimulateKey(modifier, true);
        Key(vk);
        platform::SimulateKey(modifier, false);
        Pump();
    }
    LRESULT List(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessageW(list_, message, wParam, lParam); }

    // --- The tree ---
    LPARAM DataOf(HTREEITEM item) {
        TVITEMW tv{};
        tv.mask = TVIF_PARAM;
        tv.hItem = item;
        // The fallback -99 differs from a group's -1, so a null or failed lookup cannot pass for a
        // group.
        return SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv)) ? tv.lParam : -99;
    }
    HTREEITEM Next(HTREEITEM item, UINT relation) {
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
    }
    LPARAM SelectedPage() { return DataOf(Next(nullptr, TVGN_CARET)); }
    // The data of the tree's top row.
    LPARAM TopPage() {
        TVHITTESTINFO hit{POINT{60, 0}, 0, nullptr};
        SendMessageW(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        return DataOf(hit.hItem);
    }

    HWND list_ = nullptr;
    HWND tree_ = nullptr;
    HWND tabs_ = nullptr;
    std::set<LPARAM> selected_;
};

// The steps build on each other: row 9999, selected by End, is looked for again after the sort and
// after the tree's keys. The click times lie seconds apart so that no two clicks pair up as a
// double click.
TEST_F(ListTreeTabWindow, SimulatedUseScrollsSelectsAndSortsListTreeAndTabs) {
    // The list: a click and two Shift+Page Down select a range and scroll.
    const int page = static_cast<int>(List(LVM_GETCOUNTPERPAGE));
    Click(list_, RowPoint(3), 1000);
    KeyWith(VK_NEXT, VK_SHIFT);
    KeyWith(VK_NEXT, VK_SHIFT);
    // The first Page Down goes to the bottom of the page, the second a page further.
    EXPECT_EQ(SelectedRows().size(), static_cast<std::size_t>(2 * page - 4));
    // Starting at -1 searches from row 0. With a page of 14 rows the focus goes from 3 to 13 and
    // then to 26, so rows 3 to 26 are selected: 24, which is 2 * 14 - 4.
    const int focus = static_cast<int>(List(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    EXPECT_EQ(*SelectedRows().begin(), 3);
    EXPECT_EQ(focus, 2 * page - 2);
    EXPECT_EQ(*SelectedRows().rbegin(), focus);
    EXPECT_GT(List(LVM_GETTOPINDEX), 0);

    Key(VK_END);
    EXPECT_EQ(SelectedRows(), (std::set<int>{9999}));
    EXPECT_EQ(List(LVM_GETTOPINDEX), 10000 - page);
    Forget();
    InvalidateRect(list_, nullptr, TRUE);
    UpdateWindow(list_);
    Pump();
    ASSERT_FALSE(drawn_.empty());
    // Rows are drawn from the top down, so the last one drawn is the last row. The state is
    // compared whole, so a stray flag fails too.
    EXPECT_EQ(drawn_.back().itemID, 9999u);
    EXPECT_EQ(drawn_.back().itemState, static_cast<UINT>(ODS_SELECTED | ODS_FOCUS));

    // The scroll bar's thumb goes back to the top.
    List(WM_VSCROLL, SB_TOP);
    EXPECT_EQ(List(LVM_GETTOPINDEX), 0);

    // A click on a heading sorts; the selected row moves to the top with its data.
    HWND header = reinterpret_cast<HWND>(List(LVM_GETHEADER));
    Click(header, POINT{100, 5}, 5000);
    LVITEMW item{};
    item.mask = LVIF_PARAM | LVIF_STATE;
    // The selected bit in the answer comes from the parent by item data, the focused bit from the
    // list itself; both must have followed the row to index 0.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    List(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.lParam, 1000 + 9999);
    EXPECT_EQ(item.state, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(List(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 0);

    // The tree: sorted by page, the children read 0, 1, 2, 3 under each group.
    TVSORTCB sort{nullptr, [](LPARAM a, LPARAM b, LPARAM) { return a < b ? -1 : (a > b ? 1 : 0); }, 0};
    // TVM_SORTCHILDRENCB sorts one parent's direct children, hence a call for each group.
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
    const int fit = client.bottom / itemHeight;
    // Leaves room for the scrolling steps: even with 24 rows fitting, the top row after the wheel
    // step is 27 - 24 = 3.
    ASSERT_LT(fit, 25);  // the tree scrolls
    // The rows count groups and pages together from the top of the expanded tree. Each step starts
    // where the last one stopped. With 17 rows fitting, Page Down selects row 19 under top row 3,
    // End puts row 13 on top, and one wheel notch takes it back three rows to 10.
    struct Step {
        const char* what;
        std::function<void()> act;
        int selectedRow;
        int topRow;
    };
    const Step steps[] = {
        {"click the second page", [&] { Click(tree_, POINT{60, 2 * itemHeight + itemHeight / 2}, 11000); }, 2, 0},
        {"click a group (refused)", [&] { Click(tree_, POINT{40, itemHeight / 2}, 13000); }, 2, 0},
        {"Down", [&] { Key(VK_DOWN); }, 3, 0},
        {"Page Down", [&] { Key(VK_NEXT); }, 3 + fit - 1, 3},
        {"End", [&] { Key(VK_END); }, 29, 30 - fit},
        {"wheel up", [&] { SendMessageW(tree_, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0); }, 29, 27 - fit},
        {"Home (a group: refused)", [&] { Key(VK_HOME); }, 29, 27 - fit},
    };
    for (const Step& s : steps) {
        s.act();
        // Row 29 is 5 * 4 + 4 - 1, page 23, the last one; row 0 is a group and gives -1.
        EXPECT_EQ(SelectedPage(), dataOfRow(s.selectedRow)) << s.what;
        EXPECT_EQ(TopPage(), dataOfRow(s.topRow)) << s.what;
    }
    // Keys went to the tree: the list kept its selection.
    EXPECT_EQ(SelectedRows(), (std::set<int>{9999}));

    // The tabs: a click on the third tab, then Left.
    Forget();
    RECT tab{};
    SendMessageW(tabs_, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&tab));
    Click(tabs_, POINT{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2}, 19000);
    EXPECT_EQ(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0), 2);
    // The order matters: the parent is asked before the change and told after it.
    EXPECT_EQ(Codes(kTabs), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    Key(VK_LEFT);
    EXPECT_EQ(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SelectedPage(), dataOfRow(29));

    UpdateWindow(parent_);
    Pump();
    SaveScreenshot(parent_);
}

}  // namespace

}  // namespace platform_list_tree_tab_window_test
