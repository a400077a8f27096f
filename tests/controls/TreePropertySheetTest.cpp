// The tree property sheet: pages listed in a tree beside them, stepped
// through by keys, made from templates compiled in the test.
#include <gtest/gtest.h>

#include "controls/CTreePropertyPage.h"
#include "controls/CTreePropertySheet.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/tests/gdi/ResourceModule.h"
#include "platform/user/messagebox.h"
#include "platform/user/simulate.h"
#include "tests/support/PumpMessages.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tree_property_sheet_test {

namespace {

// Three child templates of equal size and font. Template 301 has no CAPTION, so its page has an
// empty title and the tree lists it by number: page index 1 shows as "2". Adding a caption there
// would break the tests that look for that number.
const char kScript[] = R"(
300 DIALOGEX 0, 0, 180, 90
STYLE DS_SETFONT | WS_CHILD | WS_CAPTION
CAPTION "General"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    LTEXT           "Name:", -1, 7, 9, 30, 8
    EDITTEXT        1001, 40, 7, 100, 14, ES_AUTOHSCROLL
END

301 DIALOGEX 0, 0, 180, 90
STYLE DS_SETFONT | WS_CHILD | WS_CAPTION
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    AUTOCHECKBOX    "Line &colour", 1002, 7, 7, 80, 10
END

302 DIALOGEX 0, 0, 180, 90
STYLE DS_SETFONT | WS_CHILD | WS_CAPTION
CAPTION "Files"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    EDITTEXT        1003, 7, 7, 100, 14, ES_AUTOHSCROLL
END
)";

using Page = CTreePropertyPage;

// The three pages under one grouping item after the first.
class GroupedSheet : public CTreePropertySheet {
public:
    using CTreePropertySheet::CTreePropertySheet;
    // Null until BuildPageTree has run, so tests read it only after Create.
    HTREEITEM group = nullptr;

protected:
    // Index -1 adds an item that belongs to no page. A null title falls back to the page's own
    // one, while a given text wins over it, so the page captioned "Files" is listed as "Files and
    // folders". The returned count is of pages, three here, not of the four items.
    int BuildPageTree() override {
        AddPageToTree(0, nullptr, TVI_ROOT);
        group = AddPageToTree(-1, L"Display", TVI_ROOT);
        AddPageToTree(1, nullptr, group);
        AddPageToTree(2, L"Files and folders", group);
        return GetPageCount();
    }
};

// Switches the base sheet to a resizable frame before any window exists. The placement stays the
// caller's and has to outlive the sheet; two sheets given the same one share the recorded size.
class ResizableSheet : public CTreePropertySheet {
public:
    ResizableSheet(LPCTSTR caption, Placement* placement) : CTreePropertySheet(caption) {
        m_resizable = true;
        m_placement = placement;
    }
};

// The pages are members, so they are constructed before SetUp compiles their templates; the tests
// make windows from them only later, in their bodies.
class TreeSheets : public ::testing::Test {
protected:
    void SetUp() override {
        GraphEx_Init();
        // Read before the compiled module replaces it, since TearDown has to put it back.
        previous_ = AfxGetResourceHandle();
        AfxSetResourceHandle(resources_.Compile(kScript));
    }
    void TearDown() override {
        // The answerers capture locals of the test body, which are gone by now, so the hook is
        // cleared before messages are pumped again.
        platform::SetMessageBoxAnswerer(nullptr);
        AfxSetResourceHandle(previous_);
        Pump(nullptr);
        GraphEx_Exit();
    }

    // As the program's message loop does: keys go to the sheet first.
    static void Pump(CWnd* sheet) {
        // With a null sheet, or one whose window is gone, the filter claims no message.
        test::PumpMessages(
            [sheet](MSG& msg) { return sheet && sheet->m_hWnd && sheet->PreTranslateMessage(&msg); });
    }
    // The held keys enclose the stroke: for Ctrl+Tab the order is Ctrl down, Tab down, Tab up,
    // Ctrl up. The queue is pumped once, after the last release.
    static void Press(CWnd* sheet, const std::vector<int>& held, int vk) {
        for (int key : held)
            platform::SimulateKey(key, true);
        platform::SimulateKey(vk, true);
        platform::SimulateKey(vk, false);
        for (int key : held)
            platform::SimulateKey(key, false);
        Pump(sheet);
    }
    // Looks the tree up by its child id, so the sheet's window must exist when this is called and
    // while the reference is in use.
    static CTreeCtrl& Tree(CWnd& sheet) {
        return *static_cast<CTreeCtrl*>(CWnd::FromHandle(::GetDlgItem(sheet.m_hWnd, CTreePropertySheet::kPageTreeId)));
    }
    // Gives the child's rectangle in the sheet's client coordinates, so that tree, page and
    // buttons can be compared directly.
    static CRect RectIn(CWnd& sheet, HWND child) {
        CRect r;
        ::GetWindowRect(child, &r);
        sheet.ScreenToClient(&r);
        return r;
    }

    gdi_test::ResourceModule resources_;
    HINSTANCE previous_ = nullptr;
    Page general{300}, colours{301}, files{302};
};

TEST_F(TreeSheets, ThreePagesGiveThreeRootItemsBesideThePagesWithoutTabs) {
    // The same pages in a plain sheet, for the sizes the tree sheet starts from.
    CSize plainSize;
    int tabRow = 0;
    {
        // Separate page objects, because the fixture's own ones go into the tree sheet below.
        Page a(300), b(301), c(302);
        CGuiFontPropertySheet plain(L"Plain");
        plain.AddPage(&a);
        plain.AddPage(&b);
        plain.AddPage(&c);
        ASSERT_TRUE(plain.Create());
        CRect window, tabItem;
        plain.GetWindowRect(&window);
        plainSize = window.Size();
        // The height of the first tab stands for the whole tab row, which the tree sheet is
        // expected to drop.
        plain.GetTabControl()->GetItemRect(0, &tabItem);
        tabRow = tabItem.Height();
        plain.DestroyWindow();
    }
    ASSERT_GT(tabRow, 0);

    CTreePropertySheet sheet(L"Options");
    sheet.AddPage(&general);
    sheet.AddPage(&colours);
    sheet.AddPage(&files);
    ASSERT_TRUE(sheet.Create());
    CRect window;
    sheet.GetWindowRect(&window);
    const int treeWidth = GraphEx_ScaleByDpi(180);
    // If the scaled tree width is 180, the tree sheet is 188 pixels wider than the plain one, 8 of
    // them the gap, and shorter by one tab row.
    EXPECT_EQ(window.Size(), CSize(plainSize.cx + treeWidth + 8, plainSize.cy - tabRow));
    EXPECT_FALSE(sheet.GetTabControl()->IsWindowVisible());

    CTreeCtrl& tree = Tree(sheet);
    EXPECT_EQ(::GetFocus(), tree.m_hWnd);
    std::vector<std::wstring> titles;
    std::vector<DWORD_PTR> data;
    // Walks only the root level; the check for children inside the loop shows that the default
    // tree is flat. Each item's data holds its page index.
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) {
        titles.emplace_back(tree.GetItemText(item).GetString());
        data.push_back(tree.GetItemData(item));
        EXPECT_EQ(tree.GetChildItem(item), nullptr);
    }
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"General", L"2", L"Files"}));  // an empty title shows the number
    EXPECT_EQ(data, (std::vector<DWORD_PTR>{0, 1, 2}));
    EXPECT_EQ(tree.GetSelectedItem(), tree.GetRootItem());

    // The page starts 8 pixels right of the tree, the buttons end with the page.
    const CRect treeRect = RectIn(sheet, tree.m_hWnd);
    EXPECT_EQ(treeRect.Width(), treeWidth);
    // A property sheet makes a page's window when the page is first shown, so page 2 is activated
    // before its rectangle is read.
    ASSERT_TRUE(sheet.SetActivePage(2));
    const CRect page = RectIn(sheet, files.m_hWnd);
    EXPECT_EQ(page.left, treeRect.right + 8);
    EXPECT_EQ(page.top, treeRect.top);
    EXPECT_EQ(RectIn(sheet, ::GetDlgItem(sheet.m_hWnd, ID_APPLY_NOW)).right, page.right);
    // An index past the three pages gives an empty title.
    EXPECT_EQ(sheet.GetPageTitle(5), CString());
    sheet.DestroyWindow();
}

// The sheet grows beside its tree and loses its tab row: it opens centred on
// its owner at the size it ends with.
TEST_F(TreeSheets, AModalSheetOpensCentredOnItsOwnerAtItsFinalSize) {
    CWnd owner;
    // The owner spans x 40 to 740 and y 30 to 550; the expected centre below is worked out from
    // these edges.
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), L"Owner", WS_POPUP | WS_VISIBLE, 40, 30, 700, 520, nullptr,
                               nullptr));
    CTreePropertySheet sheet(L"Options", &owner);
    sheet.AddPage(&general);
    sheet.AddPage(&colours);
    CRect shown;
    // Runs while the sheet is up: it notes the rectangle the sheet opened with, then answers
    // IDCANCEL, which ends DoModal.
    platform::SetMessageBoxAnswerer([&](const platform::MessageBoxRequest& r) {
        ::GetWindowRect(r.dialog, &shown);
        return IDCANCEL;
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // Still empty if the answerer was not called, in which case the position checks would mean
    // nothing.
    ASSERT_FALSE(shown.IsRectEmpty());
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(owner.m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& work = monitor.rcWork;
    // Half the sum of the owner's edges less the sheet's size: a sheet 300 wide and 200 high would
    // open at 240, 190.
    const int left = (40 + 740 - shown.Width()) / 2, top = (30 + 550 - shown.Height()) / 2;
    // A centred position outside the monitor's work area is moved back inside. The clamp needs a
    // sheet no larger than that area, as its lower bound may not exceed the upper one.
    EXPECT_EQ(shown.left, std::clamp<LONG>(left, work.left, work.right - shown.Width()));
    EXPECT_EQ(shown.top, std::clamp<LONG>(top, work.top, work.bottom - shown.Height()));
    owner.DestroyWindow();
}

TEST_F(TreeSheets, KeysStepThroughThePagesAndWrap) {
    struct Case {
        int from;
        std::vector<int> held;
        int key;
        int to;
    };
    // Forward from page 2 wraps to 0 and backward from page 0 wraps to 2, both with Ctrl and with
    // the plain arrows.
    const Case cases[] = {
        {2, {VK_CONTROL}, VK_TAB, 0},
        {0, {VK_CONTROL}, VK_TAB, 1},
        {1, {VK_CONTROL}, VK_NEXT, 2},
        {0, {VK_CONTROL, VK_SHIFT}, VK_TAB, 2},
        {1, {VK_CONTROL}, VK_PRIOR, 0},
        {2, {}, VK_DOWN, 0},  // in the tree
        {0, {}, VK_UP, 2},
        {1, {}, VK_DOWN, 2},
    };
    CTreePropertySheet sheet(L"Options");
    sheet.AddPage(&general);
    sheet.AddPage(&colours);
    sheet.AddPage(&files);
    ASSERT_TRUE(sheet.Create());
    CTreeCtrl& tree = Tree(sheet);
    for (const Case& c : cases) {
        ASSERT_TRUE(sheet.SelectPage(c.from));
        // The plain arrows work through the tree, so it gets the focus; the pump then clears
        // pending messages before the key is sent.
        tree.SetFocus();
        Pump(&sheet);
        Press(&sheet, c.held, c.key);
        EXPECT_EQ(sheet.GetActiveIndex(), c.to) << "from " << c.from << " key " << c.key;
        // The tree's selection has to follow the page, however the step was made.
        EXPECT_EQ(static_cast<int>(tree.GetItemData(tree.GetSelectedItem())), c.to);
    }
    EXPECT_FALSE(sheet.SelectPage(7));
    sheet.DestroyWindow();
}

TEST_F(TreeSheets, GroupingItemKeepsTheSelectionAndIsSkippedByKeys) {
    GroupedSheet sheet(L"Options");
    sheet.AddPage(&general);
    sheet.AddPage(&colours);
    sheet.AddPage(&files);
    ASSERT_TRUE(sheet.Create());
    CTreeCtrl& tree = Tree(sheet);
    const HTREEITEM first = tree.GetRootItem();
    // The number comes from the page index, not from the place in the group: the first child still
    // shows "2".
    EXPECT_EQ(tree.GetItemText(tree.GetChildItem(sheet.group)), CString(L"2"));
    EXPECT_EQ(tree.GetItemText(tree.GetNextSiblingItem(tree.GetChildItem(sheet.group))), CString(L"Files and folders"));

    // The text rectangle is used so that the click lands on the label and not on the expand
    // button. It can be had only for a visible item, so the group must be open. A failed ASSERT
    // leaves just this lambda, and the test goes on.
    auto click = [&](HTREEITEM item, DWORD time) {
        CRect r;
        ASSERT_TRUE(tree.GetItemRect(item, &r, TRUE));
        POINT at = r.CenterPoint();
        tree.ClientToScreen(&at);
        platform::SimulateMouseMove(at, time);
        platform::SimulateMouseButton(platform::MouseButton::Left, true, at, time);
        platform::SimulateMouseButton(platform::MouseButton::Left, false, at, time);
        Pump(&sheet);
    };
    // The grouping item has no page to show, so selection and page stay as they were. The clicks
    // are given times far apart so that no two make a double click.
    click(sheet.group, 10000);
    EXPECT_EQ(tree.GetSelectedItem(), first);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    click(tree.GetChildItem(sheet.group), 20000);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    click(first, 30000);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);

    // From the first page the next item down is the group; the step passes over it to its first
    // child.
    sheet.NextPage();
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    sheet.PreviousPage();
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    sheet.PreviousPage();  // wraps to the deepest last item
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    sheet.DestroyWindow();
}

TEST_F(TreeSheets, ResizableSheetStretchesTheTreeAndKeepsItsPlacement) {
    // Declared before both sheets, which hold a pointer to it.
    CTreePropertySheet::Placement placement;
    ResizableSheet sheet(L"Sized", &placement);
    sheet.AddPage(&general);
    sheet.AddPage(&files);
    DWORD style = 0;
    CSize grown;
    int treeGrowth = 0;
    platform::SetMessageBoxAnswerer([&](const platform::MessageBoxRequest& r) {
        style = static_cast<DWORD>(::GetWindowLongW(r.dialog, GWL_STYLE));
        CRect window;
        ::GetWindowRect(r.dialog, &window);
        const int treeBefore = RectIn(sheet, ::GetDlgItem(r.dialog, CTreePropertySheet::kPageTreeId)).Height();
        // Growth of 60 by 40 pixels; the tree should take up the full 40 in height.
        grown = CSize(window.Width() + 60, window.Height() + 40);
        ::SetWindowPos(r.dialog, nullptr, 0, 0, grown.cx, grown.cy, SWP_NOMOVE | SWP_NOZORDER);
        treeGrowth = RectIn(sheet, ::GetDlgItem(r.dialog, CTreePropertySheet::kPageTreeId)).Height() - treeBefore;
        return IDCANCEL;
    });
    sheet.DoModal();
    // DS_MODALFRAME is in the mask but not in the expected value, so it must have been removed.
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | DS_MODALFRAME),
              static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX));
    EXPECT_EQ(treeGrowth, 40);
    EXPECT_EQ(CSize(placement.width, placement.height), grown);
    EXPECT_FALSE(placement.maximised);

    // Made again, the sheet takes the recorded size.
    CSize reopened;
    // Replaces the first answerer, which would otherwise enlarge the window a second time.
    platform::SetMessageBoxAnswerer([&](const platform::MessageBoxRequest& r) {
        CRect window;
        ::GetWindowRect(r.dialog, &window);
        reopened = window.Size();
        return IDCANCEL;
    });
    ResizableSheet again(L"Sized", &placement);
    Page a(300), b(302);
    again.AddPage(&a);
    again.AddPage(&b);
    again.DoModal();
    EXPECT_EQ(reopened, grown);
}

// Records the virtual steps of a tree with every switch on or off.
class SwitchedTree : public CTreeCtrlEx {
public:
    using CTreeCtrlEx::CTreeCtrlEx;
    int next = 0;
    int previous = 0;
    // The overrides only count and do not call the base, so a tree that routes its keys here keeps
    // its selection.
    void OnNextItem() override { ++next; }
    void OnPreviousItem() override { ++previous; }
};

TEST_F(TreeSheets, TreeSwitchesTurnKeysAndTheRightButtonAround) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 100, 100, 300, 300, nullptr, nullptr));
    for (bool on : {true, false}) {
        // All three switches take the same value, so each round tests them together.
        SwitchedTree tree(on, on, on);
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_SHOWSELALWAYS, CRect(0, 0, 200, 200), &parent, 9));
        const HTREEITEM first = tree.InsertItem(L"First");
        const HTREEITEM second = tree.InsertItem(L"Second");
        tree.SelectItem(first);
        tree.SetFocus();
        Pump(nullptr);

        Press(nullptr, {}, VK_DOWN);
        Press(nullptr, {}, VK_UP);
        Press(nullptr, {}, VK_UP);
        // One Down and two Ups were sent. Switched off, the tree handles them itself: to the
        // second item, back to the first, and no further.
        EXPECT_EQ(tree.next, on ? 1 : 0);
        EXPECT_EQ(tree.previous, on ? 2 : 0);
        EXPECT_EQ(tree.GetSelectedItem(), first);  // switched: the keys moved nothing; else down and up again

        MSG tab{tree.m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {}};
        MSG enter{tree.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
        // The message passed along tells the tree which key is being asked about. Tab is left to
        // dialog navigation in both rounds, while Enter is claimed only when switched on.
        EXPECT_FALSE(tree.SendMessage(WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab)) & DLGC_WANTALLKEYS);
        EXPECT_EQ((tree.SendMessage(WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTALLKEYS) != 0,
                  on);

        CRect item;
        ASSERT_TRUE(tree.GetItemRect(second, &item, TRUE));
        POINT at = item.CenterPoint();
        tree.ClientToScreen(&at);
        platform::SimulateMouseMove(at, 70000);
        platform::SimulateMouseButton(platform::MouseButton::Right, true, at, 70000);
        platform::SimulateMouseButton(platform::MouseButton::Right, false, at, 70000);
        Pump(nullptr);
        // A right click by itself does not move a tree control's selection; the switch makes it do
        // so.
        EXPECT_EQ(tree.GetSelectedItem(), on ? second : first);
        // The next round makes another tree with the same id on the same parent.
        tree.DestroyWindow();
    }
    parent.DestroyWindow();
}

}  // namespace

}  // namespace tree_property_sheet_test
