// The class library's control classes over the layer's controls: owner draw
// reflected to the control objects, subclassed list windows, the thread's
// tool tip fed by EnableToolTips and OnToolHitTest.
#include "ControlTest.h"

#include "platform/afxwin/afxwin.h"
#include "platform/controls/internal/tooltiptimers.h"
#include "tests/support/PumpMessages.h"

#include <cstdlib>
#include <cwchar>

namespace platform_class_library_controls_test {

using namespace controls_test;

namespace {

// Gets its calls because the parent hands WM_DRAWITEM and WM_MEASUREITEM back to the object of the
// control. It notes the state of each item and paints nothing.
class RecordingListBox : public CListBox {
public:
    void DrawItem(LPDRAWITEMSTRUCT dis) override { states.push_back(dis->itemState); }
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override { mis->itemHeight = 21; }
    std::vector<UINT> states;
};

// Keeps the state of every draw request; the last one tells how the button should look now.
class RecordingButton : public CButton {
public:
    void DrawItem(LPDRAWITEMSTRUCT dis) override { states.push_back(dis->itemState); }
    std::vector<UINT> states;
};

// Notes item numbers and not states, so a test can count which entries were drawn.
class RecordingCombo : public CComboBox {
public:
    void DrawItem(LPDRAWITEMSTRUCT dis) override { items.push_back(dis->itemID); }
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override { mis->itemHeight = 17; }
    std::vector<UINT> items;
};

// A window whose tool is a rectangle with an allocated text, as the table's cells are.
class TipWindow : public CWnd {
public:
    // The result is the tool's id, or -1 when the point is outside the cell. The class library
    // compares it with the last hit to see whether the tool has changed.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override {
        const RECT cell{50, 50, 150, 80};
        if (!PtInRect(&cell, point))
            return -1;
        // There may be no tool tip window yet when the mouse first moves, hence the check before
        // the width is set.
        if (_AFX_THREAD_STATE* state = AfxGetThreadState(); state->m_pToolTip)
            state->m_pToolTip->SetMaxTipWidth(800);
        pTI->hwnd = m_hWnd;
        pTI->uId = 7;
        pTI->rect = cell;
        // The text is allocated because the class library frees it once it has taken it over; a
        // literal here would be handed to free().
        pTI->lpszText = wcsdup(L"full cell text\nsecond line");
        return 7;
    }
};

// Adds a class-library window of its own beside the fixture's parent, so that messages are
// reflected to control objects.
class ClassLibraryControls : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_TRUE(frame_.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
        SetActiveWindow(frame_.m_hWnd);
        // Works off the messages from creating and activating the window before a test sends its
        // own.
        Pump();
    }
    void TearDown() override {
        // The window goes first, while the base fixture is still set up.
        frame_.DestroyWindow();
        ControlTest::TearDown();
    }
    // Pumps as the class library's loop does: PreTranslateMessage first.
    void PumpThroughPreTranslate() {
        // The lambda reports true for a message that the tree of windows has dealt with.
        test::PumpMessages(
            [this](MSG& msg) { return CWnd::WalkPreTranslateTree(frame_.m_hWnd, &msg) != FALSE; });
    }
    TipWindow frame_;
};

TEST_F(ClassLibraryControls, OwnerDrawnListBoxItemsComeBackToTheListObject) {
    RecordingListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                            CRect(10, 10, 150, 100), &frame_, 60));
    // 21 comes from MeasureItem, so the object was already attached when the list asked for its
    // item height.
    EXPECT_EQ(list.GetItemHeight(0), 21);
    // An owner-drawn list without LBS_HASSTRINGS stores the value itself and does not read it as
    // text, so the numbers 5 and 6 are the item data.
    list.AddString(reinterpret_cast<LPCTSTR>(static_cast<UINT_PTR>(5)));
    list.AddString(reinterpret_cast<LPCTSTR>(static_cast<UINT_PTR>(6)));
    list.SetCurSel(0);
    list.UpdateWindow();
    // One request for each of the two items. The first is selected but has no focus, as the list
    // was never given it.
    ASSERT_EQ(list.states.size(), 2u);
    EXPECT_EQ(list.states[0], static_cast<UINT>(ODS_SELECTED));
    EXPECT_EQ(list.GetItemData(1), 6u);
    BOOL outside = FALSE;
    // Items are 21 high, so y = 25 falls in the second, which reaches from 21 to 42.
    EXPECT_EQ(list.ItemFromPoint(CPoint(5, 25), outside), 1u);
    EXPECT_FALSE(outside);
    // y = 90 is below the last item, which ends at 42; the flag and not the returned index says
    // so.
    list.ItemFromPoint(CPoint(5, 90), outside);
    EXPECT_TRUE(outside);
    CString text;
    // There is no item 9; the text must come back empty.
    list.GetText(9, text);
    EXPECT_TRUE(text.IsEmpty());
}

TEST_F(ClassLibraryControls, OwnerDrawnButtonDrawsWithoutFocusRectangleWhenTheWindowHidesIt) {
    RecordingButton button;
    ASSERT_TRUE(button.Create(L"Owner", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 90, 34), &frame_, 61));
    button.SetFocus();
    // Sent to the top-level window, which passes the new state on to its children; the button
    // itself is not addressed.
    frame_.SendMessage(WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
    // Asks for a fresh drawing, so that the last recorded state is from after the change.
    button.Invalidate();
    button.UpdateWindow();
    ASSERT_FALSE(button.states.empty());
    EXPECT_EQ(button.states.back() & (ODS_FOCUS | ODS_NOFOCUSRECT), static_cast<UINT>(ODS_FOCUS | ODS_NOFOCUSRECT));
    EXPECT_EQ(button.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_OWNERDRAW));
    EXPECT_TRUE(button.SetShield(TRUE));
}

TEST_F(ClassLibraryControls, ComboListWindowTakesAListObject) {
    RecordingCombo combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, CRect(10, 10, 150, 200),
                             &frame_, 62));
    EXPECT_EQ(combo.GetItemHeight(0), 17);
    // The texts are all empty, so the entries differ only by the data 1, 2 and 3 stored under the
    // index that AddString returns.
    for (int style : {1, 2, 3})
        combo.SetItemData(combo.AddString(L""), static_cast<DWORD_PTR>(style));
    combo.SetCurSel(2);
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(combo.GetComboBoxInfo(&info));
    RecordingListBox list;
    // Attaches an object to the list window the combo box made for itself. It has to be detached
    // again before the object ends.
    ASSERT_TRUE(list.SubclassWindow(info.hwndList));
    combo.ShowDropDown(TRUE);
    EXPECT_TRUE(combo.GetDroppedState());
    // Drops what was drawn so far, so that only the painting forced by the next line is counted.
    combo.items.clear();
    ::UpdateWindow(info.hwndList);
    EXPECT_EQ(combo.items.size(), 3u);  // the combo box draws its list's items
    combo.ShowDropDown(FALSE);
    // The list object is declared after the combo box and so ends first; still attached, it would
    // destroy a window that is not its own.
    list.UnsubclassWindow();
    // The selection is index 2, the third entry, and it carries the data 3.
    EXPECT_EQ(combo.GetItemData(combo.GetCurSel()), 3u);
}

TEST_F(ClassLibraryControls, EditWrapperReadsBackWhatItSet) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_RIGHT, CRect(10, 10, 150, 34), &frame_, 63));
    edit.SetMargins(3, 3);
    edit.LimitText(5);
    edit.SetCueBanner(L"Search", TRUE);
    EXPECT_EQ(edit.GetCueBanner(), CString(L"Search"));
    // Left margin in the low word, right margin in the high word.
    EXPECT_EQ(edit.GetMargins(), static_cast<DWORD>(MAKELONG(3, 3)));
    EXPECT_EQ(edit.GetLimitText(), 5u);
    edit.SetWindowText(L"1234");
    // -1 as the end selects everything, but the selection is read back with its real end, 4 for
    // "1234".
    edit.SetSel(0, -1);
    int start = 0, end = 0;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 4);
}

TEST_F(ClassLibraryControls, ToolTipControlShowsForARelayedButton) {
    CButton button;
    ASSERT_TRUE(button.Create(L"Play", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 34), &frame_, 64));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&frame_, TTS_ALWAYSTIP | TTS_NOPREFIX));
    ASSERT_TRUE(tip.AddTool(&button, L"Play the video"));
    tip.Activate(TRUE);
    CString text;
    tip.GetText(text, &button);
    EXPECT_EQ(text, CString(L"Play the video"));
    // The tool tip sees only the mouse messages relayed to it. This one is built by hand, with a
    // point relative to the button.
    MSG move{button.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, {}};
    tip.RelayEvent(&move);
    // Sends the timer message itself, so the test does not have to wait for the delay before a tip
    // appears.
    tip.SendMessage(WM_TIMER, platform::controls::kInitialTimer);
    EXPECT_TRUE(tip.IsWindowVisible());
    EXPECT_EQ(tip.GetToolCount(), 1);
    // Removing the tool whose tip is on show must also hide the tip.
    tip.DelTool(&button);
    EXPECT_EQ(tip.GetToolCount(), 0);
    EXPECT_FALSE(tip.IsWindowVisible());
}

TEST_F(ClassLibraryControls, EnabledToolTipsShowTheHitTestsAllocatedText) {
    frame_.EnableToolTips(TRUE);
    // Inside the cell, which reaches from 50 to 150 across and from 50 to 80 down. The simulated
    // mouse takes screen points, so it is converted first.
    POINT inside{100, 60};
    ::ClientToScreen(frame_.m_hWnd, &inside);
    platform::SimulateMouseMove(inside);
    // An ordinary loop would not do: the class library runs its hit test from PreTranslateMessage.
    PumpThroughPreTranslate();
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    ASSERT_NE(state->m_pToolTip, nullptr);
    EXPECT_EQ(state->m_nLastHit, 7);
    // The width is set inside OnToolHitTest and only if the tip exists, so 800 shows that a hit
    // test ran after the tip was made.
    EXPECT_EQ(state->m_pToolTip->GetMaxTipWidth(), 800);
    state->m_pToolTip->SendMessage(WM_TIMER, platform::controls::kInitialTimer);
    EXPECT_TRUE(state->m_pToolTip->IsWindowVisible());
    CString text;
    state->m_pToolTip->GetText(text, &frame_, 7);
    EXPECT_EQ(text, CString(L"full cell text\nsecond line"));
    POINT outside{300, 250};
    ::ClientToScreen(frame_.m_hWnd, &outside);
    platform::SimulateMouseMove(outside);
    PumpThroughPreTranslate();
    // Leaving the cell makes the hit test return -1, which both hides the tip and becomes the last
    // hit.
    EXPECT_FALSE(state->m_pToolTip->IsWindowVisible());
    EXPECT_EQ(state->m_nLastHit, -1);
}

TEST_F(ClassLibraryControls, ImageListFromABitmapWithMaskColour) {
    CBitmap bitmap;
    // 32 by 16 pixels, room for two images of 16 by 16 side by side.
    ASSERT_TRUE(bitmap.Attach(CreateBitmap(32, 16, 1, 32, nullptr)));
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* old = dc.SelectObject(&bitmap);
        // Fills everything with the mask colour. The blue square drawn next lies in the left
        // image, so the right one is masked out completely.
        dc.FillSolidRect(0, 0, 32, 16, RGB(255, 0, 255));
        dc.FillSolidRect(4, 4, 8, 8, RGB(0, 0, 255));
        // A bitmap still selected into a device context cannot be used freely elsewhere, so it is
        // released before the image list reads it.
        dc.SelectObject(old);
    }
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2));
    // Add returns the index of the first new image; the width of 32 is cut into two images, which
    // the count below confirms.
    EXPECT_EQ(images.Add(&bitmap, RGB(255, 0, 255)), 0);
    EXPECT_EQ(images.GetImageCount(), 2);
    HICON icon = images.ExtractIcon(0);
    EXPECT_NE(icon, nullptr);
    // The extracted icon belongs to the caller and not to the image list.
    DestroyIcon(icon);
}

TEST_F(ClassLibraryControls, ProgressBarFillsItsShareOfTheBar) {
    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 30), &frame_, 65));
    progress.SetRange(0, 100);
    // SetPos returns the position before the call, here the initial 0.
    EXPECT_EQ(progress.SetPos(50), 0);
    EXPECT_EQ(progress.GetPos(), 50);
    progress.UpdateWindow();
    // The bar is 200 wide and half full, so the filling ends near x = 100: 50 is inside it and 150
    // is not.
    const COLORREF filled = platform::GetWindowPixel(progress.m_hWnd, 50, 10);
    const COLORREF empty = platform::GetWindowPixel(progress.m_hWnd, 150, 10);
    EXPECT_NE(filled, empty);
    progress.SetPos(100);
    progress.UpdateWindow();
    // At 100 of 100 the same point must have taken on the filled colour.
    EXPECT_EQ(platform::GetWindowPixel(progress.m_hWnd, 150, 10), filled);
    int low = -1, high = -1;
    progress.GetRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 100);
}

TEST_F(ClassLibraryControls, ScrollBarControlReportsToItsParent) {
    frame_.ShowWindow(SW_HIDE);  // the recording parent below takes the clicks
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 0, 200, 17), CWnd::FromHandle(parent_), 66));
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 999, 100, 300, 0};
    bar.SetScrollInfo(&si);
    EXPECT_EQ(bar.GetScrollPos(), 300);
    // The highest position leaves a full page in view: 999 - 100 + 1 = 900.
    EXPECT_EQ(bar.GetScrollLimit(), 900);
    std::vector<WPARAM> requests;
    onMessage_ = [&](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        // For a scroll bar control lParam carries its window, and the low word of wParam says what
        // was requested.
        if (message == WM_HSCROLL && reinterpret_cast<HWND>(lParam) == bar.m_hWnd)
            requests.push_back(LOWORD(wParam));
        // An empty result leaves the message to its usual handling; the test only listens.
        return std::nullopt;
    };
    Click(bar.m_hWnd, POINT{195, 8});   // right arrow
    Click(bar.m_hWnd, POINT{170, 8}, 5000);  // the track right of the thumb
    // Each click gives its request and then SB_ENDSCROLL on release. Position 300 of 900 puts the
    // thumb about a third of the way along, so x = 170 is a page request to the right.
    EXPECT_EQ(requests, (std::vector<WPARAM>{SB_LINERIGHT, SB_ENDSCROLL, SB_PAGERIGHT, SB_ENDSCROLL}));
    EXPECT_TRUE(bar.EnableScrollBar(ESB_DISABLE_BOTH));
    requests.clear();
    Click(bar.m_hWnd, POINT{195, 8}, 9000);
    EXPECT_TRUE(requests.empty());
}

TEST_F(ClassLibraryControls, SizeGripShowsTheDiagonalCursor) {
    CScrollBar grip;
    ASSERT_TRUE(grip.Create(WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP, CRect(380, 280, 397, 297), &frame_, 0));
    // The message is sent directly, as it would arrive for a mouse move over the client area; a
    // true result means that the grip set the cursor itself.
    EXPECT_TRUE(grip.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(grip.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZENWSE));
}

TEST_F(ClassLibraryControls, StaticShowsASystemIcon) {
    CStatic icon;
    // Created 1 by 1 on purpose of the size check below: setting the icon has to bring the control
    // to the icon's width.
    ASSERT_TRUE(icon.Create(L"", WS_CHILD | WS_VISIBLE | SS_ICON, CRect(10, 10, 11, 11), &frame_));
    HICON information = LoadIconW(nullptr, IDI_INFORMATION);
    icon.SetIcon(information);
    EXPECT_EQ(icon.GetIcon(), information);
    CRect r;
    icon.GetClientRect(&r);
    EXPECT_EQ(r.Width(), GetSystemMetrics(SM_CXICON));
}

}  // namespace

}  // namespace platform_class_library_controls_test
