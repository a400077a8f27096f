// GraphCommands is the small receiver on which the graph window's commands
// run: zooming the time axis to ranges, arranging selected signals in stacks
// and taking them out again, and fitting the row heights to the curve area.
// It holds only the graph context. User-interface thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vis::layout {
class LayoutEntity;
}

namespace vis::graph {

class GraphContext;

// What the stack commands could work on, counted over the document's signals.
struct StackCounts {
    std::int32_t valueRange = 0;       // selected signals whose display has a value range ("Min")
    std::int32_t selected = 0;         // visible, selected signals other than video
    std::int32_t selectedFree = 0;     // ... of them not in a stack
    std::int32_t selectedStacked = 0;  // ... of them in a stack
};

class GraphCommands {
public:
    explicit GraphCommands(GraphContext* context) : context(context) {}

    // Shows [start, end] across the curve panel (whole-document scroll
    // range), at least at minimumScale pixels per ns when given; nothing for
    // an empty range or a curve panel without width.
    void ZoomToRange(std::int64_t start, std::int64_t end, std::optional<double> minimumScale = std::nullopt);
    // The time range of the visible signals; nothing without one.
    void ZoomToAllSignalData();
    void ZoomToWholeDocument();
    // The span between the cursors "R" and "B" with a thirtieth of it as a
    // margin on each side; nothing unless both exist. The scroll range stays.
    void ZoomToCursors();

    StackCounts CountStackableSignals() const;
    bool CanRemoveFromStack() const;
    bool CanArrangeInStack() const;
    bool CanArrangeInStackAligned() const;
    // Both cursors exist at different times.
    bool AreCursorsSet() const;
    bool HasVisibleSignals() const;

    // The visible, selected numeric signals become one new stack in place of
    // the last of them.
    void ArrangeInStack();
    // Each visible, selected stacked signal leaves its stack and comes right
    // below the stack's last remaining member.
    void RemoveFromStack();
    // The selected signals with a value range all get the range that covers
    // them all (automatic scaling off), then ArrangeInStack.
    void ArrangeInStackAligned();
    // Spreads the curve area's height over the visible rows in proportion to
    // their heights, within the data types' limits.
    void OptimizeSignalHeights();

    GraphContext* context;  // not owned
};

// Grows (delta > 0) or shrinks the entities along dim by delta pixels in
// proportion to their sizes, within their limits at priority; returns the
// part of delta that the limits left over.
int DistributeHeights(std::span<layout::LayoutEntity* const> entities, int dim, int delta, std::int64_t priority);

}  // namespace vis::graph
