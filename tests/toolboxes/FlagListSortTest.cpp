// The flag list's order over every sort mode, as one table: group rows stay
// above their members in both directions, an ordinary flag goes before a
// cursor at the same time (also when the time order is reversed), names
// with a leading blank go last, rows without a length first; the header
// shows the arrow of the mode, and modes outside ±1..±7 are ignored.
#include "tests/toolboxes/FlagListSupport.h"

namespace flag_list_sort_test {
namespace {

using namespace flag_list_test;
using doc::FlagKind;

// Beta (10 ms, red), " Blank" (20, green), Alpha (30, blue, hidden), the
// cursor R (30, red), the expanded chain "Chain" of c1 (15) and c2 (25), and
// a red shading of 5 ms at 40.
class FlagListSort : public FlagListTest {
protected:
    void SetUp() override {
        FlagListTest::SetUp();
        Add(L"Beta", 10, FlagKind::Flag, RGB(255, 0, 0), true, L"Bravo");
        Add(L" Blank", 20, FlagKind::Flag, RGB(0, 255, 0), true, L"alpha");
        Add(L"Alpha", 30, FlagKind::Flag, RGB(0, 0, 255), false, L"charlie");
        Add(L"R", 30, FlagKind::Flag, RGB(255, 0, 0));
        doc::FlagGroup* chain = Group({Add(L"c1", 15, FlagKind::TimeMeasurement, 0),
                                       Add(L"c2", 25, FlagKind::TimeMeasurement, 0)},
                                      L"Chain", true);
        chain->SetDescription(L"delta");
        Add(L"Shade", 40, FlagKind::Shading, RGB(255, 0, 0), true, L"Echo")->SetDiff(5 * kMs);
        Refill();
    }

    // The header's arrow on each column: 'U' up, 'D' down, '-' none.
    std::string Arrows() {
        std::string arrows;
        CHeaderCtrl* header = list.GetHeaderCtrl();
        for (int column = 0; column < header->GetItemCount(); ++column) {
            HDITEM item{};
            item.mask = HDI_FORMAT;
            header->GetItem(column, &item);
            arrows += (item.fmt & HDF_SORTUP) ? 'U' : ((item.fmt & HDF_SORTDOWN) ? 'D' : '-');
        }
        return arrows;
    }
};

TEST_F(FlagListSort, EveryModeOrdersTheRowsItsWay) {
    EXPECT_EQ(list.GetSortMode(), 5);
    EXPECT_EQ(Rows(), (Names{L"Beta", L"Chain", L"c1", L"c2", L" Blank", L"Alpha", L"R", L"Shade"}));
    struct Case {
        int mode;
        Names rows;
    };
    const Case cases[] = {
        // Hidden first; every row by its own visibility, then by time.
        {1, {L"Alpha", L"Beta", L"Chain", L"c1", L"c2", L" Blank", L"R", L"Shade"}},
        {-1, {L"Beta", L"Chain", L"c1", L"c2", L" Blank", L"R", L"Shade", L"Alpha"}},
        // Flags, time measurements, shadings.
        {2, {L"Beta", L" Blank", L"Alpha", L"R", L"Chain", L"c1", L"c2", L"Shade"}},
        {-2, {L"Shade", L"Chain", L"c1", L"c2", L"Beta", L" Blank", L"Alpha", L"R"}},
        // Names; the group row above its members both ways, a leading blank last.
        {3, {L"Alpha", L"Beta", L"Chain", L"c1", L"c2", L"R", L"Shade", L" Blank"}},
        {-3, {L" Blank", L"Shade", L"R", L"Chain", L"c2", L"c1", L"Beta", L"Alpha"}},
        // Higher hue first (the chain's white and Alpha's blue share it, the
        // lighter first); equal colours by kind, ascending both ways.
        {4, {L"Chain", L"c1", L"c2", L"Alpha", L" Blank", L"Beta", L"R", L"Shade"}},
        {-4, {L"Beta", L"R", L"Shade", L" Blank", L"Alpha", L"Chain", L"c1", L"c2"}},
        // Time; the cursor after the flag of its time both ways.
        {5, {L"Beta", L"Chain", L"c1", L"c2", L" Blank", L"Alpha", L"R", L"Shade"}},
        {-5, {L"Shade", L"Alpha", L"R", L" Blank", L"Chain", L"c2", L"c1", L"Beta"}},
        // Rows without a length first (c2 ends the chain: it has none).
        {6, {L"Beta", L" Blank", L"Alpha", L"R", L"Shade", L"Chain", L"c2", L"c1"}},
        {-6, {L"Chain", L"c1", L"c2", L"Shade", L"Beta", L" Blank", L"Alpha", L"R"}},
        // Descriptions, ignoring case.
        {7, {L"R", L" Blank", L"Beta", L"Alpha", L"Chain", L"c1", L"c2", L"Shade"}},
        {-7, {L"Shade", L"Chain", L"c1", L"c2", L"Alpha", L"Beta", L" Blank", L"R"}},
    };
    for (const Case& c : cases) {
        list.SetSortMode(c.mode);
        EXPECT_EQ(Rows(), c.rows) << "mode " << c.mode;
        std::string arrows(CFlagListCtrl::kColumnCount, '-');
        arrows[static_cast<std::size_t>(std::abs(c.mode))] = c.mode > 0 ? 'U' : 'D';
        EXPECT_EQ(Arrows(), arrows) << "mode " << c.mode;
        // A refill sorts again the same way.
        Refill();
        EXPECT_EQ(Rows(), c.rows) << "mode " << c.mode << " refilled";
    }
    for (int ignored : {0, 8, -8, 100}) {
        list.SetSortMode(ignored);
        EXPECT_EQ(list.GetSortMode(), -7);
    }
}

TEST_F(FlagListSort, ColoursCompareByHueThenLuminanceThenSaturation) {
    EXPECT_LT(CompareColorsHLS(RGB(0, 0, 255), RGB(255, 0, 0)), 0);      // hue 160 before 0
    EXPECT_LT(CompareColorsHLS(RGB(255, 255, 255), RGB(0, 0, 255)), 0);  // same hue, lighter first
    EXPECT_LT(CompareColorsHLS(RGB(255, 0, 0), RGB(192, 64, 64)), 0);    // same hue and light, more saturated first
    EXPECT_EQ(CompareColorsHLS(RGB(12, 34, 56), RGB(12, 34, 56)), 0);
}

TEST_F(FlagListSort, ExpandingSortsOnlyTheNewRows) {
    doc::Flag* z = Add(L"z", 1);
    doc::Flag* a = Add(L"a", 2);
    Group({z, a}, L"Pair");
    Refill();
    list.SetSortMode(3);
    ASSERT_EQ(Rows(), (Names{L"Alpha", L"Beta", L"Chain", L"c1", L"c2", L"Pair", L"R", L"Shade", L" Blank"}));
    ASSERT_TRUE(list.ExpandGroup(5, true));
    EXPECT_EQ(Rows(), (Names{L"Alpha", L"Beta", L"Chain", L"c1", L"c2", L"Pair", L"a", L"z", L"R", L"Shade",
                             L" Blank"}));
    EXPECT_FALSE(list.ExpandGroup(5, true));
    EXPECT_FALSE(list.ExpandGroup(0, true));  // no group
    ASSERT_TRUE(list.CollapseGroup(5));
    EXPECT_EQ(Rows(), (Names{L"Alpha", L"Beta", L"Chain", L"c1", L"c2", L"Pair", L"R", L"Shade", L" Blank"}));
    EXPECT_FALSE(list.CollapseGroup(5));
}

}  // namespace
}  // namespace flag_list_sort_test
