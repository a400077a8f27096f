// The row heights as layout entities, so that the graph can fit its rows to
// the room it has: SignalEntity is a single signal's row, SignalStackEntity a
// stack whose last member's height is the stack's variable part. The
// dimension and priority arguments do not matter here: rows only have heights.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "views/graph/RowSignal.h"
#include "views/layout/LayoutEntity.h"

namespace vis::graph {

template <ResizableRowSignal Signal>
class SignalEntity : public layout::LayoutEntity {
public:
    explicit SignalEntity(Signal* signal) : m_signal(signal) {}

    int GetSize(int) const override { return m_signal->GetHeight(); }
    void SetSize(int value, int) override { m_signal->SetHeight(value); }
    int GetMinSize(int, std::int64_t) const override { return m_signal->GetMinHeight(); }
    int GetMaxSize(int, std::int64_t) const override { return m_signal->GetMaxHeight(); }

private:
    Signal* m_signal;  // not owned
};

template <ResizableRowSignal Signal>
class SignalStackEntity : public layout::LayoutEntity {
public:
    // Takes the visible signals from index on up to and including the first
    // without the "Background" flag, or the last visible one whatever its
    // flag; index is left at that last member (the caller steps past it).
    SignalStackEntity(const std::vector<Signal*>& signals, int& index, int minHeight, int step)
        : m_minHeight(minHeight), m_step(step) {
        const int size = static_cast<int>(signals.size());
        for (int i = std::max(index, 0); i < size; ++i) {
            if (!signals[i]->IsVisible())
                continue;
            m_signals.push_back(signals[i]);
            index = i;
            if (!signals[i]->IsBackground() || !HasVisibleAfter(signals, i))
                break;
        }
    }

    // max(minimum, height of the last) + a step per further member.
    int GetSize(int) const override {
        return Empty() ? 0 : std::max(m_minHeight, Last()->GetHeight()) + Steps();
    }
    // The last member gets what the further members leave; its own setter
    // clamps a height below its minimum.
    void SetSize(int value, int) override {
        if (!Empty())
            Last()->SetHeight(value - Steps());
    }
    int GetMinSize(int, std::int64_t) const override {
        return Empty() ? 0 : std::max(m_minHeight, Last()->GetMinHeight()) + Steps();
    }
    int GetMaxSize(int, std::int64_t) const override { return Empty() ? 0 : Last()->GetMaxHeight() + Steps(); }

    const std::vector<Signal*>& GetSignals() const { return m_signals; }

private:
    // Implementation details follow.
    static bool HasVisibleAfter(const std::vector<Signal*>& signals, int i) {
        return std::any_of(signals.begin() + i + 1, signals.end(), [](const Signal* s) { return s->IsVisible(); });
    }
    bool Empty() const { return m_signals.empty(); }
    Signal* Last() const { return m_signals.back(); }
    int Steps() const { return (static_cast<int>(m_signals.size()) - 1) * m_step; }

    std::vector<Signal*> m_signals;  // not owned
    int m_minHeight;
    int m_step;
};

}  // namespace vis::graph
