// The signal list's rows, each drawn into a memory bitmap of the row's size
// and copied in one step; the row height; and the tooltips of shortened
// cells, whose regions every paint records again.
#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "foundation/gui/FitTextToDCWidth.h"
#include "foundation/renderer/GraphEx.h"
#include "services/app/ProgramSettings.h"
#include "toolboxes/ToolBoxLists.h"
#include "toolboxes/signals/CSignalListCtrl.h"
#include "toolboxes/signals/SignalListCtrlContext.h"

namespace {

constexpr int kEllipsis = 3;                       // characters
constexpr COLORREF kMatchFill = RGB(255, 228, 143);
constexpr COLORREF kMatchOutline = RGB(225, 198, 120);
constexpr int kMinRowHeight = 18;                  // pixels
constexpr int kMaxRowHeight = 32;

}  // namespace

// Adding 2 and clearing the lowest bit makes the height even and one or two pixels more than a
// text line, before the limits apply. A sum of 21 gives 23, then 22; a sum of 15 gives 16, which
// the lower limit raises to 18.
int CSignalListCtrl::RowHeight(const TEXTMETRICW& metrics) {
    const int height = (metrics.tmHeight + metrics.tmExternalLeading + 2) & ~1;
    return std::clamp(height, kMinRowHeight, kMaxRowHeight);
}

// WM_GETFONT answers null when the control uses the system font, so the stock font stands in.
// FromHandle may return a temporary wrapper that MFC deletes in idle time: use the pointer at once
// and don't store it.
CFont* CSignalListCtrl::ListFont() const {
    auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    return CFont::FromHandle(font ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
}

void CSignalListCtrl::MeasureItem(LPMEASUREITEMSTRUCT measureItem) {
    CDC display;
    display.CreateIC(L"DISPLAY", nullptr, nullptr, nullptr);
    CFont* old = display.SelectObject(ListFont());
    TEXTMETRICW metrics{};
    display.GetTextMetrics(&metrics);
    display.SelectObject(old);
    measureItem->itemHeight = static_cast<UINT>(RowHeight(metrics));
}

// Maps a match, given as start and one past its end in the full text, to the text as shown. Where
// part of the match was cut away, the ellipsis is highlighted in its place, so a match hidden by
// the shortening still leaves a mark.
std::pair<int, int> CSignalListCtrl::ShownMatchRange(int start, int end, int textLength, int shownLength,
                                                     bool cutAtStart) {
    if (shownLength == textLength)
        return {std::min(start, shownLength), shownLength < end ? shownLength : end};
    // Example: 20 characters shown as 10 keep the first 7. A match 5 to 9 becomes 5 to 10, the
    // ellipsis included; a match 12 to 15 becomes 7 to 10, the ellipsis alone.
    if (!cutAtStart) {
        const int kept = shownLength - kEllipsis;
        return {std::min(start, kept), kept < end ? shownLength : end};
    }
    // Example: 20 characters shown as 10 keep the last 7, so cut is 13. A match 15 to 18 moves to
    // 5 to 8; a match 10 to 15 becomes 0 to 5; a match 2 to 5, wholly cut away, becomes 0 to 3,
    // the ellipsis alone.
    const int cut = textLength - shownLength + kEllipsis;  // characters left out, ellipsis counted
    return {start < cut ? 0 : start - cut + kEllipsis, cut < end ? end - cut + kEllipsis : kEllipsis};
}

// --- Painting ----------------------------------------------------------------------------------

void CSignalListCtrl::OnPaint() {
    // Every visible row records its regions again.
    m_tooltips.clear();
    // The whole client area must be repainted: rows outside the update region would otherwise not
    // be drawn, and their tooltips, just cleared, would be missing. This has to come before
    // Default(), whose painting takes over the enlarged region and validates it.
    Invalidate(TRUE);
    Default();
}

void CSignalListCtrl::DrawItem(LPDRAWITEMSTRUCT drawItem) {
    CDC* target = CDC::FromHandle(drawItem->hDC);
    const CRect bounds(drawItem->rcItem);
    const int rowIndex = static_cast<int>(drawItem->itemID);
    const CSignalListCtrlItem* item = GetItemAt(rowIndex);
    if (bounds.IsRectEmpty() || !item)
        return;
    ExcludeHeader(*this, *target);
    CDC memory;
    memory.CreateCompatibleDC(target);
    CBitmap bitmap;
    // The bitmap is made compatible with the target, since a new memory context holds a monochrome
    // one and would pass that format on.
    bitmap.CreateCompatibleBitmap(target, bounds.Width(), bounds.Height());
    CBitmap* oldBitmap = memory.SelectObject(&bitmap);
    // x 0 of the memory bitmap is the row's left edge.
    const CRect row(0, 0, bounds.Width(), bounds.Height());
    const bool group = !item->IsSignal();
    const auto* groupItem = group ? static_cast<const CSignalGroupItem*>(item) : nullptr;
    const bool sourceRow = groupItem && groupItem->GetSource();
    const bool listFocused = ::GetFocus() == m_hWnd;
    const bool themed = GraphEx_IsThemeActive();
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);

    // 1. Background and text colour.
    COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
    COLORREF back = ::GetSysColor(COLOR_WINDOW);
    bool themedSelection = false;
    if (!IsWindowEnabled()) {
        back = face;
    } else if (drawItem->itemState & ODS_SELECTED) {
        if (themed) {
            // The themed selection is painted over the plain background further down, so the text
            // keeps the window text colour. Without a theme the background itself carries the
            // selection: highlight colours with the focus, the button face without it.
            themedSelection = true;
        } else {
            back = listFocused ? ::GetSysColor(COLOR_HIGHLIGHT) : face;
            if (listFocused)
                text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
    }
    if (sourceRow)
        back = GraphEx_BlendColor(back, face, 1);
    memory.FillSolidRect(&row, back);
    if (themedSelection) {
        const COLORREF color = !listFocused ? GraphEx_AdjustColorHLS(face, 0.95, 0.9)
                               : sourceRow  ? GraphEx_AdjustColorHLS(::GetSysColor(COLOR_HIGHLIGHT), 1.3, 0.5)
                                            : GraphEx_AdjustColorHLS(::GetSysColor(COLOR_HIGHLIGHT), 1.4, 0.9);
        CRect fill = row;
        GraphEx_DrawThemedSelection(&memory, &fill, 0, 0, 0, 0, color, 1);
    }

    // 2 to 6. Images: tree lines, expander, check or eye, group icon.
    const int imageTop = (bounds.Height() - kImageHeight) / 2;
    const int level = item->GetLevel();
    DrawTreeLines(memory, *item, imageTop);
    int x = 2 + kLevelIndent * level;
    if (group) {
        m_images.Draw(&memory, ImageOf(rowIndex), CPoint(x, imageTop), ILD_TRANSPARENT);
        if (level > 0)
            m_images.Draw(&memory, kImageStub, CPoint(x, imageTop), ILD_TRANSPARENT);
        x += 14;
    }
    if (m_checkColumn) {
        m_images.Draw(&memory, item->GetCheckState() + (m_eyes ? kEyeOffset : 0), CPoint(x + 2, imageTop),
                      ILD_TRANSPARENT);
        x += 22;
    } else {
        x += 2;
    }
    if (group) {
        const int icon = sourceRow ? kImageSourceGroup : groupItem->IsAutomatic() ? kImageAutoGroup : kImageGroup;
        m_images.Draw(&memory, icon, CPoint(x, imageTop), ILD_TRANSPARENT);
        x += 20;
    }

    // 7. The focus rectangle.
    if ((drawItem->itemState & ODS_FOCUS) && listFocused) {
        CRect focus = row;
        if (themedSelection)
            focus.DeflateRect(1, 1);
        memory.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
        memory.SetBkColor(::GetSysColor(COLOR_WINDOW));
        memory.DrawFocusRect(&focus);
    }

    // 8 to 11. The texts of the two columns.
    const int textX = x + 2;
    CFont* oldFont = memory.SelectObject(sourceRow ? GraphEx_GetBoldFont() : GraphEx_GetUIFont());
    memory.SetBkMode(TRANSPARENT);
    memory.SetTextColor(text);
    CRect symbolColumn(0, 0, 0, 0);
    if (CHeaderCtrl* header = GetHeaderCtrl())
        header->GetItemRect(1, &symbolColumn);
    // The header measures its items from its own left edge. Subtracting the scroll position gives
    // the list's client coordinates, and subtracting bounds.left gives the row's. With the symbol
    // column at 100, a scroll position of 30 and bounds.left at -30, the result is 100 again.
    symbolColumn.OffsetRect(-GetScrollPos(SB_HORZ) - bounds.left, 0);
    const vis::Settings& settings = app::ProgramSettings::Instance()->GetVisSettings();
    // A group's name may run through both columns, as no symbol is drawn for it; a signal's name
    // stops where the symbol column starts.
    const CRect nameCell(textX, row.top, group ? symbolColumn.right : symbolColumn.left, row.bottom);
    const CString name = group ? groupItem->GetDisplayName() : static_cast<const CSignalItem*>(item)->GetNameText();
    if (DrawCellText(memory, name, nameCell, item->GetMatchRange(CSignalListCtrlItem::kNameColumn),
                     !settings.GetNameShortening().ellipsize))
        RecordTooltip(rowIndex, 0, nameCell, bounds, name);
    if (!group) {
        // The symbol never starts left of textX, so a very narrow name column can't push it over
        // the images.
        const CRect symbolCell(std::max<int>(textX, symbolColumn.left + 6), row.top, symbolColumn.right, row.bottom);
        const CString& symbol = static_cast<const CSignalItem*>(item)->GetSymbolText();
        if (DrawCellText(memory, symbol, symbolCell, item->GetMatchRange(CSignalListCtrlItem::kSymbolColumn),
                         !settings.GetSymbolShortening().ellipsize))
            RecordTooltip(rowIndex, 1, symbolCell, bounds, symbol);
    }
    memory.SelectObject(oldFont);
    target->BitBlt(bounds.left, bounds.top, bounds.Width(), bounds.Height(), &memory, 0, 0, SRCCOPY);
    // GDI can't delete a bitmap that is still selected, and bitmap is destroyed before memory, so
    // the old one goes back first.
    memory.SelectObject(oldBitmap);
}

// A vertical line for each outer level whose group goes on below this row,
// and a tee or corner at the row's own level. A later row of level i follows
// before any row of a smaller level exactly when the row's ancestor at level
// i (the row's item for its own level) has a later sibling with a row;
// groups have their rows before the signals of their parent.
void CSignalListCtrl::DrawTreeLines(CDC& dc, const CSignalListCtrlItem& item, int imageTop) {
    const CSignalListCtrlItem* at = &item;
    // level and at move outwards together, one step per round; level 0 gets no line. For a signal
    // at level 2 that is last in its group, while the group has a later sibling with rows, the
    // rounds draw a corner, then a vertical line one indent further left.
    for (int level = item.GetLevel(); level >= 1 && at; --level, at = at->GetParent()) {
        const CSignalGroupItem* parent = at->GetParent();
        if (!parent)
            break;
        bool later = false, passed = false;
        for (const auto& sibling : parent->GetChildren()) {
            if (sibling.get() == at) {
                passed = true;
                continue;
            }
            if (sibling->GetVisibleCount() <= 0)
                continue;
            // A signal's row follows every group's; a group's row follows only earlier groups'.
            if (at->IsSignal() ? passed && sibling->IsSignal() : passed || sibling->IsSignal()) {
                later = true;
                break;
            }
        }
        const int image = level == item.GetLevel() ? (later ? kImageTee : kImageCorner) : (later ? kImageLine : -1);
        if (image >= 0)
            m_images.Draw(&dc, image, CPoint(2 + kLevelIndent * (level - 1) + 18, imageTop), ILD_TRANSPARENT);
    }
}

bool CSignalListCtrl::DrawCellText(CDC& dc, const CString& text, const CRect& cell, std::pair<int, int> match,
                                   bool cutAtStart) {
    CString shown = text;
    FitTextToDCWidth(shown, &dc, cell.Width(), false, cutAtStart);
    if (m_matchHighlight && match.first < match.second) {
        const auto [start, end] = ShownMatchRange(match.first, match.second, text.GetLength(), shown.GetLength(),
                                                  cutAtStart && shown != text);
        if (start < end) {
            // Text extents turn the character range into pixels. The right edge stays within the
            // cell, and the bottom pixel stays free, so highlights in neighbouring rows don't
            // touch. The fill comes before the text, which is written transparently over it.
            const int left = cell.left + dc.GetTextExtent(shown.Left(start)).cx;
            const int right = std::min<int>(cell.right, left + dc.GetTextExtent(shown.Mid(start, end - start)).cx);
            const CRect highlight(left, cell.top, right, cell.bottom - 1);
            if (!highlight.IsRectEmpty()) {
                GraphEx_FillRoundRectGradient(&dc, &highlight, kMatchFill, 1, 1, false);
                GraphEx_DrawRoundRect(&dc, &highlight, kMatchOutline, 1, 1.0f, false, false);
            }
        }
    }
    TEXTMETRICW metrics{};
    dc.GetTextMetrics(&metrics);
    dc.ExtTextOut(cell.left, cell.top + (cell.Height() - metrics.tmHeight) / 2, ETO_CLIPPED, &cell, shown,
                  static_cast<UINT>(shown.GetLength()), nullptr);
    return shown != text;
}

// --- Tooltips ---------------------------------------------------------------------------------------

// The cell is measured from the row's left edge; the hit test gets client
// coordinates, so the region is kept in those.
void CSignalListCtrl::RecordTooltip(int row, int column, const CRect& cell, const CRect& bounds,
                                    const CString& text) {
    m_tooltips.push_back(TooltipRegion{TooltipId(row, column),
                                       CRect(bounds.left + cell.left, bounds.top, bounds.left + cell.right, bounds.bottom),
                                       text});
}

// MFC asks this while the mouse moves. The id stands for the cell, so moving to another cell
// changes the answer and with it the tooltip. A null toolInfo asks for the id alone.
INT_PTR CSignalListCtrl::OnToolHitTest(CPoint point, TOOLINFOW* toolInfo) const {
    for (const TooltipRegion& region : m_tooltips) {
        if (!region.rect.PtInRect(point))
            continue;
        if (toolInfo) {
            toolInfo->hwnd = m_hWnd;
            toolInfo->uId = region.id;
            toolInfo->rect = region.rect;
            // Freed by the class library.
            const std::size_t size = (static_cast<std::size_t>(region.text.GetLength()) + 1) * sizeof(wchar_t);
            // malloc is needed because MFC releases the text with free. The size counts the
            // terminator, which GetLength() leaves out; if the allocation fails, the text stays
            // null.
            toolInfo->lpszText = static_cast<LPWSTR>(std::malloc(size));
            if (toolInfo->lpszText)
                std::wmemcpy(toolInfo->lpszText, region.text.GetString(),
                             static_cast<std::size_t>(region.text.GetLength()) + 1);
        }
        return static_cast<INT_PTR>(region.id);
    }
    return -1;
}
