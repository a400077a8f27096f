// IInPlaceEditInputFilter decides which typed characters reach an in-place
// editor and receives the text when the edit is committed. The property kinds
// that are edited as text implement it.
#pragma once

#include "platform/mfc/afx.h"

class IInPlaceEditInputFilter {
public:
    // Called once when the edit is committed, with the editor's text.
    virtual void ApplyText(CString text) = 0;
    // Whether a typed character is passed on to the editor; only ch matters
    // to the kinds.
    virtual bool AcceptChar(UINT ch, UINT repeatCount, UINT flags) = 0;

protected:
    // Never deleted through this interface.
    ~IInPlaceEditInputFilter() = default;
};
