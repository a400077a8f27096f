// CResizableDialog is a dialog in the interface font that the user can size:
// it gets a sizing border when it is made, cannot be made smaller than it
// starts, shows a size grip in its lower right corner and re-lays out its
// controls with a CResizer. It starts at its template's size, or, where that
// is larger than the work area of its monitor (a large template in a large
// font), as large as that work area, its controls following by their anchors.
#pragma once

#include "controls/CGuiFontDialog.h"
#include "controls/CResizer.h"
#include "controls/CSizeGrip.h"

class CResizableDialog : public CGuiFontDialog, public CResizer {
public:
    explicit CResizableDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // The dialog's own initialisation, then the fit to the work area.
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    CSizeGrip m_sizeGrip;
    CSize m_minTrackSize{0, 0};  // the window size it starts with (pixels); 0 until it is made

private:
    // Shrinks a window larger than its monitor's work area to that size
    // (the resizer lays the controls out for it), makes that the smallest
    // size, and places it again.
    void FitIntoWorkArea();
};
