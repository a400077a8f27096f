// The graph's rows over the document's signals: doc::Signal answers every
// call that the row iteration, the row colours and state bits and the height
// fitting make, so the row templates take it as it is.
#pragma once

#include <vector>

#include "document/Document.h"
#include "document/Signal.h"
#include "views/graph/RowIterator.h"
#include "views/graph/SignalEntity.h"

namespace vis {

static_assert(graph::RowStateSignal<doc::Signal> && graph::ResizableRowSignal<doc::Signal>);

using RowLayout = graph::RowLayout<doc::Signal>;
using RowIterator = graph::RowIterator<doc::Signal>;
using RowRange = graph::RowRange<doc::Signal>;
using SignalEntity = graph::SignalEntity<doc::Signal>;
using SignalStackEntity = graph::SignalStackEntity<doc::Signal>;

// The rows of signals (the document's list, in display order) as layout
// places them; both must outlive the range.
inline RowRange MakeRowRange(const RowLayout& layout, const std::vector<doc::Signal*>& signals) {
    return RowRange{&layout, &signals};
}
inline RowRange MakeRowRange(const RowLayout& layout, const doc::Document& document) {
    return MakeRowRange(layout, document.GetSignals());
}

// The layout of a panel of rect whose current row is the document's current
// signal.
inline RowLayout MakeRowLayout(const graph::RectI& rect, const graph::GraphMetrics& metrics,
                               const graph::CellStyles& styles, int scroll, bool focused, doc::Document& document) {
    return RowLayout(rect, metrics, styles, scroll, focused, document.GetCurrentSignal());
}

}  // namespace vis
