// RowMetrics are the pixel sizes and colours of the graph's signal rows, as
// the graph context holds them (the graph's values as defaults).
#pragma once

#include <array>

#include "foundation/renderer/Color.h"

namespace vis::graph {

// Six colours of a row's caption cell: the top and bottom of its vertical
// gradient, the border and three further colours (0x00RRGGBB).
using RowStyle = std::array<common::renderer::Color, 6>;

// The colour sets of a row, as indexes into RowMetrics::rowStyles.
enum class RowColors : int {
    kNormal = 0,
    kStackBackground = 1,  // a stacked signal drawn behind the next one
    kSelectedFocused = 2,  // selected while the graph has the focus
    kSelectedUnfocused = 3,
};

struct RowMetrics {
    int rowMinHeight = 20;     // the smallest height of a stack's last card
    int stackLineHeight = 15;  // the extra height per further signal of a stack
    int rowMargin = 5;         // the gap below each row (2 in the compact view)
    int stackIndent = 12;      // the largest horizontal indent per stacked header card
    std::array<RowStyle, 4> rowStyles = {{
        {0xF3F3F3, 0xF0F0F0, 0xC8C8C8, 0, 0xA0A0A0, 0x808080},
        {0xE9E9E9, 0xE6E6E6, 0xC8C8C8, 0, 0, 0x808080},
        {0xADD8FB, 0x95CCFA, 0x61A3D9, 0, 0, 0x808080},
        {0xD9E7F2, 0xD0E1EF, 0x99B6CF, 0, 0, 0x808080},
    }};
};

}  // namespace vis::graph
