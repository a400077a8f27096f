/*
 * Divides an extent among sized entities and places a container's children with the result.
 * AxisLayout::Arrange goes through the priorities level by level, resets that level to its
 * preferred sizes and hands the remaining difference to DistributeSizes, which repeats ShareOut
 * until the difference is used up or nobody can move. The level travels along to the limit
 * queries, where panels of other priorities answer with their current size and so stay put.
 * LayeredLayout shares out nothing and only combines limits.
 */
#include "views/layout/Layout.h"

#include <algorithm>
#include <climits>

#include "views/layout/Clamping.h"
#include "views/layout/Panel.h"

namespace vis::layout {

namespace {

// A sum of limits, kept within the int range (an unbounded child's maximum
// is INT_MAX).
int SaturatedSum(long long sum) { return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX)); }

int& StartEdge(RectI& rect, int dim) { return dim == kHorizontal ? rect.left : rect.top; }
int& EndEdge(RectI& rect, int dim) { return dim == kHorizontal ? rect.right : rect.bottom; }

// Safety stop of the redistribution rounds: each round normally takes at
// least one child to a limit, so a pathological set of limits cannot spin.
constexpr int kMaxDistributionRounds = 64;

// A working copy of an entity's size. The entity itself keeps its old size until all rounds are
// over.
struct Entry {
    LayoutEntity* entity;
    int size;
};

// Step 5 of the redistribution: proportional shares with the rounding carried
// from one entity to the next; returns what the limits did not take.
int ShareOut(std::vector<Entry*>& adjustable, double sumAdjustable, int delta, int dim, std::int64_t level) {
    double carry = 0.0;
    int leftover = 0;
    for (Entry* entry : adjustable) {
        // Sizes of 100, 100 and 100 with a delta of 10 give 103.33, 103.67 and 104, cut to 103,
        // 103 and 104. The carry passes the lost fractions on, so the total is exactly 310.
        const double x = entry->size / sumAdjustable * delta + entry->size + carry;
        // The small addition keeps a sum such as 103.9999999 from being cut to 103 through
        // floating-point error.
        const int g = static_cast<int>(x >= 0 ? x + 0.000001 : x - 0.000001);  // truncated toward zero
        carry = x - g;
        const int size =
            ClampMaximumFirst(g, entry->entity->GetMinSize(dim, level), entry->entity->GetMaxSize(dim, level));
        // Positive when a maximum cut the share, negative when a minimum held it up; the next
        // round distributes it among the others.
        leftover += g - size;
        entry->size = size;
    }
    return leftover;
}

}  // namespace

int DistributeSizes(std::span<LayoutEntity* const> entities, int dim, int delta, std::int64_t level) {
    std::vector<Entry> entries;
    entries.reserve(entities.size());
    for (LayoutEntity* entity : entities)
        entries.push_back(Entry{entity, entity->GetSize(dim)});

    // For two entities of 100 and a delta of 50, where the first may reach 110, round one gives
    // 110 and 125 with 15 left over; round two gives those 15 to the second, which ends at 140.
    for (int round = 0; delta != 0 && round < kMaxDistributionRounds; ++round) {
        std::vector<Entry*> adjustable;
        long long sumAdjustable = 0;
        for (Entry& entry : entries) {
            // Only the limit in the direction of delta counts, so an entity at its maximum can
            // still shrink.
            const bool canChange = delta > 0 ? entry.size < entry.entity->GetMaxSize(dim, level)
                                             : entry.size > entry.entity->GetMinSize(dim, level);
            if (canChange) {
                adjustable.push_back(&entry);
                sumAdjustable += entry.size;
            }
        }
        if (adjustable.empty())
            break;
        // The proportional shares divide by this sum, so it must not stay 0.
        if (sumAdjustable == 0) {
            // All adjustable entities are empty: each starts from a seed, and
            // the shares come on top of the seeds.
            for (Entry* entry : adjustable) {
                const int maximum = entry->entity->GetMaxSize(dim, level);
                entry->size = maximum < 1 ? maximum : std::max(entry->entity->GetMinSize(dim, level), 1);
            }
            sumAdjustable = static_cast<long long>(adjustable.size());
        }
        delta = ShareOut(adjustable, static_cast<double>(sumAdjustable), delta, dim, level);
    }
    for (const Entry& entry : entries)
        entry.entity->SetSize(entry.size, dim);
    // Not 0 when the limits stopped every entity; Arrange then goes on to the next priority.
    return delta;
}

int AxisLayout::DistributeSpace(const PanelList& children, int dim, int delta, std::int64_t level) {
    std::vector<LayoutEntity*> entities;
    entities.reserve(children.size());
    for (const std::shared_ptr<Panel>& child : children)
        entities.push_back(child.get());
    return DistributeSizes(entities, dim, delta, level);
}

// Take children of preferred size 200, 4 and 100 with priorities 0, 1 and 0, now at those sizes,
// and 404 pixels of room. Level 1 cannot grow the middle one past its preferred 4, so level 0
// shares out the 100 and the result is 266, 4 and 134.
void AxisLayout::Arrange(const PanelList& children, RectI& rect) {
    int maxPriority = 0;
    long long sum = 0;
    for (const std::shared_ptr<Panel>& child : children) {
        maxPriority = std::max(maxPriority, child->GetPriority());
        sum += child->GetSize(m_dim);
    }
    const int available = EndEdge(rect, m_dim) - StartEdge(rect, m_dim);
    // Too small children grow from the highest priority down; otherwise the
    // stretchable ones (priority 0) give up space first.
    for (int i = 0; i <= maxPriority; ++i) {
        const int level = sum < available ? maxPriority - i : i;
        // Counts all children, because those of other levels keep their size and take up room too.
        long long total = 0;
        for (const std::shared_ptr<Panel>& child : children) {
            if (child->GetPriority() == level)
                child->SetSize(child->GetPreferredSize(m_dim), m_dim);
            total += child->GetSize(m_dim);
        }
        if (DistributeSpace(children, m_dim, SaturatedSum(available - total), level) == 0)
            break;
    }

    int position = StartEdge(rect, m_dim);
    for (const std::shared_ptr<Panel>& child : children) {
        const int size = child->GetSize(m_dim);
        // The copy gives each child the full extent across the axis; only the two edges along it
        // are replaced.
        RectI placed = rect;
        StartEdge(placed, m_dim) = position;
        EndEdge(placed, m_dim) = position + size;
        child->SetRect(placed);
        position += size;
    }
    // The children may end before or beyond the given edge when limits prevent an exact fit.
    // Without children the rectangle shrinks to nothing along the axis.
    EndEdge(rect, m_dim) = position;
}

// Along the axis the minimums add up at the given priority. Across it the largest child decides,
// asked with -1 because the freeze belongs to the axis alone.
int AxisLayout::GetMinSize(const PanelList& children, int dim, std::int64_t priority) {
    if (dim == m_dim) {
        long long sum = 0;
        for (const std::shared_ptr<Panel>& child : children)
            sum += child->GetMinSize(dim, priority);
        return SaturatedSum(sum);
    }
    int largest = 0;
    for (const std::shared_ptr<Panel>& child : children)
        largest = std::max(largest, child->GetMinSize(dim, -1));
    return largest;
}

// Without children this gives 0 along the axis and INT_MAX, no limit, across it.
int AxisLayout::GetMaxSize(const PanelList& children, int dim, std::int64_t priority) {
    if (dim == m_dim) {
        long long sum = 0;
        for (const std::shared_ptr<Panel>& child : children)
            sum += child->GetMaxSize(dim, priority);
        return SaturatedSum(sum);
    }
    int smallest = INT_MAX;
    for (const std::shared_ptr<Panel>& child : children)
        smallest = std::min(smallest, child->GetMaxSize(dim, -1));
    return smallest;
}

void LayeredLayout::Arrange(const PanelList& children, RectI& rect) {
    for (const std::shared_ptr<Panel>& child : children)
        child->SetRect(rect);
}

// The children share one rectangle, so it must satisfy the most demanding of them, and priorities
// play no part.
int LayeredLayout::GetMinSize(const PanelList& children, int dim, std::int64_t priority) {
    int largest = 0;
    for (const std::shared_ptr<Panel>& child : children)
        largest = std::max(largest, child->GetMinSize(dim, -1));
    return largest;
}

int LayeredLayout::GetMaxSize(const PanelList& children, int dim, std::int64_t priority) {
    int smallest = INT_MAX;
    for (const std::shared_ptr<Panel>& child : children)
        smallest = std::min(smallest, child->GetMaxSize(dim, -1));
    return smallest;
}

}  // namespace vis::layout
