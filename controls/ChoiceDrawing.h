// What the choice kinds share: the drop-down button at the right of the value
// cell and the answer to a click or key while no list can be opened.
#pragma once

#include "platform/mfc/afx.h"

class CDC;

// Draws the button square (the rightmost cell-height pixels, 2 pixels in on
// each side) with a Marlett down arrow, grey when read-only. Returns the part
// of the cell left for the value.
CRect DrawChoiceButton(CDC* dc, const CRect& valueCell, bool readOnly);
