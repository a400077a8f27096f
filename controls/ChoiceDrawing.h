// What the choice kinds share: the drop-down button at the right of the value
// cell, the value text beside it, and opening the text list.
#pragma once

#include "platform/mfc/afx.h"

class CDC;
class CPropertyCtrl;
class IChoiceProperty;
class ITextProvider;

// Draws the button square (the rightmost cell-height pixels, 2 pixels in on
// each side) with a Marlett down arrow, grey when read-only. Returns the part
// of the cell left for the value.
CRect DrawChoiceButton(CDC* dc, const CRect& valueCell, bool readOnly);

// The value's text 4 pixels into the part beside the button, clipped to it,
// in the interface font (bold when asked) and the arrow's colour.
void DrawChoiceText(CDC* dc, const CRect& rest, const CString& text, bool bold, bool readOnly);

// Opens the text list under the value cell (grid client coordinates) with
// the entry current selected (-1: none) and returns when it has closed.
void OpenTextChoiceList(CPropertyCtrl* grid, const CRect& valueCell, IChoiceProperty* choice, ITextProvider* texts,
                        int defaultIndex, int current);
