// FlagPanel's painting: shadings and flag bands, the document end, the band
// between the cursors, name tags, chain dimensionings, binary measurements,
// the cursors and the current signal's values at the cursors; and the two
// hit tests that share its geometry (tags and chain segments).
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "document/Document.h"
#include "document/Flag.h"
#include "document/FlagGroup.h"
#include "document/FlagList.h"
#include "document/FlagTexts.h"
#include "document/Signal.h"
#include "foundation/WStringHelpers.h"
#include "foundation/renderer/Brush.h"
#include "foundation/renderer/Pen.h"
#include "foundation/renderer/Renderer.h"
#include "foundation/renderer/ShadeFilters.h"
#include "services/app/ProgramSettings.h"
#include "services/app/ToolBoxAccess.h"
#include "services/toolboxes/ToolBoxInterfaces.h"
#include "views/graph/FlagPanel.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphDrawing.h"
#include "views/graph/GraphPanel.h"

namespace vis::graph {

using common::renderer::Color;
using common::renderer::Renderer;
using common::renderer::StockFont;

namespace {

// Rectangles are half open, so sharing an edge is not meeting: columns 0 to 10 and columns 10 to
// 20 have no pixel in common.
bool Meets(const RectI& a, const RectI& b) {
    return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

// Disjoint inputs give a rectangle whose right lies left of its left, or whose bottom lies above
// its top. Callers must test for that before they take a width from it.
RectI Intersect(const RectI& a, const RectI& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

Color ColorOf(const doc::Flag& flag) {
    COLORREF color = 0;
    return Color::FromColorRef(flag.GetColor(color));
}

// The composition of the flags over one pixel column, over white.
struct BandColumn {
    // Starting from white makes the result depend on the flags alone, not on what is already
    // painted under them.
    int channel[3] = {255, 255, 255};  // red, green, blue
    bool covered = false;
    bool translucent = false;  // a flag taking part is not opaque

    // Lays one flag over what the column holds so far, so the order of calls matters. Integer
    // division truncates: a channel of 0 at alpha 128 over 255 gives 255 * 127 / 255 = 127. An
    // alpha of 0 changes no channel but still marks the column as covered.
    void Compose(Color color, int alpha) {
        const int flag[3] = {color.GetRed(), color.GetGreen(), color.GetBlue()};
        for (int c = 0; c < 3; ++c)
            channel[c] = (flag[c] * alpha + channel[c] * (255 - alpha)) / 255;
        covered = true;
        translucent = translucent || alpha != 255;
    }
    // Translucent results are stretched away from white, so that they show
    // through the half tint.
    Color Result() const {
        // A translucent channel of 200 becomes 145, and an even mix of 145 with white is 200
        // again. Values of 127 and less would turn negative and are held at 0; 255 stays 255.
        int out[3];
        for (int c = 0; c < 3; ++c)
            out[c] = translucent ? std::max(0, 2 * channel[c] - 255) : channel[c];
        return Color::FromRgb(static_cast<std::uint8_t>(out[0]), static_cast<std::uint8_t>(out[1]),
                              static_cast<std::uint8_t>(out[2]));
    }
};

// A missing tool box and one of another type both end as a null pointer after the cast, and count
// as the setting being off.
bool DrawsMeasureValues() {
    auto* box = dynamic_cast<IMeasureToolBox*>(GetToolBox(kMeasureToolBox));
    return box != nullptr && box->GetDrawMeasureValues();
}

// Calls visit (segment rect, span) for every chain segment in view, in time
// order, until it returns true; that segment's first member is returned.
template <class Visit>
doc::Flag* WalkChains(const GraphContext& context, const RectI& curve, const RectI& strip, Visit visit) {
    const int lane = context.metrics.chainLaneHeight;
    const std::int64_t viewStart = context.XToTime(curve.left);
    // The right edge is exclusive, so the last column in view is the one before it.
    const std::int64_t viewEnd = context.XToTime(curve.right - 1);
    // Each member of a chain is in the flag list as well, so the walk enters a chain at its first
    // member alone; otherwise it would be visited once per member. A hidden first member leaves
    // out the whole chain.
    for (const doc::Flag* flag : context.document->GetFlagList()) {
        if (flag->GetKind() != doc::FlagKind::TimeMeasurement || !flag->IsVisible() || !flag->IsFirstInGroup())
            continue;
        const doc::FlagGroup& chain = *flag->GetGroup();
        // Lanes are counted upwards from the bottom of the strip. With a strip bottom of 100 and
        // lanes of 12, chain 1 takes 88 to 100 and chain 2 takes 76 to 88.
        const int top = strip.bottom - chain.GetChainNumber() * lane;
        const doc::Flag* a = nullptr;
        for (doc::Flag* b : chain.GetMembers()) {
            // The first member has no predecessor and makes no segment, so n members give n - 1 of
            // them. A segment that covers the whole view passes too, since the test is for overlap
            // and not for an end inside the view.
            if (a != nullptr && a->GetTime() <= viewEnd && b->GetTime() >= viewStart) {
                // The first two columns belong to the band of the flag at the left end. Members
                // less than three pixels apart leave an empty or inverted rectangle, which is
                // still passed to visit.
                const RectI rect{context.TimeToX(a->GetTime()) + 2, top, context.TimeToX(b->GetTime()), top + lane};
                if (visit(rect, b->GetTime() - a->GetTime()))
                    return const_cast<doc::Flag*>(a);
            }
            // Moves on even when the segment was out of view, because the next one starts at this
            // member.
            a = b;
        }
    }
    return nullptr;
}

}  // namespace

// What painting and the hit tests share: the context, a renderer for text
// and the areas of the graph.
class FlagPanel::Painter {
public:
    // The areas and the tag height are read once, so a painter fits one paint or one hit test and
    // must not outlive a change of layout. The document may still be null here; Paint and the hit
    // tests check it themselves.
    Painter(const FlagPanel& panel, Renderer& renderer)
        : m_context(*panel.m_context),
          m_renderer(renderer),
          m_panel(panel.GetRect()),
          m_curve(panel.CurveRect()),
          m_strip(panel.ChainStripRect()),
          m_normal(renderer.GetStockFont(StockFont::Normal)),
          m_bold(renderer.GetStockFont(StockFont::Bold)),
          m_tagHeight(renderer.GetFontMetricsI(m_normal).height) {}

    void Paint(const RectI& update);
    // The width of a flag's name as its tag shows it.
    int TagWidth(const doc::Flag* flag) { return MakeTag(flag).width; }

private:
    // A tag's name as drawn.
    struct Tag {
        doc::Flag* flag;
        std::wstring name;
        int x;
        int width;
    };

    const doc::FlagList& Flags() const { return m_context.document->GetFlagList(); }
    // Both ends are inclusive, so a span that touches just the first or the last visible column
    // counts as visible.
    bool IsVisibleSpan(std::int64_t start, std::int64_t end) const {
        return start <= m_context.XToTime(m_curve.right - 1) && end >= m_context.XToTime(m_curve.left);
    }
    Tag MakeTag(const doc::Flag* flag);

    void PaintBands(doc::FlagKind kind, const RectI& update);
    void PaintDocumentEnd(const RectI& update);
    void PaintCursorBand();
    void PaintTags(doc::FlagKind kind, const RectI& update);
    void PaintTag(const Tag& tag);
    void PaintBinaryMeasurements();
    void PaintCursor(const doc::Flag* cursor, const RectI& update);
    void PaintMeasureValues(const RectI& update);

    GraphContext& m_context;
    Renderer& m_renderer;
    RectI m_panel;
    RectI m_curve;
    RectI m_strip;
    // Must stay declared before m_tagHeight, whose initializer reads it: members are initialized
    // in the order of their declaration, not in that of the initializer list.
    common::renderer::Font* m_normal;
    common::renderer::Font* m_bold;
    int m_tagHeight;  // one line of the normal font, below the curve area
};

// Painting and hit tests both take their widths from here, so a tag is hit where it is drawn. The
// width is that of the trimmed text alone; PaintTag's outline reaches 7 pixels further, which is
// why the tests for reach add 8 as an exclusive limit.
FlagPanel::Painter::Tag FlagPanel::Painter::MakeTag(const doc::Flag* flag) {
    std::wstring name = flag->GetName();
    WStringTrim(name);
    // Has to use the font PaintTag draws with, bold for cursors, or the outline would not fit the
    // text. It is also measured before the name is moved into the result.
    const int width = m_renderer.GetTextExtentI(name.c_str(), flag->IsCursor() ? m_bold : m_normal).width;
    return {const_cast<doc::Flag*>(flag), std::move(name), m_context.TimeToX(flag->GetTime()), width};
}

void FlagPanel::Painter::Paint(const RectI& update) {
    if (m_context.document == nullptr)
        return;
    // The order of the calls is the stacking order, each step painting over those before it. The
    // check above covers the helpers too, which use the document without testing it.
    PaintBands(doc::FlagKind::Shading, update);
    PaintDocumentEnd(update);
    PaintCursorBand();
    PaintBands(doc::FlagKind::Flag, update);
    PaintBands(doc::FlagKind::TimeMeasurement, update);
    PaintTags(doc::FlagKind::Flag, update);
    PaintTags(doc::FlagKind::TimeMeasurement, update);
    // Returning false keeps the walk going through all segments in view; its result is of no use
    // here.
    WalkChains(m_context, m_curve, m_strip, [&](const RectI& rect, std::int64_t span) {
        DrawTimeSpanLabel(&m_renderer, rect, span, m_context.backgroundColor, true);
        return false;
    });
    PaintBinaryMeasurements();
    // The cursors lie over everything the steps above clipped to the update.
    m_renderer.ResetClip();
    // Without this, a cursor's tag near the right edge could run out of the panel, as the reset
    // has removed every limit.
    m_renderer.IntersectClip(m_panel);
    // The blue cursor comes second and so lies over the red one where their lines or tags overlap.
    PaintCursor(Flags().m_redCursor, update);
    PaintCursor(Flags().m_blueCursor, update);
    if (DrawsMeasureValues())
        PaintMeasureValues(update);
}

// The cursors have bands of their own (PaintCursor), so they take no part here.
void FlagPanel::Painter::PaintBands(doc::FlagKind kind, const RectI& update) {
    // Shadings stay within the curve area. Flags and measurements reach one text line further
    // down, into the tag row, and measurements also start higher, at the top of the chain strip.
    RectI area = m_curve;
    if (kind != doc::FlagKind::Shading)
        area.bottom += m_tagHeight;
    if (kind == doc::FlagKind::TimeMeasurement)
        area.top = m_strip.top;
    area = Intersect(area, update);
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    // The flags are first composed per pixel column, and the surface is tinted once afterwards, so
    // overlapping flags do not tint it several times. The check above also keeps a negative width
    // from becoming a huge size here.
    std::vector<BandColumn> columns(static_cast<std::size_t>(area.right - area.left));
    for (const doc::Flag* flag : Flags()) {
        if (flag->GetKind() != kind || !flag->IsVisible() || flag->IsCursor())
            continue;
        const int x = m_context.TimeToX(flag->GetTime());
        // Relies on the flag list being in time order: once a flag starts right of the area, so do
        // those after it.
        if (x >= area.right)
            break;
        // A band is at least two pixels wide, so a flag with a length stays visible when zoomed
        // out until both its ends fall on one column.
        int end = x + 2;
        if (flag->HasLength())
            end = std::max(end, m_context.TimeToX(flag->GetTime() + flag->GetDiff()));
        // A flag that starts left of the area still counts with the part that reaches in. With
        // area.left at 100, a band from 90 to 105 colors columns 100 to 104, which are indices 0
        // to 4.
        for (int column = std::max(x, area.left); column < std::min(end, area.right); ++column)
            columns[static_cast<std::size_t>(column - area.left)].Compose(ColorOf(*flag), flag->GetAlpha());
    }
    // One filter per run of columns of one result.
    for (int first = 0; first < static_cast<int>(columns.size());) {
        const BandColumn& column = columns[static_cast<std::size_t>(first)];
        int last = first + 1;
        if (!column.covered) {
            first = last;
            continue;
        }
        // Runs are joined by the final color and not by flag, so neighboring flags of the same
        // result share one filter call. If indices 0, 1 and 3 are covered alike, the runs are 0 to
        // 2 and 3 to 4, with the gap left untouched.
        const Color result = column.Result();
        while (last < static_cast<int>(columns.size()) && columns[static_cast<std::size_t>(last)].covered &&
               columns[static_cast<std::size_t>(last)].Result() == result)
            ++last;
        common::renderer::Shade50Filter tint(result);
        m_renderer.ApplyFilter(RectI{area.left + first, area.top, area.left + last, area.bottom}, &tint, Color(0));
        first = last;
    }
}

void FlagPanel::Painter::PaintDocumentEnd(const RectI& update) {
    const int x = m_context.TimeToX(m_context.document->GetEndTime());
    // The line is one pixel wide, so testing its single column against the curve area and the
    // update is enough.
    if (x < m_curve.left || x >= m_curve.right || x < update.left || x >= update.right)
        return;
    std::unique_ptr<common::renderer::Pen> pen(
        m_renderer.CreatePen(m_context.flagOutlineColor, common::renderer::PenStyle::Dot, 1));
    m_renderer.DrawLine(x, m_panel.top, x, m_curve.bottom, pen.get());
}

void FlagPanel::Painter::PaintCursorBand() {
    const doc::Flag* red = Flags().m_redCursor;
    const doc::Flag* blue = Flags().m_blueCursor;
    if (!app::ProgramSettings::Instance()->GetMiscSettings().shadeBetweenCursors || red == nullptr ||
        blue == nullptr || !red->IsVisible() || !blue->IsVisible())
        return;
    const int xr = m_context.TimeToX(red->GetTime());
    const int xb = m_context.TimeToX(blue->GetTime());
    // Either cursor may be the left one. The band starts behind the left cursor's two-pixel line
    // and ends before the right one: cursors at 50 and 80 tint columns 52 to 79, and cursors two
    // pixels apart or closer tint nothing.
    const int left = std::max(std::min(xr, xb) + 2, m_curve.left);
    const int right = std::min(std::max(xr, xb), m_curve.right);
    if (right <= left)
        return;
    common::renderer::Shade25Filter tint(
        common::renderer::BlendColorTowards(m_context.backgroundColor, m_context.flagHighlightColor, 1));
    m_renderer.ApplyFilter(RectI{left, m_curve.top, right, m_curve.bottom - 1}, &tint, Color(0));
}

// One tag per x and kind: the widest name wins (the earlier of equal widths),
// chosen before measurements with the default name are left without one.
void FlagPanel::Painter::PaintTags(doc::FlagKind kind, const RectI& update) {
    Tag chosen{};  // without a flag: none chosen at this x yet
    const auto flush = [&] {
        if (chosen.flag == nullptr)
            return;
        // Tested after the widest name has won: if an unnamed measurement 60 pixels wide shares
        // its x with a named one of 40, that x gets no tag.
        const bool defaultName =
            kind == doc::FlagKind::TimeMeasurement && chosen.flag->GetName() == doc::DefaultMeasurementName();
        // A flag left of the view keeps its tag as long as the outline reaches into the curve
        // area.
        if (!defaultName && chosen.x + chosen.width + 8 >= m_curve.left)
            PaintTag(chosen);
        chosen = Tag{};
    };
    for (const doc::Flag* flag : Flags()) {
        if (flag->GetKind() != kind || !flag->IsVisible() || flag->IsCursor())
            continue;
        const int x = m_context.TimeToX(flag->GetTime());
        // There is no matching test on the left: a tag extends to the right of its flag, so a flag
        // left of the update can still have a tag inside it.
        if (x >= m_curve.right || x >= update.right)
            break;
        // Flags at one x follow each other in the time-ordered list, so comparing with the pending
        // tag is enough to find the end of a group.
        if (chosen.flag != nullptr && chosen.x != x)
            flush();
        Tag tag = MakeTag(flag);
        if (chosen.flag == nullptr || tag.width > chosen.width)
            chosen = std::move(tag);
    }
    // The last group has no successor that would flush it, and the break above ends up here as
    // well.
    flush();
}

void FlagPanel::Painter::PaintTag(const Tag& tag) {
    const int x = tag.x;
    const int b = m_curve.bottom;
    const int h = m_tagHeight;
    const int w = tag.width;
    // The left side rises 5 pixels into the curve area and slopes back to x + 5, which ties the
    // tag to its flag's line; the right corners are cut by a pixel. For x = 100 and a width of 40
    // the outline ends at 147 and the text takes 104 to 143.
    const std::vector<common::renderer::PointI> outline{{x, b - 5},         {x, b + h - 1},     {x + w + 6, b + h - 1},
                                                        {x + w + 7, b + h - 2}, {x + w + 7, b + 1}, {x + w + 6, b},
                                                        {x + 5, b}};
    const Color color = ColorOf(*tag.flag);
    std::unique_ptr<common::renderer::Brush> brush(m_renderer.CreateBrush(color));
    m_renderer.FillPolygon(outline, brush.get());
    m_renderer.DrawTextAt(x + 4, b, tag.name.c_str(), tag.flag->IsCursor() ? m_bold : m_normal,
                          common::renderer::ContrastColor(color));
}

void FlagPanel::Painter::PaintBinaryMeasurements() {
    for (const doc::Flag* flag : Flags()) {
        if (flag->GetKind() != doc::FlagKind::BinaryMeasurement || !flag->IsVisible() || flag->GetSignal() == nullptr)
            continue;
        const std::int64_t start = flag->GetTime();
        const std::int64_t end = start + flag->GetDiff();
        if (!IsVisibleSpan(start, end))
            continue;
        doc::Signal* signal = flag->GetSignal();
        const auto [entry, row] = m_context.graph->FindSignalRow(signal);
        // A negative entry means the signal has no row in the graph, so there is no place for the
        // label.
        if (entry < 0)
            continue;
        // The signal's curve color is used when the flag asks for a colored background and the
        // signal has its fill enabled; otherwise the label has the graph's background.
        Color color = m_context.backgroundColor;
        if (flag->IsBkColored() && signal->IsFillEnabled()) {
            std::uint32_t rgb = 0;
            signal->GetCurveColor(rgb);
            color = Color(rgb);
        }
        const RectI rect{m_context.TimeToX(start), row.top, m_context.TimeToX(end), row.bottom};
        DrawTimeSpanLabel(&m_renderer, rect, flag->GetDiff(), color, false);
    }
}

void FlagPanel::Painter::PaintCursor(const doc::Flag* cursor, const RectI& update) {
    if (cursor == nullptr || !cursor->IsVisible())
        return;
    // A paint that reaches neither its line nor the tag row right of it (the
    // progress of the curves, column by column) leaves the cursor as shown:
    // only the update is copied to the window.
    const int x = m_context.TimeToX(cursor->GetTime());
    const RectI line{x, m_curve.top, x + 2, m_curve.bottom + m_tagHeight};
    // Runs to the panel's right edge because the tag's width is not known yet; the name is
    // measured after this test, when the cursor is to be drawn. The 5 pixels at the top match the
    // peak of the tag's outline.
    const RectI tagRow{x, m_curve.bottom - 5, m_panel.right, m_curve.bottom + m_tagHeight};
    if (!Meets(line, update) && !Meets(tagRow, update))
        return;
    const Tag tag = MakeTag(cursor);
    common::renderer::Shade50Filter tint(ColorOf(*cursor));
    m_renderer.ApplyFilter(RectI{tag.x, m_curve.top, tag.x + 2, m_curve.bottom + m_tagHeight}, &tint, Color(0));
    PaintTag(tag);
}

// The current signal's values at the visible cursors, as value lines in its row.
void FlagPanel::Painter::PaintMeasureValues(const RectI& update) {
    doc::Signal* signal = m_context.document->GetCurrentSignal();
    if (signal == nullptr)
        return;
    const auto [entry, row] = m_context.graph->FindSignalRow(signal);
    if (entry < 0 || !Meets(row, update))
        return;
    const std::pair<const doc::Flag*, Color> cursors[] = {{Flags().m_redCursor, m_context.cursorRColor},
                                                          {Flags().m_blueCursor, m_context.cursorBColor}};
    for (const auto& [cursor, color] : cursors) {
        // Starting with NaN means that a lookup which succeeds without storing a value is skipped
        // too, just like a sample that is itself NaN.
        double value = NAN;
        if (cursor == nullptr || !cursor->IsVisible() ||
            !signal->GetSampleAtTime(cursor->GetTime(), nullptr, nullptr, nullptr, &value, nullptr) ||
            std::isnan(value))
            continue;
        signal->DrawValueLine(&m_renderer, row, value, color);
    }
}

// --- FlagPanel's parts that paint or measure

void FlagPanel::Paint(Renderer& renderer, const RectI& update) { Painter(*this, renderer).Paint(update); }

namespace {

// Whether the flag shows a tag under the curves when it is visible.
bool IsTagged(const doc::Flag& flag) {
    const doc::FlagKind kind = flag.GetKind();
    return kind == doc::FlagKind::Flag ||
           (kind == doc::FlagKind::TimeMeasurement && flag.GetName() != doc::DefaultMeasurementName());
}

}  // namespace

// Only in the tag row under the curves; the last tag that reaches the point
// wins, but a cursor's tag keeps it.
doc::Flag* FlagPanel::FlagTagAt(PointI point) {
    if (m_context->document == nullptr)
        return nullptr;
    Renderer* renderer = CreateRenderer();
    if (renderer == nullptr)
        return nullptr;
    // The row has the same top and height as in painting, one line of the normal font under the
    // curves, though cursors' names are drawn bold.
    const int top = CurveRect().bottom;
    const int height = renderer->GetFontMetricsI(renderer->GetStockFont(StockFont::Normal)).height;
    doc::Flag* match = nullptr;
    if (point.y >= top && point.y < top + height) {
        Painter painter(*this, *renderer);
        for (const doc::Flag* flag : m_context->document->GetFlagList()) {
            if (!flag->IsVisible() || !IsTagged(*flag))
                continue;
            const int x = m_context->TimeToX(flag->GetTime());
            // Tags extend to the right of their flags, so in a time-ordered list no later tag can
            // reach the point.
            if (x > point.x)
                break;
            // With tags at 100 (width 40) and 120 (width 30), a point at 130 lies in both and the
            // later one wins, while a point at 110 lies in the first alone. Cursors are painted
            // last, over the other tags, hence their precedence; of two cursors the earlier in the
            // list keeps the point.
            if (point.x < x + painter.TagWidth(flag) + 8 && !(match != nullptr && match->IsCursor()))
                match = const_cast<doc::Flag*>(flag);
        }
    }
    // Every path that got a renderer has to come through here, so nothing above may return from
    // inside the loop.
    ReleaseRenderer(renderer);
    return match;
}

// Gives the left and exclusive right edge of each tag in view, in the order of the flag list.
// Overlapping spans are not merged, and without a document or a renderer the result is empty.
std::vector<std::pair<int, int>> FlagPanel::TagSpans() {
    std::vector<std::pair<int, int>> spans;
    if (m_context->document == nullptr)
        return spans;
    Renderer* renderer = CreateRenderer();
    if (renderer == nullptr)
        return spans;
    Painter painter(*this, *renderer);
    const RectI curve = CurveRect();
    for (const doc::Flag* flag : m_context->document->GetFlagList()) {
        if (!flag->IsVisible() || !IsTagged(*flag))
            continue;
        const int x = m_context->TimeToX(flag->GetTime());
        if (x >= curve.right)
            break;
        const int right = x + painter.TagWidth(flag) + 8;
        // The left edge is not cut to the curve area: with curve.left at 60, a tag at 20 with a
        // width of 40 ends at 68 and is stored as 20 to 68.
        if (right > curve.left)
            spans.emplace_back(x, right);
    }
    ReleaseRenderer(renderer);
    return spans;
}

doc::Flag* FlagPanel::ChainSegmentAt(PointI point) {
    if (m_context->document == nullptr)
        return nullptr;
    // Uses the same walk as painting, so the rectangles tested are those the labels were drawn in.
    // The first one that holds the point ends the walk, and its segment's left flag is returned.
    return WalkChains(*m_context, CurveRect(), ChainStripRect(), [&](const RectI& rect, std::int64_t) {
        return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
    });
}

}  // namespace vis::graph
