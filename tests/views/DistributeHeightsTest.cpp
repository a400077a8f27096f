// How the graph shares a change of height among its rows: in proportion to
// their heights, with the rounding carried from row to row, within each row's
// limits, and what the limits leave over is returned.
#include <gtest/gtest.h>

#include <vector>

#include "views/graph/GraphCommands.h"
#include "views/layout/LayoutEntity.h"

namespace distribute_heights_test {

namespace {

// SetSize stores whatever it is given without clamping, so a size that ends within the limits
// shows that DistributeHeights applied them itself. The second argument is ignored throughout, so
// a row has one size whatever is passed.
class Row : public vis::layout::LayoutEntity {
public:
    Row(int size, int minimum, int maximum) : m_size(size), m_minimum(minimum), m_maximum(maximum) {}

    int GetSize(int) const override { return m_size; }
    void SetSize(int value, int) override { m_size = value; }
    int GetMinSize(int, std::int64_t) const override { return m_minimum; }
    int GetMaxSize(int, std::int64_t) const override { return m_maximum; }

private:
    int m_size;
    int m_minimum;
    int m_maximum;
};

struct Limits {
    int size;
    int minimum = 0;
    // About a million pixels, far above the sizes tested, so a row that names no maximum is in
    // effect unlimited.
    int maximum = 1 << 20;
};

TEST(DistributeHeights, SharesTheChangeInProportionWithinTheLimits) {
    struct Case {
        const char* what;
        std::vector<Limits> rows;
        int delta;
        std::vector<int> sizes;
        int left;
    };
    // In the third case 10 over three equal rows is 3.33 each; carrying the rounding gives 3, 3
    // and then 4, so no pixel is lost. With a maximum of 22 the first row takes 2 of its share of
    // 4, and the second gets 8 instead of 6.
    const Case cases[] = {
        {"grow without limits", {{20}, {30}}, 10, {24, 36}, 0},
        {"shrink without limits", {{20}, {30}}, -10, {16, 24}, 0},
        {"rounding carried from row to row", {{10}, {10}, {10}}, 10, {13, 13, 14}, 0},
        {"a row at its maximum leaves the rest to the others", {{20, 0, 22}, {30}}, 10, {22, 38}, 0},
        {"a row at its minimum keeps it", {{20, 18}, {30}}, -20, {18, 12}, 0},
        {"what no row can take is returned", {{20, 0, 25}, {30, 0, 31}}, 10, {25, 31}, 4},
        {"empty rows start from one pixel each, the share comes on top", {{0}, {0}}, 9, {5, 6}, 0},
        {"no change", {{20}, {30}}, 0, {20, 30}, 0},
    };
    for (const Case& c : cases) {
        std::vector<Row> rows;
        for (const Limits& l : c.rows)
            rows.emplace_back(l.size, l.minimum, l.maximum);
        // Pointers are taken only once rows is full, because emplace_back may reallocate and leave
        // earlier ones dangling.
        std::vector<vis::layout::LayoutEntity*> entities;
        for (Row& row : rows)
            entities.push_back(&row);
        EXPECT_EQ(vis::graph::DistributeHeights(entities, 0, c.delta, -1), c.left) << c.what;
        std::vector<int> sizes;
        for (const Row& row : rows)
            sizes.push_back(row.GetSize(1));
        EXPECT_EQ(sizes, c.sizes) << c.what;
    }
}

}  // namespace

}  // namespace distribute_heights_test
