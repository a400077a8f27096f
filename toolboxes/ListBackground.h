// The background erase of the tool boxes' owner-drawn lists, whose rows
// paint themselves in full.
#pragma once

#include "platform/afxwin/afxwin.h"

// Fills the list's client area outside the block of rows (from the client's
// top-left corner to the last row's bottom-right corner) and outside the
// header with the window colour, or the button-face colour while the list is
// disabled. Answers TRUE (erased), for WM_ERASEBKGND.
BOOL EraseOutsideRows(CListCtrl& list, CDC* dc);
