// COrvalenToolBar: a tool bar whose images come from a bitmap with a mask
// colour (any size: the image width is the bitmap's width over the
// buttons), whose disabled images are computed from the normal ones, and
// whose background, borders and gripper follow the themed look (one flat
// panel colour) or the class library's classic look. A change of the
// desktop's style (WM_SYSCOLORCHANGE) rebuilds images and style.
// User-interface thread only.
#pragma once

#include "foundation/ImageKeyColor.h"
#include "platform/afxwin/afxwin.h"

class COrvalenToolBar : public CToolBar {
    DECLARE_DYNAMIC(COrvalenToolBar)

public:
    COrvalenToolBar() = default;

    // A dynamic bar with gripper, tool tips and fly-by prompts, 4-pixel margins;
    // flat and transparent only in the classic look.
    bool CreateBar(CWnd* parentFrame, UINT id);
    // The buttons of tool-bar resource toolBarId with the images of bitmap
    // bitmapId (0: the bitmap of toolBarId); mask: the bitmap's transparent
    // colour. False when the tool-bar resource is missing or damaged or lists
    // no button but separators.
    bool SetImages(UINT toolBarId, UINT bitmapId, COLORREF mask);
    // As CControlBar::EnableDocking, with the program's dock context in tool-bar mode.
    void EnableDocking(DWORD dockStyle);

    // Docked, the one answer to the frame's most-recent-width commit is no size;
    // docked modes of length -1 are the fixed layout; the rest the tool bar's,
    // floating ones at least as wide as the floating frame's caption needs
    // to show the bar's title whole.
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    // That width (pixels); 0 without a title.
    int FloatingCaptionWidth() const;

    const CImageList& NormalImages() const { return m_normalImages; }
    const CImageList& DisabledImages() const { return m_disabledImages; }

protected:
    bool BuildImageLists();
    void ReleaseImages();
    // The themed background over rect (client coordinates of dc).
    void FillThemedBackground(CDC& dc, const CRect& rect) const;
    // The lines of the separators, in the themed look (client coordinates).
    void DrawSeparatorLines(CDC& dc);

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnNcPaint();
    afx_msg void OnPaint();
    afx_msg void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

private:
    CBitmap m_normalBitmap;
    CBitmap m_disabledBitmap;
    CImageList m_normalImages;
    CImageList m_disabledImages;
    UINT m_toolBarId = 0;
    UINT m_bitmapId = 0;  // 0: the tool-bar id
    COLORREF m_mask = kImageKeyColor;
};
