/*
 * Exercises the tab control window class by sending it messages and simulated mouse and key input,
 * then reading back its selection, its tab rectangles and the notifications its parent heard. The
 * fixture builds the control with Tabs, which stores the handle in tabs_; the other helpers send
 * to that handle, so Tabs has to run before them. A handler set in onMessage_ lets a test answer a
 * notification itself, to refuse a change or to alter the control in the middle of one. The last
 * test goes through the CTabCtrl wrapper instead and makes its own control.
 */
#include "ControlTest.h"

#include "platform/afxwin/afxwin.h"

#include <algorithm>

namespace platform_tab_control_test {

using namespace controls_test;

namespace {

constexpr int kTabId = 50;

class TabControls : public ControlTest {
protected:
    // Tab i carries the data 100 + i, so a test can tell the second tab by 101 without looking at
    // its text. The final Pump and Forget leave only what happens after set-up to be recorded. A
    // second call overwrites tabs_ without destroying the earlier control, so a test that loops
    // has to destroy it first.
    HWND Tabs(DWORD style, std::initializer_list<const wchar_t*> texts, RECT r = RECT{10, 10, 250, 200}) {
        tabs_ = Make(WC_TABCONTROLW, L"", style | WS_TABSTOP, r, kTabId);
        int i = 0;
        for (const wchar_t* text : texts) {
            TCITEMW item{};
            item.mask = TCIF_TEXT | TCIF_PARAM;
            item.pszText = const_cast<LPWSTR>(text);
            item.lParam = 100 + i;
            EXPECT_EQ(SendMessageW(tabs_, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item)), i);
            ++i;
        }
        Pump();
        Forget();
        return tabs_;
    }
    RECT ItemRect(int index) {
        RECT r{};
        // A refused query is reported as a test failure with the index, but the test goes on with
        // an all-zero rectangle.
        EXPECT_TRUE(SendMessageW(tabs_, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r))) << index;
        return r;
    }
    std::vector<RECT> AllRects() {
        std::vector<RECT> rects;
        const int count = static_cast<int>(SendMessageW(tabs_, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
            rects.push_back(ItemRect(i));
        return rects;
    }
    POINT Centre(int index) {
        const RECT r = ItemRect(index);
        // The point is in the control's own client coordinates, as Click takes it: a tab from 2 to
        // 50 across gives x = 26.
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    int Current() { return static_cast<int>(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0)); }

    HWND tabs_ = nullptr;
};

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(TabControls, TextsReadBackWithinTheBufferAndIndexesOutsideAreRefused) {
    // At 300 characters the title cannot fit the 256 places offered below, so the control has to
    // cut it to 255 and a terminator.
    const std::wstring title(300, L't');
    Tabs(0, {L"General", title.c_str()});
    wchar_t buffer[257];
    // The buffer has one place more than the control is told of. That last '#' must survive, which
    // shows that nothing was written past cchTextMax.
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = buffer;
    item.cchTextMax = 256;
    ASSERT_TRUE(SendMessageW(tabs_, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::wstring(buffer), title.substr(0, 255));
    EXPECT_EQ(buffer[256], L'#');
    EXPECT_EQ(item.lParam, 101);

    RECT r{};
    struct Outside {
        UINT message;
        WPARAM index;
        LRESULT answer;
    };
    // With two tabs, 2 is the first index outside; -1 as a WPARAM turns into the largest unsigned
    // value and must not pass as an index. TCM_SETCURSEL answers the earlier index, where 0 is a
    // real tab, so its refusal is -1 and not FALSE.
    const Outside outside[] = {
        {TCM_GETITEMW, 2, FALSE},       {TCM_GETITEMW, static_cast<WPARAM>(-1), FALSE},
        {TCM_SETITEMW, 2, FALSE},       {TCM_GETITEMRECT, 2, FALSE},
        {TCM_DELETEITEM, 5, FALSE},     {TCM_SETCURSEL, 2, -1},
        {TCM_SETCURSEL, static_cast<WPARAM>(-1), -1},
    };
    for (const Outside& o : outside) {
        // TCM_GETITEMRECT writes through its last parameter as a RECT, so it needs an r of its
        // own; the other messages get the item or ignore the parameter.
        const LPARAM lParam = o.message == TCM_GETITEMRECT ? reinterpret_cast<LPARAM>(&r) : reinterpret_cast<LPARAM>(&item);
        EXPECT_EQ(SendMessageW(tabs_, o.message, o.index, lParam), o.answer) << o.message << " " << o.index;
    }
    EXPECT_EQ(SendMessageW(tabs_, TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(Current(), 0);
    // The answer is the index selected before the call, here 0.
    EXPECT_EQ(SendMessageW(tabs_, TCM_SETCURSEL, 1, 0), 0);
    EXPECT_EQ(Codes(), std::vector<UINT>{});  // no notification for a change by message
    EXPECT_TRUE(SendMessageW(tabs_, TCM_DELETEITEM, 0, 0));
    EXPECT_EQ(Current(), 0);  // the selected tab moved down one place
}

TEST_F(TabControls, OneRowUnlessStackedAndTheSameWhenHidden) {
    // Seven labels are too wide for a control 200 pixels across, so the stacked style has to break
    // them into rows.
    const auto texts = {L"General", L"Display", L"Colours", L"Fonts", L"Files", L"Advanced", L"Network"};
    struct Case {
        DWORD style;
        // Only 1 is checked exactly. The 3 stands for "more than one", since where the rows break
        // depends on the width of the font.
        int rows;
    };
    for (const Case& c : {Case{0, 1}, Case{TCS_MULTILINE, 3}}) {
        Tabs(c.style, texts, RECT{10, 10, 210, 200});
        const std::vector<RECT> rects = AllRects();
        // Rows are counted by comparing each tab with the one before: a new top must equal the
        // bottom of the previous row, and an unchanged top means the two tabs touch side by side.
        // The control's own TCM_GETROWCOUNT is then held against this count.
        int rows = 1;
        for (std::size_t i = 1; i < rects.size(); ++i) {
            EXPECT_EQ(rects[i].bottom - rects[i].top, rects[0].bottom - rects[0].top);
            if (rects[i].top != rects[i - 1].top) {
                EXPECT_EQ(rects[i].top, rects[i - 1].bottom) << i;
                ++rows;
            } else {
                EXPECT_EQ(rects[i].left, rects[i - 1].right) << i;
            }
        }
        EXPECT_GE(rows, c.rows == 1 ? 1 : 2) << c.style;
        if (c.rows == 1) {
            EXPECT_EQ(rows, 1);
        }
        EXPECT_EQ(SendMessageW(tabs_, TCM_GETROWCOUNT, 0, 0), rows);
        // The display area lies below the rows.
        RECT display{0, 0, 200, 190};
        SendMessageW(tabs_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
        // The loop above has shown that rows run downwards in index order, so the last tab lies in
        // the lowest row.
        EXPECT_GE(display.top, rects.back().bottom);
        RECT back = display;
        // TRUE asks for the reverse sum, from display area to window rectangle, and must bring
        // back exactly the rectangle that went in.
        SendMessageW(tabs_, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&back));
        EXPECT_TRUE(Same(back, RECT{0, 0, 200, 190}));

        // Layout must not depend on the control being visible or enabled, so the rectangles are
        // read again and compared one by one.
        ShowWindow(tabs_, SW_HIDE);
        EnableWindow(tabs_, FALSE);
        Pump();
        const std::vector<RECT> hidden = AllRects();
        EXPECT_TRUE(std::equal(rects.begin(), rects.end(), hidden.begin(), hidden.end(), Same)) << c.style;
        DestroyWindow(tabs_);
    }
}

TEST_F(TabControls, ClicksAndArrowsAskBeforeChangingTheTab) {
    Tabs(0, {L"One", L"Two", L"Three"});
    bool refuse = false;
    // Answering TRUE to TCN_SELCHANGING forbids the change. The refused notice is added to
    // notices_ by hand because the refused steps still expect to find it among the codes. The flag
    // is captured by reference, so the loop below can switch it for each step.
    onMessage_ = [&](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TCN_SELCHANGING && refuse) {
            notices_.push_back(Notice{kTabId, TCN_SELCHANGING});
            return TRUE;
        }
        return std::nullopt;
    };
    struct Step {
        const char* what;
        bool refuse;
        std::function<void()> act;
        int current;
        std::vector<UINT> codes;
    };
    // The steps build on each other: each one starts from the tab the last one left selected. A
    // step that would select the current tab again, or go past the last one, must send nothing at
    // all.
    const Step steps[] = {
        {"click the second tab", false, [&] { Click(tabs_, Centre(1), 1000); }, 1, {TCN_SELCHANGING, TCN_SELCHANGE}},
        {"click it again", false, [&] { Click(tabs_, Centre(1), 3000); }, 1, {}},
        {"refused click", true, [&] { Click(tabs_, Centre(2), 5000); }, 1, {TCN_SELCHANGING}},
        {"Right", false, [&] { Key(VK_RIGHT); }, 2, {TCN_SELCHANGING, TCN_SELCHANGE}},
        {"Right at the end", false, [&] { Key(VK_RIGHT); }, 2, {}},
        {"refused Left", true, [&] { Key(VK_LEFT); }, 2, {TCN_SELCHANGING}},
        {"Left", false, [&] { Key(VK_LEFT); }, 1, {TCN_SELCHANGING, TCN_SELCHANGE}},
        {"click below the tabs", false, [&] { Click(tabs_, POINT{100, 150}, 7000); }, 1, {}},
    };
    for (const Step& s : steps) {
        refuse = s.refuse;
        // Earlier codes are dropped here so that the comparison sees this step alone.
        Forget();
        s.act();
        EXPECT_EQ(Current(), s.current) << s.what;
        EXPECT_EQ(Codes(kTabId), s.codes) << s.what;
    }
    EXPECT_EQ(GetFocus(), tabs_);
}

TEST_F(TabControls, AHandlerThatRemovesEveryTabLeavesTheControlSound) {
    Tabs(0, {L"One", L"Two", L"Three"});
    // The handler empties the control but does not refuse the change, so the control carries on
    // towards a tab that no longer exists. It has to notice this and end with no selection, not
    // with index 2.
    onMessage_ = [this](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TCN_SELCHANGING)
            SendMessageW(tabs_, TCM_DELETEALLITEMS, 0, 0);
        return std::nullopt;
    };
    // Centre is worked out before the click is sent, while the third tab still has a rectangle.
    Click(tabs_, Centre(2), 1000);
    EXPECT_EQ(SendMessageW(tabs_, TCM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_EQ(Current(), -1);
    // A key and a repaint on the emptied control must neither select a tab nor touch one.
    Key(VK_RIGHT);
    UpdateWindow(tabs_);
    EXPECT_EQ(Current(), -1);
}

TEST_F(TabControls, ClassLibraryTabControlOfASheet) {
    CWnd parent;
    // The wrapper only borrows the fixture's window. Detach at the end gives it back, since a CWnd
    // that still holds a handle destroys that window when it goes out of scope.
    parent.Attach(parent_);
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &parent, kTabId));
    EXPECT_EQ(tabs.InsertItem(0, L"Page"), 0);
    EXPECT_EQ(tabs.InsertItem(1, L""), 1);
    EXPECT_EQ(tabs.GetItemCount(), 2);
    CRect first;
    ASSERT_TRUE(tabs.GetItemRect(0, &first));
    EXPECT_GT(first.Height(), 0);
    // The buffer starts as "x" so that an empty result proves the control wrote the second tab's
    // empty label.
    wchar_t text[256] = L"x";
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 256;
    ASSERT_TRUE(tabs.GetItem(1, &item));
    EXPECT_EQ(std::wstring(text), L"");
    EXPECT_EQ(tabs.SetCurSel(1), 0);
    EXPECT_EQ(tabs.GetCurSel(), 1);
    EXPECT_EQ(tabs.GetRowCount(), 1);
    tabs.DestroyWindow();
    parent.Detach();
}

}  // namespace

}  // namespace platform_tab_control_test
