// GraphMetrics are the graph's pixel sizes, and CellStyles the colours of its
// caption cells: the static header's and the four a signal row takes. The
// graph context holds one of each; every panel reads them there, and the row
// iteration lays its rows out with them.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/renderer/Color.h"

namespace vis::graph {

// The graph's pixel metrics. The window replaces the scroll-bar sizes and the
// wheel lines with the system's values after construction.
struct GraphMetrics {
    std::int32_t leftMargin = 5;            // rows of header, axis and curves start this far in
    std::int32_t vertScrollBarWidth = 16;   // preferred width of the row scroll bar
    std::int32_t horzScrollBarHeight = 16;  // preferred height of the time scroll bar
    std::int32_t gripWidth = 7;             // thickness of the three grips
    std::int32_t gripHeight = 7;            // second component of the grips' size pair
    std::int32_t signalHeaderMinWidth = 50;
    std::int32_t headerWidth = 150;  // initial width of the header column ("HeaderMargin")
    std::int32_t graphMinWidth = 200;
    std::int32_t rowMinHeight = 20;     // the smallest height of a stack's last card; the bold font's height + 5
    std::int32_t stackLineHeight = 15;  // the extra height per further signal of a stack; the bold font's height
    std::int32_t axisMinWidth = 6;      // smallest width of one axis of a stacked group
    std::int32_t axisWidth = 46;        // initial width of the axis column ("InfoMargin")
    std::int32_t axisGap = 5;           // between the axes of one group
    std::int32_t sampleBarWidth = 143;  // initial width of the sample bar ("ValueMargin")
    std::int32_t rowMargin = 5;         // the gap below each row; 2 in the compact view
    std::int32_t stackIndent = 12;      // the largest horizontal indent per stacked header card
    std::int32_t rangeBarHeight = 7;    // extra band of the time axis while a scroll range is set
    std::int32_t snapTolerance = 7;     // snapping to flags and signal features
    std::int32_t dragThreshold = 4;     // header drag start (horizontal plus vertical distance)
    std::int32_t dragScrollInterval = 100;  // ms, the header's drag auto-scroll
    std::int32_t vertScrollLine = 20;       // line of the row scroll bar
    std::int32_t wheelLines = 3;            // lines per wheel notch of the row scroll bar
    std::int32_t zoomEdgeMargin = 10;       // edge band of the mouse zoom
    std::int32_t zoomMinDrag = 8;           // smallest mouse-zoom rectangle
    std::int32_t flagHoverTolerance = 5;    // grabbing a flag or a cursor
    std::int32_t chainLaneHeight = 32;      // one chain-dimensioning lane above the curves
    std::int32_t textInset = 5;             // caption cells' left margin
    std::int32_t textInsetRight = 10;       // caption cells' right margin
    std::int32_t flagLimit = 10000;         // shown when a flag cannot be added
};

// The six colours of a caption cell (0x00RRGGBB): the top and bottom of its
// vertical gradient, the border and three further colours.
using CellStyle = std::array<common::renderer::Color, 6>;

// Indexes of CellStyles.
enum CellStyleIndex : int {
    kStaticHeaderStyle = 0,
    kRowStyle = 1,
    kStackBackgroundStyle = 2,  // a stacked signal drawn behind the next one
    kSelectedFocusedStyle = 3,  // selected while the graph has the focus
    kSelectedUnfocusedStyle = 4,
};

using CellStyles = std::array<CellStyle, 5>;

// The caption cells' colours, by CellStyleIndex.
inline constexpr CellStyles kCellStyles = {{
    {0xE4E4E4, 0xDCDCDC, 0xB4B4B4, 0xA0A0A0, 0, 0x808080},
    {0xF3F3F3, 0xF0F0F0, 0xC8C8C8, 0, 0xA0A0A0, 0x808080},
    {0xE9E9E9, 0xE6E6E6, 0xC8C8C8, 0, 0, 0x808080},
    {0xADD8FB, 0x95CCFA, 0x61A3D9, 0, 0, 0x808080},
    {0xD9E7F2, 0xD0E1EF, 0x99B6CF, 0, 0, 0x808080},
}};

}  // namespace vis::graph
