// CGlyphButton is a small window (not a button control) that shows a bitmap
// glyph, raised or flat, optionally as a toggle, and tells its parent with
// OCN_VALUECHANGED each time the mouse button is released after a press on
// it, wherever the release happens.
#pragma once

#include "platform/afxwin/afxwin.h"

// Frees the bitmap's handle, then loads the bitmap resource from the
// program's resource module; with mapSysColors the standard button greys and
// black become the current system colours. True when loaded (with mapping:
// when the resource exists).
bool LoadGlyphBitmap(CBitmap& bitmap, UINT resourceId, bool mapSysColors);

class CGlyphButton : public CWnd {
public:
    // Bits of the style word.
    enum : UINT {
        kFlat = 1,    // a border only under the mouse or when checked
        kToggle = 2,  // every release flips the checked state
    };

    CGlyphButton() = default;

    // A window of the class library's default class, without text.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Both repaint when the window exists; true when the bitmap was loaded.
    bool SetGlyph(UINT resourceId, bool mapSysColors);
    bool SetCheckedGlyph(UINT resourceId, bool mapSysColors);
    void SetChecked(bool checked);
    bool IsChecked() const { return m_checked; }
    // Clears the checked state unless the toggle bit is set.
    void SetStyle(UINT style);
    UINT GetButtonStyle() const { return m_style; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnEnable(BOOL bEnable);
    DECLARE_MESSAGE_MAP()

    CBitmap m_glyph;
    CBitmap m_checkedGlyph;
    CBitmap m_disabledGlyph;  // shown while the window is disabled, when a subclass loads one

private:
    void Press();
    void Repaint();
    bool IsFlat() const { return (m_style & kFlat) != 0; }
    void DrawGlyph(CDC& dc, const CRect& rect, bool sunken);

    int m_hover = 0;  // the mouse is inside
    bool m_pressed = false;
    bool m_checked = false;
    UINT m_style = 0;
};
