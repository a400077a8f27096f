// IOrvalenView is what the document calls of its views besides OnUpdate. The
// views live in a layer above the document; the document finds them among
// its CView list through this interface, so a view that does not implement
// it (or no view at all) simply gets none of these calls. The first view's
// panes read and write their elements of the document's record.
#pragma once

#include <cstdint>

#include "document/DocumentRecord.h"

class IOrvalenView : public doc::IPaneSettings {
public:
    // New samples arrived from time on; autoScroll: the program's automatic
    // scrolling switch.
    virtual void OnNewData(bool autoScroll, std::int64_t time) = 0;
    // Scrolls every pane so that time is at its left edge.
    virtual void ScrollToTime(std::int64_t time) = 0;
    // Shows [from, to] when the active pane is a graph.
    virtual void SetVisibleRange(std::int64_t from, std::int64_t to) = 0;

protected:
    ~IOrvalenView() = default;
};
