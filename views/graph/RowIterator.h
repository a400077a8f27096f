// The graph shows the document's visible signals as rows, in display order;
// consecutive signals can be stacked into one row (every member but the last
// carries the "Background" flag) and are drawn over each other, their header
// cards overlapping like a staircase. Every panel that draws per row walks
// the rows with RowIterator and takes its rectangles from it, so that all
// panels agree on where the rows are. Used on the user-interface thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/renderer/RendererTypes.h"
#include "views/graph/GraphMetrics.h"
#include "views/graph/RowSignal.h"

namespace vis::graph {

using common::renderer::RectI;

// Where the rows of one panel lie: built per paint or hit test.
template <RowSignal Signal>
struct RowLayout {
    RowLayout(const RectI& rect, const GraphMetrics& metrics, const CellStyles& styles, int scroll = 0,
              bool focused = false, const Signal* current = nullptr)
        : rect(rect), metrics(&metrics), styles(&styles), scroll(scroll), focused(focused), current(current) {}

    RectI rect;                   // the panel that iterates
    const GraphMetrics* metrics;  // the graph's; not owned
    const CellStyles* styles;     // the rows' colours; not owned
    int scroll;                 // the vertical scroll position in pixels
    bool focused;               // the graph window has the keyboard focus
    const Signal* current;      // the document's current signal, or null
};

template <RowSignal Signal>
class RowIterator {
public:
    using SignalList = std::vector<Signal*>;

    // The iterator at the first visible signal at or after position (the end
    // iterator when there is none).
    RowIterator(const SignalList& signals, const RowLayout<Signal>& layout, std::size_t position)
        : m_signals(&signals), m_layout(&layout) {
        m_position = NextVisible(position);
        m_index = static_cast<int>(m_position);
        const Stack stack = ScanStack(m_position);
        TakeStack(stack);
        m_y = -layout.scroll;
    }

    Signal* Current() const { return (*m_signals)[m_index]; }
    Signal* operator*() const { return Current(); }

    RowIterator& operator++() {
        const bool endsRow = m_remaining == 0;
        if (endsRow)
            m_y += RowHeight();
        const std::size_t next = NextVisible(m_position + 1);
        if (next >= m_signals->size()) {
            m_position = m_signals->size();  // the end iterator; the index stays
            return *this;
        }
        m_position = next;
        if (endsRow)
            m_y += m_layout->metrics->rowMargin;
        if (m_remaining > 0) {
            --m_remaining;  // the next member of the same stack
        } else if ((*m_signals)[next]->IsBackground()) {
            TakeStack(ScanStack(next));
        } else {
            m_remaining = 0;
            m_count = 1;
            m_firstIndex = m_lastIndex = static_cast<int>(next);
            m_last = (*m_signals)[next];
        }
        m_index = static_cast<int>(next);
        return *this;
    }
    RowIterator operator++(int) {
        RowIterator old = *this;
        ++*this;
        return old;
    }
    friend bool operator==(const RowIterator& a, const RowIterator& b) { return a.m_position == b.m_position; }

    // How many members of the current stack follow the current signal (0 for
    // the last member and a single row), and how many visible members it has.
    int GetRemaining() const { return m_remaining; }
    int GetCount() const { return m_count; }
    int GetFirstIndex() const { return m_firstIndex; }
    int GetLastIndex() const { return m_lastIndex; }
    int GetIndex() const { return m_index; }
    // The top of the current row relative to the panel's top.
    int GetY() const { return m_y; }

    // The whole row the current signal belongs to.
    RectI GetRowRect() const {
        const RectI& rect = m_layout->rect;
        const int top = rect.top + m_y;
        return RectI{rect.left, top, rect.right, top + RowHeight()};
    }
    // The current signal's strip of its row: a stack member above the last is
    // one stack line high, the last takes the rest.
    RectI GetSignalRect() const {
        if (!IsStack())
            return GetRowRect();
        const RectI& rect = m_layout->rect;
        const int top = CardTop();
        const int height = m_remaining == 0 ? LastCardHeight() : m_layout->metrics->stackLineHeight;
        return RectI{rect.left, top, rect.right, top + height};
    }
    // The current signal's header card: in a stack all cards are as high as
    // the last one and overlap, the first one furthest right.
    RectI GetHeaderRect() const {
        if (!IsStack())
            return GetRowRect();
        const RectI& rect = m_layout->rect;
        const int indent = StackIndent();
        const int top = CardTop();
        return RectI{rect.left + m_remaining * indent, top, rect.right - (m_count - m_remaining - 1) * indent,
                     top + LastCardHeight()};
    }
    // The gap below the row, given by its last member only (empty otherwise).
    RectI GetGapRect() const {
        if (m_remaining != 0)
            return RectI{};
        const RectI row = GetRowRect();
        const int right = IsStack() ? m_layout->rect.right - (m_count - 1) * StackIndent() : m_layout->rect.right;
        return RectI{row.left, row.bottom, right, row.bottom + m_layout->metrics->rowMargin};
    }

    // The colour set of the current row.
    const CellStyle& GetRowColors() const
        requires RowStateSignal<Signal>
    {
        const Signal* signal = Current();
        CellStyleIndex style = kRowStyle;
        if (signal->IsSelected())
            style = m_layout->focused ? kSelectedFocusedStyle : kSelectedUnfocusedStyle;
        else if (signal->IsBackground())
            style = kStackBackgroundStyle;
        return (*m_layout->styles)[style];
    }

    // State bits of the current row over state, whose bits 5 to 7 stay.
    static constexpr std::uint8_t kCurrentFocused = 0x01;  // the focused graph's current signal
    static constexpr std::uint8_t kBackground = 0x02;
    static constexpr std::uint8_t kLinked = 0x04;  // the data come from another file
    static constexpr std::uint8_t kNegativeOffset = 0x08;
    static constexpr std::uint8_t kPositiveOffset = 0x10;
    std::uint8_t GetRowState(std::uint8_t state) const
        requires RowStateSignal<Signal>
    {
        const Signal* signal = Current();
        std::uint8_t bits = 0;
        if (m_layout->focused && signal == m_layout->current)
            bits |= kCurrentFocused;
        if (signal->IsBackground())
            bits |= kBackground;
        if (signal->IsLinked())
            bits |= kLinked;
        if (signal->GetTimeOffset() < 0)
            bits |= kNegativeOffset;
        if (signal->GetTimeOffset() > 0)
            bits |= kPositiveOffset;
        return static_cast<std::uint8_t>((state & 0xE0) | bits);
    }

private:
    // Implementation details follow.
    struct Stack {
        int remaining = 0;
        int count = 0;
        int firstIndex = 0;
        int lastIndex = 0;
        Signal* last = nullptr;
    };

    std::size_t NextVisible(std::size_t from) const {
        while (from < m_signals->size() && !(*m_signals)[from]->IsVisible())
            ++from;
        return from;
    }

    // The stack around the visible signal at position: the flagged visible
    // signals before it, and it with the flagged ones after it up to the
    // first without the flag. A row also ends at the last visible signal
    // whatever its flag: a flag left there has no member after it.
    Stack ScanStack(std::size_t position) const {
        Stack stack;
        stack.firstIndex = stack.lastIndex = static_cast<int>(position);
        const SignalList& signals = *m_signals;
        if (position >= signals.size())
            return stack;
        for (std::size_t i = position; i-- > 0;) {
            if (!signals[i]->IsVisible())
                continue;
            if (!signals[i]->IsBackground())
                break;
            ++stack.count;
            stack.firstIndex = static_cast<int>(i);
        }
        for (std::size_t i = position; i < signals.size(); i = NextVisible(i + 1)) {
            ++stack.count;
            if (signals[i]->IsBackground() && NextVisible(i + 1) < signals.size()) {
                ++stack.remaining;
                continue;
            }
            stack.last = signals[i];
            stack.lastIndex = static_cast<int>(i);
            break;
        }
        return stack;
    }

    void TakeStack(const Stack& stack) {
        m_remaining = stack.remaining;
        m_count = stack.count;
        m_firstIndex = stack.firstIndex;
        m_lastIndex = stack.lastIndex;
        m_last = stack.last;
    }

    bool IsStack() const { return m_count > 1; }
    int LastCardHeight() const { return std::max(m_last->GetHeight(), m_layout->metrics->rowMinHeight); }
    // A single signal's own height; a stack's last card plus a line per further member.
    int RowHeight() const {
        if (!IsStack())
            return m_last->GetHeight();
        return LastCardHeight() + (m_count - 1) * m_layout->metrics->stackLineHeight;
    }
    // The top of the current member's strip and card.
    int CardTop() const {
        return m_layout->rect.top + m_y + (m_count - m_remaining - 1) * m_layout->metrics->stackLineHeight;
    }
    int StackIndent() const {
        const RectI& rect = m_layout->rect;
        return std::min(((rect.right - rect.left) / 2) / m_count, m_layout->metrics->stackIndent);
    }

    const SignalList* m_signals;  // not owned
    int m_index = 0;
    int m_remaining = 0;
    int m_count = 0;
    int m_firstIndex = 0;
    int m_lastIndex = 0;
    Signal* m_last = nullptr;  // the stack's last member, whose height counts
    int m_y = 0;
    const RowLayout<Signal>* m_layout;  // not owned
    std::size_t m_position = 0;
};

// The rows of a signal list as a range.
template <RowSignal Signal>
struct RowRange {
    const RowLayout<Signal>* layout;
    const std::vector<Signal*>* signals;

    RowIterator<Signal> begin() const { return RowIterator<Signal>(*signals, *layout, 0); }
    RowIterator<Signal> end() const { return RowIterator<Signal>(*signals, *layout, signals->size()); }
};

}  // namespace vis::graph
