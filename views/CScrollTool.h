// CScrollTool is an owner-drawn scroll bar with a signed 64-bit range: two
// arrow buttons, two track parts and a thumb with a dotted grip. Pressed
// parts repeat after a delay, the thumb can be dragged (and snaps back while
// the pointer is far off to the side), and every position change, drag start
// and drag end reaches the parent at once as WM_NOTIFY with a
// CScrollTool::Notification. Line and page steps can go to a delegate
// instead of moving the tool. User-interface thread only.
#pragma once

#include <array>
#include <cstdint>

#include "platform/afxwin/afxwin.h"

class IMutableScroller;

class CScrollTool : public CWnd {
public:
    // Scroll types and the parts of the bar they belong to (the same numbers).
    enum ScrollType : int { LineBack = 0, PageBack = 1, PageForward = 2, LineForward = 3 };

    // Notification codes.
    static constexpr UINT kPositionSet = 0xF000;
    static constexpr UINT kDragStarted = 0xF001;
    static constexpr UINT kDragEnded = 0xF002;

    // What the parent receives, synchronously (wParam = the control id).
    struct Notification {
        NMHDR hdr;
        std::int64_t delta;  // new position minus old; 0 for drag start and end
        int overshoot;       // pixels the dragged pointer lies beyond the bar's ends, signed; 0 otherwise
    };

    static constexpr int kMinThumbLength = 10;  // pixels
    static constexpr UINT kRepeatInterval = 80;  // ms between timer ticks of a pressed part
    static constexpr int kRepeatDelayTicks = 6;  // ticks that only count before the first repeat
    static constexpr int kSnapBackDistance = 100;  // pixels across the bar at which a dragged thumb returns

    CScrollTool();
    ~CScrollTool() override;

    // horizontal: arrows left and right; otherwise up and down.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, bool horizontal);
    // Not owned; null moves the tool itself again.
    void SetDelegate(IMutableScroller* scroller) { m_delegate = scroller; }
    // Pixels along the bar for each arrow; −1 takes the bar's thickness
    // (at most half its length).
    void SetArrowSize(int pixels);
    // False (and disabled, thumb hidden, position = minimum, no notification)
    // when page or line is negative or minimum + page >= maximum. It never
    // enables the window: the owner does that before.
    bool SetRange(std::int64_t minimum, std::int64_t maximum, std::int64_t line, std::int64_t page, bool redraw);
    // Clamps to minimum .. maximum − page and notifies kPositionSet, also
    // when nothing moved.
    void SetPosition(std::int64_t position, bool redraw);
    std::int64_t GetPosition() const { return m_position; }
    std::int64_t GetMinimum() const { return m_minimum; }
    std::int64_t GetMaximum() const { return m_maximum; }

    // One line or page step (ScrollType); nothing while disabled.
    virtual void Scroll(int type);

protected:
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnEnable(BOOL enable);
    DECLARE_MESSAGE_MAP()

private:
    // Implementation details follow.
    static constexpr int kParts = 4;

    void UpdateGeometry(int width, int height);
    std::int64_t ThumbLength() const;
    int ThumbOffset() const;
    // Along the bar: [start, end) of a part (0..3) or, with kParts, the thumb.
    std::pair<int, int> Span(int part) const;
    CRect RectAlong(int start, int end) const;
    CRect PartRect(int part) const { auto [s, e] = Span(part); return RectAlong(s, e); }
    int Along(CPoint p) const { return m_horizontal ? p.x : p.y; }
    int Length() const;
    bool OnThumb(CPoint p) const;
    bool PartHolds(int part, CPoint p) const;
    void Press(CPoint point);
    void Release();
    void Drag(CPoint point);
    void UpdateHot(CPoint point);
    void Notify(UINT code, std::int64_t delta);
    // Each arrow only where it meets paint (client pixels).
    void PaintArrows(CDC& dc, const RECT& paint);
    void PaintTrack(CDC& dc);
    void PaintThumb(CDC& dc, CRect thumb);

    bool m_horizontal = false;
    int m_arrowSize = 0;
    int m_fixedArrowSize = -1;
    CBrush m_gripBrush;
    std::array<bool, kParts> m_pressed{};
    std::array<bool, kParts> m_hot{};
    std::array<int, kParts> m_repeatCount{};
    bool m_thumbDragging = false;
    int m_dragOffset = 0;  // pointer minus thumb start when the drag began, pixels
    CPoint m_lastPoint{0, 0};
    bool m_pageFlash = false;
    int m_overshoot = 0;
    int m_trackLength = 0;
    std::int64_t m_minimum = 0;
    std::int64_t m_maximum = 100;
    std::int64_t m_page = 10;
    std::int64_t m_line = 1;
    std::int64_t m_position = 0;
    std::int64_t m_dragStartPosition = 0;
    IMutableScroller* m_delegate = nullptr;  // not owned
    bool m_thumbShown = false;
};
