// TimeAligner is the small receiver on which time snapping (to flags, signal
// features and samples) runs: it holds only the graph context.
#pragma once

#include <cstdint>

#include "foundation/TraceTime.h"
#include "platform/win32/types.h"

namespace doc {
class Flag;
class Signal;
}  // namespace doc

namespace vis::graph {

class GraphContext;

class TimeAligner {
public:
    // A distance that never limits a search: the largest time.
    static constexpr std::int64_t kUnlimitedDistance = DM::kMaxTime;
    // Directions of FindStateChange, combinable.
    static constexpr int kBackward = 1;
    static constexpr int kForward = 2;
    // How long one snap or one state-change measurement may search.
    static constexpr ULONGLONG kSearchMilliseconds = 500;

    explicit TimeAligner(GraphContext* context) : context(context) {}

    // The end of a search that starts now, on the 64-bit tick count (which
    // does not wrap, unlike the 32-bit one).
    static ULONGLONG Deadline();

    // time (ns) moved to the nearest signal feature of a selected signal or
    // flag within the snap tolerance, else to the nearest sample of a
    // selected signal, as the "Align at" switches allow; unchanged while Alt
    // is held. excluded (the flag being placed or dragged) is no target.
    std::int64_t SnapTime(std::int64_t time, const doc::Flag* excluded) const;
    // The nearest change of a Boolean signal's state around time, looking in
    // the given directions; a tie goes forward, a gap ends a direction. time
    // becomes the change; false when there is none within maxDistance or the
    // deadline (a GetTickCount64 value) passed at a block border.
    bool FindStateChange(doc::Signal* signal, std::int64_t& time, std::int64_t maxDistance, int directions,
                         ULONGLONG deadline) const;

    GraphContext* context;  // not owned
};

}  // namespace vis::graph
