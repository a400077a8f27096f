// Time snapping for placed and dragged flags and cursors, and the state-change
// search of binary measurements.
#include "views/graph/TimeAligner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>

#include "document/CGuiSignal.h"
#include "document/Document.h"
#include "document/Flag.h"
#include "document/Signal.h"
#include "foundation/TraceTime.h"
#include "platform/win32/systemtime.h"
#include "services/app/ViewValues.h"
#include "views/graph/GraphContext.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/layout/Panel.h"

namespace vis::graph {

namespace {

// The nearest candidate so far; the first of equal distances stays.
struct Nearest {
    std::int64_t best = TimeAligner::kUnlimitedDistance;
    std::optional<std::int64_t> time;

    // Takes t when it is nearer than the best so far.
    void Offer(std::int64_t t, std::int64_t distance) {
        if (distance < best) {
            best = distance;
            time = t;
        }
    }
};

// |a - b| within the 64 bits (times are far from the range's ends, but a
// flag dragged to a document's edge must not overflow).
std::int64_t Distance(std::int64_t a, std::int64_t b) {
    std::int64_t d = 0;
    if (__builtin_sub_overflow(a, b, &d) || d == std::numeric_limits<std::int64_t>::min())
        return std::numeric_limits<std::int64_t>::max();
    return d < 0 ? -d : d;
}

// The nearest value change of each selected signal within the tolerance.
void SnapToSignalFeatures(doc::Document& document, std::int64_t a, std::int64_t tolerance, ULONGLONG deadline,
                          Nearest& nearest) {
    for (doc::Signal* signal : document.GetSignals()) {
        if (!signal->IsSelected())
            continue;
        std::int64_t t = a;
        if (!signal->GetGuiSignal()->FindNextValueChange(t, tolerance, deadline))
            continue;
        const std::int64_t d = Distance(t, a);
        if (d <= tolerance)
            nearest.Offer(t, d);
    }
}

// The nearest visible point flag or time measurement on either side within
// the tolerance, then the nearer end of every visible shading.
void SnapToFlags(const doc::FlagList& flags, std::int64_t a, std::int64_t tolerance, const doc::Flag* excluded,
                 Nearest& nearest) {
    const auto first = flags.LowerBound(a);
    const auto offerMark = [&](const doc::Flag* flag, std::int64_t d) {
        if (d > tolerance)
            return false;  // every further flag lies farther away
        nearest.Offer(flag->GetTime(), d);
        return true;
    };
    for (auto it = std::make_reverse_iterator(first); it != flags.rend(); ++it) {
        if (*it != excluded && (*it)->IsVisibleMark() && !offerMark(*it, Distance(a, (*it)->GetTime())))
            break;
    }
    for (auto it = first; it != flags.end(); ++it) {
        if (*it != excluded && (*it)->IsVisibleMark() && !offerMark(*it, Distance((*it)->GetTime(), a)))
            break;
    }
    for (const doc::Flag* flag : flags) {
        if (flag == excluded || !flag->IsVisible() || flag->GetKind() != doc::FlagKind::Shading)
            continue;
        const std::int64_t start = flag->GetTime();
        const std::int64_t end = start + flag->GetDiff();
        const std::int64_t t = Distance(a, start) < Distance(a, end) ? start : end;
        const std::int64_t d = Distance(a, t);
        if (d <= tolerance)
            nearest.Offer(t, d);
    }
}

// The nearer neighbouring sample time of each selected signal, at any distance.
void SnapToSamples(doc::Document& document, std::int64_t a, Nearest& nearest) {
    for (doc::Signal* signal : document.GetSignals()) {
        if (!signal->IsSelected())
            continue;
        std::int64_t start = a;
        std::int64_t end = 0;
        const void* data = nullptr;
        const std::int64_t* times = nullptr;
        std::int64_t firstIndex = 0;
        doc::SignalDataLock lock(signal, start, end, data, times, firstIndex);
        const std::uint32_t count = lock.GetCount();
        if (count == 0 || a < DM::StampTime(times[0]) || a >= DM::StampTime(times[count]))
            continue;
        // The pair t1 <= a < t2 of consecutive stamps.
        const auto stamp = [&](std::uint32_t i) { return DM::StampTime(times[i]); };
        std::uint32_t lo = 0;
        std::uint32_t hi = count;
        while (hi - lo > 1) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            (a < stamp(mid) ? hi : lo) = mid;
        }
        const std::int64_t t1 = stamp(lo);
        const std::int64_t t2 = stamp(hi);
        const std::int64_t t = a - t1 < t2 - a ? t1 : t2;
        nearest.Offer(t, Distance(a, t));
    }
}

}  // namespace

ULONGLONG TimeAligner::Deadline() { return GetTickCount64() + kSearchMilliseconds; }

std::int64_t TimeAligner::SnapTime(std::int64_t a, const doc::Flag* excluded) const {
    if ((context->GetModifierKeys() & layout::kAltKey) != 0 || context->document == nullptr)
        return a;
    doc::Document& document = *context->document;
    const ViewValues& switches = ViewValues::Instance();
    const double scale = context->horzScrollBar->GetScale();
    const auto tolerance = static_cast<std::int64_t>(context->metrics.snapTolerance / scale + 0.5);
    const ULONGLONG deadline = Deadline();
    Nearest nearest;
    if (switches.alignAtFeatures)
        SnapToSignalFeatures(document, a, tolerance, deadline, nearest);
    if (switches.alignAtFlags && !document.GetFlagList().empty())
        SnapToFlags(document.GetFlagList(), a, tolerance, excluded, nearest);
    if (nearest.time)
        return *nearest.time;
    if (!switches.alignAtSamples)
        return a;
    SnapToSamples(document, a, nearest);
    return nearest.time.value_or(a);
}

// A Boolean signal's raw bytes are its states: the edge search of the signal
// answers with the same rules (gaps end a direction, a tie goes forward).
bool TimeAligner::FindStateChange(doc::Signal* signal, std::int64_t& time, std::int64_t maxDistance,
                                  int directions, ULONGLONG deadline) const {
    if (signal == nullptr || !signal->IsBoolType())
        return false;
    return signal->GetGuiSignal()->FindNextEdge(time, maxDistance, directions, deadline);
}

}  // namespace vis::graph
