// CVisTable is the table pane: one row per distinct sample time of the
// visible signals, one column per signal, a flag column at the right.
// CVisTable::CTable is its throw-away row model, built around a start time
// for only as many rows as a caller needs (a page, a neighbour row, a chunk
// to copy); every move by rows goes through it. User-interface thread only.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <source_location>
#include <string>

#include "platform/win32/types.h"
#include "views/TableSource.h"

class CVisTable {
public:
    class CTable {
    public:
        struct Cell {
            std::wstring text;  // a sample's value text, a point flag's name, or empty
            int column;         // the signal's index in the document's list, or the flag column
        };
        struct Row {
            COLORREF colour = 0;    // that of the cell inserted last; painted only with a flag cell
            std::list<Cell> cells;  // newest first, so flag cells stand at the front
        };
        using Rows = std::map<std::int64_t, Row>;  // by time, ns

        static constexpr std::int64_t kLargestTime = 0x3FFFFFFFFFFFFFFF;  // 2^62 − 1 ns, the open upper limit
        static constexpr std::int64_t kSmallestTime = -kLargestTime - 1;  // −2^62 ns, the open lower limit
        static constexpr unsigned kWatchdogMs = 1000;  // a walk logs once per this much time it runs

        // rows: N, the rows wanted after the start (and N − 1 before it). A
        // null document or N < 1 gives an empty table. withFlags adds the
        // point flags and shadings; blankUnselected leaves the cells of
        // unselected signals without text.
        CTable(ITableDocument* document, std::int64_t startTime, int rows, bool withFlags, bool blankUnselected);

        // The walks over one signal: up to count samples at or after start
        // (not beyond limit), or before start (not below limit). Each returns
        // the new limit.
        std::int64_t InsertFollowingCells(ITableSignal& signal, int column, std::int64_t start, std::int64_t limit,
                                          int count, bool blank);
        std::int64_t InsertPrecedingCells(ITableSignal& signal, int column, std::int64_t start, std::int64_t limit,
                                          int count, bool blank);
        void InsertCell(std::int64_t time, int column, std::wstring text, COLORREF colour);

        // The time of the row n rows from the start row (the first at or
        // after the start time, else the last row), clamped to the first and
        // last row; the start time when the table is empty.
        std::int64_t StepRows(int n) const;

        const Rows& GetRows() const { return m_rows; }
        std::int64_t GetStartTime() const { return m_startTime; }

        // The millisecond clock of the walks' watchdog; tests replace it.
        using TickSource = DWORD (*)();
        static void SetTickSource(TickSource source);

    private:
        // Implementation details follow.
        void InsertPointFlags(ITableDocument& document, int flagColumn, int wanted, std::int64_t lower,
                              std::int64_t upper);
        void InsertShadings(ITableDocument& document, int flagColumn);
        static void Watchdog(DWORD& last, const char* function, std::source_location where);

        Rows::iterator m_cursor;  // the row touched last: insertion hint and trimming point
        Rows m_rows;
        std::int64_t m_startTime;
    };
};
