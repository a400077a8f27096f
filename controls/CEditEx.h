// CEditEx is an edit control that turns Escape into IDCANCEL for its parent
// and selects its whole text on Ctrl+A.
#pragma once

#include "platform/afxwin/afxwin.h"

class CEditEx : public CEdit {
public:
    CEditEx() = default;

protected:
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()
};
