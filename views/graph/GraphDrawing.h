// The drawing routines that the graph's panels share: the time axis, the
// value axis of a signal row, the header cell of a signal with its busy
// spinner, the labelled span between two x positions and the position bar of
// the visible time range. They all draw through a common::renderer::Renderer
// on the user-interface thread; the panels choose rectangles, colours and
// icons. Colours are 0x00RRGGBB, times ns since 1970, scales pixels per ns.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/renderer/Bitmap.h"
#include "foundation/renderer/Color.h"
#include "foundation/renderer/Renderer.h"
#include "foundation/renderer/RendererTypes.h"
#include "services/app/Settings.h"

class EnumTypeDefinition;

namespace doc {
class Signal;
}

namespace vis {
class TimeFormatter;
}

namespace vis::graph {

using common::renderer::Bitmap;
using common::renderer::Color;
using common::renderer::RectI;
using common::renderer::Renderer;

// What PaintTimeAxis chose: the distances of the small and the labelled
// ticks (ns), the time of the first labelled tick (ns) and the height the
// axis needs (pixels).
struct TimeAxisResult {
    std::int64_t minorStep = 0;
    std::int64_t majorStep = 0;
    std::int64_t firstTick = 0;
    int height = 0;
};

// The major step the axis takes for a wanted step (ns) and how many minor
// divisions it has: the first step of the table above wanted, beyond it
// whole days with one division.
struct TimeAxisStep {
    std::int64_t major = 0;
    int divisions = 1;
};
TimeAxisStep ChooseTimeAxisStep(double wantedNs);

// x ranges {left, right} of a row that something drawn over it covers.
using CoveredSpans = std::vector<std::pair<int, int>>;

// Paints the time axis into rect: the date row (colours [0]), the tick row
// ([1]) and lines and texts ([2]); icons [0] day and [1] night may be null.
// startTime is the time at rect.left. An empty rect draws nothing and gives
// only the height. The dates (with their icons) move right past the covered
// spans of the date row (the flags' tags) that would hide them.
TimeAxisResult PaintTimeAxis(Renderer* renderer, const RectI& rect, const Color* colors, Bitmap* const* icons,
                             const vis::TimeFormatter& formatter, std::int64_t startTime, double scale,
                             const CoveredSpans& covered = {});

// Value range of a value axis.
struct ValueRange {
    double min = 0.0;
    double max = 0.0;
};

// Number kinds of the value axis labels.
constexpr int kAxisDecimal = 0;
constexpr int kAxisInteger = 1;
constexpr int kAxisHexadecimal = 2;

// Tick values (ascending) with their labels.
using TickMap = std::map<double, std::wstring>;

// Round tick values for range in a row of rect's height, as many as fit with
// two font heights per three ticks. An empty range gives one tick at its
// value; a range that is not finite gives none.
TickMap NiceAxisTicks(int fontHeight, const RectI& rect, ValueRange range, int kind);
// The ticks of an enumeration type: its entries' values with their texts and
// its default entry's value with its text.
TickMap EnumAxisTicks(const EnumTypeDefinition& type);

// The row of value in area, as doc::Signal::ValueToPixel gives it; false when
// the value has no row.
using ValueToPixelFunction = std::function<bool(const RectI& area, double value, float* pixel)>;

// Draws the value axis of a signal row into rect (labels right-aligned
// against the axis line at the right edge, with a blurred halo when halo is
// set); ticks whose value has no row are skipped. Returns the widest label's
// width + 9 pixels.
int ValueAxisScale(Renderer* renderer, const RectI& rect, const doc::Signal& signal, ValueRange range, int kind,
                   const EnumTypeDefinition* enumType, bool halo, Color textColor, Color haloColor,
                   Color background);
// The same with the mapping given directly.
int ValueAxisScale(Renderer* renderer, const RectI& rect, const ValueToPixelFunction& valueToPixel,
                   ValueRange range, int kind, const EnumTypeDefinition* enumType, bool halo, Color textColor,
                   Color haloColor, Color background);
// What ValueAxisScale returns for these arguments, without drawing: the
// widest label of the axis's ticks + 9 pixels, in the font it draws with.
int ValueAxisWidth(Renderer* renderer, const RectI& rect, ValueRange range, int kind,
                   const EnumTypeDefinition* enumType);

// Flags of DrawHeaderCell.
constexpr int kCellDottedBorder = 0x01;
constexpr int kCellTextAtTop = 0x02;  // no vertical centring, no file-state icon in states 1 and 2
constexpr int kCellCornerIcon = 0x04;
constexpr int kCellIcon0 = 0x08;
constexpr int kCellIcon1 = 0x10;  // icon [0] wins when both are set

// File states of a linked signal's button in a header cell.
constexpr std::int32_t kFileStateNone = 0;
constexpr std::int32_t kFileStateShown = 1;
constexpr std::int32_t kFileStateHot = 2;
constexpr std::int32_t kFileStatePressed = 3;
constexpr std::int32_t kFileStateBusy = 4;

struct CellMargins {
    int left = 0;
    int right = 0;
};

// The mouse point and the signal's file state, which the cell may change
// between kFileStateShown and kFileStateHot.
struct CellHover {
    common::renderer::PointI mouse;
    std::int32_t* fileState = nullptr;
};

// Draws a header cell: gradient (colours [0] top, [1] bottom), rounded frame
// ([2]), one or two label lines ([3], [4]), icons ([0], [1] status, [2]
// corner, [3] file state, [4] its highlighted form; each may be null) and a
// lightened border. When neededWidth is given, it is raised to the width the
// first label needs. colors has 6 entries, the spinner's last.
void DrawHeaderCell(Renderer* renderer, const RectI& rect, const Settings::TextAndRule& first,
                    const Settings::TextAndRule& second, CellMargins margins, const Color* colors,
                    Bitmap* const* icons, int flags, int* neededWidth, CellHover* hover);

// Eight dots on a circle whose brightness turns with the system clock.
void DrawBusySpinner(Renderer* renderer, int x, int y, int width, int height, Color color);

// The span label between rect.left and rect.right: a line with arrow heads
// and the span as text, in the contrast colour of color with a halo of color;
// above puts the text above the line instead of into it.
void DrawTimeSpanLabel(Renderer* renderer, const RectI& rect, std::int64_t spanNs, Color color, bool above);
// "%.2f ms" below one second, "%.2f s" from one second on.
std::wstring TimeSpanLabelText(std::int64_t spanNs);

struct TimeRange {
    std::int64_t begin = 0;
    std::int64_t end = 0;
};

// The bar that shows where the outer and the inner range lie in the whole
// range: colours [0] background, [1] outer range and stripes, [2] stripe
// background. Nothing when the whole range is empty.
void DrawPositionBar(Renderer* renderer, const RectI& rect, const Color* colors, TimeRange whole, TimeRange outer,
                     TimeRange inner);

}  // namespace vis::graph
