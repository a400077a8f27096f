// The table's rows as text for comparing in tests: one line per row,
// "time: column=text ..." newest cell first, then the colour as "#RRGGBB"
// when it is not 0.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "views/CVisTable.h"

namespace test {

inline std::vector<std::string> DescribeTableRows(const CVisTable::CTable& table) {
    std::vector<std::string> lines;
    for (const auto& [time, row] : table.GetRows()) {
        std::ostringstream line;
        line << time << ":";
        for (const CVisTable::CTable::Cell& cell : row.cells)
            line << " " << cell.column << "=" << std::string(cell.text.begin(), cell.text.end());
        if (row.colour != 0) {
            char colour[16];
            std::snprintf(colour, sizeof colour, " #%02X%02X%02X", GetRValue(row.colour), GetGValue(row.colour),
                          GetBValue(row.colour));
            line << colour;
        }
        lines.push_back(line.str());
    }
    return lines;
}

}  // namespace test
