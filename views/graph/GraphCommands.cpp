/*
 * Turns the graph window's commands into changes of the time scroll bar and of the document's
 * signal list. Zooming hands a time range or a scale to the scroll bar. A stack is a shared stack
 * index together with neighboring places in the signal list, so the stack commands renumber the
 * stacks, change both, have the background flags updated, and then notify first the panels and
 * then the boxes. The counts behind the availability checks change nothing. Aligned stacking sets
 * a common value range before it runs plain stacking, and height fitting works on temporary layout
 * entities built from the visible signals.
 */
#include "views/graph/GraphCommands.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "controls/CBooleanProperty.h"
#include "controls/CFloatProperty.h"
#include "document/CGuiSignal.h"
#include "document/Document.h"
#include "document/Flag.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/SignalRows.h"
#include "views/layout/Layout.h"

namespace vis::graph {

namespace {

// View hints of the stack and range changes.
constexpr LPARAM kSignalDisplayHint = 3;  // one signal's display
constexpr LPARAM kRowsHint = 5;           // rows and their heights

bool IsVisibleSelected(const doc::Signal* signal) { return signal->IsVisible() && signal->IsSelected(); }

// Null marks a signal without a value range, so callers test the result before they use it.
CFloatProperty* MinProperty(doc::Signal* signal) { return signal->GetGuiSignal()->GetMinProperty(); }
CFloatProperty* MaxProperty(doc::Signal* signal) { return signal->GetGuiSignal()->GetMaxProperty(); }

int CurveWidth(const GraphContext& context) { return context.graph->GetRect().Width(); }

}  // namespace

void GraphCommands::ZoomToRange(std::int64_t start, std::int64_t end, std::optional<double> minimumScale) {
    // The time scroll bar shows the range over the curve panel's width less
    // one, in the whole-document mode.
    context->horzScrollBar->SetVisibleRange(start, end, minimumScale.value_or(0.0));
}

void GraphCommands::ZoomToAllSignalData() {
    const auto [start, end] = context->document->GetVisibleTimeRange();
    ZoomToRange(start, end);
}

void GraphCommands::ZoomToWholeDocument() {
    ZoomToRange(context->document->GetStartTime(), context->document->GetEndTime());
}

void GraphCommands::ZoomToCursors() {
    const doc::FlagList& flags = context->document->GetFlagList();
    const doc::Flag* r = flags.GetCursor(doc::Cursor::Red);
    const doc::Flag* b = flags.GetCursor(doc::Cursor::Blue);
    if (r == nullptr || b == nullptr)
        return;
    std::int64_t lo = std::min(r->GetTime(), b->GetTime());
    const std::int64_t hi = std::max(r->GetTime(), b->GetTime());
    // Integer division: cursors less than 30 units apart get no margin. For cursors at 1000 and
    // 4000 the margin is 100, and the range shown is 900 to 4100.
    const std::int64_t margin = (hi - lo) / 30;
    lo -= margin;
    // lo already includes its margin here, so the span covers both: 4000 + 100 - 900 = 3200.
    const std::int64_t span = hi + margin - lo;
    const int width = CurveWidth(*context);
    // Cursors at one time leave no span to show.
    if (span <= 0 || width <= 0)
        return;
    HorzScrollBarPanel& bar = *context->horzScrollBar;
    // The casts keep the fraction: 800 pixels over a span of 3200 give a scale of 0.25, where
    // integer division would give 0.
    bar.SetScale(static_cast<double>(width) / static_cast<double>(span));
    bar.SetPositionFollowing(lo);
}

StackCounts GraphCommands::CountStackableSignals() const {
    StackCounts counts;
    const doc::Signal* previous = nullptr;
    for (doc::Signal* signal : context->document->GetSignals()) {
        if (!signal->IsVideo() && IsVisibleSelected(signal)) {
            ++counts.selected;
            // The last member of a stack is not a background signal itself and is recognized by
            // the one before it. In a stack of A, B and C, the first two count through their own
            // flag and C through B's.
            if (signal->IsBackground() || (previous != nullptr && previous->IsBackground()))
                ++counts.selectedStacked;
            else
                ++counts.selectedFree;
            if (MinProperty(signal) != nullptr)
                ++counts.valueRange;
        }
        // Set for signals that are not counted as well, since the test above is about the direct
        // neighbor in the list.
        previous = signal;
        // Stops once every availability check is decided. The counts are therefore lower bounds,
        // good for tests such as "at least 2" or "more than 0" but not as totals.
        if (counts.selected >= 2 && counts.selectedFree > 0 && counts.selectedStacked > 0 && counts.valueRange > 0)
            break;
    }
    return counts;
}

bool GraphCommands::CanRemoveFromStack() const { return CountStackableSignals().selectedStacked > 0; }

bool GraphCommands::CanArrangeInStack() const {
    const StackCounts counts = CountStackableSignals();
    return counts.selected >= 2 && counts.selectedFree > 0;
}

bool GraphCommands::CanArrangeInStackAligned() const {
    const StackCounts counts = CountStackableSignals();
    // Unlike plain stacking, this is also offered when all selected signals are stacked already,
    // because their value ranges can still be aligned.
    return counts.selected >= 2 && (counts.selectedFree > 0 || counts.valueRange > 0);
}

bool GraphCommands::AreCursorsSet() const {
    const doc::FlagList& flags = context->document->GetFlagList();
    const doc::Flag* r = flags.GetCursor(doc::Cursor::Red);
    const doc::Flag* b = flags.GetCursor(doc::Cursor::Blue);
    // Cursors at one time count as not set, as there is no span between them.
    return r != nullptr && b != nullptr && r->GetTime() != b->GetTime();
}

bool GraphCommands::HasVisibleSignals() const {
    const std::vector<doc::Signal*>& signals = context->document->GetSignals();
    return std::any_of(signals.begin(), signals.end(), [](const doc::Signal* s) { return s->IsVisible(); });
}

void GraphCommands::ArrangeInStack() {
    doc::Document& document = *context->document;
    doc::Signal* current = document.GetCurrentSignal();
    // Has to come before the moves: the second part of the result is the index the new stack gets.
    const int stack = document.RenumberStacks().second;

    std::vector<doc::Signal*>& signals = document.GetSignals();
    std::vector<doc::Signal*> moved;
    std::size_t position = 0;
    for (std::size_t i = 0; i < signals.size();) {
        doc::Signal* signal = signals[i];
        if (signal->IsNumericType() && IsVisibleSelected(signal)) {
            moved.push_back(signal);
            // i stays as it is, because the next signal has moved into this slot.
            signals.erase(signals.begin() + static_cast<std::ptrdiff_t>(i));
            // An index into the shortened list. With A, b, C, d and A and C selected, A leaves
            // from 0 and C then from 1, so the insertion at 1 gives b, A, C, d. With nothing
            // selected it stays 0 and the insertion is empty.
            position = i;
        } else {
            ++i;
        }
    }
    // The new stack takes the place of the last selected signal.
    for (doc::Signal* signal : moved)
        signal->SetStackIndex(stack);
    signals.insert(signals.begin() + static_cast<std::ptrdiff_t>(position), moved.begin(), moved.end());

    document.UpdateBackgroundFlags(current);
    context->NotifyPanels(this, kRowsHint, nullptr);
    context->TellBoxesSignalsMoved(this);
}

void GraphCommands::RemoveFromStack() {
    doc::Document& document = *context->document;
    doc::Signal* current = document.GetCurrentSignal();
    document.RenumberStacks();

    std::vector<doc::Signal*>& signals = document.GetSignals();
    // Going backwards keeps the unvisited signals in place, since each one is put back at i or
    // below it and is not met again.
    for (std::size_t i = signals.size(); i-- > 0;) {
        doc::Signal* signal = signals[i];
        const std::int32_t stack = signal->GetStackIndex();
        if (!IsVisibleSelected(signal) || stack == -1)
            continue;
        signals.erase(signals.begin() + static_cast<std::ptrdiff_t>(i));
        // Right below the last remaining member of its stack.
        std::size_t j = i;
        while (j < signals.size() && signals[j]->GetStackIndex() == stack)
            ++j;
        // The cleared index also ends the search for signals handled later, which keeps their
        // order. With X, Y, Z stacked and X and Y selected, Y leaves first (X, Z, Y), then X stops
        // before Y (Z, X, Y).
        signal->SetStackIndex(-1);
        signals.insert(signals.begin() + static_cast<std::ptrdiff_t>(j), signal);
    }

    document.UpdateBackgroundFlags(current);
    context->NotifyPanels(this, kRowsHint, nullptr);
    context->TellBoxesSignalsMoved(this);
}

void GraphCommands::ArrangeInStackAligned() {
    std::vector<doc::Signal*> ranged;
    // The limits start inverted, so the first signal sets both. Without a ranged signal they stay
    // inverted and the block below is skipped, as it is when all ranges are one and the same
    // value. Ranges of 0 to 10 and -5 to 8 give -5 to 10.
    double lo = std::numeric_limits<double>::max();
    double hi = std::numeric_limits<double>::lowest();
    for (doc::Signal* signal : context->document->GetSignals()) {
        if (!IsVisibleSelected(signal) || MinProperty(signal) == nullptr || MaxProperty(signal) == nullptr)
            continue;
        ranged.push_back(signal);
        lo = std::min(lo, MinProperty(signal)->GetValue());
        hi = std::max(hi, MaxProperty(signal)->GetValue());
    }
    if (lo < hi) {
        for (doc::Signal* signal : ranged) {
            CGuiSignal* gui = signal->GetGuiSignal();
            gui->GetMinProperty()->SetValue(lo);
            gui->GetMaxProperty()->SetValue(hi);
            // Not every signal has this property, so it is checked apart from the range; the
            // commit follows when all values are set.
            if (CBooleanProperty* autoScale = gui->GetAutoScaleProperty())
                autoScale->SetValue(false);
            gui->CommitProperties();
        }
    }
    context->RefreshToolBoxes(this, kSignalDisplayHint, nullptr);
    ArrangeInStack();
}

void GraphCommands::OptimizeSignalHeights() {
    std::vector<doc::Signal*>& signals = context->document->GetSignals();
    const GraphMetrics& metrics = context->metrics;
    std::vector<std::unique_ptr<layout::LayoutEntity>> entities;
    for (int i = 0; i < static_cast<int>(signals.size()); ++i) {
        doc::Signal* signal = signals[static_cast<std::size_t>(i)];
        if (!signal->IsVisible())
            continue;
        if (signal->IsBackground())
            entities.push_back(
                std::make_unique<vis::SignalStackEntity>(signals, i, metrics.rowMinHeight, metrics.stackLineHeight));
        else
            entities.push_back(std::make_unique<vis::SignalEntity>(signal));
    }
    const int count = static_cast<int>(entities.size());
    // Takes off a margin above the first row, one below the last and one between each two. A
    // height of 600 with margins of 4 and three rows leaves 584; the maximum keeps the number of
    // gaps from becoming -1 without rows.
    const int available =
        context->graph->GetRect().Height() - 2 * metrics.rowMargin - metrics.rowMargin * std::max(count - 1, 0);
    // Borrowed pointers: the entities must stay alive until the distribution is done, and are
    // released after it.
    std::vector<layout::LayoutEntity*> plain;
    int sum = 0;
    for (const auto& entity : entities) {
        plain.push_back(entity.get());
        sum += entity->GetSize(layout::kVertical);
    }
    DistributeHeights(plain, layout::kHorizontal, available - sum, -1);
    entities.clear();
    context->NotifyPanels(this, kRowsHint, nullptr);
}

int DistributeHeights(std::span<layout::LayoutEntity* const> entities, int dim, int delta, std::int64_t priority) {
    return layout::DistributeSizes(entities, dim, delta, priority);
}

}  // namespace vis::graph
