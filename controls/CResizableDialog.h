// CResizableDialog is a dialog in the interface font that the user can size:
// it gets a sizing border when it is made, cannot be made smaller than its
// template, shows a size grip in its lower right corner and re-lays out its
// controls with a CResizer.
#pragma once

#include "controls/CGuiFontDialog.h"
#include "controls/CResizer.h"
#include "controls/CSizeGrip.h"

class CResizableDialog : public CGuiFontDialog, public CResizer {
public:
    explicit CResizableDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    CSizeGrip m_sizeGrip;
    CSize m_minTrackSize{0, 0};  // the window size at creation (pixels)
};
