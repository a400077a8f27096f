/*
 * Records drawing calls in a list of RecordedCall entries and carries some of them out on a canvas
 * of 32-bit pixels that can be read back. A Recorder at the top of a method opens the entry and
 * raises the nesting depth until the method returns, so calls made from inside another one are
 * told apart from the caller's own. The renderer's pixel writes go through Paint, which applies
 * the clip; lines, ellipses, polygons and text are recorded without changing a pixel. A renderer
 * and the renderers of its bitmaps keep separate call lists but draw their ids from one shared
 * counter.
 */
#include "tests/support/RecordingRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <iterator>

#include "foundation/renderer/PixelFilterEngine.h"
#include "platform/win32/utf8.h"

namespace test {

using common::renderer::Bitmap;
using common::renderer::BitmapMode;
using common::renderer::Brush;
using common::renderer::Font;
using common::renderer::FontMetrics;
using common::renderer::Pen;
using common::renderer::PenStyle;
using common::renderer::PixelFilter;
using common::renderer::Polyline;
using common::renderer::RectF;
using common::renderer::RectI;
using common::renderer::Renderer;
using common::renderer::Segment;
using common::renderer::SizeF;
using common::renderer::StockFont;
using common::renderer::TextAlign;
using common::renderer::VAlign;

namespace {

// The counter starts at 0 and is raised first, so the first id is 1. That leaves 0 free to mean
// "no bitmap" in ToString.
int NextId(std::shared_ptr<int>& lastId) { return ++*lastId; }

class RecordingPen : public Pen {
public:
    explicit RecordingPen(RecordedPen info) : info(info) {}
    float GetWidth() override { return info.width; }
    RecordedPen info;
};

class RecordingBrush : public Brush {
public:
    explicit RecordingBrush(RecordedBrush info) : info(info) {}
    RecordedBrush info;
};

class RecordingFont : public Font {
public:
    explicit RecordingFont(RecordedFont info) : info(info) {}
    RecordedFont info;
};

// Keeps its points as they come, dropping a repeat of the last point once it
// has two, as the GDI+ segments do.
class RecordingSegment : public Segment {
public:
    using Segment::Segment;
    static Segment* Create(double startLength) { return new RecordingSegment(startLength); }
    void AddPoint(float x, float y) override {
        // The size test lets a segment that consists of one doubled point stay two points long: A,
        // A, A is kept as A, A, while A, B, B becomes A, B.
        if (points.size() >= 2 && points.back() == PointF{x, y})
            return;
        points.push_back({x, y});
    }
    std::vector<PointF> points;
};

// A null pen, or one of another class, fails the dynamic_cast and gives nullopt, so the call is
// still recorded, only without a pen. The info is returned as a copy and stays readable after the
// pen is deleted. BrushInfo and FontInfo work the same way.
std::optional<RecordedPen> PenInfo(Pen* pen) {
    if (auto* recording = dynamic_cast<RecordingPen*>(pen))
        return recording->info;
    return std::nullopt;
}

std::optional<RecordedBrush> BrushInfo(Brush* brush) {
    if (auto* recording = dynamic_cast<RecordingBrush*>(brush))
        return recording->info;
    return std::nullopt;
}

std::optional<RecordedFont> FontInfo(Font* font) {
    if (auto* recording = dynamic_cast<RecordingFont*>(font))
        return recording->info;
    return std::nullopt;
}

RectI Intersect(const RectI& a, const RectI& b) {
    RectI result{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    // Without this, rectangles that don't meet would give crossed edges: 0 to 10 and 20 to 30 make
    // left 20 and right 10. Callers can take the default rectangle as the one form of an empty
    // result.
    if (result.left >= result.right || result.top >= result.bottom)
        return {};
    return result;
}

// Left and top belong to the rectangle, right and bottom do not. So {0, 0, 16, 16} holds 256
// pixels, and two rectangles that share an edge share no pixel.
bool Contains(const RectI& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// Fractions keep six significant digits: 0.5 stays 0.5, but 1.23456789 becomes 1.23457. Two calls
// that differ by less than that look alike in the log, though not in RecordedCall::numbers.
std::string Number(double value) {
    char text[32];
    // Whole numbers in full (GDI+'s unbounded clip reaches beyond 10^6).
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string Point(const PointF& point) { return "(" + Number(point.x) + ", " + Number(point.y) + ")"; }

}  // namespace

// A bitmap whose pixels are a Canvas, the type a RecordingRenderer paints on. The bitmap owns its
// renderer, and that renderer holds a bare pointer to the canvas, so neither may be used once the
// bitmap is gone. m_renderer is declared after canvas and is therefore destroyed before it.
class RecordingBitmap : public Bitmap {
public:
    RecordingBitmap(int id, int width, int height, Color background, BitmapMode mode, std::shared_ptr<int> lastId)
        : id(id), background(background), mode(mode), m_lastId(std::move(lastId)) {
        // A negative size becomes 0 here; converted to size_t in the multiplication below, it
        // would ask for a huge buffer.
        canvas.width = std::max(width, 0);
        canvas.height = std::max(height, 0);
        canvas.pixels.assign(static_cast<std::size_t>(canvas.width) * canvas.height, background.GetValue());
    }

    void Clear() override { std::fill(canvas.pixels.begin(), canvas.pixels.end(), background.GetValue()); }
    int GetWidth() override { return canvas.width; }
    int GetHeight() override { return canvas.height; }
    Color GetPixel(int x, int y) override {
        // Outside the bitmap a read gives a default Color, and a write is dropped in SetPixel.
        return Contains({0, 0, canvas.width, canvas.height}, x, y) ? Color(canvas.pixels[Index(x, y)]) : Color();
    }
    void SetPixel(int x, int y, Color color) override {
        if (Contains({0, 0, canvas.width, canvas.height}, x, y))
            canvas.pixels[Index(x, y)] = color.GetValue();
    }
    Renderer* GetRenderer() override {
        // Made on the first request and then reused, so its recorded calls and its clip last from
        // one GetRenderer to the next.
        if (!m_renderer)
            m_renderer.reset(new RecordingRenderer(&canvas, m_lastId));
        return m_renderer.get();
    }
    // Writes no file.
    bool Save(const wchar_t*, std::optional<int>) override { return false; }
    void* GetNativeImage() override { return &canvas; }

    const int id;
    const Color background;
    const BitmapMode mode;
    RecordingRenderer::Canvas canvas;

private:
    // Rows lie one after another without padding: in a bitmap 100 wide, pixel (3, 2) is at 203.
    // Callers check the coordinates first, as nothing is checked here.
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * canvas.width + x; }

    std::shared_ptr<int> m_lastId;
    std::unique_ptr<RecordingRenderer> m_renderer;
};

// Appends a call on construction and counts the calls made meanwhile as
// nested ones.
class RecordingRenderer::Recorder {
public:
    // m_index is read before the entry is added and so names that entry. The depth is stored
    // before it is raised: a call from outside gets 0, and one made while it runs gets 1.
    Recorder(RecordingRenderer& renderer, const char* operation)
        : m_renderer(renderer), m_index(renderer.m_calls.size()) {
        RecordedCall call;
        call.operation = operation;
        call.depth = renderer.m_depth++;
        renderer.m_calls.push_back(std::move(call));
    }
    // Runs on early returns too, so the depth is back at its old value however the method ends.
    // The Recorder has to be a named local; a temporary would end at once and the nested calls
    // would count as outer ones.
    ~Recorder() { --m_renderer.m_depth; }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // By index: nested calls may move the list.
    RecordedCall& Call() { return m_renderer.m_calls[m_index]; }
    // Replaces the numbers instead of adding to them, so a method has to pass all of them in one
    // call. The same goes for Colors.
    Recorder& Numbers(std::initializer_list<double> numbers) {
        Call().numbers.assign(numbers);
        return *this;
    }
    Recorder& Colors(std::initializer_list<Color> colors) {
        Call().colors.assign(colors);
        return *this;
    }
    Recorder& Using(Pen* pen) {
        Call().pen = PenInfo(pen);
        return *this;
    }
    Recorder& Using(Brush* brush) {
        Call().brush = BrushInfo(brush);
        return *this;
    }
    Recorder& Using(Font* font) {
        Call().font = FontInfo(font);
        return *this;
    }

private:
    RecordingRenderer& m_renderer;
    std::size_t m_index;
};

// Writes the operation and, in parentheses, the groups that hold something, in a fixed order:
// numbers, colours, text, ids of the objects used, points, segments. A FillRect at 1, 2 of size 3
// by 4 with brush 5 reads FillRect(1, 2, 3, 4; brush#5). Tests that compare these strings depend
// on the order and the separators.
std::string RecordedCall::ToString() const {
    std::vector<std::string> groups;
    auto join = [](const std::vector<std::string>& items, const char* separator) {
        std::string joined;
        for (const std::string& item : items)
            joined += (joined.empty() ? "" : separator) + item;
        return joined;
    };
    std::vector<std::string> items;
    for (double number : numbers)
        items.push_back(Number(number));
    groups.push_back(join(items, ", "));
    items.clear();
    for (Color color : colors) {
        char text[16];
        // Padded with zeros to six digits, so the value 255 prints as #0000ff.
        std::snprintf(text, sizeof text, "#%06x", color.GetValue());
        items.push_back(text);
    }
    groups.push_back(join(items, ", "));
    // Operations with Text in their name show the string even when it is empty, so drawing an
    // empty text can be seen in the log. Others, such as LoadBitmap with its resource type, show
    // it only when there is one.
    if (!text.empty() || operation.find("Text") != std::string::npos)
        groups.push_back("\"" + platform::WideToUtf8(text) + "\"");
    items.clear();
    if (pen)
        items.push_back("pen#" + std::to_string(pen->id));
    if (brush)
        items.push_back("brush#" + std::to_string(brush->id));
    if (font)
        items.push_back("font#" + std::to_string(font->id));
    if (bitmap)
        items.push_back("bitmap#" + std::to_string(bitmap));
    groups.push_back(join(items, ", "));
    items.clear();
    for (const PointF& point : points)
        items.push_back(Point(point));
    groups.push_back(join(items, " "));
    items.clear();
    for (const RecordedSegment& segment : segments) {
        std::vector<std::string> segmentPoints;
        for (const PointF& point : segment.points)
            segmentPoints.push_back(Point(point));
        items.push_back("[" + Number(segment.startLength) + ": " + join(segmentPoints, " ") + "]");
    }
    groups.push_back(join(items, " "));
    // Drops groups with nothing in them, so that no stray separators appear. An empty text stays,
    // because its group already holds the two quotes.
    groups.erase(std::remove(groups.begin(), groups.end(), std::string()), groups.end());
    return operation + "(" + join(groups, "; ") + ")";
}

// Paints on a canvas of its own and starts a new id counter, whereas the other constructor borrows
// a bitmap's canvas and counter. They also differ in m_reportsSize: GetWidth and GetHeight give
// the real size here and 0 on a bitmap's renderer.
RecordingRenderer::RecordingRenderer(int width, int height, Color background)
    : m_canvas(&m_ownCanvas), m_reportsSize(true), m_lastId(std::make_shared<int>(0)) {
    m_ownCanvas.width = std::max(width, 0);
    m_ownCanvas.height = std::max(height, 0);
    m_ownCanvas.pixels.assign(static_cast<std::size_t>(m_ownCanvas.width) * m_ownCanvas.height,
                              background.GetValue());
    m_clip.bounds = kNoClip;
}

RecordingRenderer::RecordingRenderer(Canvas* canvas, std::shared_ptr<int> lastId)
    : m_canvas(canvas), m_reportsSize(false), m_lastId(std::move(lastId)) {
    m_clip.bounds = kNoClip;
}

RecordingRenderer::~RecordingRenderer() = default;

// Matches the whole name at any depth, so a FillRect made from inside another recorded method is
// found as well. The result is a copy and does not change with later drawing.
std::vector<RecordedCall> RecordingRenderer::Calls(const std::string& operation) const {
    std::vector<RecordedCall> calls;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(calls),
                 [&operation](const RecordedCall& call) { return call.operation == operation; });
    return calls;
}

// Depth 0 marks the calls that came from outside. What a base-class implementation calls in turn
// is left out, so a test of the log does not depend on how that implementation draws.
std::vector<RecordedCall> RecordingRenderer::OuterCalls() const {
    std::vector<RecordedCall> calls;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(calls),
                 [](const RecordedCall& call) { return call.depth == 0; });
    return calls;
}

std::vector<std::string> RecordingRenderer::Log() const {
    std::vector<std::string> log;
    for (const RecordedCall& call : OuterCalls())
        log.push_back(call.ToString());
    return log;
}

// Reads a pixel without recording anything, so looking at the result does not change the call
// list; GetPixel records first and then comes here. The clip has no influence on reading. Outside
// the canvas the answer is 0xFFFFFF, which can't be told from a pixel of that colour.
Color RecordingRenderer::PixelAt(int x, int y) const {
    if (!Contains({0, 0, m_canvas->width, m_canvas->height}, x, y))
        return Color(0xFFFFFF);
    return Color(m_canvas->pixels[static_cast<std::size_t>(y) * m_canvas->width + x]);
}

// A pixel can be painted when it lies within the clip bounds, on the canvas and in none of the
// excluded rectangles. The canvas test is also what keeps the index in Paint inside the pixel
// array.
bool RecordingRenderer::IsVisible(int x, int y) const {
    if (!Contains(m_clip.bounds, x, y) || !Contains({0, 0, m_canvas->width, m_canvas->height}, x, y))
        return false;
    return std::none_of(m_clip.excluded.begin(), m_clip.excluded.end(),
                        [x, y](const RectI& rect) { return Contains(rect, x, y); });
}

// Drawing methods can pass coordinates off the canvas or outside the clip, as those are dropped
// here. The colour replaces the old pixel; nothing is blended.
void RecordingRenderer::Paint(int x, int y, Color color) {
    if (IsVisible(x, y))
        m_canvas->pixels[static_cast<std::size_t>(y) * m_canvas->width + x] = color.GetValue();
}

int RecordingRenderer::GetWidth() {
    // Asking for the size is a recorded call like the others, so code that does so leaves a
    // GetWidth entry in the log.
    Recorder record(*this, "GetWidth");
    return m_reportsSize ? m_canvas->width : 0;
}

int RecordingRenderer::GetHeight() {
    Recorder record(*this, "GetHeight");
    return m_reportsSize ? m_canvas->height : 0;
}

void RecordingRenderer::Clear(Color color) {
    Recorder record(*this, "Clear");
    record.Colors({color});
    // The clip limits clearing too: after IntersectClip(0, 0, 2, 2) at most four pixels change.
    for (int y = 0; y < m_canvas->height; ++y)
        for (int x = 0; x < m_canvas->width; ++x)
            Paint(x, y, color);
}

Pen* RecordingRenderer::CreatePen(Color color, PenStyle style, float width) {
    Recorder record(*this, "CreatePen");
    record.Numbers({static_cast<double>(style), width}).Colors({color});
    // The renderer keeps no pointer to the pen, so deleting it is left to the caller. Brushes,
    // bitmaps and the fonts from CreateFont are handed out in the same way, unlike stock fonts.
    auto* pen = new RecordingPen({NextId(m_lastId), color, style, width});
    record.Call().pen = pen->info;
    return pen;
}

Brush* RecordingRenderer::CreateBrush(Color color) {
    Recorder record(*this, "CreateBrush");
    record.Colors({color});
    auto* brush = new RecordingBrush({NextId(m_lastId), color});
    record.Call().brush = brush->info;
    return brush;
}

Bitmap* RecordingRenderer::CreateBitmap(int width, int height, Color background, BitmapMode mode) {
    Recorder record(*this, "CreateBitmap");
    record.Numbers({static_cast<double>(width), static_cast<double>(height), static_cast<double>(mode)})
        .Colors({background});
    // The bitmap takes one id for itself and gets the counter as well, so whatever its own
    // renderer creates later has ids that don't clash with those made here.
    auto* bitmap = new RecordingBitmap(NextId(m_lastId), width, height, background, mode, m_lastId);
    record.Call().bitmap = bitmap->id;
    return bitmap;
}

Bitmap* RecordingRenderer::LoadBitmap(unsigned resourceId, const wchar_t* resourceType, HMODULE, bool topDown) {
    Recorder record(*this, "LoadBitmap");
    record.Numbers({static_cast<double>(resourceId), topDown ? 1.0 : 0.0});
    record.Call().text = resourceType ? resourceType : L"";
    // No resource is read. Whatever the id, the result is a 16 by 16 bitmap filled with Color(0),
    // and layout that depends on the image size works with 16.
    auto* bitmap = new RecordingBitmap(NextId(m_lastId), 16, 16, Color(0), BitmapMode::Alpha, m_lastId);
    record.Call().bitmap = bitmap->id;
    return bitmap;
}

void RecordingRenderer::DrawBitmap(int x, int y, Bitmap* bitmap) {
    Recorder record(*this, "DrawBitmap");
    record.Numbers({static_cast<double>(x), static_cast<double>(y)});
    auto* recording = dynamic_cast<RecordingBitmap*>(bitmap);
    // A null bitmap or one of another class leaves a record with the position but no bitmap id,
    // and no pixel changes.
    if (!recording)
        return;
    record.Call().bitmap = recording->id;
    const Canvas& source = recording->canvas;
    for (int row = 0; row < source.height; ++row) {
        for (int column = 0; column < source.width; ++column) {
            const Color color(source.pixels[static_cast<std::size_t>(row) * source.width + column]);
            // In ColorKey mode a pixel equal to the background colour is skipped, whether it was
            // never drawn on or was set to that very colour. In other modes, Alpha included, every
            // pixel overwrites the target.
            if (recording->mode == BitmapMode::ColorKey && color == recording->background)
                continue;
            Paint(x + column, y + row, color);
        }
    }
}

// Only records: the pixel data is ignored and the canvas stays as it is. Without a header the
// source size is given as 0 by 0.
void RecordingRenderer::StretchDib(int x, int y, int width, int height, const BITMAPINFO* header, const void*) {
    Recorder record(*this, "StretchDib");
    // The source's size follows the target rectangle.
    const LONG sourceWidth = header ? header->bmiHeader.biWidth : 0;
    // The height of a DIB is negative when its rows run from top to bottom, so -32 is recorded as
    // 32.
    const LONG sourceHeight = header ? std::abs(header->bmiHeader.biHeight) : 0;
    record.Numbers({static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
                    static_cast<double>(height), static_cast<double>(sourceWidth), static_cast<double>(sourceHeight)});
}

Color RecordingRenderer::GetPixel(int x, int y) {
    Recorder record(*this, "GetPixel");
    record.Numbers({static_cast<double>(x), static_cast<double>(y)});
    return PixelAt(x, y);
}

void RecordingRenderer::SetPixel(int x, int y, Color color) {
    Recorder record(*this, "SetPixel");
    record.Numbers({static_cast<double>(x), static_cast<double>(y)}).Colors({color});
    Paint(x, y, color);
}

void RecordingRenderer::ApplyFilter(int x, int y, int width, int height, PixelFilter* filter, Color outside) {
    Recorder record(*this, "ApplyFilter");
    record.Numbers({static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
                  static_cast<double>(height)})
        .Colors({outside});
    const RectI rect{x, y, x + width, y + height};
    const RectI visible = Intersect(Intersect(rect, m_clip.bounds), {0, 0, m_canvas->width, m_canvas->height});
    // Testing the width is enough, since Intersect turns a result that is empty in either
    // direction into the default rectangle. The filter is not touched in that case.
    if (visible.Width() <= 0)
        return;
    // As on a device context: the rectangle grown by the margin is copied out,
    // filtered within the clip and the visible part copied back.
    const int margin = filter->GetMargin();
    // For a rectangle from (10, 10) to (20, 20) and a margin of 2, this runs from (8, 8) to (22,
    // 22), and the buffer is 14 by 14. Pixel (10, 10) then lies at 2 * 14 + 2 = 30.
    const RectI grown{rect.left - margin, rect.top - margin, rect.right + margin, rect.bottom + margin};
    std::vector<std::uint32_t> buffer(static_cast<std::size_t>(grown.Width()) * grown.Height(), outside.GetValue());
    auto at = [&grown](int px, int py) {
        return static_cast<std::size_t>(py - grown.top) * grown.Width() + (px - grown.left);
    };
    // The buffer already holds the outside colour, which remains wherever the grown rectangle
    // leaves the canvas. The clip is not applied here: the filter also sees neighbouring pixels
    // that it may not change.
    const RectI readable = Intersect(grown, {0, 0, m_canvas->width, m_canvas->height});
    for (int py = readable.top; py < readable.bottom; ++py)
        for (int px = readable.left; px < readable.right; ++px)
            buffer[at(px, py)] = PixelAt(px, py).GetValue();
    // The rectangle to filter is given relative to the buffer: (10, 10) to (20, 20) in a buffer
    // that begins at (8, 8) becomes (2, 2) to (12, 12).
    RunPixelFilterPasses(*filter, buffer.data(), grown.Width(), grown.Height(),
                         {visible.left - grown.left, visible.top - grown.top, visible.right - grown.left,
                          visible.bottom - grown.top});
    // visible takes in the clip bounds but not the excluded rectangles; Paint holds those back
    // here.
    for (int py = visible.top; py < visible.bottom; ++py)
        for (int px = visible.left; px < visible.right; ++px)
            Paint(px, py, Color(buffer[at(px, py)]));
}

void RecordingRenderer::IntersectClip(int left, int top, int right, int bottom) {
    Recorder record(*this, "IntersectClip");
    record.Numbers({static_cast<double>(left), static_cast<double>(top), static_cast<double>(right),
                  static_cast<double>(bottom)});
    // Can only narrow the clip. Rectangles that don't meet leave empty bounds, and nothing is
    // painted until ResetClip or a PopClip brings back wider ones.
    m_clip.bounds = Intersect(m_clip.bounds, {left, top, right, bottom});
}

void RecordingRenderer::ExcludeClip(int left, int top, int right, int bottom) {
    Recorder record(*this, "ExcludeClip");
    record.Numbers({static_cast<double>(left), static_cast<double>(top), static_cast<double>(right),
                  static_cast<double>(bottom)});
    // Kept in a list instead of being cut out of the bounds, so that the bounds remain a single
    // rectangle, which CreatePolyline needs.
    m_clip.excluded.push_back({left, top, right, bottom});
}

void RecordingRenderer::ResetClip() {
    Recorder record(*this, "ResetClip");
    // Leaves the stack alone, so a later PopClip still restores what was pushed before the reset.
    m_clip = {kNoClip, {}};
}

void RecordingRenderer::PushClip() {
    Recorder record(*this, "PushClip");
    // Copies the bounds and the exclusions together, so PopClip also undoes each ExcludeClip made
    // since.
    m_clipStack.push_back(m_clip);
}

void RecordingRenderer::PopClip() {
    Recorder record(*this, "PopClip");
    // A PopClip without a matching PushClip is recorded and keeps the current clip.
    if (m_clipStack.empty())
        return;
    m_clip = m_clipStack.back();
    m_clipStack.pop_back();
}

Font* RecordingRenderer::GetStockFont(StockFont stock) {
    Recorder record(*this, "GetStockFont");
    record.Numbers({static_cast<double>(stock)});
    int key = static_cast<int>(stock);
    // A value outside the enumeration gets the Normal font, while the record above keeps the
    // number that was passed.
    if (key < 0 || key > static_cast<int>(StockFont::Smaller))
        key = static_cast<int>(StockFont::Normal);
    // A reference to the slot, so the font made below stays there. Asking again gives the same
    // pointer and id; the renderer owns the font, and callers must not delete it.
    std::unique_ptr<Font>& font = m_stockFonts[key];
    if (!font) {
        const int height = key == static_cast<int>(StockFont::Small)     ? kSmallFontHeight
                           : key == static_cast<int>(StockFont::Smaller) ? kSmallerFontHeight
                                                                         : kNormalFontHeight;
        font = std::make_unique<RecordingFont>(RecordedFont{NextId(m_lastId), height});
    }
    record.Call().font = FontInfo(font.get());
    return font.get();
}

Font* RecordingRenderer::CreateFont(float height) {
    Recorder record(*this, "CreateFont");
    record.Numbers({height});
    // Rounds to the nearest whole height, 12.4 to 12 and 12.5 to 13. The record's numbers keep the
    // height as it was passed.
    auto* font = new RecordingFont({NextId(m_lastId), static_cast<int>(height + 0.5f)});
    record.Call().font = font->info;
    return font;
}

int RecordingRenderer::FontHeight(Font* font) const {
    const std::optional<RecordedFont> info = FontInfo(font);
    // A null font or one of another class is measured as if it had the normal height.
    return info ? info->height : kNormalFontHeight;
}

void RecordingRenderer::DrawText(const RectF& rect, const wchar_t* text, TextAlign align, Font* font, Color color,
                                 VAlign valign) {
    Recorder record(*this, "DrawText");
    record.Numbers({rect.left, rect.top, rect.right, rect.bottom, static_cast<double>(align),
                    static_cast<double>(valign)})
        .Colors({color});
    record.Call().text = text ? text : L"";
    record.Using(font);
}

void RecordingRenderer::DrawTextAt(float x, float y, const wchar_t* text, Font* font, Color color) {
    Recorder record(*this, "DrawTextAt");
    record.Numbers({x, y}).Colors({color});
    record.Call().text = text ? text : L"";
    record.Using(font);
}

SizeF RecordingRenderer::GetTextExtent(const wchar_t* text, Font* font) {
    Recorder record(*this, "GetTextExtent");
    const std::wstring measured = text ? text : L"";
    record.Call().text = measured;
    record.Using(font);
    const int height = FontHeight(font);
    // The widest line.
    std::size_t widest = 0, lines = 1, current = 0;
    // A line break counts towards no line's width. Empty text still has one line, so its extent is
    // 0 wide and one font height high.
    for (wchar_t c : measured) {
        if (c == L'\n') {
            ++lines;
            current = 0;
        } else {
            widest = std::max(widest, ++current);
        }
    }
    // Every character is half the font height wide, in whole numbers, which makes extents the same
    // on every machine. At height 15, "abc" above "de" is 3 * 7 = 21 wide and 2 * 15 = 30 high.
    return {static_cast<float>(widest * (height / 2)), static_cast<float>(lines * height)};
}

FontMetrics RecordingRenderer::GetFontMetrics(Font* font) {
    Recorder record(*this, "GetFontMetrics");
    record.Using(font);
    const int height = FontHeight(font);
    // Whole-number divisions again: a height of 15 gives 15, 15 - 3 = 12 and 1.
    return {static_cast<float>(height), static_cast<float>(height - height / 4), static_cast<float>(height / 8)};
}

void RecordingRenderer::DrawLine(float x1, float y1, float x2, float y2, Pen* pen) {
    Recorder record(*this, "DrawLine");
    record.Numbers({x1, y1, x2, y2}).Using(pen);
}

void RecordingRenderer::DrawRect(float x, float y, float width, float height, Pen* pen) {
    Recorder record(*this, "DrawRect");
    record.Numbers({x, y, width, height}).Using(pen);
}

void RecordingRenderer::FillRect(float x, float y, float width, float height, Brush* brush) {
    Recorder record(*this, "FillRect");
    record.Numbers({x, y, width, height}).Using(brush);
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // sizes; width <= 0 would let it through. Without a recorded brush there is no colour to paint
    // with.
    if (!(width > 0) || !(height > 0) || !record.Call().brush)
        return;
    // Keeps the edges in a range that fits an int, as converting a larger float is undefined. A
    // NaN position passes through max and min and fails the comparison below.
    constexpr float limit = 100000.0f;
    const float left = std::max(x, -limit), right = std::min(x + width, limit);
    const float top = std::max(y, -limit), bottom = std::min(y + height, limit);
    if (!(right > left) || !(bottom > top))
        return;
    // The pixels whose centre lies in the rectangle.
    auto first = [](float edge) { return static_cast<int>(std::ceil(edge - 0.5f)); };
    // Edges at 1.5 and 3.5 become 1 and 3, so columns 1 and 2 are filled; an edge at 1.6 would
    // begin at 2. Rectangles that meet at an edge neither overlap nor leave a gap, because both
    // round it the same way.
    const RectI pixels = Intersect({first(left), first(top), first(right), first(bottom)},
                                   {0, 0, m_canvas->width, m_canvas->height});
    for (int py = pixels.top; py < pixels.bottom; ++py)
        for (int px = pixels.left; px < pixels.right; ++px)
            Paint(px, py, record.Call().brush->color);
}

void RecordingRenderer::DrawEllipse(float x, float y, float width, float height, Pen* pen) {
    Recorder record(*this, "DrawEllipse");
    record.Numbers({x, y, width, height}).Using(pen);
}

void RecordingRenderer::FillEllipse(float x, float y, float width, float height, Brush* brush) {
    Recorder record(*this, "FillEllipse");
    record.Numbers({x, y, width, height}).Using(brush);
}

void RecordingRenderer::FillPolygon(const std::vector<PointF>& points, Brush* brush) {
    Recorder record(*this, "FillPolygon");
    record.Using(brush).Call().points = points;
}

Polyline* RecordingRenderer::CreatePolyline() {
    Recorder record(*this, "CreatePolyline");
    // The polyline gets the bounds as they are now; excluded rectangles are not passed on.
    const RectI& bounds = m_clip.bounds;
    record.Numbers({static_cast<double>(bounds.left), static_cast<double>(bounds.top),
                    static_cast<double>(bounds.right), static_cast<double>(bounds.bottom)});
    return new Polyline(&RecordingSegment::Create, static_cast<float>(bounds.left), static_cast<float>(bounds.top),
                        static_cast<float>(bounds.right), static_cast<float>(bounds.bottom));
}

// The cast is unchecked and relies on CreatePolyline having passed RecordingSegment::Create as the
// factory. A polyline built with another kind of segment must not come here.
RecordedSegment RecordingRenderer::TakeSegment(Segment& segment) const {
    return {segment.GetStartLength(), static_cast<RecordingSegment&>(segment).points};
}

std::vector<RecordedSegment> RecordingRenderer::TakeFinished(Polyline& polyline) const {
    std::vector<RecordedSegment> segments;
    for (const std::unique_ptr<Segment>& segment : polyline.TakeFinishedSegments())
        segments.push_back(TakeSegment(*segment));
    return segments;
}

// Takes the finished segments of a line that may still grow. An open segment that began at 25 is
// left open while the line is 34 long, and is closed and recorded from 35 on.
void RecordingRenderer::DrawPolylineSegments(Polyline* polyline, Pen* pen) {
    Recorder record(*this, "DrawPolylineSegments");
    record.Using(pen);
    // Drawn early once it is 10 long, so that dashes continue.
    if (Segment* open = polyline->GetOpenSegment(); open && polyline->GetLength() - open->GetStartLength() >= 10)
        polyline->CloseOpenSegment();
    record.Call().segments = TakeFinished(*polyline);
}

void RecordingRenderer::DrawPolyline(Polyline* polyline, Pen* pen) {
    Recorder record(*this, "DrawPolyline");
    record.Using(pen);
    // Closes the open segment however short it is, so the end of the line is recorded too.
    polyline->CloseOpenSegment();
    record.Call().segments = TakeFinished(*polyline);
}

void RecordingRenderer::FillGradientRect(int x, int y, int width, int height, float radius, bool horizontal,
                                         Color from, Color to) {
    Recorder record(*this, "FillGradientRect");
    record.Numbers({static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
                  static_cast<double>(height), radius, horizontal ? 1.0 : 0.0})
        .Colors({from, to});
    // The base class does the drawing while the record is still open. Calls it makes back into
    // this renderer are therefore listed at depth 1 or more: Calls finds them, Log leaves them
    // out.
    Renderer::FillGradientRect(x, y, width, height, radius, horizontal, from, to);
}

void RecordingRenderer::DrawRoundRect(float x, float y, float width, float height, float radius, Pen* pen) {
    Recorder record(*this, "DrawRoundRect");
    record.Numbers({x, y, width, height, radius}).Using(pen);
    // Nested like the gradient: a test can check the one outer call or, through Calls, the steps
    // it is made of.
    Renderer::DrawRoundRect(x, y, width, height, radius, pen);
}

void RecordingRenderer::BlendPixel(int x, int y, Color color, float alpha) {
    Recorder record(*this, "BlendPixel");
    record.Numbers({static_cast<double>(x), static_cast<double>(y), alpha}).Colors({color});
    // The blending itself is left to the base class; the record holds the colour and alpha as
    // passed, not the mixed result.
    Renderer::BlendPixel(x, y, color, alpha);
}

}  // namespace test
