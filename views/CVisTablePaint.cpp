// The table pane's painting: rows and cells into the back buffer, the signal
// captions, the range strip, the current row and selected columns as an
// overlay, and the tool tips of shortened texts.
#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <string_view>

#include "document/CGuiSignal.h"
#include "document/COrvalenDoc.h"
#include "foundation/TextHelpers.h"
#include "foundation/gui/FitTextToDCWidth.h"
#include "foundation/renderer/GraphEx.h"
#include "foundation/renderer/ShadeFilters.h"
#include "resources/resource.h"
#include "services/app/ProgramSettings.h"
#include "services/app/ToolBoxAccess.h"
#include "views/CVisTable.h"

namespace {

// Tool-tip keys: a caption's is its column + 2 (the time column's 1); a
// cell's holds its painted row + 1 above bit 32, so the two never meet.
std::int64_t CaptionTipKey(int column) { return column + 2; }
// The time column is -1, so its low half is 0. Row 0, column 2 gives 1 << 32 | 3, a key no caption
// reaches.
std::int64_t CellTipKey(int row, int column) { return (std::int64_t{row} + 1) << 32 | (column + 1); }

// CreateBitmap reads scan lines padded to 16 bits, so each 8-pixel row takes a WORD of its own.
constexpr WORD kHatchRows[8] = {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88};
constexpr int kFarOff = 9999;  // px: a cell beyond this is not drawn
// Converting a double that an int cannot hold is undefined, so ToPixels clamps to this limit
// before its cast.
constexpr double kPixelLimit = 1e6;

// A strip distance as pixels, kept where an int holds it.
int ToPixels(double value) { return static_cast<int>(std::clamp(value, -kPixelLimit, kPixelLimit)); }

COLORREF Sys(int index) { return ::GetSysColor(index); }

// Draws nothing for an empty or reversed span; LineTo would otherwise run leftwards. DrawRows can
// pass one when the columns end left of the cell area. The pixel at x1 itself stays unpainted.
void Line(CDC* dc, int x0, int x1, int y) {
    if (x1 <= x0)
        return;
    dc->MoveTo(x0, y);
    dc->LineTo(x1, y);
}

}  // namespace

// --- Columns

int CVisTable::ColumnFromX(int x) {
    const int left = m_timeColumnShown + 5;
    COrvalenDoc* document = GetDocument();
    if (document == nullptr || x < left || x >= left + m_signalAreaWidth)
        return -1;
    // Walks the visible columns from the scrolled left edge, with 5 px between them. With edges
    // starting at 105 and widths 60 and 80, the first column takes 105 to 164 and the second
    // starts at 170. An x of 167 is past the first and before the second, so it gives -1. The
    // result indexes all the signals, hidden ones included.
    int columnLeft = left - HorzPosition();
    const auto& signals = document->GetSignals();
    for (int i = 0; i < static_cast<int>(signals.size()); ++i) {
        const doc::Signal* signal = signals[static_cast<std::size_t>(i)];
        if (!signal->IsVisible())
            continue;
        const int width = signal->GetGuiSignal()->GetColumnWidth();
        if (x < columnLeft)
            return -1;
        if (x < columnLeft + width)
            return i;
        columnLeft += width + 5;
    }
    return -1;
}

// The y range, 5 to m_headerHeight + 4, is the one the captions are drawn in.
int CVisTable::HitTestSignal(CPoint point) {
    return point.y > 4 && point.y < m_headerHeight + 5 ? ColumnFromX(point.x) : -1;
}

// --- The back buffer

void CVisTable::Draw(CDC* dc, const CRect& client) {
    COrvalenDoc* document = GetDocument();
    if (document == nullptr)
        return;
    UpdateHorzScrollBar();
    const COLORREF grid = GraphEx_BlendColor(Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNFACE), 2);
    const COLORREF side = GraphEx_BlendColor(Sys(COLOR_WINDOW), Sys(COLOR_BTNFACE), 1);
    // Painting fills this map again. DrawCell appends to an entry it finds, so without the
    // clearing old texts would pile up and old rectangles would still answer the mouse.
    m_toolTips.clear();
    const int right = client.right;
    const int height = client.Height();
    const CRect cellArea(m_timeColumnShown + 5, 0, right - m_flagColumnShown - m_rightStripWidth - 5, client.bottom);
    const bool focused = GetFocus() == this;
    const auto& signals = document->GetSignals();
    const int signalCount = static_cast<int>(signals.size());

    // The time column and its caption.
    dc->FillSolidRect(0, 0, m_timeColumnShown + 1, height, side);
    CString caption;
    caption.LoadString(IDS_TABLE_TIME);
    DrawSignalCaption(this, dc, CRect(5, 5, m_timeColumnShown, m_headerHeight + 5), caption, {}, L"", {}, false,
                      false, focused, false, 0, false, &m_toolTips, CaptionTipKey(-1));

    // The flag column, the scroll range's name below it and its caption.
    const int x1 = right - m_rightStripWidth;
    dc->FillSolidRect(x1 - m_flagColumnShown - 1, 0, m_flagColumnShown + 1, height, side);
    DrawCaptionBar(dc, CRect(x1 - m_flagColumnShown - 1, height - m_hScrollHeight, x1, height), RangeName());
    caption.LoadString(IDS_TABLE_FLAGS);
    DrawSignalCaption(this, dc, CRect(x1 - m_flagColumnShown, 5, x1 - 5, m_headerHeight + 5), caption, {}, L"", {},
                      false, false, focused, false, 0, false, &m_toolTips, CaptionTipKey(signalCount));

    // Every signal's left edge, hidden ones included (they take no width).
    m_columnX.assign(static_cast<std::size_t>(signalCount) + 1, 0);
    // The extra last entry lets column i end at m_columnX[i + 1] - 5. Widths of 60, hidden and 80
    // from x = 105 give 105, 170, 170, 255: the hidden column spans 170 to 165, which is empty, so
    // DrawCell skips it.
    int x = m_timeColumnShown + 5 - HorzPosition();
    for (int i = 0; i < signalCount; ++i) {
        m_columnX[static_cast<std::size_t>(i)] = x;
        const doc::Signal* signal = signals[static_cast<std::size_t>(i)];
        if (signal->IsVisible())
            x += signal->GetGuiSignal()->GetColumnWidth() + 5;
    }
    m_columnX[static_cast<std::size_t>(signalCount)] = x;
    const int contentRight = x - 5;

    // Built only when none is held, so the held table has to be dropped when the scroll position
    // or the rows per page change.
    if (!m_pageTable)
        m_pageTable = std::make_unique<CTable>(BuildTable(m_scrollTool.GetPosition(), m_rowsPerPage));

    // The pen is a local object, so the old one goes back into the context before this method
    // returns.
    CPen pen(PS_SOLID, 1, grid);
    CPen* oldPen = dc->SelectObject(&pen);
    CFont* oldFont = dc->SelectObject(GraphEx_GetUIFont());
    dc->SetBkMode(TRANSPARENT);
    DrawRows(dc, cellArea, contentRight, right, grid);

    // Drawn after the rows, since a flag's fill would cover the dividers. Each lies on the last
    // pixel of the column before it: with a next edge of 170 that is x = 164.
    for (int i = 1; i <= signalCount; ++i) {
        const int lineX = m_columnX[static_cast<std::size_t>(i)] - 6;
        if (lineX >= cellArea.left && lineX < cellArea.right) {
            dc->MoveTo(lineX, m_headerHeight + 5);
            dc->LineTo(lineX, client.bottom);
        }
    }
    dc->FillSolidRect(cellArea.left - 4, 0, 3, height, grid);
    dc->FillSolidRect(cellArea.right + 1, 0, 3, height, grid);

    // A paint passes false so that the header never scrolls the pane from within its own drawing.
    DrawHeader(dc, false);
    // Comes after DrawRows, which sets the m_firstShownTime that the page mark starts from.
    DrawRangeStrip(dc, client);
    dc->SelectObject(oldFont);
    dc->SelectObject(oldPen);
}

void CVisTable::DrawRows(CDC* dc, const CRect& cellArea, int contentRight, int right, COLORREF grid) {
    (void)grid;
    COrvalenDoc* document = GetDocument();
    const int flagColumn = static_cast<int>(document->GetSignals().size());
    const std::int64_t position = m_scrollTool.GetPosition();
    // These are results for later steps: -1 makes DrawOverlay paint nothing, and an empty
    // m_firstShownTime leaves out the page mark in DrawRangeStrip.
    m_selectedRow = -1;
    m_rowsDrawn = 0;
    m_firstShownTime.reset();
    dc->SetTextColor(Sys(COLOR_WINDOWTEXT));
    const CTable::Rows& rows = m_pageTable->GetRows();
    // Starts at the first row at or after the scroll position and stops at a full page, even if
    // the table holds more rows.
    for (auto it = rows.lower_bound(position); it != rows.end() && m_rowsDrawn < m_rowsPerPage; ++it) {
        const auto& [time, row] = *it;
        const int top = m_headerHeight + 7 + m_rowHeight * m_rowsDrawn;
        // The time is drawn along with a row's first cell. A row without cells still takes its
        // height and its lines, but shows no time and cannot become the selected row.
        bool timeDue = true;
        for (const CTable::Cell& cell : row.cells) {
            if (cell.column == flagColumn) {
                // A flag fills the row across; the time is drawn again on top.
                dc->SelectClipRgn(nullptr);
                // The fill covers whatever this row has drawn so far, so of several flags the last
                // one's colour and name stay visible.
                dc->FillSolidRect(0, top, right - m_rightStripWidth, m_rowHeight, row.colour);
                // The contrast colour stays in force for the time and the remaining cells, until
                // the row ends.
                dc->SetTextColor(GraphEx_GetContrastTextColor(row.colour));
                timeDue = true;
            }
            if (timeDue) {
                DrawCell(dc, cellArea, m_rowsDrawn, -1, document->Format(time, doc::Document::kRound, false));
                if (m_currentTime == time)
                    m_selectedRow = m_rowsDrawn;
                if (!m_firstShownTime)
                    m_firstShownTime = time;
                timeDue = false;
            }
            DrawCell(dc, cellArea, m_rowsDrawn, cell.column, cell.text);
        }
        // Counted up before the lines are placed, so they lie on the top pixel of the next row. A
        // flag's fill in that row paints over them.
        ++m_rowsDrawn;
        dc->SetTextColor(Sys(COLOR_WINDOWTEXT));
        dc->SelectClipRgn(nullptr);
        const int y = m_headerHeight + 7 + m_rowHeight * m_rowsDrawn;
        // Three pieces, because the grey bars beside the cell area separate them and the middle
        // one ends with the last column.
        Line(dc, 0, m_timeColumnShown + 4, y);
        Line(dc, cellArea.left, std::min(contentRight, cellArea.right), y);
        Line(dc, cellArea.right + 4, right - m_rightStripWidth, y);
    }
}

// Column -1 is the time and the signal count is the flag column; both are left-aligned. The
// signals between them are right-aligned and clipped to the cell area, as scrolling can push them
// under the side columns.
void CVisTable::DrawCell(CDC* dc, const CRect& cellArea, int row, int column, const std::wstring& text) {
    const int top = m_headerHeight + 7 + m_rowHeight * row;
    // Draw gives m_columnX one entry more than there are signals, so this equals the flag column's
    // index. Draw has to fill it before any cell is drawn.
    const int flagColumn = static_cast<int>(m_columnX.size()) - 1;
    CRect rect(0, top, 0, top + m_rowHeight);
    UINT align = DT_LEFT;
    bool clip = false;
    if (column < 0) {
        rect.left = 5;
        rect.right = m_timeColumnShown;
    } else if (column >= flagColumn) {
        rect.left = cellArea.right + 7;
        rect.right = cellArea.right + 7 + m_flagColumnShown;
    } else {
        rect.left = m_columnX[static_cast<std::size_t>(column)];
        rect.right = m_columnX[static_cast<std::size_t>(column) + 1] - 5;
        align = DT_RIGHT;
        clip = true;
    }
    CRect visible;
    dc->GetClipBox(&visible);
    // A cell outside the clip box is left before its text is measured, and so gets no tool tip
    // either.
    if (rect.left > kFarOff || rect.right < -kFarOff || !visible.IntersectRect(&visible, &rect))
        return;
    CRect textRect = rect;
    textRect.right -= 5;
    textRect.top += 2;
    CString shown(text.c_str());
    FitTextToDCWidth(shown, dc, textRect.Width(), false, false);
    ShowControlCharacters(shown);
    const int saved = clip ? dc->SaveDC() : 0;
    if (clip)
        dc->IntersectClipRect(&cellArea);
    // DT_NOPREFIX keeps an ampersand in the text from turning into an underline.
    const UINT format = DT_SINGLELINE | DT_NOPREFIX | align;
    dc->DrawText(shown, &textRect, format);
    if (column >= flagColumn && doc::IsCursorName(text)) {
        // The cursors' names stand out in a bold look.
        CRect bold = textRect;
        // The second pass, one pixel to the right, thickens the strokes. It relies on the
        // transparent background mode set in Draw; an opaque one would erase the first pass.
        bold.OffsetRect(1, 0);
        dc->DrawText(shown, &bold, format);
    }
    if (clip)
        dc->RestoreDC(saved);
    // Only a text that is shown unchanged goes without a tip; a change by either call above is
    // enough to record one.
    if (std::wstring_view(shown.GetString()) == text)
        return;
    // Several texts in one cell share a key and collect in one tip. The time is left out of the
    // appending, because a flag makes DrawRows draw the same time twice.
    const std::int64_t key = CellTipKey(row, column);
    auto found = m_toolTips.find(key);
    if (found == m_toolTips.end())
        m_toolTips.emplace(key, CaptionTip{textRect, {text}});
    else if (column >= 0)
        found->second.texts.push_back(text);
}

void CVisTable::DrawHeader(CDC* dc, bool makeCurrentVisible) {
    COrvalenDoc* document = GetDocument();
    if (document == nullptr)
        return;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    const int x0 = m_timeColumnShown + 5;
    const int x1 = x0 + m_signalAreaWidth;
    const int saved = dc->SaveDC();
    // A scrolled caption may begin left of the strip or end right of it, and must not spill over
    // the neighbouring captions.
    dc->IntersectClipRect(x0, 5, x1, m_headerHeight + 5);
    dc->FillSolidRect(x0, 5, x1 - x0, m_headerHeight, Sys(COLOR_WINDOW));

    // The default marker lies on the bar left of the first column, for a drop in front of all
    // signals.
    int marker = m_timeColumnShown + 1;
    m_dropIndex = 0;
    const bool focused = GetFocus() == this;
    const int current = document->GetCurrentIndex();
    const vis::Settings& settings = app::ProgramSettings::Instance()->GetVisSettings();
    const auto& signals = document->GetSignals();
    const int count = static_cast<int>(signals.size());
    int x = x0 - HorzPosition();
    for (int i = 0; i < count; ++i) {
        doc::Signal* signal = signals[static_cast<std::size_t>(i)];
        if (!signal->IsVisible())
            continue;
        const int w = signal->GetGuiSignal()->GetColumnWidth();
        // When the current column is to be made visible it may lie off either side, so the walk
        // then neither skips columns on the left nor stops at the right edge.
        if (x + w > x0 || makeCurrentVisible) {
            if (x >= x1 && !makeCurrentVisible)
                break;
            const bool isCurrent = current == i;
            if (x + w > x0 && x < x1) {
                const auto primary = settings.GetHeaderTextAndRule(*signal, true);
                const auto secondary = settings.GetHeaderTextAndRule(*signal, false);
                DrawSignalCaption(this, dc, CRect(x, 5, x + w, m_headerHeight + 5), primary.text.c_str(),
                                  primary.rule, secondary.text.c_str(), secondary.rule, signal->IsSelected(),
                                  isCurrent && focused, focused, false, signal->GetTimeOffset(), signal->IsLinked(),
                                  &m_toolTips, CaptionTipKey(i));
            }
            if (isCurrent && makeCurrentVisible) {
                // Scrolls the current column into the strip, then the pass
                // ends: the repaint draws the header again.
                const int dl = x - x0;
                // The last column also brings its 5 px gap into view.
                const int dr = x + w - x1 + (i == count - 1 ? 5 : 0);
                if (dl < 0) {
                    ScrollHorizontally(dl);
                    break;
                }
                if (dr > 0) {
                    // The smaller distance keeps the column's left edge in view. For a strip from
                    // 105 to 405, a column at 380 of width 80 has dl 275 and dr 55 and moves by
                    // 55. One at 205 of width 400 has dl 100 and dr 200 and moves by only 100.
                    ScrollHorizontally(std::min(dr, dl));
                    break;
                }
            }
        }
        // A column counts as passed once the cursor is beyond its middle, or when it is scrolled
        // out on the left. At x = 105 with width 60, a cursor at 136 passes it and one at 135 does
        // not.
        if (x + w / 2 < cursor.x || x + w < x0) {
            // Puts the 3 px marker in the middle of the 5 px gap. The clamp holds it on the bars
            // at either end of the strip.
            marker = std::clamp(x + w + 1, x0 - 4, x1 + 1);
            // Selected signals are not counted, so m_dropIndex is a position among the visible
            // unselected ones.
            if (!signal->IsSelected())
                ++m_dropIndex;
        }
        x += w + 5;
    }
    // The clipping has to go first, since the bars and the outermost marker positions lie outside
    // the strip.
    dc->RestoreDC(saved);
    const COLORREF bar = GraphEx_BlendColor(Sys(COLOR_BTNFACE), Sys(COLOR_WINDOW), 1);
    dc->FillSolidRect(x0 - 4, 0, 3, m_headerHeight + 5, bar);
    dc->FillSolidRect(x1 + 1, 0, 3, m_headerHeight + 5, bar);
    if (IsDragging())
        dc->FillSolidRect(marker, 5, 3, m_headerHeight, Sys(COLOR_WINDOWTEXT));
}

void CVisTable::RefreshHeader(bool makeCurrentVisible, bool notify) {
    // Without a context the header stays as it is, but the notification below still takes place.
    if (CDC* dc = BeginDirectDraw()) {
        dc->SelectObject(GraphEx_GetUIFont());
        DrawHeader(dc, makeCurrentVisible);
        CRect client;
        GetClientRect(&client);
        const CRect strip(m_timeColumnShown, 0, client.right - (m_rightStripWidth + m_flagColumnShown),
                          m_headerHeight + 5);
        EndDirectDraw(dc, &strip);
    }
    if (!notify)
        return;
    // The whole pane is repainted, but the tool boxes are updated only while this window is
    // visible.
    Invalidate();
    if (IsWindowVisible()) {
        UpdatePropertyToolBox(1);
        NotifyToolBoxes(kMeasureToolBox, m_view, false);
    }
}

int CVisTable::DrawRangeStrip(CDC* dc, const CRect& client) {
    COrvalenDoc* document = GetDocument();
    if (dc == nullptr || !m_pageTable || document == nullptr)
        return kRangeStripWidth;
    const std::int64_t start = document->GetStartTime();
    const double span = static_cast<double>(LastRowTime() - start);
    // A document whose first and last rows coincide has no scale.
    if (!(span > 0))
        return kRangeStripWidth;
    // 8 px are held back because the range mark is 8 px taller than its scaled length. With a
    // height of 408 and a span of 2000 the scale is 0.2: a range from 500 to 1500 gives y = 100
    // and h = 208, and the full span would give 408.
    const double scale = (client.Height() - 8) / span;
    const int left = client.right - 9;
    // A range that covers the whole document gets no mark.
    if (m_spanKind != kWholeDocument) {
        const int y = client.top + ToPixels(static_cast<double>(m_pageStart - start) * scale);
        const int h = ToPixels(static_cast<double>(GetPageSpan()) * scale) + 8;
        dc->FillSolidRect(left, y, 8, h, GraphEx_BlendColor(Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNFACE), 2));
    }
    if (!m_firstShownTime)
        return kRangeStripWidth;
    const std::int64_t pageEnd = m_pageTable->StepRows(m_rowsPerPage - 1);
    const int e = ToPixels(static_cast<double>(*m_firstShownTime - start) * scale);
    const int d = ToPixels(static_cast<double>(pageEnd - *m_firstShownTime) * scale);
    CBitmap pattern;
    pattern.CreateBitmap(8, 8, 1, 1, kHatchRows);
    CBrush hatch;
    hatch.CreatePatternBrush(&pattern);
    const int saved = dc->SaveDC();
    dc->SelectObject(&hatch);
    // A monochrome pattern brush takes its two colours from the context's text and background
    // colours.
    dc->SetTextColor(Sys(COLOR_WINDOWTEXT));
    dc->SetBkColor(Sys(COLOR_WINDOW));
    // Inset by one pixel within the range mark's width. The added 6 px of height keep the mark
    // visible when the page has a single row and d is 0.
    const CRect page(client.right - 8, client.top + e + 1, client.right - 2, client.top + e + d + 7);
    // Tying the brush origin to the mark makes the hatch start alike wherever the mark lies.
    dc->SetBrushOrg(page.left, page.top);
    dc->PatBlt(page.left, page.top, page.Width(), page.Height(), PATCOPY);
    // Takes the brush out of the context before it is destroyed and brings back the colours.
    dc->RestoreDC(saved);
    return kRangeStripWidth;
}

// Builds a one-row table at the document's end time on every call, so each painted range strip
// costs one more table. Without a document the result is 0.
std::int64_t CVisTable::LastRowTime() const {
    COrvalenDoc* document = GetDocument();
    return document ? BuildTable(document->GetEndTime(), 1).StepRows(0) : 0;
}

// --- The overlay

void CVisTable::DrawOverlay(CDC* dc, const CRect&) {
    // Relies on m_selectedRow and m_columnX as the last Draw left them.
    COrvalenDoc* document = GetDocument();
    if (m_selectedRow == -1 || document == nullptr)
        return;
    const int top = m_headerHeight + 7 + m_rowHeight * m_selectedRow;
    CRect row(1, top, m_timeColumnShown + m_signalAreaWidth + m_flagColumnShown + 9, top + m_rowHeight);
    CBrush highlight(Sys(COLOR_HIGHLIGHT));
    dc->FrameRect(&row, &highlight);
    // The second frame lies one pixel further out, which makes the outline 2 px thick. The row
    // starts at x = 1 to leave room for it.
    row.InflateRect(1, 1);
    dc->FrameRect(&row, &highlight);

    const CRect clip(m_timeColumnShown + 5, top + 2, m_timeColumnShown + 5 + m_signalAreaWidth,
                     top + m_rowHeight - 2);
    const COLORREF tint = GraphEx_BlendColor(Sys(COLOR_HIGHLIGHT), Sys(COLOR_WINDOW), 2);
    common::renderer::Shade50Filter filter(common::renderer::Color::FromColorRef(tint));
    const auto& signals = document->GetSignals();
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&clip);
    // The second bound guards against signals added since the last Draw, which have no edges in
    // m_columnX yet.
    for (std::size_t i = 0; i < signals.size() && i + 1 < m_columnX.size(); ++i) {
        if (!signals[i]->IsSelected() || !signals[i]->IsVisible())
            continue;
        // Runs from just after the previous column's divider to just before its own, so the tint
        // leaves both lines alone.
        CRect column(m_columnX[i] - 5, clip.top, m_columnX[i + 1] - 6, clip.bottom);
        column.IntersectRect(&column, &clip);
        if (!column.IsRectEmpty())
            GraphEx_ApplyPixelFilter(dc, &column, &filter, RGB(255, 255, 255));
    }
    dc->RestoreDC(saved);
}

// --- Tool tips

CString CVisTable::JoinToolTipTexts(std::vector<std::wstring> texts) {
    // The texts come by value, so sorting leaves the stored tip's order untouched. Case is
    // ignored, and texts that differ only in case may come out in either order.
    std::sort(texts.begin(), texts.end(), [](const std::wstring& a, const std::wstring& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
            return std::towlower(static_cast<wint_t>(x)) < std::towlower(static_cast<wint_t>(y));
        });
    });
    CString joined;
    for (std::size_t i = 0; i < texts.size() && i < static_cast<std::size_t>(kTipMaxTexts); ++i) {
        std::wstring text = texts[i];
        // The three dots count towards the limit, so a shortened text is exactly kTipMaxLength
        // long.
        if (text.size() > static_cast<std::size_t>(kTipMaxLength))
            text = text.substr(0, kTipMaxLength - 3) + L"...";
        joined += text.c_str();
        joined += L"\n";
    }
    // Closing dots show that further texts were left out.
    if (texts.size() > static_cast<std::size_t>(kTipMaxTexts))
        joined += L"...";
    return joined;
}

INT_PTR CVisTable::OnToolHitTest(CPoint point, TOOLINFOW* info) const {
    for (const auto& [key, tip] : m_toolTips) {
        if (!tip.rect.PtInRect(point))
            continue;
        // A tool tip control breaks lines at newlines only once it has a maximum width, and the
        // joined text puts each entry on its own line.
        if (_AFX_THREAD_STATE* state = AfxGetThreadState(); state->m_pToolTip != nullptr)
            state->m_pToolTip->SetMaxTipWidth(800);
        if (info != nullptr) {
            info->hwnd = m_hWnd;
            info->uId = static_cast<UINT_PTR>(key);
            info->rect = tip.rect;
            // MFC releases lpszText with free, so the text has to be a heap copy that outlives the
            // temporary CString.
            info->lpszText = ::wcsdup(JoinToolTipTexts(tip.texts).GetString());
        }
        return static_cast<INT_PTR>(key);
    }
    // -1 tells MFC that no tool is under the point; no key takes that value.
    return -1;
}
