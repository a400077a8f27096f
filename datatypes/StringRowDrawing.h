// The text strip of the character and string data types: one box per run of
// equal texts, each showing its text, and a small black flag under the box
// edge at every sample (at most one per pixel column). A run is drawn when it
// closes; the run still open at a block's end is drawn up to that end and
// stays open, so the next block continues it and draws it again from its
// start.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "foundation/renderer/Renderer.h"
#include "platform/mfc/afx.h"
#include "storage/trace/SignalBlockFormat.h"

namespace string_row {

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

    // The x of a time stamp, its gap bit masked off.
    double XOf(std::int64_t time) const;
};

namespace string_row {

// A state for area whose boxes are filled with fill.
std::unique_ptr<CStringDrawingState> Begin(common::renderer::Renderer* renderer,
                                           const common::renderer::RectI& area, double xOrigin,
                                           std::int64_t startTime, double scale, common::renderer::Color fill);

// What DrawSamples needs of the renderer for one block.
struct Frame {
    common::renderer::Font* font = nullptr;
    int fontHeight = 0;
    int boxBottom = 0;
};
Frame MakeFrame(common::renderer::Renderer* renderer, const CStringDrawingState& state);

// The flag of a sample at x, unless its pixel column has one.
void DrawFlag(common::renderer::Renderer* renderer, CStringDrawingState& state, double x);
// Draws the open run from its start to endX.
void DrawRun(common::renderer::Renderer* renderer, CStringDrawingState& state, const Frame& frame, double endX);
// The box of a run: outline from (left, top) to (right + 1, bottom), filled
// inside; the text, clipped to the inside, where the inside (its left edge
// no further left than smallestLeft) is at least 5 pixels wide and 3 high.
void DrawTextBox(common::renderer::Renderer* renderer, const CStringDrawingState& state, const Frame& frame,
                 int left, int top, int right, int bottom, int smallestLeft, const CString& text);

// Draws count samples of a block; times holds count + 1 stamps, the last one
// the time the last sample lasts up to. textOf(i) is the text of sample i.
// Returns 1 to go on with the next block, 3 when nothing more can show: no
// samples, or a sample reached the right edge.
template <class TextOf>
int DrawSamples(common::renderer::Renderer* renderer, CStringDrawingState& state, const std::int64_t* times,
                int count, TextOf&& textOf) {
    if (count <= 0)
        return 3;
    if (std::isnan(state.runStartX))
        state.runStartX = state.XOf(times[0]);
    const Frame frame = MakeFrame(renderer, state);
    bool pastRightEdge = false;
    for (int i = 0; i < count; ++i) {
        const double x = state.XOf(times[i]);
        const bool gap = (times[i] & DM::kGapFlag) != 0;
        CString text;
        if (!gap) {
            text = textOf(i);
            DrawFlag(renderer, state, x);
        }
        if (gap == state.inGap) {
            if (!gap && text != state.runText) {
                DrawRun(renderer, state, frame, x);
                state.runText = text;
                state.runStartX = x;
            }
        } else {
            if (!state.inGap)
                DrawRun(renderer, state, frame, x);
            state.inGap = gap;
            state.runText = text;
            state.runStartX = x;
        }
        if (x >= static_cast<double>(state.area.right)) {
            pastRightEdge = true;
            break;
        }
    }
    if (!state.inGap)
        DrawRun(renderer, state, frame, state.XOf(times[count]));
    return pastRightEdge ? 3 : 1;
}

}  // namespace string_row
