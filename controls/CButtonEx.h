// CButtonEx is a button that turns Escape into IDCANCEL for its parent, so
// that a tool box closes or gives up the way a dialog does.
#pragma once

#include "platform/afxwin/afxwin.h"

class CButtonEx : public CButton {
public:
    CButtonEx() = default;

protected:
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()
};
