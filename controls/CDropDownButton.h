// CDropDownButton is an owner-drawn button with a drop-down arrow at its
// right end, set off from the caption by an etched line.
#pragma once

#include "controls/COwnerDrawnButton.h"

class CDropDownButton : public COwnerDrawnButton {
public:
    CDropDownButton() = default;

protected:
    void DrawContent(CDC* pDC, const CRect& itemRect, CRect& textRect, bool pressed, bool disabled,
                     bool themed) override;
};
