// What the import's two owner-drawn lists (the messages and the files) share:
// their font and two-line row height, the row background, the state icons at
// the row's left, the erasing below the last row, and a format's description.
#pragma once

#include "platform/afxwin/afxwin.h"
#include "platform/afxwin/controls.h"

class CImportFilter;

// The list's font; the interface font before the list has a window or a font.
CFont* ImportListFont(const CWnd& list);
// Two lines of the list's font and a margin: 2 x text height + 2 x external
// leading + margin.
UINT ImportRowHeight(const CWnd& list, int margin);
// The row background: the themed selection, or a fill with a line along the
// row's bottom, or the focus rectangle. Sets the DC's text colour for the
// row's text.
void DrawImportRowBackground(CDC& dc, const CRect& row, bool selected, bool focused);
// The 32 x 32 icon resource at (row left - 1), centred in the row's height.
void DrawImportRowIcon(CDC& dc, const CRect& row, UINT iconId);
// Fills the list's client area below its last row with the window colour;
// the rows paint themselves. Returns 1, as WM_ERASEBKGND does when it erased.
BOOL EraseBelowLastRow(CListBox& list, CDC* dc);
// The filter string's text before its first '|' (empty without one, or
// without a filter); an exception from the filter is logged.
CString FormatDescription(CImportFilter* filter);
