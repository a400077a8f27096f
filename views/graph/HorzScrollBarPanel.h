// HorzScrollBarPanel is the graph's time scroll bar under everything. Its
// position is the view's time offset (the time at the curve area's left edge,
// ns) and it holds the view's scale (pixels per ns). It offers scroll ranges:
// in modes 1 to 5 the bar scrolls within one day, hour, minute, second or
// millisecond of the document, and four buttons step that range. The mode
// button under the header and axis columns opens the "Scroll &Range" pop-up.
//
// The bar keeps a pixel grid: a time origin from which the offset lies a
// whole number of pixels at the current scale. Its own arrows, pages and keys
// and the curves' middle drag move along the grid, so that the curves can be
// moved by whole pixels instead of drawn again; any other move (the thumb, a
// jump to a time) that lands off the grid, and a new scale, start a new grid
// at the offset.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "views/layout/ScrollBarPanel.h"

namespace vis::graph {

class GraphContext;

class HorzScrollBarPanel : public layout::ScrollBarPanel {
public:
    enum Mode : int {
        kWholeDocument = 0,
        kOneDay = 1,
        kOneHour = 2,
        kOneMinute = 3,
        kOneSecond = 4,
        kOneMillisecond = 5,
    };
    // Extra parts: the mode button, then the range buttons in scroll-range modes.
    enum ButtonIndex : int {
        kModeButton = 6,
        kBackFar = 7,      // "-7", "-24", "-10"
        kBackNear = 8,     // "-1"
        kForwardFar = 9,   // "+7", "+24", "+10" (outermost at the end)
        kForwardNear = 10, // "+1"
    };

    // Scale limits in pixels per ns: the smallest 2^-40 x (1 + 2^-52); the
    // largest follows the time format's resolution (vis::Settings).
    static const double kSmallestScale;

    HorzScrollBarPanel(GraphContext* context, int priority, layout::SizeI preferred);
    ~HorzScrollBarPanel() override;

    // Also repaints the whole graph after a change.
    bool SetPosition(std::int64_t position) override;
    void Scroll(int part, bool repeat) override;
    void OnOvershoot(int pixels) override;
    common::renderer::Color GetArrowBaseColor() const override;
    void DrawExtraPart(common::renderer::Renderer& renderer, int index) override;
    bool OnKeyDown(unsigned key, int flags) override;

    // How far off a whole pixel an offset may lie and still count as on the grid.
    static constexpr double kGridTolerance = 1.0 / 1024;
    // The pixels from origin to position at scale, when that is a whole
    // number (within kGridTolerance, and within +-2^30); nullopt otherwise.
    static std::optional<std::int64_t> GridColumns(std::int64_t position, std::int64_t origin, double scale);
    std::int64_t GetGridOrigin() const { return m_gridOrigin; }
    // Moves the offset by whole pixels along the grid (later in time when
    // positive), moving a scroll range along as SetPositionFollowing does.
    void ScrollByPixels(std::int64_t pixels);

    double GetScale() const { return m_scale; }
    int GetMode() const { return m_mode; }
    std::int64_t GetNanosecondsPerPixel() const { return m_nsPerPixel; }
    static double GetLargestScale();
    bool CanZoomIn() const;
    bool CanZoomOut() const;
    // Limits s to the largest, then to the smallest scale; UpdateRange on a change.
    void SetScale(double scale);
    void ZoomIn();
    void ZoomOut();
    // Page and ns per pixel from the scale and the curve width; in mode 0 the
    // range is the document's.
    void UpdateRange();
    // Modes 0 to 5; any other is refused (false). True when the mode is set.
    bool SetMode(int mode);
    // The span of the current mode in ns.
    std::int64_t GetSegmentLength() const;
    // Starts the scroll range at t, kept within the document.
    void SetRangeStart(std::int64_t time);
    // SetPosition, moving a scroll range along when t lies outside it.
    void SetPositionFollowing(std::int64_t time);
    // Shows [a, b] in the curve area; switches a scroll range off.
    void SetVisibleRange(std::int64_t a, std::int64_t b, double smallestScale = 0);
    void ScrollToBegin();
    void ScrollToEnd();
    // Centres the view on t (or puts t at the left edge).
    void CenterOnTime(std::int64_t time, bool atLeftEdge);
    // The curve panel's width changed.
    void OnGraphWidthChanged();
    // The mode's entry of the "Scroll &Range" pop-up without "&"; empty for
    // mode 5, which has no entry.
    std::wstring GetModeText() const;
    // Places the mode button and, in scroll-range modes, the range buttons.
    void LayoutButtons();

private:
    // Implementation details follow.
    int GraphWidth() const;
    std::int64_t DocumentStart() const;
    std::int64_t DocumentEnd() const;
    // The step of a range button in the current mode; 0 for another part.
    std::int64_t RangeStep(int part) const;
    void ShowModeMenu();
    // A new grid at the offset when the scale changed or the offset lies off the grid.
    void KeepGrid();
    // The position on the grid nearest to position.
    std::int64_t SnapToGrid(std::int64_t position) const;

    GraphContext* m_context;  // not owned
    int m_mode = kWholeDocument;
    double m_scale;
    std::int64_t m_nsPerPixel;
    std::int64_t m_gridOrigin = 0;  // ns
    double m_gridScale = 0;         // the scale the grid was made for
    bool m_snapToGrid = false;      // positions set meanwhile go to the nearest grid point
};

}  // namespace vis::graph
