// The text strip of the character and string data types: one box per run of
// equal texts, each showing its text, and a small black flag under the box
// edge at every sample (at most one per pixel column). A run is drawn when it
// closes; the run still open at a block's end is drawn up to that end and
// stays open, so the next block continues it and draws it again from its
// start.
//
// Where a pixel column holds many samples, only what shows is drawn, to the
// same picture as sample by sample: a box is opaque (outline and fill, its
// text clipped to its inside) and a later box with the same left edge reaches
// at least as far right, so of the runs that begin in one column only the
// last is drawn, by the box drawn when it closes. A column without a gap
// therefore costs its flag, the box of the run it closes and a search for
// its first and last change of text; texts are made only where the stored
// bytes of neighbouring samples differ.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>

#include "datatypes/FirstWhere.h"
#include "datatypes/TextChangeSummary.h"
#include "foundation/TraceTime.h"
#include "foundation/renderer/Renderer.h"
#include "platform/mfc/afx.h"

namespace string_row {

// What the boxes' drawing needs of the renderer, found once per row.
struct Frame {
    common::renderer::Font* font = nullptr;
    int fontHeight = 0;
    int boxBottom = 0;
    // The advance of the narrowest printable ASCII character, pixels.
    float narrowestAscii = 0.0f;
};

}  // namespace string_row

struct CStringDrawingState {
    // The x of a time t is (t - startTime) * scale + xOrigin.
    double xOrigin = 0.0;
    std::int64_t startTime = 0;
    double scale = 0.0;
    common::renderer::RectI area;
    bool inGap = true;  // no run is open
    double runStartX = std::numeric_limits<double>::quiet_NaN();
    int lastFlagX = 0;
    CString runText;
    std::unique_ptr<common::renderer::Pen> pen;
    std::unique_ptr<common::renderer::Brush> flagBrush;
    std::unique_ptr<common::renderer::Brush> fillBrush;
    common::renderer::Color textColor;
    string_row::Frame frame;
    // Tests: every sample on its own, as the reference picture.
    bool sampleBySample = false;

    // The x of a time stamp, its gap bit masked off.
    double XOf(std::int64_t time) const;
    // The pixel column of a sample's flag at x.
    int FlagColumn(double x) const;
};

namespace string_row {

// A state for area whose boxes are filled with fill.
std::unique_ptr<CStringDrawingState> Begin(common::renderer::Renderer* renderer,
                                           const common::renderer::RectI& area, double xOrigin,
                                           std::int64_t startTime, double scale, common::renderer::Color fill);

// The flag of a sample at x, unless its pixel column has one.
void DrawFlag(common::renderer::Renderer* renderer, CStringDrawingState& state, double x);
// Draws the open run from its start to endX. A run that follows at nextX,
// whose box is drawn later, covers this box's inside when it begins at most
// a pixel to the right of this one's left edge (boxes only grow to the
// right): then only the outline is drawn.
void DrawRun(common::renderer::Renderer* renderer, CStringDrawingState& state, double endX,
             double nextX = std::numeric_limits<double>::quiet_NaN());
// The box of a run: outline from (left, top) to (right + 1, bottom), filled
// inside; the text, clipped to the inside, where the inside (its left edge
// no further left than smallestLeft) is at least 5 pixels wide and 3 high.
void DrawTextBox(common::renderer::Renderer* renderer, const CStringDrawingState& state, int left, int top,
                 int right, int bottom, int smallestLeft, const CString& text);

// One block of a text row as DrawSamples takes it apart. Implementation
// details follow the public DrawSamples below.
template <class Stamps, class TextOf, class SameBytes>
class BlockDrawing {
public:
    BlockDrawing(common::renderer::Renderer* renderer, CStringDrawingState& state, const Stamps& times, int count,
                 TextOf& textOf, SameBytes& sameBytes, const plotting::TextChangeSummary* summary)
        : m_renderer(renderer),
          m_state(state),
          m_times(times),
          m_count(count),
          m_textOf(textOf),
          m_sameBytes(sameBytes),
          m_summary(summary != nullptr && summary->GetCount() == static_cast<std::uint32_t>(count) ? summary
                                                                                                : nullptr) {}

    // Draws the block; true when a sample reached the right edge.
    bool Draw() {
        const double right = static_cast<double>(m_state.area.right);
        for (int s = 0; s < m_count;) {
            const double x = XAt(s);
            if (m_state.sampleBySample) {
                TakeSample(s, x);
                if (x >= right)
                    return true;
                ++s;
                continue;
            }
            int end = ColumnEnd(s, m_state.FlagColumn(x));
            // The samples after the first one at the right edge are not looked at.
            const int edge = FirstAtOrRightOf(s, end, right);
            if (edge < end)
                end = edge + 1;
            if (end - s <= 2 || HasGap(s, end)) {
                for (int i = s; i < end; ++i)
                    TakeSample(i, XAt(i));
            } else {
                TakeColumn(s, end);
            }
            if (edge < end)
                return true;
            s = end;
        }
        return false;
    }

private:
    double XAt(int i) const { return m_state.XOf(m_times[i]); }
    bool IsGap(int i) const { return (m_times[i] & DM::kGapFlag) != 0; }

    // Whether sample i's text is the open run's.
    bool InRun(int i) {
        if (m_runSample >= 0 && m_sameBytes(i, m_runSample))
            return true;
        if (m_textOf(i) != m_state.runText)
            return false;
        m_runSample = i;
        return true;
    }
    // Whether sample i (from 1 on) shows another text than sample i - 1.
    bool Changes(int i) { return !m_sameBytes(i, i - 1) && m_textOf(i) != m_textOf(i - 1); }

    void OpenRun(int i, double x) {
        m_state.runText = m_textOf(i);
        m_state.runStartX = x;
        m_runSample = i;
    }

    // Sample i at x, as it always was drawn: its flag, the run it closes.
    void TakeSample(int i, double x) {
        const bool gap = IsGap(i);
        if (!gap)
            DrawFlag(m_renderer, m_state, x);
        if (gap == m_state.inGap) {
            if (!gap && !InRun(i)) {
                DrawRun(m_renderer, m_state, x);
                OpenRun(i, x);
            }
            return;
        }
        if (!m_state.inGap)
            DrawRun(m_renderer, m_state, x);
        m_state.inGap = gap;
        if (gap) {
            m_state.runText = CString();
            m_state.runStartX = x;
            m_runSample = -1;
        } else {
            OpenRun(i, x);
        }
    }

    // Samples [s, end) of one flag column, none of them a gap: its flag, the
    // box of the run that was open before (if a change closes it), and the
    // last run that begins in the column; the runs between them begin and
    // end in the column, under the box of that last run.
    void TakeColumn(int s, int end) {
        const double x = XAt(s);
        DrawFlag(m_renderer, m_state, x);
        int open = s;
        if (m_state.inGap) {
            m_state.inGap = false;
            OpenRun(s, x);
        } else {
            open = InRun(s) ? NextChange(s + 1, end) : s;
            if (open == end)
                return;
            // The run left open is drawn later (when it closes, or at the
            // block's end), over the box of the run closed here.
            const int last = LastChange(open, end);
            const double lastX = XAt(last);
            DrawRun(m_renderer, m_state, XAt(open), lastX);
            OpenRun(last, lastX);
            return;
        }
        const int last = LastChange(open, end);
        if (last != open)
            OpenRun(last, XAt(last));
    }

    // The first sample of [from, end) whose text differs from the one before
    // it; end when none does. Groups of the summary without a change are
    // passed over.
    int NextChange(int from, int end) {
        for (int i = from; i < end;) {
            if (m_summary != nullptr && i % kGroup == 0 && i + kGroup <= end && !m_summary->HasChange(Group(i))) {
                i += kGroup;
                continue;
            }
            if (Changes(i))
                return i;
            ++i;
        }
        return end;
    }

    // The last sample of (open, end) whose text differs from the one before
    // it; open when none does.
    int LastChange(int open, int end) {
        for (int i = end - 1; i > open;) {
            if (m_summary != nullptr && (i + 1) % kGroup == 0 && i + 1 - kGroup > open &&
                !m_summary->HasChange(Group(i))) {
                i -= kGroup;
                continue;
            }
            if (Changes(i))
                return i;
            --i;
        }
        return open;
    }

    // Whether a sample of [from, end) has a gap stamp.
    bool HasGap(int from, int end) const {
        for (int i = from; i < end;) {
            if (m_summary != nullptr && i % kGroup == 0 && i + kGroup <= end) {
                if (m_summary->HasGap(Group(i)))
                    return true;
                i += kGroup;
                continue;
            }
            if (IsGap(i))
                return true;
            ++i;
        }
        return false;
    }

    // The first sample after s whose flag column is not column; a few probes
    // in doubling steps, then halving: the x of a sample only grows with its
    // time.
    int ColumnEnd(int s, int column) const {
        const auto beyond = [&](int i) { return m_state.FlagColumn(XAt(i)) != column; };
        int low = s + 1;  // every sample before low lies in the column
        int high = m_count;
        for (int step = 1; low < high; step *= 2) {
            const int probe = s + step;
            if (probe >= high)
                break;
            if (beyond(probe)) {
                high = probe;
                break;
            }
            low = probe + 1;
        }
        return plotting::FirstWhere(low, high, beyond);
    }

    // The first sample of [from, end) at x >= right; end when none is.
    int FirstAtOrRightOf(int from, int end, double right) const {
        if (!(XAt(end - 1) >= right))
            return end;
        return plotting::FirstWhere(from, end - 1, [&](int i) { return XAt(i) >= right; });
    }

    static constexpr int kGroup = static_cast<int>(plotting::TextChangeSummary::kGroup);
    static std::uint32_t Group(int i) { return static_cast<std::uint32_t>(i) >> plotting::TextChangeSummary::kShift; }

    common::renderer::Renderer* m_renderer;
    CStringDrawingState& m_state;
    const Stamps& m_times;
    int m_count;
    TextOf& m_textOf;
    SameBytes& m_sameBytes;
    const plotting::TextChangeSummary* m_summary;
    int m_runSample = -1;  // a sample of this block with the open run's text; -1: none known
};

// Draws count samples of a block; times holds count + 1 stamps (an array or
// DM::StampArray), the last one the time the last sample lasts up to.
// textOf(i) is the text of sample i; sameBytes(i, j) whether samples i and j
// are stored alike (then their texts are equal). summary, where not null, is
// the block's. Returns 1 to go on with the next block, 3 when nothing more
// can show: no samples, or a sample reached the right edge.
template <class Stamps, class TextOf, class SameBytes>
int DrawSamples(common::renderer::Renderer* renderer, CStringDrawingState& state, const Stamps& times, int count,
                TextOf&& textOf, SameBytes&& sameBytes, const plotting::TextChangeSummary* summary = nullptr) {
    if (count <= 0)
        return 3;
    if (std::isnan(state.runStartX))
        state.runStartX = state.XOf(times[0]);
    BlockDrawing<Stamps, std::remove_reference_t<TextOf>, std::remove_reference_t<SameBytes>> block(
        renderer, state, times, count, textOf, sameBytes, summary);
    const bool pastRightEdge = block.Draw();
    if (!state.inGap)
        DrawRun(renderer, state, state.XOf(times[count]));
    return pastRightEdge ? 3 : 1;
}

}  // namespace string_row
