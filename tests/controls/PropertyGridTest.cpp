// The property grid: selection by keys and mouse, groups opening and closing
// (and remembered from one tree to the next), what it sends its parent, and
// the pixels of its rows.
#include <memory>
#include <string>
#include <vector>

#include "GridFixture.h"
#include "ProbeProperty.h"
#include "controls/CIntProperty.h"

namespace property_grid_test {

using namespace grid_test;

namespace {

struct GroupOutline {
    const wchar_t* name;
    std::vector<const wchar_t*> properties;
};

std::unique_ptr<CPropertyTree> MakeTree(const std::vector<GroupOutline>& groups) {
    auto tree = std::make_unique<CPropertyTree>();
    for (const GroupOutline& outline : groups) {
        auto* group = new CPropertyGroup(outline.name);
        for (const wchar_t* name : outline.properties)
            group->AddProperty(new ProbeProperty(name));
        tree->AddGroup(group);
    }
    return tree;
}

// Rows: A 0, a1 1, a2 2, a3 3, B 4, b1 5, b2 6, C 7, c1 8 (hidden: C is collapsed).
std::unique_ptr<CPropertyTree> LetterTree() {
    return MakeTree({{L"A", {L"a1", L"a2", L"a3"}}, {L"B", {L"b1", L"b2"}}, {L"C", {L"c1"}}});
}

// The width of a text in the interface font, as the grid measures its names.
int TextWidth(const wchar_t* text) {
    CClientDC dc(nullptr);
    CFont* old = dc.SelectObject(GraphEx_GetUIFont());
    const int width = dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    return width;
}

CString Selected(const CPropertyCtrl& grid) {
    if (!grid.GetSelectedGroup())
        return L"-";
    return grid.GetSelectedProperty() ? grid.GetSelectedProperty()->GetName() : grid.GetSelectedGroup()->GetName();
}

using Grid = GridFixture;

TEST_F(Grid, KeysMoveTheSelectionAndOpenAndCloseGroups) {
    struct Case {
        int start;  // row clicked first (all shown rows are visible unscrolled)
        int key;
        int row;
        const wchar_t* selected;
        bool bCollapsed;
        int stateNotices;  // OCN_STATECHANGED sent by the key; -1: one per row of a page
    };
    const Case cases[] = {
        {3, VK_HOME, 0, L"A", false, 1},
        {3, VK_END, 8, L"c1", false, 1},  // the last index, hidden in the collapsed group
        {0, VK_UP, 0, L"A", false, 1},    // the first row stays
        {7, VK_DOWN, 7, L"C", false, 1},  // so does the last visible one
        {3, VK_DOWN, 4, L"B", false, 1},
        {4, VK_UP, 3, L"a3", false, 1},
        {4, VK_LEFT, 4, L"B", true, 0},
        {4, VK_RIGHT, 4, L"B", false, 0},
        {4, VK_RETURN, 4, L"B", true, 0},
        {1, VK_LEFT, 1, L"a1", false, 0},  // property rows leave groups alone
        {1, VK_RETURN, 1, L"a1", false, 0},
        {0, VK_NEXT, 7, L"C", false, -1},  // a page is more rows than the tree shows
        {7, VK_PRIOR, 0, L"A", false, -1},
    };
    std::unique_ptr<CPropertyTree> tree;
    for (const Case& c : cases) {
        auto next = LetterTree();
        Show(next.get());
        tree = std::move(next);
        // Start from B open and C closed, remembered as such by the grid.
        tree->FindGroup(L"B")->Expand();
        tree->FindGroup(L"C")->Collapse();
        Show(tree.get());
        Click(NameCell(c.start));
        parent.notices.clear();
        Key(c.key);
        SCOPED_TRACE(testing::Message() << "start " << c.start << " key " << c.key);
        EXPECT_EQ(grid.GetSelectedRow(), c.row);
        EXPECT_EQ(Selected(grid), CString(c.selected));
        EXPECT_EQ(tree->FindGroup(L"B")->IsCollapsed(), c.bCollapsed);
        CRect client;
        grid.GetClientRect(&client);
        const int notices = c.stateNotices >= 0 ? c.stateNotices : client.Height() / grid.GetRowHeight();
        EXPECT_EQ(Codes(), std::vector<UINT>(static_cast<size_t>(notices), OCN_STATECHANGED));
        for (const Notice& n : parent.notices)
            EXPECT_EQ(n.id, kGridId);
    }
}

TEST_F(Grid, ClicksSelectAndTheMarginOrADoubleClickTogglesAHeading) {
    auto tree = LetterTree();
    Show(tree.get());
    CPropertyGroup* b = tree->FindGroup(L"B");
    struct Case {
        CPoint point;
        bool doubleClick;
        bool collapsed;  // B afterwards, starting expanded
    };
    const Case cases[] = {
        {CPoint(8, RowMiddle(4)), false, true},    // the expand box
        {CPoint(16, RowMiddle(4)), false, true},   // the margin's last column
        {CPoint(100, RowMiddle(4)), false, false}, // the heading's name only selects
        {CPoint(100, RowMiddle(4)), true, true},   // a double click there toggles once
        {CPoint(8, RowMiddle(4)), true, false},    // in the margin each click toggles
    };
    for (const Case& c : cases) {
        b->Expand();
        Show(tree.get());
        Click(c.point);
        if (c.doubleClick)
            Click(c.point, platform::MouseButton::Left, clock + 100);
        EXPECT_EQ(b->IsCollapsed(), c.collapsed) << c.point.x << (c.doubleClick ? " double" : "");
        EXPECT_EQ(grid.GetSelectedRow(), 4);
        EXPECT_EQ(grid.GetSelectedGroup(), b);
        EXPECT_EQ(grid.GetSelectedProperty(), nullptr);
    }
}

TEST_F(Grid, AClickOnAValueGoesToThePropertyRelativeToTheCell) {
    auto tree = LetterTree();
    Show(tree.get());
    auto* a2 = static_cast<ProbeProperty*>(tree->FindGroup(L"A")->FindProperty(L"a2"));
    Click(NameCell(2));
    EXPECT_EQ(a2->clicks, 0);
    EXPECT_EQ(Codes(), std::vector<UINT>{OCN_STATECHANGED});
    Click(ValueCell(2, 25));
    ASSERT_EQ(a2->clicks, 1);
    const int top = -1 + 2 * grid.GetRowHeight();
    CRect client;
    grid.GetClientRect(&client);
    EXPECT_EQ(a2->lastCell, CRect(grid.GetValueColumnOffset(), top, client.right, top + grid.GetRowHeight() + 1));
    EXPECT_EQ(a2->lastPoint, CPoint(25, RowMiddle(2) - top));
    // The property answered at once: the edit is over and the grid has the focus.
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(::GetFocus(), grid.m_hWnd);
}

TEST_F(Grid, ReadOnlyRowsAreSelectedButNeverEdited) {
    auto tree = std::make_unique<CPropertyTree>();
    auto* group = new CPropertyGroup(L"G");
    auto* locked = new ProbeProperty(L"locked", true);
    auto* open = new ProbeProperty(L"open");
    group->AddProperty(locked);
    group->AddProperty(open);
    tree->AddGroup(group);
    Show(tree.get());
    Click(ValueCell(1));
    Type(L"x");
    EXPECT_EQ(grid.GetSelectedProperty(), locked);
    EXPECT_EQ(locked->clicks, 0);
    EXPECT_TRUE(locked->typed.empty());
    EXPECT_FALSE(grid.IsEditing());
    // The same input on the writable row reaches it.
    Click(ValueCell(2));
    Type(L"xq");  // "q" is not an input character of the kind
    EXPECT_EQ(open->clicks, 1);
    EXPECT_EQ(open->typed, std::vector<UINT>{L'x'});
}

TEST_F(Grid, EscapeAsksTheParentToCancelAndTabIsLeftToTheDialog) {
    auto tree = LetterTree();
    Show(tree.get());
    Click(NameCell(1));
    Key(VK_ESCAPE);
    EXPECT_EQ(parent.cancels, 1);
    MSG tab{grid.m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    MSG down{grid.m_hWnd, WM_KEYDOWN, VK_DOWN, 0, 0, {}};
    EXPECT_EQ(grid.SendMessage(WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab)), 0);
    EXPECT_EQ(grid.SendMessage(WM_GETDLGCODE, VK_DOWN, reinterpret_cast<LPARAM>(&down)), DLGC_WANTALLKEYS);
}

TEST_F(Grid, RightClickOnAValueKeepsItsTextOrTheNoTextMarker) {
    auto tree = std::make_unique<CPropertyTree>();
    auto* group = new CPropertyGroup(L"G");
    group->AddProperty(new CIntProperty(L"Height", L"", 42, false));
    group->AddProperty(new ProbeProperty(L"Image"));  // no copyable text
    tree->AddGroup(group);
    Show(tree.get());
    struct Case {
        CPoint point;
        const wchar_t* copyText;
        std::vector<UINT> codes;
    };
    const Case cases[] = {
        {ValueCell(1), L"42", {OCN_STATECHANGED, OCN_CONTEXTMENU}},
        {ValueCell(2), L"\t\r\r\n", {OCN_STATECHANGED}},
        {NameCell(1), L"\t\r\r\n", {OCN_STATECHANGED}},  // the name cell keeps the last copy text
    };
    for (const Case& c : cases) {
        parent.notices.clear();
        Click(c.point, platform::MouseButton::Right);
        EXPECT_EQ(grid.GetCopyText(), CString(c.copyText)) << c.point.y;
        EXPECT_EQ(Codes(), c.codes) << c.point.y;
    }
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(Editor(), nullptr);
}

TEST_F(Grid, AnotherTreeKeepsTheSelectionByNameOrSelectsTheFirstRow) {
    auto first = LetterTree();
    Show(first.get());
    Click(NameCell(6));  // b2
    parent.notices.clear();
    auto second = MakeTree({{L"B", {L"b2", L"b1"}}, {L"A", {L"a1"}}});
    grid.SetPropertyTree(second.get());
    first.reset();
    EXPECT_EQ(grid.GetSelectedRow(), 1);
    EXPECT_EQ(grid.GetSelectedProperty(), second->FindGroup(L"B")->FindProperty(L"b2"));
    EXPECT_EQ(Codes(), std::vector<UINT>{OCN_STATECHANGED});
    parent.notices.clear();
    auto third = MakeTree({{L"X", {L"b2"}}, {L"A", {L"a1"}}});
    grid.SetPropertyTree(third.get());
    second.reset();
    EXPECT_EQ(grid.GetSelectedRow(), 0);
    EXPECT_EQ(grid.GetSelectedGroup(), third->FindGroup(L"X"));
    EXPECT_EQ(grid.GetSelectedProperty(), nullptr);
    EXPECT_EQ(Codes(), std::vector<UINT>{OCN_STATECHANGED});
}

TEST_F(Grid, CollapsedGroupsAreRememberedAcrossTreesUpToTwentyNames) {
    std::vector<GroupOutline> outlines;
    std::vector<std::wstring> names;
    for (int i = 0; i < 22; ++i)
        names.push_back(L"G" + std::to_wstring(i));
    for (const std::wstring& name : names)
        outlines.push_back({name.c_str(), {L"p"}});
    auto first = MakeTree(outlines);
    Show(first.get());
    // The user closes the first group by its box; the rest are closed directly.
    Click(CPoint(8, RowMiddle(0)));
    ASSERT_TRUE(first->FindGroup(L"G0")->IsCollapsed());
    for (POSITION pos = first->GetHeadPosition(); pos;)
        first->GetNextGroup(pos)->Collapse();
    auto second = MakeTree(outlines);
    Show(second.get());
    first.reset();
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(second->FindGroup(names[i].c_str())->IsCollapsed(), i < 20) << i;
    // Opening a group forgets it, which makes room for another name; names of
    // groups that a tree lacks stay remembered.
    second->FindGroup(L"G0")->Expand();
    second->FindGroup(L"G21")->Collapse();
    auto third = MakeTree({{L"G0", {L"p"}}, {L"G21", {L"p"}}, {L"G5", {L"p"}}});
    Show(third.get());
    second.reset();
    EXPECT_FALSE(third->FindGroup(L"G0")->IsCollapsed());
    EXPECT_TRUE(third->FindGroup(L"G21")->IsCollapsed());
    EXPECT_TRUE(third->FindGroup(L"G5")->IsCollapsed());
    auto fourth = MakeTree({{L"G7", {L"p"}}});
    Show(fourth.get());
    EXPECT_TRUE(fourth->FindGroup(L"G7")->IsCollapsed());
    grid.SetPropertyTree(nullptr);
}

TEST_F(Grid, TheValueColumnStaysWhenTheWidestGroupCloses) {
    auto tree = MakeTree({{L"Short", {L"a"}}, {L"Long", {L"A rather long property name"}}});
    Show(tree.get());
    const int column = grid.GetValueColumnOffset();
    const int height = grid.GetContentHeight();
    EXPECT_GT(column, 100);
    EXPECT_EQ(Pixel(column, RowMiddle(1)), ::GetSysColor(COLOR_BTNFACE));
    Click(CPoint(8, RowMiddle(2)));
    ASSERT_TRUE(tree->FindGroup(L"Long")->IsCollapsed());
    EXPECT_EQ(grid.GetValueColumnOffset(), column);
    EXPECT_EQ(grid.GetContentHeight(), height - grid.GetRowHeight());
    EXPECT_EQ(Pixel(column, RowMiddle(1)), ::GetSysColor(COLOR_BTNFACE));
}

// A grid narrower than its widest name and a value (a large interface font,
// a narrow box) keeps eight average characters for the values and cuts the
// names short of them; as wide again, the values start after the widest name.
TEST_F(Grid, ANarrowGridKeepsRoomForTheValuesAndCutsTheNames) {
    const wchar_t* longName = L"A property name far longer than this grid is wide, whatever the font";
    auto tree = MakeTree({{L"G", {L"short", longName}}});
    Show(tree.get());
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    const int room = 8 * metrics.tmAveCharWidth;
    CRect client;
    grid.GetClientRect(&client);
    ASSERT_GT(TextWidth(longName), client.Width()) << "the name alone is wider than the grid";
    const int column = grid.GetValueColumnOffset();
    EXPECT_EQ(column, client.right - room);

    // The name's start is drawn in its cell, and none of it in the value cell.
    int ink = 0;
    for (int x = 20; x < column; ++x)
        ink += Pixel(x, RowMiddle(2)) != Pixel(column - 2, RowMiddle(2));
    EXPECT_GT(ink, 0);
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    for (int x = column + 2; x < client.right - 1; ++x)
        for (int y = RowMiddle(2) - 3; y <= RowMiddle(2) + 3; ++y)
            ASSERT_EQ(Pixel(x, y), window) << x << "," << y;
    // The property is given that cell.
    auto* property = static_cast<ProbeProperty*>(tree->FindGroup(L"G")->FindProperty(longName));
    Click(ValueCell(2, room / 2));
    ASSERT_EQ(property->clicks, 1);
    EXPECT_EQ(property->lastCell.Width(), room);

    grid.SetWindowPos(nullptr, 0, 0, TextWidth(longName) + 300, gridHeight, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_EQ(grid.GetValueColumnOffset(), TextWidth(longName) + 10 + 17) << "the widest name + 10, after the margin";
}

TEST_F(Grid, WithoutATreeTheGridIsBlankAndIgnoresInput) {
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    for (CPoint p : {CPoint(0, 0), CPoint(8, 8), CPoint(17, 30), CPoint(150, 100)})
        EXPECT_EQ(Pixel(p.x, p.y), window) << p.x << "," << p.y;
    Click(CPoint(8, 8));
    Click(CPoint(150, 8));
    Key(VK_DOWN);
    Key(VK_END);
    Type(L"x");
    EXPECT_TRUE(parent.notices.empty());
    EXPECT_EQ(grid.GetSelectedGroup(), nullptr);
    EXPECT_FALSE(grid.IsEditing());
}

TEST_F(Grid, HeadingsBoxesAndGridLinesArePaintedInPlace) {
    auto tree = MakeTree({{L"O", {L"a longer name"}}, {L"S", {L"b"}}});
    Show(tree.get());
    Click(CPoint(8, RowMiddle(2)));  // selects and closes the second group
    ::SetFocus(parent.m_hWnd);        // unfocused: no row is highlighted
    Pump();
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    const COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const int rh = grid.GetRowHeight();
    // The expand boxes: ring and bar in the text colour; the plus also has a
    // vertical bar.
    for (int visible : {0, 2}) {
        const int top = -1 + visible * rh + rh / 2 - 4;
        const bool plus = visible == 2;
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(Pixel(4 + i, top), text);
            EXPECT_EQ(Pixel(4 + i, top + 8), text);
            EXPECT_EQ(Pixel(4, top + i), text);
            EXPECT_EQ(Pixel(12, top + i), text);
        }
        EXPECT_EQ(Pixel(6, top + 4), text);
        EXPECT_EQ(Pixel(10, top + 4), text);
        EXPECT_EQ(Pixel(8, top + 2), plus ? text : window) << visible;
        EXPECT_EQ(Pixel(8, top + 6), plus ? text : window) << visible;
        EXPECT_EQ(Pixel(6, top + 2), window);
        EXPECT_EQ(Pixel(2, top + 4), window);  // the margin
    }
    // Heading cells: filled from x 18 to the right edge, the name in bold
    // somewhere in it; grid lines in the button face.
    CRect client;
    grid.GetClientRect(&client);
    const COLORREF heading = Pixel(client.right - 2, RowMiddle(0));
    EXPECT_NE(heading, window);
    EXPECT_EQ(Pixel(18, RowMiddle(0)), heading);
    bool inked = false;
    for (int x = 20; x < 40 && !inked; ++x)
        for (int y = 1; y < rh - 1 && !inked; ++y)
            inked = Pixel(x, y) != heading;
    EXPECT_TRUE(inked);
    EXPECT_EQ(Pixel(17, RowMiddle(1)), face);
    EXPECT_EQ(Pixel(100, -1 + rh), face);       // below the first heading
    EXPECT_EQ(Pixel(100, -1 + 2 * rh), face);   // below the property row
    EXPECT_EQ(Pixel(grid.GetValueColumnOffset(), RowMiddle(1)), face);
    EXPECT_EQ(Pixel(grid.GetValueColumnOffset(), RowMiddle(0)), heading);  // headings have no value column
    EXPECT_EQ(Pixel(100, RowMiddle(4)), window);  // below the last row
    // With the focus the selected row is highlighted.
    grid.SetFocus();
    Pump();
    EXPECT_NE(Pixel(client.right - 2, RowMiddle(2)), heading);
    EXPECT_EQ(Pixel(client.right - 2, RowMiddle(0)), heading);
}

class ShortGrid : public GridFixture {
protected:
    ShortGrid() { gridHeight = 80; }
    int ScrollPos() { return grid.GetScrollPos(SB_VERT); }
};

TEST_F(ShortGrid, TheWheelScrollsUnlessControlIsDown) {
    std::vector<const wchar_t*> many(30, L"p");
    auto tree = MakeTree({{L"G", many}});
    Show(tree.get());
    UINT lines = 3;
    ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    const int step = static_cast<int>(lines) * grid.GetRowHeight();
    Click(NameCell(1));  // the wheel turns the focused window
    Wheel(-120, CPoint(100, 20));
    EXPECT_EQ(ScrollPos(), step);
    Wheel(-40, CPoint(100, 20));  // one step per message, whatever the delta
    EXPECT_EQ(ScrollPos(), 2 * step);
    platform::SimulateKey(VK_CONTROL, true);
    Wheel(-120, CPoint(100, 20));
    Wheel(120, CPoint(100, 20));
    platform::SimulateKey(VK_CONTROL, false);
    Pump();
    EXPECT_EQ(ScrollPos(), 2 * step);
    Wheel(120, CPoint(100, 20));
    EXPECT_EQ(ScrollPos(), step);
}

TEST_F(ShortGrid, SelectionByKeysScrollsTheRowIntoView) {
    std::vector<const wchar_t*> many(30, L"p");
    auto tree = MakeTree({{L"G", many}});
    Show(tree.get());
    CRect client;
    grid.GetClientRect(&client);
    const int rh = grid.GetRowHeight();
    Click(NameCell(0));
    Key(VK_END);
    EXPECT_EQ(grid.GetSelectedRow(), 30);
    EXPECT_EQ(ScrollPos(), grid.GetContentHeight() - client.Height());
    Key(VK_HOME);
    EXPECT_EQ(ScrollPos(), 0);
    // Down until the row leaves the window: its bottom then lies one pixel inside.
    const int fits = client.Height() / rh;
    for (int i = 0; i < fits + 1; ++i)
        Key(VK_DOWN);
    const int row = fits + 1;
    EXPECT_EQ(grid.GetSelectedRow(), row);
    EXPECT_EQ(-1 + row * rh - ScrollPos() + rh, client.Height() - 1);
    // Up past the top scrolls back so the row starts at the top.
    for (int i = 0; i < fits + 1; ++i)
        Key(VK_UP);
    EXPECT_EQ(grid.GetSelectedRow(), 0);
    EXPECT_EQ(ScrollPos(), 0);
}

}  // namespace

}  // namespace property_grid_test
