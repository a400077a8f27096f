/*
 * Tests the tree view window class: item storage and lookup, selection, expansion, sorting,
 * scrolling and drawing, and the CTreeCtrl wrapper. A test calls Tree or PageTree first, which
 * sets tree_, and the other helpers turn calls into messages to that handle. Input goes in as
 * messages or simulated clicks and keys; results come back through item queries, pixels and the
 * notifications the parent hears. Handlers in onMessage_ refuse changes, record selections or
 * delete items while the control is still at work, to show that it copes when the tree changes
 * under it.
 */
#include "ControlTest.h"

#include "platform/afxwin/afxwin.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace platform_tree_view_test {

using namespace controls_test;

namespace {

// The focus test gives its button the next id up, so the two siblings stay apart.
constexpr int kTreeId = 40;

class TreeViews : public ControlTest {
protected:
    // The default includes TVS_SHOWSELALWAYS, so a test about the unfocused selection has to pass
    // its own style. Nothing is pumped or forgotten here; PageTree does the forgetting for its
    // callers.
    HWND Tree(DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
              RECT r = RECT{10, 10, 190, 190}) {
        tree_ = Make(WC_TREEVIEWW, L"", style | WS_TABSTOP, r, kTreeId, WS_EX_CLIENTEDGE);
        return tree_;
    }
    // Gives null when the control refuses the insertion, for example under a parent that was
    // deleted. By default the item goes last at the top level.
    HTREEITEM Insert(const wchar_t* text, LPARAM data, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST) {
        TVINSERTSTRUCTW insert{};
        insert.hParent = parent;
        insert.hInsertAfter = after;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        insert.item.pszText = const_cast<LPWSTR>(text);
        insert.item.lParam = data;
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    // Where the relation names a place in the whole tree, such as TVGN_ROOT or TVGN_CARET, the
    // tests pass a null item.
    HTREEITEM Next(HTREEITEM item, UINT relation) {
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
    }
    HTREEITEM Selected() { return Next(nullptr, TVGN_CARET); }
    std::wstring Text(HTREEITEM item) {
        wchar_t buffer[64] = {};
        TVITEMW tv{};
        tv.mask = TVIF_TEXT;
        tv.hItem = item;
        tv.pszText = buffer;
        tv.cchTextMax = 64;
        return SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv)) ? buffer : L"<none>";
    }
    // The texts of the rows shown, top to bottom, from the first visible row.
    std::vector<std::wstring> Rows() {
        std::vector<std::wstring> rows;
        // The walk begins at the first top-level item whatever the scroll position, and
        // TVGN_NEXTVISIBLE leaves out the children of closed items. The number of rows therefore
        // tells whether a group is open.
        for (HTREEITEM i = Next(nullptr, TVGN_ROOT); i; i = Next(i, TVGN_NEXTVISIBLE))
            rows.push_back(Text(i));
        return rows;
    }
    bool Expand(HTREEITEM item, UINT code = TVE_EXPAND) {
        return SendMessageW(tree_, TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)) != 0;
    }
    RECT LabelRect(HTREEITEM item) {
        RECT r{};
        // TVM_GETITEMRECT takes the item handle from the first bytes of the very rectangle it then
        // overwrites, so the handle has to be copied in before each call. TRUE asks for the label
        // alone and not the whole row.
        std::memcpy(&r, &item, sizeof(item));
        EXPECT_TRUE(SendMessageW(tree_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
        return r;
    }
    POINT LabelPoint(HTREEITEM item) {
        const RECT r = LabelRect(item);
        // Three pixels in from the left edge lands on the label, clear of the expand button and
        // the lines before it.
        return POINT{r.left + 3, (r.top + r.bottom) / 2};
    }
    // A tree shaped as a page tree: pages 0..2 at the top, "Group" (no page,
    // -1) holding pages 3 and 4.
    void PageTree() {
        Tree();
        a_ = Insert(L"General", 0);
        b_ = Insert(L"Display", 1);
        group_ = Insert(L"Group", -1);
        c_ = Insert(L"Colours", 3, group_);
        d_ = Insert(L"Fonts", 4, group_);
        e_ = Insert(L"Files", 2);
        // Opening has to follow the insertion of the children, since an item without any does not
        // open. The group thus starts open, with six rows in all, and Forget drops the notices
        // this caused.
        Expand(group_);
        Forget();
    }
    // The item data of TVN_SELCHANGING/TVN_SELCHANGED, as the parent saw it.
    std::vector<std::pair<UINT, LPARAM>> SelectionNotices() {
        std::vector<std::pair<UINT, LPARAM>> out;
        for (const auto& n : selectionNotices_)
            out.push_back(n);
        return out;
    }
    // Installs a handler that notes each selection notice with the new item's data and the cause
    // of the change. With refuseGroups it answers TRUE to a change towards an item whose data is
    // -1, which forbids it. Other messages are left unanswered, so they take their usual course.
    // The records grow until a test clears them.
    void RecordSelections(bool refuseGroups) {
        onMessage_ = [this, refuseGroups](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (message != WM_NOTIFY)
                return std::nullopt;
            auto* nm = reinterpret_cast<NMTREEVIEWW*>(lParam);
            if (nm->hdr.code != TVN_SELCHANGINGW && nm->hdr.code != TVN_SELCHANGEDW)
                return std::nullopt;
            selectionNotices_.push_back({nm->hdr.code, nm->itemNew.lParam});
            actions_.push_back(nm->action);
            return (refuseGroups && nm->hdr.code == TVN_SELCHANGINGW && nm->itemNew.lParam == -1) ? TRUE : FALSE;
        };
    }

    HWND tree_ = nullptr;
    // Set by PageTree. Deleting an item does not reset its handle here, and the test of deleted
    // items relies on that.
    HTREEITEM a_{}, b_{}, group_{}, c_{}, d_{}, e_{};
    std::vector<std::pair<UINT, LPARAM>> selectionNotices_;
    // Filled side by side with selectionNotices_: entry i is the cause reported with notice i.
    std::vector<UINT> actions_;
};

TEST_F(TreeViews, ItemsAreInsertedInPlaceAndFoundByTheirRelations) {
    PageTree();
    EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 6);
    struct Case {
        HTREEITEM from;
        UINT relation;
        HTREEITEM expected;
    };
    // A null item with TVGN_CHILD stands for the root, so it gives the first top-level item. The
    // visible neighbours cross levels: from the last page in the group the next row is "Files",
    // back at the top level. No item is selected yet, so the caret is null.
    const Case cases[] = {
        {nullptr, TVGN_ROOT, a_},   {a_, TVGN_NEXT, b_},          {e_, TVGN_NEXT, nullptr},
        {b_, TVGN_PREVIOUS, a_},    {a_, TVGN_PREVIOUS, nullptr}, {group_, TVGN_CHILD, c_},
        {c_, TVGN_NEXT, d_},        {d_, TVGN_PARENT, group_},    {a_, TVGN_PARENT, nullptr},
        {a_, TVGN_CHILD, nullptr},  {nullptr, TVGN_CHILD, a_},    {d_, TVGN_NEXTVISIBLE, e_},
        {e_, TVGN_PREVIOUSVISIBLE, d_}, {nullptr, TVGN_CARET, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Next(c.from, c.relation), c.expected) << Text(c.from) << " " << c.relation;
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"General", L"Display", L"Group", L"Colours", L"Fonts", L"Files"}));

    // First, sorted and after-a-sibling places.
    HTREEITEM first = Insert(L"Intro", 9, TVI_ROOT, TVI_FIRST);
    // Passing a sibling as the place to insert puts the new item directly behind it, before
    // "Group".
    Insert(L"Advanced", 8, TVI_ROOT, b_);
    Insert(L"Dots", 7, group_, TVI_SORT);
    EXPECT_EQ(Next(nullptr, TVGN_ROOT), first);
    EXPECT_EQ(Text(Next(b_, TVGN_NEXT)), L"Advanced");
    EXPECT_EQ(Text(Next(c_, TVGN_NEXT)), L"Dots");  // between "Colours" and "Fonts"

    TVITEMW item{};
    item.mask = TVIF_PARAM | TVIF_CHILDREN;
    item.hItem = d_;
    ASSERT_TRUE(SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // The data comes back unchanged, and the child count shows a page as a leaf.
    EXPECT_EQ(item.lParam, 4);
    EXPECT_EQ(item.cChildren, 0);
}

// Deleting the group takes its two pages along, so six items become three. All three old handles
// must then be recognised as dead by each message that takes one.
TEST_F(TreeViews, HandlesOfDeletedItemsAreRefused) {
    PageTree();
    ASSERT_TRUE(SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(group_)));
    EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"General", L"Display", L"Files"}));
    RECT r{};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    for (HTREEITEM gone : {group_, c_, d_}) {
        // The handle is put into r again for each item, as TVM_GETITEMRECT reads it from there.
        std::memcpy(&r, &gone, sizeof(gone));
        item.hItem = gone;
        EXPECT_EQ(Next(gone, TVGN_NEXT), nullptr);
        EXPECT_EQ(Next(gone, TVGN_PARENT), nullptr);
        EXPECT_FALSE(SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        EXPECT_FALSE(SendMessageW(tree_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        EXPECT_FALSE(SendMessageW(tree_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
        EXPECT_FALSE(SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(gone)));
        EXPECT_FALSE(SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(gone)));
        EXPECT_FALSE(Expand(gone));
        // A dead parent must not turn the new item into a top-level one; the unchanged count of 3
        // after the loop confirms it.
        EXPECT_EQ(Insert(L"orphan", 0, gone), nullptr);
    }
    EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 3);
    // Deleting everything also forgets the selection.
    SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b_));
    // TVI_ROOT names no single item but the whole contents. An item was selected just before, so
    // the null selection afterwards shows that it was dropped.
    ASSERT_TRUE(SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
    EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Selected(), nullptr);
    EXPECT_EQ(Next(nullptr, TVGN_ROOT), nullptr);
}

TEST_F(TreeViews, MouseAndKeysMoveTheSelectionUnlessTheParentRefuses) {
    PageTree();
    RecordSelections(true);
    struct Step {
        const char* what;
        std::function<void()> act;
        HTREEITEM selected;
        std::vector<std::pair<UINT, LPARAM>> notices;
        UINT action;
    };
    // The steps form a chain, each starting from the selection the last one left. A refused move
    // sends only TVN_SELCHANGINGW and keeps the old item, while Up on the first row sends nothing.
    // Going up from "Files" lands on "Fonts", the row above it in the open group, not on the
    // sibling "Group". A change by message reports TVC_UNKNOWN as its cause.
    const Step steps[] = {
        {"click Display", [&] { Click(tree_, LabelPoint(b_), 1000); }, b_,
         {{TVN_SELCHANGINGW, 1}, {TVN_SELCHANGEDW, 1}}, TVC_BYMOUSE},
        {"click the group (refused)", [&] { Click(tree_, LabelPoint(group_), 3000); }, b_,
         {{TVN_SELCHANGINGW, -1}}, TVC_BYMOUSE},
        {"Down onto the group (refused)", [&] { Key(VK_DOWN); }, b_, {{TVN_SELCHANGINGW, -1}}, TVC_BYKEYBOARD},
        {"Up", [&] { Key(VK_UP); }, a_, {{TVN_SELCHANGINGW, 0}, {TVN_SELCHANGEDW, 0}}, TVC_BYKEYBOARD},
        {"Up at the top", [&] { Key(VK_UP); }, a_, {}, 0},
        {"End", [&] { Key(VK_END); }, e_, {{TVN_SELCHANGINGW, 2}, {TVN_SELCHANGEDW, 2}}, TVC_BYKEYBOARD},
        {"Up into the group", [&] { Key(VK_UP); }, d_, {{TVN_SELCHANGINGW, 4}, {TVN_SELCHANGEDW, 4}}, TVC_BYKEYBOARD},
        {"Left to the group (refused)", [&] { Key(VK_LEFT); }, d_, {{TVN_SELCHANGINGW, -1}}, TVC_BYKEYBOARD},
        {"Home", [&] { Key(VK_HOME); }, a_, {{TVN_SELCHANGINGW, 0}, {TVN_SELCHANGEDW, 0}}, TVC_BYKEYBOARD},
        {"select by message", [&] { SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(c_)); },
         c_, {{TVN_SELCHANGINGW, 3}, {TVN_SELCHANGEDW, 3}}, TVC_UNKNOWN},
    };
    for (const Step& s : steps) {
        // Both records are emptied before each step, so that they describe this step alone.
        selectionNotices_.clear();
        actions_.clear();
        s.act();
        EXPECT_EQ(Selected(), s.selected) << s.what;
        EXPECT_EQ(SelectionNotices(), s.notices) << s.what;
        // The cause is compared for each recorded notice; where a step sends none, the 0 in the
        // table is not looked at.
        for (UINT action : actions_)
            EXPECT_EQ(action, s.action) << s.what;
    }
    // The selected bit has to move with the selection: set on the new item, cleared on one
    // selected earlier.
    EXPECT_EQ(SendMessageW(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(c_), TVIS_SELECTED), TVIS_SELECTED);
    EXPECT_EQ(SendMessageW(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a_), TVIS_SELECTED), 0);
}

TEST_F(TreeViews, ButtonsAndKeysExpandAndCollapseWithNotifications) {
    PageTree();
    // PageTree leaves the group open, so it is closed first to let the click on its button open
    // it.
    Expand(group_, TVE_COLLAPSE);
    SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(group_));
    Forget();
    const RECT label = LabelRect(group_);
    // The button is drawn before the label, so the point lies 12 pixels left of the label at half
    // its height. The hit test below confirms this place before the click depends on it.
    const POINT button{label.left - 12, (label.top + label.bottom) / 2};
    TVHITTESTINFO hit{button, 0, nullptr};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), group_);
    EXPECT_EQ(hit.flags, TVHT_ONITEMBUTTON);

    Click(tree_, button, 1000);
    EXPECT_EQ(Codes(kTreeId), (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
    // Six rows mean open, and four mean closed with its two pages hidden.
    EXPECT_EQ(Rows().size(), 6u);
    Forget();
    Key(VK_RIGHT);  // on an open item: to its first child
    EXPECT_EQ(Selected(), c_);
    // Collapsing the item that holds the selection moves the selection to it.
    Forget();
    EXPECT_TRUE(Expand(group_, TVE_COLLAPSE));
    EXPECT_EQ(Selected(), group_);
    // The expansion notices come first and the selection notices after, so a handler hears of the
    // collapse before the selection moves to the group.
    EXPECT_EQ(Codes(kTreeId),
              (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW, TVN_SELCHANGINGW, TVN_SELCHANGEDW}));
    EXPECT_EQ(Rows().size(), 4u);
    // The group is selected again, so the plus key opens it and Left closes it without leaving it.
    Key(VK_ADD);
    EXPECT_EQ(Rows().size(), 6u);
    Key(VK_LEFT);
    EXPECT_EQ(Rows().size(), 4u);
    // An item without children does not open; a refused expansion keeps the item shut.
    EXPECT_FALSE(Expand(a_));
    // TRUE in answer to TVN_ITEMEXPANDINGW forbids the change; Expand must then report failure and
    // the expanded bit stay clear.
    onMessage_ = [](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TVN_ITEMEXPANDINGW)
            return TRUE;
        return std::nullopt;
    };
    EXPECT_FALSE(Expand(group_));
    EXPECT_EQ(SendMessageW(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(group_), TVIS_EXPANDED), 0);
}

TEST_F(TreeViews, SortingByItemDataSurvivesCallbacksThatChangeTheTree) {
    Tree();
    HTREEITEM parent = Insert(L"types", 0);
    // All five share one text, so their order can only be told from the data.
    for (LPARAM data : {5, 1, 4, 2, 3})
        Insert(L"plug-in", data, parent);
    // Reads the data of the direct children in sibling order, which is the order sorting changes.
    auto dataOf = [&](HTREEITEM under) {
        std::vector<LPARAM> out;
        for (HTREEITEM i = Next(under, TVGN_CHILD); i; i = Next(i, TVGN_NEXT)) {
            TVITEMW item{};
            item.mask = TVIF_PARAM;
            item.hItem = i;
            SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            out.push_back(item.lParam);
        }
        return out;
    };
    // The comparisons are passed as plain function pointers and so cannot capture; they reach the
    // tree and the counter through statics. The handle is assigned separately because a static's
    // initialiser runs only once, while each run of the test makes a new tree.
    static HWND sortTree = nullptr;
    static int calls = 0;
    sortTree = tree_;
    TVSORTCB sort{parent, [](LPARAM a, LPARAM b, LPARAM) { return a < b ? -1 : (a > b ? 1 : 0); }, 0};
    ASSERT_TRUE(SendMessageW(tree_, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
    EXPECT_EQ(dataOf(parent), (std::vector<LPARAM>{1, 2, 3, 4, 5}));

    // A comparison that answers at random leaves every item in place once.
    static std::mt19937 random(7);
    // The answers are -1, 0 or 1 with no regard to the arguments, so they obey no ordering. A sort
    // that relies on a consistent order may run out of its range or lose items here.
    sort.lpfnCompare = [](LPARAM, LPARAM, LPARAM) { return static_cast<int>(random() % 3) - 1; };
    ASSERT_TRUE(SendMessageW(tree_, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
    std::vector<LPARAM> shuffled = dataOf(parent);
    // The order after such a sort is not predictable, so the copy is put in order first. Five
    // values, each present once, show that no item was lost or doubled.
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, (std::vector<LPARAM>{1, 2, 3, 4, 5}));

    // A comparison that adds a child: the sorted items first, the new one after them.
    calls = 0;
    sort.lpfnCompare = [](LPARAM a, LPARAM b, LPARAM context) {
        // Only the first comparison inserts. The new child asks for the first place, yet is
        // expected last, because the sort arranges the children it began with and the newcomer
        // follows them. The comparison runs from high to low, hence 5, 4, 3, 2, 1 and then 0.
        if (calls++ == 0) {
            TVINSERTSTRUCTW insert{};
            insert.hParent = reinterpret_cast<HTREEITEM>(context);
            insert.hInsertAfter = TVI_FIRST;
            insert.item.mask = TVIF_PARAM;
            insert.item.lParam = 0;
            SendMessageW(sortTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
        }
        return a > b ? -1 : (a < b ? 1 : 0);
    };
    // This value reaches the comparison as its third argument, which is how it knows the parent to
    // insert under.
    sort.lParam = reinterpret_cast<LPARAM>(parent);
    ASSERT_TRUE(SendMessageW(tree_, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
    EXPECT_EQ(dataOf(parent), (std::vector<LPARAM>{5, 4, 3, 2, 1, 0}));

    // A comparison that deletes everything, the parent too.
    sort.lpfnCompare = [](LPARAM, LPARAM, LPARAM) {
        // From the first comparison on, the items being sorted and their parent are gone, and
        // later calls delete from a tree already empty. The sort may not touch the old items
        // again.
        SendMessageW(sortTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        return 1;
    };
    // The answer is left unchecked, as the parent it was asked to sort no longer exists; what
    // counts is that the call returns and the tree is empty.
    SendMessageW(tree_, TVM_SORTCHILDRENCB, TRUE, reinterpret_cast<LPARAM>(&sort));
    EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 0);
    sort.hParent = TVI_ROOT;
    // Sorting the top level of an empty tree succeeds, and with no items there is nothing to
    // compare, so the deleting comparison does no harm.
    EXPECT_TRUE(SendMessageW(tree_, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
}

// The control calls its parent in the middle of a change, and the handler may remove what the
// control is working on. After each notification it has to check that the item, and the window
// itself, still exist.
TEST_F(TreeViews, HandlersThatDeleteItemsOrTheTreeLeaveItAlone) {
    struct Case {
        const char* what;
        UINT code;
        bool destroy;  // the tree itself, else all its items
    };
    const Case cases[] = {
        {"items deleted while changing", TVN_SELCHANGINGW, false},
        {"items deleted after the change", TVN_SELCHANGEDW, false},
        {"tree destroyed while changing", TVN_SELCHANGINGW, true},
        {"tree destroyed while expanding", TVN_ITEMEXPANDINGW, true},
    };
    for (const Case& c : cases) {
        PageTree();
        HWND tree = tree_;
        onMessage_ = [&c, tree](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            // Further notices can arrive once the window is gone, so IsWindow keeps the handler
            // from acting on a dead handle.
            if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == c.code && IsWindow(tree)) {
                if (c.destroy)
                    DestroyWindow(tree);
                else
                    SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
            }
            return std::nullopt;
        };
        // Closing sends TVN_ITEMEXPANDINGW just as opening does, and PageTree leaves the group
        // open, so a collapse is enough to reach the handler.
        if (c.code == TVN_ITEMEXPANDINGW)
            Expand(group_, TVE_COLLAPSE);
        else
            Click(tree_, LabelPoint(b_), 1000);
        // A key after the event must be harmless too, whether the tree is empty or destroyed.
        Key(VK_DOWN);
        // The handler is taken out before the checks, so that it cannot act on anything the next
        // round does.
        onMessage_ = nullptr;
        EXPECT_EQ(IsWindow(tree) != FALSE, !c.destroy) << c.what;
        if (!c.destroy) {
            EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0) << c.what;
            EXPECT_EQ(Selected(), nullptr) << c.what;
            // The tree that survived is removed so that the next round starts without a second
            // control of the same id.
            DestroyWindow(tree);
        }
    }
}

TEST_F(TreeViews, EnsureVisibleOpensTheWayAndScrolls) {
    // Only 80 pixels high, so that 20 items cannot fit and the tree has to scroll.
    Tree(TVS_HASBUTTONS | TVS_LINESATROOT, RECT{10, 10, 190, 90});
    std::vector<HTREEITEM> roots;
    for (int i = 0; i < 20; ++i)
        roots.push_back(Insert((L"item " + std::to_wstring(i)).c_str(), i));
    // The inner call runs first, giving the chain item 15, "inner", "deep". Both ancestors are
    // closed, so making "deep" visible has to open two levels and then scroll.
    HTREEITEM deep = Insert(L"deep", 99, Insert(L"inner", 98, roots[15]));
    ASSERT_TRUE(SendMessageW(tree_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(deep)));
    EXPECT_NE(SendMessageW(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(roots[15]), TVIS_EXPANDED), 0);
    const RECT r = LabelRect(deep);
    RECT client{};
    GetClientRect(tree_, &client);
    // The label must lie wholly inside the client area, not merely touch it.
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.bottom, client.bottom);
    EXPECT_GT(r.left, LabelRect(roots[15]).left);  // indented two levels
    EXPECT_NE(Next(nullptr, TVGN_FIRSTVISIBLE), roots[0]);
    EXPECT_GT(GetScrollPos(tree_, SB_VERT), 0);
    // SB_TOP undoes the scrolling, and the first item is at the top again although the opened
    // items stay open.
    SendMessageW(tree_, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(Next(nullptr, TVGN_FIRSTVISIBLE), roots[0]);
}

TEST_F(TreeViews, SelectionAndBoldItemsShowInTheirPixels) {
    PageTree();
    SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b_));
    // Counts the pixels that differ from the given background, a measure of how much has been
    // drawn in the rectangle.
    auto inkIn = [&](const RECT& r, COLORREF background) {
        int ink = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                ink += Pixel(tree_, x, y) != background;
        return ink;
    };
    const RECT selected = LabelRect(b_);
    // Close to the label's top left corner, to read the fill behind the text and not a letter.
    const POINT inside{selected.left + 1, selected.top + 2};
    // Unfocused, the selection shows (TVS_SHOWSELALWAYS) in a colour of its own; focused, highlighted.
    const COLORREF unfocused = Pixel(tree_, inside.x, inside.y);
    EXPECT_NE(unfocused, GetSysColor(COLOR_WINDOW));
    EXPECT_NE(unfocused, GetSysColor(COLOR_HIGHLIGHT));
    SetFocus(tree_);
    // The highlight appears only when the focus change has been handled and painted, so the
    // messages are pumped before the pixel is read.
    Pump();
    EXPECT_EQ(Pixel(tree_, inside.x + 1, inside.y + 1), GetSysColor(COLOR_HIGHLIGHT));

    // The same text in bold is wider and darker.
    HTREEITEM plain = Insert(L"Same text", 10);
    HTREEITEM bold = Insert(L"Same text", 11);
    TVITEMW item{};
    item.mask = TVIF_STATE;
    item.hItem = bold;
    item.state = TVIS_BOLD;
    // The mask limits the change to the bold bit; other state bits, such as selected or expanded,
    // keep their values.
    item.stateMask = TVIS_BOLD;
    ASSERT_TRUE(SendMessageW(tree_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(SendMessageW(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(bold), TVIS_BOLD), TVIS_BOLD);
    const RECT plainRect = LabelRect(plain), boldRect = LabelRect(bold);
    EXPECT_GT(boldRect.right - boldRect.left, plainRect.right - plainRect.left);
    // Both labels are unselected and stand on the window colour, so the counts differ by the
    // strokes of the letters alone.
    EXPECT_GT(inkIn(boldRect, GetSysColor(COLOR_WINDOW)), inkIn(plainRect, GetSysColor(COLOR_WINDOW)));
}

// A page tree keeps showing which page is open after Tab takes the focus to
// the page: with the always-shown selection its item stays filled, in a colour
// that stands clear of the background and apart from the focused highlight,
// and its text stays dark on it; without that style the item looks like any
// other. The focus coming back brings the highlight back.
TEST_F(TreeViews, SelectionStaysVisibleWithoutFocusOnlyWhenAlwaysShown) {
    for (const bool alwaysShown : {true, false}) {
        SCOPED_TRACE(alwaysShown ? "TVS_SHOWSELALWAYS" : "no TVS_SHOWSELALWAYS");
        Tree(TVS_HASBUTTONS | TVS_LINESATROOT | (alwaysShown ? TVS_SHOWSELALWAYS : 0));
        Insert(L"General", 0);
        const HTREEITEM shown = Insert(L"Display", 1);
        // A second control that can take the focus away from the tree, placed to its right so that
        // it covers none of it.
        HWND next = Make(WC_BUTTONW, L"Next", WS_TABSTOP | BS_PUSHBUTTON, RECT{200, 10, 280, 40}, kTreeId + 1);
        SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(shown));
        // The tree is painted with its selection before the shared check starts to look at pixels.
        Pump();
        ExpectSelectionShownWithoutFocusOnlyWhenAlwaysShown(tree_, next, LabelRect(shown), alwaysShown);
        // Both windows go before the next round, which makes them again with the same ids.
        DestroyWindow(next);
        DestroyWindow(tree_);
    }
}

TEST_F(TreeViews, ClassLibraryTreeReadsLongTextsAndItemData) {
    CWnd parent;
    parent.Attach(parent_);
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 200, 150), &parent, kTreeId));
    // 700 characters go well beyond a small fixed buffer, so GetItemText below has to bring back
    // the whole text, not a cut one.
    const std::wstring longText(700, L'x');
    HTREEITEM root = tree.InsertItem(longText.c_str());
    HTREEITEM child = tree.InsertItem(L"child", root);
    EXPECT_TRUE(tree.SetItemData(child, 0x1234));
    EXPECT_EQ(tree.GetItemText(root), CString(longText.c_str()));
    EXPECT_EQ(tree.GetItemData(child), 0x1234u);
    EXPECT_TRUE(tree.ItemHasChildren(root));
    EXPECT_FALSE(tree.ItemHasChildren(child));
    EXPECT_EQ(tree.GetRootItem(), root);
    EXPECT_EQ(tree.GetChildItem(root), child);
    EXPECT_EQ(tree.GetParentItem(child), root);
    // The child has a rectangle only while its parent is open, so this has to come before
    // GetItemRect.
    EXPECT_TRUE(tree.Expand(root, TVE_EXPAND));
    CRect r;
    EXPECT_TRUE(tree.GetItemRect(child, &r, TRUE));
    UINT flags = 0;
    // Two pixels inside the label's corner must lead back to the same item, and the flags must
    // name the label, not the button or the indent.
    EXPECT_EQ(tree.HitTest(CPoint(r.left + 2, r.top + 2), &flags), child);
    EXPECT_EQ(flags, TVHT_ONITEMLABEL);
    EXPECT_TRUE(tree.SelectItem(child));
    EXPECT_EQ(tree.GetSelectedItem(), child);
    // The call answers the extended style from before, which is 0 on a new tree; the new one is
    // read back on the next line.
    EXPECT_EQ(tree.SetExtendedStyle(TVS_EX_DOUBLEBUFFER, TVS_EX_DOUBLEBUFFER), 0u);
    EXPECT_EQ(tree.GetExtendedStyle(), TVS_EX_DOUBLEBUFFER);
    tree.DeleteAllItems();
    EXPECT_EQ(tree.GetCount(), 0u);
    // The handle is dead by now, and reading its text has to give an empty string.
    EXPECT_EQ(tree.GetItemText(root), CString());
    tree.DestroyWindow();
    // Hands the fixture's window back before the wrapper goes out of scope, so that it is not
    // destroyed with it.
    parent.Detach();
}

}  // namespace

}  // namespace platform_tree_view_test
