// COrvalenDockBar: the dock bar of each side of the main frame. In the
// themed look its client and border areas are one flat panel colour, so
// the bars standing in it seem to float on one surface; the classic look
// is the class library's.
#pragma once

#include "platform/afxwin/afxwin.h"

class COrvalenDockBar : public CDockBar {
    DECLARE_DYNAMIC(COrvalenDockBar)

public:
    COrvalenDockBar() = default;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnNcPaint();
    DECLARE_MESSAGE_MAP()
};
