// ITextProvider gives a drop-down list the texts of its entries.
#pragma once

#include "platform/mfc/afx.h"

class ITextProvider {
public:
    virtual int GetCount() = 0;
    virtual CString GetEntryText(int index) = 0;

protected:
    ~ITextProvider() = default;
};
