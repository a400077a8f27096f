/*
 * Drives a report list with messages, simulated clicks and keys, and checks its answers, its
 * notices to the parent and its pixels. The fixture plays the parent: it keeps the selection by
 * item data, answers the list's questions about it and logs each state change as short text. List
 * builds the control and then empties the logs, so a test sees only what it causes itself. Tests
 * that need a different parent set refuse_ or onChanged_, or wrap onMessage_. Click takes a time,
 * and the gap between two times decides whether they make a double click.
 */
#include "ControlTest.h"

#include "platform/controls/internal/listview.h"

#include <set>

namespace platform_list_view_test {

using namespace controls_test;

namespace {

constexpr int kList = 40;

// A report list whose parent keeps the selection (callback mask
// LVIS_SELECTED) and logs every state change as "row+S+F", "row-S", ...
class ListViews : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // Messages answered here stay out of the fixture's notice log, while nullopt lets them be
        // logged. So Codes shows clicks and focus notices without the state traffic, which goes to
        // changes_ instead.
        onMessage_ = [this](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (message != WM_NOTIFY)
                return std::nullopt;
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header->code == LVN_GETDISPINFOW) {
                auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
                ++stateAsks_;
                if ((info->item.mask & LVIF_STATE) && selected_.count(info->item.lParam))
                    info->item.state |= LVIS_SELECTED;
                return 0;
            }
            if (header->code == LVN_ITEMCHANGING) {
                auto* nm = reinterpret_cast<NMLISTVIEW*>(lParam);
                // The refusal comes before selected_ is touched; in the other order the parent
                // would record a selection that the list never made.
                if (refuse_ && refuse_(*nm))
                    return TRUE;
                // Only a flip of the selected bit matters here; a change of focus alone must not
                // add or remove the row.
                if ((nm->uChanged & LVIF_STATE) && ((nm->uOldState ^ nm->uNewState) & LVIS_SELECTED)) {
                    if (nm->uNewState & LVIS_SELECTED)
                        selected_.insert(nm->lParam);
                    else
                        selected_.erase(nm->lParam);
                }
                return 0;
            }
            if (header->code == LVN_ITEMCHANGED) {
                auto* nm = reinterpret_cast<NMLISTVIEW*>(lParam);
                // The change is logged before onChanged_ runs, so the log is complete even when
                // that handler deletes rows and sets off further notices.
                changes_.push_back(Describe(*nm));
                if (onChanged_)
                    onChanged_(*nm);
                return 0;
            }
            if (header->code == LVN_BEGINLABELEDITW) {
                // Answering TRUE cancels the edit but also bypasses the fixture's log, so the
                // notice is added by hand for Codes to find.
                notices_.push_back(Notice{static_cast<UINT>(header->idFrom), header->code});
                return TRUE;  // the parent edits labels its own way
            }
            return std::nullopt;
        };
    }

    // Compares old and new state bit by bit: row 2 going from nothing to selected and focused
    // gives "2+S+F", in one entry because it came in one notice. Selection is written before
    // focus, and the expected strings rely on that order.
    static std::string Describe(const NMLISTVIEW& nm) {
        std::string s = std::to_string(nm.iItem);
        const UINT gained = nm.uNewState & ~nm.uOldState, lost = nm.uOldState & ~nm.uNewState;
        if (gained & LVIS_SELECTED) s += "+S";
        if (lost & LVIS_SELECTED) s += "-S";
        if (gained & LVIS_FOCUSED) s += "+F";
        if (lost & LVIS_FOCUSED) s += "-F";
        return s;
    }

    // The columns are 100, 200 and 300 wide, 600 in all against a 300-pixel window, so the list
    // can scroll sideways. With callbackSelection false the list stores the selected bit itself.
    // Row i gets data 1000 + i.
    HWND List(DWORD style, int rows, bool callbackSelection = true) {
        HWND list = Make(WC_LISTVIEWW, L"", LVS_REPORT | style, RECT{10, 10, 310, 290}, kList);
        const std::pair<const wchar_t*, int> columns[] = {{L"Name", 100}, {L"Value", 200}, {L"More", 300}};
        for (int c = 0; c < 3; ++c) {
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.cx = columns[c].second;
            column.pszText = const_cast<LPWSTR>(columns[c].first);
            SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
        }
        if (callbackSelection)
            SendMessageW(list, LVM_SETCALLBACKMASK, LVIS_SELECTED, 0);
        for (int i = 0; i < rows; ++i)
            Insert(list, i, L"row " + std::to_wstring(i), 1000 + i);
        Pump();
        Forget();
        changes_.clear();
        return list;
    }
    // The list has to take over the text during the call, as callers pass temporaries that are
    // gone afterwards.
    static void Insert(HWND list, int at, const std::wstring& text, LPARAM param) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = at;
        item.pszText = const_cast<LPWSTR>(text.c_str());
        item.lParam = param;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // Measures row 0, so the list must have at least one row.
    static int RowHeight(HWND list) {
        RECT r{LVIR_BOUNDS, 0, 0, 0};
        SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
        return r.bottom - r.top;
    }
    static int HeaderHeight(HWND list) {
        RECT r{};
        GetWindowRect(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)), &r);
        return r.bottom - r.top;
    }
    // A client point in the middle of a row's first column (row counted from the top row shown).
    static POINT RowPoint(HWND list, int row) {
        const LRESULT top = SendMessageW(list, LVM_GETTOPINDEX, 0, 0);
        // The point is counted from the current top row, so it is right after vertical scrolling
        // as long as the row is on the visible page. X 30 lies in the 100-pixel first column while
        // the list is not scrolled sideways.
        return POINT{30, HeaderHeight(list) + static_cast<int>(row - top) * RowHeight(list) + RowHeight(list) / 2};
    }
    static std::string Text(HWND list, int row) {
        wchar_t buffer[64] = {};
        LVITEMW item{};
        item.pszText = buffer;
        item.cchTextMax = 64;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        // Each wide character is cut to one char, which is enough for the plain ASCII texts used
        // here. The buffer leaves room for 63 characters and the terminator.
        return std::string(buffer, buffer + wcslen(buffer));
    }
    std::set<int> SelectedRows() const {
        std::set<int> rows;
        for (LPARAM p : selected_)
            rows.insert(static_cast<int>(p - 1000));
        return rows;
    }
    // Modifier 0 means no key. A held key is released before Pump, so it cannot affect the next
    // step.
    void ClickWith(HWND list, POINT p, UINT modifier, DWORD time) {
        if (modifier)
            platform::SimulateKey(static_cast<int>(modifier), true);
        Click(list, p, time);
        if (modifier)
            platform::SimulateKey(static_cast<int>(modifier), false);
        Pump();
    }
    void KeyWith(int vk, UINT modifier) {
        if (modifier)
            platform::SimulateKey(static_cast<int>(modifier), true);
        Key(vk);
        if (modifier)
            platform::SimulateKey(static_cast<int>(modifier), false);
        Pump();
    }

    // Holds item data, not row numbers, so deleting or sorting rows does not shift the entries.
    std::set<LPARAM> selected_;
    int stateAsks_ = 0;  // LVN_GETDISPINFO received
    std::vector<std::string> changes_;
    // Left empty, nothing is refused; returning true stops that one change.
    std::function<bool(const NMLISTVIEW&)> refuse_;
    std::function<void(const NMLISTVIEW&)> onChanged_;
};

TEST_F(ListViews, SelectionFollowsClicksAndKeysInWindowsOrderThroughTheParent) {
    struct Step {
        const char* what;
        int row;      // clicked row, or -1 for a key
        int key;
        UINT modifier;
        std::vector<std::string> changes;
        std::set<int> selected;
        int focus;
        int mark;
    };
    HWND list = List(0, 40);
    const int page = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(page, 3);
    // Each step starts from the state the one before left. A range runs from the mark, not from
    // the focus: with the mark on 5, Shift+click on 7 selects 5 to 7 and Shift+Up shrinks that to
    // 5 and 6. The second Ctrl+click deselects row 5 yet leaves focus and mark there. In the logs,
    // old rows lose their state before new ones gain it.
    const Step steps[] = {
        {"click", 2, 0, 0, {"2+S+F"}, {2}, 2, 2},
        {"down", -1, VK_DOWN, 0, {"2-S", "2-F", "3+S+F"}, {3}, 3, 3},
        {"ctrl+click", 5, 0, VK_CONTROL, {"3-F", "5+S+F"}, {3, 5}, 5, 5},
        {"ctrl+click again", 5, 0, VK_CONTROL, {"5-S"}, {3}, 5, 5},
        {"shift+click", 7, 0, VK_SHIFT, {"3-S", "5+S", "6+S", "7+S", "5-F", "7+F"}, {5, 6, 7}, 7, 5},
        {"shift+up", -1, VK_UP, VK_SHIFT, {"7-S", "7-F", "6+F"}, {5, 6}, 6, 5},
        {"ctrl+down moves the focus only", -1, VK_DOWN, VK_CONTROL, {"6-F", "7+F"}, {5, 6}, 7, 5},
        {"page down", -1, VK_NEXT, 0, {"5-S", "6-S", "7-F", std::to_string(page - 1) + "+S+F"}, {page - 1}, page - 1, page - 1},
        {"end", -1, VK_END, 0, {std::to_string(page - 1) + "-S", std::to_string(page - 1) + "-F", "39+S+F"}, {39}, 39, 39},
    };
    for (const Step& s : steps) {
        changes_.clear();
        // The step's index sets its time, so clicks are at least a second apart; the two
        // Ctrl+clicks on row 5 come at 12000 and 13000 and stay single clicks.
        if (s.row >= 0)
            ClickWith(list, RowPoint(list, s.row), s.modifier, 10000 + 1000 * static_cast<DWORD>(&s - steps));
        else
            KeyWith(s.key, s.modifier);
        EXPECT_EQ(changes_, s.changes) << s.what;
        EXPECT_EQ(SelectedRows(), s.selected) << s.what;
        EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), s.focus) << s.what;
        EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), s.mark) << s.what;
    }
    // End scrolled the last row into view.
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 40 - page);
}

// The focus is the list's own: finding it asks the parent nothing, so a
// parent whose rows' data went stale can still ask for it.
TEST_F(ListViews, TheParentIsAskedOnlyForTheCallbackBitsWanted) {
    HWND list = List(0, 3);
    LVITEMW focus{};
    focus.state = focus.stateMask = LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&focus));
    // Setting the focus may have asked the parent something, so the count starts here and covers
    // just the two focus queries.
    stateAsks_ = 0;
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_FOCUSED), LVIS_FOCUSED);
    EXPECT_EQ(stateAsks_, 0);
    // Changes the parent's record without telling the list. Row 2, which has data 1002, can be
    // found only if the list asks again rather than trusting a remembered state.
    selected_.insert(1002);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 2, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_GT(stateAsks_, 0);
}

TEST_F(ListViews, ARefusedChangeLeavesTheRowAsItWas) {
    HWND list = List(0, 10);
    Click(list, RowPoint(list, 1), 1000);
    // Only gaining the selection is refused, so row 4 could still lose it.
    refuse_ = [](const NMLISTVIEW& nm) { return nm.iItem == 4 && (nm.uNewState & LVIS_SELECTED); };
    changes_.clear();
    Click(list, RowPoint(list, 4), 3000);
    // Row 1 gives up selection and focus before row 4 is asked. The refusal then leaves the list
    // with neither, which is why the focus query answers -1.
    EXPECT_EQ(changes_, (std::vector<std::string>{"1-S", "1-F"}));
    EXPECT_TRUE(SelectedRows().empty());
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), -1);
    // The refusal holds for the range a Shift+click would select, too.
    Click(list, RowPoint(list, 2), 5000);
    // The range from mark 2 to row 6 is asked row by row, so refusing row 4 leaves a gap and does
    // not stop rows 5 and 6.
    ClickWith(list, RowPoint(list, 6), VK_SHIFT, 7000);
    EXPECT_EQ(SelectedRows(), (std::set<int>{2, 3, 5, 6}));
}

TEST_F(ListViews, RowsKeptByTheListWithoutACallbackMask) {
    HWND list = List(0, 5, false);
    Click(list, RowPoint(list, 3), 1000);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 3, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    LVITEMW all{};
    all.stateMask = LVIS_SELECTED;
    all.state = LVIS_SELECTED;
    // Index -1 applies the state to every row in one message.
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&all));
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 5);
    // A click below the rows deselects them all.
    changes_.clear();
    // Y 190 is below the five rows but still inside the 280-pixel-high list, so the click lands on
    // empty space.
    Click(list, POINT{30, 190}, 3000);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
    EXPECT_EQ(changes_.size(), 5u);
}

// A list that always shows its selection keeps its selected row plain to see
// while another control has the focus, as a tree does; without that style the
// row looks like any other until the focus comes back.
TEST_F(ListViews, SelectionStaysVisibleWithoutFocusOnlyWhenAlwaysShown) {
    for (const bool alwaysShown : {true, false}) {
        SCOPED_TRACE(alwaysShown ? "LVS_SHOWSELALWAYS" : "no LVS_SHOWSELALWAYS");
        HWND list = List(alwaysShown ? LVS_SHOWSELALWAYS : 0, 3, false);
        HWND next = Make(WC_BUTTONW, L"Next", WS_TABSTOP | BS_PUSHBUTTON, RECT{320, 10, 390, 40}, kList + 1);
        LVITEMW select{};
        select.stateMask = LVIS_SELECTED;
        select.state = LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&select));
        // The wanted part goes in through left; the label's rectangle comes back and is where the
        // shared check looks for the selection colour.
        RECT label{LVIR_LABEL, 0, 0, 0};
        ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&label)));
        ExpectSelectionShownWithoutFocusOnlyWhenAlwaysShown(list, next, label, alwaysShown);
        // Both windows go before the second round, which creates new ones with the same ids in the
        // same places.
        DestroyWindow(next);
        DestroyWindow(list);
    }
}

TEST_F(ListViews, IndexesOutsideTheListAreRefused) {
    HWND list = List(0, 3);
    RECT r{};
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT answer;
    };
    // With three rows and three columns, index 3 is the first one outside; larger values and -1
    // are tried too. Getters answer 0, the mark answers its previous value, and the other messages
    // answer FALSE.
    const Case cases[] = {
        {LVM_DELETEITEM, 3, 0, FALSE},
        {LVM_DELETEITEM, static_cast<WPARAM>(-1), 0, FALSE},
        {LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r), FALSE},
        {LVM_SETITEMSTATE, 7, reinterpret_cast<LPARAM>(&item), FALSE},
        {LVM_ENSUREVISIBLE, 3, 0, FALSE},
        {LVM_GETITEMSTATE, 9, LVIS_SELECTED, 0},
        {LVM_SETCOLUMNWIDTH, 3, 50, FALSE},
        {LVM_DELETECOLUMN, 3, 0, FALSE},
        {LVM_GETCOLUMNWIDTH, 5, 0, 0},
        {LVM_SETSELECTIONMARK, 0, 3, -1},  // the previous mark; the mark stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageW(list, c.message, c.wParam, c.lParam), c.answer) << std::hex << c.message;
    // For this message left holds the wanted part and top the sub-item, so 3 is one past the last
    // column.
    RECT sub{LVIR_BOUNDS, 3, 0, 0};
    EXPECT_EQ(SendMessageW(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&sub)), FALSE);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), -1);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 2, 0), 300);
    // A refused message must not send a change notice either.
    EXPECT_TRUE(changes_.empty());
}

TEST_F(ListViews, OwnerDrawnRowsGetTheirRectanglesAndStatesAfterHorizontalScrolling) {
    measureHeight_ = 20;
    HWND list = List(LVS_OWNERDRAWFIXED, 30);
    EXPECT_EQ(RowHeight(list), 20);
    SetFocus(list);
    Click(list, RowPoint(list, 2), 1000);
    SendMessageW(list, LVM_SCROLL, 150, 0);
    EXPECT_EQ(GetScrollPos(list, SB_HORZ), 150);
    Forget();
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
    Pump();
    const int top = HeaderHeight(list);
    ASSERT_GE(drawn_.size(), 3u);
    for (const DRAWITEMSTRUCT& d : drawn_) {
        SCOPED_TRACE(d.itemID);
        EXPECT_EQ(d.CtlType, ODT_LISTVIEW);
        EXPECT_EQ(d.CtlID, static_cast<UINT>(kList));
        EXPECT_EQ(d.itemData, 1000u + d.itemID);
        // The rectangle covers the full 600 pixels of the columns, shifted left by the scroll
        // position and not clipped to the window: -150 to 450.
        EXPECT_EQ(d.rcItem.left, -150);
        EXPECT_EQ(d.rcItem.right, 600 - 150);
        // Item 2 starts 40 pixels below the header, as the sideways scroll does not move rows up
        // or down.
        EXPECT_EQ(d.rcItem.top, top + static_cast<int>(d.itemID) * 20);
        EXPECT_EQ(d.rcItem.bottom, d.rcItem.top + 20);
        EXPECT_EQ(d.itemState, d.itemID == 2 ? (ODS_SELECTED | ODS_FOCUS) : 0u);
    }
    // The same rectangles come back from the list, and a sub-item hit test
    // counts the scrolled columns.
    RECT bounds{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(list, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&bounds));
    EXPECT_EQ(bounds.left, -150);
    EXPECT_EQ(bounds.top, top + 40);
    RECT cell{LVIR_BOUNDS, 2, 0, 0};
    SendMessageW(list, LVM_GETSUBITEMRECT, 2, reinterpret_cast<LPARAM>(&cell));
    // The third column starts at 100 + 200 = 300 in the content, so at 150 on screen after the
    // scroll.
    EXPECT_EQ(cell.left, 300 - 150);
    EXPECT_EQ(cell.right, 600 - 150);
    LVHITTESTINFO hit{};
    // X 160 is content x 310, in the third column; x 40 further down is 190, in the second. Y 45
    // below the header is in row 2, which covers 40 to 59.
    hit.pt = POINT{160, top + 45};
    EXPECT_EQ(SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 2);
    EXPECT_EQ(hit.iSubItem, 2);
    hit.pt = POINT{40, top + 45};
    SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    EXPECT_EQ(hit.iSubItem, 1);
    // The header moved with the rows.
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    POINT origin{0, 0};
    MapWindowPoints(header, list, &origin, 1);
    EXPECT_EQ(origin.x, -150);
    // Scrolling stops where the last column ends.
    SendMessageW(list, LVM_SCROLL, 1000, 0);
    RECT client{};
    GetClientRect(list, &client);
    // The request would lead to 1150, but the position stops where the right edge of the content
    // meets that of the client area.
    EXPECT_EQ(GetScrollPos(list, SB_HORZ), 600 - client.right);
}

TEST_F(ListViews, RedrawSuspendedDrawsNothingUntilResumed) {
    measureHeight_ = 18;
    HWND list = List(LVS_OWNERDRAWFIXED, 0);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < 50; ++i)
        Insert(list, i, L"x", 1000 + i);
    UpdateWindow(list);
    Pump();
    // UpdateWindow would paint at once if anything were due, so an empty log shows that drawing is
    // really held back.
    EXPECT_TRUE(drawn_.empty());
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    UpdateWindow(list);
    Pump();
    EXPECT_FALSE(drawn_.empty());
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE;
    GetScrollInfo(list, SB_VERT, &si);
    // The range counts from zero, so 50 rows give 49. It has to include the rows added while
    // drawing was off.
    EXPECT_EQ(si.nMax, 49);
}

TEST_F(ListViews, OwnerDrawingReachesTheScreenWithAndWithoutTheOffScreenBuffer) {
    measureHeight_ = 20;
    const COLORREF red = RGB(200, 0, 0), blue = RGB(0, 0, 200);
    for (const DWORD exStyle : {DWORD{0}, LVS_EX_DOUBLEBUFFER}) {
        SCOPED_TRACE(exStyle);
        HWND list = List(LVS_OWNERDRAWFIXED, 8);
        // The wParam says which bits to change and the lParam their values, so 0 turns the buffer
        // off explicitly in the first round.
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_DOUBLEBUFFER, exStyle);
        // A copy is needed because the new handler replaces onMessage_; calling onMessage_ from
        // inside itself would never end.
        auto previous = onMessage_;
        onMessage_ = [&, previous](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            if (message != WM_DRAWITEM)
                return previous(message, wParam, lParam);
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            HBRUSH brush = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? red : blue);
            RECT r = dis->rcItem;
            r.right = r.left + 50;  // the first 50 pixels of the row's content
            FillRect(dis->hDC, &r, brush);
            DeleteObject(brush);
            return TRUE;
        };
        Click(list, RowPoint(list, 3), 1000);
        SendMessageW(list, LVM_SCROLL, 20, 0);
        const int top = HeaderHeight(list);
        InvalidateRect(list, nullptr, TRUE);
        // X 10 is content x 30 after the scroll by 20, well within the 50 painted pixels. Red
        // belongs to the selected row 3, blue to the unselected row above it.
        EXPECT_EQ(Pixel(list, 10, top + 3 * 20 + 10), red);
        EXPECT_EQ(Pixel(list, 10, top + 2 * 20 + 10), blue);
        EXPECT_EQ(Pixel(list, 29, top + 10), blue);   // content x 49
        EXPECT_EQ(Pixel(list, 31, top + 10), GetSysColor(COLOR_WINDOW));  // content x 51: not drawn by the parent
        EXPECT_EQ(Pixel(list, 10, top + 8 * 20 + 10), GetSysColor(COLOR_WINDOW));  // below the rows
        // Put back before the next round, which would otherwise wrap this handler in another one.
        onMessage_ = previous;
        DestroyWindow(list);
    }
}

TEST_F(ListViews, ARightClickSelectsAnUnselectedRowAndKeepsASelectedOne) {
    HWND list = List(0, 10);
    Click(list, RowPoint(list, 1), 1000);
    ClickWith(list, RowPoint(list, 3), VK_SHIFT, 3000);
    std::vector<UINT> menus;
    auto previous = onMessage_;
    // The menu message is only counted and then passed on, so the selection handling of the
    // fixture keeps working underneath.
    onMessage_ = [&, previous](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_CONTEXTMENU)
            menus.push_back(message);
        return previous(message, wParam, lParam);
    };
    auto rightClick = [&](int row) {
        POINT p = RowPoint(list, row);
        ClientToScreen(list, &p);
        platform::SimulateMouseButton(platform::MouseButton::Right, true, p);
        platform::SimulateMouseButton(platform::MouseButton::Right, false, p);
        Pump();
    };
    Forget();
    // Row 2 is inside the selected range 1 to 3, so the range stays and only the focus moves. Row
    // 6 is outside it, so it replaces the whole selection.
    rightClick(2);
    EXPECT_EQ(SelectedRows(), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 2);
    rightClick(6);
    EXPECT_EQ(SelectedRows(), (std::set<int>{6}));
    EXPECT_EQ(Codes(kList), (std::vector<UINT>{NM_RCLICK, NM_RCLICK}));
    EXPECT_EQ(menus.size(), 2u);
}

// LVM_SORTITEMSEX passes row indexes rather than item data, and the list's handle arrives as the
// third argument so the texts can be fetched. The negated result puts "pear" before "apple".
int CALLBACK ByTextDescending(LPARAM a, LPARAM b, LPARAM list) {
    wchar_t ta[32] = {}, tb[32] = {};
    LVITEMW item{};
    item.cchTextMax = 32;
    item.pszText = ta;
    SendMessageW(reinterpret_cast<HWND>(list), LVM_GETITEMTEXTW, static_cast<WPARAM>(a), reinterpret_cast<LPARAM>(&item));
    item.pszText = tb;
    SendMessageW(reinterpret_cast<HWND>(list), LVM_GETITEMTEXTW, static_cast<WPARAM>(b), reinterpret_cast<LPARAM>(&item));
    return -wcscmp(ta, tb);
}

// Empties the list while the sort is still using its rows, then answers as if nothing had
// happened.
int CALLBACK DeletingEverything(LPARAM, LPARAM, LPARAM list) {
    SendMessageW(reinterpret_cast<HWND>(list), LVM_DELETEALLITEMS, 0, 0);
    return 1;
}

// Gives -1, 0 or 1 whatever the order of the arguments: data 1000 and 1001 add to 2001, and 2001 %
// 3 - 1 is -1 both ways, so each row claims to come before the other.
int CALLBACK Inconsistent(LPARAM a, LPARAM b, LPARAM) { return (a + b) % 3 - 1; }

TEST_F(ListViews, SortingByIndexKeepsRowsWholeAndSurvivesCallbacksThatChangeTheList) {
    HWND list = Make(WC_LISTVIEWW, L"", LVS_REPORT, RECT{10, 10, 310, 210}, kList);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = 100;
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    const wchar_t* names[] = {L"pear", L"apple", L"fig", L"kiwi", L"date"};
    for (int i = 0; i < 5; ++i)
        Insert(list, i, names[i], 1000 + i);
    // Descending order leaves "fig" in the middle at index 2, so the mark is expected to read 2
    // after the sort as well.
    SendMessageW(list, LVM_SETSELECTIONMARK, 0, 2);  // "fig"
    ASSERT_TRUE(SendMessageW(list, LVM_SORTITEMSEX, reinterpret_cast<WPARAM>(list), reinterpret_cast<LPARAM>(&ByTextDescending)));
    const char* expected[] = {"pear", "kiwi", "fig", "date", "apple"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Text(list, i), expected[i]);
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = 1;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // "kiwi" was the fourth name inserted, with data 1003; finding it at row 1 shows that text and
    // data moved together.
    EXPECT_EQ(item.lParam, 1003);  // "kiwi" kept its data
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), 2);
    // A comparison that answers at random still leaves every row once.
    ASSERT_TRUE(SendMessageW(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&Inconsistent)));
    std::set<std::string> seen;
    for (int i = 0; i < 5; ++i)
        seen.insert(Text(list, i));
    // The set drops repeats, so a lost or doubled row would leave fewer than five names.
    EXPECT_EQ(seen.size(), 5u);
    // A comparison that empties the list: the sort gives up, nothing breaks.
    EXPECT_FALSE(SendMessageW(list, LVM_SORTITEMSEX, reinterpret_cast<WPARAM>(list), reinterpret_cast<LPARAM>(&DeletingEverything)));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ListViews, HandlersThatDeleteRowsDuringASelectionChangeCannotCorruptTheList) {
    HWND list = List(0, 12);
    Click(list, RowPoint(list, 1), 1000);
    ClickWith(list, RowPoint(list, 8), VK_SHIFT, 3000);
    int calls = 0;
    // Clicking row 10 deselects rows 1 to 8 with one notice after another. The second notice
    // deletes row 0, which shifts the indexes of the rows still to come, and the fourth removes
    // everything, including the row just clicked.
    onChanged_ = [&](const NMLISTVIEW&) {
        if (++calls == 2)
            SendMessageW(list, LVM_DELETEITEM, 0, 0);
        if (calls == 4)
            SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    };
    Click(list, RowPoint(list, 10), 5000);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), -1);
    // Cleared before the list is used again, so the counting handler plays no part in the check
    // that a new row can still take the focus.
    onChanged_ = nullptr;
    Insert(list, 0, L"again", 2000);
    Click(list, RowPoint(list, 0), 7000);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 0);
}

TEST_F(ListViews, ASlowSecondClickAsksToEditTheLabelAndADoubleClickDoesNot) {
    HWND list = List(LVS_EDITLABELS, 5);
    Click(list, RowPoint(list, 2), 1000);
    // The row is already selected and the click is no double click, so it starts the wait for a
    // label edit.
    Click(list, RowPoint(list, 2), 3000);  // well after the double-click time
    EXPECT_TRUE(Codes(kList) == (std::vector<UINT>{NM_SETFOCUS, NM_CLICK, NM_CLICK}));
    Forget();
    // The timer message is sent by hand, so the test does not have to wait for the real interval.
    SendMessageW(list, WM_TIMER, platform::controls::listview::kLabelEditTimer, 0);
    EXPECT_EQ(Codes(kList), (std::vector<UINT>{LVN_BEGINLABELEDITW}));
    // The parent cancelled: nothing else happens when the timer would run again.
    Forget();
    SendMessageW(list, WM_TIMER, platform::controls::listview::kLabelEditTimer, 0);
    EXPECT_TRUE(Codes(kList).empty());

    Click(list, RowPoint(list, 2), 10000);
    // Only 100 ms after the click before, so it counts as a double click and withdraws the edit
    // that click had prepared; the timer message then finds nothing to do.
    Click(list, RowPoint(list, 2), 10100);
    SendMessageW(list, WM_TIMER, platform::controls::listview::kLabelEditTimer, 0);
    EXPECT_EQ(Codes(kList), (std::vector<UINT>{NM_CLICK, NM_DBLCLK}));
    // A first click on a row that was not selected asks for nothing either.
    Forget();
    Click(list, RowPoint(list, 4), 20000);
    SendMessageW(list, WM_TIMER, platform::controls::listview::kLabelEditTimer, 0);
    EXPECT_EQ(Codes(kList), (std::vector<UINT>{NM_CLICK}));
}

TEST_F(ListViews, ColumnHeadingClicksAndDividerDoubleClicksReachTheList) {
    HWND list = List(0, 3, false);
    // Narrowing the first column puts its divider at x 20 and the "Value" heading at 20 to 219,
    // which the click positions below rely on.
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, 20);
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    Click(header, POINT{60, 5}, 1000);  // in "Value"
    std::vector<UINT> codes = Codes(kList);
    EXPECT_EQ(codes, (std::vector<UINT>{LVN_COLUMNCLICK}));
    // A double click on the first divider sizes the column to its texts.
    Click(header, POINT{20, 5}, 3000);
    // Within 100 ms of the last click at the same point, so the header sees a double click on the
    // divider.
    Click(header, POINT{20, 5}, 3100);
    EXPECT_GT(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 20);
    RECT client{};
    GetClientRect(list, &client);
    // The divider sizes the column on its left, so "Value" must keep its 200 pixels.
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), 200);
}

}  // namespace

}  // namespace platform_list_view_test
