// What the graph's rows read from a signal. The row iteration and the row
// layout entities are templates over the signal type, so the document's
// signals serve as they are; tests use small fakes.
#pragma once

#include <concepts>

namespace vis::graph {

// Enough to walk the rows: a hidden signal has no row; consecutive visible
// signals whose "Background" flag is set share a row with the next visible
// one (a stack); a row is as high as its last signal says.
template <class Signal>
concept RowSignal = requires(const Signal& signal) {
    { signal.IsVisible() } -> std::convertible_to<bool>;
    { signal.IsBackground() } -> std::convertible_to<bool>;
    { signal.GetHeight() } -> std::convertible_to<int>;
};

// What the row colours and state bits look at besides.
template <class Signal>
concept RowStateSignal = RowSignal<Signal> && requires(const Signal& signal) {
    { signal.IsSelected() } -> std::convertible_to<bool>;
    { signal.IsLinked() } -> std::convertible_to<bool>;
    { signal.GetTimeOffset() < 0 } -> std::convertible_to<bool>;
};

// A row whose height the graph can fit: its data type's limits and a setter
// that clamps to them.
template <class Signal>
concept ResizableRowSignal = RowSignal<Signal> && requires(Signal& signal, int height) {
    signal.SetHeight(height);
    { signal.GetMinHeight() } -> std::convertible_to<int>;
    { signal.GetMaxHeight() } -> std::convertible_to<int>;
};

}  // namespace vis::graph
