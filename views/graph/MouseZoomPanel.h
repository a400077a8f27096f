// MouseZoomPanel is the top-most layer over the graph's curve block. In the
// mouse-zoom mode a left click zooms in in time around the click, a right
// click zooms out, and a dragged band zooms to its time span, and to its
// values as well when it lies within one signal row. In any mode Ctrl with
// the wheel zooms in time around the mouse and Shift with the wheel zooms the
// value ranges of the row under the mouse. What it does not handle passes on
// to the flag panel and the curves below. User-interface thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "views/layout/Panel.h"

namespace doc {
class Signal;
}

namespace vis::graph {

class GraphContext;

using layout::PointI;
using layout::RectI;

class MouseZoomPanel : public layout::Panel {
public:
    // A row under a band: how many pixels of it the band covers, where it
    // lies and its visible signals in display order.
    struct RowOverlap {
        int overlap = 0;
        int top = 0;
        int bottom = 0;
        std::vector<doc::Signal*> signals;
    };

    MouseZoomPanel(GraphContext* context, int priority);
    ~MouseZoomPanel() override;

    // Switching off while the left button is down ends the capture and hides
    // the band.
    void SetActive(bool on);
    bool IsActive() const { return m_active; }
    // The band being dragged in panel coordinates; empty while none shows.
    RectI GetBand() const { return m_bandShown ? m_band : RectI{}; }

    // Zooms the time axis in or out by sqrt(2), keeping the time under the
    // point where it is.
    void ZoomAt(PointI point, bool zoomIn);
    // Zooms the value ranges of the row under the point around its value.
    void ZoomValueAt(PointI point, bool zoomIn);
    // The curve rows that [top, bottom) covers, one record per row.
    std::vector<RowOverlap> RowsInBand(int top, int bottom) const;
    // Shows the band's time span across the curve panel; when the band lies
    // within one row, that row's signals show the band's values.
    void ZoomToBand();

    void Paint(common::renderer::Renderer& renderer, const RectI& update) override;
    void UpdateCursor(PointI point, int flags) override;
    bool OnLButtonDown(PointI point, int flags) override;
    bool OnLButtonUp(PointI point, int flags) override;
    bool OnRButtonDown(PointI point, int flags) override;
    bool OnMouseMove(PointI point, int flags) override;
    bool OnMouseWheel(PointI point, int flags, int delta) override;
    bool OnKeyDown(unsigned key, int flags) override;
    // Outside the curve column (chain strip, curves, time axis) only while
    // the left button is down.
    bool HandleMouse(int kind, PointI point, int flags, int delta) override;

private:
    // Implementation details follow.
    // Ctrl, or no Shift, zooms in time; Shift zooms the values.
    void ZoomClick(PointI point, int flags, bool zoomIn);
    void CancelBand();
    void ZoomRowValues(const RowOverlap& row);

    GraphContext* m_context;  // not owned
    bool m_active = false;
    bool m_pressed = false;
    bool m_bandShown = false;
    PointI m_pressPoint;
    RectI m_band;
};

}  // namespace vis::graph
