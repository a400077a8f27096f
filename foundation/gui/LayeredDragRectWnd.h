// CLayeredDragRectWnd is the half-transparent rectangle that shows where a
// dragged pane or tool box would dock, also used to flash a window's frame.
// One instance serves the whole program (GraphEx_ShowDragRect); its window is
// made on first use and then only shown and hidden. User-interface thread only.
#pragma once

#include "platform/afxwin/afxwin.h"

class CLayeredDragRectWnd : public CWnd {
public:
    // Style bits.
    static constexpr int kFramed = 0x1;      // black with a face-coloured ring around a shadow area
    static constexpr int kCaptionInset = 0x2;  // the area starts below a caption's height
    static constexpr int kHintText = 0x4;    // the docking hint in the area

    CLayeredDragRectWnd() = default;

    // A layered pop-up owned by the main window, half transparent (alpha 128
    // of 255), made under per-monitor DPI awareness.
    bool Create();
    // Topmost at rect (screen coordinates), shown without activation, then
    // painted at once.
    void ShowAt(const RECT& rect, int style);
    // Painted once more, then hidden.
    void Hide();

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void Draw(CDC& dc, const CRect& client) const;

    BYTE m_style = 0;
};
