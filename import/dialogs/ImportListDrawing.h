// What the import's two owner-drawn lists (the messages and the files) share:
// their font and two-line row height, the row background, the state icons at
// the row's left, the off-screen row, the erasing below the last row, and a
// format's description.
#pragma once

#include "platform/afxwin/afxwin.h"
#include "platform/afxwin/controls.h"

class CImportFilter;

// The list's font; the interface font before the list has a window or a font.
CFont* ImportListFont(const CWnd& list);
// Two lines of the list's font and a margin: 2 x text height + 2 x external
// leading + margin.
UINT ImportRowHeight(const CWnd& list, int margin);
// One row drawn off screen and copied onto the list in one piece, so that it
// never flickers: a bitmap of the row's size with the list's font selected,
// the row's top left at (0, 0). Present copies it; the destructor restores
// the memory DC.
class ImportRowBuffer {
public:
    ImportRowBuffer(CDC& target, const CRect& bounds, CFont* font);
    ~ImportRowBuffer();
    ImportRowBuffer(const ImportRowBuffer&) = delete;
    ImportRowBuffer& operator=(const ImportRowBuffer&) = delete;

    CDC& Dc() { return m_memory; }
    CRect Row() const { return CRect(0, 0, m_bounds.Width(), m_bounds.Height()); }
    void Present();

private:
    CDC& m_target;
    CRect m_bounds;
    CDC m_memory;
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap = nullptr;
    CFont* m_oldFont = nullptr;
};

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
