// CTabTool is the small owner-drawn tab strip at the bottom left of a document
// view: one tab per pane caption, the selected one drawn on top, and two
// scroll buttons at the right end once the tabs no longer fit. Selecting a
// tab (by mouse or SelectTab) tells the parent with WM_NOTIFY and a
// CTabTool::Notification, also when the index did not change. Pressed scroll
// buttons repeat on a timer after a delay. User-interface thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/afxwin/afxwin.h"

class CTabTool : public CWnd {
public:
    static constexpr UINT kSelectionChanged = 0xF000;

    // What the parent receives, synchronously (wParam = the control id).
    struct Notification {
        NMHDR hdr;
        std::int32_t index;     // the selected tab
        std::int32_t previous;  // the tab selected before, or -1
    };

    // Auto-repeat of the pressed scroll buttons.
    static constexpr UINT_PTR kLeftTimer = 61441;
    static constexpr UINT_PTR kRightTimer = 61442;
    static constexpr UINT kRepeatInterval = 80;  // ms
    static constexpr int kRepeatDelayTicks = 4;  // ticks that only count, so the repeat starts 400 ms after the press
    static constexpr int kScrollStep = 10;       // pixels per press or repeat
    // Room kept free right of the last tab while scrolled, besides the two buttons.
    static constexpr int kFreeRoom = 10;  // pixels

    // The height comes from the interface font (GraphEx_GetUIFont).
    CTabTool();
    ~CTabTool() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Appends a tab; the first one added while none is selected becomes selected.
    void AddTab(const CString& caption);
    // Stores the index (not checked), repaints and notifies the parent.
    void SelectTab(int index);
    int GetCurSel() const { return m_selected; }
    // The interface font's text height + 3 pixels; also each scroll button's width.
    int GetHeight() const { return m_height; }

    // Pixels the tabs are scrolled to the left.
    int GetScrollOffset() const { return m_offset; }
    // Whether the last paint found that the tabs do not fit.
    bool IsOverflowing() const { return m_overflow; }
    // The scroll buttons' squares in client coordinates.
    CRect RightButtonRect() const;
    CRect LeftButtonRect() const;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // Implementation details follow.
    // Draws (or, with draw false, only measures) one tab whose left end is x
    // and moves x to where the next tab starts; returns the text height + 1.
    int DrawTab(CDC& dc, int& x, int y, COLORREF background, const CString& caption, bool draw) const;
    // Every tab but the selected one from x = left - offset; sets the
    // overflow flag. Returns the selected tab's x (or INT_MIN) and leaves x
    // where the tabs end.
    int DrawTabs(CDC& dc, const CRect& client, int& x);
    void PaintScrollButtons(CDC& dc);
    void Press(CPoint point);
    // One step of a pressed button (right: towards later tabs).
    void ScrollStep(bool right);
    void StopButton(bool right);

    bool m_rightPressed = false;
    bool m_rightHover = false;
    int m_rightRepeat = 0;
    bool m_leftPressed = false;
    bool m_leftHover = false;
    int m_leftRepeat = 0;
    int m_height;
    bool m_overflow = false;
    int m_offset = 0;
    std::vector<CString> m_captions;
    int m_selected = -1;
};
