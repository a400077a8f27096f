/*
 * Each test drives a real combo box through simulated mouse and keys, then checks the
 * notifications its parent logged, the state it reports and what is drawn. The fixture fills the
 * combo and finds its drop-down list, a window of its own that takes clicks directly. Many tests
 * open the list, drop the notices logged so far, act, and compare the codes that follow in exact
 * order. Later tests cover owner drawing, a subclassed list and a combo destroyed from within its
 * own notification.
 */
#include "ControlTest.h"

namespace platform_combo_box_test {

using namespace controls_test;

namespace {

class ComboBoxes : public ControlTest {
protected:
    // The rectangle is 150 by 200. The 200 becomes the height of the drop-down, not of the closed
    // field. Without a sort style the strings keep their order: red is 0, green 1, blue 2 and cyan
    // 3, the indexes the tests expect.
    HWND Combo(DWORD style, int id = 40) {
        HWND combo = Make(WC_COMBOBOXW, L"", style | WS_TABSTOP, RECT{10, 10, 160, 210}, id);
        for (const wchar_t* s : {L"red", L"green", L"blue", L"cyan"})
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        return combo;
    }
    // GetComboBoxInfo needs cbSize filled in beforehand. The handle is valid only while the combo
    // lives, so fetch it before anything destroys the combo.
    HWND ListOf(HWND combo) {
        COMBOBOXINFO info{};
        info.cbSize = sizeof(info);
        EXPECT_TRUE(GetComboBoxInfo(combo, &info));
        return info.hwndList;
    }
    // Index 0 asks for the height of a list item; -1 would ask for the selection field instead.
    int ItemHeight(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0)); }
};

TEST_F(ComboBoxes, FieldKeepsItsHeightAndTheAskedHeightIsTheDropDowns) {
    HWND combo = Combo(CBS_DROPDOWNLIST);
    RECT r{};
    GetWindowRect(combo, &r);
    EXPECT_LT(r.bottom - r.top, 60);
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
    // 210 - 10 = 200, the height passed at creation.
    EXPECT_EQ(r.bottom - r.top, 200);
    wchar_t name[32] = {};
    GetClassNameW(ListOf(combo), name, 32);
    EXPECT_EQ(std::wstring(name), L"ComboLBox");
}

TEST_F(ComboBoxes, PickingFromTheDroppedListNotifiesInOrder) {
    HWND combo = Combo(CBS_DROPDOWNLIST);
    HWND list = ListOf(combo);
    Click(combo, POINT{10, 5});
    EXPECT_EQ(Codes(40), (std::vector<UINT>{CBN_SETFOCUS, CBN_DROPDOWN}));
    EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_EQ(GetCapture(), list);
    Forget();
    const int h = ItemHeight(combo);
    // This is the middle of the third row: with h = 16, y is 40, inside row 2, which spans 32 to
    // 47.
    Move(list, POINT{10, 2 * h + h / 2});
    EXPECT_TRUE(Codes(40).empty());  // hovering picks nothing yet
    Click(list, POINT{10, 2 * h + h / 2}, 9000);
    // The list is closed before CBN_SELCHANGE arrives, so a handler of that code finds the pick
    // made and the list gone.
    EXPECT_EQ(Codes(40), (std::vector<UINT>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_NE(GetCapture(), list);
}

TEST_F(ComboBoxes, EscapeAndAClickOutsideCloseWithoutAPick) {
    HWND combo = Combo(CBS_DROPDOWNLIST);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    Click(combo, POINT{10, 5});
    Forget();
    // Down moves only within the open list. No CBN_SELCHANGE may appear, and Escape must leave the
    // earlier selection, 1, in place.
    Key(VK_DOWN);
    Key(VK_ESCAPE);
    EXPECT_EQ(Codes(40), (std::vector<UINT>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    Click(combo, POINT{10, 5}, 20000);
    Forget();
    // The point lies inside the 400 by 300 parent but beyond both the field and the list, which
    // end at x = 160.
    Click(parent_, POINT{350, 280}, 30000);
    EXPECT_EQ(Codes(40), (std::vector<UINT>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ComboBoxes, KeysOnTheClosedComboChangeTheSelection) {
    HWND combo = Combo(CBS_DROPDOWNLIST);
    SetFocus(combo);
    Forget();
    // Each pair is a key and the selection expected after it. The combo starts with none, so the
    // first Down lands on 0. Down on the last item stays at 3.
    const std::pair<int, LRESULT> steps[] = {{VK_DOWN, 0}, {VK_DOWN, 1}, {VK_END, 3}, {VK_DOWN, 3}, {VK_HOME, 0}};
    std::size_t changes = 0;
    for (auto [key, selection] : steps) {
        const LRESULT before = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        Key(key);
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), selection);
        // Only a key that moves the selection adds a notice, and exactly one: the running count
        // goes 1, 2, 3, 3, 4.
        changes += before != selection;
        EXPECT_EQ(Codes(40).size(), changes);
    }
}

TEST_F(ComboBoxes, IndexesOutsideAnswerErrAndClearTheSelection) {
    HWND combo = Combo(CBS_DROPDOWNLIST);
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 2, 0), 2);
    // Valid indexes are 0 to 3, so 4 is the first one outside. The call fails and still drops the
    // earlier selection of 2.
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 4, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 4, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(-2), 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_DELETESTRING, 9, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 3, 44), TRUE);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 3, 0), 44);
}

TEST_F(ComboBoxes, OwnerDrawnComboMeasuresFieldAndItemsAndDrawsBoth) {
    // Set before Make, because the combo asks for its measurements while it is being created.
    measureHeight_ = 18;
    HWND combo = Make(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, RECT{10, 10, 160, 210}, 41);
    ASSERT_EQ(measured_.size(), 2u);
    EXPECT_EQ(measured_[0].itemID, 0u);  // the list's items
    EXPECT_EQ(measured_[1].itemID, static_cast<UINT>(-1));  // the selection field
    EXPECT_EQ(measured_[1].CtlType, ODT_COMBOBOX);
    // Without CBS_HASSTRINGS an owner-drawn combo stores the value itself as item data, not as a
    // string pointer. Item 1 therefore carries 2.
    for (LPARAM style : {1, 2, 3})
        SendMessageW(combo, CB_ADDSTRING, 0, style);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    SetFocus(combo);
    drawn_.clear();
    // Called for its painting; the colour it returns is not used.
    Pixel(combo, 1, 1);
    ASSERT_FALSE(drawn_.empty());
    EXPECT_EQ(drawn_.back().itemID, 1u);
    EXPECT_EQ(drawn_.back().itemData, 2u);
    EXPECT_EQ(drawn_.back().hwndItem, combo);
    EXPECT_EQ(drawn_.back().itemState & (ODS_COMBOBOXEDIT | ODS_FOCUS), ODS_COMBOBOXEDIT | ODS_FOCUS);
    // The dropped list's items are drawn for the combo box too.
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    drawn_.clear();
    Pixel(ListOf(combo), 1, 1);
    std::vector<DRAWITEMSTRUCT> items;
    // Opening the list can repaint the field as well, so entries marked ODS_COMBOBOXEDIT are left
    // out and the list's three items remain.
    for (const DRAWITEMSTRUCT& d : drawn_)
        if (!(d.itemState & ODS_COMBOBOXEDIT))
            items.push_back(d);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].CtlType, ODT_COMBOBOX);
    EXPECT_EQ(items[0].CtlID, 41u);
    EXPECT_EQ(items[0].hwndItem, combo);
    EXPECT_EQ(items[1].itemState & ODS_SELECTED, ODS_SELECTED);
    // One item of 18 pixels lies above item 1.
    EXPECT_EQ(items[1].rcItem.top, 18);
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

// The list window can be subclassed: it sees the mouse while dropped.
WNDPROC g_comboListProc = nullptr;
int g_listMessages = 0;
// Counts moves and left-button releases, then hands every message to the previous procedure,
// without which the list could not pick.
LRESULT CALLBACK SubclassedList(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONUP)
        ++g_listMessages;
    return CallWindowProcW(g_comboListProc, hwnd, message, wParam, lParam);
}

TEST_F(ComboBoxes, ListWindowFromTheInfoCanBeSubclassed) {
    HWND combo = Combo(CBS_DROPDOWNLIST);
    HWND list = ListOf(combo);
    // The counter is global and outlives a test, so it starts again from zero here.
    g_listMessages = 0;
    g_comboListProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassedList)));
    Click(combo, POINT{10, 5});
    Click(list, POINT{10, 3}, 7000);
    // Click sends a move, a press and a release, which makes at least one counted move and one
    // counted release.
    EXPECT_GE(g_listMessages, 2);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
}

TEST_F(ComboBoxes, ComboDestroyedOnSelectionChangeIsLeftAlone) {
    HWND combo = Combo(CBS_DROPDOWNLIST);
    onCommand_ = [](UINT, UINT code, HWND control) {
        // CBN_SELENDOK is the first notice of a pick, so the combo vanishes while it still has the
        // close and the change to report.
        if (code == CBN_SELENDOK)
            DestroyWindow(control);
    };
    Click(combo, POINT{10, 5});
    HWND list = ListOf(combo);
    Click(list, POINT{10, 3}, 7000);
    EXPECT_FALSE(IsWindow(combo));
    EXPECT_FALSE(IsWindow(list));
}

}  // namespace

}  // namespace platform_combo_box_test
