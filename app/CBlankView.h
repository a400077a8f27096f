// CBlankView stands in the document windows for the trace's graph and table
// view until that view is part of the program: it paints the window colour.
#pragma once

#include "platform/afxwin/afxwin.h"

class CBlankView : public CView {
    DECLARE_DYNCREATE(CBlankView)

public:
    void OnDraw(CDC* pDC) override;
};
