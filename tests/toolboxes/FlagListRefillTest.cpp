// The flag list's refill: which flags the filter bits let through (shadings
// always, groups by their first member), what it deselects, the focus it
// keeps, and that it never shows the list empty nor hands out an entry of a
// row it keeps meanwhile.
#include "tests/toolboxes/FlagListSupport.h"

namespace flag_list_refill_test {
namespace {

using namespace flag_list_test;
using doc::FlagKind;

class FlagListRefill : public FlagListTest {};

TEST_F(FlagListRefill, FilterBitsZeroKeepShadingsAndGroupsLedByOne) {
    doc::Flag* shade = Add(L"Shade", 10, FlagKind::Shading);
    doc::Flag* marker = Add(L"Marker", 20);
    marker->SetSelected(true);
    doc::Flag* led = Add(L"Led shade", 30, FlagKind::Shading);
    doc::Flag* follower = Add(L"Follower", 40);
    follower->SetSelected(true);
    doc::FlagGroup* ledGroup = Group({led, follower}, L"Led by a shade", true);
    doc::Flag* cursor = Add(L"R", 50);
    doc::Flag* chainStart = Add(L"", 60, FlagKind::TimeMeasurement);
    doc::Flag* chainEnd = Add(L"", 70, FlagKind::TimeMeasurement);
    doc::FlagGroup* chain = Group({chainStart, chainEnd}, L"Chain");
    chain->SetSelected(true);
    Add(L"Pulse", 80, FlagKind::BinaryMeasurement)->SetSelected(true);

    list.SetFilterBits(0);
    Refill();
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Shade", L"Led by a shade", L"Led shade", L"Follower"}));
    // Members of a listed group are listed with it and keep their selection.
    EXPECT_TRUE(follower->IsSelected());
    EXPECT_EQ(RowOf(ledGroup), 1);
    EXPECT_FALSE(marker->IsSelected());
    EXPECT_FALSE(chain->IsSelected());
    EXPECT_FALSE(cursor->IsSelected());
    EXPECT_EQ(Selected(), std::vector<std::wstring>{L"Follower"});
    (void)shade;

    // Each bit lets its kind through.
    struct Case {
        std::uint8_t bits;
        std::vector<std::wstring> rows;
    };
    const Case cases[] = {
        {CFlagListCtrl::kFilterCursors, {L"Shade", L"Led by a shade", L"Led shade", L"Follower", L"R"}},
        {CFlagListCtrl::kFilterFlags, {L"Shade", L"Marker", L"Led by a shade", L"Led shade", L"Follower"}},
        {CFlagListCtrl::kFilterChains, {L"Shade", L"Led by a shade", L"Led shade", L"Follower", L"Chain"}},
        {CFlagListCtrl::kFilterSignalMeasures, {L"Shade", L"Led by a shade", L"Led shade", L"Follower", L"Pulse"}},
    };
    for (const Case& c : cases) {
        list.SetFilterBits(c.bits);
        Refill();
        EXPECT_EQ(Rows(), c.rows) << int(c.bits);
    }
}

TEST_F(FlagListRefill, AGroupWhoseFirstMemberIsFilteredOutIsHiddenAndDeselected) {
    doc::Flag* first = Add(L"Chain point", 10, FlagKind::TimeMeasurement);
    doc::Flag* second = Add(L"Flag", 20);
    doc::FlagGroup* group = Group({first, second}, L"Mixed", true);
    Refill();
    ASSERT_EQ(Rows(), (std::vector<std::wstring>{L"Mixed", L"Chain point", L"Flag"}));
    group->SetSelected(true);
    first->SetSelected(true);
    second->SetSelected(true);

    list.SetFilterBits(CFlagListCtrl::kFilterFlags);  // the second member would pass
    Refill();
    EXPECT_TRUE(Rows().empty());
    EXPECT_FALSE(group->IsSelected());
    EXPECT_FALSE(first->IsSelected());
    EXPECT_FALSE(second->IsSelected());

    // Led by a passing member, the whole group is listed and keeps its selection.
    list.SetFilterBits(CFlagListCtrl::kFilterChains);
    Refill();
    group->SetSelected(true);
    second->SetSelected(true);
    Refill();
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Mixed", L"Chain point", L"Flag"}));
    EXPECT_TRUE(group->IsSelected());
    EXPECT_TRUE(second->IsSelected());
}

TEST_F(FlagListRefill, KeepsTheFocusedEntryAndNeverShowsTheListEmpty) {
    for (int i = 0; i < 6; ++i)
        Add((L"Flag " + std::to_wstring(i)).c_str(), 10 * (i + 1));
    Refill();
    list.SetItemState(3, LVIS_FOCUSED, LVIS_FOCUSED);
    doc::FlagListEntry* focused = list.GetEntry(3);
    Add(L"Earlier", 5);
    parent.notices.clear();
    Refill();
    EXPECT_EQ(list.GetEntry(FocusedRow()), focused);
    EXPECT_EQ(FocusedRow(), 4);
    ASSERT_FALSE(parent.notices.empty());
    for (const Notice& notice : parent.notices)
        EXPECT_GT(notice.rows, 0) << notice.code;

    // A focus entry given wins; with none focused, the first selected row takes the focus.
    Refill(list.GetEntry(0));
    EXPECT_EQ(FocusedRow(), 0);
    list.SetItemState(0, 0, LVIS_FOCUSED);
    list.GetEntry(5)->SetSelected(true);
    Refill();
    EXPECT_EQ(FocusedRow(), 5);

    // No document: no rows.
    list.Refill(nullptr, nullptr);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetFlagList(), nullptr);
}

// Flags deleted behind the list's back leave dangling entries in its rows;
// the refill takes them away before anything can read them, and whatever
// is asked meanwhile of a kept row (its state, its entry, its drawing, a
// click on it) finds no entry there.
TEST_F(FlagListRefill, RowsKeptDuringARefillCarryNoEntry) {
    std::vector<doc::Flag*> flags;
    for (int i = 0; i < 4; ++i)
        flags.push_back(Add((L"Flag " + std::to_wstring(i)).c_str(), 10 * (i + 1)));
    Refill();
    list.SetItemState(1, LVIS_FOCUSED, LVIS_FOCUSED);
    for (doc::Flag* flag : flags)
        flag->SetSelected(true);
    for (int i = 0; i < 3; ++i)
        document.GetFlagList().DeleteFlag(flags[static_cast<std::size_t>(i)]);
    Add(L"New", 5);

    int keptRowsSeen = 0;
    parent.during = [&](const NMHDR& header) {
        if (header.code != LVN_INSERTITEM)
            return;
        const int count = list.GetItemCount();
        for (int row = 0; row < count; ++row) {
            if (list.GetEntry(row) != nullptr)
                continue;
            ++keptRowsSeen;
            EXPECT_EQ(list.GetItemState(row, LVIS_SELECTED), 0u);
            CClientDC dc(&list);
            DRAWITEMSTRUCT draw{ODT_LISTVIEW, kListId, static_cast<UINT>(row), ODA_DRAWENTIRE, ODS_SELECTED,
                                list.m_hWnd, dc.GetSafeHdc(), CRect(0, 0, 100, 16), 0};
            list.DrawItem(&draw);
            if (keptRowsSeen == 1) {
                const CPoint name = At(row, 80);
                list.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(name.x, name.y));
                list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(name.x, name.y));
                list.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(name.x, name.y));
                const CPoint eye = At(row, 30);
                list.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(eye.x, eye.y));
            }
        }
    };
    Refill();
    parent.during = nullptr;
    EXPECT_GT(keptRowsSeen, 0);
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"New", L"Flag 3"}));
    EXPECT_EQ(list.GetEntry(-1), nullptr);
    EXPECT_EQ(list.GetEntry(2), nullptr);
    EXPECT_EQ(list.GetItemState(5, LVIS_SELECTED), 0u);
}

}  // namespace
}  // namespace flag_list_refill_test
