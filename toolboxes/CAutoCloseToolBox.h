// CAutoCloseToolBox: a tool box opened floating next to the mouse for a quick
// look, which closes its floating frame by itself once the mouse has left it,
// unless the user pins it with the small pin button in its top-right corner.
// User-interface thread only.
#pragma once

#include "controls/CGlyphButton.h"
#include "toolboxes/CToolBox.h"

class CAutoCloseToolBox : public CToolBox {
public:
    static constexpr UINT kPinButtonId = 3050;
    static constexpr UINT_PTR kAutoCloseTimer = 1;
    static constexpr UINT kAutoCloseInterval = 200;  // ms between the looks at the cursor
    static constexpr int kAutoCloseMargin = 30;      // pixels around the frame that still count as inside

    CAutoCloseToolBox() = default;
    ~CAutoCloseToolBox() override;

    // Switches auto-close; it can be on only while the box floats. The pin
    // shows the opposite (pinned = stays open).
    void SetAutoClose(bool on);
    bool IsAutoClose() const { return m_autoClose; }
    CGlyphButton& GetPinButton() { return m_pin; }

    // Where a floating frame of frameSize goes for a point: its left at the
    // point, its bottom 15 pixels above it, held on the virtual screen (its
    // left and top win when the frame does not fit).
    static CPoint PlaceNear(CPoint point, CSize frameSize, const CRect& virtualScreen);

protected:
    // A hidden floating box: its frame moves next to the screen point and
    // auto-close comes on. Nothing for a visible or docked box or without a
    // point (-1); false then.
    bool PlaceHiddenFrameNear(int x, int y);
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    DECLARE_MESSAGE_MAP()

private:
    CGlyphButton m_pin;
    bool m_autoClose = false;
};
