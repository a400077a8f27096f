/*
 * Exercises the list box through its messages, simulated keys and clicks: item order, selection,
 * notifications, owner drawing and pop-up use. The fixture's List fills a child list, and Text and
 * ItemHeight read it back; click positions are computed from the item height, not from fixed rows.
 * Parent traffic is checked through the records of ControlTest, while the pop-up tests install
 * window procedures of their own that keep their counts in globals. Handlers and measuring values
 * that creation or insertion calls upon have to be set before the list is made.
 */
#include "ControlTest.h"

namespace platform_list_box_test {

using namespace controls_test;

namespace {

class ListBoxes : public ControlTest {
protected:
    // Items go in through LB_ADDSTRING, so LBS_SORT in the style decides their places. The default
    // id 30 is the one the tests pass to Codes().
    HWND List(DWORD style, std::initializer_list<const wchar_t*> items, int id = 30) {
        HWND list = Make(WC_LISTBOXW, L"", style | WS_VSCROLL | WS_BORDER, RECT{10, 10, 160, 110}, id);
        for (const wchar_t* item : items)
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        return list;
    }
    std::wstring Text(HWND list, int index) {
        const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, index, 0);
        if (length < 0)
            return L"<err>";
        // LB_GETTEXTLEN leaves out the terminating null that LB_GETTEXT writes, so the buffer has
        // one character more and is cut back afterwards.
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        return text;
    }
    int ItemHeight(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0)); }
};

TEST_F(ListBoxes, ItemsAreKeptInOrderOrSortedAndIndexesOutsideAnswerErr) {
    HWND list = List(LBS_SORT, {L"pear", L"Apple", L"fig"});
    EXPECT_EQ(Text(list, 0), L"Apple");
    EXPECT_EQ(Text(list, 2), L"pear");
    // LB_INSERTSTRING ignores the sort order: the list becomes Apple, kiwi, fig, pear.
    EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(L"kiwi")), 1);
    EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>(L"x")), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 4);
    // Four items make 0 to 3 the valid indexes. The -1 arrives as a huge unsigned value and must
    // be refused as well.
    const std::pair<UINT, WPARAM> outside[] = {
        {LB_GETTEXTLEN, 4}, {LB_GETTEXTLEN, static_cast<WPARAM>(-1)}, {LB_GETITEMDATA, 4}, {LB_SETITEMDATA, 7},
        {LB_DELETESTRING, 4}, {LB_SETCURSEL, 4}, {LB_GETSEL, 5}, {LB_GETITEMRECT, 4}, {LB_SETTOPINDEX, 9},
    };
    RECT r{};
    // The rectangle is there for LB_GETITEMRECT; the other messages get the same pointer, and
    // LB_SETITEMDATA must not store it, because its index is refused.
    for (auto [message, index] : outside)
        EXPECT_EQ(SendMessageW(list, message, index, reinterpret_cast<LPARAM>(&r)), LB_ERR) << message;
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
    // Deleting Apple returns the number of items left and moves fig from index 2 to 1, where the
    // search finds it regardless of case.
    EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"FIG")), 1);
    EXPECT_EQ(SendMessageW(list, LB_SETITEMDATA, 1, 77), TRUE);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 1, 0), 77);
}

TEST_F(ListBoxes, KeysAndClicksMoveTheSelectionWithNotifications) {
    struct Step {
        int key;          // 0: click on `row`
        int row;
        LRESULT selection;
        std::vector<UINT> codes;
    };
    HWND list = List(LBS_NOTIFY, {L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h", L"i", L"j"});
    const int h = ItemHeight(list);
    // The steps build on one another: each starts from the selection the one before left. A second
    // VK_END or a click on the selected row changes nothing and so must send nothing.
    const Step steps[] = {
        {0, 2, 2, {LBN_SETFOCUS, LBN_SELCHANGE}},
        {VK_DOWN, 0, 3, {LBN_SELCHANGE}},
        {VK_UP, 0, 2, {LBN_SELCHANGE}},
        {VK_END, 0, 9, {LBN_SELCHANGE}},
        {VK_END, 0, 9, {}},
        {VK_HOME, 0, 0, {LBN_SELCHANGE}},
        {0, 0, 0, {}},
    };
    for (const Step& s : steps) {
        Forget();
        if (s.key)
            Key(s.key);
        else
            Click(list, POINT{20, s.row * h + h / 2}, 5000 + 1000 * s.row);
        // Read after the input was handled, so it is the selection the notification stood for.
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), s.selection) << s.key << " " << s.row;
        EXPECT_EQ(Codes(30), s.codes) << s.key << " " << s.row;
    }
    Forget();
    Click(list, POINT{20, h / 2}, 20000);
    // 100 ms after the previous click, this one completes a double click. The row was selected
    // already, so no LBN_SELCHANGE accompanies it.
    Click(list, POINT{20, h / 2}, 20100);
    EXPECT_EQ(Codes(30), (std::vector<UINT>{LBN_DBLCLK}));
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
}

TEST_F(ListBoxes, ExtendedSelectionFollowsShiftAndControl) {
    HWND list = List(LBS_EXTENDEDSEL | LBS_NOTIFY, {L"a", L"b", L"c", L"d", L"e"});
    const int h = ItemHeight(list);
    // Makes row 1 the anchor. Two Shift+Down steps then carry the caret to row 3 and select 1, 2
    // and 3, while the anchor stays.
    Click(list, POINT{20, h + 2});
    // Shift has to stay down across both Key calls; without it, the arrows would move the
    // selection instead of extending it.
    platform::SimulateKey(VK_SHIFT, true);
    Key(VK_DOWN);
    Key(VK_DOWN);
    platform::SimulateKey(VK_SHIFT, false);
    Pump();
    EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(list, LB_GETANCHORINDEX, 0, 0), 1);
    EXPECT_EQ(SendMessageW(list, LB_GETCARETINDEX, 0, 0), 3);
    int selected[5] = {};
    EXPECT_EQ(SendMessageW(list, LB_GETSELITEMS, 2, reinterpret_cast<LPARAM>(selected)), 2);
    EXPECT_EQ(selected[0], 1);
    EXPECT_EQ(selected[2], 0);  // never past the count given
    // Index -1 addresses all the items at once.
    EXPECT_EQ(SendMessageW(list, LB_SETSEL, TRUE, -1), LB_OKAY);
    EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 5);
    // LB_SETCURSEL is for single-selection lists and fails on this one even with a valid index.
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ListBoxes, RedrawSwitchShowsInTheStyle) {
    HWND list = List(0, {L"a"});
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    // The style bit is the outward sign of the switch: set while redrawing is off, gone once it is
    // on again.
    EXPECT_EQ(GetWindowLongW(list, GWL_STYLE) & LBS_NOREDRAW, static_cast<LONG>(LBS_NOREDRAW));
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    EXPECT_EQ(GetWindowLongW(list, GWL_STYLE) & LBS_NOREDRAW, 0);
}

TEST_F(ListBoxes, OwnerDrawnItemsAreMeasuredAndDrawnWithTheirStates) {
    // A list with LBS_OWNERDRAWFIXED asks for its item height once, while it is being created, so
    // the answer has to be ready before Make.
    measureHeight_ = 20;
    HWND list = Make(WC_LISTBOXW, L"", LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, RECT{10, 10, 160, 110}, 31);
    ASSERT_EQ(measured_.size(), 1u);
    EXPECT_EQ(measured_[0].CtlType, ODT_LISTBOX);
    EXPECT_EQ(measured_[0].itemID, 0u);
    EXPECT_EQ(ItemHeight(list), 20);
    SendMessageW(list, LB_ADDSTRING, 0, 1001);  // without LBS_HASSTRINGS: item data
    SendMessageW(list, LB_ADDSTRING, 0, 1002);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 1, 0), 1002);
    // Without the focus the selected item would be drawn with ODS_SELECTED alone.
    SetFocus(list);
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    // Discards earlier drawing, so that the two entries expected below come from the paint that
    // Pixel causes.
    drawn_.clear();
    Pixel(list, 1, 1);
    ASSERT_EQ(drawn_.size(), 2u);
    EXPECT_EQ(drawn_[0].itemState, 0u);
    EXPECT_EQ(drawn_[1].itemState, ODS_SELECTED | ODS_FOCUS);
    EXPECT_EQ(drawn_[1].itemData, 1002u);
    EXPECT_EQ(drawn_[1].rcItem.top, 20);
    EXPECT_EQ(drawn_[1].rcItem.bottom, 40);
    // The low word is the item and the high word tells whether the point misses the items. At 20
    // pixels a row, y = 25 falls in item 1, whereas y = 90 is below the last item's end at 40.
    EXPECT_EQ(SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 25)), MAKELRESULT(1, 0));
    EXPECT_EQ(HIWORD(SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 90))), 1);
}

TEST_F(ListBoxes, SortedItemsWithoutStringsAreComparedByTheParent) {
    int compares = 0;
    onMessage_ = [&](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_COMPAREITEM)
            return std::nullopt;
        ++compares;
        auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
        // Compared rather than subtracted: item data is unsigned, and 10 - 20 would wrap round to
        // a large positive value.
        return c->itemData1 < c->itemData2 ? -1 : (c->itemData1 > c->itemData2 ? 1 : 0);
    };
    HWND list = Make(WC_LISTBOXW, L"", LBS_OWNERDRAWFIXED | LBS_SORT, RECT{10, 10, 160, 110}, 32);
    for (LPARAM data : {30, 10, 20})
        SendMessageW(list, LB_ADDSTRING, 0, data);
    // How many comparisons the insertions take is left open; it matters that the parent was asked
    // at all.
    EXPECT_GT(compares, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 0, 0), 10);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 2, 0), 30);
}

// A pop-up list that its owner subclasses and feeds from a capture loop of
// its own, as a drop-down of a property does.
LRESULT CALLBACK CountingProc(HWND, UINT, WPARAM, LPARAM);
// The list's own procedure, kept so that CountingProc can pass messages on. Both are globals
// because a window procedure has no object to hold them.
WNDPROC g_listProc = nullptr;
int g_moves = 0;
LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The move is counted and still forwarded, so the list behaves as it would without the
    // subclass.
    if (message == WM_MOUSEMOVE)
        ++g_moves;
    if (message == WM_MOUSEACTIVATE)
        return MA_NOACTIVATE;
    return CallWindowProcW(g_listProc, hwnd, message, wParam, lParam);
}

TEST_F(ListBoxes, PopupListCanBeSubclassedAndTrackedWithCapture) {
    HWND popup = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOPMOST, L"LISTBOX", L"",
                                 WS_POPUP | WS_BORDER | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 300, 300, 120, 100, parent_,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(popup, nullptr);
    for (const wchar_t* s : {L"one", L"two", L"three"})
        SendMessageW(popup, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    g_moves = 0;
    g_listProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(popup, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
    ShowWindow(popup, SW_SHOWNOACTIVATE);
    SetCapture(popup);
    const int h = ItemHeight(popup);
    // One pixel of border puts the first row at y = 301; a row and a half further down is the
    // middle of the second.
    platform::SimulateMouseMove(POINT{310, 301 + h + h / 2});
    MSG msg;
    int picked = -1;
    // Peeking instead of waiting ends the loop when the queue runs dry, so a move that never
    // arrives fails the test rather than hanging it.
    while (GetCapture() == popup && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_MOUSEMOVE && msg.hwnd == popup) {
            // With the capture held, the move is addressed to the pop-up and its lParam is in the
            // pop-up's client coordinates, as LB_ITEMFROMPOINT expects.
            const LRESULT hit = SendMessageW(popup, LB_ITEMFROMPOINT, 0, msg.lParam);
            if (!HIWORD(hit))
                SendMessageW(popup, LB_SETCURSEL, LOWORD(hit), 0);
        }
        DispatchMessageW(&msg);
        picked = static_cast<int>(SendMessageW(popup, LB_GETCURSEL, 0, 0));
        // LB_GETCURSEL gives -1 until a row is selected. Giving up the capture then ends the loop.
        if (picked >= 0)
            ReleaseCapture();
    }
    EXPECT_EQ(picked, 1);
    EXPECT_GE(g_moves, 1);
    EXPECT_EQ(GetParent(popup), parent_);
    DestroyWindow(popup);
}

// A child window that answers owner-draw messages: each item is 10 pixels
// plus its item data tall.
std::vector<MEASUREITEMSTRUCT> g_childMeasured;
std::vector<DRAWITEMSTRUCT> g_childDrawn;
LRESULT CALLBACK OwnerDrawChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MEASUREITEM) {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // Copied before the height is filled in, so the record keeps what the list sent.
        g_childMeasured.push_back(*mis);
        mis->itemHeight = 10 + static_cast<UINT>(mis->itemData);
        return TRUE;
    }
    if (message == WM_DRAWITEM) {
        g_childDrawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(ListBoxes, PopupListOfItemsOfTheirOwnHeightsIsDrawnForTheChildItWasMadeFor) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = OwnerDrawChildProc;
    wc.lpszClassName = L"OwnerDrawChild";
    RegisterClassW(&wc);
    HWND child = CreateWindowExW(0, L"OwnerDrawChild", L"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 100, parent_, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    // These globals outlive a test, so they are emptied before the list is created.
    g_childMeasured.clear();
    g_childDrawn.clear();
    // A pop-up cannot be owned by a child, so the top-level parent_ becomes its owner, yet the
    // owner-draw messages must go to the child named here. The height is that of both items, 11
    // and 12, plus two border pixels.
    HWND popup = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOPMOST, L"LISTBOX", L"",
                                 WS_POPUP | WS_BORDER | LBS_OWNERDRAWVARIABLE, 300, 300, 120, 11 + 12 + 2, child,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(popup, nullptr);
    // Without LBS_HASSTRINGS the added value is the item data, and it is measured with it.
    for (LPARAM data : {1, 2})
        SendMessageW(popup, LB_ADDSTRING, 0, data);
    // With LBS_OWNERDRAWVARIABLE each added item is measured on its own, unlike the single
    // measurement of a fixed-height list.
    ASSERT_EQ(g_childMeasured.size(), 2u);
    EXPECT_EQ(g_childMeasured[1].itemData, 2u);
    EXPECT_EQ(g_childMeasured[1].CtlType, static_cast<UINT>(ODT_LISTBOX));
    EXPECT_EQ(SendMessageW(popup, LB_GETITEMHEIGHT, 1, 0), 12);
    // Both items, smaller than text lines, fill the list exactly: selecting
    // the last scrolls nothing.
    SendMessageW(popup, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(SendMessageW(popup, LB_GETTOPINDEX, 0, 0), 0);
    ShowWindow(popup, SW_SHOWNOACTIVATE);
    Pixel(popup, 1, 1);
    ASSERT_EQ(g_childDrawn.size(), 2u);
    EXPECT_EQ(g_childDrawn[1].hwndItem, popup);
    // The second item starts where the first ends, at 10 + 1 = 11.
    EXPECT_EQ(g_childDrawn[1].rcItem.top, 11);
    // The owner stays the top-level window, which hears none of it.
    EXPECT_EQ(GetParent(popup), parent_);
    EXPECT_TRUE(measured_.empty());
    EXPECT_TRUE(drawn_.empty());
    DestroyWindow(popup);
}

TEST_F(ListBoxes, ListDestroyedBySelectionHandlerIsLeftAlone) {
    HWND list = List(LBS_NOTIFY, {L"a", L"b"});
    // The window disappears in the middle of its own click handling, so after sending
    // LBN_SELCHANGE the list must check that it still exists before going on.
    onCommand_ = [](UINT, UINT code, HWND control) {
        if (code == LBN_SELCHANGE)
            DestroyWindow(control);
    };
    Click(list, POINT{20, 3});
    EXPECT_FALSE(IsWindow(list));
}

}  // namespace

}  // namespace platform_list_box_test
