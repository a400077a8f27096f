/*
 * Draws a table beside the graph's signal rows: one line per visible signal, in up to five equally
 * wide columns for the name or comment, the values at the red and blue cursors, the last value and
 * the unit. The settings choose the columns, and a hint takes their place when none is on. Paint
 * builds the column list and hands each entry to PaintColumn, which walks the rows and asks TextOf
 * and TextColor what to show. Measuring runs through the same path: while m_measure is set, the
 * rows' texts raise m_widest instead of being drawn, and Paint then passes the fitted width to the
 * context.
 */
#include "views/graph/SampleBarPanel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "document/Document.h"
#include "foundation/TextHelpers.h"
#include "foundation/renderer/FitTextToWidth.h"
#include "foundation/renderer/Renderer.h"
#include "platform/mfc/afx.h"
#include "resources/resource.h"
#include "services/app/ProgramSettings.h"
#include "views/ValueTexts.h"
#include "views/graph/GraphContext.h"
#include "views/graph/MeasuringPaint.h"
#include "views/graph/PanelBackground.h"
#include "views/graph/SignalHeaderPanel.h"
#include "views/graph/SignalRows.h"
#include "views/graph/VertScrollBarPanel.h"

namespace vis::graph {

namespace {

using common::renderer::Font;
using common::renderer::RectF;
using common::renderer::StockFont;
using common::renderer::TextAlign;
using common::renderer::VAlign;

constexpr Color kNeutralBackground{0xF4F4F4};
constexpr Color kHintColor{0x808080};
constexpr Color kMarkedTextColor{0xF8F8F8};
constexpr int kHintInset = 5;
constexpr int kTextPadding = 8;    // added to the widest text when the bar fits its columns
constexpr int kContrast = 96;      // luminance distance of a text from its column's background
constexpr int kMarkPadding = 2;    // around a marked value

const Settings& ViewSettings() { return app::ProgramSettings::Instance()->GetVisSettings(); }

void Fill(common::renderer::Renderer& renderer, const RectI& rect, Color color) {
    std::unique_ptr<common::renderer::Brush> brush(renderer.CreateBrush(color));
    renderer.FillRect(rect, brush.get());
}

// Every text of the bar stands on one line: a line break would move the rest
// below the row (and out of a marked value's box).
std::wstring OneLine(const std::wstring& text) {
    // The length is passed in both directions, so a null character inside the text does not end it
    // early.
    CString shown(text.c_str(), static_cast<int>(text.size()));
    ShowControlCharacters(shown);
    return std::wstring(shown.GetString(), static_cast<std::size_t>(shown.GetLength()));
}

}  // namespace

SampleBarPanel::SampleBarPanel(GraphContext* context, int priority)
    : Panel("SampleBarPanel", priority, {100, 100}, {0, 0}, {30000, 30000}), m_context(context) {}

SampleBarPanel::~SampleBarPanel() = default;

// Only requests the measuring when the panel has a width: the next paint does it and clears
// m_measure. A panel without width is painted here at once through a renderer of its own. If there
// is no renderer, m_measure stays set and the next Paint measures.
void SampleBarPanel::FitWidth(PointI, int) {
    m_measure = true;
    if (GetSize(layout::kHorizontal) > 0) {
        Invalidate();
        return;
    }
    common::renderer::Renderer* renderer = CreateRenderer();
    if (renderer == nullptr)
        return;
    Paint(*renderer, RectI{});
    ReleaseRenderer(renderer);
}

// m_measureDefault narrows the measuring to numbers and adds the signals' representative values.
// Unlike FitWidth, no request stays pending afterwards.
void SampleBarPanel::FitDefaultWidth() {
    m_measure = true;
    m_measureDefault = true;
    MeasureNow(*this);
    // Without a renderer (no window yet) nothing was measured: the next
    // paint draws.
    m_measure = false;
    m_measureDefault = false;
}

void SampleBarPanel::Paint(common::renderer::Renderer& renderer, const RectI&) {
    FillBackground(renderer, *m_context, m_rect);
    if (m_context->document == nullptr)
        return;
    const Settings& settings = ViewSettings();
    const doc::FlagList& flags = m_context->document->GetFlagList();
    // The missing flag, not the time of -1, marks an absent cursor: TextOf checks it before it
    // looks up any sample.
    const auto cursorColumn = [&](const doc::Flag* cursor, Color color) {
        const Color background = common::renderer::BlendColorTowards(color, m_context->backgroundColor, 4);
        return Column{ColumnKind::kValue, cursor != nullptr ? cursor->GetTime() : -1, cursor == nullptr, background,
                      color};
    };
    std::vector<Column> columns;
    const Color outline = m_context->flagOutlineColor;
    if (settings.GetLabelBar() != 0)
        columns.push_back({ColumnKind::kLabel, 0, false, kNeutralBackground, outline});
    if (settings.GetRedCurSampleBar())
        columns.push_back(cursorColumn(flags.m_redCursor, m_context->cursorRColor));
    if (settings.GetBlueCurSampleBar())
        columns.push_back(cursorColumn(flags.m_blueCursor, m_context->cursorBColor));
    if (settings.GetLastSampleBar())
        columns.push_back({ColumnKind::kValue, kLastValue, false, kNeutralBackground, outline});
    if (settings.GetUnitBar())
        columns.push_back({ColumnKind::kUnit, 0, false, kNeutralBackground, outline});
    // Nothing can be measured without columns, so a pending request is dropped here, or it would
    // take effect once a column is switched on.
    if (columns.empty()) {
        m_measure = false;
        PaintHint(renderer);
        return;
    }

    // Starts again at each paint; PaintColumn raises it while measuring, and 0 at the end means
    // that no text counted.
    m_widest = 0;
    // PaintColumn begins by popping a clip and pushing a new one. This push gives the first column
    // something to pop, and the pop after the loop removes what the last column left.
    renderer.PushClip();
    const double width = static_cast<double>(m_rect.Width()) / static_cast<double>(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i)
        PaintColumn(renderer, columns[i], m_rect.left + width * static_cast<double>(i),
                    m_rect.left + width * static_cast<double>(i + 1));
    renderer.PopClip();

    if (!m_measure)
        return;
    // Before the user chose a width, the first and the last values of every
    // shown signal count too, also of rows scrolled out of view: a value
    // column holds the numbers the signals can show.
    if (m_measureDefault && std::ranges::any_of(columns, [](const Column& c) { return c.kind == ColumnKind::kValue; })) {
        // The font must be the one PaintColumn draws with, or the measured width would not fit the
        // drawn text.
        Font* font = renderer.GetStockFont(StockFont::Bold);
        for (const doc::Signal* signal : m_context->document->GetSignals())
            if (signal->IsVisible())
                for (const std::wstring& text : RepresentativeValueTexts(*signal))
                    m_widest = std::max(m_widest, renderer.GetTextExtentI(text.c_str(), font).width + kTextPadding);
    }
    // Both flags are cleared before the context hears of the width, so that a paint which follows
    // from it draws instead of measuring again. The copy keeps which of the two calls is due.
    const bool fittingDefault = m_measureDefault;
    m_measure = false;
    m_measureDefault = false;
    // No text counted, for example because every cell is empty: the bar keeps its width.
    if (m_widest <= 0)
        return;
    // All columns are equally wide, so the widest text sets the width of each. With a widest text
    // of 72 pixels, m_widest is 80 and three columns take 240. The middle column's strip then runs
    // from 83 to 155, exactly 72 pixels: the padding of 8 is used up by one pixel at each column
    // edge and the strip's insets of 2 and 4.
    const int fitted = m_widest * static_cast<int>(columns.size());
    if (fittingDefault)
        m_context->FitSampleBarToTexts(fitted);
    else
        m_context->SetSampleBarWidth(fitted);
}

void SampleBarPanel::PaintHint(common::renderer::Renderer& renderer) {
    Fill(renderer, m_rect, kNeutralBackground);
    CString hint;
    hint.LoadString(IDS_SAMPLE_BAR_HINT);
    const RectF box{static_cast<float>(m_rect.left + kHintInset), static_cast<float>(m_rect.top + kHintInset),
                    static_cast<float>(m_rect.right - kHintInset), static_cast<float>(m_rect.bottom - kHintInset)};
    renderer.DrawText(box, hint.GetString(), TextAlign::Left, renderer.GetStockFont(StockFont::Normal), kHintColor,
                      VAlign::Top);
}

void SampleBarPanel::PaintColumn(common::renderer::Renderer& renderer, const Column& column, double left,
                                 double right) {
    // One-pixel lines of the panel's background stay between the columns.
    renderer.PopClip();
    // The pop above drops the row clip of the previous column, which would otherwise cut off this
    // one entirely.
    renderer.PushClip();
    // Neighbours round the same shared edge, so rounding errors do not add up. A bar 100 pixels
    // wide from 0 with three columns has edges at 33.33 and 66.67, which gives rectangles from 0
    // to 32, 34 to 66 and 68 to 99.
    RectI rect{static_cast<int>(std::lround(left)), m_rect.top, static_cast<int>(std::lround(right)) - 1,
               m_rect.bottom - 1};
    if (rect.left > m_rect.left)
        ++rect.left;
    Fill(renderer, rect, column.background);

    const int rowMargin = m_context->metrics.rowMargin;
    // The rows start where the signal header panel's do, so that each text stands beside its
    // signal; without that panel, the bar's own top serves.
    const int headerTop = m_context->signalHeader ? m_context->signalHeader->GetRect().top : m_rect.top;
    const RectI rows{rect.left, headerTop + rowMargin, rect.right, rect.bottom - rowMargin};
    renderer.IntersectClip(rows);
    Font* font = renderer.GetStockFont(StockFont::Bold);
    const int fontHeight = renderer.GetFontMetricsI(font).height;

    const int scroll = m_context->vertScrollBar ? static_cast<int>(m_context->vertScrollBar->GetPosition()) : 0;
    const vis::RowLayout layout(rows, m_context->metrics, m_context->rowStyles, scroll);
    for (auto row = vis::MakeRowRange(layout, *m_context->document).begin(),
              end = vis::MakeRowRange(layout, *m_context->document).end();
         row != end; ++row) {
        RectI strip = row.GetSignalRect();
        strip.left += 2;
        strip.right -= 4;
        // Measuring skips these tests, so rows scrolled out of view count towards the width too.
        // When drawing, strips follow each other downwards, so the first one below the area ends
        // the walk.
        if (!m_measure) {
            if (strip.top >= rows.bottom)
                break;
            if (strip.bottom <= rows.top)
                continue;
        }
        const doc::Signal& signal = **row;
        Text text = TextOf(column, signal, renderer, font, strip.Width());
        text.text = OneLine(text.text);
        if (m_measure) {
            // Before the user chose a width, only the values of numbers count;
            // texts of any length are shortened to the columns the numbers need.
            if (m_measureDefault && column.kind == ColumnKind::kValue && !ShowsNumbers(signal))
                continue;
            if (!text.text.empty())
                m_widest = std::max(m_widest, renderer.GetTextExtentI(text.text.c_str(), font).width + kTextPadding);
            continue;
        }
        if (text.text.empty())
            continue;
        // Shortened before it is measured, so that textWidth is the width of the text as drawn and
        // the mark's box encloses just that.
        common::renderer::FitTextToWidth(text.text, &renderer, font, strip.Width(), false, false);
        const int textWidth = renderer.GetTextExtentI(text.text.c_str(), font).width;
        const int top = strip.top + (strip.Height() - fontHeight) / 2;
        const Color color = TextColor(column, signal);
        if (text.marked) {
            // With strip.right at 75 and a text 30 pixels wide, the box runs from 41 to 75 and the
            // text starts at 43.
            const RectI box{strip.right - textWidth - 2 * kMarkPadding, top, strip.right, top + fontHeight};
            renderer.FillGradientRect(box, 2, false, common::renderer::BlendColorTowards(Color(0xFFFFFF), color, 2),
                                      color);
            renderer.DrawTextAt(strip.right - kMarkPadding - textWidth, top, text.text.c_str(), font,
                                kMarkedTextColor);
            continue;
        }
        const RectI line{strip.left, top, strip.right, top + fontHeight};
        renderer.DrawText(line, text.text.c_str(), text.rightAligned ? TextAlign::Right : TextAlign::Left, font,
                          color);
    }
}

// Gives the text of one cell, how it is aligned and whether it is marked; an empty text leaves the
// cell blank. Only symbolic and technical names are shortened to the width here. PaintColumn cuts
// whatever is still too long.
SampleBarPanel::Text SampleBarPanel::TextOf(const Column& column, const doc::Signal& signal,
                                            common::renderer::Renderer& renderer, Font* font, int width) const {
    const Settings& settings = ViewSettings();
    switch (column.kind) {
    case ColumnKind::kLabel: {
        // While measuring, names are cut by their rule only. Shortened to the
        // strip itself: 8 pixels less would cut the widest name right after
        // FitWidth made the columns fit it.
        const int room = m_measure ? 1 << 30 : width;
        switch (settings.GetLabelBar()) {
        case 1:
            return {settings.GetShortSymbolicNameW(signal, &renderer, font, room)};
        case 2:
            return {settings.GetShortTechnicalNameW(signal, &renderer, font, room)};
        case 3:
            return {signal.GetComment()};
        default:
            return {};
        }
    }
    case ColumnKind::kUnit: {
        const std::wstring unit = signal.GetUnit();
        // A signal without a unit gets an empty cell rather than a pair of empty brackets.
        return {unit.empty() ? std::wstring() : L"[" + unit + L"]", true};
    }
    case ColumnKind::kValue:
        break;
    }
    // A cursor that does not exist has no time: its column stays empty.
    if (column.missing)
        return {};
    const std::int64_t documentEnd = m_context->document->GetEndTime();
    const bool atEnd = column.time == documentEnd;
    // A cursor at the document's end reads the sample one step earlier: with the end at 1000, it
    // looks at 999.
    const std::int64_t time = atEnd ? column.time - 1 : column.time;
    std::int64_t sampleTime = 0;
    std::wstring text;
    // kLastValue stands in place of a time, so this column finds its sample by index and must not
    // reach the lookup by time.
    if (column.time == kLastValue) {
        const std::int64_t index = signal.GetLastValueSample();
        if (index < 0 || !signal.GetSampleAtIndex(index, &sampleTime, &text, nullptr, nullptr))
            return {};
    } else if (!signal.GetSampleAtTime(time, nullptr, &sampleTime, &text, nullptr, nullptr)) {
        return {};
    }
    // Marked means that the sample lies exactly at the cursor: a cursor at 700 that gets the
    // sample of 500 shows it unmarked. At the document's end the time was moved, so a sample at
    // 999 would match although the cursor is at 1000; atEnd rules that out.
    const bool marked = column.time != kLastValue && !atEnd && sampleTime == time;
    return {text, true, marked};
}

Color SampleBarPanel::TextColor(const Column& column, const doc::Signal& signal) const {
    Color color = column.text;
    if (ViewSettings().GetCurveColorValues()) {
        std::uint32_t curve = 0;
        signal.GetCurveColor(curve);
        color = Color(curve);
    }
    // Keeps the text readable whatever colour the curve or cursor has. A background luminance of
    // 200 limits the text to 104, and one of 60 raises it to at least 156. Splitting at 128 leaves
    // room for the distance of 96 on the chosen side.
    const int luminance = column.background.GetLuminance();
    if (luminance >= 128)
        color.LimitLuminance(static_cast<std::uint8_t>(std::max(luminance - kContrast, 0)));
    else
        color.RaiseLuminance(static_cast<std::uint8_t>(std::min(luminance + kContrast, 255)));
    return color;
}

}  // namespace vis::graph
