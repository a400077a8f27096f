// What the tool boxes' owner-drawn report lists (the Flags and the Signals
// box's) share: their rows paint themselves in full, each into a memory
// bitmap, so the background erase leaves them out, they tell their parent of
// changes with WM_NOTIFY codes of their own, and they open their context
// menus at the same place.
#pragma once

#include <optional>
#include <vector>

#include "platform/afxwin/afxwin.h"

// Fills the list's client area outside the block of rows (from the client's
// top-left corner to the last row's bottom-right corner) and outside the
// header with the window colour, or the button-face colour while the list is
// disabled. Answers TRUE (erased), for WM_ERASEBKGND.
BOOL EraseOutsideRows(CListCtrl& list, CDC* dc);

// Keeps a row's drawing on dc off the list's visible header.
void ExcludeHeader(CListCtrl& list, CDC& dc);

// The headings of a header control, in column order.
std::vector<CString> HeadingTexts(CHeaderCtrl& header);
// What a header needs beside a heading's text to show it whole, in pixels.
inline constexpr int kHeadingMargins = 12;

// WM_NOTIFY with an NMHDR of code from the list to its parent; nothing without one.
void NotifyParent(CWnd& list, UINT code);

// Where the context menu that WM_CONTEXTMENU asks for at screen opens, in
// client coordinates: at the mouse, and nowhere on the header; from the
// keyboard (screen (-1, -1)) in the middle of row, or of the list across
// when the row is wider. Nowhere for a row without a rectangle (-1: no row
// to open it at).
std::optional<CPoint> ContextMenuPoint(CListCtrl& list, CPoint screen, int row);
