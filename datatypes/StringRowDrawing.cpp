#include "datatypes/StringRowDrawing.h"
#include "foundation/TraceTime.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// v rounded to the nearest integer after clamping to [low, high] as a double,
// so that an x far outside the area never passes through an int; NaN counts
// as low.
int RoundClamped(double v, int low, int high) {
    if (!(v > low))
        return low;
    if (v >= high)
        return high;
    return static_cast<int>(std::lround(v));
}

constexpr int kFlagHeight = 6, kFlagWidth = 7;
// Texts up to this many characters are drawn whole, unmeasured.
constexpr int kShortText = 16;

bool IsPrintableAscii(wchar_t c) { return c >= 0x20 && c < 0x7F; }

// The part of text that can show from the left of a clip width pixels wide.
// Shaping a long text costs as much as drawing it, and a glyph that starts
// beyond the clip never shows: the part reaches two font heights past the
// clip, so that kerning and ligatures where it is cut change no glyph that
// shows. Printable ASCII characters each advance at least as far as the
// narrowest of them less a pixel (for kerning), so a part of them is counted;
// any other text is measured, its part's length doubled until it reaches.
CString ShownPart(common::renderer::Renderer* renderer, const string_row::Frame& frame, const CString& text,
                  int width) {
    const float reach = static_cast<float>(width) + 2.0f * static_cast<float>(frame.fontHeight);
    if (frame.narrowestAscii > 1.0f) {
        const int length = std::max(kShortText, static_cast<int>(std::ceil(reach / (frame.narrowestAscii - 1.0f))));
        bool ascii = true;
        for (int i = 0; i < length && i < text.GetLength() && ascii; ++i)
            ascii = IsPrintableAscii(text[i]);
        if (ascii)
            return length < text.GetLength() ? text.Left(length) : text;
    }
    for (int length = kShortText; length < text.GetLength(); length *= 2) {
        CString prefix = text.Left(length);
        if (renderer->GetTextExtent(prefix.GetString(), frame.font).width >= reach)
            return prefix;
    }
    return text;
}

// The advance of the narrowest printable ASCII character in font: a text of
// two of it measured less a text of one, so that what a measure adds around
// a text falls away.
float NarrowestAscii(common::renderer::Renderer* renderer, common::renderer::Font* font) {
    float narrowest = 0.0f;
    for (wchar_t c = 0x20; c < 0x7F; ++c) {
        const wchar_t one[2] = {c, 0};
        const wchar_t two[3] = {c, c, 0};
        const float advance = renderer->GetTextExtent(two, font).width - renderer->GetTextExtent(one, font).width;
        narrowest = c == 0x20 ? advance : std::min(narrowest, advance);
    }
    return narrowest;
}

}  // namespace

double CStringDrawingState::XOf(std::int64_t time) const {
    const std::int64_t t = time & ~DM::kGapFlag;
    std::int64_t delta = 0;
    const double d = __builtin_sub_overflow(t, startTime, &delta)
                         ? static_cast<double>(t) - static_cast<double>(startTime)
                         : static_cast<double>(delta);
    return d * scale + xOrigin;
}

int CStringDrawingState::FlagColumn(double x) const { return RoundClamped(x, area.left - 8, area.right + 1); }

namespace string_row {

std::unique_ptr<CStringDrawingState> Begin(common::renderer::Renderer* renderer,
                                           const common::renderer::RectI& area, double xOrigin,
                                           std::int64_t startTime, double scale, common::renderer::Color fill) {
    auto state = std::make_unique<CStringDrawingState>();
    state->xOrigin = xOrigin;
    state->startTime = startTime;
    state->scale = scale;
    state->area = area;
    state->lastFlagX = area.left - 10;
    const common::renderer::Color black(0);
    state->pen.reset(renderer->CreatePen(black, common::renderer::PenStyle::Solid, 1.0f));
    state->flagBrush.reset(renderer->CreateBrush(black));
    state->fillBrush.reset(renderer->CreateBrush(fill));
    state->textColor = common::renderer::ContrastColor(fill);
    Frame& frame = state->frame;
    frame.font = renderer->GetStockFont(common::renderer::StockFont::Normal);
    frame.fontHeight = renderer->GetFontMetricsI(frame.font).height;
    frame.boxBottom = std::min(std::max(area.top + frame.fontHeight + 2, area.bottom - kFlagHeight), area.bottom);
    frame.narrowestAscii = NarrowestAscii(renderer, frame.font);
    return state;
}

void DrawFlag(common::renderer::Renderer* renderer, CStringDrawingState& state, double x) {
    const int flagX = state.FlagColumn(x);
    if (flagX <= state.lastFlagX)
        return;
    const int bottom = state.area.bottom;
    renderer->FillPolygon(std::vector<common::renderer::PointI>{{flagX, bottom - kFlagHeight},
                                                                 {flagX + kFlagWidth, bottom - kFlagHeight},
                                                                 {flagX + 1, bottom},
                                                                 {flagX, bottom}},
                          state.flagBrush.get());
    state.lastFlagX = flagX;
}

void DrawRun(common::renderer::Renderer* renderer, CStringDrawingState& state, double endX, double nextX) {
    const int low = state.area.left - 1, high = state.area.right + 1;
    const int left = RoundClamped(state.runStartX, low, high);
    const int right = std::max(RoundClamped(endX, low, high), state.lastFlagX + kFlagWidth);
    if (!std::isnan(nextX) && RoundClamped(nextX, low, high) <= left + 1) {
        renderer->DrawRect(common::renderer::RectI{left, state.area.top, right + 1, state.frame.boxBottom},
                           state.pen.get());
        return;
    }
    DrawTextBox(renderer, state, left, state.area.top, right, state.frame.boxBottom, state.area.left, state.runText);
}

void DrawTextBox(common::renderer::Renderer* renderer, const CStringDrawingState& state, int left, int top,
                 int right, int bottom, int smallestLeft, const CString& text) {
    const Frame& frame = state.frame;
    renderer->DrawRect(common::renderer::RectI{left, top, right + 1, bottom}, state.pen.get());
    common::renderer::RectI inside{left + 1, top + 1, right, bottom - 1};
    renderer->FillRect(inside, state.fillBrush.get());
    inside.left = std::max(inside.left, smallestLeft);
    if (inside.Width() < 5 || inside.Height() < 3)
        return;
    renderer->PushClip();
    renderer->IntersectClip(inside);
    const CString shown = ShownPart(renderer, frame, text, inside.Width());
    renderer->DrawTextAt(inside.left + 2, inside.top + (inside.Height() - frame.fontHeight) / 2, shown.GetString(),
                         frame.font, state.textColor);
    renderer->PopClip();
}

}  // namespace string_row
