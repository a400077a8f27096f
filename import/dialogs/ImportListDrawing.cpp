/*
 * Measures, paints and erases the rows of owner-drawn lists. A row is drawn into the DC of an
 * ImportRowBuffer, in coordinates that start at (0, 0), and reaches the list only through Present.
 * DrawImportRowBackground fills the whole row and sets the text colour, so it has to run before
 * the icon and the text are drawn.
 */
#include "import/dialogs/ImportListDrawing.h"

#include <algorithm>

#include "foundation/LoggedCall.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/sysicons.h"
#include "platform/mfc/resource_handle.h"
#include "services/import/ImportManager.h"

namespace {

constexpr int kIconSize = 32;
// The text colour of the rows: red 8, green 0, blue 0, near black.
constexpr COLORREF kTextColor = RGB(8, 0, 0);

}  // namespace

CFont* ImportListFont(const CWnd& list) {
    const auto font = list.GetSafeHwnd() ? reinterpret_cast<HFONT>(list.SendMessage(WM_GETFONT)) : nullptr;
    return font ? CFont::FromHandle(font) : GraphEx_GetUIFont();
}

ImportRowBuffer::ImportRowBuffer(CDC& target, const CRect& bounds, CFont* font)
    : m_target(target), m_bounds(bounds) {
    m_memory.CreateCompatibleDC(&target);
    // The bitmap is made compatible with the target, because a new memory DC holds a monochrome
    // bitmap and would yield another one.
    m_bitmap.CreateCompatibleBitmap(&target, bounds.Width(), bounds.Height());
    m_oldBitmap = m_memory.SelectObject(&m_bitmap);
    m_oldFont = m_memory.SelectObject(font);
}

ImportRowBuffer::~ImportRowBuffer() {
    // The old objects go back in before the members are destroyed, since GDI does not delete a
    // bitmap that is still selected into a DC.
    m_memory.SelectObject(m_oldFont);
    m_memory.SelectObject(m_oldBitmap);
}

void ImportRowBuffer::Present() {
    m_target.BitBlt(m_bounds.left, m_bounds.top, m_bounds.Width(), m_bounds.Height(), &m_memory, 0, 0, SRCCOPY);
}

UINT ImportRowHeight(const CWnd& list, int margin) {
    // The screen's DC serves for measuring, so this also works before the list has a window. A
    // text height of 13, no external leading and a margin of 5 give 31.
    CClientDC screen(nullptr);
    CFont* old = screen.SelectObject(ImportListFont(list));
    TEXTMETRICW metrics{};
    screen.GetTextMetrics(&metrics);
    screen.SelectObject(old);
    return static_cast<UINT>(2 * metrics.tmHeight + 2 * metrics.tmExternalLeading + margin);
}

void DrawImportRowBackground(CDC& dc, const CRect& row, bool selected, bool focused) {
    const bool themed = GraphEx_IsThemeActive();
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    COLORREF fill = themed ? face : GraphEx_BlendColor(window, face, 1);
    dc.SetTextColor(kTextColor);
    if (selected && !themed) {
        fill = ::GetSysColor(COLOR_HIGHLIGHT);
        dc.SetTextColor(::GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    dc.FillSolidRect(&row, fill);
    // The themed selection is painted over the plain fill, and the text keeps kTextColor; only the
    // unthemed selection switches to the highlight text colour.
    if (selected && themed) {
        CRect selection = row;
        GraphEx_DrawThemedSelection(&dc, &selection, 0, 0, 0, -1,
                                    GraphEx_AdjustColorHLS(::GetSysColor(COLOR_HIGHLIGHT), 1.4, 0.9), 1);
    }
    // The line takes the row's last pixel line and is drawn after the selection, which would
    // otherwise cover it.
    if (themed || !focused) {
        dc.FillSolidRect(row.left, row.bottom - 1, row.Width(), 1, GraphEx_BlendColor(window, fill, selected ? 2 : 1));
    } else {
        dc.SetBkColor(window);
        dc.DrawFocusRect(&row);
    }
}

BOOL EraseBelowLastRow(CListBox& list, CDC* dc) {
    CRect client;
    list.GetClientRect(&client);
    const int count = list.GetCount();
    if (count > 0) {
        CRect last;
        list.GetItemRect(count - 1, &last);
        // With a client area from 0 to 100 and a last row ending at 64, 64 to 100 is filled. If
        // the row ends at 130, the rectangle is empty and nothing is filled.
        client.top = std::max(client.top, last.bottom);
    }
    if (!client.IsRectEmpty())
        dc->FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
    return TRUE;
}

void DrawImportRowIcon(CDC& dc, const CRect& row, UINT iconId) {
    // Loaded without LR_SHARED, the icon belongs to this call and is destroyed after drawing;
    // otherwise each repaint would leak one.
    HICON icon = static_cast<HICON>(
        ::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(iconId), IMAGE_ICON, kIconSize, kIconSize, LR_DEFAULTCOLOR));
    if (icon == nullptr)
        return;
    ::DrawIconEx(dc.GetSafeHdc(), row.left - 1, row.top + (row.Height() - kIconSize) / 2, icon, kIconSize, kIconSize, 0,
                 nullptr, DI_NORMAL);
    ::DestroyIcon(icon);
}

CString FormatDescription(CImportFilter* filter) {
    if (filter == nullptr)
        return CString();
    CString text;
    // The returned true merely gives the wrapper a value. After an exception the text is searched
    // as it stands, so it stays empty if nothing had been written.
    CallLoggingFailures(CAT_IMPORT, L"FormatDescription", L"the filter string", [&] {
        filter->GetFilterString(text);
        return true;
    }, false);
    // "Abc files|*.abc" gives "Abc files".
    const int bar = text.Find(L'|');
    return bar < 0 ? CString() : text.Left(bar);
}
