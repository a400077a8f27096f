// The table pane driven by the simulated mouse: client points on the screen,
// moves, presses, clicks with modifier keys and double clicks, with message
// boxes answered and recorded by the document fixture.
#pragma once

#include <initializer_list>

#include "tests/views/TableWindowSupport.h"

namespace table_test {

class TableMouse : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        Show(3, Samples());
        boxes.clear();
    }

    // Samples of each of the three signals, 1 ms apart.
    virtual int Samples() const { return 300; }

    POINT Screen(int x, int y) const {
        POINT p{x, y};
        ::ClientToScreen(table->m_hWnd, &p);
        return p;
    }
    void Move(int x, int y) {
        clock += 10;
        platform::SimulateMouseMove(Screen(x, y), clock);
        Pump();
    }
    void Button(bool down, int x, int y, platform::MouseButton button = platform::MouseButton::Left) {
        clock += 10;
        platform::SimulateMouseButton(button, down, Screen(x, y), clock);
        Pump();
    }
    // A click with modifier keys held; far enough in time from the last one
    // not to make a double click.
    void Click(int x, int y, std::initializer_list<int> keys = {},
               platform::MouseButton button = platform::MouseButton::Left) {
        clock += 1000;
        for (int key : keys)
            platform::SimulateKey(key, true);
        Move(x, y);
        Button(true, x, y, button);
        Button(false, x, y, button);
        for (int key : keys)
            platform::SimulateKey(key, false);
        Paint();
    }
    void DoubleClick(int x, int y) {
        clock += 1000;
        Move(x, y);
        Button(true, x, y);
        Button(false, x, y);
        Button(true, x, y);
        Button(false, x, y);
        Paint();
    }
    // Presses at one client point, moves to the others and releases at the last.
    void Drag(int x0, int y, std::initializer_list<int> xs) {
        clock += 1000;
        Move(x0, y);
        Button(true, x0, y);
        int x = x0;
        for (int each : xs) {
            x = each;
            Move(x, y);
        }
        Button(false, x, y);
        Paint();
    }

    // Client x positions of the zones.
    int TimeX() const { return table->GetTimeColumnShown() / 2; }
    int TimeSplitterX() const { return table->GetTimeColumnShown() + 2; }
    int CellsX() const { return table->GetTimeColumnShown() + 5 + 20; }
    int FlagSplitterX() const { return table->GetTimeColumnShown() + 5 + table->GetSignalAreaWidth() + 2; }
    int FlagsX() const { return table->GetTimeColumnShown() + 10 + table->GetSignalAreaWidth() + 10; }
    // The middle of a row and of the caption strip.
    int RowY(int row) const { return RowTop(row) + table->GetRowHeight() / 2; }
    int HeaderY() const { return table->GetHeaderHeight() / 2 + 5; }
    // The right edge of a visible signal column (before any horizontal scroll).
    int EdgeX(int index) const {
        int x = table->GetTimeColumnShown() + 5;
        const auto& signals = document->GetSignals();
        for (int i = 0; i < static_cast<int>(signals.size()); ++i) {
            if (!signals[static_cast<std::size_t>(i)]->IsVisible())
                continue;
            x += ColumnWidth(i);
            if (i == index)
                return x;
            x += 5;
        }
        return -1;
    }
    int ColumnWidth(int index) const {
        return document->GetSignals()[static_cast<std::size_t>(index)]->GetGuiSignal()->GetColumnWidth();
    }
    // The time of a page row.
    std::int64_t RowTime(int row) const { return Step(table->GetTimePosition(), row); }

    DWORD clock = 10'000;
};

}  // namespace table_test
