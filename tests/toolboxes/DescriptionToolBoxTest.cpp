// The Flag Description box beside the Flags box: its title line and edit for
// groups, cursors and no entry, line ends, the caret kept for the same
// entry, typing (auto-close ends, the Flags box repaints), opening next to
// the mouse, Esc and close; and a picture of both boxes.
#include <gtest/gtest.h>

#include "platform/tests/docking/DockingFixture.h"
#include "tests/controls/LookAtIt.h"
#include "tests/toolboxes/FlagBoxesSupport.h"

namespace description_tool_box_test {
namespace {

using namespace flag_boxes_test;
using doc::FlagKind;

// Counts its paints: it stands in for the Flags box.
class CPaintCounter : public CWnd {
public:
    int paints = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT)
            ++paints;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class DescriptionToolBox : public FlagBoxes {
protected:
    void SetUp() override {
        FlagBoxes::SetUp();
        cursor = Add(L"R", 10, FlagKind::Flag, true, RGB(255, 0, 0), L"Red cursor");
        Add(L"B", 15, FlagKind::Flag, true, RGB(0, 0, 255));
        notes = Add(L"Notes", 20, FlagKind::Flag, true, RGB(0, 128, 0), L"first\nsecond");
        pair = Group({Add(L"p1", 30, FlagKind::Flag, true, RGB(200, 120, 0)),
                      Add(L"p2", 40, FlagKind::Flag, true, RGB(200, 120, 0))},
                     L"Pair", true);
        pair->SetDescription(L"About the pair");
        Add(L"Shade", 60, FlagKind::Shading, true, RGB(120, 120, 255));
        box->UpdateList(false);
        hub.Clear();
    }

    CString EditText() {
        CString text;
        description->GetEdit().GetWindowText(text);
        return text;
    }
    bool ReadOnly() { return (description->GetEdit().GetStyle() & ES_READONLY) != 0; }
    // The rightmost dark pixel of the title line, -1 for none.
    int TitleInkRight() {
        CRect client;
        description->GetClientRect(&client);
        int right = -1;
        for (int y = 0; y < description->GetTitleHeight(); ++y)
            for (int x = 0; x < client.right; ++x)
                if (GraphEx_GetLuminance(platform::GetWindowPixel(description->m_hWnd, x, y)) < 100)
                    right = std::max(right, x);
        return right;
    }
    // Where the title's ink ends for a label (bold) and a name.
    static int TitleWidth(UINT label, const CString& name) {
        CClientDC dc(nullptr);
        CString text;
        text.LoadString(label);
        CFont* old = dc.SelectObject(GraphEx_GetBoldFont());
        const int labelWidth = dc.GetTextExtent(text).cx;
        dc.SelectObject(GraphEx_GetUIFont());
        const int nameWidth = dc.GetTextExtent(name).cx;
        dc.SelectObject(old);
        return labelWidth + nameWidth;
    }
    void Type(std::initializer_list<int> keys) {
        for (int key : keys) {
            platform::SimulateKey(key, true, {}, ++clock);
            platform::SimulateKey(key, false, {}, ++clock);
        }
        test::PumpMessages();
    }
    CWnd* MiniFrame() { return description->GetParent() ? description->GetParent()->GetParent() : nullptr; }

    doc::Flag* cursor = nullptr;
    doc::Flag* notes = nullptr;
    doc::FlagGroup* pair = nullptr;
};

TEST_F(DescriptionToolBox, TheTitleAndTheEditFollowTheEntryShown) {
    struct Case {
        const char* name;
        doc::FlagListEntry* entry;
        UINT label;
        const wchar_t* title;
        bool readOnly;
        bool enabled;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"a group", pair, IDS_FLAG_DESCRIPTION_GROUP, L"Pair", false, true, L"About the pair"},
        {"the cursor R", cursor, IDS_FLAG_DESCRIPTION_FLAG, L"R", true, true, L"Red cursor"},
        {"a flag of two lines", notes, IDS_FLAG_DESCRIPTION_FLAG, L"Notes", false, true, L"first\r\nsecond"},
        {"none", nullptr, IDS_FLAG_DESCRIPTION_FLAG, L"(no flag selected)", true, false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        description->SetFlag(c.entry);
        ::UpdateWindow(description->m_hWnd);
        EXPECT_EQ(description->GetFlag(), c.entry);
        EXPECT_EQ(description->IsGroupShown(), c.entry == pair);
        EXPECT_EQ(ReadOnly(), c.readOnly);
        EXPECT_EQ(description->GetEdit().IsWindowEnabled() != FALSE, c.enabled);
        EXPECT_EQ(EditText(), c.text);
        EXPECT_NEAR(TitleInkRight(), TitleWidth(c.label, c.title), 3);
    }
    // The list hands over its focused entry.
    box->GetList().SelectEntry(notes, true);
    EXPECT_EQ(description->GetFlag(), notes);
}

TEST_F(DescriptionToolBox, TypingStoresLineFeedsKeepsTheBoxOpenAndRepaintsTheFlagsBox) {
    CPaintCounter flags;
    ASSERT_TRUE(flags.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(900, 700, 960, 740),
                               nullptr, 0));
    test::PumpMessages();
    hub.boxes[kFlagsToolBox] = &flags;
    description->SetFlag(notes);
    description->SetAutoClose(true);
    ASSERT_TRUE(description->IsAutoClose());
    CEditEx& edit = description->GetEdit();
    edit.SetFocus();
    const int length = edit.GetWindowTextLength();
    edit.SetSel(length, length);  // the caret at the end
    const int paints = flags.paints;
    Type({VK_RETURN, 'X'});
    EXPECT_EQ(notes->m_description, L"first\nsecond\nx");
    EXPECT_EQ(EditText(), L"first\r\nsecond\r\nx");
    EXPECT_FALSE(description->IsAutoClose()) << "typing ends auto-close";
    EXPECT_GT(flags.paints, paints) << "the Description column follows";
    hub.boxes[kFlagsToolBox] = box.get();
    flags.DestroyWindow();

    // The same entry again: text and caret stay.
    edit.SetSel(3, 3);
    description->SetFlag(notes);
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(EditText(), L"first\r\nsecond\r\nx");

    // A cursor's description cannot be typed into.
    description->SetFlag(cursor);
    edit.SetFocus();
    Type({'Y'});
    EXPECT_EQ(cursor->m_description, L"Red cursor");
}

TEST_F(DescriptionToolBox, ChangeDescriptionOpensAHiddenFloatingBoxAboveThePointer) {
    CWnd* mini = MiniFrame();
    ASSERT_NE(mini, nullptr);
    CRect before;
    mini->GetWindowRect(&before);
    main->ShowControlBar(description.get(), FALSE, FALSE);
    test::PumpMessages();
    ASSERT_FALSE(description->IsWindowVisible());

    // The list's focused entry, the box at the mouse (as Change Description asks).
    const CPoint mouse(350, 500);
    box->GetList().SelectEntry(notes, true);
    EXPECT_EQ(description->GetFlag(), notes);
    description->ShowNear(mouse.x, mouse.y);
    EXPECT_EQ(hub.shown, std::vector<int>{kFlagDescriptionToolBox});
    main->ShowControlBar(description.get(), TRUE, FALSE);  // as the main frame does
    test::PumpMessages();
    CRect placed;
    mini->GetWindowRect(&placed);
    EXPECT_EQ(placed.Size(), before.Size());
    EXPECT_EQ(placed.left, mouse.x);
    EXPECT_LE(placed.bottom, mouse.y - 15);
    EXPECT_GE(placed.bottom, mouse.y - 15 - 6);
    EXPECT_TRUE(description->IsAutoClose());

    // Visible, or docked: only shown (and focused) where it is.
    description->SetAutoClose(false);
    description->ShowNear(100, 700);
    mini->GetWindowRect(&before);
    EXPECT_EQ(before, placed);
    EXPECT_FALSE(description->IsAutoClose());
    main->DockControlBar(description.get(), AFX_IDW_DOCKBAR_TOP);
    main->RecalcLayout();
    test::PumpMessages();
    CRect docked;
    description->GetWindowRect(&docked);
    description->ShowNear(100, 700);
    CRect after;
    description->GetWindowRect(&after);
    EXPECT_EQ(after, docked);
    EXPECT_FALSE(description->IsAutoClose());
    EXPECT_EQ(hub.shown.size(), 3u);
}

TEST_F(DescriptionToolBox, EscapeGoesBackToTheViewAndCloseHidesOnlyAFloatingBox) {
    description->SetFlag(notes);
    description->GetEdit().SetFocus();
    Type({VK_ESCAPE});
    const HWND focus = ::GetFocus();
    EXPECT_TRUE(focus == view->m_hWnd || ::IsChild(view->m_hWnd, focus));

    // Losing the entry shown while focused gives the focus to the main window.
    description->SetFocus();
    description->UpdateActiveState();
    ASSERT_TRUE(description->IsActive());
    description->SetFlag(nullptr);
    const HWND moved = ::GetFocus();
    EXPECT_TRUE(moved == main->m_hWnd || ::IsChild(main->m_hWnd, moved));
    EXPECT_FALSE(moved == description->m_hWnd || ::IsChild(description->m_hWnd, moved));

    CWnd* mini = MiniFrame();
    description->SendMessage(WM_CLOSE);
    test::PumpMessages();
    EXPECT_FALSE(mini->IsWindowVisible());
    main->DockControlBar(description.get(), AFX_IDW_DOCKBAR_TOP);
    main->ShowControlBar(description.get(), TRUE, FALSE);
    main->RecalcLayout();
    test::PumpMessages();
    description->SendMessage(WM_CLOSE);
    test::PumpMessages();
    EXPECT_TRUE(description->IsWindowVisible()) << "docked: nothing happens";
}

// Both boxes over a document with both cursors, a group of two flags and a
// shading; the picture is kept as flag-boxes.png.
TEST_F(DescriptionToolBox, APictureOfBothBoxes) {
    ScopedTimeZone utc("UTC");
    CFlagListCtrl& list = box->GetList();
    list.SelectEntry(pair, true);
    list.SetFocus();
    main->RecalcLayout();
    test::PumpMessages();
    ::UpdateWindow(main->m_hWnd);
    ::RedrawWindow(main->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    if (CWnd* mini = MiniFrame())
        ::RedrawWindow(mini->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    test::PumpMessages();
    docking_test::ScreenPicture picture(*main);
    picture.Save("flag-boxes.png");
    control_test::LookAtIt("ORVALEN_FLAG_BOXES_LOOK_MS");

    const auto listPixel = [&](int row, int column, int dx) {
        CRect cell;
        list.GetSubItemRect(row, column, LVIR_BOUNDS, cell);
        return platform::GetWindowPixel(list.m_hWnd, cell.left + dx, cell.CenterPoint().y);
    };
    // The cursor row R has its own background (the length column is empty).
    const int rowR = list.FindEntry(cursor);
    ASSERT_GE(rowR, 0);
    EXPECT_EQ(listPixel(rowR, CFlagListCtrl::kLengthColumn, 30),
              GraphEx_AdjustColorHLS(::GetSysColor(COLOR_BTNFACE), 1.01, 1.0));
    // The flag Notes' swatch in its colour.
    const int rowNotes = list.FindEntry(notes);
    CRect colour;
    list.GetSubItemRect(rowNotes, CFlagListCtrl::kColorColumn, LVIR_BOUNDS, colour);
    EXPECT_EQ(platform::GetWindowPixel(list.m_hWnd, colour.CenterPoint().x, colour.CenterPoint().y), RGB(0, 128, 0));
    // The button row: the show button's eye and the hide button's red stroke, above the list.
    const auto count = [](CWnd& button, COLORREF wanted) {
        CRect r;
        button.GetClientRect(&r);
        int n = 0;
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x)
                n += platform::GetWindowPixel(button.m_hWnd, x, y) == wanted;
        return n;
    };
    EXPECT_GT(count(box->GetButton(CFlagToolBox::kShowButtonId), RGB(0x10, 0x30, 0x80)), 10);
    EXPECT_GT(count(box->GetButton(CFlagToolBox::kHideButtonId), RGB(0xD0, 0x20, 0x20)), 10);
    EXPECT_GT(count(box->GetButton(CFlagToolBox::kUngroupButtonId), RGB(0x10, 0x90, 0x30)), 10);
    CRect button, listRect;
    box->GetButton(CFlagToolBox::kUngroupButtonId).GetWindowRect(&button);
    list.GetWindowRect(&listRect);
    EXPECT_LT(button.bottom, listRect.top);
    // The description box names the group.
    EXPECT_EQ(description->GetFlag(), pair);
    EXPECT_EQ(EditText(), L"About the pair");
}

}  // namespace
}  // namespace description_tool_box_test
