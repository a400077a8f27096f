// ScrollBarPanel is a flat scroll bar drawn as a panel: two arrow buttons,
// the page areas, a thumb, hover and press animations driven by a 20-ms
// timer, auto-repeat while a button is held, and optional extra buttons
// docked at either end. Positions are signed 64-bit values, so that a bar can
// scroll through nanoseconds. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/renderer/Color.h"
#include "views/layout/Panel.h"

namespace vis::layout {

class ScrollBarPanel : public Panel {
public:
    // The standard parts; extra parts follow from kFirstExtraPart on.
    enum PartIndex : int {
        kBar = 0,
        kStartArrow = 1,  // left or up
        kPageBefore = 2,
        kThumb = 3,
        kPageAfter = 4,
        kEndArrow = 5,
        kFirstExtraPart = 6,
    };

    struct Colors {
        common::renderer::Color track{0xF0F0F0};
        common::renderer::Color thumb{0x858585};  // also the arrows
        common::renderer::Color hot{0x666666};
    };

    struct Part {
        bool hot = false;
        bool pressed = false;
        bool mouseOver = false;
        bool alwaysEnabled = false;  // reacts even when the bar cannot scroll
        int size = 0;       // extra parts: < 0 docked at the start with -size pixels, > 0 at the end
        int hoverFade = 0;  // 0..100
        int pressFade = 0;  // 0..100
        RectI rect;
    };

    using Listener = std::function<void()>;

    static constexpr unsigned kTimerMilliseconds = 20;
    // Auto-repeat: the first scroll at tick 0, then on every even tick above 10.
    static constexpr int kFirstRepeatTick = 12;

    // A horizontal bar gets a fixed height, a vertical one a fixed width.
    ScrollBarPanel(bool vertical, int priority, SizeI preferred, const Colors& colors);
    // With the standard colours.
    ScrollBarPanel(bool vertical, int priority, SizeI preferred);
    ~ScrollBarPanel() override;

    // Clamps p into [minimum, max(minimum, maximum - page)]; on a change calls
    // the listener and repaints. Whether the position changed.
    virtual bool SetPosition(std::int64_t position);
    // Kinds 1 and 5 move by a line, 2 and 4 by a page; others do nothing here.
    virtual void Scroll(int part, bool repeat);
    // Pixels the mouse lies beyond the bar's ends while the thumb is dragged
    // (negative before the start), every timer tick.
    virtual void OnOvershoot(int pixels) {}
    // The colour the arrows fade from when the mouse is not over the bar.
    virtual common::renderer::Color GetArrowBaseColor() const { return m_colors.track; }
    virtual void DrawExtraPart(common::renderer::Renderer& renderer, int index) {}

    void Paint(common::renderer::Renderer& renderer, const RectI& update) override;
    void OnTimer(unsigned id) override;
    bool OnLButtonDown(PointI point, int flags) override;
    bool OnLButtonUp(PointI point, int flags) override;
    bool OnLButtonDblClk(PointI point, int flags) override;  // as a press
    bool OnMouseMove(PointI point, int flags) override;
    void OnMouseLeave() override;

    // The maximum is kept at least the minimum; the position is re-clamped.
    void SetRange(std::int64_t minimum, std::int64_t maximum);
    void SetPageSize(std::int64_t page);
    void SetLineSize(std::int64_t line) { m_line = line; }
    std::int64_t GetPosition() const { return m_position; }
    std::int64_t GetPage() const { return m_page; }
    std::int64_t GetLine() const { return m_line; }
    // {minimum, maximum}
    std::pair<std::int64_t, std::int64_t> GetRange() const { return {m_minimum, m_maximum}; }
    void SetListener(Listener listener) { m_listener = std::move(listener); }

    // Appends an extra part; the number of parts.
    int AddPart(int size, bool alwaysEnabled);
    // Back to the six standard parts.
    void ResetParts();
    int GetPartCount() const { return static_cast<int>(m_parts.size()); }
    const Part& GetPart(int index) const { return m_parts[index]; }

    // Places the parts in the rect; false when the arrows find no room.
    bool Layout();
    // page > 0 and page < maximum - minimum, as the last layout found.
    bool IsScrollable() const { return m_scrollable; }
    bool IsHorizontal() const { return m_horizontal; }
    bool IsTimerRunning() const { return m_timer != 0; }
    const Colors& GetColors() const { return m_colors; }

protected:
    // Ends every press (after a pop-up took the button-up, for one).
    void ReleaseParts();
    // The mouse point of the last move.
    PointI GetLastMousePoint() const { return m_lastMouse; }
    // Draws an arrow polygon in the square rect pointing along or against the
    // bar (forward: right or down).
    void DrawArrow(common::renderer::Renderer& renderer, const RectI& rect, bool forward,
                   common::renderer::Color color) const;
    // The colour arrows and labels take when the bar cannot scroll.
    common::renderer::Color GetDisabledColor() const;

private:
    // Implementation details follow.
    int Along(PointI point) const { return m_horizontal ? point.x : point.y; }
    int Start(const RectI& rect) const { return m_horizontal ? rect.left : rect.top; }
    int End(const RectI& rect) const { return m_horizontal ? rect.right : rect.bottom; }
    // A rect from start to end along the bar, across the whole bar.
    RectI Span(int start, int end) const;
    // One tick of the animation and the auto-repeat.
    void TimerStep();
    void StartTimer();
    void StopTimer();
    void DragThumb(PointI point);
    void PaintThumb(common::renderer::Renderer& renderer);

    bool m_horizontal;
    unsigned m_timer = 0;
    int m_tickCount = 0;
    int m_dragOffset = 0;
    int m_overshoot = 0;
    PointI m_lastMouse;
    bool m_scrollable = false;
    std::int64_t m_minimum = 0;
    std::int64_t m_maximum = 100;
    std::int64_t m_position = 0;
    std::int64_t m_line = 1;
    std::int64_t m_page = 10;
    std::vector<Part> m_parts;
    Colors m_colors;
    Listener m_listener;
};

}  // namespace vis::layout
