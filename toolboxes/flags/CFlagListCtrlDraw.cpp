// The flag list's rows: each drawn from its entry into a memory bitmap of
// the row's size and copied in one step, so rows do not flicker; the row
// height; and the background below the rows.
#include <algorithm>

#include "document/COrvalenDoc.h"
#include "document/Flag.h"
#include "document/FlagGroup.h"
#include "foundation/gui/FitTextToDCWidth.h"
#include "foundation/renderer/GraphEx.h"
#include "toolboxes/ToolBoxLists.h"
#include "toolboxes/flags/CFlagListCtrl.h"
#include "toolboxes/flags/FlagListTexts.h"

namespace {

constexpr int kTextIndent = 6;         // pixels from a column's left edge to its text
constexpr int kRightAlignedGap = 4;    // pixels from a right-aligned text to its column's edge
// Added to the left edge of column 0, not read from column 2, so the tree icon stays 40 pixels in
// however wide the icon columns are; 40 is two columns of kIconWidth 20.
constexpr int kMemberTreeX = 40;       // the tree icon of a member row (column 2's place)

// A value that is neither visible nor mixed falls to the default and shows as hidden.
int VisibilityIcon(int visibility) {
    switch (visibility) {
    case doc::FlagListEntry::kVisible:
        return CFlagListCtrl::kIconVisible;
    case doc::FlagListEntry::kMixedVisibility:
        return CFlagListCtrl::kIconPartlyVisible;
    default:
        return CFlagListCtrl::kIconHidden;
    }
}

// -1 for an entry of no kind (an empty group).
int KindIcon(const doc::FlagListEntry& entry) {
    switch (entry.GetKind()) {
    case doc::FlagKind::Flag: {
        // Cursors share the kind Flag with ordinary flags, so the flag itself has to be asked; an
        // entry that yields no flag gets the plain flag icon.
        const doc::Flag* flag = entry.AsFlag();
        return flag && flag->IsCursor() ? CFlagListCtrl::kIconCursor : CFlagListCtrl::kIconFlag;
    }
    case doc::FlagKind::TimeMeasurement:
        return CFlagListCtrl::kIconTimeMeasurement;
    case doc::FlagKind::BinaryMeasurement:
        return CFlagListCtrl::kIconBinaryMeasurement;
    case doc::FlagKind::Shading:
        return CFlagListCtrl::kIconShading;
    case doc::FlagKind::Mixed:
        return CFlagListCtrl::kIconMixedKinds;
    default:
        return -1;
    }
}

bool IsCursorEntry(const doc::FlagListEntry& entry) {
    const doc::Flag* flag = entry.AsFlag();
    return flag && flag->IsCursor();
}

// x places the text while column bounds it, so the two may differ. Without ETO_OPAQUE nothing is
// filled, and the row's background stays visible behind the text.
void DrawClipped(CDC& dc, int x, const CRect& column, const CString& text) {
    dc.ExtTextOut(x, column.top, ETO_CLIPPED, &column, text, static_cast<UINT>(text.GetLength()), nullptr);
}

// A time or duration text: right-aligned when it fits, else cut at its
// start and left-aligned, so that its end stays readable.
void DrawTimeText(CDC& dc, const CRect& column, const CString& text) {
    CString fitted = text;
    // The fit works on a copy, so comparing it with the original tells whether anything was cut.
    // For a column from 100 to 200 the limit is 90 pixels: a 60 pixel text fits and starts at 200
    // - 4 - 60 = 136, a cut one starts at 106 and ends by 196, which keeps the same gap of 4.
    const int width = FitTextToDCWidth(fitted, &dc, column.Width() - CFlagListCtrl::kTextRoom, false, true);
    const int x = fitted == text ? column.right - kRightAlignedGap - width : column.left + kTextIndent;
    DrawClipped(dc, x, column, fitted);
}

}  // namespace

HFONT CFlagListCtrl::ListFont() const {
    auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    return font ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

// The height comes from the font alone, measured on an information context of the display: a font
// of height 13 without external leading gives rows of 14 pixels. The icons, 32 pixels high, do not
// count.
void CFlagListCtrl::MeasureItem(LPMEASUREITEMSTRUCT measureItem) {
    CDC display;
    display.CreateIC(L"DISPLAY", nullptr, nullptr, nullptr);
    CFont* old = display.SelectObject(CFont::FromHandle(ListFont()));
    TEXTMETRICW metrics{};
    display.GetTextMetrics(&metrics);
    display.SelectObject(old);
    measureItem->itemHeight = static_cast<UINT>(metrics.tmHeight + metrics.tmExternalLeading + 1);
}

// Only what lies outside the rows and the header: the rows paint
// themselves in full.
BOOL CFlagListCtrl::OnEraseBkgnd(CDC* dc) { return EraseOutsideRows(*this, dc); }

// originX is where the header's left edge lies in the coordinates of the caller's bitmap. Without
// a header each column is empty at originX, so callers must cope with zero width.
CFlagListCtrl::ColumnEdges CFlagListCtrl::ReadColumnEdges(int originX) const {
    ColumnEdges edges{};
    CHeaderCtrl* header = GetHeaderCtrl();
    for (int column = 0; column < kColumnCount; ++column) {
        CRect r(0, 0, 0, 0);
        if (header)
            header->GetItemRect(column, &r);
        edges.left[column] = originX + r.left;
        edges.right[column] = originX + r.right;
    }
    return edges;
}

// The order of the drawing steps matters: DrawBackground covers the whole bitmap and sets the text
// colour, then icons, swatch and texts go on top of it.
void CFlagListCtrl::DrawItem(LPDRAWITEMSTRUCT drawItem) {
    CDC* target = CDC::FromHandle(drawItem->hDC);
    const CRect bounds(drawItem->rcItem);
    if (bounds.IsRectEmpty())
        return;
    ExcludeHeader(*this, *target);
    CDC memory;
    memory.CreateCompatibleDC(target);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(target, bounds.Width(), bounds.Height());
    CBitmap* oldBitmap = memory.SelectObject(&bitmap);
    // A new memory context starts with the system's default font; taking over the font of the
    // target makes the texts measured and drawn here match the list's.
    CFont* oldFont = memory.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(drawItem->hDC, OBJ_FONT))));
    memory.SetBkMode(TRANSPARENT);
    // The memory bitmap holds the row alone: x 0 is the row's left edge.
    const CRect row(0, 0, bounds.Width(), bounds.Height());
    if (const doc::FlagListEntry* entry = GetEntry(static_cast<int>(drawItem->itemID))) {
        // Header rectangles do not include the horizontal scroll, and the bitmap starts at the
        // row's left edge. Scrolled by 30 with the row's left at -30, the origin is -30 + 30 = 0.
        const ColumnEdges edges = ReadColumnEdges(-GetScrollPos(SB_HORZ) - bounds.left);
        DrawBackground(memory, row, *entry, drawItem->itemState);
        DrawIcons(memory, row, edges, static_cast<int>(drawItem->itemID), *entry);
        DrawSwatch(memory, row, edges, *entry);
        DrawTexts(memory, row, edges, *entry);
    } else {
        // A row without an entry must still be filled, because a new bitmap's content is undefined
        // and all of it is copied to the screen.
        memory.FillSolidRect(&row, ::GetSysColor(IsWindowEnabled() ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    target->BitBlt(bounds.left, bounds.top, bounds.Width(), bounds.Height(), &memory, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the memory context, being declared after it, and GDI does not
    // delete a bitmap that is still selected; so the old objects go back first.
    memory.SelectObject(oldFont);
    memory.SelectObject(oldBitmap);
}

// The first case that applies wins: disabled list, selected row, cursor row, plain row. A selected
// cursor therefore looks like any other selected row.
void CFlagListCtrl::DrawBackground(CDC& dc, const CRect& row, const doc::FlagListEntry& entry, UINT state) {
    const bool listFocused = ::GetFocus() == m_hWnd;
    // DrawTexts uses the colour left here. It changes below just for the solid highlight of a
    // focused list, where the themed selection could not be drawn.
    dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    if (!IsWindowEnabled()) {
        dc.FillSolidRect(&row, ::GetSysColor(COLOR_BTNFACE));
    } else if (state & ODS_SELECTED) {
        const COLORREF themed = listFocused ? GraphEx_AdjustColorHLS(::GetSysColor(COLOR_HIGHLIGHT), 1.4, 0.9)
                                            : GraphEx_AdjustColorHLS(::GetSysColor(COLOR_BTNFACE), 0.95, 0.9);
        CRect fill = row;
        dc.FillSolidRect(&row, ::GetSysColor(COLOR_WINDOW));
        if (!GraphEx_DrawThemedSelection(&dc, &fill, 0, 0, 0, 0, themed, 1)) {
            dc.FillSolidRect(&row, ::GetSysColor(listFocused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
            if (listFocused)
                dc.SetTextColor(::GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
    } else if (IsCursorEntry(entry)) {
        if (GraphEx_IsThemeActive())
            dc.FillSolidRect(&row, GraphEx_AdjustColorHLS(::GetSysColor(COLOR_BTNFACE), 1.01, 1.0));
        else
            GraphEx_FillHalftoneRect(&dc, &row, false);
    } else {
        dc.FillSolidRect(&row, ::GetSysColor(COLOR_WINDOW));
    }
    if (listFocused && (state & ODS_FOCUS)) {
        CRect focus = row;
        if (GraphEx_IsThemeActive())
            focus.DeflateRect(1, 1);
        // DrawFocusRect depends on the context's text and background colours, and FillSolidRect
        // has changed the latter. Both are set to fixed values for the frame and then put back, so
        // that the texts keep the colour chosen above.
        const COLORREF oldText = dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
        const COLORREF oldBack = dc.SetBkColor(::GetSysColor(COLOR_WINDOW));
        dc.DrawFocusRect(&focus);
        dc.SetBkColor(oldBack);
        dc.SetTextColor(oldText);
    }
}

void CFlagListCtrl::DrawIcons(CDC& dc, const CRect& row, const ColumnEdges& edges, int rowIndex,
                              const doc::FlagListEntry& entry) {
    // Centres the icon even when it is higher than the row: in a row of 14 pixels top is 7 - 16 =
    // -9, and the bitmap's edges cut off the rest.
    const int top = row.CenterPoint().y - kIconHeight / 2;
    const doc::FlagGroup* group = entry.GetGroup();
    if (!entry.IsGroup() && group) {
        // The icon of a member depends on the row below it: the branch ends at the last row, at a
        // group's row or at a flag outside this group. Inserting or deleting a row can thus change
        // how the row above must look.
        const doc::FlagListEntry* next = GetEntry(rowIndex + 1);
        const bool more = next && !next->IsGroup() && next->GetGroup() == group;
        m_icons.Draw(&dc, more ? kIconTreeBranch : kIconTreeEnd, CPoint(edges.left[0] + kMemberTreeX, top),
                     ILD_TRANSPARENT);
        // Member rows show neither visibility nor kind; the tree icon stands in their place.
        return;
    }
    if (entry.IsGroup())
        m_icons.Draw(&dc, entry.AsGroup()->IsExpanded() ? kIconGroupExpanded : kIconGroupCollapsed,
                     CPoint(edges.left[kExpanderColumn], top), ILD_TRANSPARENT);
    m_icons.Draw(&dc, VisibilityIcon(entry.GetVisibility()), CPoint(edges.left[kVisibilityColumn], top),
                 ILD_TRANSPARENT);
    if (const int kind = KindIcon(entry); kind >= 0)
        m_icons.Draw(&dc, kind, CPoint(edges.left[kKindColumn], top), ILD_TRANSPARENT);
}

void CFlagListCtrl::DrawSwatch(CDC& dc, const CRect& row, const ColumnEdges& edges, const doc::FlagListEntry& entry) {
    // Measurements and empty groups get no swatch. Cursors do, since their kind is Flag.
    const doc::FlagKind kind = entry.GetKind();
    if (kind != doc::FlagKind::Flag && kind != doc::FlagKind::Shading && kind != doc::FlagKind::Mixed)
        return;
    // Leaves 6 pixels free on the left and 8 on the right, so a column of 50 gives a swatch of 36,
    // and one of 14 or less gives none.
    const CRect swatch(edges.left[kColorColumn] + kTextIndent, row.top + 2, edges.right[kColorColumn] - 8,
                       row.bottom - 2);
    if (swatch.Width() <= 0 || swatch.Height() <= 0)
        return;
    COLORREF color = 0;
    CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOW));
    CBrush brush(entry.GetColor(color));
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    dc.Rectangle(&swatch);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    const doc::FlagGroup* group = entry.AsGroup();
    // The strip replaces the single colour of a group with mixed colours; it is drawn one pixel
    // smaller on each side to keep the border.
    if (group && group->HasMixedColors()) {
        CRect inside = swatch;
        inside.DeflateRect(1, 1);
        m_colorStrip.Draw(&dc, inside.left, inside.top, inside.Width(), inside.Height(), 1.0f);
    }
}

void CFlagListCtrl::DrawTexts(CDC& dc, const CRect& row, const ColumnEdges& edges, const doc::FlagListEntry& entry) {
    const auto column = [&](int index) {
        return CRect(edges.left[index], row.top, edges.right[index], row.bottom);
    };
    const CRect name = column(kNameColumn);
    CString text(entry.GetName().c_str());
    FitTextToDCWidth(text, &dc, name.Width() - kTextRoom, false, false);
    DrawClipped(dc, name.left + kTextIndent, name, text);
    // The same text again, one pixel to the right. The fit left 10 pixels of the column free and
    // the indent takes 6, so the extra pixel still fits.
    if (IsCursorEntry(entry))
        DrawClipped(dc, name.left + kTextIndent + 1, name, text);  // looks bold
    DrawTimeText(dc, column(kPositionColumn), PositionText(entry));
    if (const CString length = LengthText(entry); !length.IsEmpty())
        DrawTimeText(dc, column(kLengthColumn), length);
    const CRect description = column(kDescriptionColumn);
    text = DescriptionLine(entry.m_description);
    FitTextToDCWidth(text, &dc, description.Width() - kTextRoom, false, false);
    DrawClipped(dc, description.left + kTextIndent, description, text);
}

CString CFlagListCtrl::PositionText(const doc::FlagListEntry& entry) const {
    return m_document ? CString(m_document->Format(entry.GetTime(), doc::Document::kRound, false).c_str()) : CString();
}

CString CFlagListCtrl::LengthText(const doc::FlagListEntry& entry) const {
    // Exactly -1 means no length, so a length of 0 is still formatted and shown.
    const std::int64_t length = GetEntryLength(&entry);
    if (length == -1 || !m_document)
        return CString();
    return CString(m_document->FormatTimeSpan(length, doc::Document::kRound).c_str());
}
