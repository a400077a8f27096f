// What the property kinds share when the grid hands them a click or a typed
// character: the editor over the value cell, the answer to the grid, and the
// value text in the cell.
#pragma once

#include "controls/CInPlaceEditor.h"
#include "controls/CPropertyCtrl.h"

// Opens a self-deleting editor over the value cell with the grid as parent
// (id -1, border, commit on focus loss, modified from the start, so that
// leaving it commits even untouched), the grid's font and filter as input
// filter. A typed character other than Enter (0: none) is posted to it.
// When no editor can be made, the grid hears that the edit ended.
CInPlaceEditor* OpenPropertyEditor(CPropertyCtrl* grid, CFont* font, const CRect& valueCell, const CString& text,
                                   IInPlaceEditInputFilter* filter, UINT typed, bool modified = true);

// Tells the grid that a property ended its edit (OCN_VALUECHANGED or
// OCN_STATECHANGED). The grid's parent may delete the property while it
// hears of it: the caller does this last and touches nothing afterwards.
void AnswerGrid(CPropertyCtrl* grid, UINT code);

// A value's text at (cell left + indent, cell top + 1) in the grid's font
// (selected in dc), in the button-shadow colour when read-only.
void DrawValueText(CDC* dc, const CRect& valueCell, int indent, const CString& text, bool readOnly);
