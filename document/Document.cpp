/*
 * Answers questions about the signals by walking the list in display order, and changes their
 * selection and stacking. Stacking exists in two forms: RenumberStacks derives the stack indices
 * from the "Background" flags, and UpdateBackgroundFlags derives the flags from the indices, so a
 * change to one form needs the matching call. The current and anchor index are plain positions
 * that go stale when signals are hidden or the list shrinks, so they are repaired when read.
 */
#include "document/Document.h"

#include "document/CGuiSignal.h"
#include "foundation/gui/HighPrecisionTimer.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"

namespace doc {
namespace {

constexpr std::int64_t kNoVisibleStart = DM::kMaxTime;

// The attribute's value of one signal; false for an unknown attribute or a
// signal that has left its source.
bool AttributeOf(Signal* signal, int attribute, std::int64_t& value) {
    CGuiSignal* gui = signal->GetGuiSignal();
    switch (attribute) {
    case Document::kAttributeTypeId:
        // Taken as 32 unsigned bits, so an id is never negative and cannot be mistaken for the -1
        // that GetCommonAttribute returns for "none".
        value = static_cast<std::uint32_t>(gui->GetTypeId());
        return true;
    case Document::kAttributeSourceIndex:
        if (!gui->GetSource())
            return false;
        value = gui->GetSourceIndex();
        return true;
    case Document::kAttributeSourceTypeIndex:
        if (!gui->GetSource())
            return false;
        value = gui->GetSourceTypeIndex();
        return true;
    case Document::kAttributeTimeOffset:
        value = gui->GetTimeOffset();
        return true;
    default:
        return false;
    }
}

}  // namespace

// m_endTime copies m_startTime, which works because m_startTime is declared first; swapping the
// two declarations would read an uninitialised value.
Document::Document() : m_startTime(GetCurrentTimeNs()), m_endTime(m_startTime) {}

// The members go in reverse order: the vector, the flag list, then the trace
// handle, which closes the trace.
Document::~Document() = default;

std::int32_t Document::Repaired(std::int32_t index) const {
    // Both tests let a negative index through unchanged, so callers must test for < 0 and not only
    // for -1.
    if (index >= static_cast<std::int64_t>(m_signals.size()))
        return -1;
    if (index >= 0 && !m_signals[static_cast<std::size_t>(index)]->IsVisible())
        return -1;
    return index;
}

Signal* Document::GetCurrentSignal() {
    const int index = GetCurrentIndex();
    return index < 0 ? nullptr : m_signals[static_cast<std::size_t>(index)];
}

int Document::GetCurrentIndex() {
    // The repaired value is stored, so a current signal that was hidden when asked for does not
    // become current again once it is shown.
    m_currentIndex = Repaired(m_currentIndex);
    return m_currentIndex;
}

int Document::GetAnchorIndex() {
    m_anchorIndex = Repaired(m_anchorIndex);
    return m_anchorIndex;
}

int Document::FindVisibleIndex(int from, int step) const {
    const auto count = static_cast<std::int64_t>(m_signals.size());
    // Counted in 64 bits so that from + step cannot overflow. from may lie just outside the list:
    // -1 with step +1 starts at the first signal, the list's size with step -1 at the last.
    for (std::int64_t i = static_cast<std::int64_t>(from) + step; i >= 0 && i < count; i += step) {
        if (m_signals[static_cast<std::size_t>(i)]->IsVisible())
            return static_cast<int>(i);
        // A step of 0 would otherwise test the same invisible signal forever.
        if (step == 0)
            break;
    }
    return -1;
}

std::pair<std::int64_t, std::int64_t> Document::GetVisibleTimeRange() const {
    std::pair<std::int64_t, std::int64_t> range{kNoVisibleStart, 0};
    for (Signal* signal : m_signals) {
        if (!signal->IsVisible())
            continue;
        range.first = std::min(range.first, signal->GetStartTime());
        range.second = std::max(range.second, signal->GetEndTime());
    }
    return range;
}

std::set<Signal*> Document::GetSelectedSignals() const {
    std::set<Signal*> selected;
    for (Signal* signal : m_signals) {
        if (signal->IsSelected())
            selected.insert(signal);
    }
    return selected;
}

std::int64_t Document::GetCommonAttribute(const std::set<Signal*>& signals, int attribute) {
    std::int64_t common = -1;
    bool first = true;
    for (Signal* signal : signals) {
        std::int64_t value = 0;
        if (!AttributeOf(signal, attribute, value))
            return -1;
        if (first)
            common = value;
        else if (value != common)
            return -1;
        first = false;
    }
    return common;
}

bool Document::Select(int kind, std::int64_t value) {
    bool changed = false;
    int firstVisible = -1;
    for (std::size_t i = 0; i < m_signals.size(); ++i) {
        Signal* signal = m_signals[i];
        bool selected = false;
        // Signals that fail this test keep selected false and are deselected below, which is how
        // the two "none" kinds clear everything.
        if (signal->IsVisible() && kind > kSelectNone) {
            if (firstVisible < 0)
                firstVisible = static_cast<int>(i);
            if (kind >= kAttributeTypeId && kind <= kAttributeTimeOffset) {
                std::int64_t attribute = 0;
                selected = value == kAnyValue || (AttributeOf(signal, kind, attribute) && attribute == value);
            } else if (kind == kSelectInvert) {
                selected = !signal->IsSelected();
            } else {
                selected = true;
            }
        }
        // SetSelected stands before the ||, since the other way round the first change would keep
        // the remaining signals from being set.
        changed = signal->SetSelected(selected) || changed;
    }
    if (kind == kSelectNoneAndNoCurrent) {
        m_currentIndex = -1;
        m_anchorIndex = -1;
    } else if (kind >= 0 && value == kAnyValue) {
        // Becomes -1 when no signal is visible. The anchor stays as it was, and kSelectAll and
        // kSelectInvert leave both indices alone.
        m_currentIndex = firstVisible;
    }
    return changed;
}

std::pair<std::vector<Signal*>, int> Document::RenumberStacks() {
    std::pair<std::vector<Signal*>, int> result{{}, 0};
    int& stacks = result.second;
    Signal* previous = nullptr;
    for (Signal* signal : m_signals) {
        const bool background = signal->IsBackground();
        const bool inStack = background || (previous && previous->IsBackground());
        // A stack's last member has no "Background" flag itself and is recognised by its
        // predecessor's. Flags on, on, off, off, on, off give the indices 0, 0, 0, -1, 1, 1 and a
        // count of 2. Invisible signals take part too.
        signal->SetStackIndex(inStack ? stacks : -1);
        if (inStack && !background)
            ++stacks;
        if (signal->IsSelected())
            result.first.push_back(signal);
        previous = signal;
    }
    return result;
}

void Document::UpdateBackgroundFlags(Signal* signal) {
    Signal* previous = nullptr;
    for (Signal* s : m_signals) {
        if (!s->IsVisible())
            continue;
        if (previous) {
            const std::int32_t stack = s->GetStackIndex();
            // A signal's flag depends on the next visible one, so it is set one step late and the
            // last is cleared after the loop. Indices 0, 0, -1, 1, 1 give on, off, off, on, off.
            // Invisible signals keep their flag.
            previous->SetBackground(stack != -1 && stack == previous->GetStackIndex());
        }
        previous = s;
    }
    if (previous)
        previous->SetBackground(false);
    m_currentIndex = -1;
    m_anchorIndex = -1;
    for (std::size_t i = 0; i < m_signals.size(); ++i) {
        if (m_signals[i] == signal) {
            m_currentIndex = static_cast<std::int32_t>(i);
            m_anchorIndex = m_currentIndex;
            break;
        }
    }
}

}  // namespace doc
