// COwnerDrawnButton is a push button that paints itself, in the desktop's
// "Button" theme when there is one, else in the classic look: hot tracking,
// a checked (latched) look set by its owner, Enter handled like a click, and
// a hook for subclasses that draw content beside the caption.
#pragma once

#include "platform/afxwin/afxwin.h"

class COwnerDrawnButton : public CButton {
public:
    COwnerDrawnButton() = default;

    // Paints with the state of the last paint request, the item rectangle
    // moved by offset, in the theme of pThemeWnd; other windows (a list row
    // that shows a button) call it with their own context.
    void DrawButton(CDC* pDC, CWnd* pThemeWnd, CPoint offset);
    // Repaints the whole button, erasing it.
    void SetChecked(bool checked);
    bool IsChecked() const { return m_checked; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    // Draws beside the caption; textRect may be moved to make room. Nothing here.
    virtual void DrawContent(CDC* pDC, const CRect& itemRect, CRect& textRect, bool pressed, bool disabled,
                             bool themed);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PreSubclassWindow() override;

    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

    CString m_caption;
    CRect m_itemRect;  // of the last paint request
    bool m_enterDown = false;
    bool m_pressed = false;
    bool m_hot = false;
    bool m_focused = false;
    bool m_disabled = false;
    bool m_checked = false;
    bool m_noFocusRect = false;
    bool m_noAccel = false;
    bool m_framed = true;  // no BS_FLAT

private:
    void DrawFrame(CDC* pDC, HTHEME theme, CRect& frame) const;
    void DrawCaption(CDC* pDC, HTHEME theme, CRect textRect) const;
    UINT CaptionFormat() const;
};
